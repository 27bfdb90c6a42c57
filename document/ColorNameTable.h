#pragma once
// The colour-name table of Color_Parse: 676 rows kept as two parallel arrays,
// the name hashes (ascending, no two alike) and three bytes (red, green, blue)
// a row. Only the hashes of the names are kept. Read-only data: any thread.

#include "platform/base/Types.h"

constexpr ULONG COLORNAMETABLE_ROWS = 676;

extern const ULONG ColorNameTable_Hashes[COLORNAMETABLE_ROWS];
extern const UBYTE ColorNameTable_RGB[COLORNAMETABLE_ROWS * 3];
