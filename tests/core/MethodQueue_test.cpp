// The cross-task method queue: order, Forget, calls pushed by methods, the
// synchronous variant, closing while tasks push and wait, and a bounded
// stress run of four pushing threads against the dispatching main task.

#include "core/MethodQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/Object.h"

namespace {

// Checks the queue from outside by sending calls to a small recorder class and reading what ran
// and in what order. Worker threads push, the main task dispatches, and the recorder's dispatcher
// appends a row to g_calls for a record or answer call. The fixture opens the queue, makes three
// objects labelled 1 to 3 and zeroes the shared counters before a test, then closes the queue
// before it disposes of the objects. g_calls and its companions have no lock, so tests read them
// from the main task.
constexpr IPTR kRecord = 0x90510001;       // {kRecord, source, sequence}
constexpr IPTR kAnswer = 0x90510002;       // {kAnswer, n}: answers n + 1
constexpr IPTR kPushRecord = 0x90510003;   // {kPushRecord, sequence}: queues kRecord on itself
constexpr IPTR kExitQueue = 0x90510004;    // closes the queue from inside a dispatch
constexpr IPTR kForgetOther = 0x90510005;  // {kForgetOther, object}

// One row per recorded call. A kAnswer call has no source, so it is stored with source 0 and its n
// as the sequence.
struct Call {
    IPTR object;  // the target's label
    IPTR source;
    IPTR sequence;
};

struct Label {
    IPTR label;
};

// Touched only by methods, which run in the main task.
std::vector<Call> g_calls;
// Goes up once the queue has been closed, so that a kRecord running later can be told apart and
// counted.
bool g_queueClosed = false;
int g_callsAfterClose = 0;

IPTR recorder_dispatch(IClass *cl, Object *obj, Msg msg)
{
    // A message is an array of IPTR words with the method id in word 0, so the arguments start at
    // words[1].
    auto *words = reinterpret_cast<IPTR *>(msg);
    switch (msg->MethodID) {
    case kRecord:
        if (g_queueClosed)
            g_callsAfterClose++;
        g_calls.push_back({static_cast<Label *>(INST_DATA(cl, obj))->label, words[1], words[2]});
        return 1;
    case kAnswer:
        g_calls.push_back({static_cast<Label *>(INST_DATA(cl, obj))->label, 0, words[1]});
        return words[1] + 1;
    case kPushRecord:
        // Runs inside a dispatch, so the new call joins a queue that is being worked through. The
        // count of 3 covers the id and both arguments.
        MethodQueue_Push(obj, 3, kRecord, 0, words[1]);
        return 1;
    case kExitQueue:
        MethodQueue_Exit();
        // Set after MethodQueue_Exit has returned, so a record run by the closing itself would
        // show up in g_calls but not in g_callsAfterClose.
        g_queueClosed = true;
        return 1;
    case kForgetOther:
        MethodQueue_Forget(reinterpret_cast<Object *>(words[1]));
        return 1;
    default:
        // Creation and disposal also arrive here and must reach the root class, otherwise
        // NewObject would give no object.
        return DoSuperMethodA(cl, obj, msg);
    }
}

// Waits (bounded) for the Ctrl-E a push sends to the main task.
bool wait_for_push(int timeoutMs = 10000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // The mask goes in as the signals to wait for and comes back as those that arrived, so it
        // must be set again on each turn.
        ULONG signals = SIGBREAKF_CTRL_E;
        // Waits in slices of 50 ms, so the deadline is overrun by about one slice at most.
        Exec_WaitSignalsAndFds(&signals, nullptr, 0, 50);
        if (signals & SIGBREAKF_CTRL_E)
            return true;
    }
    return false;
}

class MethodQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_calls.clear();
        g_queueClosed = false;
        g_callsAfterClose = 0;
        // Clears a Ctrl-E left over from an earlier test, which would make wait_for_push return
        // before anything was pushed.
        CheckSignal(SIGBREAKF_CTRL_E);
        ASSERT_NE(MethodQueue_Init(), nullptr);
        cl_ = MakeClass(nullptr, ROOTCLASS, nullptr, sizeof(Label), 0);
        ASSERT_NE(cl_, nullptr);
        SetClassDispatcher(cl_, recorder_dispatch);
        for (IPTR i = 0; i < 3; i++)
            objects_[i] = make_object(i + 1);
    }

    void TearDown() override
    {
        // Several tests have closed the queue already, so this is often a second MethodQueue_Exit
        // in a row. It comes before the disposals so that no queued call can outlive its target.
        MethodQueue_Exit();
        for (Object *&obj : objects_) {
            DisposeObject(obj);
            obj = nullptr;
        }
        // A class with live instances cannot be freed, so this also shows that a test left no
        // object behind.
        EXPECT_TRUE(FreeClass(cl_));
    }

    // The label is written straight into the instance data, because the dispatcher has no
    // attribute for it. A test that makes a further object must dispose of it itself, as TearDown
    // knows just the three in objects_.
    Object *make_object(IPTR label)
    {
        Object *obj = NewObject(cl_, nullptr, TAG_DONE);
        static_cast<Label *>(INST_DATA(cl_, obj))->label = label;
        return obj;
    }

    IClass *cl_ = nullptr;
    Object *objects_[3] = {};
};

