// The settings store: a list of items in a pool of its own, in the order
// of the last change.

#include "core/Prefs.h"

#include <cstddef>
#include <cstring>

#include "core/PrefsEdit.h"
#include "core/Time.h"
#include "core/Prefs_private.h"
#include "platform/base/BigEndian.h"
#include "platform/exec/Pool.h"

SignalSemaphore Prefs_Semaphore;

namespace prefs_detail {

ItemList store = {};
BOOL file_read_attempted = FALSE;

} // namespace prefs_detail

using namespace prefs_detail;

namespace {

// The semaphore must be ready before any task reads, even before
// Prefs_Init: another module's thread may ask for an integer early.
struct SemaphoreSetup {
    SemaphoreSetup() { InitSemaphore(&Prefs_Semaphore); }
} semaphore_setup;

BOOL (*alloc_fault_hook)(ULONG) = nullptr;
int64_t start_time = 0;

// Counts from the start of the item to pi_Data, then the data and the hidden zero: a 4-byte
// integer takes that offset plus 5. Allocation and freeing must use the same sum.
IPTR item_size(ULONG length)
{
    return offsetof(PrefsItem, pi_Data) + IPTR(length) + 1;
}

// The cast holds only while pi_Link is the first member of PrefsItem. A null node becomes a null
// item, which ends the walks through Prefs_NextItem.
PrefsItem *item_from_node(MinNode *node)
{
    return reinterpret_cast<PrefsItem *>(node);
}

// Exclusive hold of the store for the duration of a change.
struct StoreChange {
    StoreChange() { ObtainSemaphore(&Prefs_Semaphore); }
    ~StoreChange() { ReleaseSemaphore(&Prefs_Semaphore); }
    StoreChange(const StoreChange &) = delete;
    StoreChange &operator=(const StoreChange &) = delete;
};

struct StoreRead {
    StoreRead() { ObtainSemaphoreShared(&Prefs_Semaphore); }
    ~StoreRead() { ReleaseSemaphore(&Prefs_Semaphore); }
    StoreRead(const StoreRead &) = delete;
    StoreRead &operator=(const StoreRead &) = delete;
};

} // namespace

namespace prefs_detail {

BOOL list_create(ItemList *items)
{
    if (items->pool)
        return TRUE;
    items->pool = CreatePool(MEMF_ANY, POOL_PUDDLE, POOL_THRESHOLD);
    if (!items->pool)
        return FALSE;
    NewMinList(&items->list);
    return TRUE;
}

// Deleting the pool frees all items at once without unlinking them, so the list is made empty
// again afterwards to drop the stale links.
void list_delete(ItemList *items)
{
    DeletePool(items->pool);
    items->pool = nullptr;
    NewMinList(&items->list);
}

PrefsItem *list_find(ItemList *items, ULONG id)
{
    if (!items->pool)
        return nullptr;
    for (MinNode *node = MinListFirst(&items->list); node; node = MinListNext(node)) {
        PrefsItem *item = item_from_node(node);
        if (item->pi_Id == id)
            return item;
    }
    return nullptr;
}

BOOL list_set(ItemList *items, ULONG id, ULONG length, CONST_APTR data)
{
    if (!items->pool || length > PREFS_MAX_ITEM_LENGTH)
        return FALSE;
    if (alloc_fault_hook && !alloc_fault_hook(length))
        return FALSE;
    // The new item is complete before the old one goes, so a failed allocation keeps the old
    // value, and data may even point into the item being replaced.
    auto item = static_cast<PrefsItem *>(AllocPooled(items->pool, item_size(length)));
    if (!item)
        return FALSE;
    item->pi_Id = id;
    item->pi_Length = length;
    if (length && data)
        std::memcpy(item->pi_Data, data, length);
    else
        std::memset(item->pi_Data, 0, length);
    item->pi_Data[length] = 0;
    // Searched before the new item is linked: with no old item, a later search would find the new
    // one and free it.
    if (PrefsItem *old = list_find(items, id))
        list_free_item(items, old);
    AddTailMinList(&items->list, &item->pi_Link);
    return TRUE;
}

void list_free_item(ItemList *items, PrefsItem *item)
{
    RemoveMinNode(&item->pi_Link);
    FreePooled(items->pool, item, item_size(item->pi_Length));
}

} // namespace prefs_detail

APTR Prefs_Init()
{
    {
        StoreChange change;
        if (store.pool)
            return store.pool;
        if (!list_create(&store))
            return nullptr;
        file_read_attempted = FALSE;
    }
    (void)Time_NowStore(&start_time);
    return store.pool;
}

void Prefs_Cleanup()
{
    // Zero discards the overlay instead of moving its items into a store about to be freed.
    PrefsEdit_End(0);
    StoreChange change;
    list_delete(&store);
}

const PrefsItem *Prefs_GetItem(ULONG id)
{
    return list_find(&store, id);
}

const UBYTE *Prefs_GetData(ULONG id)
{
    const PrefsItem *item = list_find(&store, id);
    return item ? item->pi_Data : nullptr;
}

