// The push button of a form: submit, reset or a plain script button.

#include "document/PushButtonClass.h"

#include <cstring>

#include "core/MethodQueue.h"
#include "document/FormElement.h"
#include "include/DocumentIds.h"
#include "platform/exec/Memory.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "script/JSObject.h"

namespace {

// Instance data of one button. on_New writes only the fields whose tags are given, so the rest
// depend on the memory starting out zeroed. The name and value belong to the button and are freed
// in on_Dispose; the document and the form are only referred to.
struct PushButtonData {
    LayoutBox box;
    HTMLDoc *doc;
    Object *form;
    char *name;
    char *value;
    IPTR type;
    // Non-zero only while release is inside its MM_Form_Submit call; on_CollectValue reads it.
    LONG pressed;
    LONG onClick, onFocus, onBlur, onMouseOver, onMouseOut;
    FormKeyHandler keys;
};

// Null until PushButtonClass_Create succeeds, and again after a successful delete.
MUI_CustomClass *g_class = nullptr;

constexpr ULONG script_object_flag = 0x80;

// One table serves finding, listing, reading and writing of script properties. The row of nulls
// ends it and must stay last.
const JSPropDesc button_properties[] = {
    {"onclick", JSVALUE_FUNCTION, FORM_MEMBER_ONCLICK},
    {"onfocus", JSVALUE_FUNCTION, FORM_MEMBER_ONFOCUS},
    {"onblur", JSVALUE_FUNCTION, FORM_MEMBER_ONBLUR},
    {"onmouseover", JSVALUE_FUNCTION, FORM_MEMBER_ONMOUSEOVER},
    {"onmouseout", JSVALUE_FUNCTION, FORM_MEMBER_ONMOUSEOUT},
    {"name", JSVALUE_STRING, FORM_MEMBER_NAME},
    {"value", JSVALUE_STRING, FORM_MEMBER_VALUE},
    {"type", JSVALUE_STRING, FORM_MEMBER_TYPE},
    {"form", JSVALUE_OBJECT, FORM_MEMBER_FORM},
    {"blur", JSVALUE_FUNCTION, FORM_MEMBER_BLUR},
    {"focus", JSVALUE_FUNCTION, FORM_MEMBER_FOCUS},
    {nullptr, 0, 0},
};

PushButtonData *data_of(IClass *cl, Object *obj) { return static_cast<PushButtonData *>(INST_DATA(cl, obj)); }

// These words have three uses: the default label, the script class name and the script's type
// property. Changing one changes what scripts see as well as what the user reads. Any type other
// than reset and submit counts as a plain button.
const char *class_name(IPTR type)
{
    switch (type) {
    case FORM_BUTTON_RESET: return "Reset";
    case FORM_BUTTON_SUBMIT: return "Submit";
    default: return "Button";
    }
}

// A completed press: the click handler, then the form's submit or reset.
void release(Object *obj, PushButtonData *data)
{
    if (FormElement_RunEvent(data->doc, FORM_EVENT_CLICK, data->onClick, obj))
        return;
    // Outside a form only the click handler has any effect.
    if (!data->form)
        return;
    if (data->type == FORM_BUTTON_SUBMIT) {
        data->pressed = 1;
        DoMethod(data->form, MM_Form_Submit, obj);
        data->pressed = 0;
    } else if (data->type == FORM_BUTTON_RESET) {
        DoMethod(data->form, MM_Form_DoReset);
    }
}

// Shared by creation and OM_SET. Tags not handled here are passed over, since the superclass
// receives the same list and deals with its own.
void set_attributes(Object *obj, PushButtonData *data, const TagItem *tags, bool creating)
{
    const TagItem *state = tags;
    while (const TagItem *tag = NextTagItem(&state)) {
        auto text = reinterpret_cast<const char *>(tag->ti_Data);
        switch (tag->ti_Tag) {
        case MA_Layout_Doc: data->doc = reinterpret_cast<HTMLDoc *>(tag->ti_Data); break;
        case MA_FormElement_Name: Layout_ReplaceString(&data->name, text); break;
        case MA_FormElement_Value:
            // The stored value and the visible label change together, except for null: the label
            // then keeps its text, which for a new button is the default word. The nested SetAttrs
            // comes back through on_Set, but its only tag is not handled here, so it goes no
            // deeper.
            Layout_ReplaceString(&data->value, text);
            if (text)
                SetAttrs(obj, MUIA_Text_Contents, text, TAG_DONE);
            break;
        case MA_FormElement_Form: data->form = reinterpret_cast<Object *>(tag->ti_Data); break;
        case MA_FormElement_ButtonType: data->type = tag->ti_Data; break;
        // GetTagData searches the list from its start, so MUIA_NoNotify counts wherever it stands
        // relative to this tag. During creation a FALSE here is only an initial state and must not
        // submit anything.
        case MUIA_Pressed:
            // Only a release over the button comes with notification.
            if (!creating && !tag->ti_Data && !GetTagData(MUIA_NoNotify, FALSE, tags))
                release(obj, data);
            break;
        default: break;
        }
    }
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // Read ahead of the other attributes because the default label is needed for the superclass
    // call, before there is any instance data.
    IPTR type = GetTagData(MA_FormElement_ButtonType, FORM_BUTTON_BUTTON, msg->ops_AttrList);
    TagItem tags[] = {
        {MUIA_Frame, MUIV_Frame_Button},
        {MUIA_Background, MUII_ButtonBack},
        {MUIA_InputMode, MUIV_InputMode_RelVerify},
        {MUIA_Text_Literal, TRUE},
        {MUIA_Text_Contents, reinterpret_cast<IPTR>(class_name(type))},
        {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)},
    };
    // The superclass sees the defaults followed by the caller's tags, which TAG_MORE chains on
    // without copying them.
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    // Only now is obj a real instance; in OM_NEW it comes in as the class, so neither the area
    // data nor the instance data could be reached earlier.
    muiAreaData(obj)->mad_Flags |= script_object_flag;
    // Runs last so that a given value replaces the default label: a submit button with the value
    // "Go" first reads "Submit" and then "Go".
    set_attributes(obj, data_of(cl, obj), msg->ops_AttrList, true);
    return reinterpret_cast<IPTR>(obj);
}

