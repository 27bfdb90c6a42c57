// Listview.mui: a list with a scroll bar beside it.

#include <vector>

#include "platform/mui/GroupClass.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/ListData.h"
#include "platform/mui/NotifyClass.h"
#include "platform/mui/PropClass.h"

namespace {

// Set by ListviewClass_Create and read by list_of, which needs the class that added the
// ListviewData. The object's own class would not do: for an object of a subclass, INST_DATA would
// then answer that subclass's data.
IClass *g_listviewClass;

// Listview.mui: a row of its list (MUIA_Listview_List) and a scroll bar.
// The list's attributes, methods and notifications may be given to the
// Listview: they go on to the list.
bool is_list_attr(Tag tag)
{
    switch (tag) {
    case MUIA_List_Active:
    case MUIA_List_AdjustWidth:
    case MUIA_List_AutoVisible:
    case MUIA_List_CompareHook:
    case MUIA_List_ConstructHook:
    case MUIA_List_DestructHook:
    case MUIA_List_DisplayHook:
    case MUIA_List_DragSortable:
    case MUIA_List_DragSortInsert:
    case MUIA_List_DropMark:
    case MUIA_List_Entries:
    case MUIA_List_First:
    case MUIA_List_Format:
    case MUIA_List_MinLineHeight:
    case MUIA_List_Quiet:
    case MUIA_List_Title:
    case MUIA_List_Visible:
    // These two bear the Listview's name but are handled as the list's: a set is copied to the
    // list and a get is answered by it.
    case MUIA_Listview_MultiSelect:
    case MUIA_Listview_Input: return true;
    default: return false;
    }
}

bool is_list_method(IPTR method)
{
    switch (method) {
    case MUIM_List_Clear:
    case MUIM_List_CreateImage:
    case MUIM_List_DeleteImage:
    case MUIM_List_Exchange:
    case MUIM_List_GetEntry:
    case MUIM_List_Insert:
    case MUIM_List_InsertSingle:
    case MUIM_List_Jump:
    case MUIM_List_Move:
    case MUIM_List_NextSelected:
    case MUIM_List_Redraw:
    case MUIM_List_Remove:
    case MUIM_List_Select: return true;
    default: return false;
    }
}

struct ListviewData {
    // Borrowed: the group holds the list as a child and disposes of it with the Listview.
    Object *list;
};

Object *list_of(Object *view) { return static_cast<ListviewData *>(INST_DATA(g_listviewClass, view))->list; }

void pass_on(Object *list, const TagItem *tags)
{
    std::vector<TagItem> mine;
    const TagItem *state = tags;
    while (const TagItem *tag = NextTagItem(&state))
        if (is_list_attr(tag->ti_Tag))
            mine.push_back(*tag);
    if (mine.empty())
        return;
    // The filter above drops MUIA_NoNotify, yet the list must see it too, or a silent set on the
    // Listview would still trigger notifications held by the list.
    if (FindTagItem(MUIA_NoNotify, tags))
        mine.push_back({MUIA_NoNotify, GetTagData(MUIA_NoNotify, FALSE, tags)});
    mine.push_back({TAG_DONE, 0});
    SetAttrsA(list, mine.data());
}

// A notification on a list attribute is the list's; "self" and "parent"
// still mean the Listview and its parent.
IPTR notify_on_list(Object *view, Object *list, MUIP_Notify *msg)
{
    // The copy lets DestObj be changed without touching the caller's message. A MUIP_Notify is
    // five words followed by FollowParams more, so three follow-up words make a copy of eight.
    std::vector<IPTR> copy(reinterpret_cast<IPTR *>(msg), reinterpret_cast<IPTR *>(msg) + 5 + msg->FollowParams);
    auto *forwarded = reinterpret_cast<MUIP_Notify *>(copy.data());
    // Resolved before forwarding, because the list would take self as itself and parent as the
    // object it sits in.
    if (forwarded->DestObj == MUIV_Notify_Self)
        forwarded->DestObj = reinterpret_cast<IPTR>(view);
    else if (forwarded->DestObj == MUIV_Notify_Parent)
        forwarded->DestObj = reinterpret_cast<IPTR>(MUI_ParentOf(view));
    // There may be no parent yet; then no notification is added and the answer is FALSE.
    if (!forwarded->DestObj)
        return FALSE;
    return DoMethodA(list, reinterpret_cast<Msg>(copy.data()));
}

IPTR listview_new(IClass *cl, Object *obj, opSet *msg)
{
    const TagItem *attrs = msg->ops_AttrList;
    auto list = reinterpret_cast<Object *>(GetTagData(MUIA_Listview_List, 0, attrs));
    if (!list)
        return 0;
    Object *bar = MUI_NewObject("Scrollbar.mui", MUIA_HorizWeight, 0, TAG_DONE);
    if (!bar) {
        // The list was handed over with the tags, so it goes when the Listview cannot be made; the
        // caller must not dispose of it again.
        MUI_DisposeObject(list);
        return 0;
    }
    // TAG_MORE goes on into the caller's tags, so the group sees them too without a copy.
    TagItem tags[] = {{MUIA_Group_Child, reinterpret_cast<IPTR>(list)},
                      {MUIA_Group_Child, reinterpret_cast<IPTR>(bar)},
                      {MUIA_Group_Horiz, TRUE},
                      {MUIA_Group_Spacing, 0},
                      {TAG_MORE, reinterpret_cast<IPTR>(attrs)}};
    opSet copy{OM_NEW, tags, nullptr};
    IPTR made = DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy));
    if (!made)
        return 0;  // the group disposed of its children
    static_cast<ListviewData *>(INST_DATA(cl, reinterpret_cast<Object *>(made)))->list = list;
    pass_on(list, attrs);
    // Another kind of object may be given as the list. It gets the tags but no link to the bar,
    // since List_Data fits List.mui and its subclasses.
    if (MUI_IsKindOf(list, List_Class())) {
        ListData *data = List_Data(list);
        data->bar = bar;
        data->barEntries = data->barVisible = data->barFirst = -1;
        // Moving the bar sets MUIA_List_First on the list; the 3 counts the words after it:
        // method, attribute and value.
        DoMethod(bar, MUIM_Notify, MUIA_Prop_First, MUIV_EveryTime, list, 3, MUIM_Set, MUIA_List_First,
                 MUIV_TriggerValue);
        List_SyncBar(list, data);
    }
    return made;
}

