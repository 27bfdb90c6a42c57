// Popobject.mui: an object in a pop-up window.

#include "platform/mui/PopobjectClass.h"

#include "platform/base/Hook.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Adds a window holding one object to the open and closed states kept by Popstring. Opening asks
// the hooks, lets the superclass record the state, makes the window if there is none yet, adds it
// to the application and shows it; closing hides and removes it but keeps it for the next opening.
// The app field marks a window that is up: it is set after OM_ADDMEMBER and cleared after
// OM_REMMEMBER, and closing and disposal both go by it. The object belongs to this data until the
// window exists, and to the window from then on.
struct PopobjectData {
    Object *object;
    Object *window;
    Object *app;  // the application the open window belongs to
    Hook *strObjHook;
    Hook *objStrHook;
    Hook *windowHook;
};

IClass *g_class;

PopobjectData *data_of(Object *obj) { return static_cast<PopobjectData *>(INST_DATA(g_class, obj)); }

// The string is in the superclass's instance data, so it is asked for with OM_GET.
Object *string_of(Object *obj)
{
    IPTR string = 0;
    GetAttr(MUIA_Popstring_String, obj, &string);
    return reinterpret_cast<Object *>(string);
}

void apply_tags(PopobjectData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    while (TagItem *tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MUIA_Popobject_Object:
            // The first object stays: a second tag or a later OM_SET is ignored, since the window
            // may already hold the first. This also lets a subclass put its own object ahead of
            // the caller's tags.
            if (!data->object)
                data->object = reinterpret_cast<Object *>(tag->ti_Data);
            break;
        case MUIA_Popobject_StrObjHook: data->strObjHook = reinterpret_cast<Hook *>(tag->ti_Data); break;
        case MUIA_Popobject_ObjStrHook: data->objStrHook = reinterpret_cast<Hook *>(tag->ti_Data); break;
        case MUIA_Popobject_WindowHook: data->windowHook = reinterpret_cast<Hook *>(tag->ti_Data); break;
        }
    }
}

void close_window(PopobjectData *data)
{
    if (!data->window || !data->app)
        return;
    SetAttrs(data->window, MUIA_Window_Open, FALSE, TAG_DONE);
    DoMethod(data->app, OM_REMMEMBER, data->window);
    data->app = nullptr;
}

IPTR on_Open(IClass *cl, Object *obj, Msg msg)
{
    PopobjectData *data = data_of(obj);
    IPTR isOpen = FALSE;
    GetAttr(MUIA_Popstring_IsOpen, obj, &isOpen);
    // The result is the state afterwards: FALSE when toggling has closed the pop-up, TRUE when it
    // stays open.
    if (isOpen)
        return DoSuperMethodA(cl, obj, msg);  // toggling closes through us
    Object *app = _app(obj);
    if (!data->object || !app)
        return FALSE;
    Object *string = string_of(obj);
    // Asked before the superclass records anything, so a refusal leaves nothing to undo.
    if (data->strObjHook && !CallHookPkt(data->strObjHook, data->object, string))
        return FALSE;
    if (!DoSuperMethodA(cl, obj, msg))
        return FALSE;
    if (!data->window) {
        data->window = MUI_NewObject("Window.mui", MUIA_Window_Borderless, TRUE, MUIA_Window_RootObject, data->object,
                                     TAG_DONE);
        if (!data->window) {
            // Takes back the open state just recorded. It goes straight to the superclass, so
            // on_Close and its ObjStrHook are not involved, though a close hook set on the
            // Popstring does run.
            DoSuperMethod(cl, obj, MUIM_Popstring_Close, FALSE);
            return FALSE;
        }
    }
    // Runs at each opening, not just the first, and before the window is shown.
    if (data->windowHook)
        CallHookPkt(data->windowHook, data->object, data->window);
    DoMethod(app, OM_ADDMEMBER, data->window);
    data->app = app;
    SetAttrs(data->window, MUIA_Window_Open, TRUE, TAG_DONE);
    return TRUE;
}

IPTR on_Close(IClass *cl, Object *obj, Msg msg)
{
    PopobjectData *data = data_of(obj);
    // The superclass answers FALSE when nothing is open, so a second close does not run the hook
    // again.
    if (!DoSuperMethodA(cl, obj, msg))
        return FALSE;
    // Element 0 is the method ID and element 1 the success flag. The hook runs while the window is
    // still up.
    if (reinterpret_cast<IPTR *>(msg)[1] && data->objStrHook)
        CallHookPkt(data->objStrHook, data->object, string_of(obj));
    close_window(data);
    return TRUE;
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, msg));
        if (obj)
            apply_tags(data_of(obj), reinterpret_cast<opSet *>(msg)->ops_AttrList);
        return reinterpret_cast<IPTR>(obj);
    }
    case OM_DISPOSE: {
        PopobjectData *data = data_of(obj);
        if (data->app) {
            // Still a member of the application, which may be disposing of
            // its windows right now: it stays there, hidden, and the
            // application disposes of it (and the object inside).
            SetAttrs(data->window, MUIA_Window_Open, FALSE, TAG_DONE);
        } else if (data->window) {
            MUI_DisposeObject(data->window);  // with the object inside
        } else if (data->object) {
            MUI_DisposeObject(data->object);
        }
        // The superclass's disposal comes next; anything that asks for these attributes during it
        // gets NULL instead of a stale pointer.
        data->window = data->object = nullptr;
        break;
    }
    case OM_SET: apply_tags(data_of(obj), reinterpret_cast<opSet *>(msg)->ops_AttrList); break;
    case OM_GET: {
        auto get = reinterpret_cast<opGet *>(msg);
        PopobjectData *data = data_of(obj);
        if (get->opg_AttrID == MUIA_Popobject_Object) {
            *get->opg_Storage = reinterpret_cast<IPTR>(data->object);
            return TRUE;
        }
        if (get->opg_AttrID == MUIA_Popobject_Window) {
            *get->opg_Storage = reinterpret_cast<IPTR>(data->window);
            return TRUE;
        }
        break;
    }
    case MUIM_Popstring_Open: return on_Open(cl, obj, msg);
    case MUIM_Popstring_Close: return on_Close(cl, obj, msg);
    }
    return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

extern "C" {

MUI_CustomClass *PopobjectClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Popstring.mui"), sizeof(PopobjectData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
