// The browser object against a real server (nginx on loopback): pages
// followed and returned to with their scroll positions, redirect chains
// (followed, too long, looping, to a local file), error pages, a document
// to download, targets that open a second browser object or name a frame,
// javascript: and the link hand-offs, and closing a window with the ones
// it opened. Each browser object lives in the hidden window it makes for
// itself while no window code is installed.

#include "browser/BrowserClass.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/BrowserData.h"
#include "browser/BrowserFrames.h"
#include "browser/BrowserTransfer.h"
#include "browser/HistoryListClass.h"
#include "browser/PageViewClass.h"
#include "core/App.h"
#include "core/ErrorLog.h"
#include "core/GUI.h"
#include "document/HTMLDoc.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "include/PrefIds.h"
#include "include/ScriptIds.h"
#include "document/FormClass.h"
#include "net/NetRequest.h"
#include "net/PostData.h"
#include "net/SessionURLs.h"
#include "net/URLHistory.h"
#include "platform/display/Display.h"
#include "platform/graphics/ColorMap.h"
#include "platform/intuition/Window.h"
#include "platform/mui/AreaClass.h"
#include "platform/exec/Memory.h"
#include "platform/exec/Signal.h"
#include "platform/base/Latin1.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "script/JSGC.h"
#include "script/JSObject.h"
#include "script/JSRuntime.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/NginxFixture.h"
#include "tests/support/ScriptedServer.h"
#include "tests/browser/PageViewHarness.h"
#include "tools/pagedump/PageDumpHost.h"

namespace {

// The locations the tests add to the server: a chain of 20 and one of 21
// redirections, and one to a local file.
std::string extra_locations()
{
    std::string text;
    // /hopN is N redirections away from /small.txt.
    for (int hop = 2; hop <= 21; ++hop)
        text += "location = /hop" + std::to_string(hop) + " { return 302 /hop" + std::to_string(hop - 1) + "; }\n";
    // The loop stops at /hop2, so this line ends the chain: /hop2 goes to /hop1 and /hop1 to the
    // document. /hop20 therefore costs exactly 20 redirections and /hop21 costs 21.
    text += "location = /hop1 { return 302 /small.txt; }\n";
    // The target is a file that may exist on the machine running the test, so a redirect that was
    // followed would put its contents on the page, where the test looks for them.
    text += "location = /to-file { return 302 file:///etc/hostname; }\n";
    return text;
}

// What the test hooks saw.
struct Seen {
    // Kept in order of registration: index 0 is the first window a test opened, and tests pick
    // later ones by index.
    std::vector<Object *> windows;  // registered hidden windows' browser objects
    std::vector<std::string> handOffs;
    std::vector<std::string> downloads;
};
// The hooks are plain functions with no argument for test data, so what they see has to go into a
// global. SetUp replaces it with an empty one before each test.
Seen g_seen;

// Stands in for a window registry. Each registered browser is asked to search itself and its
// frames, and the first hit in order of registration wins. Closed windows are not taken off the
// list, so a lookup by name has to come before a test disposes of a registered window.
Object *find_window(CONST_STRPTR name)
{
    for (Object *browser : g_seen.windows) {
        Object *found = nullptr;
        if (DoMethod(browser, MM_Browser_FindFrame, name, &found) && found)
            return found;
    }
    return nullptr;
}

// Records the browser object only; its window can be reached through Browser_Data when a test
// needs it.
void register_window(Object *browser, Object *window)
{
    (void)window;
    g_seen.windows.push_back(browser);
}

BOOL hand_off(ULONG kind, CONST_STRPTR text, CONST_STRPTR referrer, Object *browser, BOOL fromUser, BOOL byForm)
{
    (void)browser;
    g_seen.handOffs.push_back(std::to_string(kind) + " " + text + " " + (referrer ? referrer : "-") +
                              (fromUser ? " user" : "") + (byForm ? " form" : ""));
    return TRUE;
}

// The error log as "url: message" lines.
std::string error_log()
{
    // The log is held from the first entry to the last so that the list cannot change during the
    // walk. The strings are copied into the result before the release, and null fields are
    // replaced because a std::string cannot be built from a null pointer.
    std::string out;
    ErrorLog_Obtain();
    for (ErrorLogEntry *entry = ErrorLog_First(); entry; entry = ErrorLog_Next(entry))
        out += std::string(entry->ele_URL ? entry->ele_URL : "-") + ": " + (entry->ele_Message ? entry->ele_Message : "") +
               "\n";
    ErrorLog_Release();
    return out;
}

// Shares one server and one browser class among the tests of the suite, and gives each test its
// own application object, hooks and empty record.
class Browser : public ::testing::Test {
protected:
    // Static because the suite's set-up fills it once for all tests. Whether the server came up is
    // kept beside it, so that each SetUp can stop its test with the server's own error text.
    static std::unique_ptr<NginxFixture> nginx_;
    static bool started_;
    Object *app = nullptr;
    std::vector<Object *> opened;

    static void SetUpTestSuite()
    {
        // The order matters: the display comes before Intuition, and both before the class whose
        // objects open windows. A failed ASSERT returns from this function at once and leaves the
        // later steps undone.
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        ASSERT_TRUE(pageview_test::EnsureHost());
        ASSERT_TRUE(SessionURLs_Init());
        ASSERT_TRUE(BrowserClass_Create());
        NginxOptions options;
        options.https = false;
        options.extraLocations = extra_locations();
        nginx_ = std::make_unique<NginxFixture>(options);
        started_ = nginx_->Start();
        if (started_)
            write_pages(nginx_->DocumentRoot());
    }
    static void TearDownTestSuite()
    {
        // Undoes the set-up backwards: the server first, then the class, and the display last
        // because Intuition's windows lie on it.
        nginx_.reset();
        BrowserClass_Delete();
        Intuition_Close();
        Display_Close();
    }
    static void write_pages(const std::string &root)
    {
        // 200 paragraphs make the page far taller than the 300 pixel window. The tests need that:
        // they scroll to 600 and expect the anchor at the end to lie more than 1000 down.
        std::string longPage = "<HTML><TITLE>Long</TITLE><BODY>";
        for (int i = 0; i < 200; ++i)
            longPage += "<P>Line " + std::to_string(i) + " of a page long enough to scroll.\n";
        longPage += "<A NAME=end>The end</A></BODY></HTML>";
        // Each path begins with a slash because it is appended directly to the document root. The
        // function in /script.html uses a global variable, so it holds on to the scope it was
        // declared in.
        const std::pair<const char *, std::string> pages[] = {
            {"/a.html", longPage},
            {"/b.html", "<HTML><TITLE>B</TITLE><BODY><A HREF=c.html>to C</A></BODY></HTML>"},
            {"/c.html", "<HTML><TITLE>C</TITLE><BODY>C</BODY></HTML>"},
            {"/script.html", "<HTML><SCRIPT>var kept = navigator; function f() { return kept; }</SCRIPT>S</HTML>"},
        };
        for (const auto &page : pages) {
            std::ofstream out(root + page.first, std::ios::binary);
            out << page.second;
        }
    }

