// The page information and source view windows against nginx on loopback:
// the fields a real transfer fills, one window per URL, the schemes that
// have none, the mail form of mailto: links, the source text and
// "Apply changes" read back from memory, and no password of a URL shown.

#include "ui/PageInfoWindowClass.h"

#include <gtest/gtest.h>

#include <string>

#include "browser/BrowserClass.h"
#include "browser/BrowserData.h"
#include "net/SessionURLs.h"
#include "script/JSGC.h"
#include "tools/pagedump/PageDumpHost.h"
#include "core/CatalogStrings.h"
#include "document/PageCommands.h"
#include "include/CatalogIds.h"
#include "ui/PeerWindowTest.h"
#include "ui/SourceViewWindowClass.h"

namespace {

using namespace peer_window_test;

enum Field : ULONG { URL_FIELD, SERVER, MIME, SOURCE, SIZE, ADDRESS, SUBJECT, BODY };

class PageInfoWindowTest : public PeerWindowTest {
protected:
    void SetUp() override
    {
        PeerWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(PageInfoWindow_Install());
        ASSERT_TRUE(SourceViewWindow_Install());
    }
    void TearDown() override
    {
        PeerWindowTest::TearDown();
        SourceViewWindow_DeleteClass();
        PageInfoWindow_DeleteClass();
        Browser_SetHooks(nullptr);
        PageCommands_SetHooks(nullptr);
    }

    // Opens the page information of url and serves until its source
    // field tells the transfer is done.
    Object *InfoWhenDone(const std::string &url)
    {
        EXPECT_EQ(PageInfoWindow_Open(url.c_str()), 1);
        Object *window = PageInfoWindow_Find(url.c_str());
        EXPECT_NE(window, nullptr) << url;
        if (!window)
            return nullptr;
        const std::string done = std::string("(") + CatalogStrings[MSG_DONE_546] + ")";
        EXPECT_TRUE(Serve([&] { return text_of(PageInfoWindow_Part(window, SOURCE)).find(done) != std::string::npos; }))
            << text_of(PageInfoWindow_Part(window, SOURCE));
        return window;
    }

