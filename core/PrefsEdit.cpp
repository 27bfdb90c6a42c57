// The edit overlay: a second list of items in a pool of its own, looked at
// before the store.

#include "core/PrefsEdit.h"

#include <cstring>
#include <utility>

#include "core/Prefs_private.h"
#include "platform/base/BigEndian.h"

using namespace prefs_detail;

namespace {

// A non-null pool is what marks the overlay as open.
ItemList overlay = {};

PrefsItem *item_from_node(MinNode *node)
{
    return reinterpret_cast<PrefsItem *>(node);
}

// Store items change identifier only under the store's lock.
void swap_in_store(PrefsItem *a, PrefsItem *b)
{
    ObtainSemaphore(&Prefs_Semaphore);
    std::swap(a->pi_Id, b->pi_Id);
    ReleaseSemaphore(&Prefs_Semaphore);
}

} // namespace

BOOL PrefsEdit_Begin()
{
    return list_create(&overlay);
}

BOOL PrefsEdit_IsOpen()
{
    return overlay.pool != nullptr;
}

BOOL PrefsEdit_SetData(ULONG id, ULONG length, CONST_APTR data)
{
    return list_set(&overlay, id, length, data);
}

BOOL PrefsEdit_SetString(ULONG id, CONST_STRPTR text)
{
    if (!text)
        text = "";
    size_t length = std::strlen(text) + 1;
    if (length > PREFS_MAX_ITEM_LENGTH)
        return FALSE;
    return PrefsEdit_SetData(id, ULONG(length), text);
}

BOOL PrefsEdit_SetInt(ULONG id, LONG value)
{
    UBYTE bytes[4];
    BE_Write32(bytes, ULONG(value));
    return PrefsEdit_SetData(id, 4, bytes);
}

void PrefsEdit_Remove(ULONG id)
{
    if (PrefsItem *item = list_find(&overlay, id))
        list_free_item(&overlay, item);
}

const PrefsItem *PrefsEdit_GetItem(ULONG id)
{
    if (const PrefsItem *item = list_find(&overlay, id))
        return item;
    return list_find(&store, id);
}

const UBYTE *PrefsEdit_GetData(ULONG id)
{
    const PrefsItem *item = PrefsEdit_GetItem(id);
    return item ? item->pi_Data : nullptr;
}

CONST_STRPTR PrefsEdit_GetString(ULONG id, CONST_STRPTR defaultText)
{
    const PrefsItem *item = PrefsEdit_GetItem(id);
    return item ? reinterpret_cast<CONST_STRPTR>(item->pi_Data) : defaultText;
}

LONG PrefsEdit_GetInt(ULONG id, LONG defaultValue)
{
    const PrefsItem *item = PrefsEdit_GetItem(id);
    // An overlay item that is too short gives the default; the store's item is not tried.
    if (!item || item->pi_Length < 4)
        return defaultValue;
    return LONG(BE_Read32(item->pi_Data));
}

BOOL PrefsEdit_CopyRange(ULONG first, ULONG last)
{
    if (!overlay.pool)
        return FALSE;
    BOOL ok = TRUE;
    // Only the overlay changes here, so the walk through the store stays valid. An overlay value
    // already set in the range is replaced.
    for (const PrefsItem *item = Prefs_FirstItem(); item; item = Prefs_NextItem(item))
        if (item->pi_Id >= first && item->pi_Id <= last)
            ok &= list_set(&overlay, item->pi_Id, item->pi_Length, item->pi_Data);
    return ok;
}

BOOL PrefsEdit_SwapIds(ULONG a, ULONG b)
{
    // Nothing to exchange; the result only tells whether the item exists.
    if (a == b)
        return list_find(&overlay, a) || list_find(&store, a);
    PrefsItem *overlayA = list_find(&overlay, a);
    PrefsItem *overlayB = list_find(&overlay, b);
    // The store is searched only when the overlay lacks the identifier, so exactly one pointer of
    // each pair is set when the item exists.
    PrefsItem *storeA = overlayA ? nullptr : list_find(&store, a);
    PrefsItem *storeB = overlayB ? nullptr : list_find(&store, b);
    if (!(overlayA || storeA) || !(overlayB || storeB))
        return FALSE;
    if (storeA && storeB) {
        // Only the identifiers change places; data and list positions stay.
        swap_in_store(storeA, storeB);
        return TRUE;
    }
    // One in each list: bring the store's item into the overlay first, so
    // the identifier that moves into the store is never there twice.
    if (storeA) {
        // With a = 5 in the store and b = 6 in the overlay, 5 is copied and the swap below leaves
        // both in the overlay with their data exchanged. The store keeps its own 5 unless the
        // overlay is committed.
        if (!list_set(&overlay, a, storeA->pi_Length, storeA->pi_Data))
            return FALSE;
        // list_set reports only success, so the copy is looked up for the swap.
        overlayA = list_find(&overlay, a);
    }
    if (storeB) {
        if (!list_set(&overlay, b, storeB->pi_Length, storeB->pi_Data))
            return FALSE;
        overlayB = list_find(&overlay, b);
    }
    std::swap(overlayA->pi_Id, overlayB->pi_Id);
    return TRUE;
}

void PrefsEdit_End(LONG commit)
{
    if (!overlay.pool)
        return;
    if (commit) {
        // Taking an item off the list does not free it: its memory belongs to the pool, so
        // Prefs_SetData can still read it. list_delete frees it after the loop.
        while (MinNode *node = RemHeadMinList(&overlay.list)) {
            PrefsItem *item = item_from_node(node);
            (void)Prefs_SetData(item->pi_Id, item->pi_Length, item->pi_Data);
        }
    }
    list_delete(&overlay);
}
