// The page view loading a document: the feeding throttle, plain text and
// its sniffing, images as whole documents, the fragment scroll, the end of
// a document (refresh countdown, layout done), and pages loaded for real
// through the network server (file: and a server that drips the answer)
// giving the same tree and layout as the page parsed whole.

#include "browser/PageViewClass.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/App.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "document/HTMLDoc.h"
#include "document/LinkAreaClass.h"
#include "document/PageDump.h"
#include "include/DocumentIds.h"
#include "include/PrefIds.h"
#include "net/NetConnection.h"
#include "platform/display/Display.h"
#include "platform/exec/Signal.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/WindowClass.h"
#include "script/JSGC.h"
#include "script/JSRuntime.h"
#include "tests/browser/PageViewHarness.h"
#include "tests/support/ScriptedServer.h"
#include "tools/pagedump/PageDumpHost.h"

namespace {

using pageview_test::HandTransfer;
using pageview_test::read_file;

// --- The browser object's stand-in: a group holding the view that records
// what the view tells it, and (for real transfers) shows what it is
// answered, as the browser object does.

struct Recorded {
    std::vector<std::string> calls;           // one line per method
    std::vector<ULONG> layoutsAt;             // bytes received at each group change's end
    std::map<std::string, std::pair<LONG, LONG>> positions;
    NetRequest *watched = nullptr;            // the request whose length layoutsAt records
    bool done = false;                        // MM_Transfer_Done of a real transfer came
    // Counts the MA_Browser_ImageHandle tags seen in OM_SET.
    IPTR imageHandleSets = 0;
};
// Global because the dispatcher has no way to the fixture; SetUp replaces it, so nothing carries
// over between tests.
Recorded g_rec;
MUI_CustomClass *g_browser_class = nullptr;

struct BrowserData {
    Object *view;
    JSRuntime *runtime;  // the window's: the parser compiles the BODY's handlers into it
};

std::string text_of(const void *p) { return p ? static_cast<const char *>(p) : "(null)"; }

// Plays both the browser and the history for the view: notifications become lines in g_rec.calls,
// messages of a real transfer go on to the view, and the rest is handled by the group class.
IPTR browser_dispatch(IClass *cl, Object *obj, Msg msg)
{
    auto *data = static_cast<BrowserData *>(INST_DATA(cl, obj));
    // The message seen as words: words[0] is the method ID and words[1] its first argument.
    auto *words = reinterpret_cast<IPTR *>(msg);
    switch (msg->MethodID) {
    case MUIM_Group_ExitChange:
    case MUIM_Group_ExitChange2:
        // Noted before the superclass finishes the change. Without a watched request nothing is
        // recorded, so group changes during set-up and clean-up stay out of the list.
        if (g_rec.watched)
            g_rec.layoutsAt.push_back(NetRequest_GetReceived(g_rec.watched));
        return DoSuperMethodA(cl, obj, msg);
    // Reached by real transfers. With a HandTransfer the test gives the view its source through
    // Show instead.
    case MM_Transfer_Answered:
        NetRequest_Complete(reinterpret_cast<TransferMsg *>(msg)->request);
        DoMethod(data->view, MM_PageView_SetSource, reinterpret_cast<TransferMsg *>(msg)->request);
        return 0;
    case MM_Transfer_Progress: return DoMethodA(data->view, msg);
    // The flag is set after the view has handled the end, so whoever waits for it finds a finished
    // document.
    case MM_Transfer_Done:
        DoMethodA(data->view, msg);
        g_rec.done = true;
        return 0;
    case MM_Browser_LayoutDone: g_rec.calls.push_back("LayoutDone"); return 0;
    case MM_Browser_SetTitle: g_rec.calls.push_back("SetTitle " + text_of(reinterpret_cast<void *>(words[1]))); return 0;
    case MM_Browser_Reload: g_rec.calls.push_back("Reload"); return 0;
    case MM_Browser_RunScriptEvent: g_rec.calls.push_back("RunScriptEvent " + std::to_string(words[1])); return 0;
    case MM_Browser_GotoURL: {
        auto *m = reinterpret_cast<MP_Browser_GotoURL *>(msg);
        g_rec.calls.push_back("GotoURL " + text_of(m->url) + " from " + text_of(m->referrer) + " flags " +
                              std::to_string(m->flags));
        return 0;
    }
    case MM_History_StorePosition: {
        auto *m = reinterpret_cast<MP_History_StorePosition *>(msg);
        g_rec.calls.push_back("StorePosition " + text_of(m->url) + " " + std::to_string(m->left) + "," +
                              std::to_string(m->top));
        return 0;
    }
    // An unknown URL answers 0 and leaves the caller's left and top untouched.
    case MM_History_GetPosition: {
        auto *m = reinterpret_cast<MP_History_GetPosition *>(msg);
        auto known = g_rec.positions.find(text_of(m->url));
        if (known == g_rec.positions.end())
            return 0;
        *m->left = known->second.first;
        *m->top = known->second.second;
        return 1;
    }
    case OM_GET:
        // Without a runtime the question goes to the superclass like that for any other attribute.
        if (reinterpret_cast<opGet *>(msg)->opg_AttrID == MA_Browser_Runtime && data->runtime) {
            *reinterpret_cast<opGet *>(msg)->opg_Storage = reinterpret_cast<IPTR>(data->runtime);
            return TRUE;
        }
        return DoSuperMethodA(cl, obj, msg);
    case OM_SET:
        // Looks through the tags without consuming them; the superclass still gets the whole list.
        for (const TagItem *tag = reinterpret_cast<opSet *>(msg)->ops_AttrList; tag && tag->ti_Tag != TAG_DONE;
             ++tag)
            if (tag->ti_Tag == MA_Browser_ImageHandle)
                ++g_rec.imageHandleSets;
        return DoSuperMethodA(cl, obj, msg);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

// --- The fixture: a headless window whose root is the browser stand-in
// with the view inside.

class PageView : public ::testing::Test {
protected:
    Object *app = nullptr, *window = nullptr, *browser = nullptr, *view = nullptr;
    JSRuntime *runtime = nullptr;
    std::vector<std::unique_ptr<HandTransfer>> transfers;  // outlive the view's use of them

    // Keeps the transfer until TearDown and returns a reference to it. The vector holds pointers,
    // so that reference stays good when a later Make makes the vector grow.
    HandTransfer &Make(const std::string &url, const std::string &mime, std::string body)
    {
        transfers.push_back(std::make_unique<HandTransfer>(url, mime, std::move(body)));
        return *transfers.back();
    }

    static void SetUpTestSuite()
    {
        ASSERT_TRUE(pageview_test::OpenScreen());
        g_browser_class = MUI_CreateCustomClass(nullptr, "Group.mui", nullptr, sizeof(BrowserData), browser_dispatch);
        ASSERT_NE(g_browser_class, nullptr);
    }
    static void TearDownTestSuite()
    {
        MUI_DeleteCustomClass(g_browser_class);
        g_browser_class = nullptr;
        pageview_test::CloseScreen();
    }
    void SetUp() override
    {
        g_rec = Recorded{};
        // Refresh is allowed by default; tests that need it off set the preference themselves
        // before showing a page.
        Prefs_SetInt(PREF_NET_NOREFRESH, 0);
        browser = NewObject(g_browser_class->mcc_Class, nullptr, MUIA_InnerLeft, 0, MUIA_InnerTop, 0, TAG_DONE);
        ASSERT_NE(browser, nullptr);
        view = NewObject(PageViewClass_Get()->mcc_Class, nullptr, MA_PageView_Browser, browser, TAG_DONE);
        ASSERT_NE(view, nullptr);
        runtime = JSRuntime_Create();
        ASSERT_NE(runtime, nullptr);
        // Filled in before the view becomes a member and the window opens, since the dispatcher
        // reads both pointers from here when messages arrive.
        auto *data = static_cast<BrowserData *>(INST_DATA(g_browser_class->mcc_Class, browser));
        data->view = view;
        data->runtime = runtime;
        DoMethod(browser, OM_ADDMEMBER, view);
        // The size matters to the layout tests: 300 pixels of height make the long pages scroll,
        // and a fixed width of 900 is clearly wider than the window.
        window = MUI_NewObject("Window.mui", MUIA_Window_Title, "Page", MUIA_Window_RootObject, browser,
                               MUIA_Window_Width, 400, MUIA_Window_Height, 300, TAG_DONE);
        app = MUI_NewObject("Application.mui", MUIA_Application_Title, "Trevane", MUIA_Application_Window, window,
                            TAG_DONE);
        ASSERT_NE(app, nullptr);
        App_Object = app;
        SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    }
    void TearDown() override
    {
        // Group changes during the clean-up must not read the request, so watching ends first.
        g_rec.watched = nullptr;
        // The view lets go of its transfer here, well before transfers.clear() destroys it at the
        // end.
        if (view)
            DoMethod(view, MM_PageView_SetSource, nullptr);
        // Calls still queued are run while their target objects exist.
        MethodQueue_Dispatch();
        App_Object = nullptr;
        // The objects are taken off the collector's roots before they are disposed of; the
        // collection further down would otherwise start from dead ones.
        JSGC_RemoveRoot(browser);
        JSGC_RemoveRoot(view);
        if (app)
            MUI_DisposeObject(app);
        // Freed after the application, and with it the window, browser and view, because the
        // browser object hands this runtime out for as long as it lives.
        JSRuntime_Free(runtime);
        JSGC_Collect();
        Prefs_SetInt(PREF_NET_NOREFRESH, 0);
        transfers.clear();
    }

    void Show(HandTransfer &transfer) { DoMethod(view, MM_PageView_SetSource, &transfer.request); }
    // The byte count is the total arrived so far, not the size of the new piece: 4000 and then
    // 8000 means two pieces of 4000.
    void Progress(HandTransfer &transfer, ULONG bytes)
    {
        transfer.Arrive(bytes);
        DoMethod(view, MM_Transfer_Progress, &transfer.request, 0, bytes);
    }
    // Ends the transfer and reports the full body size, so a test can go from Show straight to
    // Done to have a page parsed whole. With ok false the transfer ends as failed.
    void Done(HandTransfer &transfer, bool ok = true)
    {
        transfer.End(ok);
        DoMethod(view, MM_Transfer_Done, &transfer.request, 0, transfer.body.size());
    }
    // Tests that compare trees leave the width at 0; those that compare layouts give one, so the
    // result does not hang on the window's size.
    std::string Dump(LONG width = 0)
    {
        PageDumpOptions options;
        options.width = width;
        return PageDump_Document(PageView_GetDocument(view), options);
    }
    LONG Top()
    {
        IPTR top = 0;
        GetAttr(MUIA_Virtgroup_Top, view, &top);
        return LONG(top);
    }
    // Compares whole lines, arguments included, so "GotoURL" alone would match nothing.
    int Count(const std::string &call)
    {
        int n = 0;
        for (const std::string &c : g_rec.calls)
            n += c == call;
        return n;
    }
    // Runs the main task's queue until the transfer is done (at most 20 s).
    void WaitDone()
    {
        // Measured on the steady clock, so setting the system's time neither cuts the wait short
        // nor prolongs it.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!g_rec.done && std::chrono::steady_clock::now() < end) {
            MethodQueue_Dispatch();
            ULONG signals = SIGBREAKF_CTRL_E;
            Exec_WaitSignalsAndFds(&signals, nullptr, 0, 20);
        }
        // One more round for what the last message itself queued.
        MethodQueue_Dispatch();
        // Ends WaitDone but not its caller; Load goes on and dumps whatever has arrived.
        ASSERT_TRUE(g_rec.done);
    }
    // A real transfer through the network server, owned by the stand-in.
    std::string Load(const std::string &url, LONG width)
    {
        NetRequest *request = NetRequest_Open(url.c_str(), nullptr, browser, nullptr, nullptr, 20, 0);
        EXPECT_NE(request, nullptr);
        if (!request)
            return "";
        g_rec.layoutsAt.clear();
        g_rec.watched = request;
        WaitDone();
        // Stops watching before the source is taken away, so the clean-up adds no entry to
        // layoutsAt, which the caller may still look at.
        g_rec.watched = nullptr;
        // Dumped while the document is there. After that the view gives up the request, and it is
        // closed last.
        std::string dump = Dump(width);
        DoMethod(view, MM_PageView_SetSource, nullptr);
        NetRequest_Close(request);
        return dump;
    }
};

// Gives exactly the number of bytes asked for, so the text may end inside a word or a tag. BODY
// and HTML are left open, which lets a test append more markup.
std::string paragraphs(size_t bytes)
{
    std::string text = "<HTML><BODY>";
    for (int i = 0; text.size() < bytes; ++i)
        text += "<P>Paragraph " + std::to_string(i) + " with some words in it to fill the line.\n";
    text.resize(bytes);
    return text;
}

// --- Feeding.

TEST_F(PageView, ALargePageIsParsedFirstThenOnlyInBigStepsAndTheRestAtTheEnd)
{
    HandTransfer &transfer = Make("http://127.0.0.1/big.html", "text/html", paragraphs(40000));
    Show(transfer);
    g_rec.watched = &transfer.request;
    // The first 4000 bytes are laid out at once. At 20000 just 16000 more have come, which is not
    // enough; at 24000 it is 20000, which is. At 40000 another 16000 are waiting, again too few
    // for a step, so the end of the transfer brings them in.
    for (ULONG bytes = 4000; bytes <= 40000; bytes += 4000)
        Progress(transfer, bytes);
    Done(transfer);
    EXPECT_EQ(g_rec.layoutsAt, (std::vector<ULONG>{4000, 24000, 40000}));
    EXPECT_EQ(Count("LayoutDone"), 1);
}

// The tail puts a table and a named anchor behind running text, so the pieces also cut through
// markup other than paragraphs.
std::string pieces_page() { return paragraphs(3000) + "<TABLE><TR><TD>not built</TD></TR></TABLE><A NAME=end>end</A>"; }

TEST_F(PageView, FedInPiecesTheTreeIsThatOfTheWholePage)
{
    std::string html = pieces_page();
    HandTransfer &whole = Make("http://127.0.0.1/p.html", "text/html", html);
    Show(whole);
    Done(whole);
    std::string expected = Dump();
    // Guards against two empty dumps that would compare equal. With 55 bytes a line for one-digit
    // numbers and 56 for two, paragraph 40 starts at 12 + 550 + 1680 = 2242, well inside the 3000
    // bytes.
    ASSERT_NE(expected.find("Paragraph 40"), std::string::npos);
    // The same URL as the whole page, so a difference in the dumps can only come from the feeding.
    HandTransfer &pieces = Make("http://127.0.0.1/p.html", "text/html", html);
    Show(pieces);
    // Arrivals at 1, 98, 195 and so on pay no heed to tags or words; the first one is a lone "<".
    for (ULONG bytes = 1; bytes < html.size(); bytes += 97)
        Progress(pieces, bytes);
    Done(pieces);
    EXPECT_EQ(Dump(), expected);
}

// And its layout: a text run cut by the end of a feed waits for the rest,
// so no line breaks inside a word there.
TEST_F(PageView, FedInPiecesTheLayoutIsThatOfTheWholePage)
{
    std::string html = pieces_page();
    HandTransfer &whole = Make("http://127.0.0.1/p.html", "text/html", html);
    Show(whole);
    Done(whole);
    // Dumped at a width of 300, so line breaks are compared too, which the tree alone would not
    // show.
    std::string expected = Dump(300);
    HandTransfer &pieces = Make("http://127.0.0.1/p.html", "text/html", html);
    Show(pieces);
    for (ULONG bytes = 1; bytes < html.size(); bytes += 97)
        Progress(pieces, bytes);
    Done(pieces);
    EXPECT_EQ(Dump(300), expected);
}

// Of three reports just the middle one counts: 0 bytes give nothing to parse, 6 bytes ("<P>Som")
// are laid out, and 6 again bring nothing new. No LayoutDone comes either, since the transfer has
// not ended.
TEST_F(PageView, NothingArrivedOrNothingNewChangesNothing)
{
    HandTransfer &transfer = Make("http://127.0.0.1/a.html", "text/html", "<P>Some text");
    Show(transfer);
    g_rec.watched = &transfer.request;
    Progress(transfer, 0);
    Progress(transfer, 6);
    Progress(transfer, 6);
    EXPECT_EQ(g_rec.layoutsAt, (std::vector<ULONG>{6}));
    EXPECT_TRUE(g_rec.calls.empty());
}

TEST_F(PageView, TheTitleGoesToTheBrowserOnce)
{
    HandTransfer &transfer = Make("http://127.0.0.1/t.html", "text/html", "<TITLE>Page one</TITLE><P>a<P>b");
    Show(transfer);
    // 26 bytes reach just past the first <P>, so the title is complete in this piece. 29 stops
    // inside the second tag, after "a<P", and neither that nor the end may send the title again.
    Progress(transfer, 26);
    Progress(transfer, 29);
    Done(transfer);
    EXPECT_EQ(g_rec.calls, (std::vector<std::string>{"SetTitle Page one", "LayoutDone"}));
}

// --- Plain text.

struct PlainCase {
    const char *name;
    const char *url;
    const char *mime;
    const char *header;  // Content-Type as sent, or NULL
    const char *body;
    bool html;           // shown as HTML
};

// Runs the table below on the PageView fixture, so each row gets a new window and view.
class PlainText : public PageView, public ::testing::WithParamInterface<PlainCase> {};

TEST_P(PlainText, IsShownAsTextUnlessALocalOrUntypedFileIsHTML)
{
    const PlainCase &c = GetParam();
    HandTransfer &transfer = Make(c.url, c.mime, c.body);
    // Added before Show, so the header is there when the view first looks at the transfer. Rows
    // with NULL send none, although the transfer still has its MIME type.
    if (c.header)
        transfer.conn.nc_Headers.push_back({"Content-Type", c.header});
    Show(transfer);
    Done(transfer);
    std::string dump = Dump();
    // Tags that show up in the dump were taken as text; parsed as HTML they would be gone. Both
    // spellings are looked for because the rows use both.
    bool literal = dump.find("<b>bold</b>") != std::string::npos || dump.find("<B>bold</B>") != std::string::npos;
    EXPECT_EQ(!literal, c.html) << dump;
}

// A text/plain header from the server settles the matter even if the body starts with <html>.
// Without a header, or with the generic type, the start of the body decides: leading blanks are
// skipped and case is ignored, but "<htmlx>" is not the tag and stays text.
INSTANTIATE_TEST_SUITE_P(
    Sniffing, PlainText,
    ::testing::Values(
        PlainCase{"DeclaredTextStaysText", "http://127.0.0.1/a.txt", "text/plain", "text/plain",
                  "  <html><b>bold</b>", false},
        PlainCase{"PlainTextWithoutTag", "file:///tmp/a.txt", "text/plain", nullptr, "text <b>bold</b>", false},
        PlainCase{"LocalFileWithBlanksAndTag", "file:///tmp/a.txt", "text/plain", nullptr,
                  " \n\t<html><b>bold</b>", true},
        PlainCase{"LocalFileWithDoctype", "file:///tmp/a.txt", "text/plain", nullptr,
                  "<!doctype html><b>bold</b>", true},
        PlainCase{"TagMustBeWhole", "file:///tmp/a.txt", "text/plain", nullptr, "<htmlx><b>bold</b>", false},
        PlainCase{"UntypedAnswer", "http://127.0.0.1/a", "text/plain", nullptr, "<HTML><B>bold</B>", true},
        PlainCase{"GenericType", "http://127.0.0.1/a", "text/plain", "application/octet-stream",
                  "<HTML><B>bold</B>", true}),
    [](const ::testing::TestParamInfo<PlainCase> &info) { return std::string(info.param.name); });

// The MIME type carries a charset parameter and must still be known as plain text; "<x>" has to
// survive as characters.
TEST_F(PageView, PlainTextIsOneRunALineInTheFixedFont)
{
    HandTransfer &transfer = Make("http://127.0.0.1/a.txt", "text/plain; charset=iso-8859-1", "first\nsecond <x>\n");
    Show(transfer);
    Done(transfer);
    std::string dump = Dump();
    EXPECT_NE(dump.find("first"), std::string::npos) << dump;
    EXPECT_NE(dump.find("second <x>"), std::string::npos) << dump;
}

// --- Whole-document types.

TEST_F(PageView, AnImageIsAPageOfOneImageAndIsNotFedFurther)
{
    // The URL holds a quote, a ">" and a tag, which would break out of the page written around the
    // image if they went in unescaped.
    HandTransfer &transfer = Make("http://127.0.0.1/a\"><b>x</b>.png", "image/png", "\x89PNG....");
    Show(transfer);
    // The document is already complete when the source is set, before a byte has arrived.
    EXPECT_EQ(g_rec.calls, (std::vector<std::string>{"LayoutDone"}));
    EXPECT_EQ(g_rec.imageHandleSets, 1u);
    g_rec.watched = &transfer.request;
    Progress(transfer, 4);
    Done(transfer);
    // Neither the progress nor the end of the transfer lays the page out again; the bytes belong
    // to the image and are not parsed as markup.
    EXPECT_TRUE(g_rec.layoutsAt.empty());
    EXPECT_EQ(Count("LayoutDone"), 1);
    // The URL stays inside the attribute: nothing of it becomes markup.
    EXPECT_EQ(Dump().find("bold"), std::string::npos);
    EXPECT_EQ(Dump().find("\"x\""), std::string::npos) << Dump();
}

// --- The fragment.

TEST_F(PageView, AFragmentScrollsToItsNameOnceAsSoonAsItIsBelowTheTop)
{
    // The anchor lies at byte 6000, behind the first piece, and has text after it so that the view
    // can scroll that far. It is named "There" and the URL says "there", so the match must ignore
    // case.
    std::string html = paragraphs(6000) + "<A NAME=\"There\">here</A>" + paragraphs(30000);
    HandTransfer &transfer = Make("http://127.0.0.1/long.html#there", "text/html", html);
    Show(transfer);
    Progress(transfer, 3000);
    EXPECT_EQ(Top(), 0);
    // One byte more than a full step since the last feed, which makes the view parse on and reach
    // the anchor before the transfer ends.
    Progress(transfer, 3000 + PAGEVIEW_FEED_STEP + 1);
    LONG top = Top();
    EXPECT_GT(top, 0);
    // Scrolled back by the user, it stays there.
    SetAttrs(view, MUIA_Virtgroup_Top, 10, TAG_DONE);
    // The rest of the page arrives with the name already known; scrolling to it again would pull
    // the user away from 10.
    Done(transfer);
    EXPECT_EQ(Top(), 10);
}

TEST_F(PageView, AtTheEndTheStoredPositionComesBackUnlessTheUserScrolled)
{
    // Long enough to be taller than the window, so that a top of 200 can be reached at all.
    std::string html = paragraphs(20000);
    g_rec.positions["http://127.0.0.1/back.html"] = {0, 200};
    HandTransfer &transfer = Make("http://127.0.0.1/back.html", "text/html", html);
    Show(transfer);
    Progress(transfer, 2000);
    Done(transfer);
    EXPECT_EQ(Top(), 200);

    HandTransfer &again = Make("http://127.0.0.1/back.html", "text/html", html);
    Show(again);
    // Showing the next document first stores where the old one stood, under the old URL, even when
    // both URLs are the same.
    EXPECT_EQ(g_rec.calls.back(), "StorePosition http://127.0.0.1/back.html 0,200");
    Progress(again, 2000);
    // Stands for the user scrolling while the page loads. The stored 200 is still on offer at the
    // end and must lose to it.
    SetAttrs(view, MUIA_Virtgroup_Top, 50, TAG_DONE);
    Done(again);
    EXPECT_EQ(Top(), 50);
}

// --- The end of a document and the refresh countdown.

TEST_F(PageView, AFailedTransferEndsTheDocumentOnce)
{
    HandTransfer &transfer = Make("http://127.0.0.1/f.html", "text/html", "<P>half a pa");
    Show(transfer);
    Progress(transfer, 5);
    Done(transfer, false);
    // A late report after the end must not finish the document a second time.
    DoMethod(view, MM_Transfer_Progress, &transfer.request, 0, 0);
    EXPECT_EQ(Count("LayoutDone"), 1);
    // What did arrive is kept and shown, even though the transfer failed.
    EXPECT_NE(Dump().find("half a pa"), std::string::npos);
}

// A row gives the META tag, the ticks that pass quietly and the call expected from the next one.
struct RefreshCase {
    const char *name;
    const char *meta;
    bool disabled;
    int ticksBefore;          // ticks that do nothing yet
    const char *expected;     // the call the last tick makes, or NULL for none
};

class Refresh : public PageView, public ::testing::WithParamInterface<RefreshCase> {};

// Ticks are sent by hand, so no real seconds pass. With a delay of 3 two ticks just count down and
// the third goes; delays of 0 and 1 both go at the first.
TEST_P(Refresh, CountsDownOncePerTickAndThenGoes)
{
    const RefreshCase &c = GetParam();
    Prefs_SetInt(PREF_NET_NOREFRESH, c.disabled ? 1 : 0);
    HandTransfer &transfer = Make("http://127.0.0.1/r.html", "text/html", std::string(c.meta) + "<P>text");
    Show(transfer);
    Done(transfer);
    EXPECT_EQ(g_rec.calls, (std::vector<std::string>{"LayoutDone"}));
    for (int i = 0; i < c.ticksBefore; ++i)
        DoMethod(view, MM_PageView_RefreshTick);
    // The view may queue its call instead of making it at once, so the queue is run before the
    // test concludes that nothing has happened.
    MethodQueue_Dispatch();
    EXPECT_EQ(g_rec.calls.size(), 1u);
    DoMethod(view, MM_PageView_RefreshTick);
    MethodQueue_Dispatch();
    std::vector<std::string> expected = {"LayoutDone"};
    if (c.expected)
        expected.push_back(c.expected);
    EXPECT_EQ(g_rec.calls, expected);
    // The countdown is over: later ticks do nothing.
    DoMethod(view, MM_PageView_RefreshTick);
    MethodQueue_Dispatch();
    EXPECT_EQ(g_rec.calls, expected);
}

// "next.html" is resolved against the page's own URL, which is also passed as the referrer. A
// refresh without a URL becomes a reload. Disabled, or without the tag, the same ticks give no
// call.
INSTANTIATE_TEST_SUITE_P(
    Meta, Refresh,
    ::testing::Values(
        RefreshCase{"DelayZeroGoesAtTheFirstTick", "<META HTTP-EQUIV=Refresh CONTENT=\"0; URL=next.html\">", false, 0,
                    "GotoURL http://127.0.0.1/next.html from http://127.0.0.1/r.html flags 6"},
        RefreshCase{"DelayCountsSeconds", "<META HTTP-EQUIV=Refresh CONTENT=\"3; URL=next.html\">", false, 2,
                    "GotoURL http://127.0.0.1/next.html from http://127.0.0.1/r.html flags 6"},
        RefreshCase{"WithoutURLReloads", "<META HTTP-EQUIV=Refresh CONTENT=\"1\">", false, 0, "Reload"},
        RefreshCase{"DisabledInstallsNoTimer", "<META HTTP-EQUIV=Refresh CONTENT=\"0; URL=next.html\">", true, 0,
                    nullptr},
        RefreshCase{"NoMetaNoTimer", "", false, 0, nullptr}),
    [](const ::testing::TestParamInfo<RefreshCase> &info) { return std::string(info.param.name); });

TEST_F(PageView, ANewDocumentStopsTheCountdown)
{
    // With a delay of 1 the first tick would reload, so the one tick below is enough to show that
    // the countdown went away with its document.
    HandTransfer &transfer = Make("http://127.0.0.1/r.html", "text/html", "<META HTTP-EQUIV=Refresh CONTENT=\"1\">");
    Show(transfer);
    Done(transfer);
    HandTransfer &next = Make("http://127.0.0.1/s.html", "text/html", "<P>next");
    Show(next);
    DoMethod(view, MM_PageView_RefreshTick);
    MethodQueue_Dispatch();
    EXPECT_EQ(Count("Reload"), 0);
}

TEST_F(PageView, TheBodysHandlersRunAtTheEndAndBeforeTheNextDocument)
{
    // Scripts have to be on before the page is parsed, because the parser compiles the BODY's
    // handlers as it meets them.
    Prefs_SetInt(PREF_JS_ENABLE, 1);
    Prefs_SetInt(PREF_NET_NOREFRESH, 1);
    HandTransfer &transfer = Make("http://127.0.0.1/h.html", "text/html",
                                  "<META HTTP-EQUIV=Refresh CONTENT=0><BODY ONLOAD=\"x=1\" ONUNLOAD=\"x=2\">text");
    Show(transfer);
    Done(transfer);
    // A disabled refresh still lets the page load as usual.
    ASSERT_EQ(g_rec.calls, (std::vector<std::string>{"LayoutDone", "RunScriptEvent 12"}));
    HandTransfer &next = Make("http://127.0.0.1/n.html", "text/html", "<P>next");
    Show(next);
    // The order counts: the old page's handler runs first, while its document is still there, and
    // then its scroll position is stored.
    EXPECT_EQ(g_rec.calls, (std::vector<std::string>{"LayoutDone", "RunScriptEvent 12", "RunScriptEvent 23",
                                                      "StorePosition http://127.0.0.1/h.html 0,0"}));
    Done(next);
    // The second page has no handlers, so its end must not run those of the first.
    EXPECT_EQ(Count("RunScriptEvent 12"), 1);
    DoMethod(view, MM_PageView_RefreshTick);
    EXPECT_EQ(Count("Reload"), 0);
}

// Bytes of every value and a page in another charset are shown as Latin-1
// text, in pieces as whole; a zero byte is one more character (in plain
// text a blank) and nothing after it is lost.
TEST_F(PageView, AnyBytesAreTextAndPiecesChangeNothing)
{
    std::string bytes = "<P>";
    // "<" and "&" become blanks because they would start a tag or an entity and swallow the bytes
    // after them.
    for (int i = 1; i < 256; ++i)
        bytes += char(i == '<' || i == '&' ? ' ' : i);
    // Names another charset in the middle of the text, followed by UTF-8 bytes and two numeric
    // entities; a switch of decoding at that point would make the pieces differ from the whole.
    std::string tail = "after <META CHARSET=utf-8> \xc3\xa9t\xc3\xa9 &#x20AC; &#233;";
    for (const char *mime : {"text/html", "text/plain"}) {
        // The zero byte is added as a string of length 1; inside a literal it would end the text
        // there.
        std::string text = bytes + std::string(1, '\0') + tail;
        HandTransfer &whole = Make("http://127.0.0.1/b", mime, text);
        Show(whole);
        Done(whole);
        std::string expected = Dump();
        EXPECT_NE(expected.find("after"), std::string::npos) << mime;
        HandTransfer &pieces = Make("http://127.0.0.1/b", mime, text);
        Show(pieces);
        // Steps of 3 bytes put cuts inside entities, tags and two-byte sequences.
        for (ULONG n = 1; n < text.size(); n += 3)
            Progress(pieces, n);
        Done(pieces);
        EXPECT_EQ(Dump(), expected) << mime;
    }
}

// --- Layout.

TEST_F(PageView, TheVirtualSizeCoversThePageAndAFixedWidthHolds)
{
    HandTransfer &transfer = Make("http://127.0.0.1/w.html", "text/html", paragraphs(8000));
    Show(transfer);
    Done(transfer);
    LONG width = 0, height = 0;
    PageView_GetVirtualSize(view, &width, &height);
    // The page is never narrower than the view, and 8000 bytes of paragraphs are taller than it.
    EXPECT_GE(width, _mwidth(view));
    EXPECT_GT(height, _mheight(view));
    SetAttrs(view, MA_PageView_FixedWidth, 900, TAG_DONE);
    // The attribute takes effect with the next layout, so the size is asked for after it.
    DoMethod(view, MM_PageView_Relayout);
    PageView_GetVirtualSize(view, &width, &height);
    EXPECT_EQ(width, 900);
    // The fixed width is still set to 900 here; this switch overrides it, and the page goes back
    // to a width below that.
    SetAttrs(view, MA_PageView_IgnoreFixedWidth, TRUE, TAG_DONE);
    DoMethod(view, MM_PageView_Relayout);
    PageView_GetVirtualSize(view, &width, &height);
    EXPECT_LT(width, 900);
}

// --- Real transfers: a file: page gives the tree and layout of the page
// parsed whole, and the same page dripped by a server in small pieces its
// tree (the layout differs where a run was cut, see above).

class RealPage : public PageView, public ::testing::WithParamInterface<const char *> {
protected:
    // The test's parameter is the bare name of a page below the fixture directory, which the build
    // passes in as a macro.
    std::string Path() const { return std::string(TREVANE_FIXTURES) + "/document/pages/" + GetParam() + ".html"; }
};

TEST_P(RealPage, FromAFileAndDrippedByAServerGivesTheWholePagesDump)
{
    std::string html = read_file(Path());
    // An empty page would compare equal to anything empty, and the loop that lengthens the page
    // below would never end.
    ASSERT_FALSE(html.empty());
    std::string fileURL = "file://" + Path();
    std::string fromFile = Load(fileURL, 400);
    // Makes sure that the dump holds laid out groups, so the comparison that follows is not one of
    // two bare headers.
    EXPECT_NE(fromFile.find("\ngroup "), std::string::npos) << fromFile;

    HandTransfer &whole = Make(fileURL, "text/html", html);
    Show(whole);
    Done(whole);
    EXPECT_EQ(fromFile, Dump(400));
    // Takes the hand-made transfer away before the next real one is started.
    DoMethod(view, MM_PageView_SetSource, nullptr);

    // Long enough to be laid out several times on its way in.
    std::string page = html;
    while (page.size() < 24000)
        page += html;
    html = page;
    // Built after the page was lengthened, since Content-Length has to give the size that is
    // really sent.
    std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                         std::to_string(html.size()) + "\r\nConnection: close\r\n\r\n";
    ScriptedServer server({{ScriptStep::ExpectRequest(), ScriptStep::SendText(answer),
                            ScriptStep::DripText(html, 256, 5)}});
    ASSERT_TRUE(server.Start());
    // The load from the file left this set, and WaitDone would return at once without waiting for
    // the server.
    g_rec.done = false;
    std::string url = server.URL("/page.html");
    std::string dripped = Load(url, 0);
    // The answer came in pieces, and each was laid out as it came.
    EXPECT_GE(g_rec.layoutsAt.size(), 3u) << testing::PrintToString(g_rec.layoutsAt) << g_rec.calls.size();
    // Uses the server's URL and not the file's, so that relative links resolve to the same
    // addresses in both dumps.
    HandTransfer &reference = Make(url, "text/html", html);
    Show(reference);
    Done(reference);
    EXPECT_EQ(dripped, Dump());
}

// The names are those of the page files and also end the tests' names, so they have to be plain
// words.
INSTANTIATE_TEST_SUITE_P(Pages, RealPage,
                         ::testing::Values("align", "fonts", "headings", "links", "lists", "meta", "pre", "rules"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

}  // namespace
