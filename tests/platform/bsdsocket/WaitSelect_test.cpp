// WaitSelect: waking on data, on signals from another task, on the
// time-out; descriptor sets of any size; interrupted waits; bad descriptors.

#include "platform/bsdsocket/WaitSelect.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>

#include "platform/bsdsocket/BsdSocket.h"
#include "platform/exec/MsgPort.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"
#include "tests/platform/bsdsocket/SocketTestSupport.h"
#include "tests/platform/exec/ExecTestSupport.h"

using sockettest::Listener;
using sockettest::Pair;
using Clock = std::chrono::steady_clock;

namespace {

// Exercises a wait that watches descriptor sets and task signals at once under one time limit.
// WaitSelect overwrites its sets and signal mask with what it found, so callers fill them again
// before each wait. The return value counts ready entries over the sets, and 0 covers both a
// time-out and a wake by signal, which the returned mask tells apart. Tests of waking start a
// second thread that holds its event back until the waiter's thread id is reported asleep. That
// thread is joined before the checks that follow the wait.
long elapsed_ms(Clock::time_point since)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Changed inside a signal handler while a wait is going on, hence an atomic and not a plain int.
std::atomic<int> g_interrupts{0};

// Counting is all it does. Its main use is to be installed, so that SIGUSR1 interrupts the system
// call and does not end the process.
void on_interrupt(int)
{
    g_interrupts.fetch_add(1);
}

}  // namespace

TEST(WaitSelectSets, HoldAnyDescriptorNumber)
{
    bsdsocket::fd_set set;
    FD_ZERO(&set);
    // The numbers sit on both sides of 64 and 1024, where a set made of words or of fixed size
    // would go wrong, and go far beyond.
    const LONG numbers[] = {0, 1, 63, 64, 65, 1023, 1024, 1025, 5000, 70000};
    for (LONG n : numbers) EXPECT_FALSE(FD_ISSET(n, &set)) << n;
    for (LONG n : numbers) FD_SET(n, &set);
    for (LONG n : numbers) EXPECT_TRUE(FD_ISSET(n, &set)) << n;
    // Unset neighbours such as 4999 beside 5000 must stay clear, which shows that numbers do not
    // share a bit.
    EXPECT_FALSE(FD_ISSET(2, &set));
    EXPECT_FALSE(FD_ISSET(4999, &set));
    EXPECT_FALSE(FD_ISSET(70001, &set));
    FD_CLR(64, &set);
    FD_CLR(123456, &set);  // beyond the set: nothing happens
    EXPECT_FALSE(FD_ISSET(64, &set));
    EXPECT_TRUE(FD_ISSET(63, &set));
    EXPECT_TRUE(FD_ISSET(65, &set));
    // A negative number is ignored and does not touch memory before the set.
    FD_SET(-1, &set);
    EXPECT_FALSE(FD_ISSET(-1, &set));
    // Clearing has to reach the high numbers too, after the set has held 70000.
    FD_ZERO(&set);
    for (LONG n : numbers) EXPECT_FALSE(FD_ISSET(n, &set)) << n;
}

TEST(WaitSelect, WakesWhenDataArrives)
{
    Listener listener;
    Pair pair(listener);
    ASSERT_TRUE(pair.ok());
    // Taken on the test's own thread before the sender starts; inside the lambda gettid would name
    // the sender.
    pid_t waiter = gettid();
    std::thread sender([&pair, waiter] {
        EXPECT_TRUE(exectest::WhenAsleep(waiter));
        (void)bsdsocket::send(pair.client, "data", 4, 0);
    });
    bsdsocket::fd_set readable, writable;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_SET(pair.server, &readable);
    timeval limit = sockettest::seconds(20);
    // On entry the mask lists the signals to wait for and on return the ones that came. Data
    // caused this wake, so it ends as 0.
    ULONG signals = SIGBREAKF_CTRL_C;
    LONG ready = WaitSelect(pair.server + 1, &readable, &writable, nullptr, &limit, &signals);
    sender.join();
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(FD_ISSET(pair.server, &readable));
    EXPECT_EQ(signals, 0u);
}

