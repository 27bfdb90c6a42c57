#pragma once
// The URLs visited since start-up, shared by every browser window: the
// pop-up of the location field shows them, each window's history list adds
// to them. A list of nodes in visiting order, guarded by its own semaphore.
// Nodes stay in place (and their addresses valid) until SessionURLs_Free,
// so window lists may display them directly.
//
// Threads: any task, under the semaphore: SessionURLs_Add takes it itself;
// readers that walk the list hold it with SessionURLs_Obtain around
// SessionURLs_First/SessionURLs_Next.

#include "platform/base/List.h"
#include "platform/base/Types.h"

struct SessionURLNode {
    MinNode sun_Link;   // in the list, first visit first
    STRPTR sun_URL;     // own copy
};

// Start-up: makes the list and its semaphore ready. Calling it again while
// the list is ready changes nothing. FALSE only when it cannot be made.
BOOL SessionURLs_Init();

// Shut-down: frees every node under the semaphore. The list is empty (and
// still usable) afterwards.
void SessionURLs_Free();

// Appends a copy of url unless the list already holds the same URL
// (case-sensitive). Returns the new node, or NULL when the URL was there
// already (or memory is short, or url is NULL): the caller then has no node
// of its own to share.
[[nodiscard]] SessionURLNode *SessionURLs_Add(CONST_STRPTR url);

// Holds the list shared for walking it; every Obtain is matched by a
// Release. First: the oldest node or NULL; Next: the node after, or NULL.
void SessionURLs_Obtain();
void SessionURLs_Release();
[[nodiscard]] SessionURLNode *SessionURLs_First();
[[nodiscard]] SessionURLNode *SessionURLs_Next(SessionURLNode *node);

// The number of nodes.
[[nodiscard]] ULONG SessionURLs_Count();
