// The transfer status helpers: which displays get which calls, the progress
// texts (known and unknown length, large files, stalled), status texts that
// each display sees as sent even when many are queued before a dispatch,
// formatted texts of any length, lamps, and texts pushed from another task
// while the main task dispatches.

#include "net/TransferStatus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/MethodQueue.h"
#include "platform/exec/Signal.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/Object.h"

namespace {

// One method call as a display received it. Comparing whole vectors of these checks the receivers,
// the arguments and the order in one go.
struct Call {
    // The display's label, 0 to 5, instead of its pointer, so expected lists can be written as
    // constants.
    IPTR display;
    IPTR method;
    IPTR maximum;
    IPTR current;
    std::string text;  // as the display read it when the call ran
    bool operator==(const Call &) const = default;
};

struct Label {
    IPTR label;
};

std::vector<Call> g_calls;  // main task only (methods run there)

// Stands in for both gauges and status displays: it records the transfer methods and sends nothing
// on to the superclass for them. The text is copied into the record at once, because the sent one
// is released soon after the calls that carry it.
IPTR display_dispatch(IClass *cl, Object *obj, Msg msg)
{
    // Reads the message as a row of IPTR words: word 0 is the method and the arguments follow.
    // Progress has maximum, current and text in words 1 to 3.
    auto *words = reinterpret_cast<IPTR *>(msg);
    IPTR label = static_cast<Label *>(INST_DATA(cl, obj))->label;
    switch (msg->MethodID) {
    case MM_TransferGauge_Busy:
    case MM_TransferGauge_Idle:
        g_calls.push_back({label, msg->MethodID, 0, 0, ""});
        return 0;
    case MM_TransferGauge_Text:
    case MM_Browser_SetStatus:
        g_calls.push_back({label, msg->MethodID, 0, 0, reinterpret_cast<const char *>(words[1])});
        return 0;
    case MM_TransferGauge_Progress:
        g_calls.push_back({label, msg->MethodID, words[1], words[2], reinterpret_cast<const char *>(words[3])});
        return 0;
    default:
        // Creation and disposal also arrive here and must reach ROOTCLASS, or NewObject and
        // DisposeObject would not work.
        return DoSuperMethodA(cl, obj, msg);
    }
}

// The clock stands still at 100 seconds, so tc_StartTime alone decides the elapsed time: a start
// of 98 gives 2 seconds.
std::atomic<uint64_t> g_now{100};
uint64_t test_clock()
{
    return g_now.load();
}

std::vector<std::pair<LONG, LONG>> g_lamps;
void record_lamp(LONG slot, LONG state)
{
    g_lamps.emplace_back(slot, state);
}

// A connection with a fixed list of requests.
struct FakeConnection {
    std::vector<TransferRequestView> requests;
    TransferConnection view;

    // The view points back at this object, so a copied FakeConnection would still walk the
    // requests of the original. Use it in place.
    FakeConnection()
    {
        view.tc_Connection = this;
        // Visits closed requests too; leaving them out is the job of the helpers under test.
        view.tc_Walk = [](APTR connection, TransferVisit visit, APTR context) {
            for (const TransferRequestView &request : static_cast<FakeConnection *>(connection)->requests)
                visit(context, request);
        };
    }
};

class TransferStatusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_calls.clear();
        g_lamps.clear();
        g_now = 100;
        Transfer_SetClock(test_clock);
        ASSERT_NE(MethodQueue_Init(), nullptr);
        // The class has no public name, so objects are made through the class pointer. Each object
        // gets room for one Label.
        cl_ = MakeClass(nullptr, ROOTCLASS, nullptr, sizeof(Label), 0);
        ASSERT_NE(cl_, nullptr);
        SetClassDispatcher(cl_, display_dispatch);
        for (IPTR i = 0; i < 6; i++) {
            displays_[i] = NewObject(cl_, nullptr, TAG_DONE);
            static_cast<Label *>(INST_DATA(cl_, displays_[i]))->label = i;
        }
        ASSERT_TRUE(TransferStatus_Init());
    }
    void TearDown() override
    {
        // The order matters. Closing the queue first keeps calls still waiting from running on
        // displays that are about to go. The objects are disposed before the class, because
        // FreeClass fails while a class still has objects.
        MethodQueue_Exit();
        TransferStatus_Cleanup();
        EXPECT_EQ(TransferStatus_PendingTexts(), 0u);
        for (Object *&display : displays_) {
            DisposeObject(display);
            display = nullptr;
        }
        EXPECT_TRUE(FreeClass(cl_));
        // Clock and lamp function outlive a test, so they are put back here; the lamp test counts
        // on starting with no function.
        Transfer_SetClock(nullptr);
        Transfer_SetLampFunction(nullptr);
    }

    // Requests: open with gauge 0 and status 1; closed with gauge 2 and
    // status 3; open with status 4 only; open with gauge 5 only.
    void four_requests(FakeConnection &c)
    {
        // The fields are the closed flag, the gauge and the status display. Gauge calls should
        // reach 0 and 5 and status texts 1 and 4; a 2 or 3 in the record means that a closed
        // request was served.
        c.requests = {{FALSE, displays_[0], displays_[1]},
                      {TRUE, displays_[2], displays_[3]},
                      {FALSE, nullptr, displays_[4]},
                      {FALSE, displays_[5], nullptr}};
    }

    IClass *cl_ = nullptr;
    Object *displays_[6] = {};
};

