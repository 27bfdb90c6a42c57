// The request API's contract with its owners, driven through file: URLs.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "fixtures/net/TransferOwner.h"

using namespace transfer_test;

namespace {

// Opens file: URLs in a scratch folder and checks which notifications reach an owner, in what
// order and with what data. An owner records its events, and sequence() shows them as letters, "A
// P D" for answered, progress and done. With Answer::Wait the test makes the decision itself
// through NetRequest_Complete, which lets it look at a request in between. Pump runs until a
// condition holds, while Settle gives unwanted notifications time to show up. Tests that open
// requests finish with DrainConnections, because finished connections are otherwise kept for
// reuse.
class NetRequestTest : public TransferTest {
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        // mkdtemp writes the chosen name into this array, so it has to be writable and not a
        // string literal.
        char pattern[] = "/tmp/netrequest-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        Write("a.txt", "alpha document\n");
        Write("b.txt", std::string(10000, 'b'));
    }
    void TearDown() override
    {
        // The files stay in place until the base class has finished, as its requests may still
        // refer to them.
        TransferTest::TearDown();
        std::filesystem::remove_all(dir_);
    }
    void Write(const std::string &name, const std::string &text)
    {
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before a request opens it. Binary mode keeps the byte counts exact.
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    }
    // dir_ begins with a slash, so the URL gets three of them and an empty host part.
    std::string URL(const std::string &name) const { return "file://" + dir_ + "/" + name; }

    std::string dir_;
};

TEST(NetIdsTest, NoTwoIdentifiersShareAValue)
{
    EXPECT_FALSE(Identifier_FindDuplicate(NetId_Names, nullptr, nullptr));
    // The numbers stand for the steps of a transfer: 1 is the first notification and 3 the last.
    EXPECT_EQ(NetId_TransferMethod(1), ULONG(MM_Transfer_Answered));
    EXPECT_EQ(NetId_TransferMethod(3), ULONG(MM_Transfer_Done));
}

TEST_F(NetRequestTest, OpenNormalisesBlanksFragmentsAndFormMarkers)
{
    struct Case {
        // expectURL is the address without its fragment, and expectFull keeps it. A form marker
        // behind a fragment, "?{3}" with its end byte, still belongs to the request and moves up
        // to the path; an ordinary "?x=1" there is part of the fragment.
        const char *url, *expectURL, *expectFull;
    } cases[] = {
        {"http://h/a b  ", "http://h/a%20b", "http://h/a%20b"},
        {"http://h/p#frag?{3}\xBF", "http://h/p?{3}\xBF", "http://h/p#frag?{3}\xBF"},
        {"http://h/p#frag", "http://h/p", "http://h/p#frag"},
        {"http://h/p#frag?x=1", "http://h/p", "http://h/p#frag?x=1"},
        {"   ", "", ""},
    };
    for (const Case &c : cases) {
        NetRequest *request = NetRequest_Open(c.url, "http://ref/", nullptr, nullptr, nullptr, 0, 0);
        ASSERT_NE(request, nullptr);
        EXPECT_STREQ(NetRequest_GetURL(request), c.expectURL) << c.url;
        EXPECT_STREQ(NetRequest_GetFullURL(request), c.expectFull) << c.url;
        EXPECT_STREQ(NetRequest_GetReferrer(request), "http://ref/");
        NetRequest_Close(request);
    }
    EXPECT_TRUE(DrainConnections());
}

TEST_F(NetRequestTest, OwnerHearsAnsweredProgressDoneInOrderWithTheData)
{
    Owner &owner = NewOwner();
    NetRequest *request = Open(owner, URL("a.txt"));
    ASSERT_TRUE(Pump([&] { return owner.done(); }));
    EXPECT_EQ(owner.sequence(), "A P D");
    EXPECT_EQ(owner.count(MM_Transfer_Answered), 1u);
    EXPECT_EQ(owner.count(MM_Transfer_Done), 1u);
    // Reading front() relies on the order just checked: the first event is the answered one.
    EXPECT_EQ(owner.events.front().state, 0);  // header known, not done yet
    EXPECT_EQ(owner.events.front().request, request);
    EXPECT_EQ(owner.doneState, 1);
    EXPECT_EQ(owner.data, "alpha document\n");
    EXPECT_EQ(owner.mime, "text/plain");
    // The 15 bytes of "alpha document" with its line end.
    EXPECT_EQ(owner.events.back().position, IPTR(15));
    Settle();
    EXPECT_EQ(owner.count(MM_Transfer_Done), 1u);  // nothing after the close
    EXPECT_TRUE(DrainConnections());
}

