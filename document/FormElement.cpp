// What the form controls share.

#include "document/FormElement.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/MethodQueue.h"
#include "include/BrowserIds.h"
#include "include/DocumentIds.h"
#include "platform/exec/Memory.h"
#include "platform/graphics/TextFont.h"
#include "platform/display/RawKey.h"
#include "platform/intuition/IntuiMessage.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "platform/mui/WindowClass.h"
#include "script/JSObject.h"
#include "script/JSRuntime.h"
#include "script/JSValue.h"

// Gives the form controls their common behaviour: script handlers are run at once or queued
// through the document's browser object, size questions are answered from a control's own MUI
// limits, and element trees are walked without recursion. The functions keep no state of their
// own; what must last, such as the key handler record, belongs to the caller. On a focus change
// the key handler is added or removed first, then the script handler runs, and the superclass
// comes last. A null document or a handler number of 0 makes the event calls do nothing.
CONST_STRPTR FormElement_PageURL(const HTMLDoc *doc)
{
    if (!doc)
        return nullptr;
    return doc->pageURL ? doc->pageURL : doc->baseURL;
}

Object *FormElement_Browser(const HTMLDoc *doc) { return doc ? doc->browser : nullptr; }

IPTR FormElement_RunEvent(const HTMLDoc *doc, IPTR code, LONG handler, Object *self)
{
    Object *browser = FormElement_Browser(doc);
    if (!handler || !browser)
        return 0;
    return DoMethod(browser, MM_Browser_RunScriptEvent, code, IPTR(SIPTR(handler)), self, 0);
}

void FormElement_QueueEvent(const HTMLDoc *doc, IPTR code, LONG handler, Object *self)
{
    Object *browser = FormElement_Browser(doc);
    if (!handler || !browser)
        return;
    // The runtime the handler's code is in: a page shown before the call
    // runs takes the element and that code with it.
    JSRuntime *runtime = nullptr;
    GetAttr(MA_Browser_Runtime, browser, reinterpret_cast<IPTR *>(&runtime));
    // The 5 counts the method ID and its four arguments. The serial is sent as 0 when the browser
    // object reports no runtime.
    MethodQueue_Push(browser, 5, MM_Browser_RunScriptEvent, code, IPTR(SIPTR(handler)), self,
                     IPTR(runtime ? runtime->serial : 0));
}

void FormElement_QueueFocus(Object *obj, bool focus)
{
    if (Object *window = _win(obj))
        MethodQueue_Push(window, 3, MUIM_Set, MUIA_Window_ActiveObject,
                         focus ? reinterpret_cast<IPTR>(obj) : MUIV_Window_ActiveObject_Next);
}

LayoutBox *FormElement_MinMax(Object *obj, LayoutBox *box, bool largerSum)
{
    MUI_MinMax minMax = {};
    DoMethod(obj, MUIM_AskMinMax, reinterpret_cast<IPTR>(&minMax));
    box->minWidth = minMax.MinWidth;
    box->maxWidth = minMax.MaxWidth;
    // With a default width of 40 and a minimum of 60, sumWidth becomes 60 when largerSum is set
    // and 40 otherwise.
    box->sumWidth = largerSum ? std::max(minMax.DefWidth, minMax.MinWidth) : minMax.DefWidth;
    box->minHeight = minMax.MinHeight;
    return box;
}

LayoutBox *FormElement_Place(LayoutBox *box)
{
    // Uses the minimums already in the box, as FormElement_MinMax stores them, so they must be
    // filled in before placing.
    box->width = box->minWidth;
    box->height = box->minHeight;
    return box;
}

LONG FormElement_CharWidth(Object *obj)
{
    TextFont *font = _font(obj);
    // A font whose size reads 0 counts as no font, so the answer is never 0.
    return font && font->tf_XSize ? font->tf_XSize : 8;
}

LONG FormElement_LineHeight(Object *obj)
{
    TextFont *font = _font(obj);
    return font && font->tf_YSize ? font->tf_YSize : 8;
}

char *FormElement_CopyScriptText(const void *value, IPTR length)
{
    // The extra byte holds the terminator: 5 bytes of text take 6, and a length of 0 gives an
    // empty string. The memory comes from AllocVec, so whoever ends up owning it must release it
    // with FreeVec.
    auto *copy = static_cast<char *>(AllocVec(length + 1, MEMF_ANY));
    if (!copy)
        return nullptr;
    if (length && value)
        std::memcpy(copy, value, length);
    copy[length] = '\0';
    return copy;
}