TEST_F(TransferStatusTest, CallsGoToTheOpenRequestsDisplaysInListOrder)
{
    FakeConnection c;
    four_requests(c);
    Transfer_NotifyStart(&c.view);
    Transfer_SetStatus(&c.view, "Connecting to server...");
    Transfer_NotifyEnd(&c.view);
    Transfer_SetStatus(&c.view, nullptr);
    // Two displays will read the text, but it counts once: they share it. The null status just
    // before added nothing.
    EXPECT_EQ(TransferStatus_PendingTexts(), 1u);
    MethodQueue_Dispatch();
    std::vector<Call> expected = {
        {0, MM_TransferGauge_Busy, 0, 0, ""},
        {5, MM_TransferGauge_Busy, 0, 0, ""},
        {1, MM_Browser_SetStatus, 0, 0, "Connecting to server..."},
        {4, MM_Browser_SetStatus, 0, 0, "Connecting to server..."},
        {0, MM_TransferGauge_Idle, 0, 0, ""},
        {5, MM_TransferGauge_Idle, 0, 0, ""},
    };
    EXPECT_EQ(g_calls, expected);
    EXPECT_EQ(TransferStatus_PendingTexts(), 0u) << "released behind the calls that carried it";

    // With nobody to show them, no texts may be made, or they would wait with no call to release
    // them.
    FakeConnection none;  // no requests at all
    Transfer_NotifyStart(&none.view);
    Transfer_SetStatus(&none.view, "x");
    Transfer_ReportProgress(&none.view);
    EXPECT_EQ(TransferStatus_PendingTexts(), 0u);
}

TEST_F(TransferStatusTest, ProgressTextsAndGaugeValues)
{
    struct Case {
        int64_t expected;
        uint64_t received;
        uint64_t elapsed;
        const char *text;  // before the gauge formats it once more
        IPTR maximum;
        IPTR current;
    } cases[] = {
        {10000, 5000, 2, "50%% of 10K (at 2500 bytes/s)", 10000, 5000},
        {-1, 3000, 1, "3K (at 3000 bytes/s)", 0, 0},
        {-1, 3072, 3, "3K (at 1024 bytes/s)", 0, 0},
        {-1, 0, 5, "0K (at 0 bytes/s)", 0, 0},
        {0, 1500, 1, "2K (at 1500 bytes/s)", 0, 0},             // length 0 counts as unknown
        {1025, 1, 0, "0%% of 2K (at 1 bytes/s)", 1025, 1},      // elapsed at least 1 s
        {209715200, 104857600, 100, "50%% of 204800K (at 1048576 bytes/s)", 209715200, 104857600},
        {10000000000, 9000000000, 1000, "90%% of 9765625K (at 9000000 bytes/s)", 10000000000, 9000000000},
    };
    // Kilobytes are rounded up and percentages down: 10000 bytes give 10K, 1025 give 2K, and 1 of
    // 1025 is 0%. The last two rows need 64-bit arithmetic, since 100 times the received bytes is
    // past 32 bits.
    for (const Case &c : cases) {
        char text[128];
        // Starts at 99, so the zeros expected for an unknown length must really be written.
        IPTR maximum = 99;
        IPTR current = 99;
        ULONG length = Transfer_FormatProgress(c.expected, c.received, c.elapsed, text, sizeof text, &maximum,
                                               &current);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(length, strlen(c.text));
        EXPECT_EQ(maximum, c.maximum) << c.text;
        EXPECT_EQ(current, c.current) << c.text;
    }
}