CONST_STRPTR Prefs_GetString(ULONG id, CONST_STRPTR defaultText)
{
    const PrefsItem *item = list_find(&store, id);
    return item ? reinterpret_cast<CONST_STRPTR>(item->pi_Data) : defaultText;
}

LONG Prefs_GetInt(ULONG id, LONG defaultValue)
{
    StoreRead read;
    const PrefsItem *item = list_find(&store, id);
    if (!item || item->pi_Length < 4)
        return defaultValue;
    // Longer items are accepted and only their first four bytes count: 00 00 01 00 gives 256.
    return LONG(BE_Read32(item->pi_Data));
}

void Prefs_CopyString(ULONG id, CONST_STRPTR defaultText, std::string &out)
{
    // Held until the copy is done, because a change in between could free the text.
    StoreRead read;
    CONST_STRPTR text = Prefs_GetString(id, defaultText);
    out.assign(text ? text : "");
}

BOOL Prefs_SetData(ULONG id, ULONG length, CONST_APTR data)
{
    StoreChange change;
    return list_set(&store, id, length, data);
}

BOOL Prefs_SetString(ULONG id, CONST_STRPTR text)
{
    if (!text)
        text = "";
    // The terminating zero counts towards the limit, so the longest text is 1023 characters. The
    // check comes before the length is narrowed to ULONG.
    size_t length = std::strlen(text) + 1;
    if (length > PREFS_MAX_ITEM_LENGTH)
        return FALSE;
    return Prefs_SetData(id, ULONG(length), text);
}

BOOL Prefs_SetInt(ULONG id, LONG value)
{
    UBYTE bytes[4];
    BE_Write32(bytes, ULONG(value));
    return Prefs_SetData(id, 4, bytes);
}

void Prefs_Remove(ULONG id)
{
    StoreChange change;
    if (PrefsItem *item = list_find(&store, id))
        list_free_item(&store, item);
}

void Prefs_RemoveRange(ULONG first, ULONG last)
{
    StoreChange change;
    if (!store.pool)
        return;
    MinNode *node = MinListFirst(&store.list);
    while (node) {
        // Fetched first, since freeing the item also loses its link to the next.
        MinNode *next = MinListNext(node);
        PrefsItem *item = item_from_node(node);
        if (item->pi_Id >= first && item->pi_Id <= last)
            list_free_item(&store, item);
        node = next;
    }
}

BOOL Prefs_SetToolbarButton(ULONG n, CONST_STRPTR label, CONST_STRPTR image, LONG type,
                            CONST_STRPTR command, CONST_STRPTR hotkey)
{
    // Each value is tried even after an earlier one failed, and each takes the lock separately, so
    // a failure can leave the button partly changed.
    BOOL ok = Prefs_SetString(PREF_BUTTON_LABEL + n, label);
    ok &= Prefs_SetInt(PREF_BUTTON_ACTION + n, type);
    ok &= Prefs_SetString(PREF_BUTTON_COMMAND + n, command);
    ok &= Prefs_SetString(PREF_BUTTON_IMAGE + n, image);
    ok &= Prefs_SetString(PREF_BUTTON_HOTKEY + n, hotkey);
    return ok;
}

ULONG Prefs_ToolbarCount()
{
    // A stored count wins over the labels, and a negative one gives 0. Without it, labels at 0, 1
    // and 3 give 2, as the gap ends the search.
    const PrefsItem *count = list_find(&store, PREF_TOOLBAR_COUNT);
    if (count && count->pi_Length >= 4) {
        LONG value = LONG(BE_Read32(count->pi_Data));
        return value > 0 ? ULONG(value) : 0;
    }
    ULONG n = 0;
    while (n < 0x10000 && list_find(&store, PREF_BUTTON_LABEL + n))
        n++;
    return n;
}

ULONG Prefs_ContextMenuCount(ULONG labelBase)
{
    const ULONG actionBase = labelBase + 0x10000;
    ULONG n = 0;
    while (n < 0x10000) {
        // Absent and empty labels look alike here, and an absent action reads as 0, so such an
        // item ends the menu. Labels "Open", "" with action -1, "Save", then nothing give 3.
        CONST_STRPTR label = Prefs_GetString(labelBase + n, "");
        if (!*label && Prefs_GetInt(actionBase + n, 0) != -1)
            break;
        n++;
    }
    return n;
}

const PrefsItem *Prefs_FirstItem()
{
    if (!store.pool)
        return nullptr;
    return item_from_node(MinListFirst(&store.list));
}

// Setting the current item during a walk frees it and puts its replacement at the tail, so a loop
// must not change the item it stands on.
const PrefsItem *Prefs_NextItem(const PrefsItem *item)
{
    return item_from_node(MinListNext(const_cast<MinNode *>(&item->pi_Link)));
}

ULONG Prefs_ItemCount()
{
    ULONG count = 0;
    for (const PrefsItem *item = Prefs_FirstItem(); item; item = Prefs_NextItem(item))
        count++;
    return count;
}

void Prefs_SetAllocFaultHook(BOOL (*hook)(ULONG length))
{
    alloc_fault_hook = hook;
}

int64_t Prefs_StartTime()
{
    return start_time;
}
