// The page view as the script object "document", in a real browser object
// fed by nginx: text written during a SCRIPT lands after it, open/write/close
// replaces the page once the script has ended, the member table and the
// element collections read what the page holds, cookies go through the
// user's policy and survive a reload, and the option objects of a select
// list. Each page is checked through its layout dump or the values the
// scripts read.

#include "browser/PageViewScript.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "browser/BrowserClass.h"
#include "browser/BrowserData.h"
#include "browser/PageViewClass.h"
#include "core/App.h"
#include "core/ErrorLog.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "document/FormElement.h"
#include "document/HTMLDoc.h"
#include "document/HTMLParse.h"
#include "document/ImageClass.h"
#include "document/PageDump.h"
#include "document/SelectClass.h"
#include "include/DocumentIds.h"
#include "include/PrefIds.h"
#include "include/ScriptIds.h"
#include "net/Cookies.h"
#include "net/NetRequest.h"
#include "net/SessionURLs.h"
#include "platform/display/Display.h"
#include "platform/exec/Signal.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MUIClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "script/JSGC.h"
#include "script/JSObject.h"
#include "script/JSRun.h"
#include "script/JSRuntime.h"
#include "tests/browser/PageViewHarness.h"
#include "tests/support/NginxFixture.h"

namespace {

// The tests depend on the counts and names here: three images of which two share the name pic, two
// links with only the first named, and two forms with only the first named. "end of page" is the
// mark by which tests recognise that this page is still the one shown.
const char *const props_page =
    "<HTML><HEAD><TITLE>Props</TITLE></HEAD><BODY>\n"
    "<IMG SRC=\"none.gif\" NAME=pic WIDTH=10 HEIGHT=10><IMG SRC=\"none.gif\" NAME=pic WIDTH=10 HEIGHT=10>"
    "<IMG SRC=\"none.gif\" WIDTH=10 HEIGHT=10>\n"
    "<A HREF=\"a.html\" NAME=first>a</A> <A HREF=\"b.html\">b</A>\n"
    "<FORM NAME=f ACTION=x><INPUT NAME=user VALUE=alice><INPUT NAME=pass VALUE=secret>"
    "<BUTTON ID=b1 NAME=go>Go</BUTTON></FORM>\n"
    "<FORM ACTION=y><INPUT NAME=q VALUE=query></FORM>\n"
    "<P>end of page</BODY></HTML>";

// "visits=" has 7 characters, so the number starts at + 7. With the cookie text " visits=1", at is
// 1, the substring from 8 is "1", and the page writes 2. Without the cookie, at is -1 and the
// count starts at 1. The number is read up to the end of the text, so visits should be the last
// cookie there.
const char *const counter_page =
    "<HTML><BODY><SCRIPT>\n"
    "var n = 0; var c = document.cookie; var at = c.indexOf(\"visits=\");\n"
    "if (at >= 0) n = parseInt(c.substring(at + 7, c.length));\n"
    "n = n + 1; document.cookie = \"visits=\" + n + \"; path=/\";\n"
    "document.write(\"<P>visit number \" + n);\n"
    "</SCRIPT></BODY></HTML>";

std::string extra_locations()
{
    // The block only adds headers; the body is still the setcookies.html file written to the
    // document root. Two separate headers make the server set two cookies with one answer.
    return "location = /setcookies.html { add_header Set-Cookie \"a=1\"; add_header Set-Cookie \"b=2\"; }\n";
}

class DocumentObject : public ::testing::Test {
protected:
    // The server is shared by the tests of one suite. DocumentReads and OptionReads derive from
    // this class and are suites of their own, so SetUpTestSuite runs again for each of them and
    // starts a new server.
    static std::unique_ptr<NginxFixture> nginx_;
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
        Cookies_Init();
        NginxOptions options;
        options.https = false;
        options.extraLocations = extra_locations();
        nginx_ = std::make_unique<NginxFixture>(options);
        started_ = nginx_->Start();
        // A failed start is only remembered here. SetUp then fails every test with the server's
        // own error text, and no pages are written.
        if (!started_)
            return;
        // In nested.html the inner end tag is put together from "</" and "SCRIPT>", because a
        // complete one would end the outer script for the HTML parser. In select.html the second
        // option is the selected one and has no VALUE; the option tests rely on both.
        const std::pair<const char *, std::string> pages[] = {
            {"/write.html",
             "<HTML><TITLE>W</TITLE><BODY>before the script<SCRIPT>\n"
             "document.write(\"<TABLE BORDER=1><TR><TD>cell A</TD>\", \"<TD>cell B</TD></TR></TABLE>\");\n"
             "document.writeln(\"<P>written line\");\n"
             "</SCRIPT>after the script</BODY></HTML>"},
            {"/nested.html",
             "<HTML><BODY><SCRIPT>document.write(\"<P>outer <SCRIPT>document.write('inner')</\" + \"SCRIPT> done\")"
             "</SCRIPT><P>tail</BODY></HTML>"},
            {"/inline-open.html",
             "<HTML><BODY><SCRIPT>document.open(); document.write(\"<P>inline text\"); document.close();</SCRIPT>"
             "<P>rest of page</BODY></HTML>"},
            {"/props.html", props_page},
            {"/counter.html", counter_page},
            {"/setcookies.html", "<HTML><BODY>cookies</BODY></HTML>"},
            {"/select.html",
             "<HTML><BODY><FORM NAME=f ACTION=/x><SELECT NAME=s><OPTION VALUE=a>Apple<OPTION SELECTED>Banana"
             "<OPTION VALUE=c>Cherry</SELECT></FORM></BODY></HTML>"},
        };
        for (const auto &page : pages) {
            // Each path starts with a slash, so it can be appended to the document root as it is.
            std::ofstream out(nginx_->DocumentRoot() + page.first, std::ios::binary);
            out << page.second;
        }
    }
    static void TearDownTestSuite()
    {
        // The server goes first, then the browser class and the display under it. The page engine
        // is not stopped here: EnsureHost starts it once for the whole program and leaves the
        // stopping to an exit handler.
        nginx_.reset();
        BrowserClass_Delete();
        Intuition_Close();
        Display_Close();
    }