    void SetUp() override
    {
        ASSERT_TRUE(started_) << nginx_->Error();
        // Emptied before the hooks are installed, so nothing a previous test recorded can be
        // counted in this one.
        g_seen = Seen{};
        // Value-initialised, so hooks not named here are null. The download hook stays unset on
        // purpose: one test first checks what happens without it and then adds it.
        BrowserHooks hooks{};
        hooks.findWindowByName = find_window;
        hooks.registerWindow = register_window;
        hooks.handOff = hand_off;
        Browser_SetHooks(&hooks);
        // A known starting value for each test. One test changes it to 0, which is why TearDown
        // sets 1 again.
        Prefs_SetInt(PREF_GENERAL_ERRORREQUESTERS, 1);
        app = MUI_NewObject("Application.mui", MUIA_Application_Title, "Trevane", TAG_DONE);
        ASSERT_NE(app, nullptr);
        App_Object = app;
    }
    void TearDown() override
    {
        // Queued methods run first, while the objects they are addressed to still exist. The
        // second dispatch, after the disposal, clears what the disposal itself queued. Only then
        // does the collector run, when the windows no longer hold their scripts, and the hooks go
        // last so that they are there throughout.
        MethodQueue_Dispatch();
        // The windows go with the application; their browser objects with them.
        MUI_DisposeObject(app);
        App_Object = nullptr;
        MethodQueue_Dispatch();
        JSGC_Collect();
        Browser_SetHooks(nullptr);
        Prefs_SetInt(PREF_GENERAL_ERRORREQUESTERS, 1);
    }

    std::string URL(const std::string &path) { return nginx_->URL(path); }

    // Opens a browser object on the URL and shows its window at a fixed size, so that page layout
    // and scroll positions do not depend on a default size. It returns without waiting for the
    // load; callers wait with Until and Settled.
    Object *Open(const std::string &url, const char *name = "New")
    {
        Object *browser = Browser_Open(name, url.c_str(), nullptr, nullptr, FALSE, FALSE);
        EXPECT_NE(browser, nullptr);
        if (BrowserData *data = Browser_Data(browser); data && data->window)
            SetAttrs(data->window, MUIA_Window_Width, 400, MUIA_Window_Height, 300, MUIA_Window_Open, TRUE, TAG_DONE);
        return browser;
    }
    // Runs the main task's queue until done() holds (at most 20 s).
    bool Until(const std::function<bool()> &done)
    {
        // The steady clock keeps the limit right even when the system time is changed. Running out
        // of time is not a failure in itself: the function returns false and the caller decides,
        // mostly through ASSERT_TRUE.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < end) {
            MethodQueue_Dispatch();
            // The wait ends when the signal arrives or its short time runs out, so a condition
            // that changes without a signal is still seen on a later turn.
            ULONG signals = SIGBREAKF_CTRL_E;
            Exec_WaitSignalsAndFds(&signals, nullptr, 0, 20);
        }
        // Runs what was queued while the condition became true, then asks again. The result
        // therefore describes the state after the queue was emptied, and a condition that held
        // only for a moment returns false.
        MethodQueue_Dispatch();
        return done();
    }
    // The object is idle and shows a finished document.
    bool Settled(Object *browser)
    {
        // Three things have to agree: no load is waiting, the shown request (if there is one) has
        // left state 0, and the status text has reached its final words. An error page satisfies
        // this too, so a settled object does not mean a successful load.
        BrowserData *data = Browser_Data(browser);
        return data && !data->pending && (!data->current || NetRequest_GetState(data->current) != 0) &&
               data->lastStatus == "Ready.";
    }
    bool Load(Object *browser, const std::string &url, ULONG flags = GOTOURL_HISTORY)
    {
        // A network load sets pending before GotoURL returns, so the old page's settled state
        // cannot end the wait early. True means only that things came to rest: a download or an
        // error page gives true as well, and callers check what is shown.
        DoMethod(browser, MM_Browser_GotoURL, url.c_str(), nullptr, nullptr, flags);
        return Until([&] { return Settled(browser); });
    }
    static std::string Shown(Object *browser)
    {
        // The full URL includes the fragment, so a page opened at "#end" is reported with it.
        // After a redirect it is the address at the end of the chain. Nothing shown gives an empty
        // string.
        BrowserData *data = Browser_Data(browser);
        CONST_STRPTR url = data && data->current ? NetRequest_GetFullURL(data->current) : nullptr;
        return url ? url : "";
    }
    static std::string ShownText(Object *browser)
    {
        // Returns the bytes as received, not the laid-out text, so tests see markup and escapes.
        // The length comes from the request, because the data need not end in a zero or be free of
        // zeros.
        BrowserData *data = Browser_Data(browser);
        if (!data || !data->current)
            return "";
        CONST_STRPTR bytes = NetRequest_GetData(data->current);
        return bytes ? std::string(bytes, NetRequest_GetReceived(data->current)) : "";
    }
    static LONG Top(Object *browser)
    {
        // Reads the position from the page view, so a caller needs a browser object that has one.
        // Unlike Shown, this does not check for missing data.
        IPTR top = 0;
        GetAttr(MUIA_Virtgroup_Top, Browser_Data(browser)->pageView, &top);
        return LONG(top);
    }
    static IPTR HistoryAttr(Object *browser, ULONG attribute)
    {
        // Starts at 0, so an attribute that the history object does not answer reads as 0 rather
        // than as a random value.
        IPTR value = 0;
        GetAttr(attribute, Browser_Data(browser)->history, &value);
        return value;
    }
};

std::unique_ptr<NginxFixture> Browser::nginx_;
bool Browser::started_ = false;

TEST_F(Browser, AChainOfPagesIsReturnedToAtItsScrollPositions)
{
    // Walks A, B, C, then back twice and forward once. The history positions are 0, 1 and 2 for
    // the three pages, which the last checks rely on.
    Object *browser = Open(URL("/a.html"));
    ASSERT_TRUE(Until([&] { return Settled(browser); }));
    EXPECT_EQ(Shown(browser), URL("/a.html"));
    EXPECT_EQ(Browser_Data(browser)->title, "Long");
    SetAttrs(Browser_Data(browser)->pageView, MUIA_Virtgroup_Top, 600, TAG_DONE);
    // Asserted, not only expected: if the page were too short to scroll this far, the later check
    // for 600 would test nothing.
    ASSERT_EQ(Top(browser), 600);
    ASSERT_TRUE(Load(browser, URL("/b.html")));
    ASSERT_TRUE(Load(browser, URL("/c.html")));
    EXPECT_EQ(HistoryAttr(browser, MA_History_Count), 3u);
    // A page that is newly visited starts at its top; it does not inherit the position of the page
    // before it.
    EXPECT_EQ(Top(browser), 0);

    DoMethod(browser, MM_Browser_Back);
    // The address is part of the condition because Settled alone could already be true for the
    // page being left.
    ASSERT_TRUE(Until([&] { return Settled(browser) && Shown(browser) == URL("/b.html"); }));
    DoMethod(browser, MM_Browser_Back);
    // The position comes back when the transfer's end is handled, which may
    // follow the document's end (and so "Ready.") by a turn of the loop.
    Until([&] { return Settled(browser) && Shown(browser) == URL("/a.html") && Top(browser) == 600; });
    // The wait above is not asserted, so that on a timeout these separate checks show whether the
    // page or the position was wrong.
    ASSERT_EQ(Shown(browser), URL("/a.html"));
    EXPECT_EQ(Top(browser), 600);
    EXPECT_EQ(HistoryAttr(browser, MA_History_CanBack), 0u);
    DoMethod(browser, MM_Browser_Forward);
    ASSERT_TRUE(Until([&] { return Settled(browser) && Shown(browser) == URL("/b.html"); }));
    // Moves are no visits: the list keeps its three entries.
    EXPECT_EQ(HistoryAttr(browser, MA_History_Count), 3u);
    // Back from 2 to 1 to 0 and forward again gives 1, the entry of /b.html.
    EXPECT_EQ(HistoryAttr(browser, MA_History_Current), 1u);
}

