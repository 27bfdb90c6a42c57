#pragma once
// printf-style formatting from pointer-sized words, for MUIM_SetAsString and
// the requester texts. Any thread may call it (no shared state).

#include "platform/base/Types.h"

extern "C" {

// Formats like printf: %s %c %d %i %u %x %X %p %% with the flags "-0+ ",
// a width and a precision (digits or "*", taken from the words) and the size
// letters l, ll and h (accepted; every argument is one word, %d/%i/%u/%x read
// its low 32 bits unless "ll" is given). A NULL %s is "". Unknown
// conversions are copied as they stand. Writes at most size - 1 characters
// and a NUL into buffer (nothing when size is 0); answers the length of the
// whole result.
ULONG MUI_FormatText(STRPTR buffer, ULONG size, CONST_STRPTR format, const IPTR *args);

}  // extern "C"