    void SetUp() override
    {
        ASSERT_TRUE(started_) << nginx_->Error();
        Browser_SetHooks(nullptr);
        app = MUI_NewObject("Application.mui", MUIA_Application_Title, "Trevane", TAG_DONE);
        ASSERT_NE(app, nullptr);
        // The global names this test's application and must be cleared again in TearDown, or it
        // would point to a disposed object.
        App_Object = app;
        // Cookies, preferences and the error log outlive a single test. Without this reset, a
        // visit counter or an old script error would carry over and make results depend on the
        // order of the tests.
        Cookies_Clear();
        SetCookiePolicy(2);
        ErrorLog_Clear();
    }
    void TearDown() override
    {
        // Queued calls run while the application still exists. The second dispatch takes what its
        // disposal may have queued, and only then are the script objects collected.
        MethodQueue_Dispatch();
        MUI_DisposeObject(app);
        App_Object = nullptr;
        MethodQueue_Dispatch();
        JSGC_Collect();
        // The engine's spare wrappers would outlive the vectors that hold them.
        JSRuntime_FlushRecycled();
        Cookies_Clear();
        SetCookiePolicy(2);
    }

    static void SetCookiePolicy(LONG policy)
    {
        // Both preferences change together, so a test need not care which kind of cookie a script
        // sets. The tests use 2 where cookies are to be accepted and 0 where they are to be
        // refused.
        Prefs_SetInt(PREF_SECURITY_PERMCOOKIES, policy);
        Prefs_SetInt(PREF_SECURITY_TEMPCOOKIES, policy);
    }

    std::string URL(const std::string &path) { return nginx_->URL(path); }