TEST_F(MethodQueueTest, ForgetDropsOnlyTheForgottenTargetsCallsAndKeepsTheOrder)
{
    Object *a = objects_[0], *b = objects_[1], *c = objects_[2];
    std::thread network([&] {
        MethodQueue_Push(a, 3, kRecord, 7, 1);
        MethodQueue_Push(b, 3, kRecord, 7, 2);
        MethodQueue_Push(c, 3, kRecord, 7, 3);
    });
    // Joining first makes sure that all three calls are queued before Forget looks for those to b.
    network.join();
    MethodQueue_Forget(b);
    MethodQueue_Dispatch();
    // Three calls were queued and the one to b dropped, which leaves labels 1 and 3 with sequences
    // 1 and 3.
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].object, 1u);
    EXPECT_EQ(g_calls[0].sequence, 1u);
    EXPECT_EQ(g_calls[1].object, 3u);
    EXPECT_EQ(g_calls[1].sequence, 3u);
    // Forget concerns queued calls only: a later push reaches b again.
    MethodQueue_Push(b, 3, kRecord, 7, 4);
    MethodQueue_Dispatch();
    ASSERT_EQ(g_calls.size(), 3u);
    EXPECT_EQ(g_calls[2].object, 2u);
}

TEST_F(MethodQueueTest, PushSignalsTheMainTaskWithCtrlE)
{
    std::thread worker([&] { MethodQueue_Push(objects_[0], 3, kRecord, 1, 1); });
    worker.join();
    // Nothing has been dispatched yet and SetUp cleared the signal, so it can only come from the
    // push.
    EXPECT_EQ(CheckSignal(SIGBREAKF_CTRL_E), SIGBREAKF_CTRL_E);
    MethodQueue_Dispatch();
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(MethodQueueTest, SynchronousPushInTheMainTaskRunsAtOnceWithoutQueueing)
{
    IPTR message[] = {kAnswer, 41};
    // The dispatcher's return value comes straight back: 41 + 1 = 42. A call that had been queued
    // as well would add a second row in the dispatch below.
    EXPECT_EQ(MethodQueue_PushSync(objects_[0], reinterpret_cast<Msg>(message)), 42u);
    ASSERT_EQ(g_calls.size(), 1u);
    MethodQueue_Dispatch();
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(MethodQueueTest, CallsPushedByAMethodRunInTheSameDispatchAfterThoseQueued)
{
    Object *a = objects_[0];
    MethodQueue_Push(a, 3, kRecord, 0, 1);
    // The queue holds record 1, this push and record 2. Running this one appends record 3 behind
    // record 2, so the rows read 1, 2, 3. The pushing call leaves no row itself.
    MethodQueue_Push(a, 2, kPushRecord, 3);
    MethodQueue_Push(a, 3, kRecord, 0, 2);
    MethodQueue_Dispatch();
    ASSERT_EQ(g_calls.size(), 3u);
    EXPECT_EQ(g_calls[0].sequence, 1u);
    EXPECT_EQ(g_calls[1].sequence, 2u);
    EXPECT_EQ(g_calls[2].sequence, 3u);
}

TEST_F(MethodQueueTest, SynchronousPushFromAnotherTaskGetsTheAnswerInArrivalOrder)
{
    Object *a = objects_[0];
    // A plain variable is enough, since it is read after join, which orders the worker's write
    // before the read.
    IPTR result = 0;
    std::thread worker([&] {
        MethodQueue_Push(a, 3, kRecord, 5, 1);
        IPTR message[] = {kAnswer, 99};
        result = MethodQueue_PushSync(a, reinterpret_cast<Msg>(message));
    });
    // Dispatch until the worker's synchronous call was answered (bounded).
    for (int turn = 0; turn < 200 && g_calls.size() < 2; turn++) {
        wait_for_push(50);
        MethodQueue_Dispatch();
    }
    worker.join();
    EXPECT_EQ(result, 100u);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].sequence, 1u);
    EXPECT_EQ(g_calls[1].sequence, 99u);
}

