/*
 * Keeps a task's pending and allocated signals as atomic bit words and lets the task sleep in poll
 * until one it wants arrives. Senders set bits in tc_SigRecvd and write the eventfd; the waiter
 * takes its bits out again, and wait files turn ready descriptors into signals on the waiter's own
 * thread. Both waits loop, since a wake-up alone does not prove that a wanted signal is there. The
 * break handler feeds SIGINT and SIGTERM into the same path.
 */
#include "platform/exec/Signal.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

#include "platform/exec/ExecInternal.h"

// A task waiting announces its mask in tc_SigWait before it looks at its
// signals; a sender sets the signals before it looks at tc_SigWait. Both are
// sequentially consistent, so either the waiter sees the signal or the sender
// sees the wait and writes the eventfd: no wake-up is lost, and no system
// call is made for a task that is not waiting.

namespace {

Task *self() { return &execint::current()->pr_Task; }

void wake(Task *task)
{
    uint64_t one = 1;
    // Fails only when the counter would overflow, which leaves it readable.
    (void)!write(task->tc_WakeFd, &one, sizeof one);
}

// Reads until read fails, so the eventfd must be non-blocking; otherwise the second read would
// hang.
void drain(Task *task)
{
    uint64_t count;
    while (read(task->tc_WakeFd, &count, sizeof count) > 0) {
    }
}

// Clears and reports in one atomic step, so a signal sent meanwhile is either returned or stays
// pending. With 0x3000 pending and mask 0x1000 it returns 0x1000 and leaves 0x2000.
ULONG take(Task *task, ULONG mask) { return task->tc_SigRecvd.fetch_and(~mask) & mask; }

// Fills the task's poll set: the caller's files, then the eventfd, then the
// wait files that serve mask. Returns the index of the eventfd.
size_t build_poll_set(TaskInternal *in, Task *task, ULONG mask, const pollfd *fds, nfds_t count)
{
    std::vector<pollfd> &set = in->pollSet;
    set.clear();
    set.insert(set.end(), fds, fds + count);
    size_t wake_index = set.size();
    set.push_back({task->tc_WakeFd, POLLIN, 0});
    for (const TaskInternal::WaitFd &w : in->waitFds) {
        if (w.signals & mask) set.push_back({w.fd, w.events, 0});
    }
    return wake_index;
}

// After a poll: raises the signals of the wait files that became ready and
// drains the eventfd when it was readable.
void note_poll_results(TaskInternal *in, Task *task, size_t wake_index, ULONG mask)
{
    std::vector<pollfd> &set = in->pollSet;
    // Entries after the eventfd match the wait files that pass the mask test, in list order. The
    // mask and the list must therefore be the ones build_poll_set used, or results go to the wrong
    // file.
    size_t i = wake_index + 1;
    for (const TaskInternal::WaitFd &w : in->waitFds) {
        if (!(w.signals & mask)) continue;
        // Errors and hang-ups count too: poll reports them even when they were not asked for.
        if (set[i].revents) task->tc_SigRecvd.fetch_or(w.signals);
        ++i;
    }
    if (set[wake_index].revents) drain(task);
}

std::atomic<Task *> g_break_task{nullptr};

// Runs inside a signal handler, so it is limited to atomics and write. It restores errno because
// the interrupted code may be about to read it.
void on_break(int)
{
    int saved = errno;
    Task *task = g_break_task.load();
    if (task) {
        task->tc_SigRecvd.fetch_or(SIGBREAKF_CTRL_C);
        wake(task);
    }
    errno = saved;
}

}  // namespace

namespace execint {

BYTE alloc_signal(Task *task, LONG number)
{
    ULONG old = task->tc_SigAlloc.load();
    for (;;) {
        ULONG bit;
        if (number == -1) {
            ULONG free_bits = ~old;
            if (free_bits == 0) return -1;
            // Picks the highest free bit: with old 0xF000F000, free_bits is 0x0FFF0FFF, which has
            // 4 leading zeros, giving bit 27.
            bit = 1u << (31 - __builtin_clz(free_bits));
        } else {
            if (number < 0 || number > 31) return -1;
            bit = 1u << number;
            if (old & bit) return -1;
        }
        // On failure old is reloaded with the current value, and the next turn checks or chooses
        // the bit afresh.
        if (task->tc_SigAlloc.compare_exchange_weak(old, old | bit)) {
            // Drops a signal left over from the bit's previous use, which would otherwise end the
            // new owner's first wait at once.
            task->tc_SigRecvd.fetch_and(~bit);
            return static_cast<BYTE>(__builtin_ctz(bit));
        }
    }
}

void free_signal(Task *task, LONG number)
{
    if (number < 0 || number > 31) return;
    ULONG bit = 1u << number;
    if (bit & SIGBREAKF_ALL) return;
    task->tc_SigAlloc.fetch_and(~bit);
}

void free_signal_of_life(Task *task, LONG number, ULONG generation)
{
    // A control block can be reused by another task; a differing generation means the bit now
    // belongs to someone else and must stay.
    if (task->tc_Internal->generation.load() == generation) free_signal(task, number);
}

}  // namespace execint

