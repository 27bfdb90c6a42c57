/*
 * Keeps a list of distinct URLs, in the order they were added, that several tasks can share. One
 * semaphore guards list and count: adding and freeing take it exclusively, counting takes it
 * shared. To walk the list, call SessionURLs_Obtain, then SessionURLs_First and SessionURLs_Next,
 * then SessionURLs_Release; the two walking functions take no lock themselves.
 */
#include "net/SessionURLs.h"

#include <cstring>

#include "platform/exec/Memory.h"
#include "platform/exec/SignalSemaphore.h"

namespace {

// The node block has room for more than the two fields, as every program
// node of this kind does: 32 bytes, cleared.
constexpr IPTR kNodeSize = 32;
static_assert(sizeof(SessionURLNode) <= kNodeSize);

struct SessionState {
    SignalSemaphore lock;
    MinList list;
    ULONG count = 0;

    SessionState()
    {
        InitSemaphore(&lock);
        NewMinList(&list);
    }
};

// Made on first use (a thread-safe static), so the semaphore is valid for
// every task from then until the process ends.
SessionState &state()
{
    static SessionState s;
    return s;
}

// Works only while sun_Link is the first member of the node. The node's memory is also freed
// through its link address.
SessionURLNode *as_node(MinNode *node) { return reinterpret_cast<SessionURLNode *>(node); }

}  // namespace

BOOL SessionURLs_Init()
{
    state();
    return TRUE;
}

// Every node pointer handed out earlier is invalid after this. The list itself stays usable, and
// new URLs can be added.
void SessionURLs_Free()
{
    SessionState &s = state();
    ObtainSemaphore(&s.lock);
    while (MinNode *node = RemHeadMinList(&s.list)) {
        FreeVec(as_node(node)->sun_URL);
        FreeVec(node);
    }
    s.count = 0;
    ReleaseSemaphore(&s.lock);
}

// NULL is the answer for a NULL url, for one already listed and for lack of memory; the caller
// cannot tell these apart.
SessionURLNode *SessionURLs_Add(CONST_STRPTR url)
{
    if (!url)
        return nullptr;
    SessionState &s = state();
    // Held from the search to the insertion, so two tasks adding the same URL cannot both find it
    // absent.
    ObtainSemaphore(&s.lock);
    for (MinNode *node = MinListFirst(&s.list); node; node = MinListNext(node))
        if (strcmp(as_node(node)->sun_URL, url) == 0) {
            ReleaseSemaphore(&s.lock);
            return nullptr;
        }
    size_t length = strlen(url) + 1;
    auto *added = static_cast<SessionURLNode *>(AllocVec(kNodeSize, MEMF_CLEAR));
    auto *copy = static_cast<STRPTR>(AllocVec(length, 0));
    // Both allocations are tested together, so one of them may have succeeded. FreeVec ignores
    // NULL, and both can be passed to it.
    if (!added || !copy) {
        FreeVec(added);
        FreeVec(copy);
        ReleaseSemaphore(&s.lock);
        return nullptr;
    }
    memcpy(copy, url, length);
    added->sun_URL = copy;
    AddTailMinList(&s.list, &added->sun_Link);
    s.count++;
    ReleaseSemaphore(&s.lock);
    return added;
}

// A shared hold lets several readers walk at once. Release it before calling SessionURLs_Add or
// SessionURLs_Free, which want the semaphore exclusively.
void SessionURLs_Obtain() { ObtainSemaphoreShared(&state().lock); }

void SessionURLs_Release() { ReleaseSemaphore(&state().lock); }

SessionURLNode *SessionURLs_First() { return as_node(MinListFirst(&state().list)); }

SessionURLNode *SessionURLs_Next(SessionURLNode *node)
{
    return node ? as_node(MinListNext(&node->sun_Link)) : nullptr;
}

ULONG SessionURLs_Count()
{
    SessionState &s = state();
    ObtainSemaphoreShared(&s.lock);
    ULONG count = s.count;
    ReleaseSemaphore(&s.lock);
    return count;
}
