#include "platform/exec/MemHandler.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/exec/ExecInternal.h"

// One lock, held for a whole run, so RemMemHandler from another thread waits
// until no handler of the run can still be called; it is recursive so that a
// handler may remove itself (or another) from inside the run.

namespace {

struct Handlers {
    std::recursive_mutex lock;
    List list;
    Handlers() { NewList(&list); }
};

Handlers &handlers()
{
    static Handlers *instance = new Handlers;
    return *instance;
}

bool is_listed(Handlers &h, Interrupt *handler)
{
    for (Node *n = ListFirst(&h.list); n; n = ListNext(n)) {
        if (n == &handler->is_Node) return true;
    }
    return false;
}

// A handler that keeps answering MEM_TRY_AGAIN is called at most this often
// for one failed allocation.
constexpr int kMaxRounds = 16;

thread_local bool t_running = false;

// Runs the handlers; returns TRUE when retry succeeded. answered counts the
// handlers that did something.
bool run(IPTR size, ULONG flags, bool (*retry)(void *), void *context, LONG *answered)
{
    if (t_running) return false;
    Handlers &h = handlers();
    std::lock_guard<std::recursive_mutex> guard(h.lock);
    t_running = true;
    std::vector<Interrupt *> order;
    for (Node *n = ListFirst(&h.list); n; n = ListNext(n)) order.push_back(reinterpret_cast<Interrupt *>(n));
    bool done = false;
    for (Interrupt *handler : order) {
        if (!is_listed(h, handler) || !handler->is_Code) continue;
        MemHandlerData data{size, flags, 0};
        for (int round = 0; round < kMaxRounds; ++round) {
            LONG result = handler->is_Code(&data, handler->is_Data);
            if (result == MEM_DID_NOTHING) break;
            if (round == 0) ++*answered;
            if (retry && retry(context)) {
                done = true;
                break;
            }
            if (result != MEM_TRY_AGAIN || !retry || !is_listed(h, handler)) break;
            data.memh_Flags |= MEMHF_RECYCLE;
        }
        if (done) break;
    }
    t_running = false;
    return done;
}

}  // namespace

namespace execint {

bool run_mem_handlers(IPTR size, ULONG flags, bool (*retry)(void *context), void *context)
{
    LONG answered = 0;
    return run(size, flags, retry, context, &answered);
}

}  // namespace execint

void AddMemHandler(Interrupt *handler)
{
    if (!handler) return;
    Handlers &h = handlers();
    std::lock_guard<std::recursive_mutex> guard(h.lock);
    if (is_listed(h, handler)) return;
    handler->is_Node.ln_Type = NT_INTERRUPT;
    Enqueue(&h.list, &handler->is_Node);
}

void RemMemHandler(Interrupt *handler)
{
    if (!handler) return;
    Handlers &h = handlers();
    std::lock_guard<std::recursive_mutex> guard(h.lock);
    if (is_listed(h, handler)) Remove(&handler->is_Node);
}

LONG Exec_RunMemHandlers(IPTR size, ULONG flags)
{
    LONG answered = 0;
    run(size, flags, nullptr, nullptr, &answered);
    return answered;
}
