#pragma once
// The settings store: every setting of the program is a block of bytes
// under a 32-bit identifier (include/PrefIds.h). A text is kept with its
// terminating zero, an integer as 4 big-endian bytes, other data as given.
// There is no type tag: the reader decides how to read the bytes.
//
// Threads: the main task owns the store and is the only one that changes
// it (every change holds Prefs_Semaphore exclusively). The main task reads
// without locking. Another task either reads copies made for it
// (Prefs_CopyString, Prefs_GetInt and the cached globals of PrefsGlobals.h)
// or holds Prefs_Semaphore shared around Prefs_GetData/Prefs_GetString and
// copies what it needs before releasing it.

#include <cstdint>
#include <string>

#include "include/PrefIds.h"
#include "platform/base/List.h"
#include "platform/base/Types.h"
#include "platform/exec/SignalSemaphore.h"

/// The longest data block one setting may hold. The settings file carries
/// no longer item, so the store refuses longer ones rather than writing a
/// file that would be cut short on the next start.
constexpr ULONG PREFS_MAX_ITEM_LENGTH = 1024;

/// One setting. The data bytes follow the header inline; one hidden zero
/// byte follows them, so a text read never runs past the item.
struct PrefsItem {
    MinNode pi_Link;
    ULONG pi_Id;
    ULONG pi_Length;
    UBYTE pi_Data[1];  // pi_Length bytes, then the hidden zero
};

/// Guards the store for readers in other tasks (see above).
extern SignalSemaphore Prefs_Semaphore;

/// Creates the store and its pool and records the start time. Returns the
/// pool, or NULL (start-up stops). A second call without Prefs_Cleanup
/// returns the same pool. Thread: main task.
[[nodiscard]] APTR Prefs_Init();

/// The program time at which Prefs_Init made the store. Thread: main task.
[[nodiscard]] int64_t Prefs_StartTime();

/// Frees every item of the store and of an open edit overlay.
/// Thread: main task.
void Prefs_Cleanup();

/// The item of an identifier, or NULL when absent. The pointer stays valid
/// until the setting is next changed or removed. Thread: as above.
[[nodiscard]] const PrefsItem *Prefs_GetItem(ULONG id);

/// The data bytes of a setting, or NULL when absent (same lifetime as the
/// item). Thread: main task, or holding Prefs_Semaphore shared.
[[nodiscard]] const UBYTE *Prefs_GetData(ULONG id);

/// The setting as text, or defaultText when absent. The empty text is a
/// present setting (returns "", not the default). The text always ends
/// inside the item. The store owns the text; same lifetime as the item.
/// Thread: main task, or holding Prefs_Semaphore shared.
[[nodiscard]] CONST_STRPTR Prefs_GetString(ULONG id, CONST_STRPTR defaultText);

/// The first four data bytes as a signed big-endian integer; defaultValue
/// when absent or shorter than 4 bytes. Thread: any (locks for itself).
[[nodiscard]] LONG Prefs_GetInt(ULONG id, LONG defaultValue);

/// A copy of the setting as text (defaultText when absent) into out.
/// Thread: any (locks for itself).
void Prefs_CopyString(ULONG id, CONST_STRPTR defaultText, std::string &out);

/// Stores length bytes under id (zeros when data is NULL), replacing the
/// old item, and appends the item at the tail. FALSE, with the old value
/// kept, when memory runs out or length exceeds PREFS_MAX_ITEM_LENGTH.
/// Thread: main task.
BOOL Prefs_SetData(ULONG id, ULONG length, CONST_APTR data);
/// As Prefs_SetData with the text and its terminating zero.
BOOL Prefs_SetString(ULONG id, CONST_STRPTR text);
/// As Prefs_SetData with the 4 big-endian bytes of value.
BOOL Prefs_SetInt(ULONG id, LONG value);

/// Removes the setting (nothing happens when absent). Thread: main task.
void Prefs_Remove(ULONG id);
/// Removes every setting with an identifier in [first, last].
void Prefs_RemoveRange(ULONG first, ULONG last);

/// Writes the five settings of toolbar button n (label, image file, action
/// type, command, hotkey). NULL texts are stored empty. FALSE when one of
/// them could not be stored. Thread: main task.
BOOL Prefs_SetToolbarButton(ULONG n, CONST_STRPTR label, CONST_STRPTR image, LONG type,
                            CONST_STRPTR command, CONST_STRPTR hotkey);

/// The number of toolbar buttons: the stored PREF_TOOLBAR_COUNT (0 means
/// none), or, when it is absent, the number of consecutive buttons from 0
/// that have a label item. Thread: main task.
[[nodiscard]] ULONG Prefs_ToolbarCount();

/// The number of items of the context menu whose labels start at
/// labelBase (PREF_PAGEMENU_LABEL, PREF_LINKMENU_LABEL, PREF_IMAGEMENU_LABEL):
/// it ends at the first item whose label is empty or absent and whose action
/// type is not -1 (separators do not end it). Thread: main task.
[[nodiscard]] ULONG Prefs_ContextMenuCount(ULONG labelBase);

/// The first item of the store and the one after an item (store order: the
/// order of the last change), NULL at the end. Thread: main task.
[[nodiscard]] const PrefsItem *Prefs_FirstItem();
[[nodiscard]] const PrefsItem *Prefs_NextItem(const PrefsItem *item);
/// The number of items in the store. Thread: main task.
[[nodiscard]] ULONG Prefs_ItemCount();

/// For tests of the failure paths: when set, every new item allocation
/// calls it first and fails when it returns FALSE. NULL restores normal
/// allocation. Thread: main task.
void Prefs_SetAllocFaultHook(BOOL (*hook)(ULONG length));
