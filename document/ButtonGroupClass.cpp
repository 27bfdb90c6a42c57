// The BUTTON element of a form: a layout group that submits or resets.

#include "document/ButtonGroupClass.h"

#include "document/FormElement.h"
#include "document/LayoutGroupClass.h"
#include "include/DocumentIds.h"
#include "include/ScriptIds.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "script/JSObject.h"

namespace {

// The object frees name, id and value at OM_DISPOSE; form is only a reference and is not freed
// here.
struct ButtonGroupData {
    Object *form;
    char *name;
    char *id;
    char *value;
    IPTR type;
    LONG pressed;
};

MUI_CustomClass *g_class = nullptr;

ButtonGroupData *data_of(IClass *cl, Object *obj) { return static_cast<ButtonGroupData *>(INST_DATA(cl, obj)); }

// Does nothing without a form, or when the type is neither submit nor reset.
void release(Object *obj, ButtonGroupData *data)
{
    if (!data->form)
        return;
    if (data->type == FORM_BUTTON_SUBMIT) {
        // The mark holds only during the submit call. An MM_Form_CollectValue arriving in that
        // time finds it and adds this button's pair; clearing it afterwards keeps the pair out of
        // a submission started by another button.
        data->pressed = 1;
        DoMethod(data->form, MM_Form_Submit, obj);
        data->pressed = 0;
    } else if (data->type == FORM_BUTTON_RESET) {
        DoMethod(data->form, MM_Form_DoReset);
    }
}

// Marks the tags it handles ignored; answers whether others remain.
bool take_attributes(Object *obj, ButtonGroupData *data, TagItem *tags, bool creating)
{
    bool others = false;
    const TagItem *state = tags;
    while (TagItem *tag = NextTagItem(&state)) {
        auto text = reinterpret_cast<const char *>(tag->ti_Data);
        switch (tag->ti_Tag) {
        case MA_FormElement_Name: Layout_ReplaceString(&data->name, text); break;
        case MA_FormElement_Id: Layout_ReplaceString(&data->id, text); break;
        case MA_FormElement_Value: Layout_ReplaceString(&data->value, text); break;
        case MA_FormElement_Form: data->form = reinterpret_cast<Object *>(tag->ti_Data); break;
        case MA_FormElement_ButtonType: data->type = tag->ti_Data; break;
        case MUIA_Pressed:
            // Only a change to zero after creation counts as a release, and MUIA_NoNotify anywhere
            // in the list suppresses it. It acts in the middle of the walk: a form or type given
            // earlier in the same list already applies, a later one does not yet.
            if (!creating && !tag->ti_Data && !GetTagData(MUIA_NoNotify, FALSE, tags))
                release(obj, data);
            others = true;  // the area keeps its pressed state
            continue;
        default: others = true; continue;
        }
        // Hides the tag from the superclass call that follows in OM_SET. At creation the
        // superclass has already read the list, so the caller's tags stay as they are.
        if (!creating)
            tag->ti_Tag = TAG_IGNORE;
    }
    return others;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // The caller's list is chained behind the button's own tags, and a new message carries them,
    // so msg still holds the original list for take_attributes below.
    TagItem tags[] = {
        {MUIA_Frame, MUIV_Frame_Button},
        {MUIA_Background, MUII_ButtonBack},
        {MUIA_InputMode, MUIV_InputMode_RelVerify},
        {MA_Layout_IsButton, 1},
        {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    take_attributes(obj, data_of(cl, obj), msg->ops_AttrList, true);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    ButtonGroupData *data = data_of(cl, obj);
    IPTR *store = msg->opg_Storage;
    // The texts are answered as the object's own pointers, not as copies, so a caller must not
    // free them or keep them past a new value or the object's end.
    switch (msg->opg_AttrID) {
    case MA_JsName:
    case MA_FormElement_Name: *store = reinterpret_cast<IPTR>(data->name); return TRUE;
    case MA_JsId:
    case MA_FormElement_Id: *store = reinterpret_cast<IPTR>(data->id); return TRUE;
    case MA_FormElement_Value: *store = reinterpret_cast<IPTR>(data->value); return TRUE;
    case MA_FormElement_Form: *store = reinterpret_cast<IPTR>(data->form); return TRUE;
    case MA_FormElement_ButtonType: *store = data->type; return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    ButtonGroupData *data = data_of(cl, obj);
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE:
        // The strings go first, because the instance data that points to them is gone once the
        // superclass has disposed of the object.
        for (char **field : {&data->name, &data->id, &data->value})
            Layout_FreeString(field);
        return DoSuperMethodA(cl, obj, msg);
    case OM_SET:
        // When each tag was handled here, as with a list of only a name and a value, nothing is
        // left for the superclass and the call ends with 0.
        if (!take_attributes(obj, data, reinterpret_cast<opSet *>(msg)->ops_AttrList, false))
            return 0;
        return DoSuperMethodA(cl, obj, msg);
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MM_JsFindById:
        // The button tests itself first; only when it does not match does the superclass get the
        // search.
        if (IPTR self = Layout_JsFindSelf(obj, MM_JsFindById, reinterpret_cast<MP_JsFind *>(msg)->text))
            return self;
        return DoSuperMethodA(cl, obj, msg);
    // Three things must hold for the pair to be added: the button is pressed, it has a name, and
    // the asking form is its own. A missing value is sent as an empty text.
    case MM_Form_CollectValue:
        // Its own NAME=VALUE while it is the pressed button; its content
        // holds no controls of its own.
        if (data->pressed && data->name && reinterpret_cast<MP_Form_Element *>(msg)->form == data->form)
            DoMethod(data->form, MM_Form_AddField, data->name, data->value ? data->value : "", -1, 0);
        return DoSuperMethodA(cl, obj, msg);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL ButtonGroupClass_Create()
{
    // The superclass must exist already, so LayoutGroupClass has to be created first; otherwise
    // this answers FALSE and may be called again later.
    if (!g_class && LayoutGroupClass_Get())
        g_class = MUI_CreateCustomClass(nullptr, nullptr, LayoutGroupClass_Get(), sizeof(ButtonGroupData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void ButtonGroupClass_Delete()
{
    // This class has to go before LayoutGroupClass, as MUI does not delete a class that still has
    // subclasses.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *ButtonGroupClass_Get() { return g_class; }