TEST_F(MethodQueueTest, SynchronousCallToAForgottenObjectAnswersNotRun)
{
    Object *a = objects_[0];
    std::atomic<IPTR> result{0};
    std::thread worker([&] {
        IPTR message[] = {kAnswer, 1};
        result = MethodQueue_PushSync(a, reinterpret_cast<Msg>(message));
    });
    // The signal tells that the worker's call is in the queue. Forgetting earlier would find
    // nothing to drop, and the call could still run.
    ASSERT_TRUE(wait_for_push());
    MethodQueue_Forget(a);
    MethodQueue_Dispatch();
    worker.join();
    EXPECT_EQ(result.load(), METHODQUEUE_NOT_RUN);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(MethodQueueTest, SynchronousPushWaitingWhenTheQueueClosesGetsMinusOne)
{
    std::atomic<IPTR> result{0};
    std::thread worker([&] {
        IPTR message[] = {kAnswer, 1};
        result = MethodQueue_PushSync(objects_[0], reinterpret_cast<Msg>(message));
    });
    ASSERT_TRUE(wait_for_push());
    // The closing has to wake the waiting worker with an answer, since no dispatch follows and the
    // join would otherwise hang.
    MethodQueue_Exit();
    worker.join();
    EXPECT_EQ(result.load(), METHODQUEUE_NOT_RUN);
    EXPECT_EQ(result.load(), IPTR(-1));
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(MethodQueueTest, AClosedQueueDropsPushesAndAnswersSynchronousPushesAtOnce)
{
    MethodQueue_Push(objects_[0], 3, kRecord, 0, 1);
    MethodQueue_Exit();
    MethodQueue_Push(objects_[0], 3, kRecord, 0, 2);
    IPTR message[] = {kAnswer, 1};
    EXPECT_EQ(MethodQueue_PushSync(objects_[0], reinterpret_cast<Msg>(message)), METHODQUEUE_NOT_RUN);
    // From another task a synchronous push normally waits for a dispatch. None comes before the
    // join, so the closed queue must answer by itself.
    IPTR fromWorker = 0;
    std::thread worker([&] { fromWorker = MethodQueue_PushSync(objects_[0], reinterpret_cast<Msg>(message)); });
    worker.join();
    EXPECT_EQ(fromWorker, METHODQUEUE_NOT_RUN);
    MethodQueue_Dispatch();
    EXPECT_TRUE(g_calls.empty());

    // Opening again starts from an empty queue.
    ASSERT_NE(MethodQueue_Init(), nullptr);
    MethodQueue_Push(objects_[0], 3, kRecord, 0, 3);
    // Sequence 1 was queued before the close and 2 pushed after it. Neither may come back once the
    // queue is opened again, so 3 stands alone.
    MethodQueue_Dispatch();
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].sequence, 3u);
}

TEST_F(MethodQueueTest, ClosingFromInsideADispatchRunsNothingMore)
{
    Object *a = objects_[0];
    MethodQueue_Push(a, 3, kRecord, 0, 1);
    // The count of 1 is the method id alone. The record behind this call is still queued when the
    // close happens, and must not run although the dispatch is under way.
    MethodQueue_Push(a, 1, kExitQueue);
    MethodQueue_Push(a, 3, kRecord, 0, 2);
    MethodQueue_Dispatch();
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_callsAfterClose, 0);
}

TEST_F(MethodQueueTest, ADisposedObjectIsForgottenByTheDisposeHook)
{
    // Its calls are queued on both sides of one to a living object, so dropping them must leave
    // the middle call alone. Any that stayed would be sent to a disposed object.
    Object *doomed = make_object(9);
    MethodQueue_Push(doomed, 3, kRecord, 0, 1);
    MethodQueue_Push(objects_[0], 3, kRecord, 0, 2);
    MethodQueue_Push(doomed, 3, kRecord, 0, 3);
    DisposeObject(doomed);
    MethodQueue_Dispatch();
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].sequence, 2u);
}

TEST_F(MethodQueueTest, AMethodMayForgetCallsQueuedBehindIt)
{
    // The forgetting happens while Dispatch is at work, so the record right behind this call must
    // vanish before its turn. Label 3 remains.
    MethodQueue_Push(objects_[0], 2, kForgetOther, objects_[1]);
    MethodQueue_Push(objects_[1], 3, kRecord, 0, 1);
    MethodQueue_Push(objects_[2], 3, kRecord, 0, 2);
    MethodQueue_Dispatch();
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].object, 3u);
}

TEST_F(MethodQueueTest, MalformedPushesAreDropped)
{
    // The words are valid, so each push below has a single thing wrong: a zero count, a negative
    // count, no object, no words.
    IPTR words[] = {kRecord, 0, 1};
    MethodQueue_PushA(objects_[0], 0, words);
    MethodQueue_PushA(objects_[0], -3, words);
    MethodQueue_PushA(nullptr, 3, words);
    MethodQueue_PushA(objects_[0], 3, nullptr);
    // A count past the words given is cut to them.
    MethodQueue_Push(objects_[0], 9, kRecord, 0, 2);
    MethodQueue_Dispatch();
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].sequence, 2u);
}

