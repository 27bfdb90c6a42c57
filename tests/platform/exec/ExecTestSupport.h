#pragma once
// Helpers of the exec tests: waits that end after a bounded time, so a lost
// wake-up fails a test instead of hanging it.

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/exec/exec.h"

namespace exectest {

// Waits for signals in mask, at most timeout_ms; returns those that came
// (0 on time-out).
inline ULONG WaitBounded(ULONG mask, int timeout_ms = 10000)
{
    ULONG signals = mask;
    if (Exec_WaitSignalsAndFds(&signals, nullptr, 0, timeout_ms) < 0) return 0;
    return signals;
}

// Signals task with bit after timeout_ms unless disarmed first, so a plain
// Wait that would never return comes back with the watchdog's bit.
class Watchdog {
public:
    Watchdog(Task *task, ULONG bit, int timeout_ms = 10000)
        : thread_([this, task, bit, timeout_ms] {
              auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
              while (!disarmed_.load() && std::chrono::steady_clock::now() < end)
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              if (!disarmed_.load()) Signal(task, bit);
          })
    {
    }
    ~Watchdog()
    {
        disarmed_.store(true);
        thread_.join();
    }

private:
    std::atomic<bool> disarmed_{false};
    std::thread thread_;
};

// Takes the next message of port, waiting for it at most timeout_ms (the
// calling task must own the port); NULL on time-out.
inline Message *GetMsgBounded(MsgPort *port, int timeout_ms = 10000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (Message *m = GetMsg(port)) return m;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0) return nullptr;
        WaitBounded(1u << port->mp_SigBit, static_cast<int>(left));
    }
}

// Polls cond every millisecond for at most timeout_ms; returns its last value.
template <typename Cond>
bool Eventually(Cond cond, int timeout_ms = 10000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// True while the thread sleeps in poll (where Wait and WaitSelect sleep),
// read from the system call it is blocked in.
inline bool SleepsInPoll(pid_t tid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/syscall", static_cast<int>(tid));
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[32] = {};
    ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got <= 0) return false;
    char *end = nullptr;
    long number = std::strtol(text, &end, 10);
    if (end == text) return false;  // "running"
#ifdef SYS_poll
    if (number == SYS_poll) return true;
#endif
    return number == SYS_ppoll;
}

// Waits (at most timeout_ms) until the thread sleeps in poll, so what is sent
// next really has to wake it; false when it never did.
inline bool WhenAsleep(pid_t tid, int timeout_ms = 10000)
{
    return Eventually([tid] { return SleepsInPoll(tid); }, timeout_ms);
}

}  // namespace exectest