    // Runs the main task's queue until done() holds (at most 20 s).
    bool Until(const std::function<bool()> &done)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The condition is tested before anything is dispatched, so one that already holds costs
        // no wait. After the loop the queue is emptied once more and the condition asked again; it
        // must still hold then, and it must be fit to be called repeatedly.
        while (!done() && std::chrono::steady_clock::now() < end) {
            MethodQueue_Dispatch();
            ULONG signals = SIGBREAKF_CTRL_E;
            Exec_WaitSignalsAndFds(&signals, nullptr, 0, 20);
        }
        MethodQueue_Dispatch();
        return done();
    }
    static bool Settled(Object *browser)
    {
        BrowserData *data = Browser_Data(browser);
        // A page counts as shown when no load is pending, the current request has left state zero
        // and the status line reads exactly "Ready.". Changing that status text would make every
        // Open in these tests run into its time limit.
        return data && !data->pending && data->current && NetRequest_GetState(data->current) != 0 &&
               data->lastStatus == "Ready.";
    }
    // A browser object in its own hidden window that has shown the page.
    Object *Open(const std::string &path)
    {
        Object *browser = Browser_Open("New", URL(path).c_str(), nullptr, nullptr, FALSE, FALSE);
        // ASSERT macros work only in functions returning void, so a failure is noted here and null
        // returned. Callers assert the pointer themselves before they use it.
        EXPECT_NE(browser, nullptr);
        if (!browser)
            return nullptr;
        // The window gets a fixed size and is opened before the wait, so the page is laid out with
        // real dimensions, which the document.width and height reads need.
        if (BrowserData *data = Browser_Data(browser); data && data->window)
            SetAttrs(data->window, MUIA_Window_Width, 400, MUIA_Window_Height, 300, MUIA_Window_Open, TRUE, TAG_DONE);
        // A page that does not settle in time is reported, but the browser is still returned, so
        // the caller's checks can show how far it got.
        EXPECT_TRUE(Until([&] { return Settled(browser); })) << path;
        return browser;
    }
    // The browser must have its data. The document pointer changes when a script or a load
    // replaces the page, so fetch it anew instead of keeping it across a dispatch.
    static HTMLDoc *Doc(Object *browser) { return PageView_GetDocument(Browser_Data(browser)->pageView); }
    static std::string Dump(Object *browser) { return PageDump_Document(Doc(browser)); }
    // Runs code as a script of the shown page: the statements up to its last
    // "; ", then the expression after it, whose value is the answer as text
    // ("undefined" also for null).
    static std::string Eval(Object *browser, const std::string &code)
    {
        BrowserData *data = Browser_Data(browser);
        CONST_STRPTR url = Browser_DocumentURL(browser);
        // For "document.title = \"Other\"; document.title" the first script is the assignment with
        // its semicolon and the second the bare read. Without a "; " the whole code is the
        // expression. The last "; " must not stand inside a string literal of the code, or the
        // literal would be cut in two.
        size_t split = code.rfind("; ");
        std::string result;
        if (split != std::string::npos) {
            std::string statements = code.substr(0, split + 1);
            // The statements and the expression are two scripts run one after the other in the
            // same runtime. Variables and properties set by the first are therefore visible to the
            // second, and no queued call is dispatched between them here.
            JS_EvalText(browser, data->pageView, url, data->runtime, statements.data(), ULONG(statements.size()), 1,
                        &result, url);
        }
        std::string expression = split == std::string::npos ? code : code.substr(split + 2);
        JS_EvalText(browser, data->pageView, url, data->runtime, expression.data(), ULONG(expression.size()), 1,
                    &result, url);
        return result;
    }
    static std::string ErrorMessages()
    {
        std::string out;
        // The log stays obtained during the whole walk, so that its entries cannot change under
        // the loop; every way out of this function has to release it.
        ErrorLog_Obtain();
        for (ErrorLogEntry *entry = ErrorLog_First(); entry; entry = ErrorLog_Next(entry))
            out += std::string(entry->ele_Message ? entry->ele_Message : "") + "\n";
        ErrorLog_Release();
        return out;
    }
};

std::unique_ptr<NginxFixture> DocumentObject::nginx_;
bool DocumentObject::started_ = false;

// Where text appears in a dump; npos when it does not.
size_t at(const std::string &dump, const std::string &text) { return dump.find(text); }

