#include "net/GUIRequest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"

namespace {

// The header has to stay the first member, because the tests cast between GUIRequest and
// TestRequest pointers.
struct TestRequest {
    GUIRequest header;
    ULONG answer;
};

// Waits at most ms for one of mask in the calling task; returns what came.
ULONG wait_for(ULONG mask, int ms)
{
    // The variable carries the mask in and the signals that came out, so a result of 0 means that
    // none came in time.
    ULONG signals = mask;
    Exec_WaitSignalsAndFds(&signals, nullptr, 0, ms);
    return signals;
}

// A window stand-in: keeps what it is given, answers when told.
struct FakeWindows {
    // Requests taken but not yet answered. Each is owed one reply, so a test that replies by
    // itself must empty the list, or TearDown would reply again.
    std::vector<GUIRequest *> open;
    int rejectRuns = 0;
    bool refuse = false;
    bool answerAtOnce = false;
    ULONG answer = 0;
};

// TRUE means that the request was taken over, whether it is answered now or later. FALSE leaves it
// to the serve, which replies it with its answer field unchanged.
BOOL fake_open(GUIRequest *request, APTR userData)
{
    auto *windows = static_cast<FakeWindows *>(userData);
    if (windows->refuse)
        return FALSE;
    if (windows->answerAtOnce) {
        reinterpret_cast<TestRequest *>(request)->answer = windows->answer;
        // The request is not put on the list here: once replied it belongs to the asker, who may
        // release it at once.
        GUIRequest_Reply(request);
        return TRUE;
    }
    windows->open.push_back(request);
    return TRUE;
}

void fake_reject(APTR userData)
{
    auto *windows = static_cast<FakeWindows *>(userData);
    // Counted even when nothing is open, so tests can tell that a serve called the handler.
    windows->rejectRuns++;
    // The loop advances only when nothing is removed, because erase already returns the next
    // entry.
    for (auto it = windows->open.begin(); it != windows->open.end();) {
        if (GUIRequest_HasGivenUp(*it)) {
            GUIRequest_Reply(*it);
            it = windows->open.erase(it);
        } else {
            ++it;
        }
    }
}

class GUIRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GUIRequest_Init());
        GUIRequestHandler handler{fake_open, fake_reject, &windows};
        GUIRequest_SetHandler(GUIREQUEST_COOKIE, &handler);
        // Clears a signal left by an earlier test, which would otherwise end the first wait before
        // anything was posted.
        CheckSignal(GUIRequest_SignalMask());
    }
    void TearDown() override
    {
        // Requests in the list have left the queue that clean-up answers, so they are replied
        // here, while the port still exists.
        for (GUIRequest *request : windows.open)
            GUIRequest_Reply(request);
        GUIRequest_Cleanup();
    }
    FakeWindows windows;
};

TestRequest *new_request(ULONG kind = GUIREQUEST_COOKIE)
{
    return reinterpret_cast<TestRequest *>(GUIRequest_New(kind, sizeof(TestRequest)));
}

TEST_F(GUIRequestTest, PostedFromAnotherTaskIsAnsweredByTheMainTask)
{
    std::atomic<LONG> seen{-1};
    std::atomic<ULONG> answer{0};
    std::thread asker([&] {
        TestRequest *request = new_request();
        ASSERT_NE(request, nullptr);
        // FindTask(nullptr) is evaluated in the asker's thread, so the reply signals the asker and
        // not the main task.
        ASSERT_TRUE(GUIRequest_Post(&request->header, FindTask(nullptr), SIGBREAKF_CTRL_F));
        // The asynchronous form: other work could go on here.
        if (wait_for(SIGBREAKF_CTRL_F, 10000) & SIGBREAKF_CTRL_F) {
            seen = GUIRequest_Poll(&request->header);
            answer = request->answer;
        }
        GUIRequest_Release(&request->header);
    });
    ASSERT_TRUE(wait_for(GUIRequest_SignalMask(), 10000) & GUIRequest_SignalMask());
    GUIRequest_Serve();
    ASSERT_EQ(windows.open.size(), 1u);
    // The answer must be written before the reply: after it the asker may read the record and
    // release it.
    reinterpret_cast<TestRequest *>(windows.open[0])->answer = 42;
    GUIRequest_Reply(windows.open[0]);
    windows.open.clear();
    asker.join();
    EXPECT_EQ(seen.load(), GUIREQUEST_ANSWERED);
    EXPECT_EQ(answer.load(), 42u);
}