TEST_F(Browser, AJumpInsideTheShownPageMakesNoRequest)
{
    Object *browser = Open(URL("/a.html") + "#end");
    ASSERT_TRUE(Until([&] { return Settled(browser); }));
    // Remembered so that its address can be compared after the jumps. An equal pointer shows that
    // the same request is still on display and no second one took its place.
    NetRequest *shown = Browser_Data(browser)->current;
    EXPECT_GT(Top(browser), 1000);
    // Shown with a fragment, the page without one is the top of it.
    DoMethod(browser, MM_Browser_GotoURL, URL("/a.html").c_str(), nullptr, nullptr, GOTOURL_HISTORY);
    // Checked directly after the call without dispatching the queue: a jump inside the page is
    // finished when GotoURL returns and leaves nothing pending.
    EXPECT_EQ(Browser_Data(browser)->pending, nullptr);
    EXPECT_EQ(Top(browser), 0);
    DoMethod(browser, MM_Browser_GotoURL, (URL("/a.html") + "#end").c_str(), nullptr, nullptr, GOTOURL_HISTORY);
    EXPECT_EQ(Browser_Data(browser)->pending, nullptr);
    EXPECT_EQ(Browser_Data(browser)->current, shown);
    EXPECT_GT(Top(browser), 1000);
    // A form submission to the same page does load, and so does another page.
    DoMethod(browser, MM_Browser_GotoURL, (URL("/a.html") + "#x?{3}\xBF").c_str(), nullptr, nullptr, 0);
    EXPECT_NE(Browser_Data(browser)->pending, nullptr);
    // This load starts while the submission above is still pending and has to take its place. The
    // page that ends up shown must be /b.html.
    ASSERT_TRUE(Load(browser, URL("/b.html")));
    EXPECT_EQ(Shown(browser), URL("/b.html"));
}

TEST_F(Browser, ARedirectChainIsFollowedAndItsEndShown)
{
    Object *browser = Open(URL("/chain1"));
    ASSERT_TRUE(Until([&] { return Settled(browser); }));
    // The address shown is where the chain ended, in contrast to the history entry checked below,
    // which holds the address that was asked for.
    EXPECT_EQ(Shown(browser), URL("/small.txt"));
    EXPECT_EQ(ShownText(browser), NginxFixture::SmallText());
    // The history keeps what was asked for.
    auto *list = reinterpret_cast<MinList *>(HistoryAttr(browser, MA_History_List));
    // The cast from list node to entry works because the node is the first thing in a
    // BackForwardEntry. The head of the list is the oldest visit.
    EXPECT_EQ(std::string(reinterpret_cast<BackForwardEntry *>(list->mlh_Head)->bfe_URL), URL("/chain1"));
    // The longest chain that is still followed: 20 redirections succeed here, and the next test
    // shows that 21 do not.
    ASSERT_TRUE(Load(browser, URL("/hop20")));
    EXPECT_EQ(Shown(browser), URL("/small.txt"));
}

TEST_F(Browser, ALoopAndAChainTooLongEndOnTheErrorPage)
{
    // One path never ends and the other is a single step over the limit. Both have to stop in the
    // same way, with an error page that counts as a finished document, so Settled holds for it.
    for (const char *path : {"/loop", "/hop21"}) {
        Object *browser = Open(URL(path));
        ASSERT_TRUE(Until([&] { return Settled(browser); })) << path;
        std::string page = ShownText(browser);
        EXPECT_NE(page.find("Page retrieval failed"), std::string::npos) << path;
        EXPECT_NE(page.find("Too many redirections"), std::string::npos) << path;
        EXPECT_NE(Browser_Data(browser)->title.find("Page retrieval failed"), std::string::npos) << path;
    }
}

TEST_F(Browser, ANetworkPageMayNotRedirectToAFile)
{
    Object *browser = Open(URL("/to-file"));
    ASSERT_TRUE(Until([&] { return Settled(browser); }));
    // rfind with position 0 finds the prefix only at the very start, so a result of 0 means
    // "begins with". The object must still be on a network address and not on the file.
    EXPECT_EQ(Shown(browser).rfind("http://", 0), 0u) << Shown(browser);
    std::string hostname;
    // Reads the first word only, which drops the line end. A missing file leaves the string empty,
    // and the comparison is then skipped, because an empty string is found in every text and the
    // check would fail for no reason.
    std::ifstream("/etc/hostname") >> hostname;
    if (!hostname.empty()) {
        EXPECT_EQ(ShownText(browser).find(hostname), std::string::npos);
    }
}

TEST_F(Browser, ErrorPagesShowTheFailureWithTheURLEscaped)
{
    Prefs_SetInt(PREF_GENERAL_ERRORREQUESTERS, 0);
    Object *browser = Open(URL("/missing.html?a=<b>"));
    ASSERT_TRUE(Until([&] { return Settled(browser); }));
    // The server did answer here, so the text that came with the failure is shown. The second half
    // of the test has no server to answer it, and the page has to be made locally.
    EXPECT_NE(ShownText(browser).find("404"), std::string::npos);
    // Nothing in this test listens on the port, so the connection itself fails and no document
    // arrives.
    int port = LoopbackPort_Free();
    std::string unreachable = "http://127.0.0.1:" + std::to_string(port) + "/<script>x</script>";
    ASSERT_TRUE(Load(browser, unreachable));
    std::string page = ShownText(browser);
    EXPECT_NE(page.find("Page retrieval failed"), std::string::npos) << page;
    // The failed address is quoted in the page. If its angle brackets were copied as they are,
    // text from a URL would become markup, and script, in the error page.
    EXPECT_EQ(page.find("<script>"), std::string::npos) << page;
}

TEST_F(Browser, ADocumentToDownloadIsNeitherShownNorSaved)
{
    Object *browser = Open(URL("/b.html"));
    ASSERT_TRUE(Until([&] { return Settled(browser); }));
    // Kept for comparison by address: the download must leave the very same request on display,
    // not a fresh load of the same page.
    NetRequest *shown = Browser_Data(browser)->current;
    ASSERT_TRUE(Load(browser, URL("/large.bin")));
    EXPECT_EQ(Browser_Data(browser)->current, shown);
    EXPECT_EQ(Shown(browser), URL("/b.html"));
    // The visit is gone at once, and the error log says why nothing happened.
    EXPECT_EQ(HistoryAttr(browser, MA_History_Count), 1u);
    EXPECT_NE(error_log().find("neither shown nor saved"), std::string::npos);

    // With a download manager the URL goes there.
    BrowserHooks hooks = *Browser_Hooks();
    // A lambda without captures converts to the plain function pointer the hook needs, which is
    // why it writes to the global record.
    hooks.download = [](CONST_STRPTR url, CONST_STRPTR, ULONG) -> BOOL {
        g_seen.downloads.push_back(url);
        return TRUE;
    };
    Browser_SetHooks(&hooks);
    ASSERT_TRUE(Load(browser, URL("/large.bin")));
    // The whole list is compared, so the hook must have been called exactly once and with the full
    // URL.
    EXPECT_EQ(g_seen.downloads, std::vector<std::string>{URL("/large.bin")});
}

