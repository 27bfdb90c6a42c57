#pragma once
// Low-memory handlers: called, highest priority first, when an allocation
// fails (AllocVec, AllocPooled), in the thread whose allocation failed. A
// handler frees what it can and says so; the allocation is tried again after
// every handler that did something. Handlers must not wait for locks (try
// them) and must not count on being called at all.

#include "platform/base/List.h"
#include "platform/base/Types.h"
#include "platform/exec/NodeType.h"

// What a handler is told.
struct MemHandlerData {
    IPTR memh_RequestSize;   // the failed allocation's size
    ULONG memh_RequestFlags; // its MEMF_ flags
    ULONG memh_Flags;        // MEMHF_RECYCLE when the same handler is called again
};

constexpr ULONG MEMHF_RECYCLE = 0x0100;

// Handler results. MEM_DID_NOTHING: go on with the next handler;
// MEM_ALL_DONE: something was freed, try the allocation again, then go on;
// MEM_TRY_AGAIN: something was freed and more may be, call me again if the
// allocation still fails.
constexpr LONG MEM_DID_NOTHING = 0;
constexpr LONG MEM_ALL_DONE = -1;
constexpr LONG MEM_TRY_AGAIN = 2;

using MemHandlerCode = LONG (*)(MemHandlerData *data, APTR handlerData);

struct Interrupt {
    Node is_Node;           // ln_Pri: the order (highest first); ln_Name: for the owner
    APTR is_Data;           // passed to the code
    MemHandlerCode is_Code;
};

// Adds or removes a handler (the caller keeps the record). RemMemHandler
// waits until a run in another thread has finished, so the record may be
// freed afterwards; a handler may remove itself. Any thread may call them.
void AddMemHandler(Interrupt *handler);
void RemMemHandler(Interrupt *handler);

// Runs every handler once, in priority order, as for a failed allocation of
// size bytes with flags (no allocation is retried). Returns the number of
// handlers that answered something other than MEM_DID_NOTHING. Does nothing
// (returns 0) when called from inside a handler.
LONG Exec_RunMemHandlers(IPTR size, ULONG flags);