TEST_F(DocumentObject, TextWrittenDuringAScriptLandsRightAfterIt)
{
    Object *browser = Open("/write.html");
    ASSERT_NE(browser, nullptr);
    std::string dump = Dump(browser);
    size_t before = at(dump, "before the script"), cellA = at(dump, "\"cell A\""), cellB = at(dump, "\"cell B\""),
           line = at(dump, "written line"), after = at(dump, "after the script");
    ASSERT_NE(cellA, std::string::npos) << dump;
    ASSERT_NE(cellB, std::string::npos) << dump;
    ASSERT_NE(after, std::string::npos) << dump;
    // npos is the largest size_t. If "before the script" or "written line" were missing, its
    // position would be on the smaller side of one of these comparisons and fail it, so those two
    // need no check of their own.
    EXPECT_LT(before, cellA);
    // The arguments of one write go in in their order.
    EXPECT_LT(cellA, cellB);
    EXPECT_LT(cellB, line);
    EXPECT_LT(line, after);
    EXPECT_NE(at(dump, "table"), std::string::npos) << dump;
}

TEST_F(DocumentObject, AScriptInWrittenTextWritesInPlaceToo)
{
    Object *browser = Open("/nested.html");
    ASSERT_NE(browser, nullptr);
    std::string dump = Dump(browser);
    size_t outer = at(dump, "outer"), inner = at(dump, "inner"), done = at(dump, "done"), tail = at(dump, "tail");
    ASSERT_NE(inner, std::string::npos) << dump;
    // The inner script's output must stand between "outer" and "done", two parts of the same
    // write. So written text is parsed only up to the inner end tag, that script runs, and then
    // the rest follows, all ahead of the page's own tail.
    EXPECT_LT(outer, inner);
    EXPECT_LT(inner, done);
    EXPECT_LT(done, tail);
}

TEST_F(DocumentObject, OpenAndCloseInsideAnInlineScriptReplaceNothing)
{
    Object *browser = Open("/inline-open.html");
    ASSERT_NE(browser, nullptr);
    // Replacing a page goes through the queue. Dispatching before the dump gives a wrongly queued
    // replacement the chance to happen and be seen.
    MethodQueue_Dispatch();
    std::string dump = Dump(browser);
    EXPECT_NE(at(dump, "inline text"), std::string::npos) << dump;
    EXPECT_NE(at(dump, "rest of page"), std::string::npos) << dump;
}

TEST_F(DocumentObject, OpenWriteCloseReplacesThePageOnceTheScriptHasEnded)
{
    Object *browser = Open("/props.html");
    ASSERT_NE(browser, nullptr);
    // The address is checked before and after the replacement: the new page has no URL of its own
    // and keeps that of the page whose script wrote it.
    std::string base = "base \"" + URL("/props.html") + "\"";
    ASSERT_NE(at(Dump(browser), base), std::string::npos) << Dump(browser);
    (void)Eval(browser, "var oldImages = document.images");
    // The running script keeps its document until it ends.
    EXPECT_EQ(Eval(browser,
                   "document.open(); document.write(\"<TITLE>Fresh</TITLE><P>replaced \", \"page\"); document.close();"
                   " document.title"),
              "Props");
    // The script has called close, yet the old page is still the one shown. The swap happens in
    // the dispatch on the next line, so a script never loses its document while it runs.
    EXPECT_NE(at(Dump(browser), "end of page"), std::string::npos);
    MethodQueue_Dispatch();
    std::string dump = Dump(browser);
    EXPECT_NE(at(dump, "replaced page"), std::string::npos) << dump;
    EXPECT_EQ(at(dump, "end of page"), std::string::npos) << dump;
    EXPECT_NE(at(dump, base), std::string::npos) << dump;
    EXPECT_EQ(Eval(browser, "document.title"), "Fresh");
    EXPECT_EQ(Browser_Data(browser)->title, "Fresh");
    // The new page's elements are the ones scripts find now.
    EXPECT_EQ(Eval(browser, "document.images.length + \"/\" + document.forms.length"), "0/0");
    // A collection of the old page holds none of its gone elements.
    EXPECT_EQ(Eval(browser, "oldImages.length + \"/\" + typeof oldImages[0] + \"/\" + typeof oldImages.pic"),
              "0/undefined/undefined");
    // The script variable oldImages still holds the old page's collection at this point, so the
    // collector runs over a wrapper whose elements are gone.
    JSGC_Collect();
}