IPTR listview_dispatch(IClass *cl, Object *obj, Msg msg)
{
    // Comes first since at OM_NEW obj is not yet an instance, and list_of would read no valid
    // data.
    if (msg->MethodID == OM_NEW)
        return listview_new(cl, obj, reinterpret_cast<opSet *>(msg));
    Object *list = msg->MethodID == OM_DISPOSE ? nullptr : list_of(obj);
    if (list && is_list_method(msg->MethodID))
        return DoMethodA(list, msg);
    if (list && msg->MethodID == MUIM_Notify && is_list_attr(reinterpret_cast<MUIP_Notify *>(msg)->TrigAttr))
        return notify_on_list(obj, list, reinterpret_cast<MUIP_Notify *>(msg));
    // No return here: the group gets the same tags, so one OM_SET can hold attributes for both.
    if (list && msg->MethodID == OM_SET)
        pass_on(list, reinterpret_cast<opSet *>(msg)->ops_AttrList);
    if (msg->MethodID == OM_GET) {
        auto *get = reinterpret_cast<opGet *>(msg);
        if (get->opg_AttrID == MUIA_Listview_List) {
            *get->opg_Storage = reinterpret_cast<IPTR>(list);
            return TRUE;
        }
        if (list && is_list_attr(get->opg_AttrID))
            return DoMethodA(list, msg);
    }
    return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

IClass *Listview_Class(void) { return g_listviewClass; }

extern "C" {

MUI_CustomClass *ListviewClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Group.mui"), sizeof(ListviewData), listview_dispatch);
    if (mcc)
        g_listviewClass = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
