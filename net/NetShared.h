#pragma once
// The shared network lock and the shared network pool. The lock guards the
// pool and every growth or replacement of a connection's data buffer, so a
// reader of a buffer that is still growing (an owner on MM_Transfer_Progress)
// takes it around its read. Blocks of the pool are cleared at allocation.
//
// Threads: any. The lock is an exec semaphore (recursive for its owner).

#include "platform/base/Types.h"

/// Obtain / release the shared network lock. Any task.
void NetShared_Lock();
void NetShared_Unlock();

/// A cleared block of size bytes from the shared pool, or NULL when memory
/// is short. Freed only with NetMem_Free. Any task (locks for itself).
[[nodiscard]] APTR NetMem_Alloc(ULONG size);

/// Gives a block of NetMem_Alloc back; NULL is ignored. Any task.
void NetMem_Free(APTR block);

/// Blocks handed out and not yet freed (leak checks in tests). Any task.
[[nodiscard]] ULONG NetMem_Outstanding();