TEST_F(NetRequestTest, NothingArrivesAfterAnsweredUntilTheOwnerDecides)
{
    Owner &owner = NewOwner(Answer::Wait);
    NetRequest *request = Open(owner, URL("b.txt"));
    ASSERT_TRUE(Pump([&] { return !owner.events.empty(); }));
    // The transfer could have finished long ago in this time, so a lone "A" means it is being held
    // back for the decision. The expected length is known by then.
    Settle(300);
    EXPECT_EQ(owner.sequence(), "A");
    EXPECT_EQ(NetRequest_GetExpectedLength(request), 10000);
    NetRequest_Complete(request);
    ASSERT_TRUE(Pump([&] { return owner.done(); }));
    EXPECT_EQ(owner.sequence(), "A P D");
    EXPECT_EQ(owner.data.size(), 10000u);
    EXPECT_TRUE(DrainConnections());
}

TEST_F(NetRequestTest, TwoRequestsForOneURLShareAConnectionAndAReloadGetsItsOwn)
{
    // Both owners wait, which keeps the first request undecided while the second joins its
    // connection.
    Owner &first = NewOwner(Answer::Wait);
    Owner &second = NewOwner(Answer::Wait);
    NetRequest *a = Open(first, URL("a.txt"));
    NetRequest *b = Open(second, URL("a.txt"));
    ASSERT_TRUE(Pump([&] { return !first.events.empty() && !second.events.empty(); }));
    EXPECT_EQ(NetServer_ConnectionCount(), 1u);
    NetConnection *shared = a->nr_Connection.load();
    EXPECT_EQ(b->nr_Connection.load(), shared);
    NetRequest_Complete(a);
    NetRequest_Complete(b);
    ASSERT_TRUE(Pump([&] { return first.done() && second.done(); }));
    EXPECT_EQ(first.sequence(), "A P D");
    EXPECT_EQ(second.sequence(), "A P D");
    EXPECT_EQ(first.data, second.data);

    // The finished connection stays as the memory cache: a third request
    // joins it, a reload does not.
    Owner &third = NewOwner();
    // Waiting keeps this request open long enough to look at its connection.
    Owner &reload = NewOwner(Answer::Wait);
    Open(third, URL("a.txt"));
    ASSERT_TRUE(Pump([&] { return third.done(); }));
    EXPECT_EQ(third.sequence(), "A P D");
    EXPECT_EQ(NetServer_ConnectionCount(), 1u);
    NetRequest *r = Open(reload, URL("a.txt"), nullptr, NETREQF_RELOAD);
    ASSERT_TRUE(Pump([&] { return !reload.events.empty(); }));
    // Its own connection; the old one, no longer kept, goes.
    EXPECT_NE(r->nr_Connection.load(), shared);
    EXPECT_TRUE(Pump([] { return NetServer_ConnectionCount() == 1; }));
    // Closed without a decision; draining must work for an undecided request as well.
    NetRequest_Close(r);
    EXPECT_TRUE(DrainConnections());
}

