/*
 * Checks a semaphore that one task may hold exclusively or several may share, with nested
 * requests. Since a request by the current holder nests, the tests ask from a second thread, a
 * different task, to learn what others would get. Queue and hold counts are read under the
 * semaphore's own mutex and also steer the threads: a test moves on when a count shows that a
 * thread is waiting or holding. The last case uses the semaphore as the only guard for two plain
 * counters.
 */
#include "platform/exec/SignalSemaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "ExecTestSupport.h"

using exectest::Eventually;

namespace {

// Reads the semaphore's fields under its lock (other threads may change them).
template <typename Read>
auto Peek(SignalSemaphore &s, Read read)
{
    // read runs with the mutex held, so it must only look at fields; a semaphore call inside it
    // could block on the same mutex. The result is copied before unlocking.
    pthread_mutex_lock(&s.ss_Lock);
    auto value = read(s);
    pthread_mutex_unlock(&s.ss_Lock);
    return value;
}

LONG QueueCount(SignalSemaphore &s) { return Peek(s, [](SignalSemaphore &x) { return x.ss_QueueCount; }); }
LONG SharedCount(SignalSemaphore &s) { return Peek(s, [](SignalSemaphore &x) { return x.ss_SharedCount; }); }

// Asks from another task, so the answer is not the caller's own nesting.
BOOL AttemptElsewhere(SignalSemaphore *s, bool shared)
{
    BOOL got = FALSE;
    std::thread other([&] {
        got = shared ? AttemptSemaphoreShared(s) : AttemptSemaphore(s);
        if (got) ReleaseSemaphore(s);
    });
    other.join();
    return got;
}

TEST(SignalSemaphore, OwnerNestsAndOthersWaitForTheLastRelease)
{
    SignalSemaphore s;
    InitSemaphore(&s);
    ObtainSemaphore(&s);
    ObtainSemaphore(&s);
    EXPECT_TRUE(AttemptSemaphore(&s));
    EXPECT_TRUE(AttemptSemaphoreShared(&s)) << "the owner's shared request nests";
    // Two ObtainSemaphore calls and two attempts make 4. Reading the fields without the lock works
    // here because no other thread is using the semaphore.
    EXPECT_EQ(s.ss_NestCount, 4);
    EXPECT_EQ(s.ss_Owner, FindTask(nullptr));
    for (int i = 0; i < 3; ++i) {
        ReleaseSemaphore(&s);
        EXPECT_FALSE(AttemptElsewhere(&s, false));
        EXPECT_FALSE(AttemptElsewhere(&s, true));
    }
    ReleaseSemaphore(&s);
    EXPECT_EQ(s.ss_Owner, nullptr);
    EXPECT_TRUE(AttemptElsewhere(&s, false));
    EXPECT_TRUE(AttemptElsewhere(&s, true));
}

TEST(SignalSemaphore, AttemptAnswersByState)
{
    struct Case {
        const char *state;
        std::function<void(SignalSemaphore *)> hold;  // run on a holder thread
        bool exclusive;
        bool shared;
    };
    const Case cases[] = {
        {"free", [](SignalSemaphore *) {}, true, true},
        {"held shared", [](SignalSemaphore *s) { ObtainSemaphoreShared(s); }, false, true},
        {"held exclusive", [](SignalSemaphore *s) { ObtainSemaphore(s); }, false, false},
        {"held shared twice", [](SignalSemaphore *s) { ObtainSemaphoreShared(s); ObtainSemaphoreShared(s); }, false, true},
    };
    for (const Case &c : cases) {
        SignalSemaphore s;
        InitSemaphore(&s);
        std::atomic<bool> holding{false};
        std::atomic<bool> done{false};
        std::thread holder([&] {
            c.hold(&s);
            holding.store(true);
            Eventually([&] { return done.load(); });
            Task *self = FindTask(nullptr);
            // The thread that obtained must also release. Looping until nothing is held fits the
            // free case as well as two shared holds. The test's own attempts are over by then, so
            // a shared count above zero is this thread's.
            while (Peek(s, [self](SignalSemaphore &x) { return x.ss_Owner == self || x.ss_SharedCount > 0; }))
                ReleaseSemaphore(&s);
        });
        ASSERT_TRUE(Eventually([&] { return holding.load(); }));
        EXPECT_EQ(AttemptElsewhere(&s, false) != FALSE, c.exclusive) << c.state;
        EXPECT_EQ(AttemptElsewhere(&s, true) != FALSE, c.shared) << c.state;
        done.store(true);
        holder.join();
        EXPECT_TRUE(AttemptElsewhere(&s, false)) << c.state << ": free again";
    }
}

TEST(SignalSemaphore, SharedHoldersOverlapAndExclusiveWaitsForAll)
{
    SignalSemaphore s;
    InitSemaphore(&s);
    std::atomic<int> inside{0};
    std::atomic<int> maxInside{0};
    std::atomic<bool> release{false};
    std::atomic<bool> writerIn{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            ObtainSemaphoreShared(&s);
            int now = inside.fetch_add(1) + 1;
            int seen = maxInside.load();
            // Raises the maximum without a lock. If another reader stores first, the failed
            // exchange reloads seen: with now 2 and 3 just stored, the loop ends and 3 stays.
            while (now > seen && !maxInside.compare_exchange_weak(seen, now)) {
            }
            Eventually([&] { return release.load(); });
            EXPECT_FALSE(writerIn.load());
            // Counted down before the release, or the writer could get in and still find a reader
            // counted.
            inside.fetch_sub(1);
            ReleaseSemaphore(&s);
        });
    }
    ASSERT_TRUE(Eventually([&] { return inside.load() == 3; })) << "three shared holders at once";
    std::thread writer([&] {
        ObtainSemaphore(&s);
        writerIn.store(true);
        EXPECT_EQ(inside.load(), 0);
        ReleaseSemaphore(&s);
    });
    // The attempt below means something only once the writer is queued; before that a shared
    // request would succeed.
    ASSERT_TRUE(Eventually([&] { return QueueCount(s) == 1; }));
    EXPECT_FALSE(AttemptElsewhere(&s, true)) << "a waiting writer stops new readers";
    release.store(true);
    for (std::thread &t : readers) t.join();
    writer.join();
    EXPECT_TRUE(writerIn.load());
    EXPECT_EQ(maxInside.load(), 3);
}

