// A page's 10 ms setInterval left running for 5 s of wall time on the
// application's own loop (headless): the CPU the process spends on it, as
// a share of the wall time, and how often the timer ran. The tick is 100
// ms, so the timer runs about 50 times whatever its delay.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>

#include "browser/BrowserClass.h"
#include "browser/BrowserData.h"
#include "browser/BrowserScript.h"
#include "core/App.h"
#include "core/MethodQueue.h"
#include "platform/display/Display.h"
#include "platform/exec/Signal.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIClass.h"
#include "script/JSRun.h"
#include "script/JSRuntime.h"
#include "tools/pagedump/PageDumpHost.h"

namespace {

double cpu_seconds()
{
    // This clock counts the CPU time of all threads of the process and stands still while they
    // sleep.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

std::string run(Object *browser, const std::string &code)
{
    BrowserData *data = Browser_Data(browser);
    JSRuntime *runtime = BrowserScript_Runtime(data);
    // Code is compiled into the window's own runtime, so variables set by one call, such as n and
    // id, are there for the next. If it does not compile, the result is an empty text.
    LONG start = JSCode_Compile(browser, runtime, code.data(), ULONG(code.size()), 1, "bench");
    std::string text;
    if (start > 0)
        (void)JSRun_ExecuteToText(browser, data->pageView, browser, "", runtime, start, &text, "bench");
    return text;
}

void BM_Interval10msFor5s(benchmark::State &state)
{
    // The steps run from left to right and stop at the first that fails, so the class is created
    // only once display and Intuition are open.
    if (!Display_Open(DisplayBackendKind::Headless) || !Intuition_Open() || !PageDumpHost_Init(false) ||
        !BrowserClass_Create()) {
        state.SkipWithError("no headless display or browser class");
        return;
    }
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Title, "Trevane", TAG_DONE);
    App_Object = app;
    Object *browser = Browser_Open("bench", "", nullptr, nullptr, FALSE, FALSE);
    double cpu = 0, wall = 0, runs = 0;
    for (auto _ : state) {
        // Each step moves the first character of the text to its end, so the status line gets a
        // changed text at each run, and n counts the runs.
        run(browser, "var n = 0; var text = 'News of the day ... '; "
                     "function step() { n++; text = text.substring(1) + text.charAt(0); window.status = text } "
                     "var id = setInterval('step()', 10)");
        double cpuBefore = cpu_seconds();
        auto began = std::chrono::steady_clock::now();
        auto end = began + std::chrono::seconds(5);
        // Each pass runs the queued calls, lets the application handle its input and then waits.
        // Without the wait the loop would spin and its own CPU use would hide that of the timer.
        while (std::chrono::steady_clock::now() < end) {
            MethodQueue_Dispatch();
            ULONG signals = 0;
            DoMethod(app, MUIM_Application_NewInput, &signals);
            ULONG wait = SIGBREAKF_CTRL_E;
            Exec_WaitSignalsAndFds(&wait, nullptr, 0, 10);
        }
        // The elapsed time is measured instead of taken as 5 s, because the last pass can end
        // after the deadline.
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        cpu += cpu_seconds() - cpuBefore;
        // The counter is read after both clocks, so the script that fetches it is not part of the
        // measured CPU time.
        runs += std::stod(run(browser, "n"));
        // Otherwise the timer would still be running when a further iteration starts its own.
        run(browser, "clearInterval(id)");
    }
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    state.counters["cpu_ms"] = 1000.0 * cpu / double(state.iterations());
    state.counters["runs"] = runs / double(state.iterations());
    MUI_DisposeObject(app);
    App_Object = nullptr;
    MethodQueue_Dispatch();
}
BENCHMARK(BM_Interval10msFor5s)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