// A submission's stored body goes out only when the form code sent the
// load; a URL that holds a password is remembered nowhere.
TEST_F(Browser, AFormsBodyIsPostedAndAPasswordURLIsRememberedNowhere)
{
    const std::string body = "<HTML><BODY>answered</BODY></HTML>";
    // The length is computed from the body so that the two cannot drift apart. Closing the
    // connection after the answer means that each load has to connect again.
    ScriptedServer server({Script_Answer("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body)});
    ASSERT_TRUE(server.Start());
    (void)URLHistory_LoadFile("/nonexistent/URL-History.1", 0, 30);  // an empty ring
    Object *browser = Open(URL("/c.html"));
    ASSERT_TRUE(Until([&] { return Settled(browser); }));

    // The body contains characters that are already encoded, so the search in the request below
    // also shows that it is sent byte for byte. A number of 0 would mean that nothing was stored.
    ULONG number = PostData_Store("name=a+b&x=%26", -1, FALSE);
    ASSERT_NE(number, 0u);
    // The number travels inside the URL, after "?{". Anyone could write such a URL into a page, so
    // the marker alone must not be enough to send the body; the load's flags decide, as the first
    // two cases show.
    const std::string marked = PostData_MarkerURL(server.URL("/submit").c_str(), number);
    // One load and what must follow from it. The request's start shows the method and path used,
    // bodySent whether the stored body went out, and remembered whether the visited-URL history
    // knows the address.
    struct Case {
        const char *what;
        std::string url;
        ULONG flags;
        const char *requestStart;
        bool bodySent;
        bool remembered;
    } cases[] = {
        {"a form's POST", marked, GOTOURL_FORM, "POST /submit ", true, true},
        // (reloaded: the first answer is still in the memory cache)
        {"the same URL from a link", marked, GOTOURL_RELOAD, "GET /submit ", false, true},
        {"a GET holding a password", server.URL("/login?user=u&pass=secret"), GOTOURL_SECRET, "GET /login?", false,
         false},
        {"the same GET from a link", server.URL("/login?user=u&pass=other"), 0, "GET /login?", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Counted before each load so that exactly one new request is demanded. An answer taken
        // from the cache would add none, and a repeated request would add two.
        size_t before = server.Requests().size();
        ASSERT_TRUE(Load(browser, c.url, GOTOURL_HISTORY | c.flags));
        ASSERT_EQ(server.Requests().size(), before + 1);
        const std::string request = server.Requests().back();
        EXPECT_EQ(request.rfind(c.requestStart, 0), 0u) << request;
        EXPECT_EQ(request.find("name=a+b&x=%26") != std::string::npos, c.bodySent) << request;
        // Cuts the marker off: "/submit?{1}..." is looked up as "/submit". The login addresses
        // contain "?user" and not "?{", so find returns npos and substr keeps them whole. The two
        // logins use different passwords so that remembering one cannot be mistaken for
        // remembering the other.
        std::string remembered = c.url.substr(0, c.url.find("?{"));
        // A visit time of 0 stands for an address that is not in the history.
        EXPECT_EQ(URLHistory_GetVisitTime(remembered.c_str()) != 0, c.remembered) << remembered;
        EXPECT_EQ(ShownText(browser), body);
    }
    URLHistory_Free();
    PostData_Init();  // the stored body goes (nothing is being sent now)
}

TEST_F(Browser, ABlankTargetOpensASecondObjectAndANamedOneIsReused)
{
    Object *browser = Open(URL("/b.html"));
    ASSERT_TRUE(Until([&] { return Settled(browser); }));
    DoMethod(browser, MM_Browser_GotoURL, URL("/c.html").c_str(), nullptr, "_blank", GOTOURL_HISTORY);
    // The new object is created and registered during the call, so it can be counted before the
    // queue runs, and it is the second entry of the list.
    ASSERT_EQ(g_seen.windows.size(), 2u);
    Object *second = g_seen.windows[1];
    EXPECT_STREQ(Browser_Data(second)->name, "unnamed");
    ASSERT_TRUE(Until([&] { return Settled(second); }));
    EXPECT_EQ(Shown(second), URL("/c.html"));
    EXPECT_EQ(Shown(browser), URL("/b.html"));

    DoMethod(browser, MM_Browser_GotoURL, URL("/a.html").c_str(), nullptr, "results", GOTOURL_HISTORY);
    // No window has this name yet, so the lookup through find_window fails and a new one is
    // opened. The same call further down finds it and must leave the count at 3.
    ASSERT_EQ(g_seen.windows.size(), 3u);
    Object *named = g_seen.windows[2];
    ASSERT_TRUE(Until([&] { return Settled(named); }));
    DoMethod(browser, MM_Browser_GotoURL, URL("/c.html").c_str(), nullptr, "results", GOTOURL_HISTORY);
    EXPECT_EQ(g_seen.windows.size(), 3u);
    // The named window is already settled on /a.html, so only the address shows that the second
    // load has arrived in it.
    ASSERT_TRUE(Until([&] { return Settled(named) && Shown(named) == URL("/c.html"); }));
    // _parent of a window and _self load in place.
    DoMethod(browser, MM_Browser_GotoURL, URL("/c.html").c_str(), nullptr, "_parent", GOTOURL_HISTORY);
    EXPECT_EQ(g_seen.windows.size(), 3u);
    ASSERT_TRUE(Until([&] { return Settled(browser) && Shown(browser) == URL("/c.html"); }));
}

TEST_F(Browser, AFrameIsFoundByNameAndLoadsAlone)
{
    Object *top = Open(URL("/b.html"));
    ASSERT_TRUE(Until([&] { return Settled(top); }));
    // Frames inside frames, as nested framesets make them.
    Object *outer = NewObject(BrowserClass_Get()->mcc_Class, nullptr, MA_Browser_Name, "outer", TAG_DONE);
    Object *inner = NewObject(BrowserClass_Get()->mcc_Class, nullptr, MA_Browser_Name, "inner", TAG_DONE);
    ASSERT_TRUE(outer && inner);
    // The inner frame is put into the outer one first, so the whole branch is complete when it
    // joins the window's object.
    DoMethod(outer, OM_ADDMEMBER, inner);
    DoMethod(top, OM_ADDMEMBER, outer);
    Object *found = nullptr;
    EXPECT_EQ(DoMethod(top, MM_Browser_FindFrame, "inner", &found), 1u);
    EXPECT_EQ(found, inner);
    // The scripts' lookup does not reach a frame that lies inside another frame, whereas the
    // search above goes down through every level it needs here.
    EXPECT_EQ(DoMethod(top, MM_JsFindByName, "inner"), 0u);

    // Sent to the outer frame but aimed at the inner one. The outer frame only passes the load on,
    // so it must still have no document of its own afterwards.
    DoMethod(outer, MM_Browser_GotoURL, URL("/c.html").c_str(), nullptr, "inner", GOTOURL_HISTORY);
    // The frame's request is examined directly, and the status text is asked of the window's
    // object alone.
    ASSERT_TRUE(Until([&] { return Settled(top) && Browser_Data(inner)->current && !Browser_Data(inner)->pending &&
                                   NetRequest_GetState(Browser_Data(inner)->current) != 0; }));
    EXPECT_EQ(Shown(inner), URL("/c.html"));
    EXPECT_EQ(Shown(top), URL("/b.html"));
    EXPECT_EQ(Browser_Data(outer)->current, nullptr);
    // _top from the inner frame goes to the window; a frame never loads the
    // page it lies in.
    DoMethod(inner, MM_Browser_GotoURL, URL("/b.html").c_str(), nullptr, nullptr, 0);
    // The top object shows this very page. Loading it inside itself would bring the same frames
    // again, without end, so the load is dropped before anything becomes pending.
    EXPECT_EQ(Browser_Data(inner)->pending, nullptr);
    DoMethod(inner, MM_Browser_GotoURL, URL("/a.html").c_str(), nullptr, "_top", GOTOURL_HISTORY);
    ASSERT_TRUE(Until([&] { return Settled(top) && Shown(top) == URL("/a.html"); }));
}

TEST_F(Browser, AFrameOfAFramesetLoadsOnceItIsInItsFrameset)
{
    Object *top = Open(URL("/b.html"));
    ASSERT_TRUE(Until([&] { return Settled(top); }));
    HTMLDoc *doc = HTMLDoc_New();
    ASSERT_NE(doc, nullptr);
    HTMLDoc_SetBaseURL(doc, URL("/b.html").c_str());
    // The frame specs below hold only pointers into these strings, so both must live for as long
    // as the specs are used.
    std::string c = URL("/c.html"), b = URL("/b.html");
    // As the checks below show, the 2 arrives as the scrolling mode, 4 as the left margin and 6 as
    // the bottom margin. The second frame names the document that contains it.
    HTMLFrameSpec specs[] = {{"left", c.c_str(), 2, TRUE, 4, 6}, {"self", b.c_str(), 0, TRUE, 10, 15}};
    Object *frames[2] = {};
    for (int i = 0; i < 2; ++i) {
        HTMLFactoryCall call{};
        call.doc = doc;
        call.frame = &specs[i];
        frames[i] = Browser_NewFrame(&call);
        ASSERT_NE(frames[i], nullptr);
        // Nothing loads before the frame is in its frameset.
        EXPECT_EQ(Browser_Data(frames[i])->pending, nullptr);
        // Joining the parent is what starts the load. Only then can the frame compare its address
        // with those of the pages around it.
        DoMethod(top, OM_ADDMEMBER, frames[i]);
    }
    BrowserData *left = Browser_Data(frames[0]);
    EXPECT_EQ(left->scrolling, 2);
    EXPECT_EQ(left->leftMargin, 4);
    EXPECT_EQ(left->bottomMargin, 6);
    // The base comes from the document that declared the frame, so relative addresses work before
    // the frame has loaded anything.
    EXPECT_EQ(left->baseURL, b);
    EXPECT_EQ(left->window, nullptr);
    ASSERT_TRUE(Until([&] { return left->current && !left->pending && NetRequest_GetState(left->current) != 0; }));
    EXPECT_EQ(Shown(frames[0]), c);
    // The frame that names the page it lies in loads nothing.
    EXPECT_EQ(Browser_Data(frames[1])->pending, nullptr);
    EXPECT_EQ(Browser_Data(frames[1])->current, nullptr);
    // Disposed of last, since the factory calls above pointed at it.
    HTMLDoc_Dispose(doc);
}

TEST_F(Browser, AttributesAreKeptAndReadBack)
{
    Object *browser = Open(URL("/b.html"));
    ASSERT_TRUE(Until([&] { return Settled(browser); }));
    SetAttrs(browser, MA_Browser_Height, -1, MA_Browser_Width, 300, MA_Browser_Left, -1, MA_Browser_NoStatus, 1,
             MA_Layout_TopMargin, 3, TAG_DONE);
    BrowserData *data = Browser_Data(browser);
    // A height of -1 is stored as 0, while a left edge of -1 is kept as it is: for a position, the
    // negative value has to stay distinguishable.
    EXPECT_EQ(data->windowHeight, 0);
    EXPECT_EQ(data->windowWidth, 300);
    EXPECT_EQ(data->windowLeft, -1);
    EXPECT_EQ(data->noStatus, 1);
    IPTR value = 0;
    GetAttr(MA_Layout_TopMargin, browser, &value);
    EXPECT_EQ(value, 3u);
    GetAttr(MA_JsClassName, browser, &value);
    // The script class depends on where the object lives: one with its own window is a "window",
    // and the one made without a window further down is a "frame".
    EXPECT_STREQ(reinterpret_cast<const char *>(value), "window");
    GetAttr(MA_Browser_URL, browser, &value);
    EXPECT_STREQ(reinterpret_cast<const char *>(value), URL("/b.html").c_str());
    // Longer than the name buffer. The name must be cut to BROWSER_NAME_SIZE - 1 characters,
    // leaving room for the closing zero, and not run past the end.
    std::string longName(200, 'n');
    Object *frame = NewObject(BrowserClass_Get()->mcc_Class, nullptr, MA_Browser_Name, longName.c_str(),
                              MA_Browser_BaseURL, "http://127.0.0.1/base/", TAG_DONE);
    ASSERT_NE(frame, nullptr);
    GetAttr(MA_JsClassName, frame, &value);
    EXPECT_STREQ(reinterpret_cast<const char *>(value), "frame");
    GetAttr(MA_Browser_URL, frame, &value);
    // With nothing loaded, the base address is given in place of a document's own.
    EXPECT_STREQ(reinterpret_cast<const char *>(value), "http://127.0.0.1/base/");
    GetAttr(MA_Browser_Name, frame, &value);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char *>(value)), BROWSER_NAME_SIZE - 1);
    EXPECT_STREQ(Browser_Data(frame)->title.c_str(), "Empty");
    // A frame's relative URL is joined to its document's.
    SetAttrs(frame, MA_Browser_URL, "x.html", TAG_DONE);
    EXPECT_STREQ(NetRequest_GetURL(Browser_Data(frame)->pending), "http://127.0.0.1/base/x.html");
    // The load started by the line above is withdrawn and the queue emptied before the object
    // goes, so nothing later refers to it.
    DoMethod(frame, MM_Browser_Stop);
    MethodQueue_Dispatch();
    DisposeObject(frame);
}

TEST_F(Browser, AFramesBorderLinesLieJustOutsideIt)
{
    // All four bits are set, so a line is drawn on each side of the frame.
    Object *frame = NewObject(BrowserClass_Get()->mcc_Class, nullptr, MA_Browser_Name, "bordered",
                              MA_Browser_FrameBorder, 1 | 2 | 4 | 8, TAG_DONE);
    Object *above = MUI_NewObject("Rectangle.mui", TAG_DONE);
    Object *below = MUI_NewObject("Rectangle.mui", TAG_DONE);
    // The spacing and the inner margins of 6 leave free background around the frame. The lines lie
    // outside its own rectangle, and without this room the neighbours would cover them or the
    // window edge would cut them off.
    Object *root = MUI_NewObject("Group.mui", MUIA_Group_Spacing, 6, MUIA_InnerLeft, 6, MUIA_InnerRight, 6,
                                 MUIA_Group_Child, above, MUIA_Group_Child, frame, MUIA_Group_Child, below, TAG_DONE);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_Title, "Frames", MUIA_Window_RootObject, root,
                                   MUIA_Window_Width, 300, MUIA_Window_Height, 300, TAG_DONE);
    ASSERT_NE(window, nullptr);
    DoMethod(app, OM_ADDMEMBER, window);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    MUI_Redraw(frame, MADF_DRAWOBJECT);
    Window *win = nullptr;
    GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&win));
    ASSERT_NE(win, nullptr);
    DisplaySurface surface = Display_GetSurface(Intuition_DisplayWindow(win));
    // Rows are stride pixels apart, which may be more than the visible width. The mask drops the
    // top byte so that only the colour is compared with the pen's.
    auto pixel = [&](LONG x, LONG y) { return surface.pixels[y * surface.stride + x] & 0xFFFFFF; };
    ULONG shadow = Graphics_PenColor(_pens(frame)[MPEN_SHADOW]), shine = Graphics_PenColor(_pens(frame)[MPEN_SHINE]);
    // The middle of each side is sampled, well away from the corners where a dark line meets a
    // bright one.
    LONG middleX = (_left(frame) + _right(frame)) / 2, middleY = (_top(frame) + _bottom(frame)) / 2;
    EXPECT_EQ(pixel(middleX, _top(frame) - 1), shadow);
    EXPECT_EQ(pixel(_left(frame) - 1, middleY), shadow);
    EXPECT_EQ(pixel(middleX, _bottom(frame) + 1), shine);
    EXPECT_EQ(pixel(_right(frame) + 1, middleY), shine);
    // One pixel further out the line must be gone, which shows that it is a single pixel thick.
    EXPECT_NE(pixel(middleX, _top(frame) - 2), shadow);
}

