#pragma once
// Shared by the settings store and its edit overlay only: one list of
// items in its own pool. Thread: main task (changes hold Prefs_Semaphore).

#include "core/Prefs.h"

namespace prefs_detail {

struct ItemList {
    MinList list;
    APTR pool;  // NULL when the list does not exist
};

/// The store itself.
extern ItemList store;

/// TRUE once a settings file read was attempted since Prefs_Init; until
/// then Prefs_WriteFile writes nothing.
extern BOOL file_read_attempted;

/// Pool sizes of both lists.
constexpr IPTR POOL_PUDDLE = 2048;
constexpr IPTR POOL_THRESHOLD = 1024;

/// Makes the list and its pool; FALSE when out of memory.
BOOL list_create(ItemList *items);
/// Frees every item and the pool.
void list_delete(ItemList *items);
/// The item of id, or NULL (linear from the head; there is at most one).
PrefsItem *list_find(ItemList *items, ULONG id);
/// Allocates the new item first, then unlinks and frees the old one, then
/// appends the new one: a failure keeps the old value. FALSE on failure.
BOOL list_set(ItemList *items, ULONG id, ULONG length, CONST_APTR data);
/// Unlinks an item and frees it.
void list_free_item(ItemList *items, PrefsItem *item);

} // namespace prefs_detail
