// What the text field and the text area share.

#include "document/TextEntry.h"

#include <cstring>

#include "core/MethodQueue.h"
#include "include/DocumentIds.h"
#include "net/FormMemory.h"
#include "platform/exec/Memory.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"

namespace {

const JSPropDesc field_properties[] = {
    {"onblur", JSVALUE_FUNCTION, FORM_MEMBER_ONBLUR},
    {"onfocus", JSVALUE_FUNCTION, FORM_MEMBER_ONFOCUS},
    {"onchange", JSVALUE_FUNCTION, FORM_MEMBER_ONCHANGE},
    {"onselect", JSVALUE_FUNCTION, FORM_MEMBER_ONSELECT},
    {"name", JSVALUE_STRING, FORM_MEMBER_NAME},
    {"value", JSVALUE_STRING, FORM_MEMBER_VALUE},
    {"type", JSVALUE_STRING, FORM_MEMBER_TYPE},
    {"defaultValue", JSVALUE_STRING, FORM_MEMBER_DEFAULTVALUE},
    {"blur", JSVALUE_FUNCTION, FORM_MEMBER_BLUR},
    {"focus", JSVALUE_FUNCTION, FORM_MEMBER_FOCUS},
    {"select", JSVALUE_FUNCTION, FORM_MEMBER_SELECT},
    {"form", JSVALUE_OBJECT, FORM_MEMBER_FORM},
    {nullptr, 0, 0},
};

const JSPropDesc area_properties[] = {
    {"onblur", JSVALUE_FUNCTION, FORM_MEMBER_ONBLUR},
    {"onfocus", JSVALUE_FUNCTION, FORM_MEMBER_ONFOCUS},
    {"onchange", JSVALUE_FUNCTION, FORM_MEMBER_ONCHANGE},
    {"onselect", JSVALUE_FUNCTION, FORM_MEMBER_ONSELECT},
    {"onkeyup", JSVALUE_FUNCTION, FORM_MEMBER_ONKEYUP},
    {"onkeydown", JSVALUE_FUNCTION, FORM_MEMBER_ONKEYDOWN},
    {"onkeypress", JSVALUE_FUNCTION, FORM_MEMBER_ONKEYPRESS},
    {"name", JSVALUE_STRING, FORM_MEMBER_NAME},
    {"value", JSVALUE_STRING, FORM_MEMBER_VALUE},
    {"type", JSVALUE_STRING, FORM_MEMBER_TYPE},
    {"defaultValue", JSVALUE_STRING, FORM_MEMBER_DEFAULTVALUE},
    {"blur", JSVALUE_FUNCTION, FORM_MEMBER_BLUR},
    {"focus", JSVALUE_FUNCTION, FORM_MEMBER_FOCUS},
    {"select", JSVALUE_FUNCTION, FORM_MEMBER_SELECT},
    {"form", JSVALUE_OBJECT, FORM_MEMBER_FORM},
    {nullptr, 0, 0},
};

const JSPropDesc *table_of(const TextEntry *entry) { return entry->area ? area_properties : field_properties; }

LONG *handler_field(TextEntry *entry, LONG id)
{
    switch (id) {
    case FORM_MEMBER_ONBLUR: return &entry->onBlur;
    case FORM_MEMBER_ONFOCUS: return &entry->onFocus;
    case FORM_MEMBER_ONCHANGE: return &entry->onChange;
    case FORM_MEMBER_ONSELECT: return &entry->onSelect;
    case FORM_MEMBER_ONKEYDOWN: return &entry->onKeyDown;
    case FORM_MEMBER_ONKEYPRESS: return &entry->onKeyPress;
    case FORM_MEMBER_ONKEYUP: return &entry->onKeyUp;
    default: return nullptr;
    }
}

const char *script_type(const TextEntry *entry)
{
    if (entry->area)
        return "textarea";
    return entry->password ? "Password" : "Text";
}

constexpr ULONG script_object_flag = 0x80;

TextEntry *entry_of(IClass *cl, Object *obj) { return static_cast<TextEntry *>(INST_DATA(cl, obj)); }

}  // namespace

