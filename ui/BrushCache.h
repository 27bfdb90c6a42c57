#pragma once
// The brush cache: every toolbar image file ever asked for, by name without
// regard to case, read at most once per run. A file that failed to load is
// remembered as a NULL brush and not read again. Main task only.

#include "ui/Brush.h"

/// Empties the cache (start-up). BrushCache_Free frees every brush and
/// entry (shut-down).
void BrushCache_Init();
void BrushCache_Free();

/// The brush of a file name (at most 255 characters; a longer name gives
/// NULL), loading it on first use. NULL when it cannot be read. The brush
/// stays the cache's.
[[nodiscard]] Brush *BrushCache_Get(CONST_STRPTR name);

/// The number of names cached (tests).
[[nodiscard]] ULONG BrushCache_Count();
