// Family.mui: ordered children of Notify objects.

#include "platform/mui/FamilyClass.h"

namespace {

// The list header lies in the object's instance data, and the children are chained through the
// node that MUI_ChildLink gives for them, so a child can be in one list at a time.
struct FamilyData {
    MinList children;
};

IClass *g_class;

// The offset comes from g_class and not from the object's own class, so instances of subclasses
// work too, once FamilyClass_Create has set g_class.
FamilyData *data_of(Object *obj) { return static_cast<FamilyData *>(INST_DATA(g_class, obj)); }

bool is_child(FamilyData *data, Object *child)
{
    for (MinNode *node = data->children.mlh_Head; node->mln_Succ; node = node->mln_Succ)
        if (MUI_LinkObject(node) == child)
            return true;
    return false;
}

// Links child first, behind the node after, or last, then tells it its parent. A child that
// already has a parent is refused, since relinking its node would break the list it lies in.
BOOL add(Object *obj, Object *child, MinNode *after, bool head)
{
    if (!child || MUI_ParentOf(child))
        return FALSE;
    FamilyData *data = data_of(obj);
    MinNode *link = MUI_ChildLink(child);
    if (head) {
        AddHeadMinList(&data->children, link);
    } else if (after) {
        // The new node takes over both neighbours before after->mln_Succ is overwritten. Behind
        // the last child the successor is the list's tail sentinel, so the same four steps serve
        // there.
        link->mln_Succ = after->mln_Succ;
        link->mln_Pred = after;
        after->mln_Succ->mln_Pred = link;
        after->mln_Succ = link;
    } else {
        AddTailMinList(&data->children, link);
    }
    DoMethod(child, MUIM_ConnectParent, obj);
    return TRUE;
}

// Takes the child out without disposing of it; it belongs to the caller afterwards.
BOOL remove(Object *obj, Object *child)
{
    if (!child || MUI_ParentOf(child) != obj)
        return FALSE;
    RemoveMinNode(MUI_ChildLink(child));
    DoMethod(child, MUIM_DisconnectParent);
    return TRUE;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (!obj)
        return 0;
    MUI_SetRole(obj, MUI_ROLE_FAMILY);
    // Must come before the first add and before the failure path, because on_Dispose walks this
    // list.
    NewMinList(&data_of(obj)->children);
    bool failed = false;
    const TagItem *state = msg->ops_AttrList;
    // After one failure the later children are no longer linked, so they have no parent and the
    // loop below can find them.
    while (TagItem *tag = NextTagItem(&state))
        if (tag->ti_Tag == MUIA_Family_Child && (failed || !add(obj, reinterpret_cast<Object *>(tag->ti_Data), nullptr, false)))
            failed = true;
    if (failed) {
        // As with groups: a child that could not be made fails us, and the
        // others given go with us.
        state = msg->ops_AttrList;
        while (TagItem *tag = NextTagItem(&state)) {
            auto child = reinterpret_cast<Object *>(tag->ti_Data);
            if (tag->ti_Tag == MUIA_Family_Child && child && !MUI_ParentOf(child))
                DisposeObject(child);
        }
        // Sent to our own class, so on_Dispose takes the children that were already linked.
        CoerceMethod(cl, obj, OM_DISPOSE);
        return 0;
    }
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    FamilyData *data = data_of(obj);
    // A child leaves the list and loses its parent before it is disposed of, so it goes as an
    // object that stands alone.
    while (!IsMinListEmpty(&data->children)) {
        Object *child = MUI_LinkObject(RemHeadMinList(&data->children));
        DoMethod(child, MUIM_DisconnectParent);
        DisposeObject(child);
    }
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    // Answers the live list, not a copy, so it changes with the family.
    if (msg->opg_AttrID == MUIA_Family_List) {
        *msg->opg_Storage = reinterpret_cast<IPTR>(&data_of(obj)->children);
        return TRUE;
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Insert(Object *obj, MUIP_Family_Insert *msg)
{
    if (!msg->pred)
        return add(obj, msg->obj, nullptr, true);
    // A pred from elsewhere would put the child into a foreign list.
    if (!is_child(data_of(obj), msg->pred))
        return FALSE;
    return add(obj, msg->obj, MUI_ChildLink(msg->pred), false);
}

// Named children move to a local list in the order given and the rest follow in their old order: A
// B C D sorted by C, A gives C A B D. A child named twice ends up at its later place.
IPTR on_Sort(Object *obj, MUIP_Family_Sort *msg)
{
    FamilyData *data = data_of(obj);
    MinList sorted;
    NewMinList(&sorted);
    for (Object **named = msg->obj; *named; ++named) {
        if (MUI_ParentOf(*named) != obj)
            continue;
        RemoveMinNode(MUI_ChildLink(*named));
        AddTailMinList(&sorted, MUI_ChildLink(*named));
    }
    while (!IsMinListEmpty(&data->children))
        AddTailMinList(&sorted, RemHeadMinList(&data->children));
    // The nodes must be back before we return, as the header of sorted is on the stack. Parents
    // stay the same, so no connect methods are sent.
    while (!IsMinListEmpty(&sorted))
        AddTailMinList(&data->children, RemHeadMinList(&sorted));
    return TRUE;
}

IPTR on_Transfer(Object *obj, MUIP_Family_Transfer *msg)
{
    if (!msg->family || msg->family == obj)
        return FALSE;
    FamilyData *data = data_of(obj);
    // Taking from the head keeps the order. The removal has to come first, because AddTail refuses
    // a child that still has a parent.
    while (!IsMinListEmpty(&data->children)) {
        Object *child = MUI_LinkObject(data->children.mlh_Head);
        remove(obj, child);
        DoMethod(msg->family, MUIM_Family_AddTail, child);
    }
    return TRUE;
}

// User data look-ups: us, then the children (all of them for SetUData).
IPTR on_Look(IClass *cl, Object *obj, Msg msg, bool stopAtFirst)
{
    // The first nonzero answer is kept, ours before the children's. With stopAtFirst it also ends
    // the walk; otherwise the message still goes to the remaining children.
    IPTR answer = DoSuperMethodA(cl, obj, msg);
    FamilyData *data = data_of(obj);
    for (MinNode *node = data->children.mlh_Head; node->mln_Succ && !(answer && stopAtFirst); node = node->mln_Succ) {
        IPTR found = DoMethodA(MUI_LinkObject(node), msg);
        answer = answer ? answer : found;
    }
    return answer;
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    auto member = reinterpret_cast<MUIP_Family_AddTail *>(msg);
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case OM_ADDMEMBER: return add(obj, member->obj, nullptr, false);
    case OM_REMMEMBER: return remove(obj, member->obj);
    case MUIM_Family_AddTail: return add(obj, member->obj, nullptr, false);
    case MUIM_Family_AddHead: return add(obj, member->obj, nullptr, true);
    case MUIM_Family_Remove: return remove(obj, member->obj);
    case MUIM_Family_Insert: return on_Insert(obj, reinterpret_cast<MUIP_Family_Insert *>(msg));
    case MUIM_Family_Sort: return on_Sort(obj, reinterpret_cast<MUIP_Family_Sort *>(msg));
    case MUIM_Family_Transfer: return on_Transfer(obj, reinterpret_cast<MUIP_Family_Transfer *>(msg));
    case MUIM_FindUData: return on_Look(cl, obj, msg, true);
    case MUIM_GetUData: return on_Look(cl, obj, msg, true);
    case MUIM_SetUData: return on_Look(cl, obj, msg, false);
    case MUIM_SetUDataOnce: return on_Look(cl, obj, msg, true);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

extern "C" {

MUI_CustomClass *FamilyClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Notify.mui"), sizeof(FamilyData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
