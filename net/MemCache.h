#pragma once
// The memory cache: finished connections stay in the server's list and
// serve later requests for their URL at once. This module frees them.
//
// Threads: MemCache_Flush may be called from any task; it takes the
// connection-list lock, so never call it from inside a server pass (the
// server's own low-memory path sets a flush request instead, which the
// next pass carries out).

#include "platform/base/Types.h"

/// Frees every connection in state CONN_FAILED or CONN_DONE with no request, no cache lock
/// and no local file. TRUE when one was freed. Any task except the server.
BOOL MemCache_Flush();

/// MemCache_Flush for the server pass, which holds the list lock already.
BOOL MemCache_FlushHeld();

/// Frees idle finished connections, oldest first, until the buffers of all
/// connections fit in limitBytes. Costs nothing while they fit (the sum is
/// kept as buffers change). Server task, list lock held.
void MemCache_ApplyLimit(ULONG limitBytes);

/// A connection's buffer went from oldSize to newSize bytes (0 for none):
/// keeps the sum of all buffers. Called wherever nc_Size changes. Any task.
void MemCache_NoteSize(ULONG oldSize, ULONG newSize);

/// The low-memory hook: when an allocation of the program fails, the server
/// is asked to flush at its next pass (never from inside the failing pass).
BOOL MemCache_AddLowMemHandler();
void MemCache_RemLowMemHandler();

/// TRUE once when a flush was asked for since the last call. Server task.
BOOL MemCache_TakeFlushRequest();

/// The sum of all connections' buffer sizes. Any task.
[[nodiscard]] ULONG MemCache_TotalSize();
