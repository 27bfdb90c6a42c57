#pragma once
// The form protocol between forms, their controls and the page, and what
// the control classes share: their messages, the script event codes, the
// layout answer of a fixed-size control, and the helpers that reach the
// document's browser object.
//
// Controls are not children of their form: they lie in the page's layout
// groups and know their form through MA_FormElement_Form. The page view and
// the groups pass MM_Form_ResetElement, MM_Form_RememberValue,
// MM_Form_CollectValue and MM_Radio_Selected down to every element; a
// control answers only what concerns its own form.
//
// Main task only.

#include <functional>

#include "document/HTMLDoc.h"
#include "document/Layout.h"
#include "include/FormIds.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/WindowClass.h"

// MM_Form_ResetElement, MM_Form_CollectValue {form}.
struct MP_Form_Element {
    IPTR MethodID;
    Object *form;
};

// MM_Form_AddField: one field; length -1: value is a text; fileName NULL
// for ordinary fields (a file's part goes only into multipart bodies).
struct MP_Form_AddField {
    IPTR MethodID;
    const char *name;
    const void *value;
    SIPTR length;
    const char *fileName;
};

// MM_Form_Submit {the pressed submit control or NULL}.
struct MP_Form_Submit {
    IPTR MethodID;
    Object *button;
};

// MM_Radio_Selected {form, name, sender}.
struct MP_Radio_Selected {
    IPTR MethodID;
    Object *form;
    const char *name;
    Object *sender;
};

// MA_FormElement_ButtonType.
constexpr IPTR FORM_BUTTON_BUTTON = 0;
constexpr IPTR FORM_BUTTON_RESET = 1;
constexpr IPTR FORM_BUTTON_SUBMIT = 2;

// The name of the ISINDEX field: its value is sent alone, without a name.
constexpr const char FORM_ISINDEX_NAME[] = "\001ISINDEX\001";

// Codes of MM_Browser_RunScriptEvent.
constexpr IPTR FORM_EVENT_BLUR = 2;
constexpr IPTR FORM_EVENT_CHANGE = 3;
constexpr IPTR FORM_EVENT_CLICK = 4;
constexpr IPTR FORM_EVENT_FOCUS = 8;

// Script member ids the controls share.
constexpr LONG FORM_MEMBER_LENGTH = 7;
constexpr LONG FORM_MEMBER_NAME = 23;
constexpr LONG FORM_MEMBER_VALUE = 24;
constexpr LONG FORM_MEMBER_DEFAULTVALUE = 25;
constexpr LONG FORM_MEMBER_FORM = 28;
constexpr LONG FORM_MEMBER_ONBLUR = 117;
constexpr LONG FORM_MEMBER_ONCHANGE = 118;
constexpr LONG FORM_MEMBER_ONCLICK = 119;
constexpr LONG FORM_MEMBER_ONFOCUS = 123;
constexpr LONG FORM_MEMBER_ONKEYDOWN = 124;
constexpr LONG FORM_MEMBER_ONKEYUP = 125;
constexpr LONG FORM_MEMBER_ONKEYPRESS = 126;
constexpr LONG FORM_MEMBER_ONMOUSEOUT = 130;
constexpr LONG FORM_MEMBER_ONMOUSEOVER = 131;
constexpr LONG FORM_MEMBER_ONSELECT = 136;
constexpr LONG FORM_MEMBER_BLUR = 139;
constexpr LONG FORM_MEMBER_FOCUS = 140;
constexpr LONG FORM_MEMBER_CLICK = 141;
constexpr LONG FORM_MEMBER_SELECT = 142;
constexpr LONG FORM_MEMBER_CHECKED = 143;
constexpr LONG FORM_MEMBER_DEFAULTCHECKED = 144;
constexpr LONG FORM_MEMBER_TYPE = 204;
constexpr LONG FORM_MEMBER_OPTIONS = 288;
constexpr LONG FORM_MEMBER_SELECTEDINDEX = 289;

