// The shared network lock and pool. The pool is the C heap behind the lock:
// blocks carry their size in front so that a freed block can be cleared of
// its contents' traces and counted.

#include "net/NetShared.h"

#include <cstdlib>
#include <cstring>

#include "platform/exec/SignalSemaphore.h"

namespace {

struct SharedState {
    SignalSemaphore lock;
    ULONG outstanding = 0;
    SharedState() { InitSemaphore(&lock); }
};

SharedState &shared()
{
    static SharedState state;
    return state;
}

// The size word sits in front of the block; 16 bytes keep the alignment.
constexpr size_t HEADER = 16;

}  // namespace

void NetShared_Lock()
{
    ObtainSemaphore(&shared().lock);
}

void NetShared_Unlock()
{
    ReleaseSemaphore(&shared().lock);
}

APTR NetMem_Alloc(ULONG size)
{
    auto *raw = static_cast<unsigned char *>(std::calloc(1, HEADER + size));
    if (!raw)
        return nullptr;
    std::memcpy(raw, &size, sizeof size);
    NetShared_Lock();
    shared().outstanding++;
    NetShared_Unlock();
    return raw + HEADER;
}

void NetMem_Free(APTR block)
{
    if (!block)
        return;
    NetShared_Lock();
    shared().outstanding--;
    NetShared_Unlock();
    std::free(static_cast<unsigned char *>(block) - HEADER);
}

ULONG NetMem_Outstanding()
{
    NetShared_Lock();
    ULONG count = shared().outstanding;
    NetShared_Unlock();
    return count;
}
