// Freeing memory-cache entries: by the limit in every server pass, on
// request (MemCache_Flush) and when memory runs short.

#include "net/MemCache.h"

#include <atomic>

#include "net/NetServer.h"
#include "platform/exec/MemHandler.h"
#include "platform/exec/SignalSemaphore.h"

namespace {

std::atomic<bool> g_flushRequested{false};
// Whether the buffers may have passed the limit since it was last applied.
std::atomic<bool> g_mayExceed{true};
ULONG g_fittedLimit = 0;  // the limit the buffers were last found to fit in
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
    uint64_t sum = 0;
    for (NetConnection *conn = NetServer_FirstConnection(); conn; conn = conn->nc_Next)
        sum += conn->nc_Size;
    return sum > 0xffffffffu ? 0xffffffffu : ULONG(sum);
}

void MemCache_NoteGrowth()
{
    g_mayExceed.store(true, std::memory_order_relaxed);
}

void MemCache_ApplyLimit(ULONG limitBytes)
{
    // Frees only lower the sum: without growth, a fit stays a fit.
    if (!g_mayExceed.exchange(false) && limitBytes >= g_fittedLimit)
        return;
    uint64_t sum = MemCache_TotalSize();
    for (NetConnection *conn = NetServer_FirstConnection(); conn && sum > limitBytes;) {
        NetConnection *next = conn->nc_Next;
        if (conn->nc_Requests.empty() && !(conn->nc_LookupOut && !Message_IsReplied(&conn->nc_Lookup.dl_Message))) {
            sum -= conn->nc_Size;
            NetServer_FreeConnection(conn);
        }
        conn = next;
    }
    // Entries still in use may be freed once they are idle: look again then.
    if (sum > limitBytes)
        g_mayExceed.store(true);
    g_fittedLimit = limitBytes;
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
