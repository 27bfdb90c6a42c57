/*
 * Drives message ports first with one task as both sender and receiver, then between threads and
 * processes. A sender fills a TestMessage, PutMsg links it into a port and raises the port's
 * signal, GetMsg takes it out, and ReplyMsg sends the same storage back to the reply port. The
 * storage changes hands without being copied, so a side may touch it only while it holds it. Cases
 * that compare signal masks run on a thread of their own, away from the signals of the main task.
 */
#include "platform/exec/MsgPort.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ExecTestSupport.h"

using exectest::Eventually;
using exectest::WaitBounded;

namespace {

// Message has to stay the first member: GetMsg hands back a Message pointer, and the tests cast it
// to TestMessage to reach the other fields. The caller owns the storage, which must stay in place
// while a port holds it.
struct TestMessage {
    Message msg;
    int sender;
    int sequence;
    int answer;
};

TEST(MsgPort, FifoOrderAndEmptyPort)
{
    MsgPort *port = CreateMsgPort();
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->mp_SigTask, FindTask(nullptr));
    EXPECT_EQ(port->mp_Node.ln_Type, NT_MSGPORT);
    EXPECT_EQ(GetMsg(port), nullptr);
    TestMessage m[3] = {};
    for (int i = 0; i < 3; ++i) {
        m[i].sequence = i;
        PutMsg(port, &m[i].msg);
        EXPECT_EQ(m[i].msg.mn_Node.ln_Type, NT_MESSAGE);
    }
    // Three PutMsg calls raise one and the same bit, and this check takes it. WaitPort below
    // therefore has to notice the queued message itself; if it slept for the signal first, it
    // would not return.
    EXPECT_EQ(CheckSignal(1u << port->mp_SigBit), 1u << port->mp_SigBit) << "the owner was signalled";
    EXPECT_EQ(WaitPort(port), &m[0].msg) << "WaitPort returns the head without taking it";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(GetMsg(port), &m[i].msg);
    EXPECT_EQ(GetMsg(port), nullptr);
    DeleteMsgPort(port);
}

TEST(MsgPort, DeleteFreesItsSignal)
{
    std::thread thread([] {
        Task *self = FindTask(nullptr);
        ULONG before = self->tc_SigAlloc.load();
        MsgPort *port = CreateMsgPort();
        ASSERT_NE(port, nullptr);
        EXPECT_NE(self->tc_SigAlloc.load() & (1u << port->mp_SigBit), 0u);
        DeleteMsgPort(port);
        EXPECT_EQ(self->tc_SigAlloc.load(), before);
        DeleteMsgPort(nullptr);
    });
    thread.join();
}

// A port that outlives its owner must not free a signal of the task that
// got the owner's control block next.
TEST(MsgPort, DeletingAnOrphanedPortLeavesTheNextTaskAlone)
{
    MsgPort *orphan = nullptr;
    std::thread owner([&] { orphan = CreateMsgPort(); });
    owner.join();
    ASSERT_NE(orphan, nullptr);
    std::atomic<bool> deleted{false};
    std::atomic<ULONG> before{0};
    ULONG after = 0;
    std::thread next([&] {
        // With every free signal taken, the orphan's bit is set in this task's mask too. Should
        // this task have received the ended owner's control block, a wrong release by
        // DeleteMsgPort would clear that bit and show up in the second reading.
        while (AllocSignal(-1) >= 0) {
        }
        before = FindTask(nullptr)->tc_SigAlloc.load();
        Eventually([&] { return deleted.load(); });
        after = FindTask(nullptr)->tc_SigAlloc.load();
    });
    // The mask holds at least the break signals, so a value other than zero also tells that the
    // other thread has finished allocating.
    ASSERT_TRUE(Eventually([&] { return before != 0; }));
    DeleteMsgPort(orphan);
    deleted.store(true);
    next.join();
    EXPECT_EQ(after, before);
}

TEST(MsgPort, PortOnALentSignalWakesThroughThatSignalAndKeepsIt)
{
    std::thread thread([] {
        Task *self = FindTask(nullptr);
        // A port may only borrow a signal that the calling task already has allocated. Number 32
        // fails in another way: the signal word has bits 0 to 31.
        EXPECT_EQ(Exec_CreateMsgPortOnSignal(25), nullptr) << "not allocated";
        EXPECT_EQ(Exec_CreateMsgPortOnSignal(32), nullptr);
        MsgPort *port = Exec_CreateMsgPortOnSignal(SIGBREAKB_CTRL_E);
        ASSERT_NE(port, nullptr);
        ULONG before = self->tc_SigAlloc.load();
        TestMessage m = {};
        PutMsg(port, &m.msg);
        EXPECT_EQ(WaitBounded(SIGBREAKF_CTRL_E), SIGBREAKF_CTRL_E);
        EXPECT_EQ(GetMsg(port), &m.msg);
        DeleteMsgPort(port);
        EXPECT_EQ(self->tc_SigAlloc.load(), before);
        ASSERT_EQ(AllocSignal(25), 25);
        port = Exec_CreateMsgPortOnSignal(25);
        ASSERT_NE(port, nullptr);
        DeleteMsgPort(port);
        EXPECT_NE(self->tc_SigAlloc.load() & (1u << 25), 0u) << "still the caller's";
        FreeSignal(25);
    });
    thread.join();
}

