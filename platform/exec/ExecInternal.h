#pragma once
// exec's own bookkeeping shared between its files; not for other modules.

#include <sys/types.h>

#include <atomic>
#include <thread>
#include <vector>

#include <poll.h>

#include "platform/exec/MemHandler.h"
#include "platform/exec/Process.h"
#include "platform/exec/SignalSemaphore.h"

struct TaskInternal {
    struct WaitFd {
        int fd;
        short events;
        ULONG signals;
    };
    struct SharedHold {
        SignalSemaphore *semaphore;
        LONG count;
    };

    Process *process = nullptr;
    char name[128] = {};
    std::atomic<pid_t> tid{0};   // kernel thread id once the thread runs
    bool adopted = false;        // released when its thread ends
    bool joinable = false;       // released by WaitForProcess
    bool live = false;           // in the list FindTask searches (registry lock)
    ProcessEntry entry = nullptr;
    std::thread thread;          // joinable processes only
    std::atomic<bool> ended{false};
    std::atomic<ULONG> generation{0};  // counts the block's lives (reuse)
    std::atomic<LONG> result{0};
    // Touched only by the task's own thread.
    std::vector<WaitFd> waitFds;
    std::vector<SharedHold> sharedHolds;
    std::vector<pollfd> pollSet;
};

namespace execint {

// The calling thread's block, adopting the thread when needed. Never NULL.
Process *current();

// A fresh control block (taken from the released ones when possible) with
// its port, listed for FindTask; NULL when memory or descriptors are out.
Process *acquire_block(const char *name, UBYTE type, LONG priority);
// Takes the block out of the FindTask list and deletes its port.
void unlist_block(Process *process);
// unlist_block, then keeps the block for reuse.
void release_block(Process *process);
// Makes process the calling thread's block (a thread started for it).
void bind_current(Process *process);
// Forgets the calling thread's block (a process thread about to end).
void unbind_current();
// Applies the task's priority to its thread when the thread runs.
void apply_priority(Task *task);

// Allocates a signal in any task (atomic on tc_SigAlloc); -1 when none.
BYTE alloc_signal(Task *task, LONG signalNumber);
void free_signal(Task *task, LONG signalNumber);
// Frees the signal only while the task block is still in the life given
// (a port that outlived its owner must not free a later task's signal).
void free_signal_of_life(Task *task, LONG signalNumber, ULONG generation);

// A port owned by task; the port code also frees it.
MsgPort *create_port(Task *owner);
// Takes the port out of the public list when it is there.
void forget_public_port(MsgPort *port);

// Runs the low-memory handlers for a failed allocation; after each handler
// that did something, retry(context) is called, and a TRUE result ends the
// run. Returns TRUE when retry succeeded.
bool run_mem_handlers(IPTR size, ULONG flags, bool (*retry)(void *context), void *context);

// Allocation from the system, with the test seam below; NULL on failure.
void *system_alloc(IPTR size, bool clear);
// Makes the next count system allocations fail (tests of the handlers).
void fail_next_allocations(int count);

}  // namespace execint