TEST_F(NetRequestTest, CloseDropsQueuedNotificationsOfThatRequestOnly)
{
    Owner &owner = NewOwner(Answer::Wait);
    // The owner must not close the request by itself, as this test chooses the moment.
    owner.closeOnDone = false;
    NetRequest *first = Open(owner, URL("a.txt"));
    ASSERT_TRUE(Pump([&] { return owner.count(MM_Transfer_Answered) == 1; }));

    // Decide without dispatching: Progress and Done pile up in the queue.
    NetRequest_Complete(first);
    // Watches the state without pumping, for about a second at most. Pump would deliver the very
    // notifications that are meant to stay queued.
    for (int i = 0; i < 500 && NetRequest_GetState(first) != 1; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(NetRequest_GetState(first), 1);
    // The state may change before the last notification is in the queue, so it is given a little
    // longer to get there.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    NetRequest_Close(first);

    // A second request of the same owner still hears everything.
    owner.closeOnDone = true;
    // From here on the owner decides by itself, so the second request runs to its end.
    owner.answer = Answer::Complete;
    NetRequest *second = Open(owner, URL("b.txt"));
    ASSERT_TRUE(Pump([&] { return owner.done(); }));
    Settle();
    // Both requests report to one owner, so events are told apart by their request. The first may
    // show nothing beyond its answered notification.
    for (const Event &e : owner.events) {
        if (e.request == first) {
            EXPECT_EQ(e.method, ULONG(MM_Transfer_Answered)) << "a notification reached the owner after close";
        }
    }
    EXPECT_EQ(owner.count(MM_Transfer_Done), 1u);
    EXPECT_EQ(owner.events.back().request, second);
    EXPECT_TRUE(DrainConnections());
}

TEST_F(NetRequestTest, AbortWhileWaitingForTheDecisionFailsTheTransfer)
{
    Owner &owner = NewOwner(Answer::Wait);
    NetRequest *request = Open(owner, URL("a.txt"));
    ASSERT_TRUE(Pump([&] { return !owner.events.empty(); }));
    NetRequest_Abort(request);
    // The state turns to failure at once, but the owner is not told: the abort does not replace
    // the decision. Progress and done follow after NetRequest_Complete, with -1 as the final
    // state.
    ASSERT_TRUE(Pump([&] { return NetRequest_GetState(request) == -1; }));
    Settle(100);
    EXPECT_EQ(owner.sequence(), "A");  // still undecided: nothing more
    NetRequest_Complete(request);
    ASSERT_TRUE(Pump([&] { return owner.done(); }));
    EXPECT_EQ(owner.sequence(), "A P D");
    EXPECT_EQ(owner.doneState, -1);
    EXPECT_TRUE(DrainConnections());
}

TEST_F(NetRequestTest, ARequestClosedBeforeTheServerTookItHearsNothing)
{
    Owner &owner = NewOwner();
    // Whether the server sees the request before the close is a matter of timing, so it is tried
    // 20 times. No pump runs in between.
    for (int i = 0; i < 20; i++)
        NetRequest_Close(Open(owner, URL("a.txt")));
    Settle(300);
    EXPECT_TRUE(owner.events.empty());
    EXPECT_TRUE(DrainConnections());
}

TEST_F(NetRequestTest, AFailureBeforeTheHeaderStillBeginsWithAnswered)
{
    Owner &owner = NewOwner(Answer::Wait);
    NetRequest *request = Open(owner, URL("missing.txt"));
    ASSERT_TRUE(Pump([&] { return !owner.events.empty(); }));
    Settle(100);
    EXPECT_EQ(owner.sequence(), "A");
    // The file was never written, so the failure is already known at the first notification, and
    // its text can be read before deciding. The owner still gets the full sequence.
    EXPECT_EQ(owner.events.front().state, -1);
    EXPECT_NE(std::string(NetRequest_GetErrorText(request)).find("failed to open file"), std::string::npos);
    NetRequest_Complete(request);
    ASSERT_TRUE(Pump([&] { return owner.done(); }));
    EXPECT_EQ(owner.sequence(), "A P D");
    EXPECT_EQ(owner.doneState, -1);
    EXPECT_TRUE(DrainConnections());
}

TEST_F(NetRequestTest, AccessorsOfARequestWithoutConnectionAreNeutral)
{
    // Without a server nothing can be opened at all.
    NetServer_Stop();
    EXPECT_EQ(NetRequest_Open("file:///x", nullptr, nullptr, nullptr, nullptr, 0, 0), nullptr);
    // Started again so that the fixture's TearDown and the tests after this one find a server.
    ASSERT_TRUE(NetServer_Start());
    NetRequest_Close(nullptr);
    EXPECT_EQ(NetRequest_GetState(nullptr), 0);
    // The type is an empty string and not null, so it can be compared without a check. Data and
    // header give null, which callers do have to check for.
    EXPECT_STREQ(NetRequest_GetMimeType(nullptr), "");
    EXPECT_EQ(NetRequest_GetData(nullptr), nullptr);
    EXPECT_EQ(NetRequest_GetHeader(nullptr, "Content-Type"), nullptr);
}

}  // namespace
