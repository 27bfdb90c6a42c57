// Freeing memory-cache entries: by the limit in every server pass, on
// request (MemCache_Flush) and when memory runs short.

#include "net/MemCache.h"

#include <atomic>

#include "net/NetServer.h"
#include "platform/exec/MemHandler.h"
#include "platform/exec/SignalSemaphore.h"

namespace {

std::atomic<bool> g_flushRequested{false};
// The sum of all connections' buffer sizes, kept as buffers change, so a
// pass never walks the kept entries to learn it.
std::atomic<uint64_t> g_bufferBytes{0};
Interrupt g_handler{};
bool g_handlerAdded = false;

bool is_idle_entry(const NetConnection *conn)
{
    return conn->nc_Requests.empty() && (conn->nc_State == CONN_FAILED || conn->nc_State == CONN_DONE) &&
           !conn->nc_CacheLock && !conn->nc_LocalFile &&
           !(conn->nc_LookupOut && !Message_IsReplied(&conn->nc_Lookup.dl_Message));
}

BOOL flush_locked()
{
    BOOL freed = FALSE;
    for (NetConnection *conn = NetServer_FirstConnection(); conn;) {
        NetConnection *next = conn->nc_Next;
        if (is_idle_entry(conn)) {
            NetServer_FreeConnection(conn);
            freed = TRUE;
        }
        conn = next;
    }
    return freed;
}

// In the server's own task (its semaphore would let a handler in during
// the pass) only a request is left; another task may flush when the lock
// is free at once.
LONG low_memory(MemHandlerData *, APTR)
{
    if (NetServer_IsServerTask()) {
        g_flushRequested = true;
        return MEM_DID_NOTHING;
    }
    if (!AttemptSemaphore(NetServer_ListLock()))
        return MEM_DID_NOTHING;
    BOOL freed = flush_locked();
    ReleaseSemaphore(NetServer_ListLock());
    return freed ? MEM_ALL_DONE : MEM_DID_NOTHING;
}

}  // namespace

BOOL MemCache_Flush()
{
    ObtainSemaphore(NetServer_ListLock());
    BOOL freed = flush_locked();
    ReleaseSemaphore(NetServer_ListLock());
    return freed;
}

BOOL MemCache_FlushHeld()
{
    return flush_locked();
}

ULONG MemCache_TotalSize()
{
    uint64_t sum = g_bufferBytes.load(std::memory_order_relaxed);
    return sum > 0xffffffffu ? 0xffffffffu : ULONG(sum);
}

void MemCache_NoteSize(ULONG oldSize, ULONG newSize)
{
    if (newSize >= oldSize)
        g_bufferBytes.fetch_add(newSize - oldSize, std::memory_order_relaxed);
    else
        g_bufferBytes.fetch_sub(oldSize - newSize, std::memory_order_relaxed);
}

void MemCache_ApplyLimit(ULONG limitBytes)
{
    if (g_bufferBytes.load(std::memory_order_relaxed) <= limitBytes)
        return;
    // The oldest first: idle entries wait at the list's front, so a pass
    // over the limit frees from there and stops as soon as the rest fits.
    for (NetConnection *conn = NetServer_FirstConnection();
         conn && g_bufferBytes.load(std::memory_order_relaxed) > limitBytes;) {
        NetConnection *next = conn->nc_Next;
        if (conn->nc_Requests.empty() && !(conn->nc_LookupOut && !Message_IsReplied(&conn->nc_Lookup.dl_Message)))
            NetServer_FreeConnection(conn);
        conn = next;
    }
}

BOOL MemCache_TakeFlushRequest()
{
    return g_flushRequested.exchange(false) ? TRUE : FALSE;
}

BOOL MemCache_AddLowMemHandler()
{
    if (g_handlerAdded)
        return TRUE;
    g_handler.is_Node.ln_Pri = 15;
    g_handler.is_Node.ln_Name = const_cast<STRPTR>("T's URL Cache Low Mem Handler");
    g_handler.is_Code = low_memory;
    AddMemHandler(&g_handler);
    g_handlerAdded = true;
    return TRUE;
}

void MemCache_RemLowMemHandler()
{
    if (!g_handlerAdded)
        return;
    RemMemHandler(&g_handler);
    g_handlerAdded = false;
}
