// What the radio button and the checkbox share.

#include "document/FormToggle.h"

#include <cstring>

#include "core/MethodQueue.h"
#include "document/FormClass.h"
#include "include/DocumentIds.h"
#include "net/FormMemory.h"
#include "platform/base/Latin1.h"
#include "platform/exec/Memory.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "script/JSObject.h"

namespace {

// Runs radio buttons and checkboxes through one implementation, told apart by the radio flag that
// FormToggle_New stores before it reads the tags. The on/off state lives in the superclass as
// MUIA_Selected, while the instance data holds the name, value, form and script handlers. Script
// writes, script clicks, the space key and a form reset change the state through SetAttrs, so they
// meet in OM_SET. There set_attributes sees the new value before the superclass stores it, which
// lets selection_change compare old with new, turn off the rest of a radio group and queue
// onclick.
constexpr ULONG script_object_flag = 0x80;

// One table serves reading, writing, finding and listing, and the null row ends it. A new row
// needs its own case in on_GetProperty, since ids without one are answered there as methods.
const JSPropDesc toggle_properties[] = {
    {"onblur", JSVALUE_FUNCTION, FORM_MEMBER_ONBLUR},
    {"onfocus", JSVALUE_FUNCTION, FORM_MEMBER_ONFOCUS},
    {"onclick", JSVALUE_FUNCTION, FORM_MEMBER_ONCLICK},
    {"name", JSVALUE_STRING, FORM_MEMBER_NAME},
    {"value", JSVALUE_STRING, FORM_MEMBER_VALUE},
    {"type", JSVALUE_STRING, FORM_MEMBER_TYPE},
    {"blur", JSVALUE_FUNCTION, FORM_MEMBER_BLUR},
    {"focus", JSVALUE_FUNCTION, FORM_MEMBER_FOCUS},
    {"click", JSVALUE_FUNCTION, FORM_MEMBER_CLICK},
    {"checked", JSVALUE_BOOLEAN, FORM_MEMBER_CHECKED},
    {"defaultChecked", JSVALUE_BOOLEAN, FORM_MEMBER_DEFAULTCHECKED},
    {"form", JSVALUE_OBJECT, FORM_MEMBER_FORM},
    {nullptr, 0, 0},
};

FormToggle *data_of(IClass *cl, Object *obj) { return static_cast<FormToggle *>(INST_DATA(cl, obj)); }

// Asks the superclass, which owns the state. An attribute that GetAttr cannot deliver counts as
// off.
bool selected(Object *obj)
{
    IPTR value = 0;
    return GetAttr(MUIA_Selected, obj, &value) && value;
}

// The state is about to change: the radio's group goes off, and onclick is
// queued when the state really changes.
void selection_change(Object *obj, FormToggle *data, IPTR value, bool creating)
{
    // A radio being made can only turn off radios made before it: without
    // one of its form and name the walk over the page would change nothing.
    bool others = !creating || !data->form || Form_HasRadio(data->form, data->name);
    // Turning a radio off sends nothing, so the SetAttrs calls that this walk triggers in the
    // other radios do not start walks of their own.
    if (data->radio && value && data->doc && data->doc->body && others)
        DoMethod(data->doc->body, MM_Radio_Selected, data->form, data->name, obj);
    // At creation the superclass has already taken MUIA_Selected from the same tags, so asking it
    // would give the new state; the old one is therefore taken as off. Later the superclass is
    // asked before it sees the change: setting TRUE on a checkbox that is already on compares true
    // with true and queues no click.
    bool old = creating ? false : selected(obj);
    if (data->onClick && (value != 0) != old)
        FormElement_QueueEvent(data->doc, FORM_EVENT_CLICK, data->onClick, obj);
}

// Applies the tags in list order, both for a new object and for OM_SET. Tags it does not know are
// skipped, as the superclass gets the whole list as well.
void set_attributes(Object *obj, FormToggle *data, const TagItem *tags, bool creating)
{
    const TagItem *state = tags;
    while (const TagItem *tag = NextTagItem(&state)) {
        auto text = reinterpret_cast<const char *>(tag->ti_Data);
        switch (tag->ti_Tag) {
        case MA_Layout_Doc: data->doc = reinterpret_cast<HTMLDoc *>(tag->ti_Data); break;
        // A null name leaves the present one in place, while a null value is passed on to replace
        // the old one.
        case MA_FormElement_Name:
            if (text)
                Layout_ReplaceString(&data->name, text);
            break;
        case MA_FormElement_Value: Layout_ReplaceString(&data->value, text); break;
        case MA_FormElement_Default: data->defaultOn = tag->ti_Data ? TRUE : FALSE; break;
        case MA_FormElement_Form: data->form = reinterpret_cast<Object *>(tag->ti_Data); break;
        case MA_FormElement_FormIndex: data->formIndex = LONG(tag->ti_Data); break;
        case MA_FormElement_Index: data->index = LONG(tag->ti_Data); break;
        // Uses the document, form and name gathered so far, so at creation their tags must come
        // before MUIA_Selected for the group to be reached. The radio is noted with its form only
        // after the loop, so Form_HasRadio does not count the radio itself: of two selected radios
        // called "size", the first finds none and skips the walk, the second finds the first and
        // turns it off.
        case MUIA_Selected: selection_change(obj, data, tag->ti_Data, creating); break;
        default: break;
        }
    }
    // Name and form are given when the radio is made and never change.
    if (creating && data->radio && data->form)
        Form_NoteRadio(data->form, data->name);
}

const char *or_empty(const char *text) { return text ? text : ""; }

// Strings and the layout box are handed out as pointers into this object's own data. The caller
// must not free them, and they end with the object; a string also ends when its attribute is
// replaced.
IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    FormToggle *data = data_of(cl, obj);
    IPTR *store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    case MA_JsName:
    case MA_FormElement_Name: *store = reinterpret_cast<IPTR>(data->name); return TRUE;
    case MA_JsClassName: *store = reinterpret_cast<IPTR>(data->radio ? "radio" : "checkbox"); return TRUE;
    case MA_Layout_Box: *store = reinterpret_cast<IPTR>(&data->box); return TRUE;
    case MA_FormElement_Value: *store = reinterpret_cast<IPTR>(data->value); return TRUE;
    case MA_FormElement_Form: *store = reinterpret_cast<IPTR>(data->form); return TRUE;
    case MA_FormElement_Default: *store = data->defaultOn; return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_GetProperty(IClass *cl, Object *obj, MP_JsGetProperty *msg)
{
    FormToggle *data = data_of(cl, obj);
    const JSPropDesc *row = JSProps_Find(toggle_properties, msg->name);
    if (!row)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    switch (row->id) {
    case FORM_MEMBER_NAME: JSReply_String(msg->reply, or_empty(data->name)); return 1;
    // Script sees the value only while the control is on and an empty string otherwise, unlike
    // MA_FormElement_Value, which gives the stored text in either state.
    case FORM_MEMBER_VALUE: JSReply_String(msg->reply, selected(obj) ? or_empty(data->value) : ""); return 1;
    case FORM_MEMBER_TYPE: JSReply_String(msg->reply, data->radio ? "radio" : "checkbox"); return 1;
    case FORM_MEMBER_CHECKED: JSReply_Integer(msg->reply, selected(obj) ? 1 : 0); return 1;
    case FORM_MEMBER_DEFAULTCHECKED: JSReply_Integer(msg->reply, data->defaultOn ? 1 : 0); return 1;
    case FORM_MEMBER_FORM: JSReply_Object(msg->reply, static_cast<JSObject *>(data->form)); return 1;
    // The methods and the three event handlers end up here and are answered with their negated
    // member id.
    default: JSReply_Method(msg->reply, -row->id); return 1;
    }
}

IPTR on_SetProperty(IClass *cl, Object *obj, MP_JsSetProperty *msg)
{
    FormToggle *data = data_of(cl, obj);
    const JSPropDesc *row = JSProps_Find(toggle_properties, msg->name);
    if (!row)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    switch (row->id) {
    case FORM_MEMBER_ONBLUR: return FormElement_HandlerOf(msg->value, msg->type, &data->onBlur);
    case FORM_MEMBER_ONFOCUS: return FormElement_HandlerOf(msg->value, msg->type, &data->onFocus);
    case FORM_MEMBER_ONCLICK: return FormElement_HandlerOf(msg->value, msg->type, &data->onClick);
    // The value arrives as an untyped pointer, so its LONG is copied out with memcpy, and any
    // nonzero number means on. SetAttrs takes the change through OM_SET, so a script write also
    // switches the radio group and can queue onclick.
    case FORM_MEMBER_CHECKED: {
        if (!msg->value)
            return 0;
        LONG word = 0;
        std::memcpy(&word, msg->value, sizeof word);
        SetAttrs(obj, MUIA_Selected, word ? TRUE : FALSE, TAG_DONE);
        return 1;
    }
    // Known but unwritable names such as "type" stop here with 0 and are not offered to the
    // superclass.
    default: return 0;
    }
}

IPTR on_CallMethod(IClass *cl, Object *obj, MP_JsCallMethod *msg)
{
    switch (msg->member) {
    case FORM_MEMBER_BLUR: FormElement_QueueFocus(obj, false); return 1;
    case FORM_MEMBER_FOCUS: FormElement_QueueFocus(obj, true); return 1;
    case FORM_MEMBER_CLICK: SetAttrs(obj, MUIA_Selected, selected(obj) ? FALSE : TRUE, TAG_DONE); return 1;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

// Answers the walk that selection_change starts. The sender is skipped, or it would turn itself
// off; radios without a form match one another, because their null form pointers are equal.
IPTR on_RadioSelected(Object *obj, FormToggle *data, MP_Radio_Selected *msg)
{
    if (!data->radio || msg->sender == obj || msg->form != data->form)
        return 0;
    if (Stricmp(or_empty(msg->name), or_empty(data->name)) != 0)
        return 0;
    // A radio that is already off is left alone, which spares an OM_SET with no effect.
    if (selected(obj))
        SetAttrs(obj, MUIA_Selected, FALSE, TAG_DONE);
    return 0;
}

IPTR on_HandleEvent(Object *obj, FormToggle *data, MUIP_HandleEvent *msg)
{
    if (!FormElement_IsSpacePress(obj, msg))
        return 0;
    // A radio is set to TRUE even when it is on, so space cannot turn it off; a checkbox that is
    // on gets FALSE.
    SetAttrs(obj, MUIA_Selected, data->radio || !selected(obj) ? TRUE : FALSE, TAG_DONE);
    return MUI_EventHandlerRC_Eat;
}

}  // namespace

IPTR FormToggle_New(IClass *cl, Object *obj, opSet *msg, bool radio)
{
    // TAG_MORE continues into the caller's list, so the superclass gets both in one pass. The
    // arrays live on the stack and serve only the OM_NEW call below.
    TagItem radioTags[] = {
        {MUIA_FillArea, FALSE},
        {MUIA_Image_Spec, MUII_RadioButton},
        {MUIA_InputMode, MUIV_InputMode_Immediate},
        {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)},
    };
    TagItem checkTags[] = {
        {MUIA_Frame, MUIV_Frame_ImageButton},
        {MUIA_Image_Spec, MUII_CheckMark},
        {MUIA_InputMode, MUIV_InputMode_Toggle},
        {MUIA_Image_FontMatchHeight, TRUE},
        {MUIA_Image_FreeVert, TRUE},
        {MUIA_Background, MUII_ButtonBack},
        {MUIA_ShowSelState, FALSE},
        {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, radio ? radioTags : checkTags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    muiAreaData(obj)->mad_Flags |= script_object_flag;
    FormToggle *data = data_of(cl, obj);
    // Must be set before set_attributes, which reads it to decide on the group walk and on noting
    // the radio.
    data->radio = radio ? TRUE : FALSE;
    set_attributes(obj, data, msg->ops_AttrList, true);
    return reinterpret_cast<IPTR>(obj);
}

IPTR FormToggle_Dispatch(IClass *cl, Object *obj, Msg msg)
{
    FormToggle *data = data_of(cl, obj);
    switch (msg->MethodID) {
    case OM_DISPOSE:
        // Queued calls and the key handler refer to this object, so they go first. The strings are
        // freed before the superclass call, because the instance data is gone after it.
        MethodQueue_Forget(obj);
        FormElement_RemKeyHandler(obj, &data->keys);
        Layout_FreeString(&data->name);
        Layout_FreeString(&data->value);
        return DoSuperMethodA(cl, obj, msg);
    case OM_SET:
        // Must run before the superclass stores the new state, or selection_change would find old
        // and new equal and queue no onclick.
        set_attributes(obj, data, reinterpret_cast<opSet *>(msg)->ops_AttrList, false);
        return DoSuperMethodA(cl, obj, msg);
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_GoInactive:
    case MUIM_GoActive: return FormElement_Focus(cl, obj, msg, data->doc, data->onFocus, data->onBlur, &data->keys);
    case MUIM_Cleanup:
        FormElement_RemKeyHandler(obj, &data->keys);
        return DoSuperMethodA(cl, obj, msg);
    case MUIM_HandleEvent: return on_HandleEvent(obj, data, reinterpret_cast<MUIP_HandleEvent *>(msg));
    case MM_JsGetProperty: return on_GetProperty(cl, obj, reinterpret_cast<MP_JsGetProperty *>(msg));
    case MM_JsSetProperty: return on_SetProperty(cl, obj, reinterpret_cast<MP_JsSetProperty *>(msg));
    case MM_JsFindProperty: return FormElement_FindProperty(cl, obj, msg, toggle_properties);
    case MM_JsListProperties: return FormElement_ListProperties(cl, obj, msg, toggle_properties);
    case MM_JsCallMethod: return on_CallMethod(cl, obj, reinterpret_cast<MP_JsCallMethod *>(msg));
    case MM_Layout_MinMax: return reinterpret_cast<IPTR>(FormElement_MinMax(obj, &data->box, false));
    case MM_Layout_Place: return reinterpret_cast<IPTR>(FormElement_Place(&data->box));
    case MM_Form_ResetElement:
        // A control without a form ignores resets. MUIA_NoNotify keeps the reset from triggering
        // MUI notifications, but the change still passes through set_attributes.
        if (data->form && reinterpret_cast<MP_Form_Element *>(msg)->form == data->form)
            SetAttrs(obj, MUIA_Selected, data->defaultOn, MUIA_NoNotify, TRUE, TAG_DONE);
        return 0;
    case MM_Form_RememberValue: {
        // The off state is stored too, as 0, so a box the user cleared can be told from one with
        // nothing stored.
        ULONG state = selected(obj) ? 1 : 0;
        FormMemory_Store(FormElement_PageURL(data->doc), ULONG(data->index), ULONG(data->formIndex), &state,
                         sizeof state);
        return 0;
    }
    case MM_Form_CollectValue:
        // An enabled, selected control adds one field to its own form; one that is off adds
        // nothing. Without a value the field carries "on", so a checkbox named "news" gives
        // news=on.
        if (data->form && reinterpret_cast<MP_Form_Element *>(msg)->form == data->form && !FormElement_Disabled(obj) &&
            selected(obj))
            DoMethod(data->form, MM_Form_AddField, data->name, data->value ? data->value : "on", -1, 0);
        return 0;
    case MM_Radio_Selected: return on_RadioSelected(obj, data, reinterpret_cast<MP_Radio_Selected *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}
