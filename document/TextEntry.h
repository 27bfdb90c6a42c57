#pragma once
// What the text field (TextFieldClass) and the text area (TextareaClass)
// share: their instance data, their attributes and the form protocol, and
// their script properties. Each class's data begins with a TextEntry.
//
// Main task only.

#include "document/FormElement.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "script/JSObject.h"

struct TextEntry {
    LayoutBox box;
    HTMLDoc *doc;
    Object *form;
    char *name;
    char *id;
    char *defaultText;
    LONG size;        // text field: SIZE characters
    LONG rows, cols;  // text area
    LONG formIndex;
    LONG index;
    BOOL password;
    BOOL area;        // a text area
    LONG onBlur, onFocus, onChange, onSelect, onKeyDown, onKeyPress, onKeyUp;
};

/// OM_NEW of both classes: the superclass with the string frame, the text
/// background and the caller's tags (a text area also the fixed font and
/// the editor's multi-line option), then the attributes and the contents;
/// a text field with a form submits it on Return (queued).
IPTR TextEntry_New(IClass *cl, Object *obj, opSet *msg, bool area);
/// OM_SET and OM_DISPOSE of both classes.
IPTR TextEntry_Set(IClass *cl, Object *obj, opSet *msg);
IPTR TextEntry_Dispose(IClass *cl, Object *obj, Msg msg);

/// The attributes of OM_NEW and OM_SET (the contents go to the superclass).
void TextEntry_SetAttrs(TextEntry *entry, const TagItem *tags);
/// Frees the texts (OM_DISPOSE).
void TextEntry_Free(TextEntry *entry);
/// OM_GET of the shared attributes; FALSE for one it does not know.
BOOL TextEntry_Get(Object *obj, TextEntry *entry, opGet *msg);
/// The current text ("" for none).
[[nodiscard]] const char *TextEntry_Text(Object *obj);

/// The form protocol.
void TextEntry_Reset(Object *obj, TextEntry *entry, const MP_Form_Element *msg);
void TextEntry_Remember(Object *obj, TextEntry *entry);
void TextEntry_Collect(Object *obj, TextEntry *entry, const MP_Form_Element *msg);

/// The script properties; -1 when the name is not the class's (the caller
/// asks its superclass), else the answer.
LONG TextEntry_GetProperty(Object *obj, TextEntry *entry, MP_JsGetProperty *msg);
LONG TextEntry_SetProperty(Object *obj, TextEntry *entry, MP_JsSetProperty *msg);
LONG TextEntry_FindProperty(TextEntry *entry, MP_JsFindProperty *msg);
void TextEntry_ListProperties(TextEntry *entry, MP_JsListProperties *msg);
LONG TextEntry_CallMethod(Object *obj, TextEntry *entry, MP_JsCallMethod *msg);

/// The focus events (GoActive, GoInactive).
void TextEntry_Focus(Object *obj, TextEntry *entry, bool active);

/// The common dispatcher rows of both classes; FALSE when msg is none of
/// them (the class's own dispatcher then handles it).
BOOL TextEntry_Dispatch(IClass *cl, Object *obj, TextEntry *entry, Msg msg, IPTR *answer);
