// The settings window on the headless display: opening it on its first
// page and closing it with Cancel; showing every page once; and, for
// comparison, opening and closing a browser window built from the same
// settings.

#include <benchmark/benchmark.h>

#include "browser/BrowserClass.h"
#include "core/App.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "core/PrefsDefaults.h"
#include "include/AppIds.h"
#include "include/BrowserIds.h"
#include "platform/display/Display.h"
#include "platform/exec/Task.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "script/JSGC.h"
#include "script/JSObject.h"
#include "tools/pagedump/PageDumpHost.h"
#include "ui/AppClass.h"
#include "ui/BrowserWindow.h"
#include "ui/BrushCache.h"
#include "ui/ClockClass.h"
#include "ui/FastlinkBarClass.h"
#include "ui/FastlinkButtonClass.h"
#include "ui/FixedSizeGroupClass.h"
#include "ui/NetLampsClass.h"
#include "ui/PrefsPageListClass.h"
#include "ui/PrefsWindowClass.h"
#include "ui/TextLabelClass.h"
#include "ui/ToolbarButtonClass.h"
#include "ui/TransferAnimClass.h"
#include "ui/TransferGaugeClass.h"
#include "ui/URLStringClass.h"
#include "ui/WindowList.h"

namespace {

// Brings up the headless application once for all three benchmarks. The result is kept in a
// static, so a failed start is not tried again and each benchmark then skips itself.
bool set_up()
{
    static const bool ready = [] {
        Exec_Init("prefswindow_bench");
        // The tests run from left to right and stop at the first failure, so the order is the
        // start-up order: the display before Intuition, and the preferences before their defaults.
        if (!Display_Open(DisplayBackendKind::Headless) || !Intuition_Open() || !PageDumpHost_Init(false) ||
            !Prefs_Init() || !Prefs_InitDefaults() || !MethodQueue_Init() || !BrowserClass_Create())
            return false;
        BrushCache_Init();
        // The application's class has to exist before the object is made from it below, and the
        // other classes are registered before any window is opened.
        if (!App_CreateClass() || !FastlinkButton_CreateClass() || !FastlinkBar_CreateClass() ||
            !TransferGauge_CreateClass() || !NetLamps_CreateClass() || !Clock_CreateClass() ||
            !TextLabel_CreateClass() || !URLString_CreateClass() || !FixedSizeGroup_CreateClass() ||
            !TransferAnim_CreateClass() || !ToolbarButton_CreateClass() || !PrefsWindow_Install())
            return false;
        App_Object = NewObject(App_GetClass()->mcc_Class, nullptr, MUIA_Application_Title, "Trevane", TAG_DONE);
        WindowList_Init();
        // The braces clear the whole structure, so any hook not set here stays null.
        BrowserHooks hooks{};
        hooks.windowMethod = BrowserWindow_Method;
        hooks.forget = BrowserWindow_Forget;
        Browser_SetHooks(&hooks);
        // The steps above have no other check on the application object, so this decides whether
        // the set-up counts as ready.
        return App_Object != nullptr;
    }();
    return ready;
}

// One pass of the application's input handling, without the wait for signals that a normal event
// loop would add. The returned signal mask is not used.
void input_round()
{
    ULONG signals = 0;
    DoMethod(App_Object, MUIM_Application_NewInput, &signals);
}

void BM_OpenSettingsWindow(benchmark::State &state)
{
    if (!set_up()) {
        state.SkipWithError("no headless application");
        return;
    }
    for (auto _ : state) {
        // Only opening the window and looking it up are timed; closing falls in the paused part.
        DoMethod(App_Object, MM_App_OpenPrefs);
        Object *window = App_ToolWindow(APP_WINDOW_PREFS);
        benchmark::DoNotOptimize(window);
        state.PauseTiming();
        if (window)
            DoMethod(window, MM_PrefsWindow_Close, 0);
        // Lets the application handle whatever closing has left queued, so that work does not fall
        // into the next timed opening.
        input_round();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenSettingsWindow)->Unit(benchmark::kMillisecond);

void BM_ShowEverySettingsPage(benchmark::State &state)
{
    if (!set_up()) {
        state.SkipWithError("no headless application");
        return;
    }
    // Opened once, outside the timing, and left open for all the iterations.
    DoMethod(App_Object, MM_App_OpenPrefs);
    Object *window = App_ToolWindow(APP_WINDOW_PREFS);
    // One iteration is a round through all the pages, so the figure is for the whole set and not
    // for a single page. Each round ends on the last page, so the next starts with a change back
    // to the first.
    for (auto _ : state)
        for (ULONG page = 0; page < PREFS_PAGE_COUNT; ++page) {
            // MM_PrefsWindow_ShowPage carries no page number, so the page is chosen by making its
            // row active in the list first.
            SetAttrs(PrefsWindow_List(window), MUIA_List_Active, page, TAG_DONE);
            DoMethod(window, MM_PrefsWindow_ShowPage);
        }
    DoMethod(window, MM_PrefsWindow_Close, 0);
    input_round();
}
BENCHMARK(BM_ShowEverySettingsPage)->Unit(benchmark::kMillisecond);

void BM_OpenBrowserWindow(benchmark::State &state)
{
    if (!set_up()) {
        state.SkipWithError("no headless application");
        return;
    }
    for (auto _ : state) {
        // Made through the script object system, so the browser object is left to its garbage
        // collector and is not disposed of here.
        auto browser = static_cast<Object *>(
            JS_NewObjectTags(BrowserClass_Get()->mcc_Class, MA_Browser_Name, "w", TAG_DONE));
        // Without a browser there is no window to build, and null is passed on.
        Object *window = browser ? reinterpret_cast<Object *>(DoMethod(browser, MM_Browser_BuildWindow)) : nullptr;
        benchmark::DoNotOptimize(window);
        state.PauseTiming();
        // The order matters: closing the windows can queue methods, dispatching runs them, and
        // only then can the collector free what both have let go. Otherwise browsers could pile up
        // from one iteration to the next and slow the later ones.
        WindowList_CloseAll();
        MethodQueue_Dispatch();
        (void)JSGC_Collect();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenBrowserWindow)->Unit(benchmark::kMillisecond);

}  // namespace