// A reader that asks again while a writer waits must get it at once, or
// reader and writer would wait for each other for ever.
TEST(SignalSemaphore, NestedSharedIsGrantedWhileExclusiveWaits)
{
    SignalSemaphore s;
    InitSemaphore(&s);
    std::atomic<bool> writerIn{false};
    std::atomic<bool> nested{false};
    std::thread reader([&] {
        ObtainSemaphoreShared(&s);
        // The two threads wait on each other's progress: the writer asks after one shared hold is
        // seen, and the reader asks again after the writer is queued. This forces the order the
        // case is about.
        Eventually([&] { return QueueCount(s) == 1; });
        ObtainSemaphoreShared(&s);
        nested.store(true);
        EXPECT_FALSE(writerIn.load());
        ReleaseSemaphore(&s);
        EXPECT_FALSE(writerIn.load());
        ReleaseSemaphore(&s);
    });
    std::thread writer([&] {
        Eventually([&] { return SharedCount(s) == 1; });
        ObtainSemaphore(&s);
        writerIn.store(true);
        ReleaseSemaphore(&s);
    });
    reader.join();
    writer.join();
    EXPECT_TRUE(nested.load());
    EXPECT_TRUE(writerIn.load());
}

TEST(SignalSemaphore, SoleSharedHolderMayAskForExclusive)
{
    SignalSemaphore s;
    InitSemaphore(&s);
    ObtainSemaphoreShared(&s);
    // The caller's own shared hold must not block it, or it would wait for itself.
    ObtainSemaphore(&s);
    EXPECT_EQ(s.ss_Owner, FindTask(nullptr));
    EXPECT_FALSE(AttemptElsewhere(&s, true));
    ReleaseSemaphore(&s);  // the exclusive hold goes first
    EXPECT_EQ(s.ss_Owner, nullptr);
    EXPECT_EQ(s.ss_SharedCount, 1);
    EXPECT_TRUE(AttemptElsewhere(&s, true));
    EXPECT_FALSE(AttemptElsewhere(&s, false));
    ReleaseSemaphore(&s);
    EXPECT_TRUE(AttemptElsewhere(&s, false));
}

// Writers change two fields that readers see only in step; a broken lock
// shows up as a torn pair (and as a data race under ThreadSanitizer).
TEST(SignalSemaphore, KeepsWritersApartUnderLoad)
{
    SignalSemaphore s;
    InitSemaphore(&s);
    // Not atomic, so the semaphore alone orders access to them.
    long a = 0, b = 0;
    std::atomic<int> torn{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                if (t % 2 == 0) {
                    ObtainSemaphore(&s);
                    ObtainSemaphore(&s);
                    ++a;
                    ++b;
                    ReleaseSemaphore(&s);
                    ReleaseSemaphore(&s);
                } else if (i % 2 == 0 ? AttemptSemaphoreShared(&s) : (ObtainSemaphoreShared(&s), TRUE)) {
                    // Readers alternate between an attempt, which may fail and skip the round, and
                    // a blocking request, whose comma expression yields TRUE.
                    if (a != b) torn.fetch_add(1);
                    ReleaseSemaphore(&s);
                }
            }
        });
    }
    for (std::thread &t : threads) t.join();
    EXPECT_EQ(torn.load(), 0);
    // Threads 0, 2 and 4 are the writers; a lost increment would leave less than 6000.
    EXPECT_EQ(a, 3 * 2000);
    EXPECT_EQ(b, a);
}

}  // namespace