TEST_F(Browser, OwnedStringsAreFreedOnceOnEveryPath)
{
    Object *top = Open(URL("/b.html"));
    ASSERT_TRUE(Until([&] { return Settled(top); }));
    Object *frame = NewObject(BrowserClass_Get()->mcc_Class, nullptr, MA_Browser_Name, "f", TAG_DONE);
    DoMethod(top, OM_ADDMEMBER, frame);
    // The GOTOURL_OWNS flags hand these strings to the browser object, which frees them, so they
    // have to come from AllocVec and not from new or malloc. The extra byte is the closing zero.
    auto copy = [](const std::string &text) {
        auto *memory = static_cast<char *>(AllocVec(text.size() + 1, 0));
        std::memcpy(memory, text.c_str(), text.size() + 1);
        return memory;
    };
    // Each row leaves GotoURL by a different way: nothing to load, a hand-off, script code, the
    // page the frame lies in, another object, a window still to be opened, and an empty target.
    // The strings have to be freed on all of them.
    const struct {
        const char *url;
        const char *target;
    } cases[] = {
        {"", nullptr},  {"   ", "_top"}, {"news:comp.lang", nullptr}, {"javascript:void(0)", "_top"},
        {"/b.html", nullptr}, {"/c.html", "_top"}, {"/c.html", "elsewhere"}, {"/c.html", ""},
    };
    for (const auto &c : cases) {
        // Entries that begin with a slash are paths on the test server; the others are passed
        // exactly as written.
        std::string url = c.url[0] == '/' ? URL(c.url) : c.url;
        // The flag for the target is set only when there is one, matching the null pointer passed
        // otherwise. The loop does not wait between rows, so later loads also meet earlier ones
        // that are still under way.
        DoMethod(frame, MM_Browser_GotoURL, copy(url), copy("http://127.0.0.1/"), c.target ? copy(c.target) : nullptr,
                 GOTOURL_HISTORY | GOTOURL_OWNS_URL | GOTOURL_OWNS_REFERRER | (c.target ? GOTOURL_OWNS_TARGET : 0));
    }
    ASSERT_TRUE(Until([&] { return Settled(top); }));
    // Loads still queued when the user stops, or when the object goes, are
    // dropped unrun and free theirs all the same.
    const std::string shown = Shown(top);
    // The 5 counts the method ID and its four arguments. From here on the queue holds the only
    // pointers to both strings.
    MethodQueue_Push(top, 5, MM_Browser_GotoURL, copy(URL("/a.html")), copy("http://127.0.0.1/"), nullptr,
                     GOTOURL_HISTORY | GOTOURL_OWNS_URL | GOTOURL_OWNS_REFERRER);
    DoMethod(top, MM_Browser_Stop);
    MethodQueue_Push(frame, 5, MM_Browser_GotoURL, copy(URL("/c.html")), nullptr, copy("_self"),
                     GOTOURL_OWNS_URL | GOTOURL_OWNS_TARGET);
    // Taken out of its parent before it is disposed of. Left in place, the parent would later
    // dispose of it a second time.
    DoMethod(top, OM_REMMEMBER, frame);
    MUI_DisposeObject(frame);
    MethodQueue_Dispatch();
    // The dispatch above had two queued loads before it, one stopped and one whose object is gone.
    // The page is unchanged, so neither of them ran.
    EXPECT_EQ(Shown(top), shown);
    EXPECT_EQ(Browser_Data(top)->pending, nullptr);
    // LeakSanitizer and AddressSanitizer tell the rest.
}

