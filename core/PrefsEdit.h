#pragma once
// The edit overlay of the settings store: a second store that shadows the
// first while the settings window edits. Reads look in the overlay, then in
// the store, then give the default; PrefsEdit_End(1) (Ok) moves the overlay
// items into the store, PrefsEdit_End(0) (Cancel) throws them away.
//
// Thread: main task only. Strings and data returned point into the overlay
// or the store and stay valid until that setting is next changed, or until
// PrefsEdit_End for overlay items.

#include "core/Prefs.h"

/// Creates the overlay. TRUE when it exists afterwards (also when it was
/// open already), FALSE when out of memory.
BOOL PrefsEdit_Begin();

/// TRUE between PrefsEdit_Begin and PrefsEdit_End.
[[nodiscard]] BOOL PrefsEdit_IsOpen();

/// As Prefs_SetData, Prefs_SetString, Prefs_SetInt on the overlay only.
/// FALSE (the old overlay value kept) when no overlay is open, memory runs
/// out, or the data is longer than PREFS_MAX_ITEM_LENGTH.
BOOL PrefsEdit_SetData(ULONG id, ULONG length, CONST_APTR data);
BOOL PrefsEdit_SetString(ULONG id, CONST_STRPTR text);
BOOL PrefsEdit_SetInt(ULONG id, LONG value);

/// Unlinks the overlay's item of id; reads then see the store's value again.
void PrefsEdit_Remove(ULONG id);

/// The overlay's item, else the store's, else NULL.
[[nodiscard]] const PrefsItem *PrefsEdit_GetItem(ULONG id);
/// The overlay's data, else the store's, else NULL.
[[nodiscard]] const UBYTE *PrefsEdit_GetData(ULONG id);
/// As Prefs_GetString through the overlay.
[[nodiscard]] CONST_STRPTR PrefsEdit_GetString(ULONG id, CONST_STRPTR defaultText);
/// As Prefs_GetInt through the overlay (items shorter than 4 bytes give
/// the default).
[[nodiscard]] LONG PrefsEdit_GetInt(ULONG id, LONG defaultValue);

/// Copies every store item with an identifier in [first, last] into the
/// overlay, in store order. FALSE when one could not be copied.
BOOL PrefsEdit_CopyRange(ULONG first, ULONG last);

/// Exchanges the identifiers of the items of a and b when both exist. Each
/// is looked for in the overlay first, then in the store. Both in the
/// store: the store changes at once (a move of toolbar buttons outlives
/// Cancel). Both in the overlay: the overlay changes. One in each: the
/// store's item is first copied into the overlay, so the store never holds
/// two items of one identifier. FALSE when one of them is absent (nothing
/// changes) or memory runs out.
BOOL PrefsEdit_SwapIds(ULONG a, ULONG b);

/// Ends the overlay. commit non-zero: every overlay item, in the order it
/// was last set in the overlay, is stored with Prefs_SetData (an item that
/// cannot be stored leaves the store's old value). Then the overlay is
/// freed. Nothing happens when no overlay exists. The caller then re-reads
/// the cached settings (Prefs_CacheGlobals) and asks the windows to rebuild.
void PrefsEdit_End(LONG commit);