IPTR TextEntry_New(IClass *cl, Object *obj, opSet *msg, bool area)
{
    // The value is the contents from the start: no change to notify of.
    auto value = reinterpret_cast<const char *>(GetTagData(MA_FormElement_Value, 0, msg->ops_AttrList));
    TagItem tags[] = {
        {MUIA_Frame, MUIV_Frame_String},
        {MUIA_Background, MUII_TextBack},
        {area ? IPTR(MUIA_Font) : IPTR(TAG_IGNORE), MUIV_Font_Fixed},
        {area ? IPTR(MUIA_Inkline_Option0776) : IPTR(TAG_IGNORE), TRUE},
        {value ? IPTR(MUIA_String_Contents) : IPTR(TAG_IGNORE), reinterpret_cast<IPTR>(value)},
        {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    muiAreaData(obj)->mad_Flags |= script_object_flag;
    TextEntry *entry = entry_of(cl, obj);
    entry->area = area ? TRUE : FALSE;
    TextEntry_SetAttrs(entry, msg->ops_AttrList);
    if (entry->form && !area)
        DoMethod(obj, MUIM_Notify, MUIA_String_Acknowledge, MUIV_EveryTime, entry->form, 1, MM_Form_QueueSubmit);
    return reinterpret_cast<IPTR>(obj);
}

IPTR TextEntry_Set(IClass *cl, Object *obj, opSet *msg)
{
    TextEntry_SetAttrs(entry_of(cl, obj), msg->ops_AttrList);
    if (const TagItem *value = FindTagItem(MA_FormElement_Value, msg->ops_AttrList))
        if (value->ti_Data)
            SetAttrs(obj, MUIA_String_Contents, value->ti_Data, TAG_DONE);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR TextEntry_Dispose(IClass *cl, Object *obj, Msg msg)
{
    MethodQueue_Forget(obj);
    TextEntry_Free(entry_of(cl, obj));
    return DoSuperMethodA(cl, obj, msg);
}

void TextEntry_SetAttrs(TextEntry *entry, const TagItem *tags)
{
    const TagItem *state = tags;
    while (const TagItem *tag = NextTagItem(&state)) {
        auto text = reinterpret_cast<const char *>(tag->ti_Data);
        switch (tag->ti_Tag) {
        case MA_Layout_Doc: entry->doc = reinterpret_cast<HTMLDoc *>(tag->ti_Data); break;
        case MA_FormElement_Name:
            if (text)
                Layout_ReplaceString(&entry->name, text);
            break;
        case MA_FormElement_Id:
            if (text)
                Layout_ReplaceString(&entry->id, text);
            break;
        case MA_FormElement_Default:
            if (text)
                Layout_ReplaceString(&entry->defaultText, text);
            break;
        case MA_FormElement_Form: entry->form = reinterpret_cast<Object *>(tag->ti_Data); break;
        case MA_FormElement_FormIndex: entry->formIndex = LONG(tag->ti_Data); break;
        case MA_FormElement_Index: entry->index = LONG(tag->ti_Data); break;
        case MA_FormElement_Size: entry->size = LONG(tag->ti_Data); break;
        case MA_Textarea_Rows: entry->rows = LONG(tag->ti_Data); break;
        case MA_Textarea_Cols: entry->cols = LONG(tag->ti_Data); break;
        case MUIA_Inkline_Secret: entry->password = tag->ti_Data ? TRUE : FALSE; break;
        default: break;
        }
    }
}

void TextEntry_Free(TextEntry *entry)
{
    for (char **field : {&entry->name, &entry->id, &entry->defaultText})
        Layout_FreeString(field);
}

BOOL TextEntry_Get(Object *obj, TextEntry *entry, opGet *msg)
{
    IPTR *store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    case MA_JsName:
    case MA_FormElement_Name: *store = reinterpret_cast<IPTR>(entry->name); return TRUE;
    case MA_JsId:
    case MA_FormElement_Id:
        if (entry->area)
            return FALSE;
        *store = reinterpret_cast<IPTR>(entry->id);
        return TRUE;
    case MA_JsClassName:
        *store = reinterpret_cast<IPTR>(entry->area ? "Textarea" : entry->password ? "Password" : "Text");
        return TRUE;
    case MA_Layout_Box: *store = reinterpret_cast<IPTR>(&entry->box); return TRUE;
    case MA_FormElement_Value: *store = reinterpret_cast<IPTR>(TextEntry_Text(obj)); return TRUE;
    case MA_FormElement_Default: *store = reinterpret_cast<IPTR>(entry->defaultText); return TRUE;
    case MA_FormElement_Form: *store = reinterpret_cast<IPTR>(entry->form); return TRUE;
    default: return FALSE;
    }
}

const char *TextEntry_Text(Object *obj)
{
    IPTR text = 0;
    if (!GetAttr(MUIA_String_Contents, obj, &text) || !text)
        return "";
    return reinterpret_cast<const char *>(text);
}

void TextEntry_Reset(Object *obj, TextEntry *entry, const MP_Form_Element *msg)
{
    if (!entry->form || msg->form != entry->form)
        return;
    SetAttrs(obj, MUIA_NoNotify, TRUE, MUIA_String_Contents, entry->defaultText ? entry->defaultText : "", TAG_DONE);
}

void TextEntry_Remember(Object *obj, TextEntry *entry)
{
    if (entry->password)
        return;
    FormMemory_Store(FormElement_PageURL(entry->doc), ULONG(entry->index), ULONG(entry->formIndex),
                     TextEntry_Text(obj), -1);
}

void TextEntry_Collect(Object *obj, TextEntry *entry, const MP_Form_Element *msg)
{
    if (!entry->form || msg->form != entry->form || FormElement_Disabled(obj))
        return;
    DoMethod(entry->form, MM_Form_AddField, entry->name, TextEntry_Text(obj), -1, 0);
    if (entry->password && entry->name)
        DoMethod(entry->form, MM_Form_HasSecret);
}

LONG TextEntry_GetProperty(Object *obj, TextEntry *entry, MP_JsGetProperty *msg)
{
    const JSPropDesc *row = JSProps_Find(table_of(entry), msg->name);
    if (!row)
        return -1;
    switch (row->id) {
    case FORM_MEMBER_NAME: JSReply_String(msg->reply, entry->name ? entry->name : ""); return 1;
    case FORM_MEMBER_VALUE: JSReply_String(msg->reply, TextEntry_Text(obj)); return 1;
    case FORM_MEMBER_TYPE: JSReply_String(msg->reply, script_type(entry)); return 1;
    case FORM_MEMBER_DEFAULTVALUE: JSReply_String(msg->reply, entry->defaultText ? entry->defaultText : ""); return 1;
    case FORM_MEMBER_FORM: JSReply_Object(msg->reply, static_cast<JSObject *>(entry->form)); return 1;
    default: JSReply_Method(msg->reply, -row->id); return 1;
    }
}

LONG TextEntry_SetProperty(Object *obj, TextEntry *entry, MP_JsSetProperty *msg)
{
    const JSPropDesc *row = JSProps_Find(table_of(entry), msg->name);
    if (!row)
        return -1;
    if (row->id == FORM_MEMBER_VALUE) {
        if (msg->type != JSVALUE_STRING)
            return 0;
        char *copy = FormElement_CopyScriptText(msg->value, msg->length);
        if (!copy)
            return 0;
        SetAttrs(obj, MUIA_String_Contents, copy, TAG_DONE);
        FreeVec(copy);
        return 1;
    }
    LONG *field = handler_field(entry, row->id);
    return field && FormElement_HandlerOf(msg->value, msg->type, field) ? 1 : 0;
}

LONG TextEntry_FindProperty(TextEntry *entry, MP_JsFindProperty *msg)
{
    const JSPropDesc *row = JSProps_Find(table_of(entry), msg->name);
    return row ? LONG(row->type) : -1;
}

void TextEntry_ListProperties(TextEntry *entry, MP_JsListProperties *msg)
{
    JS_EnumerateTable(msg->names, table_of(entry));
}

LONG TextEntry_CallMethod(Object *obj, TextEntry *entry, MP_JsCallMethod *msg)
{
    (void)entry;
    switch (msg->member) {
    case FORM_MEMBER_FOCUS: FormElement_QueueFocus(obj, true); return 1;
    case FORM_MEMBER_BLUR: FormElement_QueueFocus(obj, false); return 1;
    case FORM_MEMBER_SELECT:
        SetAttrs(obj, MUIA_Inkline_MarkStart, 0, MUIA_Inkline_MarkEnd, std::strlen(TextEntry_Text(obj)), TAG_DONE);
        return 1;
    default: return -1;
    }
}

void TextEntry_Focus(Object *obj, TextEntry *entry, bool active)
{
    if (active)
        FormElement_RunEvent(entry->doc, FORM_EVENT_FOCUS, entry->onFocus, obj);
    else
        FormElement_RunEvent(entry->doc, FORM_EVENT_BLUR, entry->onBlur, obj);
}

BOOL TextEntry_Dispatch(IClass *cl, Object *obj, TextEntry *entry, Msg msg, IPTR *answer)
{
    LONG done = -1;
    switch (msg->MethodID) {
    case OM_GET:
        if (TextEntry_Get(obj, entry, reinterpret_cast<opGet *>(msg))) {
            *answer = TRUE;
            return TRUE;
        }
        break;
    case MUIM_GoInactive:
    case MUIM_GoActive:
        TextEntry_Focus(obj, entry, msg->MethodID == MUIM_GoActive);
        break;
    case MM_JsGetProperty: done = TextEntry_GetProperty(obj, entry, reinterpret_cast<MP_JsGetProperty *>(msg)); break;
    case MM_JsSetProperty: done = TextEntry_SetProperty(obj, entry, reinterpret_cast<MP_JsSetProperty *>(msg)); break;
    case MM_JsFindProperty: done = TextEntry_FindProperty(entry, reinterpret_cast<MP_JsFindProperty *>(msg)); break;
    case MM_JsListProperties: TextEntry_ListProperties(entry, reinterpret_cast<MP_JsListProperties *>(msg)); break;
    case MM_JsFindById: *answer = Layout_JsFindSelf(obj, MM_JsFindById, reinterpret_cast<MP_JsFind *>(msg)->text); return TRUE;
    case MM_JsCallMethod: done = TextEntry_CallMethod(obj, entry, reinterpret_cast<MP_JsCallMethod *>(msg)); break;
    case MM_Layout_MinMax: *answer = reinterpret_cast<IPTR>(FormElement_MinMax(obj, &entry->box, true)); return TRUE;
    case MM_Layout_Place: *answer = reinterpret_cast<IPTR>(FormElement_Place(&entry->box)); return TRUE;
    case MM_Form_ResetElement: TextEntry_Reset(obj, entry, reinterpret_cast<MP_Form_Element *>(msg)); *answer = 0; return TRUE;
    case MM_Form_RememberValue: TextEntry_Remember(obj, entry); *answer = 0; return TRUE;
    case MM_Form_CollectValue: TextEntry_Collect(obj, entry, reinterpret_cast<MP_Form_Element *>(msg)); *answer = 0; return TRUE;
    default: return FALSE;
    }
    if (done >= 0) {
        *answer = IPTR(done);
        return TRUE;
    }
    *answer = DoSuperMethodA(cl, obj, msg);
    return TRUE;
}