TEST(MsgPort, CreateFailsWhenNoSignalIsFree)
{
    std::thread thread([] {
        std::vector<BYTE> taken;
        for (BYTE bit; (bit = AllocSignal(-1)) >= 0;) taken.push_back(bit);
        EXPECT_EQ(CreateMsgPort(), nullptr);
        for (BYTE bit : taken) FreeSignal(bit);
        MsgPort *port = CreateMsgPort();
        EXPECT_NE(port, nullptr);
        DeleteMsgPort(port);
    });
    thread.join();
}

TEST(ReplyMsg, MarksAndReturnsToTheReplyPort)
{
    MsgPort *port = CreateMsgPort();
    MsgPort *reply = CreateMsgPort();
    TestMessage m = {};
    m.msg.mn_ReplyPort = reply;
    m.msg.mn_Length = sizeof m;
    PutMsg(port, &m.msg);
    EXPECT_FALSE(Message_IsReplied(&m.msg));
    ASSERT_EQ(GetMsg(port), &m.msg);
    ReplyMsg(&m.msg);
    EXPECT_TRUE(Message_IsReplied(&m.msg));
    EXPECT_EQ(m.msg.mn_Node.ln_Type, NT_REPLYMSG);
    EXPECT_EQ(GetMsg(reply), &m.msg);
    EXPECT_EQ(GetMsg(port), nullptr);

    TestMessage lone = {};
    PutMsg(port, &lone.msg);
    ASSERT_EQ(GetMsg(port), &lone.msg);
    ReplyMsg(&lone.msg);  // no reply port: only marked
    EXPECT_TRUE(Message_IsReplied(&lone.msg));
    ReplyMsg(nullptr);
    DeleteMsgPort(port);
    DeleteMsgPort(reply);
}

TEST(PublicPorts, FoundByExactNameInPriorityOrderUntilRemoved)
{
    MsgPort *low = CreateMsgPort();
    MsgPort *high = CreateMsgPort();
    char name[] = "webbrowser_ipc";
    // Name and priority are filled in before AddPort, which places the port by them. Low goes in
    // first, so finding high later proves that priority decides, not order of arrival.
    low->mp_Node.ln_Name = name;
    low->mp_Node.ln_Pri = -32;
    high->mp_Node.ln_Name = name;
    high->mp_Node.ln_Pri = 10;
    EXPECT_EQ(FindPort("webbrowser_ipc"), nullptr);
    AddPort(low);
    AddPort(low);  // twice is once
    EXPECT_EQ(FindPort("webbrowser_ipc"), low);
    AddPort(high);
    EXPECT_EQ(FindPort("webbrowser_ipc"), high) << "higher priority first";
    EXPECT_EQ(FindPort("WEBBROWSER_IPC"), nullptr) << "case counts";
    EXPECT_EQ(FindPort("webbrowser"), nullptr);
    EXPECT_EQ(FindPort(nullptr), nullptr);
    RemPort(high);
    RemPort(high);  // no longer public: nothing happens
    EXPECT_EQ(FindPort("webbrowser_ipc"), low);

    TestMessage m = {};
    EXPECT_TRUE(Exec_PutMsgToPort("webbrowser_ipc", &m.msg));
    EXPECT_EQ(GetMsg(low), &m.msg);
    EXPECT_FALSE(Exec_PutMsgToPort("nobody", &m.msg));

    DeleteMsgPort(low);  // still public: taken out first
    EXPECT_EQ(FindPort("webbrowser_ipc"), nullptr);
    DeleteMsgPort(high);
}

// Several senders, each with its own reply port and a window of messages in
// flight, send to one receiver process; the receiver checks every sender's
// order and replies. Nothing may be lost, duplicated or reordered.
struct StressServer {
    std::atomic<MsgPort *> port{nullptr};
    std::atomic<bool> failed{false};
    std::atomic<long> received{0};
    // Plain fields are enough here: the test writes them before the process starts, and afterwards
    // they are only read.
    int senders = 0;
    long total = 0;
};

LONG stress_receiver()
{
    auto *server = static_cast<StressServer *>(FindTask(nullptr)->tc_UserData);
    MsgPort *port = CreateMsgPort();
    std::vector<int> next(server->senders, 0);
    server->port.store(port);
    ULONG portSignal = 1u << port->mp_SigBit;
    while (server->received.load() < server->total) {
        if (!(WaitBounded(portSignal, 20000) & portSignal)) {
            server->failed.store(true);
            break;
        }
        // One signal can stand for many messages, so the port is emptied before the next wait. A
        // message left behind might get no further signal.
        while (Message *m = GetMsg(port)) {
            auto *tm = reinterpret_cast<TestMessage *>(m);
            if (tm->sequence != next[tm->sender]) server->failed.store(true);
            // Expecting the successor of what arrived keeps one gap from failing every later
            // message: with 5 expected and 7 received, the flag is set and 8 comes next.
            next[tm->sender] = tm->sequence + 1;
            // The answer must be written before ReplyMsg, since from then on the sender owns the
            // message and may destroy it.
            tm->answer = tm->sequence * 2 + 1;
            server->received.fetch_add(1);
            ReplyMsg(m);
        }
    }
    // Wait for the senders to be done with the port before deleting it.
    WaitBounded(SIGBREAKF_CTRL_C, 20000);
    server->port.store(nullptr);
    DeleteMsgPort(port);
    return 0;
}