TEST(WaitSelect, ReportsReadAndWriteReadinessSeparately)
{
    Listener listener;
    Pair pair(listener);
    ASSERT_TRUE(pair.ok());
    ASSERT_EQ(bsdsocket::send(pair.server, "x", 1, 0), 1);
    bsdsocket::fd_set readable, writable;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_SET(pair.client, &readable);
    FD_SET(pair.client, &writable);
    FD_SET(pair.server, &readable);  // nothing to read here: must be dropped from the set
    // One number range serves both ends, so it must lie above the higher of the two.
    LONG nfds = std::max(pair.client, pair.server) + 1;
    timeval limit = sockettest::seconds(20);
    // The byte may need a moment to arrive; the writable client is ready at once.
    LONG ready = 0;
    // Each pass fills the sets again because the last wait dropped what was not ready. The target
    // is 2, since the client counts once as readable and once as writable.
    for (int i = 0; i < 100 && ready < 2; ++i) {
        FD_SET(pair.client, &readable);
        FD_SET(pair.server, &readable);
        FD_SET(pair.client, &writable);
        ready = WaitSelect(nfds, &readable, &writable, nullptr, &limit, nullptr);
        if (ready < 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(ready, 2);
    EXPECT_TRUE(FD_ISSET(pair.client, &readable));
    EXPECT_TRUE(FD_ISSET(pair.client, &writable));
    EXPECT_FALSE(FD_ISSET(pair.server, &readable));
}

TEST(WaitSelect, WakesOnASignalFromAnotherTask)
{
    Listener listener;
    Pair pair(listener);
    ASSERT_TRUE(pair.ok());
    // FindTask(nullptr) gives the calling task, so it is fetched here and handed to the other
    // thread.
    Task *self = FindTask(nullptr);
    (void)CheckSignal(SIGBREAKF_ALL);
    pid_t waiter = gettid();
    std::thread other([self, waiter] {
        EXPECT_TRUE(exectest::WhenAsleep(waiter));
        // One signal is in the waiter's mask and one is not: with C and D waited for, D is
        // returned and F stays pending.
        Signal(self, SIGBREAKF_CTRL_D | SIGBREAKF_CTRL_F);
    });
    bsdsocket::fd_set readable;
    FD_ZERO(&readable);
    FD_SET(pair.server, &readable);
    timeval limit = sockettest::seconds(20);
    ULONG signals = SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_D;
    LONG ready = WaitSelect(pair.server + 1, &readable, nullptr, nullptr, &limit, &signals);
    other.join();
    // No socket is ready, so the count is 0 as on a time-out; the returned mask gives the reason.
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(signals, SIGBREAKF_CTRL_D);
    EXPECT_FALSE(FD_ISSET(pair.server, &readable));
    // The signal outside the mask stays with the task.
    EXPECT_EQ(CheckSignal(SIGBREAKF_ALL), SIGBREAKF_CTRL_F);
}

TEST(WaitSelect, WakesForAMessageAtAPortOfTheTask)
{
    // The network server waits so for its request port beside its sockets.
    Listener listener;
    Pair pair(listener);
    ASSERT_TRUE(pair.ok());
    MsgPort *port = CreateMsgPort();
    ASSERT_NE(port, nullptr);
    // The port links the message itself, so it has to live until GetMsg has taken it off again.
    Message message = {};
    pid_t waiter = gettid();
    std::thread client([port, &message, waiter] {
        EXPECT_TRUE(exectest::WhenAsleep(waiter));
        PutMsg(port, &message);
    });
    bsdsocket::fd_set readable;
    FD_ZERO(&readable);
    FD_SET(pair.server, &readable);
    timeval limit = sockettest::seconds(20);
    // mp_SigBit is a bit number while the mask needs the bit itself, so bit 5 would become 0x20.
    const ULONG port_signal = 1u << port->mp_SigBit;
    ULONG signals = port_signal | SIGBREAKF_CTRL_C;
    LONG ready = WaitSelect(pair.server + 1, &readable, nullptr, nullptr, &limit, &signals);
    client.join();
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(signals, port_signal);
    // The wait consumes the signal but not the message, which is still queued at the port.
    EXPECT_EQ(GetMsg(port), &message);
    DeleteMsgPort(port);
}

TEST(WaitSelect, SignalAlreadySetStillReportsReadySockets)
{
    Listener listener;
    Pair pair(listener);
    ASSERT_TRUE(pair.ok());
    ASSERT_EQ(bsdsocket::send(pair.client, "x", 1, 0), 1);
    bsdsocket::fd_set readable;
    timeval limit = sockettest::seconds(20);
    for (int i = 0; i < 100; ++i) {  // until the byte has arrived
        FD_ZERO(&readable);
        FD_SET(pair.server, &readable);
        if (WaitSelect(pair.server + 1, &readable, nullptr, nullptr, &limit, nullptr) == 1) break;
    }
    // Set before the wait begins, so WaitSelect finds it pending and has no reason to sleep.
    Signal(FindTask(nullptr), SIGBREAKF_CTRL_E);
    FD_ZERO(&readable);
    FD_SET(pair.server, &readable);
    ULONG signals = SIGBREAKF_CTRL_E;
    // A pending signal must not hide the ready socket: the count and the mask each report their
    // own event.
    EXPECT_EQ(WaitSelect(pair.server + 1, &readable, nullptr, nullptr, &limit, &signals), 1);
    EXPECT_EQ(signals, SIGBREAKF_CTRL_E);
    EXPECT_TRUE(FD_ISSET(pair.server, &readable));
}

TEST(WaitSelect, TimeOutReturnsZeroWithEmptySets)
{
    Listener listener;
    Pair pair(listener);
    ASSERT_TRUE(pair.ok());
    bsdsocket::fd_set readable;
    FD_ZERO(&readable);
    FD_SET(pair.server, &readable);
    // 120000 microseconds are the 120 ms checked below.
    timeval limit = {0, 120000};
    ULONG signals = SIGBREAKF_CTRL_C;
    Clock::time_point start = Clock::now();
    EXPECT_EQ(WaitSelect(pair.server + 1, &readable, nullptr, nullptr, &limit, &signals), 0);
    EXPECT_GE(elapsed_ms(start), 120);  // not cut short
    EXPECT_FALSE(FD_ISSET(pair.server, &readable));
    EXPECT_EQ(signals, 0u);

    // No descriptors at all: a plain timed wait.
    timeval zero = {0, 0};
    // With no sets and a zero limit the call returns at once, and null is accepted for every
    // pointer but the limit.
    EXPECT_EQ(WaitSelect(0, nullptr, nullptr, nullptr, &zero, nullptr), 0);
}

TEST(WaitSelect, DescriptorsAboveFdSetsize)
{
    rlimit limit_files;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit_files), 0);
    const rlim_t wanted = 3000;
    // The soft limit must allow the numbers above 2500 used below. An unprivileged process can
    // raise it no further than the hard limit, and the new value stays for the rest of the
    // process.
    if (limit_files.rlim_cur < wanted) {
        ASSERT_GE(limit_files.rlim_max, wanted) << "the hard descriptor limit is too low for this test";
        rlimit raised = limit_files;
        raised.rlim_cur = wanted;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &raised), 0);
    }
    Listener listener;
    Pair pair(listener);
    ASSERT_TRUE(pair.ok());
    // Gives the lowest free number from 2000 up. The copy refers to the same connection, so both
    // copies are closed here while Pair closes the originals.
    LONG high_client = fcntl(pair.client, F_DUPFD_CLOEXEC, 2000);
    LONG high_server = fcntl(pair.server, F_DUPFD_CLOEXEC, 2500);
    ASSERT_GE(high_client, 2000);
    ASSERT_GE(high_server, 2500);

    ASSERT_EQ(bsdsocket::send(high_client, "big", 3, 0), 3);
    bsdsocket::fd_set readable;
    FD_ZERO(&readable);
    FD_SET(high_server, &readable);
    FD_SET(high_client, &readable);
    timeval limit = sockettest::seconds(20);
    // The bytes travel from client to server, so just one of the two descriptors becomes readable.
    EXPECT_EQ(WaitSelect(high_server + 1, &readable, nullptr, nullptr, &limit, nullptr), 1);
    EXPECT_TRUE(FD_ISSET(high_server, &readable));
    EXPECT_FALSE(FD_ISSET(high_client, &readable));
    LONG pending = 0;
    EXPECT_EQ(IoctlSocket(high_server, FIONREAD, reinterpret_cast<char *>(&pending)), 0);
    EXPECT_EQ(pending, 3);

    // nfds far above every descriptor costs nothing extra and changes nothing.
    FD_ZERO(&readable);
    FD_SET(high_server, &readable);
    // The three bytes are still unread, so the socket is ready at once. Work sized by nfds instead
    // of by the sets would show here.
    EXPECT_EQ(WaitSelect(0x7FFFFFFF, &readable, nullptr, nullptr, &limit, nullptr), 1);
    EXPECT_TRUE(FD_ISSET(high_server, &readable));

    // A descriptor at or above nfds is not looked at.
    FD_ZERO(&readable);
    FD_SET(high_server, &readable);
    timeval zero = {0, 0};
    // nfds is one past the last number looked at, so a descriptor equal to it is skipped. It
    // leaves the set although its data is still waiting.
    EXPECT_EQ(WaitSelect(high_server, &readable, nullptr, nullptr, &zero, nullptr), 0);
    EXPECT_FALSE(FD_ISSET(high_server, &readable));
    CloseSocket(high_client);
    CloseSocket(high_server);
}

