#pragma once
// The defaults of the settings store (include/PrefDefaults.def).
// Thread: main task only.

#include "platform/base/Types.h"

/// Stores the default of every setting that has one, in the list's order.
/// FALSE when one could not be stored (out of memory).
BOOL Prefs_SetDefaults();

/// Prefs_SetDefaults, then Prefs_CacheGlobals. FALSE as above.
BOOL Prefs_InitDefaults();
