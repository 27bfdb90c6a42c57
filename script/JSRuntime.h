#pragma once
// The script state of one browser window or frame. This record holds the
// code buffer into which every compile of the window appends; the rest of
// the runtime (running context, variables, eval cache) joins it with the
// interpreter.
//
// Main task only.

#include "platform/base/Types.h"

struct JSRuntime {
    // Code words, big-endian. Word 0 is never used, so a code position of 0
    // means "no code"; positions are word indexes and stay valid when the
    // buffer moves as it grows.
    UWORD *code;
    ULONG used;      // words in use, starts at 1
    ULONG capacity;  // words allocated, starts at 512
};

constexpr ULONG JSRUNTIME_INITIALCODE = 512;

// A new runtime with an empty code buffer; NULL when memory is short.
// Free it with JSRuntime_Free.
[[nodiscard]] JSRuntime *JSRuntime_Create();

// Frees the runtime and its code. NULL is ignored.
void JSRuntime_Free(JSRuntime *runtime);
