#pragma once
// A memory pool in the manner of the system's pools: small blocks are cut
// from puddles, large ones taken on their own, and deleting the pool frees
// everything at once. The compiler keeps its strings in one for the length
// of a compile; a context keeps its values in one for the length of a run.
//
// One owner at a time; not thread-safe.

#include <cstddef>

#include "platform/base/Types.h"

struct JSPool;

// A new pool cutting blocks up to `threshold` bytes out of puddles of
// `puddleSize` bytes; `clear` zeroes every block handed out. NULL when memory
// is short.
[[nodiscard]] JSPool *JSPool_Create(ULONG puddleSize, ULONG threshold, bool clear);

// Frees the pool and every block still taken from it. NULL is ignored.
void JSPool_Delete(JSPool *pool);

// A block of at least `size` bytes, aligned for any type; NULL when memory
// is short.
[[nodiscard]] void *JSPool_Alloc(JSPool *pool, size_t size);

// The same, never cleared (for blocks the caller fills completely).
[[nodiscard]] void *JSPool_AllocUncleared(JSPool *pool, size_t size);

// Gives a block back; `size` is the size it was taken with. NULL is ignored.
void JSPool_Free(JSPool *pool, void *block, size_t size);