BYTE AllocSignal(LONG number) { return execint::alloc_signal(self(), number); }

void FreeSignal(LONG number) { execint::free_signal(self(), number); }

void Signal(Task *task, ULONG signals)
{
    if (!task || !signals) return;
    task->tc_SigRecvd.fetch_or(signals);
    if (task->tc_SigWait.load() & signals) wake(task);
}

ULONG SetSignal(ULONG newSignals, ULONG mask)
{
    Task *task = self();
    ULONG old = task->tc_SigRecvd.load();
    // Retries until no other thread changed the word in between. With old 5, newSignals 2 and mask
    // 3 the word becomes 6 and 5 is returned.
    while (!task->tc_SigRecvd.compare_exchange_weak(old, (old & ~mask) | (newSignals & mask))) {
    }
    return old;
}

ULONG CheckSignal(ULONG mask) { return take(self(), mask); }

ULONG Exec_PrepareWait(ULONG mask)
{
    Task *task = self();
    task->tc_SigWait.store(mask);
    return take(task, mask);
}

void Exec_FinishWait()
{
    Task *task = self();
    // Ends the announcement before draining, so later senders stop writing. One that read the old
    // mask may still write afterwards, which costs the next wait only an extra turn.
    task->tc_SigWait.store(0);
    drain(task);
}

ULONG Wait(ULONG mask)
{
    if (!mask) return 0;
    Task *task = self();
    TaskInternal *in = task->tc_Internal;
    for (;;) {
        task->tc_SigWait.store(mask);
        ULONG got = take(task, mask);
        if (got) {
            task->tc_SigWait.store(0);
            return got;
        }
        size_t wake_index = build_poll_set(in, task, mask, nullptr, 0);
        int ready = poll(in->pollSet.data(), in->pollSet.size(), -1);
        task->tc_SigWait.store(0);
        // After a failed poll revents means nothing, but signals are still taken below, since the
        // break handler may have interrupted the poll.
        if (ready > 0) note_poll_results(in, task, wake_index, mask);
        got = take(task, mask);
        if (got) return got;
    }
}

int Exec_WaitSignalsAndFds(ULONG *signals, struct pollfd *fds, nfds_t count, int timeout_ms)
{
    using Clock = std::chrono::steady_clock;
    Task *task = self();
    TaskInternal *in = task->tc_Internal;
    ULONG mask = signals ? *signals : 0;
    // Fixed once, so wake-ups without a result and interrupted polls do not lengthen the wait.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
        task->tc_SigWait.store(mask);
        ULONG got = take(task, mask);
        int timeout = timeout_ms;
        if (got) {
            timeout = 0;
        } else if (timeout_ms > 0) {
            // Whole milliseconds, rounded down: with a limit of 100 and 30.5 ms gone, 69 remain.
            // Under 1 ms the poll becomes a last look without waiting.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            timeout = left > 0 ? static_cast<int>(left) : 0;
        }
        size_t wake_index = build_poll_set(in, task, mask, fds, count);
        int ready = poll(in->pollSet.data(), in->pollSet.size(), timeout);
        task->tc_SigWait.store(0);
        if (ready < 0) {
            if (got) task->tc_SigRecvd.fetch_or(got);  // not lost: still pending
            if (errno == EINTR) continue;
            if (signals) *signals = 0;
            return -1;
        }
        int files = 0;
        // The caller's files were put first in the set, so both arrays share the index.
        for (nfds_t i = 0; i < count; ++i) {
            fds[i].revents = in->pollSet[i].revents;
            if (fds[i].revents) ++files;
        }
        if (ready > 0) note_poll_results(in, task, wake_index, mask);
        // Adds to the signals taken before the poll, which are already cleared in the task and
        // would be lost if overwritten.
        got |= take(task, mask);
        bool timed_out = timeout_ms >= 0 && (timeout == 0 || Clock::now() >= deadline);
        if (got || files > 0 || timed_out) {
            if (signals) *signals = got;
            return files;
        }
    }
}

BOOL Exec_AddWaitFd(int fd, short events, ULONG signals)
{
    if (fd < 0 || signals == 0) return FALSE;
    TaskInternal *in = execint::current()->pr_Task.tc_Internal;
    for (TaskInternal::WaitFd &w : in->waitFds) {
        if (w.fd == fd) {
            w.events = events;
            w.signals = signals;
            return TRUE;
        }
    }
    in->waitFds.push_back({fd, events, signals});
    return TRUE;
}

BOOL Exec_RemWaitFd(int fd)
{
    TaskInternal *in = execint::current()->pr_Task.tc_Internal;
    for (auto it = in->waitFds.begin(); it != in->waitFds.end(); ++it) {
        if (it->fd == fd) {
            in->waitFds.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL Exec_InstallBreakHandler()
{
    // Set before the handler is installed, so the first break already finds its task.
    g_break_task.store(Exec_MainTask());
    struct sigaction action = {};
    action.sa_handler = on_break;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM}) {
        struct sigaction current = {};
        if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == on_break) continue;
        if (sigaction(sig, &action, nullptr) != 0) return FALSE;
    }
    return TRUE;
}
