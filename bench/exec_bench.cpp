// Message round trips between two tasks: the sender puts a message to the
// receiver's port, the receiver takes it and replies, the sender takes the
// reply. Reported as messages per second (items_per_second).

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/exec/exec.h"

namespace {

struct Echo {
    std::atomic<MsgPort *> port{nullptr};
};

// Replies everything until Ctrl-C.
LONG echo_entry()
{
    auto *echo = static_cast<Echo *>(FindTask(nullptr)->tc_UserData);
    MsgPort *port = CreateMsgPort();
    echo->port.store(port);
    const ULONG portSignal = 1u << port->mp_SigBit;
    for (;;) {
        ULONG got = Wait(portSignal | SIGBREAKF_CTRL_C);
        while (Message *m = GetMsg(port)) ReplyMsg(m);
        if (got & SIGBREAKF_CTRL_C) break;
    }
    echo->port.store(nullptr);
    DeleteMsgPort(port);
    return 0;
}

Process *start_echo(Echo *echo)
{
    TagItem tags[] = {
        {NP_Entry, reinterpret_cast<IPTR>(&echo_entry)},
        {NP_Name, reinterpret_cast<IPTR>("bench echo")},
        {NP_UserData, reinterpret_cast<IPTR>(echo)},
        {NP_Joinable, TRUE},
        {TAG_DONE, 0},
    };
    Process *process = CreateNewProc(tags);
    while (process && !echo->port.load()) std::this_thread::yield();
    return process;
}

// One message in flight: the full latency of a round trip.
void BM_MsgRoundTrip(benchmark::State &state)
{
    Echo echo;
    Process *process = start_echo(&echo);
    if (!process) {
        state.SkipWithError("no process");
        return;
    }
    MsgPort *target = echo.port.load();
    MsgPort *reply = CreateMsgPort();
    const ULONG replySignal = 1u << reply->mp_SigBit;
    Message message{};
    message.mn_ReplyPort = reply;
    message.mn_Length = sizeof message;
    for (auto _ : state) {
        PutMsg(target, &message);
        Message *back;
        while (!(back = GetMsg(reply))) Wait(replySignal);
        benchmark::DoNotOptimize(back);
    }
    state.SetItemsProcessed(state.iterations());
    Signal(&process->pr_Task, SIGBREAKF_CTRL_C);
    WaitForProcess(process);
    DeleteMsgPort(reply);
}
BENCHMARK(BM_MsgRoundTrip)->UseRealTime();

// A window of messages in flight, as a server with many requests sees it.
void BM_MsgRoundTripWindow(benchmark::State &state)
{
    const int window = static_cast<int>(state.range(0));
    Echo echo;
    Process *process = start_echo(&echo);
    if (!process) {
        state.SkipWithError("no process");
        return;
    }
    MsgPort *target = echo.port.load();
    MsgPort *reply = CreateMsgPort();
    const ULONG replySignal = 1u << reply->mp_SigBit;
    std::vector<Message> messages(window);
    for (Message &m : messages) {
        m.mn_ReplyPort = reply;
        m.mn_Length = sizeof m;
    }
    for (auto _ : state) {
        for (Message &m : messages) PutMsg(target, &m);
        for (int back = 0; back < window;) {
            if (GetMsg(reply)) {
                ++back;
            } else {
                Wait(replySignal);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * window);
    Signal(&process->pr_Task, SIGBREAKF_CTRL_C);
    WaitForProcess(process);
    DeleteMsgPort(reply);
}
BENCHMARK(BM_MsgRoundTripWindow)->Arg(16)->UseRealTime();

}  // namespace