TEST_F(TransferStatusTest, ReportProgressSendsTheProgressOrStalled)
{
    FakeConnection c;
    four_requests(c);
    c.view.tc_Expected = 10000;
    c.view.tc_Received = 5000;
    c.view.tc_StartTime = 98;  // now is 100
    Transfer_ReportProgress(&c.view);
    // Stalled wins over the numbers: the gauges get a plain text even though length and received
    // bytes are still set.
    c.view.tc_Stalled = TRUE;
    Transfer_ReportProgress(&c.view);
    c.view.tc_Stalled = FALSE;
    c.view.tc_Expected = -1;
    c.view.tc_StartTime = 100;  // elapsed 0 counts as 1
    // With an unknown length both gauge values are 0 and the text has no percentage. 5000 bytes
    // are rounded up to 5K, and one second gives 5000 bytes/s.
    Transfer_ReportProgress(&c.view);
    MethodQueue_Dispatch();
    std::vector<Call> expected = {
        {0, MM_TransferGauge_Progress, 10000, 5000, "50%% of 10K (at 2500 bytes/s)"},
        {5, MM_TransferGauge_Progress, 10000, 5000, "50%% of 10K (at 2500 bytes/s)"},
        {0, MM_TransferGauge_Text, 0, 0, "(stalled)"},
        {5, MM_TransferGauge_Text, 0, 0, "(stalled)"},
        {0, MM_TransferGauge_Progress, 0, 0, "5K (at 5000 bytes/s)"},
        {5, MM_TransferGauge_Progress, 0, 0, "5K (at 5000 bytes/s)"},
    };
    EXPECT_EQ(g_calls, expected);
}

TEST_F(TransferStatusTest, EveryQueuedTextReachesItsDisplayAsSent)
{
    FakeConnection c;
    c.requests = {{FALSE, displays_[0], displays_[1]}};
    // More texts than a ring of eight buffers holds, before one dispatch.
    for (int i = 0; i < 20; i++) {
        // Each round queues one status text and one progress text, 40 in all, so status texts land
        // at even places in g_calls and progress texts at odd ones.
        Transfer_StatusPrintf(&c.view, "Receiving %d of %s", i, "page");
        c.view.tc_Received = uint64_t(i) * 2048;
        Transfer_ReportProgress(&c.view);
    }
    EXPECT_EQ(TransferStatus_PendingTexts(), 40u);
    MethodQueue_Dispatch();
    ASSERT_EQ(g_calls.size(), 40u);
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(g_calls[2 * i].text, "Receiving " + std::to_string(i) + " of page");
        // Worked out afresh from the round: for i = 1, 2048 bytes are 2K, and over 100 seconds
        // that is 20 bytes/s.
        uint64_t received = uint64_t(i) * 2048;
        std::string kilobytes = std::to_string((received + 1023) / 1024);
        // start time 0, now 100
        EXPECT_EQ(g_calls[2 * i + 1].text,
                  kilobytes + "K (at " + std::to_string(received / 100) + " bytes/s)");
    }
    EXPECT_EQ(TransferStatus_PendingTexts(), 0u);
}

TEST_F(TransferStatusTest, FormattedStatusTextsAreNotCutAndOnlyMadeForAStatusDisplay)
{
    FakeConnection gaugeOnly;
    // The open request has only a gauge and the one with a status display is closed, so no reader
    // is left and the text is not even made.
    gaugeOnly.requests = {{FALSE, displays_[0], nullptr}, {TRUE, nullptr, displays_[1]}};
    Transfer_StatusPrintf(&gaugeOnly.view, "Looking up host name \"%s\"...", "example.org");
    EXPECT_EQ(TransferStatus_PendingTexts(), 0u);

    FakeConnection c;
    c.requests = {{FALSE, nullptr, displays_[2]}};
    // 600 characters, so a text cut to a short fixed buffer would show in the comparison.
    std::string host(600, 'h');
    Transfer_StatusPrintf(&c.view, "Looking up host name \"%s\"...", host.c_str());
    MethodQueue_Dispatch();
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].text, "Looking up host name \"" + host + "\"...");
}

