#pragma once
// The tear-off layout store: one Dataspace.mui object holding where the
// browser windows' tear-off panels sit (the bays export into it and import
// from it). It is kept as the file "Trevane.tearoff" in the drawer of the
// settings file: an IFF FORM of type PREF with one chunk TEAR, the
// dataspace's records. When that file cannot be read, "ENV:MUI/Trevane.tearoff"
// is read instead; a missing file leaves the store empty. Main task only.

#include <string>

#include "platform/base/Types.h"
#include "platform/intuition/Object.h"

/// Makes the store and loads it for the settings path as it stands (NULL:
/// the default "PROGDIR:Trevane.prefs"). FALSE when the dataspace cannot be
/// made.
[[nodiscard]] BOOL TearOffStore_Create(CONST_STRPTR settingsPath);
/// Disposes of it (shut-down). NULL afterwards.
void TearOffStore_Dispose();

/// The store, or NULL before TearOffStore_Create.
[[nodiscard]] Object *TearOffStore_Get();

/// Replaces the store's contents with the file beside settingsPath (or the
/// ENV: one). The result of closing the file, or 0 when no file could be
/// opened (the store is left as it was then).
LONG TearOffStore_Load(CONST_STRPTR settingsPath);

/// Writes the store into the file beside settingsPath, replacing the old
/// file only once the new one is complete (mode 0600). Nothing without a
/// store. FALSE when the file could not be written.
BOOL TearOffStore_Save(CONST_STRPTR settingsPath);

/// The file's path for a settings path: its drawer joined with
/// "Trevane.tearoff".
[[nodiscard]] std::string TearOffStore_Path(CONST_STRPTR settingsPath);