TEST(WaitSelect, InterruptedWaitGoesOnForTheTimeLeft)
{
    // The previous action is kept in old and put back at the end of the test.
    struct sigaction action = {}, old = {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: poll fails with EINTR
    ASSERT_EQ(sigaction(SIGUSR1, &action, &old), 0);
    g_interrupts.store(0);

    Listener listener;
    Pair pair(listener);
    ASSERT_TRUE(pair.ok());
    // Used with pthread_kill so that the signal reaches the waiting thread and not some other one.
    pthread_t waiter = pthread_self();
    std::thread interrupter([waiter] {
        // The signals fall at about 40, 80 and 120 ms, well inside the 400 ms limit.
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            pthread_kill(waiter, SIGUSR1);
        }
    });
    bsdsocket::fd_set readable;
    FD_ZERO(&readable);
    FD_SET(pair.server, &readable);
    timeval limit = {0, 400000};
    ULONG signals = SIGBREAKF_CTRL_C;
    SetErrno(0);
    Clock::time_point start = Clock::now();
    LONG ready = WaitSelect(pair.server + 1, &readable, nullptr, nullptr, &limit, &signals);
    long waited = elapsed_ms(start);
    // The join comes before the old action is restored, since a late SIGUSR1 under the default
    // action would end the process.
    interrupter.join();
    sigaction(SIGUSR1, &old, nullptr);

    EXPECT_EQ(ready, 0);
    // The interruption is handled inside the wait, and EINTR must not reach the caller.
    EXPECT_EQ(Errno(), 0);
    EXPECT_EQ(signals, 0u);
    // At least one is enough: equal signals that are pending together may be delivered as one.
    EXPECT_GE(g_interrupts.load(), 1);
    EXPECT_GE(waited, 400);  // the interruptions did not shorten the wait
}

