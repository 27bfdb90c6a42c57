// The download manager side by side with curl against the same nginx in
// the same run: one 1 GiB download (a sparse file) written to a file by
// both, the download window's list updated by its own once-a-second tick
// meanwhile. Each side runs three times, interleaved; the medians are
// compared: the manager's time over curl's, goal at most 1.
//
// Run from a Release build directory.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/App.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "core/PrefsGlobals.h"
#include "core/Timer.h"
#include "include/PrefIds.h"
#include "net/Dns.h"
#include "net/Http.h"
#include "net/NetServer.h"
#include "platform/display/Display.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MUIClass.h"
#include "tests/support/NginxFixture.h"
#include "ui/AppClass.h"
#include "ui/DownloadEntry.h"
#include "ui/DownloadWindowClass.h"
#include "ui/QueuedRequesterClass.h"

namespace {

// Runs the download manager and curl in turn on one URL and checks each file's size before its
// time counts. The first call of peer() starts nginx and then the program's own modules inside
// this process, so it has to come before any run. run_manager also plays the main loop: it hands
// out queued methods and application input itself until the download's list entry reaches an end
// state. Both runners report failure as a negative number of seconds, and one such result ends the
// benchmark without figures.
constexpr int RUN_LIMIT_MS = 600000;

// The options are filled in by a lambda called on the spot, because the fixture takes them in its
// constructor. drawer stays empty unless nginx started.
struct Peer {
    NginxFixture nginx{[] {
        NginxOptions options;
        options.https = false;
        options.sparseGigabyte = true;
        return options;
    }()};
    std::string drawer;
    bool started = false;
};

// Builds the peer on the first call and keeps it until the program exits. A failed start is kept
// too: later calls return the same object with started false and do not try again.
Peer &peer()
{
    static std::unique_ptr<Peer> instance = [] {
        auto made = std::make_unique<Peer>();
        made->started = made->nginx.Start();
        if (!made->started) {
            std::fprintf(stderr, "download_bench: %s\n", made->nginx.Error().c_str());
            return made;
        }
        made->drawer = made->nginx.Directory() + "/Downloads";
        std::filesystem::create_directories(made->drawer);
        // The first read of the sparse file fills the page cache: paid here.
        (void)ChildProcess_Run({ChildProcess_Find("curl"), "-s", "-o", "/dev/null", made->nginx.URL("/sparse-1g.bin")},
                               RUN_LIMIT_MS, made->nginx.Directory() + "/warm.out");
        Exec_Init("download_bench");
        // The && chain runs left to right and stops at the first module that fails, so nothing
        // later is opened on top of a missing one.
        made->started = Prefs_Init() && MethodQueue_Init() && Timer_Open() &&
                        Display_Open(DisplayBackendKind::Headless) && Intuition_Open() && App_CreateClass() &&
                        QueuedRequester_CreateClass() && DownloadWindow_CreateClass() && Dns_Init();
        if (made->started) {
            Http_Init();
            made->started = NetServer_Start();
            App_Object = NewObject(App_GetClass()->mcc_Class, nullptr, MUIA_Application_Title, "Trevane", TAG_DONE);
            // The application object is created even when the server did not start; the && keeps
            // that earlier failure from being overwritten.
            made->started = made->started && App_Object;
            (void)Prefs_SetString(PREF_DOWNLOAD_DIR, made->drawer.c_str());
            (void)Prefs_SetInt(PREF_GENERAL_DLCLEANUP, 0);
        }
        return made;
    }();
    return *instance;
}

// Seconds of one download through the manager, or a negative value.
double run_manager(const std::string &url, const std::string &path)
{
    // A file left by an earlier run would otherwise be there for the size check below.
    std::remove(path.c_str());
    auto start = std::chrono::steady_clock::now();
    if (!Download_Add(url.c_str(), nullptr, TRUE, FALSE))
        return -1;
    Object *list = DownloadWindow_Part(Download_Window(), 0);
    // The new download is taken to be the last row: with 3 entries in the list, row is 2. The
    // index is worked out once and used until the end of the run.
    const IPTR row = IPTR(GUI_GetAttr(list, MUIA_List_Entries) - 1);
    // Asks the list afresh at each use instead of holding on to a pointer. item starts as null, so
    // a row without an entry ends the loop below and counts as a failure.
    auto entry = [&] {
        APTR item = nullptr;
        DoMethod(list, MUIM_List_GetEntry, row, &item);
        return static_cast<DownloadEntry *>(item);
    };
    const auto end = start + std::chrono::milliseconds(RUN_LIMIT_MS);
    while (entry() && entry()->state != DOWNLOAD_DONE && entry()->state != DOWNLOAD_FAILED) {
        if (std::chrono::steady_clock::now() > end)
            return -1;
        // Nothing else runs the main loop here, so queued methods and the application's input are
        // handled by hand on each turn.
        MethodQueue_Dispatch();
        ULONG signals = 0;
        DoMethod(App_Object, MUIM_Application_NewInput, &signals);  // the tick, at its own rate
        // Replaces whatever NewInput stored in signals, so the wait below is given this one signal
        // only.
        signals = SIGBREAKF_CTRL_E;
        Exec_WaitSignalsAndFds(&signals, nullptr, 0, 20);
    }
    // The clock is read before the size check and the abort, so neither adds to the time.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The finished state alone is not enough: a file shorter or longer than the served one makes
    // the run fail.
    const bool done = entry() && entry()->state == DOWNLOAD_DONE &&
                      std::filesystem::file_size(path) == NginxFixture::SPARSE_SIZE;
    DoMethod(Download_Window(), MM_DownloadWindow_Abort, row);
    return done ? seconds : -1;
}

double run_curl(const std::string &url, const std::string &path)
{
    std::remove(path.c_str());
    auto start = std::chrono::steady_clock::now();
    int status = ChildProcess_Run({ChildProcess_Find("curl"), "-s", "-o", path, url}, RUN_LIMIT_MS,
                                  peer().nginx.Directory() + "/curl.out");
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return status == 0 && std::filesystem::file_size(path) == NginxFixture::SPARSE_SIZE ? seconds : -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // For the three times of a side this is index 1, the middle one: 2.9, 2.4, 2.6 sorts to 2.4,
    // 2.6, 2.9 and gives 2.6. An empty vector must not be passed.
    return values[values.size() / 2];
}

void BM_GigabyteToAFile(benchmark::State &state)
{
    if (!peer().started) {
        state.SkipWithError("nginx or the program's modules could not be started");
        return;
    }
    const std::string url = peer().nginx.URL("/sparse-1g.bin");
    // The first name must be the one the manager gives the file in its download directory, since
    // run_manager looks there for the result. curl writes under another name, so the two never
    // share a file.
    const std::string ours = peer().drawer + "/sparse-1g.bin", theirs = peer().drawer + "/curl-1g.bin";
    for (auto _ : state) {
        std::vector<double> manager, curl;
        for (int i = 0; i < 3; i++) {
            // The starting side alternates: manager, curl, then curl, manager, then manager, curl.
            const bool oursFirst = i % 2 == 0;
            for (int side = 0; side < 2; side++) {
                double seconds = (side == 0) == oursFirst ? run_manager(url, ours) : run_curl(url, theirs);
                if (seconds < 0) {
                    state.SkipWithError("a download failed");
                    return;
                }
                ((side == 0) == oursFirst ? manager : curl).push_back(seconds);
            }
        }
        std::remove(ours.c_str());
        std::remove(theirs.c_str());
        const double a = median(manager), b = median(curl);
        // The time reported is the manager's median alone, not the length of all six downloads.
        state.SetIterationTime(a);
        state.counters["manager_s"] = a;
        state.counters["curl_s"] = b;
        state.counters["ratio"] = a / b;
        std::printf("download_bench: 1 GiB to a file: download manager %.3f s, curl %.3f s (medians of 3), "
                    "manager/curl = %.2f (goal <= 1)\n", a, b, a / b);
    }
}

}  // namespace

// One iteration already holds three runs of each side, so the library is kept from repeating it;
// manual time makes it use the value from SetIterationTime.
BENCHMARK(BM_GigabyteToAFile)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
