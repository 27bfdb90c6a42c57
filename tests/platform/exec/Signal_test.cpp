#include "platform/exec/Signal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "ExecTestSupport.h"

using exectest::Eventually;
using exectest::SleepsInPoll;
using exectest::WhenAsleep;
using exectest::WaitBounded;
using exectest::Watchdog;

namespace {

// Runs body on a thread of its own (a fresh task with a clean signal word).
template <typename Body>
void OnFreshTask(Body body)
{
    std::thread thread(body);
    thread.join();
}

TEST(AllocSignal, HandsOutEveryFreeBitOnceThenFails)
{
    OnFreshTask([] {
        // A fresh adopted task has its port's signal and the break signals.
        ULONG before = FindTask(nullptr)->tc_SigAlloc.load();
        EXPECT_EQ(before & SIGBREAKF_ALL, SIGBREAKF_ALL);
        std::vector<BYTE> bits;
        for (int i = 0; i < 40; ++i) {
            BYTE bit = AllocSignal(-1);
            if (bit < 0) break;
            bits.push_back(bit);
        }
        EXPECT_EQ(bits.size(), static_cast<size_t>(32 - __builtin_popcount(before)));
        for (size_t i = 1; i < bits.size(); ++i) EXPECT_LT(bits[i], bits[i - 1]) << "highest first";
        for (BYTE bit : bits) EXPECT_EQ((1u << bit) & SIGBREAKF_ALL, 0u);
        EXPECT_EQ(AllocSignal(-1), -1);
        FreeSignal(bits[3]);
        EXPECT_EQ(AllocSignal(-1), bits[3]) << "a freed bit is handed out again";
        for (BYTE bit : bits) FreeSignal(bit);
        EXPECT_EQ(FindTask(nullptr)->tc_SigAlloc.load(), before);
    });
}

TEST(AllocSignal, ByNumber)
{
    OnFreshTask([] {
        struct Case {
            LONG number;
            BYTE expected;
        } cases[] = {
            {20, 20},                  // free
            {20, -1},                  // now taken
            {SIGBREAKB_CTRL_C, -1},    // break signals are never handed out
            {SIGBREAKB_CTRL_F, -1},
            {32, -1},
            {-2, -1},
            {0, 0},
        };
        for (const Case &c : cases) EXPECT_EQ(AllocSignal(c.number), c.expected) << c.number;
        FreeSignal(SIGBREAKB_CTRL_C);  // ignored
        EXPECT_NE(FindTask(nullptr)->tc_SigAlloc.load() & SIGBREAKF_CTRL_C, 0u);
        FreeSignal(20);
        FreeSignal(0);
    });
}

TEST(AllocSignal, ClearsTheBitItHandsOut)
{
    OnFreshTask([] {
        SetSignal(0x00400000u, 0x00400000u);
        EXPECT_EQ(AllocSignal(22), 22);
        EXPECT_EQ(SetSignal(0, 0) & 0x00400000u, 0u);
        FreeSignal(22);
    });
}

TEST(SetSignal, ChangesOnlyTheMaskAndReturnsTheOldWord)
{
    OnFreshTask([] {
        SetSignal(0, ~0u);
        EXPECT_EQ(SetSignal(SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_D, SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_D), 0u);
        EXPECT_EQ(SetSignal(0, SIGBREAKF_CTRL_D), SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_D);
        EXPECT_EQ(CheckSignal(SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_F), SIGBREAKF_CTRL_C);
        EXPECT_EQ(CheckSignal(SIGBREAKF_CTRL_C), 0u) << "CheckSignal clears what it reports";
    });
}

TEST(Wait, ReturnsOnlyTheWaitedSignalsAndKeepsTheOthers)
{
    OnFreshTask([] {
        Signal(FindTask(nullptr), SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_E);
        EXPECT_EQ(Wait(SIGBREAKF_CTRL_E | SIGBREAKF_CTRL_F), SIGBREAKF_CTRL_E);
        EXPECT_EQ(CheckSignal(SIGBREAKF_ALL), SIGBREAKF_CTRL_C);
        EXPECT_EQ(Wait(0), 0u);
    });
}

// A signal sent before the Wait starts, and one sent while it sleeps, both
// end it; repeated so the moment of sending falls everywhere in the wait.
TEST(Wait, WakesOnSignalSentBeforeOrDuringTheWait)
{
    Task *waiter = nullptr;
    std::atomic<bool> ready{false};
    std::atomic<int> woken{0};
    constexpr int kRounds = 300;
    std::thread waiting([&] {
        waiter = FindTask(nullptr);
        ready.store(true);
        Watchdog watchdog(waiter, SIGBREAKF_CTRL_F, 20000);
        for (int i = 0; i < kRounds; ++i) {
            ULONG got = Wait(SIGBREAKF_CTRL_D | SIGBREAKF_CTRL_F);
            if (got & SIGBREAKF_CTRL_F) break;
            woken.fetch_add(1);
        }
    });
    ASSERT_TRUE(Eventually([&] { return ready.load(); }));
    for (int i = 0; i < kRounds; ++i) {
        ASSERT_TRUE(Eventually([&] { return woken.load() == i; })) << "round " << i;
        if (i % 3 == 1) std::this_thread::sleep_for(std::chrono::microseconds(200));
        Signal(waiter, SIGBREAKF_CTRL_D);
    }
    waiting.join();
    EXPECT_EQ(woken.load(), kRounds);
}

TEST(Wait, ManySendersNeverLoseTheLastSignal)
{
    Task *waiter = nullptr;
    std::atomic<bool> ready{false};
    std::atomic<bool> stop{false};
    std::atomic<long> sent{0};
    std::thread waiting([&] {
        waiter = FindTask(nullptr);
        ready.store(true);
        Watchdog watchdog(waiter, SIGBREAKF_CTRL_F, 20000);
        while (!stop.load()) {
            if (Wait(SIGBREAKF_CTRL_E | SIGBREAKF_CTRL_F) & SIGBREAKF_CTRL_F) break;
        }
    });
    ASSERT_TRUE(Eventually([&] { return ready.load(); }));
    std::vector<std::thread> senders;
    for (int s = 0; s < 4; ++s) {
        senders.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                Signal(waiter, SIGBREAKF_CTRL_E);
                sent.fetch_add(1);
            }
        });
    }
    for (std::thread &t : senders) t.join();
    stop.store(true);
    Signal(waiter, SIGBREAKF_CTRL_E);  // the last one must be seen
    waiting.join();
    EXPECT_EQ(sent.load(), 20000);
}