TEST(WaitSelect, ClosedDescriptorIsAnError)
{
    // A number nothing has open (a just-closed socket's number could be
    // taken again at once, e.g. by exec's first wake-up descriptor).
    (void)FindTask(nullptr);
    // fcntl fails on a number that is not open, so the search from 900 stops at the first free one
    // and gives up at 1000.
    LONG s = 900;
    while (s < 1000 && fcntl(s, F_GETFD) != -1) ++s;
    ASSERT_LT(s, 1000);
    bsdsocket::fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    timeval limit = sockettest::seconds(5);
    EXPECT_EQ(WaitSelect(s + 1, &readable, nullptr, nullptr, &limit, nullptr), -1);
    EXPECT_EQ(Errno(), EBADF);
    EXPECT_TRUE(FD_ISSET(s, &readable));  // sets left as they were

    // A negative time is an error of its own, neither a poll nor an endless wait.
    timeval negative = {-1, 0};
    EXPECT_EQ(WaitSelect(0, nullptr, nullptr, nullptr, &negative, nullptr), -1);
    EXPECT_EQ(Errno(), EINVAL);
}

TEST(WaitSelect, PeerCloseMakesTheSocketReadable)
{
    Listener listener;
    Pair pair(listener);
    ASSERT_TRUE(pair.ok());
    CloseSocket(pair.client);
    pair.client = -1;
    bsdsocket::fd_set readable;
    FD_ZERO(&readable);
    FD_SET(pair.server, &readable);
    timeval limit = sockettest::seconds(20);
    EXPECT_EQ(WaitSelect(pair.server + 1, &readable, nullptr, nullptr, &limit, nullptr), 1);
    char byte;
    // Readable with a result of 0 bytes is how the end of the stream shows.
    EXPECT_EQ(bsdsocket::recv(pair.server, &byte, 1, 0), 0);
}
