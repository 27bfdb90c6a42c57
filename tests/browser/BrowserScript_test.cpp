// The browser object as the script object "window", with pages served by
// nginx on loopback: its members and the location and screen objects, the
// timers (ticks driven by hand where the count matters, the application's
// own loop where a page's scroller or clock is watched), alert and confirm
// with scripted answers, element event answers, window.open with its
// features, a frame navigating another, calls into another frame, a frame
// of another site refused, functions kept from a page no longer shown
// refused, elements kept from a page that went reading as null, and frames
// of two hosts that meet on document.domain.

#include "browser/BrowserScript.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/BrowserClass.h"
#include "browser/BrowserData.h"
#include "browser/BrowserFrames.h"
#include "browser/BrowserTimers.h"
#include "browser/HistoryListClass.h"
#include "core/App.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "document/EmptyFrameClass.h"
#include "document/HTMLParse.h"
#include "document/ImageClass.h"
#include "document/LinkAreaClass.h"
#include "include/PrefIds.h"
#include "include/ScriptIds.h"
#include "net/NetRequest.h"
#include "net/Proxy.h"
#include "net/SessionURLs.h"
#include "platform/display/Display.h"
#include "platform/exec/Signal.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/Screen.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/Requester.h"
#include "script/JSClasses.h"
#include "script/JSError.h"
#include "script/JSGC.h"
#include "script/JSObject.h"
#include "script/JSRun.h"
#include "script/JSRuntime.h"
#include "tests/browser/PageViewHarness.h"
#include "tests/support/NginxFixture.h"

namespace {

std::vector<Object *> g_windows;
std::vector<std::string> g_errors;

void register_window(Object *browser, Object *window)
{
    (void)window;
    g_windows.push_back(browser);
}

Object *find_window(CONST_STRPTR name)
{
    for (Object *browser : g_windows) {
        Object *found = nullptr;
        if (Browser_IsAlive(browser) && DoMethod(browser, MM_Browser_FindFrame, name, &found) && found)
            return found;
    }
    return nullptr;
}

void report(int kind, LONG line, const char *url, const char *message)
{
    (void)kind;
    (void)line;
    (void)url;
    g_errors.push_back(message ? message : "");
}

void write_pages(const std::string &root, const std::string &otherSite)
{
    const std::pair<const char *, std::string> pages[] = {
        {"/d/a.html", "<HTML><TITLE>A</TITLE><BODY>A</BODY></HTML>"},
        {"/d/b.html", "<HTML><TITLE>B</TITLE><BODY>B</BODY></HTML>"},
        {"/d/c.html", "<HTML><TITLE>C</TITLE><BODY>C</BODY></HTML>"},
        {"/frames.html", "<HTML><FRAMESET COLS=\"50%,50%\"><FRAME NAME=left SRC=\"/d/a.html\">"
                         "<FRAME NAME=right SRC=\"/right.html\"></FRAMESET></HTML>"},
        {"/right.html", "<HTML><BODY><SCRIPT>var kept = 'right'; function add(a, b) { return a + b + 1 }"
                        "</SCRIPT>R</BODY></HTML>"},
        // The same code before add, so its add starts where the first one's did.
        {"/right2.html", "<HTML><BODY><SCRIPT>var kept = 'right'; function add(a, b) { ran = 1; return 0 }"
                         "</SCRIPT><A HREF=\"/d/a.html\">R2</A></BODY></HTML>"},
        {"/mixed.html", "<HTML><FRAMESET COLS=\"50%,50%\"><FRAME NAME=left SRC=\"/d/a.html\">"
                        "<FRAME NAME=right SRC=\"" + otherSite + "/right.html\"></FRAMESET></HTML>"},
        // One element of each kind a script can take from a document, and
        // a frameset around it.
        {"/elems.html", "<HTML><BODY><A NAME=mark>M</A><A HREF=\"/d/a.html\">L</A>"
                        "<IMG SRC=\"/d/pic.gif\" NAME=pic WIDTH=4 HEIGHT=4><FORM NAME=f ACTION=\"/d/b.html\">"
                        "<INPUT NAME=t VALUE=typed><SELECT NAME=s><OPTION VALUE=v1>One</SELECT></FORM></BODY></HTML>"},
        {"/elframes.html", "<HTML><FRAMESET COLS=\"50%,50%\"><FRAME NAME=left SRC=\"/d/a.html\">"
                           "<FRAME NAME=right SRC=\"/elems.html\"></FRAMESET></HTML>"},
        // A status-bar scroller of the usual kind.
        {"/scroller.html", "<HTML><BODY><SCRIPT>var text = 'News of the day ... ';"
                           "function scroll() { text = text.substring(1) + text.charAt(0); window.status = text;"
                           " setTimeout('scroll()', 100) } scroll();</SCRIPT>S</BODY></HTML>"},
        // A clock written every second.
        {"/clock.html", "<HTML><BODY><SCRIPT>var shown = 0; function clock() { var now = new Date();"
                        " window.status = 'Time ' + now.getHours() + ':' + now.getMinutes() + ':' + now.getSeconds();"
                        " shown++ } setInterval('clock()', 1000);</SCRIPT>C</BODY></HTML>"},
    };
    for (const auto &page : pages) {
        std::string path = root + page.first;
        std::string dir = path.substr(0, path.rfind('/'));
        (void)std::system(("mkdir -p '" + dir + "'").c_str());
        std::ofstream out(path, std::ios::binary);
        out << page.second;
    }
}

class WindowScript : public ::testing::Test {
protected:
    static std::unique_ptr<NginxFixture> nginx_, other_;
    static bool started_;
    Object *app = nullptr;