TEST(WaitFd, ReadyFileRaisesItsSignalInWait)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    OnFreshTask([&] {
        BYTE bit = AllocSignal(-1);
        ASSERT_GE(bit, 0);
        ULONG sig = 1u << bit;
        ASSERT_TRUE(Exec_AddWaitFd(pair[0], POLLIN, sig));
        pid_t waiter = gettid();
        std::thread writer([&] {
            EXPECT_TRUE(WhenAsleep(waiter));
            EXPECT_EQ(write(pair[1], "x", 1), 1);
        });
        Watchdog watchdog(FindTask(nullptr), SIGBREAKF_CTRL_F);
        EXPECT_EQ(Wait(sig | SIGBREAKF_CTRL_F), sig);
        writer.join();
        // Still unread, so the next wait sees it again at once.
        EXPECT_EQ(Wait(sig | SIGBREAKF_CTRL_F), sig);
        char c;
        ASSERT_EQ(read(pair[0], &c, 1), 1);
        // A wait for other signals does not watch the file.
        ASSERT_EQ(write(pair[1], "y", 1), 1);
        EXPECT_EQ(WaitBounded(SIGBREAKF_CTRL_D, 50), 0u);
        EXPECT_EQ(CheckSignal(sig), 0u);
        EXPECT_TRUE(Exec_RemWaitFd(pair[0]));
        EXPECT_FALSE(Exec_RemWaitFd(pair[0]));
        EXPECT_EQ(WaitBounded(sig, 50), 0u) << "a removed file is not watched";
        FreeSignal(bit);
    });
    EXPECT_FALSE(Exec_AddWaitFd(-1, POLLIN, 1u << 20));
    EXPECT_FALSE(Exec_AddWaitFd(pair[0], POLLIN, 0));
    close(pair[0]);
    close(pair[1]);
}

TEST(WaitSignalsAndFds, ReportsFilesSignalsAndTimeOut)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    OnFreshTask([&] {
        Task *self = FindTask(nullptr);
        pollfd fd{pair[0], POLLIN, 0};

        ULONG signals = SIGBREAKF_CTRL_C;
        EXPECT_EQ(Exec_WaitSignalsAndFds(&signals, &fd, 1, 30), 0);
        EXPECT_EQ(signals, 0u) << "time-out";

        ASSERT_EQ(write(pair[1], "x", 1), 1);
        signals = SIGBREAKF_CTRL_C;
        EXPECT_EQ(Exec_WaitSignalsAndFds(&signals, &fd, 1, 10000), 1);
        EXPECT_TRUE(fd.revents & POLLIN);
        EXPECT_EQ(signals, 0u);

        // Signal and ready file together: both reported in one return.
        Signal(self, SIGBREAKF_CTRL_C);
        signals = SIGBREAKF_CTRL_C;
        EXPECT_EQ(Exec_WaitSignalsAndFds(&signals, &fd, 1, 10000), 1);
        EXPECT_EQ(signals, SIGBREAKF_CTRL_C);

        char c;
        ASSERT_EQ(read(pair[0], &c, 1), 1);
        pid_t waiter = gettid();
        std::thread sender([self, waiter] {
            EXPECT_TRUE(WhenAsleep(waiter));
            Signal(self, SIGBREAKF_CTRL_C);
        });
        signals = SIGBREAKF_CTRL_C;
        EXPECT_EQ(Exec_WaitSignalsAndFds(&signals, &fd, 1, 10000), 0);
        EXPECT_EQ(signals, SIGBREAKF_CTRL_C);
        EXPECT_EQ(fd.revents, 0);
        sender.join();
    });
    close(pair[0]);
    close(pair[1]);
}