TEST_F(TransferStatusTest, LampsGoToTheStatusSlotWhenThereIsOne)
{
    FakeConnection c;
    Transfer_SetLamp(&c.view, TRANSFER_LAMP_CONNECTING);  // no function yet: dropped
    Transfer_SetLampFunction(record_lamp);
    Transfer_SetLamp(&c.view, TRANSFER_LAMP_CONNECTING);  // no slot
    c.view.tc_StatusSlot = 3;
    Transfer_SetLamp(&c.view, TRANSFER_LAMP_RECEIVING);
    Transfer_SetLamp(&c.view, TRANSFER_LAMP_PARKED);
    // The two earlier calls leave no trace. Lamps call the function directly, so no dispatch is
    // needed before the check.
    std::vector<std::pair<LONG, LONG>> expected = {{3, TRANSFER_LAMP_RECEIVING}, {3, TRANSFER_LAMP_PARKED}};
    EXPECT_EQ(g_lamps, expected);
}

TEST_F(TransferStatusTest, TextsDroppedByAClosedQueueAreFreedAtCleanup)
{
    FakeConnection c;
    c.requests = {{FALSE, displays_[0], displays_[1]}};
    Transfer_SetStatus(&c.view, "queued");
    MethodQueue_Exit();
    Transfer_SetStatus(&c.view, "dropped");
    // The first text lost its queued calls and the second never got into the queue, so no release
    // call will run for either. Both stay pending until TransferStatus_Cleanup frees them.
    EXPECT_EQ(TransferStatus_PendingTexts(), 2u);
    MethodQueue_Dispatch();
    EXPECT_TRUE(g_calls.empty());
    TransferStatus_Cleanup();
    EXPECT_EQ(TransferStatus_PendingTexts(), 0u);

    // Without the release object texts are not sent; the rest still is.
    ASSERT_NE(MethodQueue_Init(), nullptr);
    Transfer_SetStatus(&c.view, "unsent");
    Transfer_NotifyStart(&c.view);
    MethodQueue_Dispatch();
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].method, MM_TransferGauge_Busy);
}

TEST_F(TransferStatusTest, TextsFromAnotherTaskWhileTheMainTaskDispatches)
{
    FakeConnection c;
    c.requests = {{FALSE, displays_[0], displays_[1]}, {FALSE, displays_[2], displays_[3]}};
    constexpr int kReports = 300;
    std::thread server([&] {
        for (int i = 0; i < kReports; i++)
            Transfer_StatusPrintf(&c.view, "text %d", i);
    });
    // Ends the loop if a text gets lost, so the test fails at the count below and does not hang.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (g_calls.size() < size_t(2 * kReports) && std::chrono::steady_clock::now() < deadline) {
        ULONG signals = SIGBREAKF_CTRL_E;
        Exec_WaitSignalsAndFds(&signals, nullptr, 0, 20);
        MethodQueue_Dispatch();
    }
    server.join();
    // Release calls are queued behind the texts, so some may remain when the loop has seen its 600
    // calls. This last dispatch after the join runs them, and the pending count can reach 0.
    MethodQueue_Dispatch();
    ASSERT_EQ(g_calls.size(), size_t(2 * kReports));
    for (int i = 0; i < kReports; i++) {
        // One task sends all the texts, so they arrive in the order sent, each to display 1 and
        // then 3. The gauges 0 and 2 get nothing.
        EXPECT_EQ(g_calls[2 * i], (Call{1, MM_Browser_SetStatus, 0, 0, "text " + std::to_string(i)}));
        EXPECT_EQ(g_calls[2 * i + 1], (Call{3, MM_Browser_SetStatus, 0, 0, "text " + std::to_string(i)}));
    }
    EXPECT_EQ(TransferStatus_PendingTexts(), 0u);
}

}  // namespace