TEST_F(Browser, LinkHandOffsGoToTheHookOrFailWithAnEntry)
{
    Object *browser = Open(URL("/b.html"));
    ASSERT_TRUE(Until([&] { return Settled(browser); }));
    // The scheme is written in capitals to show that its case does not matter. The hook receives
    // the text without the scheme, so this link arrives as "comp.lang".
    DoMethod(browser, MM_Browser_GotoURL, "NEWS:comp.lang", nullptr, nullptr, GOTOURL_HISTORY);
    DoMethod(browser, MM_Browser_GotoURL, "telnet://h:2323", nullptr, nullptr, GOTOURL_HISTORY | GOTOURL_USER);
    DoMethod(browser, MM_Browser_GotoURL, "mailto:a@b", "http://127.0.0.1/page", nullptr, GOTOURL_HISTORY);
    DoMethod(browser, MM_Browser_GotoURL, "mailto:c@d?subject=s", "http://127.0.0.1/form", nullptr,
             GOTOURL_HISTORY | GOTOURL_FORM);
    EXPECT_EQ(g_seen.handOffs,
              (std::vector<std::string>{"2 comp.lang -", "0 //h:2323 - user", "1 a@b http://127.0.0.1/page",
                                        "1 c@d?subject=s http://127.0.0.1/form form"}));
    // A link that is handed off is no visit, so the history still has only the page itself.
    EXPECT_EQ(HistoryAttr(browser, MA_History_Count), 1u);

    // Without a hand-off installed the link fails with an entry, and
    // nothing else happens.
    Browser_SetHooks(nullptr);
    DoMethod(browser, MM_Browser_GotoURL, "news:alt.test", nullptr, nullptr, GOTOURL_HISTORY);
    EXPECT_NE(error_log().find("news:alt.test"), std::string::npos);
    EXPECT_EQ(Browser_Data(browser)->pending, nullptr);

}

TEST_F(Browser, JavascriptRunsForTheUserAndTheSameSiteOnly)
{
    Object *browser = Open(URL("/b.html"));
    ASSERT_TRUE(Until([&] { return Settled(browser); }));
    // Looks for the variable that the code under test declares. The runtime may still be missing
    // if no script has run, and that counts as "not run".
    auto ran = [&](const char *name) {
        JSRuntime *runtime = Browser_Data(browser)->runtime;
        return runtime && JSRuntime_FindVariable(runtime, name, 0, false) != nullptr;
    };
    const struct {
        const char *variable;
        const char *referrer;
        ULONG flags;
        bool runs;
    } cases[] = {
        {"typed", nullptr, GOTOURL_USER, true},
        {"samesite", "http://127.0.0.1:%d/other.html", GOTOURL_HISTORY, true},
        {"othersite", "http://localhost:%d/b.html", GOTOURL_HISTORY, false},
        {"otherport", "http://127.0.0.1:1/b.html", GOTOURL_HISTORY, false},
    };
    for (const auto &c : cases) {
        // The address is used as a format so that the server's port, known only at run time, can
        // be filled in. The row that has no %d ignores the extra argument.
        char referrer[128] = "";
        if (c.referrer)
            std::snprintf(referrer, sizeof referrer, c.referrer, nginx_->Port());
        std::string code = std::string("javascript:var ") + c.variable + " = 1";
        DoMethod(browser, MM_Browser_GotoURL, code.c_str(), c.referrer ? referrer : nullptr, nullptr, c.flags);
        // Checked without dispatching the queue: the code has run, or been refused, by the time
        // GotoURL returns.
        EXPECT_EQ(ran(c.variable), c.runs) << c.variable;
    }
    // Empty and void code runs nothing and loads nothing.
    for (const char *code : {"javascript:", "javascript:  VOID(x = 1)", "JavaScript:void 0"}) {
        DoMethod(browser, MM_Browser_GotoURL, code, nullptr, nullptr, GOTOURL_USER);
        EXPECT_EQ(Browser_Data(browser)->pending, nullptr) << code;
    }
    // The assignment inside the parentheses must not have taken place: void code is recognised and
    // skipped, not run with its result thrown away.
    EXPECT_FALSE(ran("x"));
    EXPECT_EQ(HistoryAttr(browser, MA_History_Count), 1u);
}