TEST_F(DocumentObject, CloseWithoutOpenLeavesThePage)
{
    Object *browser = Open("/props.html");
    ASSERT_NE(browser, nullptr);
    (void)Eval(browser, "document.write(\"<P>never shown\"); document.close()");
    // Gives a replacement the chance to happen, so the checks below show that none was queued.
    MethodQueue_Dispatch();
    std::string dump = Dump(browser);
    EXPECT_NE(at(dump, "end of page"), std::string::npos) << dump;
    EXPECT_EQ(at(dump, "never shown"), std::string::npos) << dump;
}

struct ReadRow {
    // The label becomes part of the test's name, so it may hold only letters and digits and must
    // be unique within its suite. The expected value is the text Eval returns: a number reads "3"
    // and a boolean "true".
    const char *label;
    const char *code;
    const char *expected;
};

class DocumentReads : public DocumentObject, public ::testing::WithParamInterface<ReadRow> {};

TEST_P(DocumentReads, AnswerWhatThePageHolds)
{
    Object *browser = Open("/props.html");
    ASSERT_NE(browser, nullptr);
    // A script that fails gives a wrong value without saying why, so the message adds the code and
    // the error log.
    EXPECT_EQ(Eval(browser, GetParam().code), GetParam().expected) << GetParam().code << "\n" << ErrorMessages();
}