// Four threads push 25 000 calls each while the main task dispatches. The
// first half of each thread's calls also go to a second object that the
// main task forgets once every thread is past that half; then the threads
// push again while the main task closes the queue.
TEST_F(MethodQueueTest, FourThreadsPushingWhileTheMainTaskDispatches)
{
    constexpr int kThreads = 4;
    constexpr IPTR kCallsPerThread = 25000;
    Object *target = objects_[0];
    Object *forgotten = objects_[1];
    std::atomic<int> pastHalf{0};
    bool forgetCalled = false;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    auto in_time = [&] { return std::chrono::steady_clock::now() < deadline; };

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        threads.emplace_back([&, t] {
            for (IPTR i = 0; i < kCallsPerThread; i++) {
                MethodQueue_Push(target, 3, kRecord, IPTR(t), i);
                // The second object gets sequences 0 to 12499. The thread counts itself at 12500,
                // after its last push there, so once pastHalf is 4 no new call to that object can
                // appear.
                if (i < kCallsPerThread / 2)
                    MethodQueue_Push(forgotten, 3, kRecord, IPTR(t), i);
                else if (i == kCallsPerThread / 2)
                    pastHalf.fetch_add(1);
            }
        });
    }

    size_t targetCalls = 0;
    size_t forgottenAfter = 0;
    // Ends at 4 * 25000 = 100000 target calls. A thread counts itself in pastHalf before its later
    // pushes, so Forget has been called by the time that total is reached.
    while (targetCalls < kThreads * kCallsPerThread && in_time()) {
        ULONG signals = SIGBREAKF_CTRL_E;
        Exec_WaitSignalsAndFds(&signals, nullptr, 0, 20);
        size_t before = g_calls.size();
        MethodQueue_Dispatch();
        for (size_t i = before; i < g_calls.size(); i++) {
            if (g_calls[i].object == 1)
                targetCalls++;
            else if (forgetCalled)
                forgottenAfter++;
        }
        // Done after this turn's rows were sorted, so rows from before the Forget are not counted
        // as stray ones.
        if (!forgetCalled && pastHalf.load() == kThreads) {
            MethodQueue_Forget(forgotten);
            forgetCalled = true;
        }
    }
    // Joined before any assertion can leave the test, because destroying a thread that is still
    // joinable ends the program.
    for (std::thread &thread : threads)
        thread.join();
    MethodQueue_Dispatch();
    ASSERT_TRUE(in_time()) << "dispatching did not finish";
    EXPECT_TRUE(forgetCalled);
    EXPECT_EQ(forgottenAfter, 0u);

    // Every call to the target ran once, in order per thread.
    std::vector<IPTR> next(kThreads, 0);
    size_t total = 0;
    for (const Call &call : g_calls) {
        if (call.object != 1)
            continue;
        // Guards the index into next. The check after it then catches a lost, doubled or misplaced
        // call, since a thread's sequences must run 0, 1, 2 and so on.
        ASSERT_LT(call.source, IPTR(kThreads));
        ASSERT_EQ(call.sequence, next[call.source]) << "thread " << call.source;
        next[call.source]++;
        total++;
    }
    EXPECT_EQ(total, size_t(kThreads) * kCallsPerThread);

    // Closing while the threads push: nothing runs afterwards, no push or
    // synchronous push blocks.
    g_calls.clear();
    std::atomic<bool> stop{false};
    threads.clear();
    for (int t = 0; t < kThreads; t++) {
        threads.emplace_back([&, t] {
            for (IPTR i = 0; i < kCallsPerThread && !stop.load(); i++) {
                // Thread 0 makes every 64th push synchronous, at 0, 64, 128 and so on, so it may
                // be waiting for an answer when the close comes.
                if (t == 0 && i % 64 == 0) {
                    IPTR message[] = {kRecord, IPTR(t), i};
                    // Answered by a dispatch, or with -1 by the close.
                    (void)MethodQueue_PushSync(target, reinterpret_cast<Msg>(message));
                } else {
                    MethodQueue_Push(target, 3, kRecord, IPTR(t), i);
                }
            }
        });
    }
    while (g_calls.size() < 1000 && in_time()) {
        ULONG signals = SIGBREAKF_CTRL_E;
        Exec_WaitSignalsAndFds(&signals, nullptr, 0, 20);
        MethodQueue_Dispatch();
    }
    // Closed before the join: thread 0 may be blocked in a synchronous push that nobody would
    // dispatch any more.
    MethodQueue_Exit();
    g_queueClosed = true;
    stop = true;
    for (std::thread &thread : threads)
        thread.join();
    // Gives a call that slipped in around the close its chance to run, where the recorder would
    // count it.
    MethodQueue_Dispatch();
    EXPECT_EQ(g_callsAfterClose, 0);
    EXPECT_GE(g_calls.size(), 1000u);
}

}  // namespace