TEST(WaitProtocol, SignalBetweenPrepareAndFinishMakesTheEventfdReadable)
{
    OnFreshTask([] {
        Task *self = FindTask(nullptr);
        ASSERT_EQ(Exec_PrepareWait(SIGBREAKF_CTRL_D), 0u);
        std::thread sender([self] { Signal(self, SIGBREAKF_CTRL_D); });
        sender.join();
        pollfd fd{Task_WakeFd(nullptr), POLLIN, 0};
        EXPECT_EQ(poll(&fd, 1, 10000), 1);
        Exec_FinishWait();
        EXPECT_EQ(CheckSignal(SIGBREAKF_CTRL_D), SIGBREAKF_CTRL_D);
        fd.revents = 0;
        EXPECT_EQ(poll(&fd, 1, 0), 0) << "drained";
    });
}

// A break ends the main task's Wait with Ctrl-C whichever thread takes the
// signal: the main thread itself (its poll is interrupted), another thread
// (then only the eventfd wakes the main task) or whichever the system picks.
// Each signal is sent once the main thread is seen asleep in poll, the state
// of an idle program. (This also keeps the test clear of a fault of GCC 12's
// ThreadSanitizer runtime: it makes a thread's signal bookkeeping on that
// thread's first blocking call without guarding against a signal, and an
// asynchronous signal arriving meanwhile is lost.)
TEST(BreakHandler, SigintAndSigtermRaiseCtrlCInTheMainTask)
{
    ASSERT_EQ(static_cast<pid_t>(gettid()), getpid()) << "runs on the main thread";
    struct RestoreDefaults {
        ~RestoreDefaults()
        {
            struct sigaction dflt = {};
            dflt.sa_handler = SIG_DFL;
            sigaction(SIGINT, &dflt, nullptr);
            sigaction(SIGTERM, &dflt, nullptr);
        }
    } restore;
    Task *main = Exec_MainTask();
    ASSERT_EQ(FindTask(nullptr), main);
    ASSERT_TRUE(Exec_InstallBreakHandler());
    ASSERT_TRUE(Exec_InstallBreakHandler());
    // Another handler took SIGTERM meanwhile: installing again takes it back.
    signal(SIGTERM, SIG_IGN);
    ASSERT_TRUE(Exec_InstallBreakHandler());

    enum class To { MainThread, OtherThread, Process };
    const struct Case {
        int sig;
        To to;
        const char *what;
    } cases[] = {
        {SIGINT, To::MainThread, "SIGINT to the main thread"},
        {SIGINT, To::OtherThread, "SIGINT to another thread"},
        {SIGINT, To::Process, "SIGINT to the process"},
        {SIGTERM, To::MainThread, "SIGTERM to the main thread"},
        {SIGTERM, To::OtherThread, "SIGTERM to another thread"},
        {SIGTERM, To::Process, "SIGTERM to the process"},
    };
    const pthread_t main_thread = pthread_self();
    for (const Case &c : cases) {
        SetSignal(0, SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_F);
        std::atomic<bool> sent{false};
        std::atomic<bool> woken{false};
        std::thread raiser([&] {
            if (Eventually([] { return SleepsInPoll(getpid()); })) {
                switch (c.to) {
                case To::MainThread: pthread_kill(main_thread, c.sig); break;
                case To::OtherThread: raise(c.sig); break;  // this thread
                case To::Process: kill(getpid(), c.sig); break;
                }
                sent.store(true);
            }
            // A lost break must end the wait with Ctrl-F, not hang it.
            if (!sent.load() || !Eventually([&] { return woken.load(); })) Signal(main, SIGBREAKF_CTRL_F);
        });
        ULONG got = Wait(SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_F);
        woken.store(true);
        raiser.join();
        EXPECT_TRUE(sent.load()) << c.what << ": the main thread was never seen asleep in poll";
        EXPECT_EQ(got, SIGBREAKF_CTRL_C) << c.what;
    }
    SetSignal(0, SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_F);
}

}  // namespace
