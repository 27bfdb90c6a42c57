// Poplist.mui: a pop-up list of texts.

#include "platform/mui/PoplistClass.h"

#include "platform/base/Hook.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Copies the caller's array into a list, wraps the list in a list view and gives that to the
// Popobject superclass as its pop-up object. A double click sends MUIM_Popstring_Close with TRUE
// to the object, and the superclass then runs the objStr hook, which puts the active entry into
// the string. The hook lives in the instance data and finds the list through h_Data.
struct PoplistData {
    Hook objStr;
    Object *list;
};

IClass *g_class;

PoplistData *data_of(Object *obj) { return static_cast<PoplistData *>(INST_DATA(g_class, obj)); }

// The active entry goes into the string.
IPTR obj_str(Hook *hook, APTR object, APTR message)
{
    (void)object;
    auto list = static_cast<Object *>(hook->h_Data);
    auto string = static_cast<Object *>(message);
    IPTR active = 0;
    GetAttr(MUIA_List_Active, list, &active);
    // Starts as null, so when the list has no entry to give, the string keeps its text.
    APTR entry = nullptr;
    DoMethod(list, MUIM_List_GetEntry, active, &entry);
    if (entry && string)
        SetAttrs(string, MUIA_String_Contents, entry, TAG_DONE);
    return 0;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    auto array = reinterpret_cast<APTR>(GetTagData(MUIA_Poplist_Array, 0, msg->ops_AttrList));
    Object *list = MUI_NewObject("List.mui", MUIA_Frame, MUIV_Frame_InputList, MUIA_List_ConstructHook,
                                 MUI_LIST_CONSTRUCT_STRING, MUIA_List_DestructHook, MUI_LIST_DESTRUCT_STRING, array ? MUIA_List_SourceArray : TAG_IGNORE,
                                 array, TAG_DONE);
    Object *view = list ? MUI_NewObject("Listview.mui", MUIA_Listview_List, list, TAG_DONE) : nullptr;
    if (!view)
        return 0;
    // Stands ahead of the caller's tags because the superclass keeps the first
    // MUIA_Popobject_Object it meets.
    TagItem tags[] = {{MUIA_Popobject_Object, reinterpret_cast<IPTR>(view)},
                      {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)}};
    opSet copy{OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy)));
    // Without an object nothing has taken over the view, so it is disposed of here, with the list
    // inside it.
    if (!obj) {
        MUI_DisposeObject(view);
        return 0;
    }
    PoplistData *data = data_of(obj);
    data->list = list;
    data->objStr.h_Entry = obj_str;
    data->objStr.h_Data = list;
    // A hook given by the caller was already picked up by the superclass from the same tags and
    // stays in force.
    if (!FindTagItem(MUIA_Popobject_ObjStrHook, msg->ops_AttrList))
        SetAttrs(obj, MUIA_Popobject_ObjStrHook, &data->objStr, TAG_DONE);
    DoMethod(list, MUIM_Notify, MUIA_Listview_DoubleClick, TRUE, obj, 2, MUIM_Popstring_Close, TRUE);
    return reinterpret_cast<IPTR>(obj);
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == OM_NEW)
        return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    // If the pop-up is up, the superclass leaves its window, and so this list, alive in the
    // application. The notification must go first, or a later double click would call a disposed
    // object.
    if (msg->MethodID == OM_DISPOSE && data_of(obj)->list)
        DoMethod(data_of(obj)->list, MUIM_KillNotifyObj, MUIA_Listview_DoubleClick, obj);
    return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

extern "C" {

MUI_CustomClass *PoplistClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Popobject.mui"), sizeof(PoplistData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