BOOL FormElement_HandlerOf(const void *value, IPTR type, LONG *handler)
{
    if (type != JSVALUE_FUNCTION || !value)
        return FALSE;
    // Copied bytewise, so value needs no LONG alignment. When the answer is FALSE, *handler keeps
    // its old content.
    std::memcpy(handler, value, sizeof(LONG));
    return TRUE;
}

void FormElement_Walk(Object *root, const std::function<bool(Object *)> &visit)
{
    if (!root)
        return;
    // One saved position per open child list, innermost last; this stack takes the place of
    // recursion.
    std::vector<APTR> states;
    auto push_children = [&states](Object *obj) {
        IPTR list = 0;
        if (GetAttr(MUIA_Group_ChildList, obj, &list) && list)
            states.push_back(reinterpret_cast<MinList *>(list)->mlh_Head);
    };
    push_children(root);
    while (!states.empty()) {
        // NextObject moves the saved position on before visit runs, but child is read again
        // afterwards for its own children, so visit must not dispose of it.
        Object *child = NextObject(&states.back());
        if (!child) {
            states.pop_back();
            continue;
        }
        if (!visit(child))
            return;
        // Pushed after the visit, so a parent comes before its children: B holding C, followed by
        // D, is visited as B, C, D. The root itself is not visited.
        push_children(child);
    }
}

Object *FormElement_FormOf(Object *obj)
{
    IPTR form = 0;
    if (!obj || !GetAttr(MA_FormElement_Form, obj, &form))
        return nullptr;
    return reinterpret_cast<Object *>(form);
}

void FormElement_AddKeyHandler(Object *obj, IClass *cl, FormKeyHandler *handler)
{
    Object *window = _win(obj);
    // A node already in the window's list must not be linked a second time, nor cleared below
    // while it is linked.
    if (!window || handler->added)
        return;
    handler->node = MUI_EventHandlerNode{};
    handler->node.ehn_Object = obj;
    handler->node.ehn_Class = cl;
    handler->node.ehn_Events = IDCMP_RAWKEY;
    handler->added = DoMethod(window, MUIM_Window_AddEventHandler, &handler->node) ? TRUE : FALSE;
}

void FormElement_RemKeyHandler(Object *obj, FormKeyHandler *handler)
{
    // Without the flag nothing is sent, so repeated calls from focus loss, cleanup and dispose do
    // no harm.
    if (handler->added)
        if (Object *window = _win(obj))
            DoMethod(window, MUIM_Window_RemEventHandler, &handler->node);
    handler->added = FALSE;
}

bool FormElement_IsSpacePress(Object *obj, const MUIP_HandleEvent *msg)
{
    if (msg->muikey != MUIKEY_PRESS || !msg->imsg || (msg->imsg->Code & IECODE_UP_PREFIX))
        return false;
    Object *window = _win(obj);
    IPTR active = 0;
    return window && GetAttr(MUIA_Window_ActiveObject, window, &active) && reinterpret_cast<Object *>(active) == obj;
}

bool FormElement_Disabled(Object *obj)
{
    IPTR disabled = 0;
    return GetAttr(MUIA_Disabled, obj, &disabled) && disabled;
}

IPTR FormElement_FindProperty(IClass *cl, Object *obj, Msg msg, const JSPropDesc *table)
{
    if (const JSPropDesc *row = JSProps_Find(table, reinterpret_cast<MP_JsFindProperty *>(msg)->name))
        return row->type;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR FormElement_ListProperties(IClass *cl, Object *obj, Msg msg, const JSPropDesc *table)
{
    JS_EnumerateTable(reinterpret_cast<MP_JsListProperties *>(msg)->names, table);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR FormElement_Focus(IClass *cl, Object *obj, Msg msg, const HTMLDoc *doc, LONG onFocus, LONG onBlur,
                       FormKeyHandler *keys)
{
    // Anything but MUIM_GoActive is taken as losing the focus, so callers may pass only the two
    // focus messages.
    if (msg->MethodID == MUIM_GoActive) {
        if (keys)
            FormElement_AddKeyHandler(obj, cl, keys);
        FormElement_RunEvent(doc, FORM_EVENT_FOCUS, onFocus, obj);
    } else {
        if (keys)
            FormElement_RemKeyHandler(obj, keys);
        FormElement_RunEvent(doc, FORM_EVENT_BLUR, onBlur, obj);
    }
    return DoSuperMethodA(cl, obj, msg);
}
