// Notify.mui: notifications, set helpers, user data, parent links.

#include "platform/mui/NotifyClass.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Gives objects their notifications, user data, parent link and role, on which the tree searches
// are built. MUIM_Notify stores a copy of a message as a node; a later OM_SET calls trigger for
// its tags, and each matching node sends its message to a target found at that moment. Since such
// a message may set, add or kill notifications on the same object, killed nodes are only marked
// while firing is above 0, and swept when the outermost trigger ends. Containers thread their
// children through the link in the instance data.
struct NotifyNode {
    IPTR attr;
    IPTR value;
    IPTR dest;
    std::vector<IPTR> message;
    bool running;
    bool removed;
};

// The link is part of the object, so joining a container needs no memory, and an object can be in
// only one such list at a time.
struct ChildLink {
    MinNode node;  // first: a link is its node
    Object *self;
};

// on_New fills only the link's self and the tagged fields; the others rely on instance memory that
// starts zeroed.
struct NotifyData {
    ChildLink link;
    Object *parent;
    IPTR userData;
    IPTR objectId;
    // Kept as a pointer, not copied: the string must live as long as it can be asked for.
    CONST_STRPTR helpNode;
    ULONG role;
    ULONG firing;  // depth of notifications of this object now running
    bool swept;    // nodes were removed while running
    // Owned; made by the first MUIM_Notify and freed with its nodes in on_Dispose, so an object
    // without notifications holds only a null pointer.
    std::vector<NotifyNode *> *notifies;
};

IClass *g_class;

NotifyData *data_of(Object *obj) { return static_cast<NotifyData *>(INST_DATA(g_class, obj)); }

// Called when a notification fires, not when it is added, so a notification to the window or
// application may be set up before the object is in a tree.
Object *resolve_target(Object *obj, IPTR dest)
{
    switch (dest) {
    case MUIV_Notify_Self: return obj;
    case MUIV_Notify_Window: return MUI_AncestorWithRole(obj, MUI_ROLE_WINDOW);
    case MUIV_Notify_Application: return MUI_AncestorWithRole(obj, MUI_ROLE_APPLICATION);
    case MUIV_Notify_Parent: return MUI_ParentOf(obj);
    default: return reinterpret_cast<Object *>(dest);
    }
}

void run_notification(Object *obj, NotifyNode *node, IPTR value)
{
    Object *target = resolve_target(obj, node->dest);
    // An object not yet in a window has no such target; the notification is passed over and stays
    // for the next set.
    if (!target || node->message.empty())
        return;
    // A copy per run: the target may keep nothing of it, and a nested run of
    // another node must not see our substitutions.
    std::vector<IPTR> message(node->message);
    // Every word of the message is looked at, the method ID too. A trigger value of 5 turns
    // MUIV_NotTriggerValue into 0, and 0 turns it into 1.
    for (IPTR &word : message) {
        if (word == MUIV_TriggerValue)
            word = value;
        else if (word == MUIV_NotTriggerValue)
            word = value ? 0 : 1;
    }
    // trigger skips a running node, which ends the loop when two objects set each other's
    // attributes in turn.
    node->running = true;
    DoMethodA(target, reinterpret_cast<Msg>(message.data()));
    node->running = false;
}

// Deletes the marked nodes and closes the gaps in place, keeping the order of the rest. Must not
// run while trigger is walking the list, as indexes would shift and a running node could be freed.
void sweep(NotifyData *data)
{
    auto &list = *data->notifies;
    size_t kept = 0;
    for (NotifyNode *node : list) {
        if (node->removed)
            delete node;
        else
            list[kept++] = node;
    }
    list.resize(kept);
    data->swept = false;
}

void trigger(Object *obj, NotifyData *data, IPTR attr, IPTR value)
{
    if (!data->notifies)
        return;
    ++data->firing;
    // Notifications added while these run wait for the next set.
    size_t count = data->notifies->size();
    for (size_t i = 0; i < count; ++i) {
        // Fetched by index each time, because a notification added by a running message may move
        // the vector's storage.
        NotifyNode *node = (*data->notifies)[i];
        if (node->removed || node->running || node->attr != attr)
            continue;
        // The value must match exactly: a node waiting for 1 does not fire on a set to 2.
        if (node->value != MUIV_EveryTime && node->value != value)
            continue;
        run_notification(obj, node, value);
    }
    // Nested sets of the same object raise the depth, so only the outermost call sweeps.
    if (--data->firing == 0 && data->swept)
        sweep(data);
}