// All of this has to precede the superclass call, which frees the object along with its data. The
// key handler in particular lies inside that data and must not stay registered once the memory is
// gone.
IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    PushButtonData *data = data_of(cl, obj);
    MethodQueue_Forget(obj);
    FormElement_RemKeyHandler(obj, &data->keys);
    Layout_FreeString(&data->name);
    Layout_FreeString(&data->value);
    return DoSuperMethodA(cl, obj, msg);
}

// The button's own fields are updated first, so a release runs its handler and its form action
// before the superclass has seen the tags.
IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    set_attributes(obj, data_of(cl, obj), msg->ops_AttrList, false);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// Texts are handed out as pointers to the button's own strings and the box as its address inside
// the instance. They are good only until the value is replaced or the button is disposed of, and
// the caller must not free them.
IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    PushButtonData *data = data_of(cl, obj);
    IPTR *store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    case MA_JsName:
    case MA_FormElement_Name: *store = reinterpret_cast<IPTR>(data->name); return TRUE;
    case MA_JsClassName: *store = reinterpret_cast<IPTR>(class_name(data->type)); return TRUE;
    case MA_Layout_Box: *store = reinterpret_cast<IPTR>(&data->box); return TRUE;
    case MA_FormElement_Value: *store = reinterpret_cast<IPTR>(data->value); return TRUE;
    case MA_FormElement_Form: *store = reinterpret_cast<IPTR>(data->form); return TRUE;
    case MA_FormElement_ButtonType: *store = data->type; return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_GetProperty(IClass *cl, Object *obj, MP_JsGetProperty *msg)
{
    PushButtonData *data = data_of(cl, obj);
    const JSPropDesc *row = JSProps_Find(button_properties, msg->name);
    if (!row)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    switch (row->id) {
    // A missing name or value reaches the script as an empty string.
    case FORM_MEMBER_NAME: JSReply_String(msg->reply, data->name ? data->name : ""); return 1;
    case FORM_MEMBER_VALUE: JSReply_String(msg->reply, data->value ? data->value : ""); return 1;
    case FORM_MEMBER_TYPE: JSReply_String(msg->reply, class_name(data->type)); return 1;
    case FORM_MEMBER_FORM: JSReply_Object(msg->reply, static_cast<JSObject *>(data->form)); return 1;
    default: JSReply_Method(msg->reply, -row->id); return 1;
    }
}

IPTR on_SetProperty(IClass *cl, Object *obj, MP_JsSetProperty *msg)
{
    PushButtonData *data = data_of(cl, obj);
    const JSPropDesc *row = JSProps_Find(button_properties, msg->name);
    if (!row)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    // The value takes strings only; another type is refused with 0 and changes nothing.
    if (row->id == FORM_MEMBER_VALUE) {
        if (msg->type != JSVALUE_STRING)
            return 0;
        char *copy = FormElement_CopyScriptText(msg->value, msg->length);
        if (!copy)
            return 0;
        // Going through OM_SET updates the label along with the stored value. The copy is freed
        // straight afterwards, so nothing reached by this call may hold on to its pointer.
        SetAttrs(obj, MA_FormElement_Value, copy, TAG_DONE);
        FreeVec(copy);
        return 1;
    }
    LONG *field = nullptr;
    // Only the event handlers have a field to write. The other known names, such as type, form and
    // focus, end in the default case and stay as they are.
    switch (row->id) {
    case FORM_MEMBER_ONCLICK: field = &data->onClick; break;
    case FORM_MEMBER_ONFOCUS: field = &data->onFocus; break;
    case FORM_MEMBER_ONBLUR: field = &data->onBlur; break;
    case FORM_MEMBER_ONMOUSEOVER: field = &data->onMouseOver; break;
    case FORM_MEMBER_ONMOUSEOUT: field = &data->onMouseOut; break;
    default: return 0;
    }
    return FormElement_HandlerOf(msg->value, msg->type, field) ? 1 : 0;
}

