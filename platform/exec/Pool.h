#pragma once
// Memory pools: many small allocations carved out of large blocks
// ("puddles"), all freed at once by DeletePool. An allocation larger than the
// threshold gets a block of its own (still freed by DeletePool). Pieces given
// back with FreePooled are reused by later allocations of the same size
// class; puddles are returned to the system only by DeletePool.
//
// A pool is not thread-safe unless made with MEMF_SEM_PROTECTED: its owner
// guards it otherwise.

#include "platform/base/Types.h"
#include "platform/exec/Memory.h"

// flags: MEMF_CLEAR (every allocation zeroed), MEMF_SEM_PROTECTED, the kind
// flags (ignored). puddleSize: bytes of each puddle; threshold: the largest
// allocation taken from puddles (at most puddleSize). NULL when the sizes
// are 0, threshold exceeds puddleSize, or memory is out.
[[nodiscard]] APTR CreatePool(ULONG flags, IPTR puddleSize, IPTR threshold);

// Frees every allocation of the pool and the pool. NULL is ignored.
void DeletePool(APTR pool);

// size bytes (16-byte aligned) from the pool; NULL when pool is NULL, size
// is 0, or memory is out even after the low-memory handlers ran.
[[nodiscard]] APTR AllocPooled(APTR pool, IPTR size);

// Gives an allocation back; size must be the size it was allocated with.
// NULL memory is ignored.
void FreePooled(APTR pool, APTR memory, IPTR size);