// Removes every live node that matches and answers how many. The destination is compared as it was
// given to MUIM_Notify: a node made with MUIV_Notify_Self is not found by the object's own
// address.
ULONG kill_notifies(NotifyData *data, IPTR attr, bool anyDest, IPTR dest)
{
    if (!data->notifies)
        return 0;
    ULONG killed = 0;
    for (NotifyNode *node : *data->notifies) {
        if (node->removed || node->attr != attr || (!anyDest && node->dest != dest))
            continue;
        node->removed = true;
        ++killed;
    }
    if (!killed)
        return 0;
    // A walk is under way: the marked nodes are skipped from now on, and trigger frees them at its
    // end.
    if (data->firing)
        data->swept = true;
    else
        sweep(data);
    return killed;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (!obj)
        return 0;
    NotifyData *data = data_of(obj);
    data->link.self = obj;
    // Creation tags are stored without running notifications; a repeated tag leaves its last
    // value.
    const TagItem *state = msg->ops_AttrList;
    while (TagItem *tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MUIA_UserData: data->userData = tag->ti_Data; break;
        case MUIA_ObjectID: data->objectId = tag->ti_Data; break;
        case MUIA_HelpNode: data->helpNode = reinterpret_cast<CONST_STRPTR>(tag->ti_Data); break;
        }
    }
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    NotifyData *data = data_of(obj);
    // Must come before the superclass call, after which the instance data may no longer be
    // touched.
    if (data->notifies) {
        for (NotifyNode *node : *data->notifies)
            delete node;
        delete data->notifies;
        data->notifies = nullptr;
    }
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    NotifyData *data = data_of(obj);
    // Looked up over the whole list first, so MUIA_NoNotify silences tags on either side of it.
    bool quiet = GetTagData(MUIA_NoNotify, FALSE, msg->ops_AttrList) != FALSE;
    const TagItem *state = msg->ops_AttrList;
    while (TagItem *tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MUIA_UserData: data->userData = tag->ti_Data; break;
        case MUIA_ObjectID: data->objectId = tag->ti_Data; break;
        case MUIA_HelpNode: data->helpNode = reinterpret_cast<CONST_STRPTR>(tag->ti_Data); break;
        }
        // Fires for any tag, known here or not, and even when the value is unchanged. A subclass
        // should store its own value before passing OM_SET up, or a notified object reads the old
        // one. Tags are handled in turn: with user data followed by an object ID, a notification
        // on the first still reads the old ID.
        if (!quiet && tag->ti_Tag != MUIA_NoNotify)
            trigger(obj, data, tag->ti_Tag, tag->ti_Data);
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    NotifyData *data = data_of(obj);
    IPTR *store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    case MUIA_UserData: *store = data->userData; return TRUE;
    case MUIA_ObjectID: *store = data->objectId; return TRUE;
    case MUIA_HelpNode: *store = reinterpret_cast<IPTR>(data->helpNode); return TRUE;
    case MUIA_Parent: *store = reinterpret_cast<IPTR>(data->parent); return TRUE;
    // Searched on each call, so the answer follows the object when it moves; a window object
    // answers itself.
    case MUIA_WindowObject:
        *store = reinterpret_cast<IPTR>(MUI_AncestorWithRole(obj, MUI_ROLE_WINDOW));
        return TRUE;
    case MUIA_ApplicationObject:
        *store = reinterpret_cast<IPTR>(MUI_AncestorWithRole(obj, MUI_ROLE_APPLICATION));
        return TRUE;
    case MUIA_Version:
    case MUIA_Revision: {
        ULONG version = 0, revision = 0;
        // Asks about the object's real class, so a subclass instance reports its own version.
        MUI_ClassVersion(OCLASS(obj), &version, &revision);
        *store = msg->opg_AttrID == MUIA_Version ? version : revision;
        return TRUE;
    }
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// Adds a node even if an equal one exists; both then fire, in the order they were added. FALSE
// means there was no memory for the list or the node.
IPTR on_Notify(Object *obj, MUIP_Notify *msg)
{
    NotifyData *data = data_of(obj);
    if (!data->notifies) {
        data->notifies = new (std::nothrow) std::vector<NotifyNode *>;
        if (!data->notifies)
            return FALSE;
    }
    auto node = new (std::nothrow) NotifyNode{msg->TrigAttr, msg->TrigVal, msg->DestObj, {}, false, false};
    if (!node)
        return FALSE;
    // Copied, since the caller's message may be gone when the notification fires. FollowParams is
    // the number of words taken, the method ID included.
    node->message.assign(msg->Params, msg->Params + msg->FollowParams);
    data->notifies->push_back(node);
    return TRUE;
}