IPTR on_CallMethod(IClass *cl, Object *obj, MP_JsCallMethod *msg)
{
    if (msg->member != IPTR(FORM_MEMBER_FOCUS) && msg->member != IPTR(FORM_MEMBER_BLUR))
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    FormElement_QueueFocus(obj, msg->member == IPTR(FORM_MEMBER_FOCUS));
    return 1;
}

IPTR on_CollectValue(Object *obj, PushButtonData *data, MP_Form_Element *msg)
{
    // The form asking must be the button's own, and the button must be pressed, named and enabled.
    // With the name "go" and the value "Search", a click adds go=Search, while a second submit
    // button in the same form adds nothing because its mark is 0.
    if (msg->form != data->form || !data->form || !data->pressed || !data->name || FormElement_Disabled(obj))
        return 0;
    DoMethod(data->form, MM_Form_AddField, data->name, data->value ? data->value : "", -1, 0);
    return 0;
}

IPTR on_HandleEvent(IClass *cl, Object *obj, MUIP_HandleEvent *msg)
{
    // Returning 0 leaves the event to other handlers.
    if (!FormElement_IsSpacePress(obj, msg))
        return 0;
    (void)cl;
    // Neither call carries MUIA_NoNotify, so the FALSE passes the test in set_attributes and runs
    // release just as a mouse click would. The TRUE comes first so that the FALSE is a change of
    // state.
    SetAttrs(obj, MUIA_Pressed, TRUE, TAG_DONE);
    SetAttrs(obj, MUIA_Pressed, FALSE, TAG_DONE);
    return MUI_EventHandlerRC_Eat;
}

// The instance data is fetched separately in the cases that need it. Fetching it once at the top
// would go wrong for OM_NEW, where obj is not yet an instance.
IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_GoInactive:
    case MUIM_GoActive:
        return FormElement_Focus(cl, obj, msg, data_of(cl, obj)->doc, data_of(cl, obj)->onFocus, data_of(cl, obj)->onBlur,
                                 &data_of(cl, obj)->keys);
    // The button can lose its window while it is still active, so the key handler is removed here
    // too. on_Dispose removes it again later, which means FormElement_RemKeyHandler has to cope
    // with a handler that is already gone.
    case MUIM_Cleanup:
        FormElement_RemKeyHandler(obj, &data_of(cl, obj)->keys);
        return DoSuperMethodA(cl, obj, msg);
    case MUIM_HandleEvent: return on_HandleEvent(cl, obj, reinterpret_cast<MUIP_HandleEvent *>(msg));
    case MM_JsGetProperty: return on_GetProperty(cl, obj, reinterpret_cast<MP_JsGetProperty *>(msg));
    case MM_JsSetProperty: return on_SetProperty(cl, obj, reinterpret_cast<MP_JsSetProperty *>(msg));
    case MM_JsFindProperty: return FormElement_FindProperty(cl, obj, msg, button_properties);
    case MM_JsListProperties: return FormElement_ListProperties(cl, obj, msg, button_properties);
    case MM_JsCallMethod: return on_CallMethod(cl, obj, reinterpret_cast<MP_JsCallMethod *>(msg));
    case MM_Layout_MinMax: return reinterpret_cast<IPTR>(FormElement_MinMax(obj, &data_of(cl, obj)->box, false));
    case MM_Layout_Place: return reinterpret_cast<IPTR>(FormElement_Place(&data_of(cl, obj)->box));
    case MM_Form_CollectValue: return on_CollectValue(obj, data_of(cl, obj), reinterpret_cast<MP_Form_Element *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL PushButtonClass_Create()
{
    // A second call keeps the existing class, since replacing the pointer would lose the class
    // that living buttons belong to.
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Text.mui", nullptr, sizeof(PushButtonData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void PushButtonClass_Delete()
{
    // The pointer is cleared only when the deletion succeeds. MUI refuses while the class is still
    // in use, and the kept pointer lets a later call try again.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *PushButtonClass_Get() { return g_class; }