/// The key of the form memory: the URL the document was loaded from (never
/// one a BASE element gave), or NULL without a document.
[[nodiscard]] CONST_STRPTR FormElement_PageURL(const HTMLDoc *doc);

/// The document's browser object, or NULL.
[[nodiscard]] Object *FormElement_Browser(const HTMLDoc *doc);

/// Runs a handler now (MM_Browser_RunScriptEvent {code, handler, self} to
/// the browser object): its answer, non-zero to cancel the default action.
/// 0 without a handler or a browser object.
IPTR FormElement_RunEvent(const HTMLDoc *doc, IPTR code, LONG handler, Object *self);

/// Queues the same, to run after the current input event.
void FormElement_QueueEvent(const HTMLDoc *doc, IPTR code, LONG handler, Object *self);

/// focus() and blur(): queues MUIA_Window_ActiveObject = obj (or the next
/// object for blur) to the window obj is shown in; nothing when not shown.
void FormElement_QueueFocus(Object *obj, bool focus);

/// MM_Layout_MinMax of a fixed-size control: MUIM_AskMinMax on a record of
/// its own, then the box's widths and height from it (sumWidth the default
/// width, or the larger of default and minimum when largerSum).
LayoutBox *FormElement_MinMax(Object *obj, LayoutBox *box, bool largerSum);

/// MM_Layout_Place of a fixed-size control: its minimum size.
LayoutBox *FormElement_Place(LayoutBox *box);

/// The advance of one character and the line height of obj's font (8 and
/// 8 while it has none).
LONG FormElement_CharWidth(Object *obj);
LONG FormElement_LineHeight(Object *obj);

/// A general-heap copy of a script value's text (length bytes, not
/// terminated), or NULL when memory is short.
[[nodiscard]] char *FormElement_CopyScriptText(const void *value, IPTR length);

/// The start position a script stored for a handler (a function value),
/// or FALSE when the value is no function.
BOOL FormElement_HandlerOf(const void *value, IPTR type, LONG *handler);

/// Walks every element under root depth first (groups' children, table
/// cells) without recursion, calling visit for each; stops when visit
/// answers false.
void FormElement_Walk(Object *root, const std::function<bool(Object *)> &visit);

/// The form a control belongs to (MA_FormElement_Form), or NULL.
[[nodiscard]] Object *FormElement_FormOf(Object *obj);

/// The Space key of a control while it is the window's active object: an
/// event handler added at MUIM_GoActive and removed at MUIM_GoInactive,
/// MUIM_Cleanup and dispose (so a page's many buttons and boxes do not all
/// sit in the window's list). ehn_Class is the control's class, so
/// MUIM_HandleEvent reaches its own dispatcher.
struct FormKeyHandler {
    MUI_EventHandlerNode node;
    BOOL added;
};
void FormElement_AddKeyHandler(Object *obj, IClass *cl, FormKeyHandler *handler);
void FormElement_RemKeyHandler(Object *obj, FormKeyHandler *handler);
/// TRUE for Space pressed (not released) while obj is the active object.
bool FormElement_IsSpacePress(Object *obj, const MUIP_HandleEvent *msg);

/// MUIA_Disabled of a control.
[[nodiscard]] bool FormElement_Disabled(Object *obj);

struct JSPropDesc;

/// The script rows every control answers the same way: the type of a row
/// of its table (else the superclass), its table's names (then the
/// superclass's), and MUIM_GoActive/GoInactive running onfocus/onblur
/// before the superclass (and adding or removing keys, when given).
IPTR FormElement_FindProperty(IClass *cl, Object *obj, Msg msg, const JSPropDesc *table);
IPTR FormElement_ListProperties(IClass *cl, Object *obj, Msg msg, const JSPropDesc *table);
IPTR FormElement_Focus(IClass *cl, Object *obj, Msg msg, const HTMLDoc *doc, LONG onFocus, LONG onBlur,
                       FormKeyHandler *keys = nullptr);