// Ignores the destination, so the 0 passed for it is not compared.
IPTR on_KillNotify(Object *obj, MUIP_KillNotify *msg) { return kill_notifies(data_of(obj), msg->TrigAttr, true, 0); }

IPTR on_KillNotifyObj(Object *obj, MUIP_KillNotifyObj *msg)
{
    return kill_notifies(data_of(obj), msg->TrigAttr, false, msg->dest);
}

IPTR on_Set(Object *obj, MUIP_Set *msg)
{
    // Goes back through OM_SET from the object's real class, so subclasses see the attribute and
    // notifications run as for a direct set.
    TagItem tags[] = {{msg->Attr, msg->Val}, {TAG_DONE, 0}};
    SetAttrsA(obj, tags);
    return TRUE;
}

IPTR on_NoNotifySet(Object *obj, MUIP_Set *msg)
{
    TagItem tags[] = {{MUIA_NoNotify, TRUE}, {msg->Attr, msg->Val}, {TAG_DONE, 0}};
    SetAttrsA(obj, tags);
    return TRUE;
}

IPTR on_MultiSet(MUIP_MultiSet *msg)
{
    TagItem tags[] = {{msg->Attr, msg->Val}, {TAG_DONE, 0}};
    // The objects are a zero-terminated array; a zero in first place means nothing is set.
    for (const IPTR *target = msg->Obj; *target; ++target)
        SetAttrsA(reinterpret_cast<Object *>(*target), tags);
    return TRUE;
}

// Formats into a stack buffer, and a second time into a larger one if the text did not fit. The
// text is gone once this returns, so the attribute set must copy it.
IPTR on_SetAsString(Object *obj, MUIP_SetAsString *msg)
{
    auto format = reinterpret_cast<CONST_STRPTR>(msg->Format);
    char small[256];
    ULONG length = MUI_FormatText(small, sizeof small, format, msg->Val);
    std::string large;
    STRPTR text = small;
    // The length leaves out the closing NUL: 255 characters just fit in 256 bytes, while 256 need
    // a buffer of 257.
    if (length >= sizeof small) {
        large.resize(length + 1);
        MUI_FormatText(large.data(), length + 1, format, msg->Val);
        text = large.data();
    }
    TagItem tags[] = {{msg->Attr, reinterpret_cast<IPTR>(text)}, {TAG_DONE, 0}};
    SetAttrsA(obj, tags);
    return TRUE;
}

IPTR on_WriteLong(MUIP_WriteLong *msg)
{
    if (msg->Memory) {
        // Writes 32 bits even where IPTR is wider; memcpy lets the address have any alignment.
        ULONG value = static_cast<ULONG>(msg->Val);
        std::memcpy(reinterpret_cast<void *>(msg->Memory), &value, sizeof value);
    }
    return TRUE;
}

IPTR on_WriteString(MUIP_WriteString *msg)
{
    if (msg->Memory && msg->Str)
        std::strcpy(reinterpret_cast<char *>(msg->Memory), reinterpret_cast<CONST_STRPTR>(msg->Str));
    return TRUE;
}

IPTR on_CallHook(Object *obj, MUIP_CallHook *msg)
{
    // The hook gets the object and the message's parameters, and its answer becomes the method's
    // result.
    return CallHookPkt(reinterpret_cast<Hook *>(msg->Hook), obj, msg->Param);
}

// Compares this object alone and answers it, or 0 when the user data differs.
IPTR on_FindUData(Object *obj, MUIP_FindUData *msg)
{
    return data_of(obj)->userData == msg->udata ? reinterpret_cast<IPTR>(obj) : 0;
}

// FALSE has two meanings: the user data differs, or the object does not know the attribute.
IPTR on_GetUData(Object *obj, MUIP_GetUData *msg)
{
    if (data_of(obj)->userData != msg->udata)
        return FALSE;
    return GetAttr(msg->attr, obj, msg->storage) ? TRUE : FALSE;
}

IPTR on_SetUData(Object *obj, MUIP_SetUData *msg)
{
    if (data_of(obj)->userData != msg->udata)
        return FALSE;
    TagItem tags[] = {{msg->attr, msg->val}, {TAG_DONE, 0}};
    SetAttrsA(obj, tags);
    return TRUE;
}