TEST(MsgPortStress, SendersKeepTheirOrderAndEveryReplyArrives)
{
    constexpr int kSenders = 4;
    constexpr int kPerSender = 3000;
    constexpr int kWindow = 16;
    StressServer server;
    server.senders = kSenders;
    server.total = static_cast<long>(kSenders) * kPerSender;
    TagItem tags[] = {
        {NP_Entry, reinterpret_cast<IPTR>(&stress_receiver)},
        {NP_Name, reinterpret_cast<IPTR>("stress receiver")},
        {NP_UserData, reinterpret_cast<IPTR>(&server)},
        {NP_Joinable, TRUE},
        {TAG_DONE, 0},
    };
    Process *receiver = CreateNewProc(tags);
    ASSERT_NE(receiver, nullptr);
    ASSERT_TRUE(Eventually([&] { return server.port.load() != nullptr; }));
    MsgPort *target = server.port.load();

    std::atomic<int> badReplies{0};
    std::atomic<int> lostReplies{0};
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s) {
        senders.emplace_back([&, s] {
            MsgPort *reply = CreateMsgPort();
            // Sized once and never grown, because ports hold pointers into this vector and a
            // reallocation would move messages in flight.
            std::vector<TestMessage> messages(kPerSender);
            ULONG replySignal = 1u << reply->mp_SigBit;
            int sent = 0;
            int replied = 0;
            while (replied < kPerSender) {
                // Keeps at most 16 messages unanswered: with 16 sent and none replied the loop
                // stops, and after 5 replies it sends 5 more.
                while (sent < kPerSender && sent - replied < kWindow) {
                    TestMessage &m = messages[sent];
                    m.msg.mn_ReplyPort = reply;
                    m.msg.mn_Length = sizeof m;
                    m.sender = s;
                    m.sequence = sent++;
                    PutMsg(target, &m.msg);
                }
                if (!(WaitBounded(replySignal, 20000) & replySignal)) {
                    lostReplies.fetch_add(1);
                    break;
                }
                while (Message *m = GetMsg(reply)) {
                    auto *tm = reinterpret_cast<TestMessage *>(m);
                    if (!Message_IsReplied(m) || tm->answer != tm->sequence * 2 + 1) badReplies.fetch_add(1);
                    ++replied;
                }
            }
            DeleteMsgPort(reply);
        });
    }
    for (std::thread &t : senders) t.join();
    // All senders have ended, so none can still put a message to the receiver's port, and Ctrl-C
    // now lets the receiver delete it. The wait that follows is needed because the process uses
    // server, which lives on this stack.
    Signal(&receiver->pr_Task, SIGBREAKF_CTRL_C);
    EXPECT_EQ(WaitForProcess(receiver), 0);
    EXPECT_FALSE(server.failed.load()) << "order broken or receiver timed out";
    EXPECT_EQ(server.received.load(), server.total);
    EXPECT_EQ(badReplies.load(), 0);
    EXPECT_EQ(lostReplies.load(), 0);
}

// The process's own port serves a synchronous call, as a queued call waits
// for its answer.
LONG port_echo()
{
    auto *port = reinterpret_cast<Process *>(FindTask(nullptr))->pr_MsgPort;
    // Counts messages and not wake-ups, since one wait may yield several. The answers run from 100
    // to 109, then the process ends.
    for (int served = 0; served < 10;) {
        WaitPort(port);
        while (Message *m = GetMsg(port)) {
            reinterpret_cast<TestMessage *>(m)->answer = 100 + served++;
            ReplyMsg(m);
        }
    }
    return 0;
}

TEST(ProcessPort, CarriesSynchronousRequestsBothWays)
{
    TagItem tags[] = {{NP_Entry, reinterpret_cast<IPTR>(&port_echo)}, {NP_Joinable, TRUE}, {TAG_DONE, 0}};
    Process *echo = CreateNewProc(tags);
    ASSERT_NE(echo, nullptr);
    MsgPort *mine = reinterpret_cast<Process *>(FindTask(nullptr))->pr_MsgPort;
    for (int i = 0; i < 10; ++i) {
        // Each message lives for one round only. Waiting for the reply before the round ends keeps
        // the echo process from holding a pointer to a dead stack object.
        TestMessage m = {};
        m.msg.mn_ReplyPort = mine;
        PutMsg(echo->pr_MsgPort, &m.msg);
        EXPECT_EQ(exectest::GetMsgBounded(mine), &m.msg);
        EXPECT_EQ(m.answer, 100 + i);
    }
    EXPECT_EQ(WaitForProcess(echo), 0);
}

}  // namespace