    static void SetUpTestSuite()
    {
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        ASSERT_TRUE(pageview_test::EnsureHost());
        ASSERT_TRUE(SessionURLs_Init());
        ASSERT_TRUE(BrowserClass_Create());
        // Images without a decoder: their elements, showing placeholders.
        ASSERT_TRUE(Image_CreateClass());
        HTMLParse_SetFactory(HTMLFACTORY_IMAGE, Image_New);
        // Frames are browser objects here, as in the program.
        HTMLParse_SetFactory(HTMLFACTORY_FRAME, Browser_NewFrame);
        NginxOptions options;
        options.https = false;
        nginx_ = std::make_unique<NginxFixture>(options);
        other_ = std::make_unique<NginxFixture>(options);
        started_ = nginx_->Start() && other_->Start();
        if (started_) {
            write_pages(nginx_->DocumentRoot(), other_->URL(""));
            write_pages(other_->DocumentRoot(), other_->URL(""));
        }
    }
    static void TearDownTestSuite()
    {
        nginx_.reset();
        other_.reset();
        HTMLParse_SetFactory(HTMLFACTORY_FRAME, EmptyFrame_New);
        HTMLParse_SetFactory(HTMLFACTORY_IMAGE, nullptr);
        BrowserClass_Delete();
        Intuition_Close();
        Display_Close();
    }

    void SetUp() override
    {
        ASSERT_TRUE(started_) << nginx_->Error() << other_->Error();
        g_windows.clear();
        g_errors.clear();
        BrowserHooks hooks{};
        hooks.registerWindow = register_window;
        hooks.findWindowByName = find_window;
        Browser_SetHooks(&hooks);
        JSError_SetSink(report);
        app = MUI_NewObject("Application.mui", MUIA_Application_Title, "Trevane", TAG_DONE);
        ASSERT_NE(app, nullptr);
        App_Object = app;
    }
    void TearDown() override
    {
        MethodQueue_Dispatch();
        MUI_DisposeObject(app);
        App_Object = nullptr;
        MethodQueue_Dispatch();
        // Frames the first collection disposes free their runtimes; what
        // those held goes with the second.
        JSGC_Collect();
        JSGC_Collect();
        // The engine keeps variable wrappers for reuse until it is cleaned up.
        JSRuntime_FlushRecycled();
        JSError_SetSink(nullptr);
        JSRun_SetTimeBudget(JSRUN_DEFAULTBUDGET);
        Browser_SetHooks(nullptr);
    }

    static std::string URL(const std::string &path) { return nginx_->URL(path); }

    Object *Open(const std::string &url)
    {
        Object *browser = Browser_Open("main", url.c_str(), nullptr, nullptr, FALSE, FALSE);
        EXPECT_NE(browser, nullptr);
        if (BrowserData *data = Browser_Data(browser); data && data->window)
            SetAttrs(data->window, MUIA_Window_Width, 400, MUIA_Window_Height, 300, MUIA_Window_Open, TRUE, TAG_DONE);
        EXPECT_TRUE(Until([&] { return Settled(browser); }));
        return browser;
    }
    // Runs the method queue until done() holds (at most 20 s); with `input`
    // the application's input handlers (the timers) run too.
    bool Until(const std::function<bool()> &done, bool input = false)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < end) {
            MethodQueue_Dispatch();
            ULONG signals = 0;
            if (input)
                DoMethod(app, MUIM_Application_NewInput, &signals);
            ULONG wait = SIGBREAKF_CTRL_E;
            Exec_WaitSignalsAndFds(&wait, nullptr, 0, 20);
        }
        MethodQueue_Dispatch();
        return done();
    }
    static bool Settled(Object *browser)
    {
        BrowserData *data = Browser_Data(browser);
        return data && !data->pending && data->current && NetRequest_GetState(data->current) != 0 &&
               data->lastStatus == "Ready.";
    }
    static std::string Shown(Object *browser)
    {
        BrowserData *data = Browser_Data(browser);
        CONST_STRPTR url = data && data->current ? NetRequest_GetFullURL(data->current) : nullptr;
        return url ? url : "";
    }
    // Runs code in the window as a javascript: URL would; the result's text.
    static std::string Run(Object *browser, const std::string &code)
    {
        BrowserData *data = Browser_Data(browser);
        JSRuntime *runtime = BrowserScript_Runtime(data);
        std::string url = Shown(browser);
        LONG start = JSCode_Compile(browser, runtime, code.data(), ULONG(code.size()), 1, url.c_str());
        if (start <= 0)
            return "(does not compile)";
        std::string text;
        (void)JSRun_ExecuteToText(browser, data->pageView, browser, url.c_str(), runtime, start, &text, url.c_str());
        return text;
    }
    static void Tick(Object *browser, int count)
    {
        for (int i = 0; i < count; ++i)
            DoMethod(browser, MM_Browser_TimerTick);
    }
    static Object *Frame(Object *top, const char *name)
    {
        Object *found = nullptr;
        return DoMethod(top, MM_Browser_FindFrame, name, &found) ? found : nullptr;
    }
    bool FramesLoaded(Object *top)
    {
        for (const char *name : {"left", "right"}) {
            Object *frame = Frame(top, name);
            BrowserData *data = frame ? Browser_Data(frame) : nullptr;
            if (!data || data->pending || !data->current || NetRequest_GetState(data->current) == 0)
                return false;
        }
        return true;
    }
};

std::unique_ptr<NginxFixture> WindowScript::nginx_;
std::unique_ptr<NginxFixture> WindowScript::other_;
bool WindowScript::started_ = false;

