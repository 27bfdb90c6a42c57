// The hidden field of a form.

#include "document/HiddenFieldClass.h"

#include "document/FormElement.h"
#include "include/DocumentIds.h"
#include "platform/exec/Memory.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "script/JSObject.h"

namespace {

// Keeps the name and value of one form entry that takes no room on the page and paints nothing.
// The dispatcher routes each method: attributes given at creation and by OM_SET both run through
// set_attributes, scripts reach the same two strings through the property table, and a form
// collecting its entries gets them by MM_Form_AddField. The object owns both strings until
// OM_DISPOSE, while the document and form are bare pointers stored as they come. The class must
// have been made by HiddenFieldClass_Create before HiddenFieldClass_Get has anything to give.
struct HiddenFieldData {
    LayoutBox box;  // left all zero
    HTMLDoc *doc;
    Object *form;
    char *name;
    char *value;
};

MUI_CustomClass *g_class = nullptr;

constexpr ULONG script_object_flag = 0x80;

// One table serves reading, writing, finding and listing, so a new row shows up in all four. It
// also needs its own case in on_GetProperty, whose default answers the form. The row with the null
// name closes the table.
const JSPropDesc hidden_properties[] = {
    {"name", JSVALUE_STRING, FORM_MEMBER_NAME},
    {"value", JSVALUE_STRING, FORM_MEMBER_VALUE},
    {"type", JSVALUE_STRING, FORM_MEMBER_TYPE},
    {"form", JSVALUE_OBJECT, FORM_MEMBER_FORM},
    {nullptr, 0, 0},
};

HiddenFieldData *data_of(IClass *cl, Object *obj) { return static_cast<HiddenFieldData *>(INST_DATA(cl, obj)); }

void set_attributes(HiddenFieldData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    while (const TagItem *tag = NextTagItem(&state)) {
        auto text = reinterpret_cast<const char *>(tag->ti_Data);
        switch (tag->ti_Tag) {
        case MA_Layout_Doc: data->doc = reinterpret_cast<HTMLDoc *>(tag->ti_Data); break;
        case MA_FormElement_Name:
            // A null text leaves the old string in place; an empty one replaces it.
            if (text)
                Layout_ReplaceString(&data->name, text);
            break;
        case MA_FormElement_Value:
            if (text)
                Layout_ReplaceString(&data->value, text);
            break;
        case MA_FormElement_Form: data->form = reinterpret_cast<Object *>(tag->ti_Data); break;
        default: break;
        }
    }
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (!obj)
        return 0;
    muiAreaData(obj)->mad_Flags |= script_object_flag;
    set_attributes(data_of(cl, obj), msg->ops_AttrList);
    return reinterpret_cast<IPTR>(obj);
}

// The strings and the box are handed out as pointers into the object, so they hold only until the
// next change or the disposal.
IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    HiddenFieldData *data = data_of(cl, obj);
    IPTR *store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    case MA_JsName:
    case MA_FormElement_Name: *store = reinterpret_cast<IPTR>(data->name); return TRUE;
    case MA_JsClassName: *store = reinterpret_cast<IPTR>("hidden"); return TRUE;
    case MA_Layout_Box: *store = reinterpret_cast<IPTR>(&data->box); return TRUE;
    case MA_FormElement_Value: *store = reinterpret_cast<IPTR>(data->value); return TRUE;
    case MA_FormElement_Form: *store = reinterpret_cast<IPTR>(data->form); return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_GetProperty(IClass *cl, Object *obj, MP_JsGetProperty *msg)
{
    HiddenFieldData *data = data_of(cl, obj);
    const JSPropDesc *row = JSProps_Find(hidden_properties, msg->name);
    if (!row)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    switch (row->id) {
    // A script reads an unset name or value as an empty string, whereas OM_GET hands out the null
    // pointer itself.
    case FORM_MEMBER_NAME: JSReply_String(msg->reply, data->name ? data->name : ""); return 1;
    case FORM_MEMBER_VALUE: JSReply_String(msg->reply, data->value ? data->value : ""); return 1;
    case FORM_MEMBER_TYPE: JSReply_String(msg->reply, "hidden"); return 1;
    default: JSReply_Object(msg->reply, static_cast<JSObject *>(data->form)); return 1;
    }
}

IPTR on_SetProperty(IClass *cl, Object *obj, MP_JsSetProperty *msg)
{
    HiddenFieldData *data = data_of(cl, obj);
    const JSPropDesc *row = JSProps_Find(hidden_properties, msg->name);
    if (!row)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    // Of the known properties only value can be written, and only with a string. The others are
    // refused with 0 and do not reach the superclass.
    if (row->id != FORM_MEMBER_VALUE || msg->type != JSVALUE_STRING)
        return 0;
    // The copy is made before the old value is freed, so a failed allocation leaves the field as
    // it was.
    char *copy = FormElement_CopyScriptText(msg->value, msg->length);
    if (!copy)
        return 0;
    FreeVec(data->value);
    data->value = copy;
    return 1;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    // For OM_NEW obj is not an instance yet, so data must not be used on that path; on_New works
    // out its own.
    HiddenFieldData *data = data_of(cl, obj);
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE:
        // The strings go first, because the superclass frees the memory that holds their pointers.
        Layout_FreeString(&data->name);
        Layout_FreeString(&data->value);
        return DoSuperMethodA(cl, obj, msg);
    case OM_SET:
        set_attributes(data, reinterpret_cast<opSet *>(msg)->ops_AttrList);
        return DoSuperMethodA(cl, obj, msg);
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_Draw: return 0;
    case MM_JsGetProperty: return on_GetProperty(cl, obj, reinterpret_cast<MP_JsGetProperty *>(msg));
    case MM_JsSetProperty: return on_SetProperty(cl, obj, reinterpret_cast<MP_JsSetProperty *>(msg));
    case MM_JsFindProperty: return FormElement_FindProperty(cl, obj, msg, hidden_properties);
    case MM_JsListProperties: return FormElement_ListProperties(cl, obj, msg, hidden_properties);
    // Both layout steps get the same zero box, so the field adds nothing to the line it stands in.
    case MM_Layout_MinMax:
    case MM_Layout_Place: return reinterpret_cast<IPTR>(&data->box);
    case MM_Form_CollectValue:
        // The form in the message must be the field's own; a field without a form contributes
        // nothing.
        if (data->form && reinterpret_cast<MP_Form_Element *>(msg)->form == data->form)
            DoMethod(data->form, MM_Form_AddField, data->name, data->value, -1, 0);
        return 0;
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL HiddenFieldClass_Create()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, sizeof(HiddenFieldData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void HiddenFieldClass_Delete()
{
    // The pointer is cleared only when the deletion succeeds, so after a refusal the class stays
    // usable and can be deleted later.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *HiddenFieldClass_Get() { return g_class; }