// Records the parent and nothing more; it does not put the object into the parent's child list.
// MUI_AncestorWithRole climbs by this pointer.
IPTR on_ConnectParent(Object *obj, MUIP_ConnectParent *msg)
{
    data_of(obj)->parent = msg->parent;
    return TRUE;
}

IPTR on_DisconnectParent(Object *obj)
{
    data_of(obj)->parent = nullptr;
    return TRUE;
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_Notify: return on_Notify(obj, reinterpret_cast<MUIP_Notify *>(msg));
    case MUIM_KillNotify: return on_KillNotify(obj, reinterpret_cast<MUIP_KillNotify *>(msg));
    case MUIM_KillNotifyObj: return on_KillNotifyObj(obj, reinterpret_cast<MUIP_KillNotifyObj *>(msg));
    case MUIM_Set: return on_Set(obj, reinterpret_cast<MUIP_Set *>(msg));
    case MUIM_NoNotifySet: return on_NoNotifySet(obj, reinterpret_cast<MUIP_Set *>(msg));
    case MUIM_MultiSet: return on_MultiSet(reinterpret_cast<MUIP_MultiSet *>(msg));
    case MUIM_SetAsString: return on_SetAsString(obj, reinterpret_cast<MUIP_SetAsString *>(msg));
    case MUIM_WriteLong: return on_WriteLong(reinterpret_cast<MUIP_WriteLong *>(msg));
    case MUIM_WriteString: return on_WriteString(reinterpret_cast<MUIP_WriteString *>(msg));
    case MUIM_CallHook: return on_CallHook(obj, reinterpret_cast<MUIP_CallHook *>(msg));
    case MUIM_FindUData: return on_FindUData(obj, reinterpret_cast<MUIP_FindUData *>(msg));
    case MUIM_GetUData: return on_GetUData(obj, reinterpret_cast<MUIP_GetUData *>(msg));
    case MUIM_SetUData: return on_SetUData(obj, reinterpret_cast<MUIP_SetUData *>(msg));
    // With a single object to look at, setting once and setting every match are the same.
    case MUIM_SetUDataOnce: return on_SetUData(obj, reinterpret_cast<MUIP_SetUData *>(msg));
    case MUIM_Export: return 0;
    case MUIM_Import: return 0;
    case MUIM_ConnectParent: return on_ConnectParent(obj, reinterpret_cast<MUIP_ConnectParent *>(msg));
    case MUIM_DisconnectParent: return on_DisconnectParent(obj);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

extern "C" {

// The object must be of a class built on Notify.mui, since its data is read directly and not asked
// for by a method.
Object *MUI_ParentOf(Object *obj) { return obj ? data_of(obj)->parent : nullptr; }

// Starts with the object itself, and one shared bit is enough to match. Null when the chain ends
// first, as for an object not yet in a window.
Object *MUI_AncestorWithRole(Object *obj, ULONG role)
{
    // Bounded by the depth of the tree; a parent chain has no cycles since
    // an object is in at most one container.
    for (; obj; obj = data_of(obj)->parent)
        if (data_of(obj)->role & role)
            return obj;
    return nullptr;
}

ULONG MUI_RoleOf(Object *obj) { return obj ? data_of(obj)->role : 0; }

void MUI_SetRole(Object *obj, ULONG role)
{
    // Roles add up; a role once given is not taken away here.
    if (obj)
        data_of(obj)->role |= role;
}

MinNode *MUI_ChildLink(Object *obj) { return &data_of(obj)->link.node; }

// The way back from a list node to its object; the node must be one that MUI_ChildLink gave out.
Object *MUI_LinkObject(MinNode *node) { return reinterpret_cast<ChildLink *>(node)->self; }

// Moves the state on before answering, so the caller may remove or dispose of the object it just
// got.
Object *NextObject(APTR *state)
{
    auto node = static_cast<MinNode *>(*state);
    // A node without a successor is the list's tail marker, not an object; an empty list starts at
    // it and ends at once. A null state ends too.
    if (!node || !node->mln_Succ)
        return nullptr;
    *state = node->mln_Succ;
    return MUI_LinkObject(node);
}

MUI_CustomClass *NotifyClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(FindClass(ROOTCLASS), sizeof(NotifyData), dispatch);
    // data_of depends on this, so the class must exist before an object or a subclass of it is
    // made.
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