TEST_F(WindowScript, MembersLocationAndScreenAnswerForTheShownPage)
{
    Object *browser = Open(URL("/d/a.html?q=1#part"));
    Screen *screen = LockPubScreen(nullptr);
    ASSERT_NE(screen, nullptr);
    std::string width = std::to_string(screen->Width), depth = std::to_string(screen->Depth);
    UnlockPubScreen(nullptr, screen);
    const struct {
        const char *code;
        std::string expected;
    } rows[] = {
        {"self == window && window.window == window", "true"},
        {"top == window && parent == window", "true"},
        {"window.document == document", "true"},
        {"name", "main"},
        {"window.length + ',' + frames.length", "0,0"},
        {"String(window)", "[object Window]"},
        {"window.history == history && history.length", "1"},
        {"location.href", URL("/d/a.html?q=1#part")},
        {"location.protocol", "http"},
        {"location.hostname + ' ' + location.host", "127.0.0.1 127.0.0.1"},
        {"location.port", std::to_string(nginx_->Port())},
        {"typeof location.port", "number"},
        {"location.pathname", "/d/a.html"},
        {"location.search", "?q=1"},
        {"location.hash", "part"},
        {"'' + location", URL("/d/a.html?q=1#part")},
        {"screen.width == screen.availWidth && screen.width", width},
        {"screen.colorDepth + ',' + screen.pixelDepth", depth + "," + depth},
        // A global is a property of the window, and a dynamic property stays.
        {"g = 4", "4"},
        {"window.g", "4"},
        {"window.extra = new Array()", ""},
        {"typeof window.extra", "object"},
        {"mouseVisible", "true"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Run(browser, row.code), row.expected) << row.code;
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();

    // Written members: the name, the status of the window, and a refused one.
    Run(browser, "window.name = 'renamed'");
    EXPECT_EQ(Run(browser, "name"), "renamed");
    Run(browser, "window.status = 'Hello'");
    EXPECT_EQ(Browser_Data(browser)->lastStatus, "Hello");
    EXPECT_EQ(Run(browser, "window.status"), "Hello");
    Run(browser, "window.top = 5");
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_NE(g_errors[0].find("can't be modified"), std::string::npos) << g_errors[0];
    Run(browser, "location.hostname = 'x'");
    ASSERT_EQ(g_errors.size(), 2u);
    EXPECT_NE(g_errors[1].find("can't be modified"), std::string::npos) << g_errors[1];
}

TEST_F(WindowScript, TimersRunOnTheTicksTheirDelaysGive)
{
    Object *browser = Open(URL("/d/a.html"));
    const struct {
        const char *code;
        int ticks;
        const char *expected;
    } rows[] = {
        {"setTimeout('n++', 0)", 1, "1"},
        {"setTimeout('n++', 0)", 3, "1"},
        {"setTimeout('n++', 100)", 1, "0"},
        {"setTimeout('n++', 100)", 2, "1"},
        {"setInterval('n++', 250)", 2, "0"},
        {"setInterval('n++', 250)", 3, "1"},
        {"setInterval('n++', 250)", 9, "3"},
        // Either clear call stops either kind.
        {"var id = setInterval('n++', 0); clearTimeout(id)", 3, "0"},
        {"var id = setTimeout('n++', 0); clearInterval(id)", 3, "0"},
        // A function gets its extra arguments.
        {"function f(a, b) { n = a + b } setTimeout(f, 0, 2, 3)", 1, "5"},
        {"function f(a, b) { n = a + b } setTimeout(f, 0, 'a', 'b')", 1, "ab"},
        {"function f(a, b) { n = f.arguments.length } setTimeout(f, 0, 'a', 'b')", 1, "2"},
        // A function a text timer defines keeps its code for a later timer.
        {"setTimeout(\"function g() { n = 7 } setTimeout('g()', 0)\", 0)", 2, "7"},
        // The same text timer, run again, sees its own changes.
        {"setInterval('n = n * 2 + 1', 0)", 3, "7"},
    };
    for (const auto &row : rows) {
        DoMethod(browser, MM_Browser_StopTimers);
        Run(browser, std::string("var n = 0; ") + row.code);
        Tick(browser, row.ticks);
        EXPECT_EQ(Run(browser, "n"), row.expected) << row.code << " after " << row.ticks;
    }
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();

    // A function that sets itself again (a clock) runs the same code each
    // round: the window's code does not grow with the rounds.
    DoMethod(browser, MM_Browser_StopTimers);
    Run(browser, "var n = 0; function tick() { n++; setTimeout(tick, 0) } setTimeout(tick, 0)");
    Tick(browser, 2);
    JSRuntime *runtime = BrowserScript_Runtime(Browser_Data(browser));
    ULONG used = runtime->used;
    Tick(browser, 20);
    EXPECT_EQ(runtime->used, used) << "code words added by 20 rounds";
    EXPECT_EQ(Run(browser, "n"), "22");
    // Nor does one that sets itself again with an argument.
    DoMethod(browser, MM_Browser_StopTimers);
    Run(browser, "var n = 0; function count(k) { n = k; setTimeout(count, 0, k + 1) } setTimeout(count, 0, 1)");
    Tick(browser, 2);
    used = runtime->used;
    Tick(browser, 20);
    EXPECT_EQ(runtime->used, used) << "code words added by 20 rounds with an argument";
    EXPECT_EQ(Run(browser, "n"), "22");

    // Ids count from 1 across both kinds; the tick's handler is added only
    // while there are timers.
    DoMethod(browser, MM_Browser_StopTimers);
    BrowserScriptState *state = Browser_Data(browser)->scriptState;
    ASSERT_NE(state, nullptr);
    EXPECT_FALSE(state->installed);
    LONG before = state->timerCounter;
    EXPECT_EQ(Run(browser, "setTimeout('n = 1', 0) + ',' + setInterval('n = 2', 500)"),
              std::to_string(before + 1) + "," + std::to_string(before + 2));
    EXPECT_TRUE(state->installed);
    Run(browser, "clearInterval(" + std::to_string(before + 2) + ")");
    Tick(browser, 2);
    EXPECT_FALSE(state->installed);
    EXPECT_TRUE(state->timers.empty());
    // Too few arguments is a script error.
    Run(browser, "setTimeout('n++')");
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_NE(g_errors[0].find("wrong number of arguments"), std::string::npos) << g_errors[0];
    // A timer still running when the application goes.
    Run(browser, "setInterval('n++', 1000)");
    EXPECT_TRUE(state->installed);
}

TEST_F(WindowScript, ATimerThatNeverEndsIsStoppedAndTheOthersGoOn)
{
    Object *browser = Open(URL("/d/a.html"));
    JSRun_SetTimeBudget(200);
    Run(browser, "var n = 0; setInterval('while (true) ;', 0); setInterval('n++', 0)");
    auto began = std::chrono::steady_clock::now();
    Tick(browser, 3);
    auto took = std::chrono::steady_clock::now() - began;
    EXPECT_EQ(Run(browser, "n"), "3");
    // Stopped once by the budget, the endless one runs no more.
    EXPECT_LT(took, std::chrono::milliseconds(2000));
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_NE(g_errors[0].find("time limit"), std::string::npos) << g_errors[0];
    // The application's loop goes on and runs the other timer.
    EXPECT_TRUE(Until([&] { return Run(browser, "n") == "5"; }, true));
}

TEST_F(WindowScript, AScrollerAndAClockRunOnTheApplicationsTimer)
{
    Object *scroller = Open(URL("/scroller.html"));
    std::vector<std::string> seen;
    ASSERT_TRUE(Until(
        [&] {
            const std::string &status = Browser_Data(scroller)->lastStatus;
            if (status != "Ready." && (seen.empty() || seen.back() != status))
                seen.push_back(status);
            return seen.size() >= 3;
        },
        true));
    // Each step turns the text by one character.
    EXPECT_EQ(seen[1], seen[0].substr(1) + seen[0][0]);
    EXPECT_EQ(seen[2], seen[1].substr(1) + seen[1][0]);
    DoMethod(scroller, MM_Browser_StopTimers);

    Object *clock = Open(URL("/clock.html"));
    ASSERT_TRUE(Until([&] { return Run(clock, "shown") == "2"; }, true));
    EXPECT_EQ(Browser_Data(clock)->lastStatus.rfind("Time ", 0), 0u) << Browser_Data(clock)->lastStatus;
    // A new document ends the old one's timers.
    DoMethod(clock, MM_Browser_GotoURL, URL("/d/b.html").c_str(), nullptr, nullptr, GOTOURL_HISTORY);
    ASSERT_TRUE(Until([&] { return Settled(clock) && Shown(clock) == URL("/d/b.html"); }));
    EXPECT_TRUE(Browser_Data(clock)->scriptState->timers.empty());
}

TEST_F(WindowScript, AlertAndConfirmAskThroughARequester)
{
    Object *browser = Open(URL("/d/a.html"));
    MUI_ScriptRequestAnswer(1);
    EXPECT_EQ(Run(browser, "typeof alert('Look out')"), "undefined");
    EXPECT_STREQ(reinterpret_cast<const char *>(MUI_LastRequestText()), "Look out");
    EXPECT_STREQ(reinterpret_cast<const char *>(MUI_LastRequestGadgets()), "OK");
    const struct {
        LONG button;
        const char *expected;
    } answers[] = {{1, "true"}, {0, "false"}};
    for (const auto &answer : answers) {
        MUI_ScriptRequestAnswer(answer.button);
        EXPECT_EQ(Run(browser, "confirm('Sure?')"), answer.expected);
        EXPECT_STREQ(reinterpret_cast<const char *>(MUI_LastRequestGadgets()), "OK|Cancel");
    }
    // A page's text is shown as it stands, not as text-engine commands.
    MUI_ScriptRequestAnswer(1);
    Run(browser, "alert('\\033bbold')");
    EXPECT_STREQ(reinterpret_cast<const char *>(MUI_LastRequestText()), " bbold");
}

TEST_F(WindowScript, AnEventHandlersAnswerSaysWhetherTheDefaultActionIsSkipped)
{
    Object *browser = Open(URL("/d/a.html"));
    BrowserData *data = Browser_Data(browser);
    const struct {
        const char *handler;
        IPTR answer;
    } rows[] = {
        {"false", 1}, {"return false", 1}, {"'FALSE'", 1}, {"0", 0}, {"true", 0}, {"5", 5}, {"void 0", 0}, {"seen = this == document", 0},
    };
    for (const auto &row : rows) {
        LONG start = JSCode_Compile(browser, data->runtime, row.handler, ULONG(std::strlen(row.handler)), 1, "x");
        ASSERT_GT(start, 0) << row.handler;
        EXPECT_EQ(DoMethod(browser, MM_Browser_RunScriptEvent, 1, start, data->pageView, 0), row.answer) << row.handler;
    }
    EXPECT_EQ(Run(browser, "seen"), "true");
    EXPECT_EQ(DoMethod(browser, MM_Browser_RunScriptEvent, 1, 0, data->pageView, 0), 0u);
}

TEST_F(WindowScript, FeatureTextsGiveTheNewWindowsLook)
{
    const struct {
        const char *text;
        BrowserOpenFeatures expected;
    } rows[] = {
        {"", {}},
        {"toolbar=no, width = 300 ,status", {0, 0, 0, 1, 300, -1, -1, -1, 0, 1, 0, 0}},
        {"TOOLBAR,directories=yes,location=1", {1, 1, 1, 0, -1, -1, -1, -1, 0, 1, 1, 0}},
        {"resizable=0,scrollbars=false", {0, 0, 0, 0, -1, -1, -1, -1, 0, 0, 0, 0}},
        {"innerHeight=200,left=10,top=20,dependent", {0, 0, 0, 0, -1, 200, 10, 20, 0, 1, 0, 1}},
        {"screenX=5,fullscreen=on,unknown=3,scrollbars", {0, 0, 0, 0, -1, -1, 5, -1, 1, 1, 0, 0}},
        {"status=No,height=-5", {0, 0, 0, 0, -1, -5, -1, -1, 0, 1, 1, 0}},
    };
    for (const auto &row : rows) {
        BrowserOpenFeatures f = Browser_ParseFeatureText(row.text);
        const BrowserOpenFeatures &e = row.expected;
        EXPECT_EQ(std::vector<LONG>({f.toolbar, f.directories, f.location, f.status, f.width, f.height, f.left, f.top,
                                     f.fullscreen, f.resizable, f.scrollbars, f.dependent}),
                  std::vector<LONG>({e.toolbar, e.directories, e.location, e.status, e.width, e.height, e.left, e.top,
                                     e.fullscreen, e.resizable, e.scrollbars, e.dependent}))
            << row.text;
    }
}

TEST_F(WindowScript, APopUpIsOpenedWrittenIntoAndReusedByName)
{
    Object *browser = Open(URL("/d/a.html"));
    EXPECT_EQ(Run(browser, "pop = window.open('b.html', 'pop', 'width=50,height=300,dependent')"), "[object Window]");
    ASSERT_EQ(g_windows.size(), 2u);
    Object *pop = g_windows[1];
    BrowserData *data = Browser_Data(pop);
    EXPECT_EQ(data->windowWidth, 100);
    EXPECT_EQ(data->windowHeight, 300);
    EXPECT_EQ(data->scrollbars, 0);
    EXPECT_EQ(data->noToolbar, 1);
    EXPECT_EQ(data->opener, browser);
    ASSERT_TRUE(Until([&] { return Settled(pop); }));
    EXPECT_EQ(Shown(pop), URL("/d/b.html"));
    // The opener reaches into its pop-up, which is of its site.
    EXPECT_EQ(Run(browser, "pop.name + ' ' + pop.location.pathname"), "pop /d/b.html");
    Run(browser, "pop.marker = new Array(); pop.status = 'from the opener'");
    EXPECT_EQ(Run(pop, "typeof marker"), "object");
    EXPECT_EQ(data->lastStatus, "from the opener");
    // The same name again loads into that window and opens nothing new.
    EXPECT_EQ(Run(browser, "window.open('c.html', 'pop') == pop"), "true");
    ASSERT_TRUE(Until([&] { return Settled(pop) && Shown(pop) == URL("/d/c.html"); }));
    EXPECT_EQ(g_windows.size(), 2u);
    // close() is for windows a script opened: a closing window lets go of
    // its dependents, and a closing dependent leaves its opener's list.
    MinList *dependents = &Browser_Data(browser)->dependents;
    ASSERT_FALSE(IsMinListEmpty(dependents));
    Run(browser, "window.close()");
    MethodQueue_Dispatch();
    EXPECT_FALSE(IsMinListEmpty(dependents));
    Run(browser, "pop.close()");
    EXPECT_FALSE(IsMinListEmpty(dependents));
    MethodQueue_Dispatch();
    EXPECT_TRUE(IsMinListEmpty(dependents));
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

TEST_F(WindowScript, LocationLoadsAfterTheScriptAndKeepsOrSkipsTheHistory)
{
    Object *browser = Open(URL("/d/a.html"));
    auto count = [&] {
        IPTR value = 0;
        GetAttr(MA_History_Count, Browser_Data(browser)->history, &value);
        return value;
    };
    EXPECT_EQ(count(), 1u);
    Run(browser, "location.href = 'b.html'");
    // Nothing happens inside the script.
    EXPECT_EQ(Browser_Data(browser)->pending, nullptr);
    ASSERT_TRUE(Until([&] { return Settled(browser) && Shown(browser) == URL("/d/b.html"); }));
    EXPECT_EQ(count(), 2u);
    Run(browser, "location.replace('c.html')");
    ASSERT_TRUE(Until([&] { return Settled(browser) && Shown(browser) == URL("/d/c.html"); }));
    EXPECT_EQ(count(), 2u);
    // Assigning the object itself, and two loads in one script: the last wins.
    Run(browser, "location = 'a.html'; window.location = 'b.html'");
    ASSERT_TRUE(Until([&] { return Settled(browser) && Shown(browser) == URL("/d/b.html"); }));
    NetRequest *shown = Browser_Data(browser)->current;
    Run(browser, "location.reload()");
    EXPECT_EQ(Browser_Data(browser)->pending, nullptr);
    ASSERT_TRUE(Until([&] { return Settled(browser) && Browser_Data(browser)->current != shown; }));
    EXPECT_EQ(Shown(browser), URL("/d/b.html"));
    EXPECT_EQ(count(), 2u);
}

TEST_F(WindowScript, AFrameNavigatesAndCallsAnotherOfItsSite)
{
    Object *top = Open(URL("/frames.html"));
    ASSERT_TRUE(Until([&] { return FramesLoaded(top); }));
    Object *left = Frame(top, "left"), *right = Frame(top, "right");
    EXPECT_EQ(Run(left, "parent == top && top.frames.length"), "2");
    EXPECT_EQ(Run(left, "parent.right.kept + ' ' + parent.frames.right.name"), "right right");
    // A function of the other frame runs there, with its arguments.
    EXPECT_EQ(Run(left, "parent.right.add(2, 3)"), "6");
    // Calls with arguments run the same code each time: the called
    // window's code does not grow with the calls.
    JSRuntime *called = BrowserScript_Runtime(Browser_Data(right));
    ASSERT_NE(called, nullptr);
    ULONG used = called->used;
    Run(left, "for (var i = 0; i < 20; i++) s = parent.right.add(i, 1)");
    EXPECT_EQ(Run(left, "s"), "21");
    EXPECT_EQ(called->used, used) << "code words added by 20 calls";
    // Arguments in order, a method's `this`, and a call
    // back into the calling window from inside such a call.
    Run(right, "function cat(a, b) { return a + '-' + b }"
               "function m(k) { return this.base + k } var o = new Object(); o.base = 10; o.m = m;"
               "function back(a) { return parent.left.twice(a) + 1 }");
    Run(left, "function twice(x) { return 2 * x }");
    const struct {
        const char *code, *expected;
    } rows[] = {
        {"parent.right.cat('a', 'b')", "a-b"},
        {"parent.right.cat('a')", "a-undefined"},
        {"parent.right.o.m(5)", "15"},
        {"parent.right.back(5)", "11"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Run(left, row.code), row.expected) << row.code;
    EXPECT_EQ(Run(left, "String(top.frames.left) + ' ' + (top.frames.left == window)"), "[object Window] true");
    Run(left, "parent.frames.right.location.href = '/d/c.html'");
    ASSERT_TRUE(Until([&] { return FramesLoaded(top) && Shown(right) == URL("/d/c.html"); }));
    EXPECT_EQ(Shown(left), URL("/d/a.html"));
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

TEST_F(WindowScript, AFrameOfAnotherSiteIsRefusedButMayBeNavigated)
{
    Object *top = Open(URL("/mixed.html"));
    ASSERT_TRUE(Until([&] { return FramesLoaded(top); }));
    Object *left = Frame(top, "left"), *right = Frame(top, "right");
    ASSERT_EQ(Shown(right), other_->URL("/right.html"));
    const char *refused[] = {
        "parent.right.document",
        "parent.right.kept",
        "parent.right.add(1, 2)",
        "parent.right.location.href",
        "'' + parent.right.location",
        "parent.right.status = 'x'",
        "parent.right.setTimeout('kept = 1', 0)",
    };
    for (const char *code : refused) {
        g_errors.clear();
        Run(left, code);
        ASSERT_EQ(g_errors.size(), 1u) << code;
        EXPECT_EQ(g_errors[0], "access to a window of another site refused") << code;
    }
    // The window tree stays open.
    g_errors.clear();
    EXPECT_EQ(Run(left, "parent.right.frames.length + ' ' + (parent.right.top == top)"), "0 true");
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
    // Nor may a javascript: URL run there; a plain one loads.
    Run(left, "parent.right.location = 'javascript:kept = 5'");
    MethodQueue_Dispatch();
    EXPECT_EQ(Run(right, "kept"), "right");
    Run(left, "parent.right.location = '" + URL("/d/b.html") + "'");
    ASSERT_TRUE(Until([&] { return FramesLoaded(top) && Shown(right) == URL("/d/b.html"); }));
    // The transfer may end a turn of the loop before its data are shown.
    ASSERT_TRUE(Until([&] { return Run(right, "document.title") == "B"; }));
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
    // Now of the same site, it is open to the other frame.
    EXPECT_EQ(Run(left, "parent.right.location.pathname"), "/d/b.html");
    // Its document and location, kept while it was, are checked against
    // the page shown at each use.
    Run(left, "d = parent.right.document; l = parent.right.location");
    EXPECT_EQ(Run(left, "d.title + ' ' + l.pathname"), "B /d/b.html");
    Run(left, "parent.right.location = '" + other_->URL("/right.html") + "'");
    ASSERT_TRUE(Until([&] { return FramesLoaded(top) && Shown(right) == other_->URL("/right.html"); }));
    for (const char *code : {"d.title", "d.cookie", "d.forms.length", "d.write('x')", "d.title = 'x'", "l.href"}) {
        g_errors.clear();
        Run(left, code);
        ASSERT_EQ(g_errors.size(), 1u) << code;
        EXPECT_EQ(g_errors[0], "access to a window of another site refused") << code;
    }
}

// Functions kept from a page its window no longer shows: its positions
// now index the next page's code, which must not run in their place.
TEST_F(WindowScript, AFunctionOfAPageNoLongerShownIsRefused)
{
    Object *top = Open(URL("/frames.html"));
    ASSERT_TRUE(Until([&] { return FramesLoaded(top); }));
    Object *left = Frame(top, "left"), *right = Frame(top, "right");
    // Where each is kept while right still shows right.html.
    const std::pair<Object *, const char *> kept[] = {
        {left, "f = parent.right.add; o = new Object(); o.m = parent.right.add"},
        {right, "parent.saved = add; parent.left.own = add"},
        {left, "w = window.open('/right.html', 'pop'); 0"},
    };
    for (const auto &[where, code] : kept)
        Run(where, code);
    Run(left, "function live() { return 1 }");
    Object *pop = find_window(reinterpret_cast<CONST_STRPTR>("pop"));
    ASSERT_NE(pop, nullptr);
    ASSERT_TRUE(Until([&] { return Settled(pop); }));
    Run(left, "g = w.add");
    EXPECT_EQ(Run(left, "g(2, 3)"), "6");
    ASSERT_TRUE(g_errors.empty()) << g_errors.front();
    Run(left, "parent.right.location = '/right2.html'; w.location = '/right2.html'");
    ASSERT_TRUE(Until([&] { return FramesLoaded(top) && Shown(right) == URL("/right2.html") && Settled(pop) &&
                                   Shown(pop) == URL("/right2.html"); }));
    const char *stale = "function of a page no longer shown";
    const struct {
        Object *where;
        const char *code;
        const char *error;
    } calls[] = {
        {left, "f(2, 3)", stale},              // sent to the window, which refuses it
        {left, "o.m(2, 3)", stale},            // as a method
        {left, "[3, 1, 2].sort(f)", stale},    // as a comparison
        {left, "new f(2, 3)", stale},          // as a constructor, which runs here
        {left, "parent.saved(2, 3)", stale},   // from another window's members
        {left, "g(2, 3)", stale},              // of a pop-up
        {right, "parent.saved(2, 3)", stale},  // in its own window
        {right, "parent.left.own(2, 3)", stale},
        {right, "setTimeout(parent.saved, 0)", stale},
        {right, "document.links[0].onclick = parent.saved", stale},
        // A handler keeps only a position: another window's live function
        // cannot be one either.
        {right, "document.links[0].onclick = parent.left.live", "a function of another window cannot be a handler here"},
    };
    for (const auto &call : calls) {
        g_errors.clear();
        Run(call.where, call.code);
        ASSERT_EQ(g_errors.size(), 1u) << call.code;
        EXPECT_EQ(g_errors[0], call.error) << call.code;
    }
    Tick(right, 2);
    g_errors.clear();
    EXPECT_EQ(Run(right, "typeof ran + ' ' + add(2, 3)"), "undefined 0");
    EXPECT_EQ(Run(pop, "typeof ran"), "undefined");
    // The functions of the pages shown now still run across windows.
    Run(left, "h = parent.right.add");
    EXPECT_EQ(Run(left, "h(1, 1) + ' ' + w.add(1, 1)"), "0 0");
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
    // A pop-up closed and collected: the window object, and with it the
    // runtime of the page it showed last, lives while its functions do.
    Run(left, "k = w.add");
    DoMethod(pop, MM_Browser_Close);
    MethodQueue_Dispatch();
    JSGC_Collect();
    JSGC_Collect();
    g_errors.clear();
    EXPECT_EQ(Run(left, "k(2, 3) + ' ' + w.add(2, 3)"), "0 0");
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// A handler a window writes with a function of its own onto an element of
// another window of its site keeps the runtime of the function: a click
// there runs nothing in that window's runtime, whose code at the same
// position is something else.
TEST_F(WindowScript, AHandlerWrittenFromAnotherWindowRunsNoCodeOfThisOne)
{
    Object *top = Open(URL("/frames.html"));
    ASSERT_TRUE(Until([&] { return FramesLoaded(top); }));
    Object *left = Frame(top, "left"), *right = Frame(top, "right");
    Run(left, "parent.right.location = '/right2.html'");
    ASSERT_TRUE(Until([&] { return FramesLoaded(top) && Shown(right) == URL("/right2.html"); }));
    // The right page's code, so left's add sits where right's does.
    Run(left, "var kept = 'right'; function add(a, b) { ran = 1; return 0 }");
    Run(left, "el = parent.right.document.links[0]; el.onclick = add; 0");
    ASSERT_TRUE(g_errors.empty()) << g_errors.front();
    JSVariable *kept = JSRuntime_FindVariable(BrowserScript_Runtime(Browser_Data(left)), "el", 0, false);
    ASSERT_NE(kept, nullptr);
    auto *link = static_cast<Object *>(JSObjRef_Target(kept->object));
    ASSERT_NE(link, nullptr);
    DoMethod(link, MM_Link_FireEvent, LINK_EVENT_CLICK, 0, 0);
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
    EXPECT_EQ(Run(right, "typeof ran"), "undefined");
    EXPECT_EQ(Run(left, "typeof ran"), "undefined");
}

// A page's own function written as a handler of its own link runs on a
// click, as the same code in the link's attribute would.
TEST_F(WindowScript, AHandlerWrittenByThePageRunsOnAClick)
{
    Object *browser = Open(URL("/right2.html"));
    ASSERT_TRUE(Until([&] { return Settled(browser); }));
    Run(browser, "function mark() { ran = this.href; return false } el = document.links[0]; el.onclick = mark; "
                 "document.links[0].onclick = mark; 0");
    ASSERT_TRUE(g_errors.empty()) << g_errors.front();
    JSVariable *kept = JSRuntime_FindVariable(BrowserScript_Runtime(Browser_Data(browser)), "el", 0, false);
    ASSERT_NE(kept, nullptr);
    auto *link = static_cast<Object *>(JSObjRef_Target(kept->object));
    ASSERT_NE(link, nullptr);
    // The function's answer false cancels the link's action; the element is
    // its `this`.
    EXPECT_NE(DoMethod(link, MM_Link_FireEvent, LINK_EVENT_CLICK, 0, 0), 0u);
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
    EXPECT_EQ(Run(browser, "ran == document.links[0].href"), "true");
}

// An element event queued for a page that is gone by the time it runs (the
// queue names the runtime of its handler) runs nothing: its element and its
// code went with the page.
TEST_F(WindowScript, AnEventQueuedForAPageNoLongerShownRunsNothing)
{
    Object *browser = Open(URL("/right.html"));
    BrowserData *data = Browser_Data(browser);
    const char code[] = "ran = 1";  // answers 1: skip the default action
    LONG start = JSCode_Compile(browser, data->runtime, code, ULONG(sizeof code - 1), 1, "");
    ASSERT_GT(start, 0);
    ULONG serial = data->runtime->serial;
    DoMethod(browser, MM_Browser_GotoURL, URL("/right2.html").c_str(), nullptr, nullptr, GOTOURL_HISTORY);
    ASSERT_TRUE(Until([&] { return Settled(browser) && Shown(browser) == URL("/right2.html"); }));
    EXPECT_EQ(DoMethod(browser, MM_Browser_RunScriptEvent, 1, start, data->pageView, serial), 0u);
    EXPECT_EQ(Run(browser, "typeof ran"), "undefined");
    // The same event of the page shown runs.
    start = JSCode_Compile(browser, data->runtime, code, ULONG(sizeof code - 1), 1, "");
    EXPECT_EQ(DoMethod(browser, MM_Browser_RunScriptEvent, 1, start, data->pageView, data->runtime->serial), 1u);
    EXPECT_EQ(Run(browser, "ran"), "1");
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// Frames of two hosts of one domain (www.example.test and example.test,
// both the loopback nginx reached as the proxy): they meet only when both
// pages set document.domain to the same parent.
struct DomainRow {
    const char *left;   // the left frame's host
    const char *right;  // the right frame's
    const char *leftDomain;   // what each sets document.domain to (NULL: nothing)
    const char *rightDomain;
    bool meet;
};

TEST_F(WindowScript, FramesMeetOnTheDomainBothPagesSet)
{
    const int port = nginx_->Port();
    // Every http load goes to nginx, whatever the host; undone at the end.
    struct LoopbackProxy {
        explicit LoopbackProxy(int port)
        {
            Prefs_SetInt(PREF_PROXY_MODE, PROXY_MODE_MANUAL);
            Prefs_SetString(PREF_PROXY_HTTPHOST, "127.0.0.1");
            Prefs_SetInt(PREF_PROXY_HTTPPORT, port);
            Prefs_SetInt(PREF_PROXY_USEHTTP, 1);
            Prefs_SetString(PREF_PROXY_NOPROXY, "");
            Proxy_ReadSettings();
        }
        ~LoopbackProxy()
        {
            for (ULONG id : {PREF_PROXY_MODE, PREF_PROXY_HTTPHOST, PREF_PROXY_HTTPPORT, PREF_PROXY_USEHTTP,
                             PREF_PROXY_NOPROXY})
                Prefs_Remove(id);
            Proxy_Cleanup();
        }
    } proxy(port);
    const DomainRow rows[] = {
        {"www.example.test", "example.test", nullptr, nullptr, false},
        {"www.example.test", "example.test", "example.test", "example.test", true},
        {"www.example.test", "example.test", nullptr, "example.test", false},
        {"www.example.test", "example.test", "example.test", nullptr, false},
        {"www.example.test", "example.test", "www.example.test", "example.test", false},
        {"a.example.test", "b.example.test", "example.test", "example.test", true},
        // One host: a page that set its domain no longer meets one that did not.
        {"www.example.test", "www.example.test", nullptr, nullptr, true},
        {"www.example.test", "www.example.test", "www.example.test", nullptr, false},
        {"www.example.test", "www.example.test", "www.example.test", "www.example.test", true},
    };
    auto site = [&](const char *host, const char *path) {
        return std::string("http://") + host + ":" + std::to_string(port) + path;
    };
    for (const DomainRow &row : rows) {
        std::string trace = std::string(row.left) + "=" + (row.leftDomain ? row.leftDomain : "-") + " " + row.right +
                            "=" + (row.rightDomain ? row.rightDomain : "-");
        SCOPED_TRACE(trace);
        std::string frameset = "/dom-" + std::string(row.left) + "-" + row.right + ".html";
        {
            std::ofstream out(nginx_->DocumentRoot() + frameset, std::ios::binary);
            out << "<HTML><FRAMESET COLS=\"50%,50%\"><FRAME NAME=left SRC=\"" << site(row.left, "/right.html")
                << "\"><FRAME NAME=right SRC=\"" << site(row.right, "/right.html") << "\"></FRAMESET></HTML>";
        }
        Object *top = Open(site(row.left, frameset.c_str()));
        ASSERT_TRUE(Until([&] { return FramesLoaded(top); }));
        Object *left = Frame(top, "left"), *right = Frame(top, "right");
        ASSERT_EQ(Shown(right), site(row.right, "/right.html"));
        g_errors.clear();
        for (auto [frame, domain] : {std::pair{left, row.leftDomain}, std::pair{right, row.rightDomain}}) {
            if (domain) {
                EXPECT_EQ(Run(frame, std::string("document.domain = '") + domain + "'"), domain);
            }
        }
        ASSERT_TRUE(g_errors.empty()) << g_errors.front();
        for (Object *from : {left, right}) {
            const char *other = from == left ? "right" : "left";
            g_errors.clear();
            std::string kept = Run(from, std::string("parent.") + other + ".kept");
            if (row.meet) {
                EXPECT_EQ(kept, "right");
                EXPECT_EQ(Run(from, std::string("parent.") + other + ".add(1, 1)"), "3");
                EXPECT_TRUE(g_errors.empty()) << g_errors.front();
            } else {
                ASSERT_EQ(g_errors.size(), 1u) << "from the " << (from == left ? "left" : "right");
                EXPECT_EQ(g_errors[0], "access to a window of another site refused");
            }
        }
        DoMethod(top, MM_Browser_Close);
        MethodQueue_Dispatch();
    }
}

}  // namespace

namespace {

// Elements of a page kept by another window's script (in variables, an
// array, a collection, properties of an Object and of an Image, a timer's
// argument): once their page goes, each reference reads as null, and
// neither a read nor a collection touches the element that went with it.
// A window or document kept by a script keeps its page, so the closed
// window is let go.
enum class PageGoes { Reloaded, LeavesForAnother, FrameRemoved, WindowClosed };

class KeptElements : public WindowScript, public ::testing::WithParamInterface<PageGoes> {};

TEST_P(KeptElements, ReadAsNullOnceTheirPageIsGone)
{
    Object *keeper = Open(URL("/d/a.html"));
    Run(keeper, "w = window.open('/elframes.html', 'pop'); 0");
    Object *pop = find_window(reinterpret_cast<CONST_STRPTR>("pop"));
    ASSERT_NE(pop, nullptr);
    ASSERT_TRUE(Until([&] { return Settled(pop) && FramesLoaded(pop); }));
    Object *right = Frame(pop, "right");
    Run(keeper, "d = w.right.document; kLink = d.links[1]; kAnchor = d.anchors[0]; kImage = d.images[0];"
                "kForm = d.forms[0]; kField = kForm.elements[0]; kOption = kForm.s.options[0]; kLinks = d.links;"
                "kept = [kLink, kAnchor, kImage, kForm, kField, kOption]; o = new Object(); o.image = kImage;"
                "im = new Image(); im.form = kForm; function see(x) { seen = x == null }"
                "setTimeout(see, 0, kField); 0");
    const std::pair<const char *, std::string> before[] = {
        {"kLink.href", URL("/d/a.html")},
        {"kImage.src", URL("/d/pic.gif")},
        {"kForm.action", "/d/b.html"},
        {"kField.value", "typed"},
        {"kOption.text", "One"},
        {"kLinks.length + ' ' + kLinks[1].href", "2 " + URL("/d/a.html")},
        {"kept[5].text + ' ' + o.image.src + ' ' + im.form.action", "One " + URL("/d/pic.gif") + " /d/b.html"},
        {"kAnchor == null", "false"},
    };
    for (const auto &[code, value] : before)
        EXPECT_EQ(Run(keeper, code), value) << code;
    ASSERT_TRUE(g_errors.empty()) << g_errors.front();

    BrowserData *rightData = Browser_Data(right);
    NetRequest *shown = rightData->current;
    switch (GetParam()) {
    case PageGoes::Reloaded:
        Run(keeper, "w.right.location.reload()");
        ASSERT_TRUE(Until([&] { return rightData->current != shown && FramesLoaded(pop); }));
        break;
    case PageGoes::LeavesForAnother:
        Run(keeper, "w.right.location = '/d/b.html'");
        ASSERT_TRUE(Until([&] { return FramesLoaded(pop) && Shown(right) == URL("/d/b.html"); }));
        break;
    case PageGoes::FrameRemoved:
        Run(keeper, "w.location = '/d/c.html'");
        ASSERT_TRUE(Until([&] { return Settled(pop) && Shown(pop) == URL("/d/c.html"); }));
        break;
    case PageGoes::WindowClosed:
        // Nothing else keeps the window (a kept window keeps its page).
        Run(keeper, "w = d = null");
        DoMethod(pop, MM_Browser_Close);
        // Detached as the window registry does when it closes the window.
        DoMethod(pop, MM_Browser_Detach);
        break;
    }
    // The frame and window objects that went are disposed by the collector,
    // their documents with them; a second collection marks through what the
    // keeper still holds.
    MethodQueue_Dispatch();
    JSGC_Collect();
    JSGC_Collect();
    const std::pair<const char *, const char *> after[] = {
        {"kLink == null", "true"},
        {"kAnchor == null", "true"},
        {"kImage == null", "true"},
        {"kForm == null", "true"},
        {"kField == null", "true"},
        {"kLinks[1] == null", "true"},
        {"kept[0] == null && kept[4] == null", "true"},
        {"o.image == null", "true"},
        {"im.form == null", "true"},
        {"typeof kLink.href", "undefined"},
        // An option is the script's own object: it keeps its text.
        {"kOption.text + ' ' + kept[5].text", "One One"},
    };
    for (const auto &[code, value] : after)
        EXPECT_EQ(Run(keeper, code), value) << code;
    Tick(keeper, 1);
    EXPECT_EQ(Run(keeper, "seen"), "true");
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

std::string page_goes_name(const ::testing::TestParamInfo<PageGoes> &info)
{
    const char *names[] = {"Reloaded", "LeavesForAnother", "FrameRemoved", "WindowClosed"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(, KeptElements,
                         ::testing::Values(PageGoes::Reloaded, PageGoes::LeavesForAnother, PageGoes::FrameRemoved,
                                           PageGoes::WindowClosed),
                         page_goes_name);

}  // namespace
