/*
 * Keeps a window's Back and Forward list and, in the same MUI list object, a display of the
 * session's visited URLs. The two are separate: the entries with their current index drive the
 * moves, while the display rows point at nodes shared by the session. A visit saves the entries in
 * a snapshot and adds the URL provisionally; sharing it makes it final, reverting it brings the
 * snapshot back, at once or before the next visit or move. Moves only change the index and ask the
 * owner to load the URL. Changes to the entries' number or order are made under the lock.
 */
#include "browser/HistoryListClass.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/MethodQueue.h"
#include "document/LinkAreaClass.h"
#include "include/AppIds.h"
#include "include/DocumentIds.h"
#include "include/ScriptIds.h"
#include "net/SessionURLs.h"
#include "platform/exec/Memory.h"
#include "platform/exec/SignalSemaphore.h"
#include "platform/intuition/IClass.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "script/JSObject.h"
#include "script/JSStack.h"

namespace {

// Lives in the object's instance data, where no C++ constructor runs. on_New therefore sets up the
// list and the lock by hand, and the vector is held by pointer.
struct HistoryData {
    MinList entries;     // BackForwardEntry, oldest first
    SignalSemaphore lock;
    // Holds URLs alone; scroll positions are not saved with them.
    std::vector<std::string> *snapshot;  // the entry URLs at the last visit
    SessionURLNode *sessionNode;         // added by the last visit, NULL when the URL was known
    // Index of the current page in entries, counted from 0. It may be -1 while the list is empty.
    LONG current;
    LONG snapshotCurrent;
    LONG count;
    // Display row at which URLs shared by other windows go in, just below those this window has
    // put on top itself.
    LONG insertPosition;
    LONG canBack, canForward;
    // Set when a failed visit is to be undone later; the entries still hold its URL until
    // restore_if_pending runs.
    LONG restorePending;
    // 1 from a visit until it is shared, reverted or followed by a move. MM_History_RevertVisit
    // does nothing while it is 0.
    LONG provisional;
    Object *owner;
    LONG showGlobal;
    Hook displayHook;
};

MUI_CustomClass *g_class = nullptr;

// Only these reach scripts: the URLs of other sites a window visited are
// none of a page's business.
const JSPropDesc history_properties[] = {
    {"back", JSVALUE_FUNCTION, HISTORY_MEMBER_BACK},
    {"forward", JSVALUE_FUNCTION, HISTORY_MEMBER_FORWARD},
    {"go", JSVALUE_FUNCTION, HISTORY_MEMBER_GO},
    {"length", JSVALUE_NUMBER, JSMEMBER_LENGTH},
    {nullptr, 0, 0},
};

HistoryData *data_of(IClass *cl, Object *obj) { return static_cast<HistoryData *>(INST_DATA(cl, obj)); }

// In an exec list the head of an empty list is the tail marker, which has no successor; it must
// not be taken for an entry.
BackForwardEntry *first_entry(HistoryData *data)
{
    MinNode *node = data->entries.mlh_Head;
    return node->mln_Succ ? reinterpret_cast<BackForwardEntry *>(node) : nullptr;
}

BackForwardEntry *next_entry(BackForwardEntry *entry)
{
    MinNode *node = entry->bfe_Node.mln_Succ;
    return node && node->mln_Succ ? reinterpret_cast<BackForwardEntry *>(node) : nullptr;
}

// Walks from the oldest entry. A negative index or one past the end gives NULL.
BackForwardEntry *entry_at(HistoryData *data, LONG index)
{
    if (index < 0)
        return nullptr;
    BackForwardEntry *entry = first_entry(data);
    for (LONG i = 0; entry && i < index; ++i)
        entry = next_entry(entry);
    return entry;
}

// Leaves data->count alone; the caller has to adjust it.
void free_entry(BackForwardEntry *entry)
{
    RemoveMinNode(&entry->bfe_Node);
    FreeVec(entry->bfe_URL);
    FreeVec(entry);
}

// Returns NULL with nothing added when memory is short; FreeVec accepts the NULL of the part that
// failed. The caller counts the entry, whose scroll position starts at 0, 0.
BackForwardEntry *append_entry(HistoryData *data, CONST_STRPTR url)
{
    auto *entry = static_cast<BackForwardEntry *>(AllocVec(sizeof(BackForwardEntry), MEMF_CLEAR));
    size_t length = std::strlen(url);
    auto *copy = static_cast<STRPTR>(AllocVec(length + 1, 0));
    if (!entry || !copy) {
        FreeVec(entry);
        FreeVec(copy);
        return nullptr;
    }
    std::memcpy(copy, url, length + 1);
    entry->bfe_URL = copy;
    AddTailMinList(&data->entries, &entry->bfe_Node);
    return entry;
}

// data->current is not touched and means nothing until the caller sets it again.
void free_entries(HistoryData *data)
{
    while (BackForwardEntry *entry = first_entry(data))
        free_entry(entry);
    data->count = 0;
}

// With 3 entries and current 0, forward is possible (0 < 2) and back is not. An empty list allows
// neither, whether current is 0 or -1.
void update_moves(HistoryData *data)
{
    data->canForward = data->current < data->count - 1;
    data->canBack = data->current >= 1;
}

// The toolbar's Back and Forward buttons listen to the attributes.
void publish_moves(Object *obj, HistoryData *data)
{
    update_moves(data);
    // Set on the object itself so that MUI notifies the listeners; on_Set just stores the same
    // values once more.
    SetAttrs(obj, MA_History_CanBack, data->canBack, MA_History_CanForward, data->canForward, TAG_DONE);
}

// Rebuilds the entries from the last visit's snapshot. The new entries start with scroll position
// 0, 0. Callers update the buttons afterwards, as this does not.
void restore_snapshot(HistoryData *data)
{
    ObtainSemaphore(&data->lock);
    free_entries(data);
    if (data->snapshot)
        for (const std::string &url : *data->snapshot)
            if (append_entry(data, url.c_str()))
                ++data->count;
    // Fewer entries than saved may come back when memory is short, so the index is held to the
    // last one; an empty list gives -1.
    data->current = data->snapshotCurrent;
    if (data->current >= data->count)
        data->current = data->count - 1;
    ReleaseSemaphore(&data->lock);
}

// Runs before a visit or move looks at current or count, since both still include the failed URL
// until then.
void restore_if_pending(HistoryData *data)
{
    if (!data->restorePending)
        return;
    data->restorePending = 0;
    restore_snapshot(data);
}

// The owner loads the URL of a move: no history record, no reload. The
// text is copied, since the load may change the list.
void load(HistoryData *data, CONST_STRPTR url)
{
    if (!data->owner || !url)
        return;
    std::string copy = url;
    DoMethod(data->owner, MM_Browser_GotoURL, copy.c_str(), nullptr, nullptr, 0);
}

IPTR display(Hook *hook, APTR columns, APTR entry)
{
    (void)hook;
    auto **texts = static_cast<const char **>(columns);
    auto *node = static_cast<SessionURLNode *>(entry);
    // MUI calls the hook with a NULL entry for a title line; it gets an empty text.
    texts[0] = node && node->sun_URL ? reinterpret_cast<const char *>(node->sun_URL) : "";
    return 0;
}

// Compares the URL text, not the node, from row start on (a negative start means 0). Returns -1
// when no row has the URL.
LONG display_index(Object *obj, CONST_STRPTR url, LONG start)
{
    IPTR rows = 0;
    GetAttr(MUIA_List_Entries, obj, &rows);
    for (LONG i = start < 0 ? 0 : start; i < LONG(rows); ++i) {
        APTR entry = nullptr;
        DoMethod(obj, MUIM_List_GetEntry, IPTR(i), &entry);
        auto *node = static_cast<SessionURLNode *>(entry);
        if (node && node->sun_URL && url && std::strcmp(reinterpret_cast<const char *>(node->sun_URL), url) == 0)
            return i;
    }
    return -1;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (!obj)
        return 0;
    HistoryData *data = data_of(cl, obj);
    NewMinList(&data->entries);
    InitSemaphore(&data->lock);
    data->snapshot = new (std::nothrow) std::vector<std::string>;
    data->owner = reinterpret_cast<Object *>(GetTagData(MA_History_Owner, 0, msg->ops_AttrList));
    data->displayHook.h_Entry = display;
    // The hook is part of the instance data, so it lasts as long as the list that calls it.
    SetAttrs(obj, MUIA_List_DisplayHook, &data->displayHook, TAG_DONE);
    if (!data->snapshot) {
        // Sent to this class directly, since the object is not finished. on_Dispose uses the list
        // and the lock, which is why both are set up before this point.
        CoerceMethod(cl, obj, OM_DISPOSE);
        return 0;
    }
    return reinterpret_cast<IPTR>(obj);
}

// The superclass comes last, because it frees the instance data the steps before it use.
IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    HistoryData *data = data_of(cl, obj);
    ObtainSemaphore(&data->lock);
    free_entries(data);
    delete data->snapshot;
    data->snapshot = nullptr;
    ReleaseSemaphore(&data->lock);
    // The display only points at the visited-URL nodes, which stay.
    DoMethod(obj, MUIM_List_Clear);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    HistoryData *data = data_of(cl, obj);
    for (const TagItem *tag = msg->ops_AttrList; tag && tag->ti_Tag != TAG_DONE; ++tag) {
        switch (tag->ti_Tag) {
        case MA_History_CanBack: data->canBack = LONG(tag->ti_Data); break;
        case MA_History_CanForward: data->canForward = LONG(tag->ti_Data); break;
        case MA_History_Current: data->current = LONG(tag->ti_Data); break;
        case MA_History_Owner: data->owner = reinterpret_cast<Object *>(tag->ti_Data); break;
        // A reader of MA_History_List sets this to nonzero, walks the list, and sets it to 0 from
        // the same task. It must not add or restore entries in between: the exclusive lock they
        // take would wait for its own shared one.
        case MA_History_Lock:
            if (tag->ti_Data)
                ObtainSemaphoreShared(&data->lock);
            else
                ReleaseSemaphore(&data->lock);
            break;
        case MA_History_ShowGlobal:
            SessionURLs_Obtain();
            // Each node goes in at the top, so the last one of the walk ends up in the first row.
            // The session list stays locked during the walk.
            for (SessionURLNode *node = SessionURLs_First(); node; node = SessionURLs_Next(node))
                DoMethod(obj, MUIM_List_InsertSingle, node, MUIV_List_Insert_Top);
            SessionURLs_Release();
            data->showGlobal = LONG(tag->ti_Data);
            break;
        default: break;
        }
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    HistoryData *data = data_of(cl, obj);
    IPTR *store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    case MA_JsClassName: *store = reinterpret_cast<IPTR>("History"); return TRUE;
    case MA_History_CanBack: *store = IPTR(data->canBack); return TRUE;
    case MA_History_CanForward: *store = IPTR(data->canForward); return TRUE;
    case MA_History_Current: *store = IPTR(data->current); return TRUE;
    // Hands out the live list, not a copy, so the caller needs MA_History_Lock while it walks it.
    case MA_History_List: *store = reinterpret_cast<IPTR>(&data->entries); return TRUE;
    case MA_History_Count: *store = IPTR(data->count); return TRUE;
    case MA_History_ShowGlobal: *store = IPTR(data->showGlobal); return TRUE;
    case MA_History_Owner: *store = reinterpret_cast<IPTR>(data->owner); return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_GetProperty(IClass *cl, Object *obj, MP_JsGetProperty *msg)
{
    const JSPropDesc *row = JSProps_Find(history_properties, msg->name);
    if (!row)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    if (row->type == JSVALUE_FUNCTION)
        JSReply_Method(msg->reply, -row->id);
    else
        JSReply_Integer(msg->reply, data_of(cl, obj)->count);
    return 1;
}

IPTR on_FindProperty(IClass *cl, Object *obj, MP_JsFindProperty *msg)
{
    if (const JSPropDesc *row = JSProps_Find(history_properties, msg->name))
        return row->type;
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// The moves are queued: they take effect once the running script ended.
IPTR on_CallMethod(IClass *cl, Object *obj, MP_JsCallMethod *msg)
{
    HistoryData *data = data_of(cl, obj);
    switch (LONG(msg->member)) {
    case HISTORY_MEMBER_BACK: MethodQueue_Push(obj, 1, MM_History_Back); break;
    case HISTORY_MEMBER_FORWARD: MethodQueue_Push(obj, 1, MM_History_Forward); break;
    case HISTORY_MEMBER_GO: {
        if (*msg->argc < 1)
            break;
        LONG offset = JSStack_PopInteger(msg->context);
        // The popped argument is taken off the count too, so whoever clears the rest of the
        // arguments finds the stack as expected.
        --*msg->argc;
        // go() on an empty list would ask for entry -1, the display's line.
        if (data->count == 0)
            break;
        // Added in 64 bits, so a huge offset cannot overflow. The result is clamped, not refused:
        // with 5 entries and current 3, go(5) gives 8 and becomes 4, go(-10) becomes 0.
        int64_t target = int64_t(data->current) + offset;
        if (target < 0)
            target = 0;
        if (target >= data->count)
            target = data->count - 1;
        MethodQueue_Push(obj, 2, MM_History_Go, IPTR(target));
        break;
    }
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
    // Calls that queued nothing, such as go() without an argument, get this answer as well.
    JSReply_Integer(msg->reply, 1);
    return 1;
}

// The snapshot has to be taken between the pending restore and the add: earlier it would keep a
// failed URL, later it would already hold the new one.
IPTR on_Visit(IClass *cl, Object *obj, MP_History_URL *msg)
{
    HistoryData *data = data_of(cl, obj);
    if (!msg->url)
        return 0;
    restore_if_pending(data);
    data->snapshotCurrent = data->current;
    data->snapshot->clear();
    for (BackForwardEntry *entry = first_entry(data); entry; entry = next_entry(entry))
        data->snapshot->push_back(reinterpret_cast<const char *>(entry->bfe_URL));
    if (data->showGlobal)
        DoMethod(obj, MM_History_AddSessionURL, msg->url);
    DoMethod(obj, MM_History_Add, msg->url);
    // Set after the add, so a failed or stopped transfer can still take this visit back.
    data->provisional = 1;
    return 0;
}

IPTR on_AddSessionURL(IClass *cl, Object *obj, MP_History_URL *msg)
{
    (void)obj;
    data_of(cl, obj)->sessionNode = SessionURLs_Add(msg->url);
    return 0;
}

// Puts the URL at the end as the current entry, dropping an older entry for it and all entries
// ahead of the current one. With A B C D and B current, adding A removes the old A, cuts C and D,
// and leaves B A with current 1.
IPTR on_Add(IClass *cl, Object *obj, MP_History_URL *msg)
{
    HistoryData *data = data_of(cl, obj);
    if (!msg->url)
        return 0;
    ObtainSemaphore(&data->lock);
    LONG index = 0;
    // One match is enough, as an URL is kept once at most. The loop must stop after freeing it,
    // since its successor can no longer be read.
    for (BackForwardEntry *entry = first_entry(data); entry; entry = next_entry(entry), ++index)
        if (std::strcmp(reinterpret_cast<const char *>(entry->bfe_URL), msg->url) == 0) {
            free_entry(entry);
            --data->count;
            // The entries after the current one must still be the ones cut.
            if (index <= data->current)
                --data->current;
            break;
        }
    while (data->current + 1 < data->count) {
        free_entry(reinterpret_cast<BackForwardEntry *>(data->entries.mlh_TailPred));
        --data->count;
    }
    // When memory is short, the older entries stay and current remains on the last of them.
    if (append_entry(data, msg->url)) {
        data->current = data->count;
        ++data->count;
    }
    ReleaseSemaphore(&data->lock);
    // Done after the lock is released, so the listeners that SetAttrs calls do not run while it is
    // held.
    publish_moves(obj, data);
    return 0;
}

// Back and Forward: a visit taken back is undone first, so the move starts
// from the page that is still shown.
IPTR move(Object *obj, HistoryData *data, LONG step)
{
    // After A B with B shown and a failed visit to C, the list is A B C with current 2. The
    // restore makes it A B with current 1, so Back leads to A.
    restore_if_pending(data);
    LONG target = data->current + step;
    // A move past either end loads nothing, but the buttons are still set, as the restore may have
    // changed what is possible.
    if (target < 0 || target >= data->count) {
        publish_moves(obj, data);
        return 0;
    }
    data->provisional = 0;
    // The index is moved before the load, which records nothing in the history itself.
    data->current = target;
    BackForwardEntry *entry = entry_at(data, target);
    publish_moves(obj, data);
    load(data, entry ? reinterpret_cast<CONST_STRPTR>(entry->bfe_URL) : nullptr);
    return 1;
}

IPTR on_Go(IClass *cl, Object *obj, MP_History_Go *msg)
{
    HistoryData *data = data_of(cl, obj);
    data->provisional = 0;
    // -1 loads the selected line of the display. Such an URL need not be among the entries, so
    // current stays where it is.
    if (msg->index == -1) {
        APTR entry = nullptr;
        DoMethod(obj, MUIM_List_GetEntry, MUIV_List_GetEntry_Active, &entry);
        if (auto *node = static_cast<SessionURLNode *>(entry))
            load(data, reinterpret_cast<CONST_STRPTR>(node->sun_URL));
        return 0;
    }
    // The range check below needs the restored count; the restore can make the list shorter.
    restore_if_pending(data);
    if (msg->index < 0 || msg->index >= data->count)
        return 0;
    data->current = LONG(msg->index);
    BackForwardEntry *entry = entry_at(data, data->current);
    publish_moves(obj, data);
    load(data, entry ? reinterpret_cast<CONST_STRPTR>(entry->bfe_URL) : nullptr);
    return 0;
}

IPTR on_FindDisplayIndex(Object *obj, MP_History_FindDisplayIndex *msg)
{
    return IPTR(SIPTR(display_index(obj, msg->url, LONG(msg->start))));
}

IPTR on_InsertDisplay(IClass *cl, Object *obj, MP_History_InsertDisplay *msg)
{
    auto *node = static_cast<SessionURLNode *>(msg->node);
    // A list that already shows the URL, such as the one that sent the broadcast, is left
    // unchanged.
    if (!node || display_index(obj, node->sun_URL, 0) >= 0)
        return 0;
    DoMethod(obj, MUIM_List_InsertSingle, node, IPTR(data_of(cl, obj)->insertPosition));
    return 0;
}

// Makes the last visit final: a later MM_History_RevertVisit finds nothing provisional. When the
// visit added a session URL and the display is on, this window shows it on top and the others are
// told.
IPTR on_ShareURL(IClass *cl, Object *obj)
{
    HistoryData *data = data_of(cl, obj);
    if (data->showGlobal && data->sessionNode) {
        DoMethod(obj, MUIM_List_InsertSingle, data->sessionNode, MUIV_List_Insert_Top);
        // After the first URL shared here, those of other windows go in at row 1, after the second
        // at row 2.
        ++data->insertPosition;
        // An object that is not attached to an application has no one to tell.
        if (Object *app = _app(obj))
            DoMethod(app, MM_App_BroadcastToWindows, MM_History_InsertDisplay, data->sessionNode);
    }
    data->provisional = 0;
    return 0;
}

// Undoes the last visit once; a second call finds provisional at 0 and returns.
IPTR on_RevertVisit(IClass *cl, Object *obj, MP_History_RevertVisit *msg)
{
    HistoryData *data = data_of(cl, obj);
    if (!data->provisional)
        return 0;
    // The node itself stays in the visited-URL list: other windows' lists
    // may show it, and nodes live until the end.
    if (data->showGlobal && data->sessionNode) {
        LONG line = display_index(obj, data->sessionNode->sun_URL, 0);
        if (line >= 0)
            DoMethod(obj, MUIM_List_Remove, IPTR(line));
    }
    // Forgotten, so that a later MM_History_ShareURL does not show the reverted URL again.
    data->sessionNode = nullptr;
    data->provisional = 0;
    // Stop and downloads ask for the restore at once, as the old page stays; a failed transfer
    // leaves it to the next visit or move.
    if (msg->now)
        restore_snapshot(data);
    else
        data->restorePending = 1;
    publish_moves(obj, data);
    return 0;
}

// Goes back to the list before the last visit whether or not that visit is still provisional, and
// cancels a deferred restore.
IPTR on_RestoreSnapshot(IClass *cl, Object *obj)
{
    HistoryData *data = data_of(cl, obj);
    data->restorePending = 0;
    restore_snapshot(data);
    publish_moves(obj, data);
    return 0;
}

// Keeps the scroll position with the entry of that URL; an URL that is not in the list is ignored.
IPTR on_StorePosition(IClass *cl, MP_History_StorePosition *msg, Object *obj)
{
    (void)obj;
    HistoryData *data = data_of(cl, obj);
    for (BackForwardEntry *entry = first_entry(data); entry && msg->url; entry = next_entry(entry))
        if (std::strcmp(reinterpret_cast<const char *>(entry->bfe_URL), msg->url) == 0) {
            entry->bfe_Left = LONG(msg->left);
            entry->bfe_Top = LONG(msg->top);
            break;
        }
    return 0;
}

// Returns 1 when the URL has an entry. On 0 the caller's left and top are untouched, so they need
// values beforehand.
IPTR on_GetPosition(IClass *cl, MP_History_GetPosition *msg, Object *obj)
{
    HistoryData *data = data_of(cl, obj);
    for (BackForwardEntry *entry = first_entry(data); entry && msg->url; entry = next_entry(entry))
        if (std::strcmp(reinterpret_cast<const char *>(entry->bfe_URL), msg->url) == 0) {
            *msg->left = entry->bfe_Left;
            *msg->top = entry->bfe_Top;
            return 1;
        }
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MM_JsGetProperty: return on_GetProperty(cl, obj, reinterpret_cast<MP_JsGetProperty *>(msg));
    case MM_JsFindProperty: return on_FindProperty(cl, obj, reinterpret_cast<MP_JsFindProperty *>(msg));
    case MM_JsCallMethod: return on_CallMethod(cl, obj, reinterpret_cast<MP_JsCallMethod *>(msg));
    case MM_History_Visit: return on_Visit(cl, obj, reinterpret_cast<MP_History_URL *>(msg));
    case MM_History_AddSessionURL: return on_AddSessionURL(cl, obj, reinterpret_cast<MP_History_URL *>(msg));
    case MM_History_Add: return on_Add(cl, obj, reinterpret_cast<MP_History_URL *>(msg));
    case MM_History_Back: return move(obj, data_of(cl, obj), -1);
    case MM_History_Forward: return move(obj, data_of(cl, obj), 1);
    case MM_History_Go: return on_Go(cl, obj, reinterpret_cast<MP_History_Go *>(msg));
    case MM_History_FindDisplayIndex: return on_FindDisplayIndex(obj, reinterpret_cast<MP_History_FindDisplayIndex *>(msg));
    case MM_History_InsertDisplay: return on_InsertDisplay(cl, obj, reinterpret_cast<MP_History_InsertDisplay *>(msg));
    case MM_History_ShareURL: return on_ShareURL(cl, obj);
    case MM_History_RevertVisit: return on_RevertVisit(cl, obj, reinterpret_cast<MP_History_RevertVisit *>(msg));
    case MM_History_RestoreSnapshot: return on_RestoreSnapshot(cl, obj);
    case MM_History_StorePosition: return on_StorePosition(cl, reinterpret_cast<MP_History_StorePosition *>(msg), obj);
    case MM_History_GetPosition: return on_GetPosition(cl, reinterpret_cast<MP_History_GetPosition *>(msg), obj);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

// May be called again: an existing class is kept and reported as success.
BOOL HistoryListClass_Create()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, reinterpret_cast<CONST_STRPTR>("List.mui"), nullptr,
                                        sizeof(HistoryData), dispatcher);
    return g_class != nullptr;
}

void HistoryListClass_Delete()
{
    // MUI refuses while the class is still in use. The pointer is kept then, so the class stays
    // usable and deletion can be tried again.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *HistoryListClass_Get() { return g_class; }
