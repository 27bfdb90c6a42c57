#include "platform/bsdsocket/WaitSelect.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <poll.h>

#include "platform/bsdsocket/Socket.h"
#include "platform/exec/Signal.h"

namespace {

// The readiness select reports for each kind of interest, from poll's bits.
constexpr short READ_READY = POLLIN | POLLHUP | POLLERR;
constexpr short WRITE_READY = POLLOUT | POLLERR;
constexpr short EXCEPT_READY = POLLPRI;

// Reused by every wait of the thread, so a pass allocates nothing.
thread_local std::vector<pollfd> t_poll_set;

uint64_t word_of(const bsdsocket::fd_set *set, size_t index)
{
    return set && index < set->words.size() ? set->words[index] : 0;
}

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, rounded up, so a short time-out
// never turns into a mere look.
int ms_until(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    long long ms = (left + 999) / 1000;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

// Waits in exec until something is ready, a signal came or the deadline
// passed; exec resumes interrupted polls, and a wait it ends a little
// early (it counts whole milliseconds) is resumed here.
int wait_until(ULONG *signals, bool limited, Clock::time_point deadline)
{
    ULONG mask = signals ? *signals : 0;
    for (;;) {
        ULONG got = mask;
        int ms = limited ? ms_until(deadline) : -1;
        int ready = Exec_WaitSignalsAndFds(signals ? &got : nullptr, t_poll_set.data(), t_poll_set.size(), ms);
        if (ready != 0 || got != 0 || (limited && Clock::now() >= deadline)) {
            if (signals) *signals = got;
            return ready;
        }
    }
}

void build_poll_set(LONG nfds, const bsdsocket::fd_set *readfds, const bsdsocket::fd_set *writefds,
                    const bsdsocket::fd_set *exceptfds)
{
    t_poll_set.clear();
    size_t limit = static_cast<size_t>(nfds);
    // Words past the largest set hold nothing, however large nfds is.
    size_t held = 0;
    for (const bsdsocket::fd_set *set : {readfds, writefds, exceptfds})
        if (set) held = std::max(held, set->words.size());
    size_t words = std::min((limit + 63) / 64, held);
    for (size_t w = 0; w < words; ++w) {
        uint64_t r = word_of(readfds, w), wr = word_of(writefds, w), e = word_of(exceptfds, w);
        uint64_t any = r | wr | e;
        while (any) {
            int bit = __builtin_ctzll(any);
            any &= any - 1;
            size_t fd = w * 64 + static_cast<size_t>(bit);
            if (fd >= limit) break;
            uint64_t mask = uint64_t(1) << bit;
            short events = 0;
            if (r & mask) events |= POLLIN;
            if (wr & mask) events |= POLLOUT;
            if (e & mask) events |= POLLPRI;
            t_poll_set.push_back({static_cast<int>(fd), events, 0});
        }
    }
}

LONG mark(bsdsocket::fd_set *set, int fd, short revents, short ready)
{
    if (!set || !(revents & ready)) return 0;
    FD_SET(fd, set);
    return 1;
}

}  // namespace

LONG WaitSelect(LONG nfds, bsdsocket::fd_set *readfds, bsdsocket::fd_set *writefds, bsdsocket::fd_set *exceptfds,
                struct timeval *timeout, ULONG *signals)
{
    if (nfds < 0 || (timeout && (timeout->tv_sec < 0 || timeout->tv_usec < 0))) {
        if (signals) *signals = 0;
        SetErrno(EINVAL);
        return -1;
    }
    build_poll_set(nfds, readfds, writefds, exceptfds);

    Clock::time_point deadline = Clock::now();
    if (timeout)
        // Clamped far below where the clock's count would overflow.
        deadline += std::chrono::seconds(std::min<long long>(timeout->tv_sec, 100000000LL)) +
                    std::chrono::microseconds(timeout->tv_usec);
    int ready = wait_until(signals, timeout != nullptr, deadline);
    if (ready < 0) {
        SetErrno(errno);
        return -1;
    }
    for (const pollfd &p : t_poll_set) {
        if (p.revents & POLLNVAL) {
            SetErrno(EBADF);
            return -1;
        }
    }

    // Only asked-for descriptors are in the poll set, so each set's bits
    // can be rebuilt from the results alone.
    if (readfds) FD_ZERO(readfds);
    if (writefds) FD_ZERO(writefds);
    if (exceptfds) FD_ZERO(exceptfds);
    LONG count = 0;
    for (const pollfd &p : t_poll_set) {
        if (!p.revents) continue;
        if (p.events & POLLIN) count += mark(readfds, p.fd, p.revents, READ_READY);
        if (p.events & POLLOUT) count += mark(writefds, p.fd, p.revents, WRITE_READY);
        if (p.events & POLLPRI) count += mark(exceptfds, p.fd, p.revents, EXCEPT_READY);
    }
    return count;
}