TEST_F(Browser, StatusTextsAreShownLiterallyAndAFrameUsesItsWindows)
{
    Object *browser = Open(URL("/b.html"));
    ASSERT_TRUE(Until([&] { return Settled(browser); }));
    Object *text = MUI_NewObject("Text.mui", TAG_DONE);
    Object *frame = NewObject(BrowserClass_Get()->mcc_Class, nullptr, MA_Browser_Name, "f", TAG_DONE);
    ASSERT_TRUE(text && frame);
    DoMethod(browser, OM_ADDMEMBER, frame);
    // A text object of the test's own takes the place of the window's status line. It belongs to
    // no window, so the test disposes of it itself.
    Browser_Data(browser)->statusText = text;
    auto shown = [&] {
        IPTR contents = 0;
        GetAttr(MUIA_Text_Contents, text, &contents);
        return std::string(contents ? reinterpret_cast<const char *>(contents) : "");
    };
    DoMethod(browser, MM_Browser_SetStatus, "Stored \033bbold\033c");
    EXPECT_EQ(shown(), GUI_StripEscapes("Stored \033bbold\033c"));
    // The text is stored as it was given, and only what is displayed has its escapes removed.
    EXPECT_EQ(Browser_Data(browser)->lastStatus, "Stored \033bbold\033c");
    // The frame has no status line, so the text appears in that of its window. It holds an image
    // escape, which a text object would act on if a link's address could bring it in unchanged.
    DoMethod(frame, MM_Browser_TempStatus, "http://127.0.0.1/\033c\033I[file]");
    EXPECT_EQ(shown(), GUI_StripEscapes("http://127.0.0.1/\033c\033I[file]"));
    EXPECT_EQ(shown().find("\033I"), std::string::npos);
    // A temporary text leaves the stored one alone; that is what the restore below relies on to
    // bring it back.
    EXPECT_EQ(Browser_Data(browser)->lastStatus, "Stored \033bbold\033c");
    DoMethod(frame, MM_Browser_RestoreStatus);
    EXPECT_EQ(shown(), GUI_StripEscapes("Stored \033bbold\033c"));
    // The pointer is cleared before the text object goes. A status set during TearDown would
    // otherwise be written to an object that no longer exists.
    Browser_Data(browser)->statusText = nullptr;
    MUI_DisposeObject(text);
}

TEST_F(Browser, StopTakesThePendingVisitBackAndSaysSoLast)
{
    Object *browser = Open(URL("/b.html"));
    ASSERT_TRUE(Until([&] { return Settled(browser); }));
    DoMethod(browser, MM_Browser_GotoURL, URL("/large.bin").c_str(), nullptr, nullptr, GOTOURL_HISTORY);
    ASSERT_NE(Browser_Data(browser)->pending, nullptr);
    // The visit is entered as soon as the load starts, not when it arrives, which is why Stop has
    // to remove it again.
    EXPECT_EQ(HistoryAttr(browser, MA_History_Count), 2u);
    DoMethod(browser, MM_Browser_Stop);
    // The 2 counts the method ID and its one argument. The text is only queued here and reaches
    // lastStatus at the dispatch below.
    MethodQueue_Push(browser, 2, MM_Browser_SetStatus, "queued before");
    EXPECT_EQ(Browser_Data(browser)->pending, nullptr);
    EXPECT_EQ(HistoryAttr(browser, MA_History_Count), 1u);
    MethodQueue_Dispatch();
    EXPECT_EQ(Browser_Data(browser)->lastStatus, "queued before");
}

TEST_F(Browser, ReloadLoadsThePageWithoutItsFragmentAndNoNewEntry)
{
    Object *browser = Open(URL("/a.html") + "#end");
    ASSERT_TRUE(Until([&] { return Settled(browser); }));
    EXPECT_EQ(Shown(browser), URL("/a.html") + "#end");
    DoMethod(browser, MM_Browser_Reload);
    // Checked while the reload is still running, when an entry added by mistake at its start would
    // already be visible.
    EXPECT_EQ(HistoryAttr(browser, MA_History_Count), 1u);
    ASSERT_TRUE(Until([&] { return Settled(browser); }));
    EXPECT_EQ(Shown(browser), URL("/a.html"));
}

TEST_F(Browser, ClosingAWindowClosesTheWindowsItOpened)
{
    Object *browser = Open(URL("/b.html"));
    Object *child = Open(URL("/c.html"), "child");
    ASSERT_TRUE(Until([&] { return Settled(browser) && Settled(child); }));
    // The link has two sides: the child knows its opener and that it is dependent, and the opener
    // keeps a list. The attributes set the first side, AddDependent the second.
    SetAttrs(child, MA_Browser_Opener, browser, MA_Browser_Dependent, 1, TAG_DONE);
    DoMethod(browser, MM_Browser_AddDependent, child);
    // Added twice on purpose. One removal must then leave the list empty, so a second addition may
    // not create a second node.
    DoMethod(browser, MM_Browser_AddDependent, child);
    DoMethod(browser, MM_Browser_RemoveDependent, child);
    EXPECT_TRUE(IsMinListEmpty(&Browser_Data(browser)->dependents));
    DoMethod(browser, MM_Browser_AddDependent, child);
    // Without the registry, closing only marks the window; the dependent
    // gets its own close queued.
    DoMethod(browser, MM_Browser_Close);
    // Closing the opener breaks the link at once on both sides, although the child's own close is
    // still waiting in the queue.
    EXPECT_EQ(Browser_Data(child)->dependent, 0);
    EXPECT_TRUE(IsMinListEmpty(&Browser_Data(browser)->dependents));
    // A dependent whose opener went first no longer points at it.
    Object *third = Open(URL("/c.html"), "third");
    SetAttrs(third, MA_Browser_Opener, child, MA_Browser_Dependent, 1, TAG_DONE);
    DoMethod(child, MM_Browser_AddDependent, third);
    BrowserData *childData = Browser_Data(child);
    // Fetched while the child is alive, because its data goes with it and the window could not be
    // found afterwards.
    Object *childWindow = childData->window;
    // The window leaves the application first, so that TearDown's disposal of the application does
    // not reach it again. From the next line on, child is only an address and may be used for
    // nothing but the question whether it is alive.
    DoMethod(app, OM_REMMEMBER, childWindow);
    MUI_DisposeObject(childWindow);
    EXPECT_FALSE(Browser_IsAlive(child));
    EXPECT_EQ(Browser_Data(third)->opener, nullptr);
    // With its opener gone, the third window must still be able to close without following the old
    // pointer.
    DoMethod(third, MM_Browser_Close);
    MethodQueue_Dispatch();
}

TEST_F(Browser, AWindowWhosePageDeclaredAFunctionGoesOnceDetached)
{
    // The page's function refers back to the window through its scope.
    Object *browser = Open(URL("/script.html"));
    ASSERT_TRUE(Until([&] { return Settled(browser); }));
    // The page contains a script, so loading it has created a runtime. Without one the test would
    // have no reference cycle to examine.
    ASSERT_NE(Browser_Data(browser)->runtime, nullptr);
    // A collection while the window is in use must not take it, which the next line confirms.
    JSGC_Collect();
    ASSERT_TRUE(Browser_IsAlive(browser));
    // While it is alive its runtime's objects are kept through it.
    JSObject *navigator = Browser_Data(browser)->runtime->navigator;
    std::string text;
    EXPECT_TRUE(JSObject_ToText(navigator, &text));
    EXPECT_EQ(text, "[object Navigator]");
    // Detached as the window registry does when it closes the window.
    DoMethod(browser, MM_Browser_Detach);
    // Function and window refer to each other, so neither goes just because outside references are
    // dropped. Detaching ends the window's hold, and the collector can then free the whole ring.
    JSGC_Collect();
    EXPECT_FALSE(Browser_IsAlive(browser));
}

// --- Typed locations: a browser object whose loads are only recorded, so
// nothing typed leaves the machine.

std::vector<std::string> g_gotos;
// A subclass of the browser class with recording_dispatch in front. It is shared by the suite, and
// must be deleted before the class it is derived from.
MUI_CustomClass *g_recording = nullptr;

// Every method except GotoURL goes on to the browser class unchanged, so typed input is handled by
// the real code up to the moment of loading.
IPTR recording_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID != MM_Browser_GotoURL)
        return DoSuperMethodA(cl, obj, msg);
    auto *m = reinterpret_cast<GotoURLMsg *>(msg);
    g_gotos.push_back(std::string(m->url) + " " + std::to_string(m->flags));
    // The message is rewritten in place into one that only frees the strings it owns, and then
    // passed on. The old fields are read before the assignment overwrites them. Without this,
    // loads that own their strings would leak them here.
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&(*m = {MM_Browser_FreeGotoStrings, m->url, m->referrer,
                                                               m->target, m->flags})));
}