TEST_F(GUIRequestTest, SynchronousAskGetsTheReply)
{
    windows.answerAtOnce = true;
    windows.answer = 7;
    std::atomic<int> result{-1};
    std::atomic<ULONG> answer{0};
    std::thread asker([&] {
        TestRequest *request = new_request();
        result = GUIRequest_Ask(&request->header, SIGBREAKF_CTRL_C);
        answer = request->answer;
        GUIRequest_Release(&request->header);
    });
    // The asker blocks inside its call, so this thread has to keep serving. The loop ends when
    // result leaves its start value -1, or after 100 rounds of at most 100 ms, about 10 seconds.
    for (int round = 0; round < 100 && result < 0; round++) {
        wait_for(GUIRequest_SignalMask(), 100);
        GUIRequest_Serve();
    }
    asker.join();
    EXPECT_EQ(result.load(), TRUE);
    EXPECT_EQ(answer.load(), 7u);
}

TEST_F(GUIRequestTest, GivingUpBeforeTheServeDropsTheRequestUnseen)
{
    TestRequest *request = new_request();
    ASSERT_TRUE(GUIRequest_Post(&request->header, nullptr, 0));
    // FALSE says that no answer had come before the give-up.
    EXPECT_FALSE(GUIRequest_GiveUp(&request->header));
    EXPECT_EQ(GUIRequest_Poll(&request->header), GUIREQUEST_DROPPED);
    GUIRequest_Release(&request->header);  // the port still holds it
    // The post has signalled the main task although the request was dropped since, so the serve
    // still runs and can clear it away.
    EXPECT_TRUE(CheckSignal(GUIRequest_SignalMask()) & GUIRequest_SignalMask());
    GUIRequest_Serve();
    EXPECT_TRUE(windows.open.empty());
    // Freed by the serve; LeakSanitizer checks that nothing is left.
}

TEST_F(GUIRequestTest, AskerBreakingOffWhileTheWindowIsOpenIsNeverReplied)
{
    std::atomic<Task *> askerTask{nullptr};
    std::atomic<int> result{-1};
    std::thread asker([&] {
        // Stored before the request is posted, so it is set by the time a window is open and can
        // be signalled.
        askerTask = FindTask(nullptr);
        TestRequest *request = new_request();
        result = GUIRequest_Ask(&request->header, SIGBREAKF_CTRL_C);
        // Its reply port is gone now; the main task still holds the record.
        GUIRequest_Release(&request->header);
    });
    for (int round = 0; round < 100 && windows.open.empty(); round++) {
        wait_for(GUIRequest_SignalMask(), 100);
        GUIRequest_Serve();
    }
    ASSERT_EQ(windows.open.size(), 1u);
    // The pointer stays valid after the asker's release, since the main side has not replied yet.
    GUIRequest *held = windows.open[0];
    Signal(askerTask, SIGBREAKF_CTRL_C);
    asker.join();
    EXPECT_EQ(result.load(), FALSE);
    EXPECT_TRUE(GUIRequest_HasGivenUp(held));
    // The give-up signalled the main task; the serve closes the window, and
    // the late answer goes nowhere and frees the record.
    ASSERT_TRUE(wait_for(GUIRequest_SignalMask(), 10000) & GUIRequest_SignalMask());
    // The serves of the loop above may already have run the reject function, so only the increase
    // counts.
    int runs = windows.rejectRuns;
    GUIRequest_Serve();
    EXPECT_EQ(windows.rejectRuns, runs + 1);
    EXPECT_TRUE(windows.open.empty());
}

TEST_F(GUIRequestTest, ReplyAfterGiveUpDoesNotWakeTheAsker)
{
    // One thread plays both sides here, so the order of give-up, release and reply is fixed.
    TestRequest *request = new_request();
    ASSERT_TRUE(GUIRequest_Post(&request->header, FindTask(nullptr), SIGBREAKF_CTRL_F));
    CheckSignal(GUIRequest_SignalMask());
    GUIRequest_Serve();
    ASSERT_EQ(windows.open.size(), 1u);
    EXPECT_FALSE(GUIRequest_GiveUp(&request->header));
    GUIRequest_Release(&request->header);
    // Cleared just before the reply, so that the last check can only see a signal sent by the
    // reply itself.
    CheckSignal(SIGBREAKF_CTRL_F);
    GUIRequest_Reply(windows.open[0]);
    windows.open.clear();
    EXPECT_EQ(CheckSignal(SIGBREAKF_CTRL_F), 0u);
}

TEST_F(GUIRequestTest, GiveUpAfterTheAnswerKeepsTheAnswer)
{
    TestRequest *request = new_request();
    ASSERT_TRUE(GUIRequest_Post(&request->header, nullptr, 0));
    GUIRequest_Serve();
    ASSERT_EQ(windows.open.size(), 1u);
    EXPECT_EQ(GUIRequest_Poll(&request->header), GUIREQUEST_PENDING);
    reinterpret_cast<TestRequest *>(windows.open[0])->answer = 3;
    GUIRequest_Reply(windows.open[0]);
    windows.open.clear();
    // TRUE says that the answer was there first. The request then stays answered, and its record
    // can be read until the release.
    EXPECT_TRUE(GUIRequest_GiveUp(&request->header));
    EXPECT_EQ(GUIRequest_Poll(&request->header), GUIREQUEST_ANSWERED);
    EXPECT_EQ(request->answer, 3u);
    GUIRequest_Release(&request->header);
}

