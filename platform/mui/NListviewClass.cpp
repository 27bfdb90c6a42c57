// NListview.mcc: a Listview.mui whose NList extras go on to its list.

#include "platform/mui/NListviewClass.h"

#include "platform/mui/MUIIdentifiers.h"

namespace {

// Lets a Listview.mui be used as if it were the NList inside it. Sort messages and the NList
// attributes go to the object that MUIA_Listview_List names, looked up afresh for each message,
// and other messages go to the superclass. The class keeps no data of its own.
Object *list_of(Object *obj)
{
    IPTR list = 0;
    GetAttr(MUIA_Listview_List, obj, &list);
    return reinterpret_cast<Object *>(list);
}

bool is_nlist_attr(Tag tag)
{
    return tag == MUIA_NList_TitleMark || tag == MUIA_NList_TitleClick || tag == MUIA_NList_MinColSortable ||
           tag == MUIA_NList_CompareHook2;
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case MUIM_NList_Sort3:
        if (Object *list = list_of(obj))
            return DoMethodA(list, msg);
        return FALSE;
    case OM_SET: {
        auto *set = reinterpret_cast<opSet *>(msg);
        Object *list = list_of(obj);
        const TagItem *state = set->ops_AttrList;
        // Each NList tag is sent alone, in order. A compare hook must therefore come before a
        // title mark in the tag list, or the list sorts with its previous hook.
        while (const TagItem *tag = NextTagItem(&state))
            if (list && is_nlist_attr(tag->ti_Tag))
                SetAttrs(list, tag->ti_Tag, tag->ti_Data, TAG_DONE);
        // The superclass still gets the whole tag list, NList tags included.
        return DoSuperMethodA(cl, obj, msg);
    }
    case OM_GET: {
        auto *get = reinterpret_cast<opGet *>(msg);
        if (is_nlist_attr(get->opg_AttrID))
            if (Object *list = list_of(obj))
                return DoMethodA(list, msg);
        return DoSuperMethodA(cl, obj, msg);
    }
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

extern "C" {

MUI_CustomClass *NListviewClass_Create(void)
{
    return MUI_MakeBuiltinClass(MUI_GetClass("Listview.mui"), 0, dispatch);
}

}  // extern "C"
