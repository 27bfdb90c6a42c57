// Popstring.mui: a string and a pop-up button.

#include "platform/mui/PopstringClass.h"

#include "platform/base/Hook.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Puts a caller's string and button side by side in a group and keeps track of whether a pop-up is
// open, without having a pop-up of its own. Releasing the button sends MUIM_Popstring_Open to the
// object, so a subclass sees it first and passes it up to have the state recorded. The open hook
// can refuse that, and MUIM_Popstring_Close clears the state and runs the close hook.
struct PopstringData {
    Object *string;
    Object *button;
    // The hooks are kept as pointers, so the caller's Hook structures must stay valid while they
    // are set here.
    Hook *openHook;
    Hook *closeHook;
    BOOL toggle;
    BOOL open;
};

IClass *g_class;

PopstringData *data_of(Object *obj) { return static_cast<PopstringData *>(INST_DATA(g_class, obj)); }

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    auto string = reinterpret_cast<Object *>(GetTagData(MUIA_Popstring_String, 0, msg->ops_AttrList));
    auto button = reinterpret_cast<Object *>(GetTagData(MUIA_Popstring_Button, 0, msg->ops_AttrList));
    // The string comes first and so stands left of the button. A missing one turns its tag into
    // TAG_IGNORE, so the group is not given a null child.
    TagItem tags[] = {{MUIA_Group_Horiz, TRUE},
                      {MUIA_Group_Spacing, 1},
                      {string ? MUIA_Group_Child : TAG_IGNORE, reinterpret_cast<IPTR>(string)},
                      {button ? MUIA_Group_Child : TAG_IGNORE, reinterpret_cast<IPTR>(button)},
                      {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)}};
    opSet copy{OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy)));
    if (!obj)
        return 0;
    PopstringData *data = data_of(obj);
    data->string = string;
    data->button = button;
    data->openHook = reinterpret_cast<Hook *>(GetTagData(MUIA_Popstring_OpenHook, 0, msg->ops_AttrList));
    data->closeHook = reinterpret_cast<Hook *>(GetTagData(MUIA_Popstring_CloseHook, 0, msg->ops_AttrList));
    data->toggle = GetTagData(MUIA_Popstring_Toggle, FALSE, msg->ops_AttrList) ? TRUE : FALSE;
    // The target is the object and not this class's own code, which is what lets a subclass's
    // answer to MUIM_Popstring_Open run.
    if (button)
        DoMethod(button, MUIM_Notify, MUIA_Pressed, FALSE, obj, 1, MUIM_Popstring_Open);
    return reinterpret_cast<IPTR>(obj);
}

// String and button are not handled here: they became children of the group at creation and stay
// fixed. The full tag list still goes to the superclass.
IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    PopstringData *data = data_of(obj);
    const TagItem *state = msg->ops_AttrList;
    while (TagItem *tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MUIA_Popstring_OpenHook: data->openHook = reinterpret_cast<Hook *>(tag->ti_Data); break;
        case MUIA_Popstring_CloseHook: data->closeHook = reinterpret_cast<Hook *>(tag->ti_Data); break;
        case MUIA_Popstring_Toggle: data->toggle = tag->ti_Data ? TRUE : FALSE; break;
        }
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    PopstringData *data = data_of(obj);
    switch (msg->opg_AttrID) {
    case MUIA_Popstring_String: *msg->opg_Storage = reinterpret_cast<IPTR>(data->string); return TRUE;
    case MUIA_Popstring_Button: *msg->opg_Storage = reinterpret_cast<IPTR>(data->button); return TRUE;
    case MUIA_Popstring_Toggle: *msg->opg_Storage = data->toggle; return TRUE;
    // Popobject reads this to tell a first open request from one that comes while the pop-up is
    // up.
    case MUIA_Popstring_IsOpen: *msg->opg_Storage = data->open; return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_Popstring_Open: {
        PopstringData *data = data_of(obj);
        // With toggle, the close is sent to the object so that a subclass can take down its
        // pop-up, and with FALSE so that no choice is taken over. The flag is read again for the
        // result: FALSE after such a close, TRUE if the pop-up stays open.
        if (data->open) {
            if (data->toggle)
                DoMethod(obj, MUIM_Popstring_Close, FALSE);
            return data->open;
        }
        // Subclasses open their pop-up in their own answer and call the
        // superclass only to record the state; the hook may refuse.
        if (data->openHook && !CallHookPkt(data->openHook, obj, data->string))
            return FALSE;
        // Set only after the hook has agreed, so a refusal leaves the pop-up closed.
        data->open = TRUE;
        return TRUE;
    }
    case MUIM_Popstring_Close: {
        PopstringData *data = data_of(obj);
        // Tells a subclass that there is nothing to close, so it can skip its own hooks and
        // window.
        if (!data->open)
            return FALSE;
        // Cleared before the hook runs: a hook that asks for the state sees it closed, and one
        // that sends another close gets FALSE at once instead of calling itself again.
        data->open = FALSE;
        // The success flag itself travels in the hook's message argument; it is a value there, not
        // a pointer to one.
        if (data->closeHook)
            CallHookPkt(data->closeHook, obj, reinterpret_cast<APTR>(reinterpret_cast<IPTR *>(msg)[1]));
        return TRUE;
    }
    }
    return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

extern "C" {

MUI_CustomClass *PopstringClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Group.mui"), sizeof(PopstringData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