TEST_F(GUIRequestTest, RequestsWithoutWindowAreRepliedAsLeft)
{
    struct Case {
        ULONG kind;
        bool refuse;
    } cases[] = {{GUIREQUEST_CERTIFICATE, false}, {GUIREQUEST_COOKIE, true}, {99, false}};
    for (const Case &c : cases) {
        windows.refuse = c.refuse;
        TestRequest *request = new_request(c.kind);
        request->answer = 5;
        ASSERT_TRUE(GUIRequest_Post(&request->header, nullptr, 0));
        GUIRequest_Serve();
        EXPECT_EQ(GUIRequest_Poll(&request->header), GUIREQUEST_ANSWERED) << c.kind;
        EXPECT_EQ(request->answer, 5u);
        EXPECT_TRUE(windows.open.empty());
        GUIRequest_Release(&request->header);
    }
}

TEST_F(GUIRequestTest, PostingTwiceOrTooSmallFails)
{
    EXPECT_EQ(GUIRequest_New(GUIREQUEST_COOKIE, sizeof(GUIRequest) - 1), nullptr);
    TestRequest *request = new_request();
    ASSERT_TRUE(GUIRequest_Post(&request->header, nullptr, 0));
    // The failed second post leaves the first one standing.
    EXPECT_FALSE(GUIRequest_Post(&request->header, nullptr, 0));
    GUIRequest_Release(&request->header);
    // Clean-up replies what is still queued.
}

TEST_F(GUIRequestTest, ManyAskersAtOnceAreAllAnsweredOrDropped)
{
    constexpr int kAskers = 6;
    constexpr int kEach = 40;
    windows.answerAtOnce = true;
    windows.answer = 9;
    std::atomic<int> answered{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> askers;
    for (int a = 0; a < kAskers; a++) {
        askers.emplace_back([&, a] {
            for (int n = 0; n < kEach; n++) {
                // A reply that came before a give-up in the previous round may have left its
                // signal set, which would end the next wait too early.
                CheckSignal(SIGBREAKF_CTRL_F);
                TestRequest *request = new_request();
                if (!GUIRequest_Post(&request->header, FindTask(nullptr), SIGBREAKF_CTRL_F)) {
                    // A request that could not be posted still belongs to the asker and must be
                    // released.
                    GUIRequest_Release(&request->header);
                    continue;
                }
                // Every third asker gives up at once; the others wait a while.
                if ((a + n) % 3 == 0 || !(wait_for(SIGBREAKF_CTRL_F, 5000) & SIGBREAKF_CTRL_F))
                    GUIRequest_GiveUp(&request->header);
                // The state decides and not the path taken, because an answer may have arrived
                // before the give-up. As (a + n) % 3 is 0 for two of the six askers in each round,
                // 80 of the 240 requests are given up at once.
                if (GUIRequest_Poll(&request->header) == GUIREQUEST_ANSWERED && request->answer == 9)
                    answered++;
                GUIRequest_Release(&request->header);
            }
            finished++;
        });
    }
    // Ends as soon as all six askers have finished; the bound is 20000 rounds of at most 10 ms,
    // about 200 seconds.
    for (int round = 0; round < 20000 && finished < kAskers; round++) {
        wait_for(GUIRequest_SignalMask(), 10);
        GUIRequest_Serve();
    }
    for (std::thread &t : askers)
        t.join();
    EXPECT_EQ(finished.load(), kAskers);
    // Answers to askers that gave up at once may still count; none is lost
    // or doubled (the sanitizers watch the rest).
    EXPECT_GT(answered.load(), 0);
    EXPECT_LE(answered.load(), kAskers * kEach);
}

// Uses no fixture, because its first half needs a state without a port.
TEST(GUIRequestPort, PostWithoutPortFailsAndCleanupAnswersTheQueue)
{
    GUIRequest *request = GUIRequest_New(GUIREQUEST_COOKIE, sizeof(TestRequest));
    EXPECT_FALSE(GUIRequest_Post(request, nullptr, 0));
    // A post that fails leaves the request dropped, so a poll does not show it as pending for
    // ever.
    EXPECT_EQ(GUIRequest_Poll(request), GUIREQUEST_DROPPED);
    GUIRequest_Release(request);

    ASSERT_TRUE(GUIRequest_Init());
    request = GUIRequest_New(GUIREQUEST_COOKIE, sizeof(TestRequest));
    ASSERT_TRUE(GUIRequest_Post(request, nullptr, 0));
    GUIRequest_Cleanup();
    // Clean-up replies the queued request without any handler, and its record outlives the port
    // until the asker releases it.
    EXPECT_EQ(GUIRequest_Poll(request), GUIREQUEST_ANSWERED);
    EXPECT_EQ(GUIRequest_SignalMask(), 0u);
    GUIRequest_Release(request);
}

}  // namespace