    // The number of windows the application holds.
    static ULONG Windows() { return ULONG(app_windows().size()); }
};

TEST_F(PageInfoWindowTest, TheFieldsShowWhatTheTransferOfThePageFound)
{
    struct Row {
        const char *path;
        const char *mime;
        std::string body;
    };
    const Row rows[] = {
        {"/small.txt", "text/plain", NginxFixture::SmallText()},
        {"/ssi/page.shtml", "text/html", NginxFixture::SSIText()},  // chunked: no announced length
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        const std::string url = URL(row.path);
        Object *window = InfoWhenDone(url);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(text_of(window, MUIA_Window_Title), CatalogStrings[MSG_TREVANE_PAGE_INFORMATION]);
        EXPECT_EQ(text_of(PageInfoWindow_Part(window, URL_FIELD)), url);
        EXPECT_NE(text_of(PageInfoWindow_Part(window, SERVER)).find("nginx"), std::string::npos);
        EXPECT_EQ(text_of(PageInfoWindow_Part(window, MIME)), row.mime);
        EXPECT_EQ(text_of(PageInfoWindow_Part(window, SOURCE)),
                  std::string(CatalogStrings[MSG_HTTP_1_1]) + " (" + CatalogStrings[MSG_DONE_546] + ")");
        EXPECT_EQ(text_of(PageInfoWindow_Part(window, SIZE)), std::to_string(row.body.size()));
        EXPECT_EQ(PageInfoWindow_Part(window, ADDRESS), nullptr);  // no mail form rows
    }
}

TEST_F(PageInfoWindowTest, ADocumentReadFromTheDiskCacheSaysSo)
{
    const std::string url = URL("/large.bin");
    ASSERT_EQ(Fetch(url).doneState, 1);
    ASSERT_TRUE(Cached(url));
    ASSERT_TRUE(DrainConnections());  // out of memory: the verified copy on disk serves it
    Object *window = InfoWhenDone(url);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(text_of(PageInfoWindow_Part(window, SOURCE)),
              std::string(CatalogStrings[MSG_CACHED_DISK]) + " (" + CatalogStrings[MSG_DONE_546] + ")");
    EXPECT_EQ(text_of(PageInfoWindow_Part(window, SIZE)), std::to_string(NginxFixture::LARGE_SIZE));
}

TEST_F(PageInfoWindowTest, OneWindowPerURLByteForByte)
{
    const std::string url = URL("/small.txt");
    ASSERT_EQ(PageInfoWindow_Open(url.c_str()), 1);
    Object *first = PageInfoWindow_Find(url.c_str());
    ASSERT_NE(first, nullptr);
    const ULONG before = Windows();
    // Another letter case is another URL.
    std::string upper = url;
    upper.replace(0, 4, "HTTP");
    EXPECT_EQ(PageInfoWindow_Open(upper.c_str()), 1);
    EXPECT_EQ(Windows(), before + 1);
    Object *second = PageInfoWindow_Find(upper.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    ULONG signals = 0;
    DoMethod(App_Object, MUIM_Application_NewInput, &signals);
    EXPECT_EQ(GUI_GetAttr(first, MUIA_Window_Activate), 0u);
    // Again: the open one is activated, no further one is made.
    EXPECT_EQ(PageInfoWindow_Open(url.c_str()), 1);
    EXPECT_EQ(Windows(), before + 1);
    DoMethod(App_Object, MUIM_Application_NewInput, &signals);
    EXPECT_NE(GUI_GetAttr(first, MUIA_Window_Activate), 0u);
    EXPECT_EQ(GUI_GetAttr(second, MUIA_Window_Activate), 0u);
    // The close gadget's method takes it out of the application and the list,
    // also while its transfer still runs.
    DoMethod(first, MM_PageInfoWindow_Close);
    EXPECT_EQ(PageInfoWindow_Find(url.c_str()), nullptr);
    EXPECT_EQ(Windows(), before);
    EXPECT_TRUE(Serve([&] { return text_of(PageInfoWindow_Part(PageInfoWindow_Find(upper.c_str()), SIZE)) != ""; }));
}

TEST_F(PageInfoWindowTest, OtherSchemesHaveNoWindow)
{
    const std::string urls[] = {URL("/small.txt").replace(0, 4, "https"), "ftp://127.0.0.1/", "file:///etc/hostname",
                                "about:", "", "http:"};
    const ULONG before = Windows();
    for (const std::string &url : urls) {
        EXPECT_EQ(PageInfoWindow_Open(url.c_str()), 0) << url;
        EXPECT_EQ(PageInfoWindow_Find(url.c_str()), nullptr) << url;
    }
    EXPECT_EQ(PageInfoWindow_Open(nullptr), 0);
    EXPECT_EQ(Windows(), before);
}

TEST_F(PageInfoWindowTest, TheMailFormShowsTheFieldsOfTheLink)
{
    struct Row {
        const char *url, *address, *subject, *body;
    };
    const Row rows[] = {
        {"mailto:a@example.org", "a@example.org", "", ""},
        {"MAILTO:a@example.org?subject=Hi+there", "a@example.org", "Hi there", ""},
        {"mailto:a@example.org?subject=S&body=Line%201", "a@example.org", "S", "Line 1"},
        // Fields by their names, as the composer reads the same link.
        {"mailto:a@example.org?body=B&subject=S", "a@example.org", "S", "B"},
        {"mailto:a@example.org?subject", "a@example.org", "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.url);
        const ULONG before = Windows();
        ASSERT_EQ(PageInfoWindow_Open(row.url), 1);
        ASSERT_EQ(Windows(), before + 1);
        // Mail forms are no page information: never found, a second one opens.
        EXPECT_EQ(PageInfoWindow_Find(row.url), nullptr);
    }
    // The windows in the order they were made.
    const std::vector<Object *> windows = app_windows();
    ASSERT_EQ(windows.size(), sizeof rows / sizeof rows[0]);
    for (size_t i = 0; i < windows.size(); i++) {
        const Row &row = rows[i];
        SCOPED_TRACE(row.url);
        Object *window = windows[i];
        EXPECT_EQ(text_of(PageInfoWindow_Part(window, ADDRESS)), row.address);
        EXPECT_EQ(text_of(PageInfoWindow_Part(window, SUBJECT)), row.subject);
        EXPECT_EQ(text_of(PageInfoWindow_Part(window, BODY)), row.body);
        EXPECT_EQ(PageInfoWindow_Part(window, URL_FIELD), nullptr);
    }
}

TEST_F(PageInfoWindowTest, NoPasswordOfTheURLIsShown)
{
    // The server does not ask: the login part only rides along.
    const std::string plain = URL("/small.txt");
    const std::string url = std::string("http://alice:s3cret@") + plain.substr(7);
    Object *info = InfoWhenDone(url);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(text_of(PageInfoWindow_Part(info, URL_FIELD)), plain);
    EXPECT_EQ(text_of(PageInfoWindow_Part(info, SIZE)), std::to_string(NginxFixture::SmallText().size()));

    http_peer_test::Owner &owner = NewOwner();
    owner.closeOnDone = false;
    NetRequest *request = NetRequest_Open(url.c_str(), nullptr, owner.object, nullptr, nullptr, 0, 0);
    ASSERT_TRUE(Serve([&] { return owner.done(); }));
    ASSERT_EQ(SourceView_Open(request), 1);
    Object *source = app_windows().back();
    ASSERT_NE(SourceViewWindow_Part(source, 0), nullptr);
    const std::string shown = text_of(SourceViewWindow_Part(source, 0));
    EXPECT_EQ(shown.find("s3cret"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("alice"), std::string::npos) << shown;
    EXPECT_EQ(text_of(source, MUIA_Window_Title).find("s3cret"), std::string::npos);
    EXPECT_EQ(text_of(SourceViewWindow_Part(source, 1)), NginxFixture::SmallText());
    DoMethod(source, MM_SourceViewWindow_Close);
    NetRequest_Close(request);

    const std::string table[][2] = {
        {"http://u:p@h/x", "http://h/x"},
        {"http://u@h:81/", "http://h:81/"},
        {"http://h/a@b", "http://h/a@b"},  // an "@" in the path is no login
        {"http://u:p@q@h/", "http://h/"},
        {"mailto:a@b", "mailto:a@b"},
    };
    for (const auto &row : table)
        EXPECT_EQ(PageInfoWindow_HideLogin(row[0].c_str()), row[1]) << row[0];
}

TEST_F(PageInfoWindowTest, TheSourceViewShowsAndAppliesTheDocumentText)
{
    const std::string url = URL("/small.txt");
    http_peer_test::Owner &owner = NewOwner();
    owner.closeOnDone = false;
    NetRequest *request = NetRequest_Open(url.c_str(), nullptr, owner.object, nullptr, nullptr, 0, 0);
    ASSERT_TRUE(Serve([&] { return owner.done(); }));
    const ULONG before = Windows();
    ASSERT_EQ(SourceView_Open(request), 1);
    ASSERT_EQ(SourceView_Open(request), 1);  // any number of them
    ASSERT_EQ(Windows(), before + 2);
    const std::vector<Object *> windows = app_windows();
    Object *first = windows[windows.size() - 2];
    Object *second = windows.back();
    EXPECT_EQ(GUI_GetAttr(first, MUIA_Window_ID), SOURCEVIEWWINDOW_ID);
    EXPECT_EQ(text_of(SourceViewWindow_Part(first, 0)), url);
    EXPECT_EQ(text_of(SourceViewWindow_Part(first, 1)), NginxFixture::SmallText());
    EXPECT_NE(GUI_GetAttr(SourceViewWindow_Part(first, 2), MUIA_Disabled), 0u);  // "Save as"
    EXPECT_EQ(GUI_GetAttr(first, MUIA_Window_ActiveObject), IPTR(SourceViewWindow_Part(first, 1)));
    NetRequest_Close(request);

    // A shorter text applied: the next display from memory reads exactly it
    // (the received count follows the new data), the other window keeps its
    // own text.
    NetRequest *own = SourceViewWindow_Request(first);
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(Serve([&] { return NetRequest_GetState(own) == 1; }));  // the server took it
    SetAttrs(SourceViewWindow_Part(first, 1), MUIA_String_Contents, "edited", TAG_DONE);
    Press(SourceViewWindow_Part(first, 3));
    EXPECT_EQ(text_of(SourceViewWindow_Part(second, 1)), NginxFixture::SmallText());
    http_peer_test::Owner &again = Fetch(url);
    EXPECT_EQ(again.data, "edited");
    EXPECT_EQ(again.received, 6u);

    // "Close" goes through the application, after the button's event.
    Press(SourceViewWindow_Part(first, 4));
    EXPECT_EQ(Windows(), before + 2);
    ULONG signals = 0;
    DoMethod(App_Object, MUIM_Application_NewInput, &signals);
    EXPECT_EQ(Windows(), before + 1);
    DoMethod(second, MM_SourceViewWindow_Close);
    EXPECT_EQ(Windows(), before);

    EXPECT_EQ(SourceView_Open(nullptr), 0);
    EXPECT_EQ(Windows(), before);
}

TEST_F(PageInfoWindowTest, TheBrowserAndThePageCommandsOpenTheseWindows)
{
    const std::string url = URL("/small.txt");
    ASSERT_NE(Browser_Hooks()->pageInfo, nullptr);
    ASSERT_NE(PageCommands_GetHooks()->pageInfo, nullptr);
    Browser_Hooks()->pageInfo(url.c_str());
    EXPECT_NE(PageInfoWindow_Find(url.c_str()), nullptr);
    const ULONG before = Windows();
    http_peer_test::Owner &owner = NewOwner();
    owner.closeOnDone = false;
    NetRequest *request = NetRequest_Open(url.c_str(), nullptr, owner.object, nullptr, nullptr, 0, 0);
    ASSERT_TRUE(Serve([&] { return owner.done(); }));
    PageCommands_GetHooks()->viewSource(request);
    Browser_Hooks()->viewSource(request);
    EXPECT_EQ(Windows(), before + 2);
    NetRequest_Close(request);
}

// A real browser object on an nginx page: its page information and source
// view commands open the windows on its own document.
class BrowserPageInfoTest : public PageInfoWindowTest {
protected:
    void SetUp() override
    {
        PageInfoWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        static bool host = PageDumpHost_Init(false);  // the page engine's classes
        ASSERT_TRUE(host);
        ASSERT_TRUE(SessionURLs_Init());
        ASSERT_TRUE(BrowserClass_Create());
        ASSERT_TRUE(PageInfoWindow_Install());  // again: the browser hooks were reset
        ASSERT_TRUE(SourceViewWindow_Install());
    }
    void TearDown() override
    {
        PageInfoWindowTest::TearDown();  // the browser's hidden window goes with the application
        (void)JSGC_Collect();
        BrowserClass_Delete();
    }
};

TEST_F(BrowserPageInfoTest, TheBrowserObjectShowsItsDocument)
{
    const std::string url = URL("/small.txt");
    Object *browser = Browser_Open("New", url.c_str(), nullptr, nullptr, FALSE, FALSE);
    ASSERT_NE(browser, nullptr);
    BrowserData *data = Browser_Data(browser);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(Serve([&] { return data->current && NetRequest_GetState(data->current) == 1; }));
    const ULONG before = Windows();
    DoMethod(browser, MM_Browser_PageInfo);
    Object *info = PageInfoWindow_Find(url.c_str());
    ASSERT_NE(info, nullptr);
    DoMethod(browser, MM_Browser_ViewSource);
    ASSERT_EQ(Windows(), before + 2);
    EXPECT_EQ(text_of(SourceViewWindow_Part(app_windows().back(), 1)), NginxFixture::SmallText());
    EXPECT_TRUE(Serve([&] { return text_of(PageInfoWindow_Part(info, MIME)) == "text/plain"; }));
}

}  // namespace