// Knows a single alias, "docs", in any mixture of case. For other words it returns FALSE and
// leaves the result string untouched.
BOOL find_alias(CONST_STRPTR word, std::string *url)
{
    if (Stricmp(word, "docs") != 0)
        return FALSE;
    *url = "http://d.example/";
    return TRUE;
}

struct TypedCase {
    const char *typed;
    const char *loaded;  // "" when nothing loads
};

// Needs no server, since its objects record loads instead of making them.
class Typed : public ::testing::TestWithParam<TypedCase> {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        ASSERT_TRUE(pageview_test::EnsureHost());
        ASSERT_TRUE(BrowserClass_Create());
        g_recording = MUI_CreateCustomClass(nullptr, nullptr, BrowserClass_Get(), 0, recording_dispatch);
        ASSERT_NE(g_recording, nullptr);
    }
    static void TearDownTestSuite()
    {
        MUI_DeleteCustomClass(g_recording);
        BrowserClass_Delete();
        Intuition_Close();
        Display_Close();
    }
};

TEST_P(Typed, LoadsWhatTheRulesMakeOfIt)
{
    BrowserHooks hooks{};
    hooks.findBookmarkAlias = find_alias;
    Browser_SetHooks(&hooks);
    g_gotos.clear();
    Object *browser = NewObject(g_recording->mcc_Class, nullptr, MA_Browser_Name, "typed", TAG_DONE);
    Object *field = MUI_NewObject("String.mui", TAG_DONE);
    ASSERT_TRUE(browser && field);
    // The field is attached by hand, as the object has no window that could supply one.
    // LocationEntered reads the typed text from it and writes the result back.
    Browser_Data(browser)->locationField = field;
    SetAttrs(field, MUIA_String_Contents, GetParam().typed, TAG_DONE);
    DoMethod(browser, MM_Browser_LocationEntered);
    // Built in the same form that recording_dispatch writes, address and flags with a space
    // between. The flags show that a typed address counts both as a visit and as the user's own
    // act.
    std::string expected = *GetParam().loaded ? std::string(GetParam().loaded) + " " +
                                                    std::to_string(GOTOURL_HISTORY | GOTOURL_USER)
                                              : "";
    EXPECT_EQ(g_gotos.empty() ? "" : g_gotos[0], expected);
    if (*GetParam().loaded) {
        IPTR shown = 0;
        GetAttr(MUIA_String_Contents, field, &shown);
        EXPECT_STREQ(reinterpret_cast<const char *>(shown), GetParam().loaded);
    }
    // The browser goes before the field it points at, so that it cannot touch a field already
    // disposed of.
    DisposeObject(browser);
    MUI_DisposeObject(field);
    Browser_SetHooks(nullptr);
}

// Completion depends on the start of the word: "ftp." in small letters gives an ftp address, but
// "Ftp." gets http. An alias is replaced, a word without a dot or an alias is passed on as typed,
// and blanks alone at the ends are removed.
INSTANTIATE_TEST_SUITE_P(Browser, Typed,
                         ::testing::Values(TypedCase{"ftp.example.org", "ftp://ftp.example.org"},
                                           TypedCase{"www.example.org/a", "http://www.example.org/a"},
                                           TypedCase{"  example.org  ", "http://example.org"},
                                           TypedCase{"docs", "http://d.example/"},
                                           TypedCase{"foo", "foo"},
                                           TypedCase{"", ""},
                                           TypedCase{"about:cache", "about:cache"},
                                           TypedCase{"Ftp.example.org", "http://Ftp.example.org"}),
                         [](const auto &info) { return "Row" + std::to_string(info.index); });

// Answers in place of the user, with a drawer and a file name that contain a space, "#" and "?".
// These would split or cut a URL if they were not escaped.
LONG choose_file(const GUIFileRequestSpec *spec, STRPTR drawer, ULONG drawerSize, STRPTR file, ULONG fileSize)
{
    (void)spec;
    std::snprintf(drawer, drawerSize, "%s", "/tmp/some dir");
    std::snprintf(file, fileSize, "%s", "a b#c?.html");
    return GUI_FILEREQ_CHOSEN;
}

LONG cancel_file(const GUIFileRequestSpec *, STRPTR, ULONG, STRPTR, ULONG) { return GUI_FILEREQ_CANCEL; }

TEST_F(Typed, ALocalFileChosenIsLoadedWithItsNameEscaped)
{
    g_gotos.clear();
    Object *browser = NewObject(g_recording->mcc_Class, nullptr, MA_Browser_Name, "local", TAG_DONE);
    ASSERT_NE(browser, nullptr);
    GUI_SetFileRequester(cancel_file);
    DoMethod(browser, MM_Browser_OpenLocalFile);
    MethodQueue_Dispatch();
    // The cancelled request comes first: even after the queue has run, it must not have produced a
    // load.
    EXPECT_TRUE(g_gotos.empty());
    GUI_SetFileRequester(choose_file);
    DoMethod(browser, MM_Browser_OpenLocalFile);
    EXPECT_TRUE(g_gotos.empty());  // queued
    MethodQueue_Dispatch();
    ASSERT_EQ(g_gotos.size(), 1u);
    // The drawer and file are joined with a slash that stays a slash, while space, "#" and "?"
    // become %20, %23 and %3F. The load owns its URL because the string has to last until the
    // queue delivers it.
    EXPECT_EQ(g_gotos[0], "file:///tmp/some%20dir/a%20b%23c%3F.html " +
                              std::to_string(GOTOURL_HISTORY | GOTOURL_RELOAD | GOTOURL_OWNS_URL | GOTOURL_USER));
    GUI_SetFileRequester(nullptr);
    DisposeObject(browser);
}

struct StatusCase {
    LONG images, frames, objects;
    const char *text;
};

TEST(BrowserStatus, WhatStillLoadsIsCountedInWords)
{
    ASSERT_TRUE(Prefs_Init());
    // Kinds with a count of 0 are left out, the rest are joined with commas, and a count of 1
    // takes the singular. The last row shows that a negative count is treated as nothing left to
    // load.
    const StatusCase cases[] = {
        {2, 1, 0, "Loading page: 2 images, 1 frame"},
        {1, 0, 1, "Loading page: 1 image, 1 other object"},
        {0, 3, 0, "Loading page: 3 frames"},
        {0, 0, 2, "Loading page: 2 other objects"},
        {0, 0, 0, "Ready."},
        {-1, 0, 0, "Ready."},
    };
    for (const StatusCase &c : cases)
        EXPECT_EQ(Browser_PendingText(c.images, c.frames, c.objects), c.text);
}

struct ContentCase {
    const char *mime;
    ULONG flags;
    BrowserContent decision;
};

class Content : public ::testing::TestWithParam<ContentCase> {};

TEST_P(Content, IsShownOrDownloaded)
{
    EXPECT_EQ(Browser_DecideContent(GetParam().mime, GetParam().flags), GetParam().decision);
}

// The type is compared without regard to case. Flag 0x200 changes the outcome for an image but not
// for application/octet-stream, and an empty type is downloaded rather than shown.
INSTANTIATE_TEST_SUITE_P(BrowserContent, Content,
                         ::testing::Values(ContentCase{"text/html", 0, BROWSER_CONTENT_SHOW},
                                           ContentCase{"TEXT/plain", 0, BROWSER_CONTENT_SHOW},
                                           ContentCase{"image/gif", 0x200, BROWSER_CONTENT_SHOW},
                                           ContentCase{"image/gif", 0, BROWSER_CONTENT_DOWNLOAD},
                                           ContentCase{"application/octet-stream", 0x200, BROWSER_CONTENT_DOWNLOAD},
                                           ContentCase{"", 0, BROWSER_CONTENT_DOWNLOAD}),
                         [](const auto &info) { return "Row" + std::to_string(info.index); });

}  // namespace
