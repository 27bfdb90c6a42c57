// netfetch URL...: fetches URLs through the transfer request API as a
// browser object would (owner object in the main task, notifications
// through the method queue, the document kept in memory) and prints one
// line per URL: the URL, "ok" or "failed", the MIME type, the length in
// bytes and the milliseconds from open to done, tab-separated, in the
// order given. A failure's text follows on a line of its own, indented.
// Exit code: 0 when every URL was fetched, 5 when one failed, 20 when the
// network server could not start. The harness of the network benchmarks.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "core/Timer.h"
#include "include/NetIds.h"
#include "net/NetRequest.h"
#include "net/NetServer.h"
#include "net/NetShared.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/Object.h"

namespace {

using Clock = std::chrono::steady_clock;

// Transfers end only by their peer, an owner's time-out or an abort; this
// bound keeps one hanging URL from holding the run for ever.
constexpr int RUN_LIMIT_SECONDS = 300;

struct Fetch {
    std::string url;
    NetRequest *request = nullptr;
    Object *owner = nullptr;
    Clock::time_point start;
    double milliseconds = 0;
    bool done = false;
    LONG state = 0;
    std::string mime, errorText;
    ULONG length = 0;
};

struct OwnerData {
    Fetch *fetch;
};

IPTR owner_dispatch(IClass *cl, Object *obj, Msg msg)
{
    Fetch *fetch = static_cast<OwnerData *>(INST_DATA(cl, obj))->fetch;
    auto *m = reinterpret_cast<TransferMsg *>(msg);
    switch (msg->MethodID) {
    case MM_Transfer_Answered:
        NetRequest_Complete(m->request);
        return 0;
    case MM_Transfer_Progress:
        return 0;
    case MM_Transfer_Done:
        fetch->milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - fetch->start).count();
        fetch->state = NetRequest_GetState(m->request);
        fetch->mime = NetRequest_GetMimeType(m->request);
        fetch->errorText = NetRequest_GetErrorText(m->request);
        NetShared_Lock();
        fetch->length = NetRequest_GetReceived(m->request);
        NetShared_Unlock();
        fetch->done = true;
        NetRequest_Close(m->request);
        fetch->request = nullptr;
        return 0;
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: netfetch URL...\n");
        return 20;
    }
    Exec_Init("netfetch");
    if (!MethodQueue_Init() || !Prefs_Init() || !Timer_Open() || !NetServer_Start()) {
        std::fprintf(stderr, "netfetch: the network server did not start\n");
        return 20;
    }
    IClass *cl = MakeClass(nullptr, ROOTCLASS, nullptr, sizeof(OwnerData), 0);
    SetClassDispatcher(cl, owner_dispatch);

    std::vector<Fetch> fetches(size_t(argc - 1));
    for (size_t i = 0; i < fetches.size(); i++) {
        Fetch &fetch = fetches[i];
        fetch.url = argv[i + 1];
        fetch.owner = NewObject(cl, nullptr, TAG_DONE);
        static_cast<OwnerData *>(INST_DATA(cl, fetch.owner))->fetch = &fetch;
        fetch.start = Clock::now();
        fetch.request = NetRequest_Open(fetch.url.c_str(), nullptr, fetch.owner, nullptr, nullptr, 0, 0);
        if (!fetch.request) {
            fetch.done = true;
            fetch.state = -1;
            fetch.errorText = "could not open the request";
        }
    }

    auto end = Clock::now() + std::chrono::seconds(RUN_LIMIT_SECONDS);
    for (;;) {
        MethodQueue_Dispatch();
        bool all = true;
        for (const Fetch &fetch : fetches)
            all = all && fetch.done;
        if (all || Clock::now() > end)
            break;
        ULONG signals = SIGBREAKF_CTRL_E | SIGBREAKF_CTRL_C;
        Exec_WaitSignalsAndFds(&signals, nullptr, 0, 100);
        if (signals & SIGBREAKF_CTRL_C)
            break;
    }

    int result = 0;
    for (Fetch &fetch : fetches) {
        if (!fetch.done) {
            NetRequest_Close(fetch.request);
            fetch.state = -1;
            fetch.errorText = "not done in time";
        }
        std::printf("%s\t%s\t%s\t%lu\t%.1f\n", fetch.url.c_str(), fetch.state == 1 ? "ok" : "failed",
                    fetch.mime.empty() ? "-" : fetch.mime.c_str(), (unsigned long)fetch.length, fetch.milliseconds);
        if (fetch.state != 1) {
            std::printf("\t%s\n", fetch.errorText.c_str());
            result = 5;
        }
    }
    NetServer_Stop();
    MethodQueue_Dispatch();
    for (Fetch &fetch : fetches)
        DisposeObject(fetch.owner);
    FreeClass(cl);
    MethodQueue_Exit();
    Timer_Close();
    Prefs_Cleanup();
    return result;
}