// Each row opens props_page anew, so what one row writes cannot reach another. Positions count
// from zero, which makes the unnamed second link "unnamed1". In the last row the title read back
// is still that of the parsed page; where the written title goes is checked in the next test.
INSTANTIATE_TEST_SUITE_P(
    Rows, DocumentReads,
    ::testing::Values(
        ReadRow{"Title", "document.title", "Props"},
        ReadRow{"NoReferrer", "document.referrer", ""},
        ReadRow{"LastModifiedFromTheServer", "document.lastModified.indexOf(\"GMT\") > 0", "true"},
        ReadRow{"DomainIsTheHost", "document.domain", "127.0.0.1"},
        ReadRow{"ItselfAsDocumentAndAll", "(document.document == document) + \"/\" + (document.all == document)",
                "true/true"},
        ReadRow{"TextForm", "\"\" + document", "[object document]"},
        ReadRow{"SizeOfTheLastLayout", "typeof document.width + \"/\" + (document.width > 0) + \"/\" + (document.height > 0)",
                "number/true/true"},
        // Two images of one NAME are two entries; the name reaches the first.
        ReadRow{"ImagesByPosition", "document.images.length", "3"},
        ReadRow{"ImagesApart", "document.images[0] == document.images[1]", "false"},
        ReadRow{"ImageNameIsAnAlias", "document.images.pic == document.images[0]", "true"},
        ReadRow{"ElementByNameOnTheDocument", "document.pic == document.images[0]", "true"},
        ReadRow{"LinksAndAnchorsAlike",
                "document.links.length + \"/\" + document.anchors.length + \"/\" + (document.links[1] == document.anchors[1])",
                "2/2/true"},
        ReadRow{"AnchorByName", "document.anchors.first == document.links[0]", "true"},
        ReadRow{"UnnamedMembersGetTheirPosition", "document.links.unnamed1 == document.links[1]", "true"},
        ReadRow{"FormsByPosition", "document.forms.length", "2"},
        ReadRow{"FormElementsByNumber", "document.forms[0].elements[0].value", "alice"},
        ReadRow{"FormElementsByName", "document.forms[0].elements.pass.value", "secret"},
        ReadRow{"FormAndControlByName", "document.f.user.value + \"/\" + document.forms[1].q.value", "alice/query"},
        ReadRow{"ElementById", "document.getElementById(\"b1\") != null", "true"},
        ReadRow{"NoElementOfThatId", "document.getElementById(\"nothing\") == null", "true"},
        ReadRow{"NoEmbeds", "document.embeds.length + \"/\" + document.plugins.length", "0/0"},
        ReadRow{"UnknownNameIsUndefined", "typeof document.nothing", "undefined"},
        ReadRow{"ScriptsKeepTheirOwnNames", "document.mine = new Object(); document.mine.x = 7; document.mine.x", "7"},
        ReadRow{"WritingTheTitle", "document.title = \"Other\"; document.title", "Props"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(DocumentObject, TheTitleAScriptSetsGoesToTheWindow)
{
    Object *browser = Open("/props.html");
    ASSERT_NE(browser, nullptr);
    (void)Eval(browser, "document.title = \"Set by script\"");
    // The counterpart of the WritingTheTitle row: the assignment changes the title the browser
    // keeps, while document.title goes on reading the page's own.
    EXPECT_EQ(Browser_Data(browser)->title, "Set by script");
}

TEST_F(DocumentObject, ReadOnlyMembersRefuseWritesWithAScriptError)
{
    Object *browser = Open("/props.html");
    ASSERT_NE(browser, nullptr);
    for (const char *name : {"URL", "referrer", "images", "lastModified", "width"}) {
        // Cleared in each turn, so a message found below belongs to this member and not to one
        // before it.
        ErrorLog_Clear();
        (void)Eval(browser, std::string("document.") + name + " = \"x\"");
        EXPECT_NE(ErrorMessages().find(std::string("property \"") + name + "\" of class \"document\" can't be modified"),
                  std::string::npos)
            << name << ": " << ErrorMessages();
    }
    EXPECT_EQ(Eval(browser, "document.URL"), URL("/props.html"));
}

TEST_F(DocumentObject, GetElementByIdWithoutAnArgumentIsAScriptError)
{
    Object *browser = Open("/props.html");
    ASSERT_NE(browser, nullptr);
    (void)Eval(browser, "document.getElementById()");
    EXPECT_NE(ErrorMessages().find("run-time error"), std::string::npos) << ErrorMessages();
    // The error ends only the script that made it; the next script finds the page as usable as
    // before.
    EXPECT_EQ(Eval(browser, "document.getElementById(\"b1\") != null"), "true");
}

TEST_F(DocumentObject, CookiesReadAsTheRequestLineWithItsLeadingBlank)
{
    Object *browser = Open("/setcookies.html");
    ASSERT_NE(browser, nullptr);
    // The brackets make the leading blank visible. Scripts that split the cookie text have to
    // reckon with it.
    EXPECT_EQ(Eval(browser, "\"[\" + document.cookie + \"]\""), "[ a=1; b=2]");
}

TEST_F(DocumentObject, ACookieCounterSurvivesAReload)
{
    Object *browser = Open("/counter.html");
    ASSERT_NE(browser, nullptr);
    // The count starts at 1 only because SetUp has emptied the cookie store.
    EXPECT_NE(at(Dump(browser), "visit number 1"), std::string::npos) << Dump(browser);
    DoMethod(browser, MM_Browser_Reload);
    // Right after the reload call the browser may still look settled from the first load, so the
    // new text is awaited as well. The dump is taken only when the browser is settled.
    ASSERT_TRUE(Until([&] { return Settled(browser) && at(Dump(browser), "visit number 2") != std::string::npos; }))
        << Dump(browser);
}

TEST_F(DocumentObject, ScriptCookiesFollowTheUsersPolicy)
{
    Object *browser = Open("/props.html");
    ASSERT_NE(browser, nullptr);
    // The policy is read when a script sets a cookie, so changing it takes effect on the page
    // already open. A refused cookie leaves document.cookie empty and raises no failure in the
    // script.
    SetCookiePolicy(0);
    (void)Eval(browser, "document.cookie = \"refused=1\"");
    EXPECT_EQ(Eval(browser, "document.cookie"), "");
    SetCookiePolicy(2);
    (void)Eval(browser, "document.cookie = \"taken=1\"");
    EXPECT_EQ(Eval(browser, "document.cookie"), " taken=1");
}

struct DomainRow {
    const char *host;
    const char *value;
    bool allowed;
};

// The rule is a plain function of two strings, so these rows need no browser, server or fixture.
class DocumentDomain : public ::testing::TestWithParam<DomainRow> {};

TEST_P(DocumentDomain, ShortensOnWholeLabelsOnly)
{
    const DomainRow &row = GetParam();
    EXPECT_EQ(PageViewScript_MayShortenDomain(row.host, row.value) != FALSE, row.allowed) << row.host << " " << row.value;
}

// "example.org" begins right behind a dot of the host, while "ample.org" begins inside a label and
// is refused. "org" is a whole label but has no dot left in it. Case does not count, and a leading
// dot or an empty value is refused. A numeric address can be kept whole but not shortened. The
// "ab.ab" rows cover hosts whose labels repeat, where a match must be the one reaching the end.
INSTANTIATE_TEST_SUITE_P(Rows, DocumentDomain,
                         ::testing::Values(DomainRow{"www.example.org", "example.org", true},
                                           DomainRow{"www.example.org", "www.example.org", true},
                                           DomainRow{"www.example.org", "EXAMPLE.org", true},
                                           DomainRow{"a.b.example.org", "b.example.org", true},
                                           DomainRow{"www.example.org", "org", false},
                                           DomainRow{"www.example.org", "ample.org", false},
                                           DomainRow{"www.example.org", "other.org", false},
                                           DomainRow{"www.example.org", ".example.org", false},
                                           DomainRow{"www.example.org", "", false},
                                           DomainRow{"ab.ab", "ab.ab", true},
                                           DomainRow{"x.ab.ab", "ab.ab", true},
                                           DomainRow{"127.0.0.1", "0.0.1", false},
                                           DomainRow{"127.0.0.1", "127.0.0.1", true}));

TEST_F(DocumentObject, DomainKeepsAParentAndClearsOtherwise)
{
    Object *browser = Open("/props.html");
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(Eval(browser, "document.domain = \"127.0.0.1\"; document.domain"), "127.0.0.1");
    // A refused value does not leave the former domain in place but empties it, and the next
    // script reads the empty text.
    EXPECT_EQ(Eval(browser, "document.domain = \"0.0.1\"; document.domain"), "");
}

// The select element of the select page.
Object *select_of(HTMLDoc *doc)
{
    Object *found = nullptr;
    // The callback answers false as soon as a select is found, which ends the walk. A page without
    // one gives null; the document itself must not be null.
    FormElement_Walk(doc->body, [&](Object *child) {
        if (Select_Kind(child))
            found = child;
        return !found;
    });
    return found;
}

std::string list_entry(Object *select, LONG position)
{
    IPTR list = 0;
    Object *view = Select_ListView(select);
    // Reads what the list on the page shows, not what scripts see. The two bracketed answers tell
    // a select without a list from a position without an entry, so a failed comparison names its
    // cause.
    if (!view || !GetAttr(MUIA_Listview_List, view, &list) || !list)
        return "(no list)";
    APTR entry = nullptr;
    DoMethod(reinterpret_cast<Object *>(list), MUIM_List_GetEntry, position, &entry);
    return entry ? static_cast<const char *>(entry) : "(none)";
}

class OptionReads : public DocumentObject, public ::testing::WithParamInterface<ReadRow> {};

TEST_P(OptionReads, AnswerTheListsEntries)
{
    Object *browser = Open("/select.html");
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(Eval(browser, GetParam().code), GetParam().expected) << GetParam().code << "\n" << ErrorMessages();
}

// The rows follow the three options of select.html. The Option arguments are text, value,
// defaultSelected and selected, so (false, true) reads back as selected 1 and defaultSelected 0.
// In OptionPutPastTheEnd, "Fig" + 3 gives "Fig3": the extra option is readable, but the length
// stays 3. In the last row, Banana at index 1 stays chosen although a script marked another
// option.
INSTANTIATE_TEST_SUITE_P(
    Rows, OptionReads,
    ::testing::Values(
        ReadRow{"Length", "document.f.s.length + \"/\" + document.f.s.options.length", "3/3"},
        ReadRow{"TextAndValue", "document.f.s.options[0].text + \"/\" + document.f.s.options[0].value", "Apple/a"},
        ReadRow{"NoValueReadsEmpty", "\"[\" + document.f.s.options[1].value + \"]\"", "[]"},
        ReadRow{"SelectedIsANumber", "typeof document.f.s.options[1].selected + \"/\" + document.f.s.options[1].selected "
                                     "+ \"/\" + document.f.s.options[0].selected", "number/1/0"},
        ReadRow{"DefaultSelectedStaysZero", "document.f.s.options[1].defaultSelected", "0"},
        ReadRow{"Index", "document.f.s.options[2].index", "2"},
        ReadRow{"TheSelectsOwnNumbers", "document.f.s[2].text", "Cherry"},
        ReadRow{"KeptBetweenReads", "document.f.s.options[0] == document.f.s.options[0]", "true"},
        ReadRow{"PastTheEndIsUndefined", "typeof document.f.s.options[3]", "undefined"},
        ReadRow{"TextForm", "\"\" + document.f.s.options[0]", "[object option]"},
        ReadRow{"ChosenEntry", "document.f.s.selectedIndex", "1"},
        ReadRow{"NewOption", "var o = new Option(\"Date\", \"d\", false, true); o.text + \"/\" + o.value + \"/\" + "
                             "o.selected + \"/\" + o.defaultSelected + \"/\" + o.index", "Date/d/1/0/0"},
        ReadRow{"NewOptionWithTextOnly", "var o = new Option(\"Fig\"); o.text + \"[\" + o.value + \"]\" + o.selected",
                "Fig[]0"},
        ReadRow{"NewOptionWithoutArguments", "var o = new Option(); \"[\" + o.text + \"]\"", "[]"},
        // An option put past the end is the script's own; the list keeps its three.
        ReadRow{"OptionPutPastTheEnd",
                "document.f.s.options[5] = new Option(\"Fig\", \"f\"); document.f.s.options[5].text + document.f.s.length",
                "Fig3"},
        ReadRow{"ChangedSelectedStaysTheScripts",
                "document.f.s.options[0].selected = 1; document.f.s.selectedIndex", "1"}),
    [](const auto &info) { return std::string(info.param.label); });

// Two kinds of change are told apart: text and value written to an option stay in the script's
// object, while selectedIndex is passed on to the list on the page.
TEST_F(DocumentObject, AScriptChangesTheOptionsViewAndTheChoiceReachesTheList)
{
    Object *browser = Open("/select.html");
    ASSERT_NE(browser, nullptr);
    Object *select = select_of(Doc(browser));
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(Eval(browser, "document.f.s.options[0].text = \"Apricot\"; document.f.s.options[0].value = \"ap\";"
                            " document.f.s.options[0].text + \"/\" + document.f.s.options[0].value"),
              "Apricot/ap");
    // The entry on the page keeps its label.
    EXPECT_EQ(list_entry(select, 0), "Apple");
    EXPECT_EQ(Eval(browser, "document.f.s.selectedIndex = 2; document.f.s.selectedIndex"), "2");
    IPTR active = 0;
    // Asked of the list itself instead of through a script, since the script's answer alone could
    // come from a stored number.
    ASSERT_TRUE(GetAttr(MUIA_List_Active, Select_ListView(select), &active));
    EXPECT_EQ(LONG(active), 2);
    // The script's objects outlive a collection: the list holds them.
    JSGC_Collect();
    EXPECT_EQ(Eval(browser, "document.f.s.options[0].text"), "Apricot");
}

TEST_F(DocumentObject, EachOptionKeepsItsOwnName)
{
    Object *browser = Open("/select.html");
    ASSERT_NE(browser, nullptr);
    Object *select = select_of(Doc(browser));
    ASSERT_NE(select, nullptr);
    JSReply two{}, zero{};
    // The third option is read before the first, and both names are fetched only when both objects
    // exist. If the options shared one buffer for their names, the later "0" would have
    // overwritten the earlier "2".
    ASSERT_TRUE(DoMethod(select, MM_JsGetProperty, "2", &two));
    ASSERT_TRUE(DoMethod(select, MM_JsGetProperty, "0", &zero));
    IPTR twoName = 0, zeroName = 0;
    ASSERT_TRUE(GetAttr(MA_JsName, reinterpret_cast<Object *>(two.value), &twoName));
    ASSERT_TRUE(GetAttr(MA_JsName, reinterpret_cast<Object *>(zero.value), &zeroName));
    EXPECT_STREQ(reinterpret_cast<const char *>(zeroName), "0");
    // The first name read is still the third option's.
    EXPECT_STREQ(reinterpret_cast<const char *>(twoName), "2");
}

}  // namespace
