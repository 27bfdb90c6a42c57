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

// The block made `newSize` bytes long, its first bytes kept (up to the
// smaller size), in place where the allocator can; NULL when memory is
// short, the block then as it was. Large blocks are grown with realloc.
// The bytes past the old size are never cleared.
[[nodiscard]] void *JSPool_Resize(JSPool *pool, void *block, size_t oldSize, size_t newSize);

// Takes a large block (`size` above the threshold) out of the pool: the
// pool no longer frees it. Returns the allocation to give to free(), which
// holds the block at JSPool_LargeOffset; NULL for a block cut from a puddle.
[[nodiscard]] void *JSPool_Release(JSPool *pool, void *block, size_t size);

// Where a large block lies in its allocation.
size_t JSPool_LargeOffset();
