// The download manager against real peers (nginx, and a scripted server for
// the answers nginx never gives): downloads into the chosen drawer, names
// from URLs made plain, an existing file never written without an answer,
// abort, resume only after a matching 206 and a restart after a 200, retries
// that resume, a form's answer fetched again with its body, the media-type
// decision with a viewer on a temporary file that goes with the window.

#include "ui/DownloadWindowClass.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "browser/BrowserClass.h"
#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/Prefs.h"
#include "core/PrefsGlobals.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "net/PostData.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/toolkit/MimeAction.h"
#include "tests/support/NginxFixture.h"
#include "tests/support/ScriptedServer.h"
#include "tests/ui/NetWindowPeerTest.h"
#include "include/AppIds.h"
#include "ui/DownloadEntry.h"
#include "ui/QueuedRequesterClass.h"

namespace {

using namespace transfer_test;
using netwindow_test::NetWindowPeerTest;

enum Column { FILE_COLUMN, SIZE_COLUMN, STATE_COLUMN, TIME_COLUMN, ETE_COLUMN, RETRIES_COLUMN, URL_COLUMN };

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// What the scripted file requester answers next (an empty file: cancel).
std::string g_chosenDrawer, g_chosenFile;
int g_fileRequests = 0;
LONG scripted_requester(const GUIFileRequestSpec *, STRPTR drawer, ULONG drawerSize, STRPTR file, ULONG fileSize)
{
    g_fileRequests++;
    if (g_chosenFile.empty())
        return GUI_FILEREQ_CANCEL;
    std::snprintf(drawer, drawerSize, "%s", g_chosenDrawer.c_str());
    std::snprintf(file, fileSize, "%s", g_chosenFile.c_str());
    return GUI_FILEREQ_CHOSEN;
}

std::string header(int status, const std::string &reason, const std::string &fields,
                   const std::string &type = "application/octet-stream")
{
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + type +
           "\r\nConnection: close\r\n" + fields + "\r\n";
}

std::string answer(const std::string &body, const std::string &fields = "Accept-Ranges: bytes\r\n")
{
    return header(200, "OK", fields + "Content-Length: " + std::to_string(body.size()) + "\r\n") + body;
}

std::string pattern(size_t size, char salt)
{
    std::string text(size, '\0');
    for (size_t i = 0; i < size; i++)
        text[i] = char('a' + (i * 7 + size_t(salt)) % 26);
    return text;
}

class DownloadTest : public NetWindowPeerTest {
protected:
    void SetUp() override
    {
        NetWindowPeerTest::SetUp();
        ASSERT_TRUE(QueuedRequester_CreateClass());
        ASSERT_TRUE(DownloadWindow_CreateClass());
        drawer_ = dir_ + "/Downloads";
        std::filesystem::create_directories(drawer_);
        ASSERT_TRUE(Prefs_SetString(PREF_DOWNLOAD_DIR, drawer_.c_str()));
        ASSERT_TRUE(Prefs_SetString(PREF_CACHE_DIR, (dir_ + "/Cache").c_str()));
        // Finished entries stay in the list, to be looked at.
        ASSERT_TRUE(Prefs_SetInt(PREF_GENERAL_DLCLEANUP, 0));
        Prefs_Globals.downloadRetries = 0;
        g_chosenDrawer.clear();
        g_chosenFile.clear();
        g_fileRequests = 0;
        GUI_SetFileRequester(scripted_requester);
        Download_Install();
    }

    void TearDown() override
    {
        Download_Uninstall();
        GUI_SetFileRequester(nullptr);
        (void)MimeAction_Load(nullptr);
        Prefs_Globals.downloadRetries = 3;
        NetWindowPeerTest::TearDown();  // the application takes the window with it
        EXPECT_EQ(Download_Window(), nullptr);
        DownloadWindow_DeleteClass();
        QueuedRequester_DeleteClass();
    }

    static Object *window() { return Download_Window(); }
    static Object *list() { return DownloadWindow_Part(window(), 0); }
    static LONG rows() { return window() ? LONG(GUI_GetAttr(list(), MUIA_List_Entries)) : 0; }
    static std::string column(LONG row, Column c) { return DownloadWindow_Column(window(), row, c); }
    static DownloadEntry *entry(LONG row)
    {
        APTR item = nullptr;
        DoMethod(list(), MUIM_List_GetEntry, IPTR(row), &item);
        return static_cast<DownloadEntry *>(item);
    }
    static Object *requester() { return DownloadWindow_Part(window(), 5); }
    static std::string question()
    {
        auto text = reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(QueuedRequester_Part(requester(), 0), MUIA_Text_Contents));
        return text ? text : "";
    }
    static std::vector<std::string> buttons()
    {
        std::vector<std::string> labels;
        for (ULONG i = 0; i < QueuedRequester_ButtonCount(requester()); i++) {
            auto text = reinterpret_cast<CONST_STRPTR>(
                GUI_GetAttr(QueuedRequester_Button(requester(), i), MUIA_Text_Contents));
            labels.push_back(text ? text : "");
        }
        return labels;
    }
    // Presses the question's button (0 from the left) and lets the answer arrive.
    void Answer(ULONG index)
    {
        Press(QueuedRequester_Button(requester(), index));
        RunInput();
    }
    bool WaitForState(LONG row, ULONG state, int milliseconds = 15000)
    {
        return ServeWindows([&] { return entry(row) && entry(row)->state == state; }, milliseconds);
    }
    bool WaitForQuestion()
    {
        return ServeWindows([&] { return requester() && QueuedRequester_ButtonCount(requester()) > 0; });
    }

    std::string drawer_;
};

TEST(DownloadNames, AreThePlainLastPartOfTheURLPath)
{
    struct Row {
        const char *url;
        const char *name;  // nullptr: no name, the download is refused
    };
    const Row rows[] = {
        {"http://127.0.0.1/dir/file.zip", "file.zip"},
        {"http://127.0.0.1/a%20b.zip?x=1#top", "a b.zip"},
        {"http://127.0.0.1/d/..%2F..%2F.bashrc", "bashrc"},
        {"http://127.0.0.1/d/..%5C..%5Cevil.exe", "evil.exe"},
        {"http://127.0.0.1/%01bell%1B", "_bell_"},
        {"http://127.0.0.1/c%3Aboot", "c_boot"},
        {"http://127.0.0.1/dir/", nullptr},
        {"http://127.0.0.1", nullptr},
        {"http://127.0.0.1/..", nullptr},
        {"http://127.0.0.1/%2E%2E", nullptr},
        {"http://127.0.0.1/a%00b", nullptr},
    };
    for (const Row &row : rows) {
        std::string name;
        EXPECT_EQ(Download_NameFromURL(row.url, name), row.name != nullptr) << row.url;
        if (row.name) {
            EXPECT_EQ(name, row.name) << row.url;
        }
    }
    std::string name;
    ASSERT_TRUE(Download_NameFromURL(("http://127.0.0.1/" + std::string(300, 'n')).c_str(), name));
    EXPECT_EQ(name.size(), 255u);
}

TEST(DownloadTexts, ShownURLClockAndEstimate)
{
    const std::string u66 = "http://127.0.0.1/" + std::string(49, 'a');
    ASSERT_EQ(u66.size(), 66u);
    EXPECT_EQ(Download_ShownURL(u66.c_str()), u66);
    EXPECT_EQ(Download_ShownURL((u66 + "b").c_str()), u66 + "...");
    EXPECT_EQ(Download_ShownURL("ftp://user:secret@127.0.0.1/f"), "ftp://user@127.0.0.1/f");
    EXPECT_EQ(Download_ShownURL("http://127.0.0.1/a:b@c"), "http://127.0.0.1/a:b@c");  // no user part

    EXPECT_EQ(Download_Clock(0), "0:00:00");
    EXPECT_EQ(Download_Clock(3 * 3600 + 7 * 60 + 5), "3:07:05");
    EXPECT_EQ(Download_Estimate(0), "--:--:--");
    EXPECT_EQ(Download_Estimate(61), "0:01:01");
    EXPECT_EQ(Download_Estimate(int64_t(9999) * 3600 + 59), "9999:00:59");
    EXPECT_EQ(Download_Estimate(int64_t(10000) * 3600 + 61), "XX:01:01");
}

TEST(DownloadTexts, ExistingFileCommentByLengthsAndDates)
{
    struct Row {
        BOOL known;
        int64_t local, remote;
        BOOL remoteDate;
        int64_t localDate, remoteTime;
        ULONG comment;
    };
    const Row rows[] = {
        {TRUE, 20, 10, TRUE, 200, 100, MSG_LOCAL_FILE_IS_BIGGER_659},
        {TRUE, 20, 10, TRUE, 100, 200, MSG_LOCAL_FILE_IS_BIGGER_660},
        {TRUE, 20, 10, TRUE, 100, 100, MSG_LOCAL_FILE_IS_BIGGER_660},
        {TRUE, 20, 10, FALSE, 100, 0, MSG_LOCAL_FILE_IS_BIGGER},
        {TRUE, 10, 10, TRUE, 200, 100, MSG_LOCAL_FILE_SIZE_IS},
        {TRUE, 10, 10, TRUE, 100, 200, MSG_LOCAL_FILE_SIZE_IS_662},
        {TRUE, 10, 10, FALSE, 100, 0, MSG_LOCAL_FILE_SIZE_IS_663},
        {TRUE, 5, 10, TRUE, 200, 100, MSG_LOCAL_FILE_IS_NEWER},
        {FALSE, 50, -1, TRUE, 100, 200, MSG_REMOTE_FILE_IS_NEWER},
        {FALSE, 50, -1, FALSE, 100, 0, 0},
    };
    for (const Row &r : rows)
        EXPECT_EQ(Download_ExistsComment(r.known, r.local, r.remote, r.remoteDate, r.localDate, r.remoteTime), r.comment)
            << r.local << " " << r.remote << " " << r.remoteDate << " " << r.localDate << " " << r.remoteTime;
}

TEST_F(DownloadTest, ALargeFileGoesToTheDrawerByteIdentical)
{
    NginxOptions options;
    options.https = false;
    NginxFixture nginx(options);
    ASSERT_TRUE(nginx.Start()) << nginx.Error();
    const std::string url = nginx.URL("/large.bin");
    ASSERT_TRUE(Download_Add(url.c_str(), nullptr, TRUE, FALSE));
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(GUI_GetAttr(window(), MUIA_Window_ID), DOWNLOADWINDOW_ID);
    EXPECT_TRUE(GUI_GetAttr(window(), MUIA_Window_Open));
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(column(0, STATE_COLUMN), CatalogStrings[MSG_QUEUED]);
    ASSERT_TRUE(WaitForState(0, DOWNLOAD_DONE));
    const std::string path = drawer_ + "/large.bin";
    EXPECT_EQ(column(0, FILE_COLUMN), path);
    EXPECT_EQ(read_file(path), NginxFixture::LargeBody());
    EXPECT_EQ(column(0, SIZE_COLUMN), std::to_string(NginxFixture::LARGE_SIZE) + " (100%)");
    EXPECT_EQ(column(0, STATE_COLUMN).rfind("\033bdone; ", 0), 0u) << column(0, STATE_COLUMN);
    EXPECT_EQ(column(0, RETRIES_COLUMN), "0");
    EXPECT_EQ(column(0, URL_COLUMN), url);
    EXPECT_EQ(entry(0)->request, nullptr);
    // Done: only Abort and Cleanup list are offered; Cleanup list takes it away.
    DoMethod(window(), MM_DownloadWindow_ListChanged, 0);
    EXPECT_NE(GUI_GetAttr(DownloadWindow_Part(window(), 2), MUIA_Disabled), 0u);
    EXPECT_EQ(GUI_GetAttr(DownloadWindow_Part(window(), 3), MUIA_Disabled), 0u);
    Press(DownloadWindow_Part(window(), 4));
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(read_file(path), NginxFixture::LargeBody());
}

TEST_F(DownloadTest, ANameThatLeadsOutOfTheDrawerIsSavedAsAPlainName)
{
    ScriptedServer server({Script_Answer(answer("payload"))});
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(Download_Add(server.URL("/d/..%2F..%2F.bashrc").c_str(), nullptr, TRUE, FALSE));
    ASSERT_TRUE(WaitForState(0, DOWNLOAD_DONE));
    EXPECT_EQ(column(0, FILE_COLUMN), drawer_ + "/bashrc");
    EXPECT_EQ(read_file(drawer_ + "/bashrc"), "payload");
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/.bashrc"));
    EXPECT_FALSE(std::filesystem::exists(drawer_ + "/.bashrc"));
    // A URL without a file name adds nothing.
    EXPECT_FALSE(Download_Add(server.URL("/dir/").c_str(), nullptr, TRUE, FALSE));
    EXPECT_EQ(rows(), 1);
}

TEST_F(DownloadTest, TwoDownloadsOfOneNameAreBothKept)
{
    // The first is still being written when the second's header comes.
    ScriptedServer slow({{ScriptStep::ExpectRequest(), ScriptStep::SendText(header(200, "OK", "Content-Length: 50\r\n")),
                          ScriptStep::DripText(std::string(50, '1'), 10, 100)}});
    ScriptedServer fast({Script_Answer(answer("second"))});
    ASSERT_TRUE(slow.Start());
    ASSERT_TRUE(fast.Start());
    ASSERT_TRUE(Download_Add(slow.URL("/a/same.txt").c_str(), nullptr, TRUE, FALSE));
    ASSERT_TRUE(WaitForState(0, DOWNLOAD_FETCHING));
    ASSERT_TRUE(Download_Add(fast.URL("/b/same.txt").c_str(), nullptr, TRUE, FALSE));
    ASSERT_TRUE(WaitForState(1, DOWNLOAD_DONE));
    ASSERT_TRUE(WaitForState(0, DOWNLOAD_DONE));
    EXPECT_EQ(column(0, FILE_COLUMN), drawer_ + "/same.txt");
    EXPECT_EQ(column(1, FILE_COLUMN), drawer_ + "/same-1.txt");
    EXPECT_EQ(read_file(drawer_ + "/same.txt"), std::string(50, '1'));
    EXPECT_EQ(read_file(drawer_ + "/same-1.txt"), "second");
}

TEST_F(DownloadTest, AnExistingFileIsWrittenOnlyAfterAnAnswer)
{
    NginxOptions options;
    options.https = false;
    NginxFixture nginx(options);
    ASSERT_TRUE(nginx.Start()) << nginx.Error();
    const std::string path = drawer_ + "/small.txt";
    const std::string url = nginx.URL("/small.txt");

    // Cancel: the file stays as it was, the entry goes.
    write_file(path, "mine");
    ASSERT_TRUE(Download_Add(url.c_str(), nullptr, TRUE, FALSE));
    ASSERT_TRUE(WaitForQuestion());
    EXPECT_EQ(column(0, STATE_COLUMN), CatalogStrings[MSG_USER_FEEDBACK]);
    EXPECT_EQ(entry(0)->request, nullptr);
    EXPECT_NE(question().find("File small.txt exists."), std::string::npos) << question();
    EXPECT_NE(question().find("Local - Size: 4 "), std::string::npos) << question();
    // Shorter than the document: Resume is offered, first and default.
    EXPECT_EQ(buttons(), (std::vector<std::string>{"\033b_Resume", "Re_name", "_Overwrite", "_Cancel"}));
    // While the question is open the entry can still be aborted.
    DoMethod(window(), MM_DownloadWindow_ListChanged, 0);
    EXPECT_EQ(GUI_GetAttr(DownloadWindow_Part(window(), 3), MUIA_Disabled), 0u);
    Answer(3);
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(read_file(path), "mine");

    // Overwrite.
    ASSERT_TRUE(Download_Add(url.c_str(), nullptr, TRUE, FALSE));
    ASSERT_TRUE(WaitForQuestion());
    Answer(2);
    ASSERT_TRUE(WaitForState(0, DOWNLOAD_DONE));
    EXPECT_EQ(read_file(path), NginxFixture::SmallText());

    // A local file larger than the document: no Resume, and the answers shift.
    write_file(path, NginxFixture::SmallText() + "and more of mine");
    ASSERT_TRUE(Download_Add(url.c_str(), nullptr, TRUE, FALSE));
    ASSERT_TRUE(WaitForQuestion());
    EXPECT_EQ(buttons(), (std::vector<std::string>{"\033bRe_name", "_Overwrite", "_Cancel"}));
    EXPECT_NE(question().find("Local file is bigger"), std::string::npos) << question();
    // Rename to a file of the user's choice; the old one stays.
    g_chosenDrawer = drawer_;
    g_chosenFile = "renamed.txt";
    Answer(0);
    ASSERT_TRUE(WaitForState(1, DOWNLOAD_DONE));
    EXPECT_EQ(g_fileRequests, 1);
    EXPECT_EQ(read_file(drawer_ + "/renamed.txt"), NginxFixture::SmallText());
    EXPECT_EQ(read_file(path), NginxFixture::SmallText() + "and more of mine");
}

TEST_F(DownloadTest, AbortRemovesTheEntryAndKeepsWhatWasWritten)
{
    ScriptedServer server({{ScriptStep::ExpectRequest(),
                            ScriptStep::SendText(header(200, "OK", "Content-Length: 100000\r\n")),
                            ScriptStep::DripText(std::string(100000, 'x'), 500, 50)}});
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(Download_Add(server.URL("/slow.bin").c_str(), nullptr, TRUE, FALSE));
    ASSERT_TRUE(ServeWindows([&] { return std::filesystem::exists(drawer_ + "/slow.bin") &&
                                          std::filesystem::file_size(drawer_ + "/slow.bin") > 0; }));
    EXPECT_EQ(column(0, STATE_COLUMN), CatalogStrings[MSG_FETCHING]);
    DoMethod(window(), MM_DownloadWindow_ListChanged, 0);
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(DownloadWindow_Part(window(), 2), MUIA_Text_Contents)),
                 CatalogStrings[MSG_PAUSE]);
    SetAttrs(list(), MUIA_List_Active, 0, TAG_DONE);
    Press(DownloadWindow_Part(window(), 3));
    EXPECT_EQ(rows(), 0);
    // The server lets go of the file at its next pass; then nothing more
    // reaches it, though the peer goes on sending.
    (void)ServeWindows([] { return false; }, 300);
    const auto written = std::filesystem::file_size(drawer_ + "/slow.bin");
    EXPECT_GT(written, 0u);
    (void)ServeWindows([] { return false; }, 500);
    EXPECT_EQ(std::filesystem::file_size(drawer_ + "/slow.bin"), written);
    EXPECT_LT(written, 100000u);
}

// A partial file, resumed: the server first answers the whole document
// (200, which the client breaks off to ask for the range), then the range.
class DownloadResume : public DownloadTest {
protected:
    void Resume(const std::string &rangeAnswer)
    {
        write_file(drawer_ + "/doc.bin", body_.substr(0, 1000));
        server_ = std::make_unique<ScriptedServer>(std::vector<Script>{
            Script_Answer(answer(body_)), Script_Answer(answer(body_)), Script_Answer(rangeAnswer)});
        ASSERT_TRUE(server_->Start());
        ASSERT_TRUE(Download_Add(server_->URL("/doc.bin").c_str(), nullptr, TRUE, FALSE));
        ASSERT_TRUE(WaitForQuestion());
        ASSERT_EQ(buttons().size(), 4u);  // Resume offered: 1000 of 3000 bytes
        Answer(0);
        EXPECT_EQ(column(0, STATE_COLUMN), CatalogStrings[MSG_RESUMING]);
        ASSERT_TRUE(WaitForState(0, DOWNLOAD_DONE)) << column(0, STATE_COLUMN);
        const std::vector<std::string> requests = server_->Requests();
        ASSERT_EQ(requests.size(), 3u);
        EXPECT_NE(requests[2].find("Range: bytes=1000-"), std::string::npos) << requests[2];
    }

    const std::string body_ = pattern(3000, 1);
    std::unique_ptr<ScriptedServer> server_;
};

TEST_F(DownloadResume, AMatching206IsAppended)
{
    Resume(header(206, "Partial Content", "Content-Range: bytes 1000-2999/3000\r\nContent-Length: 2000\r\n") +
           body_.substr(1000));
    EXPECT_EQ(read_file(drawer_ + "/doc.bin"), body_);
    EXPECT_EQ(column(0, SIZE_COLUMN), "3000 (100%)");
}

TEST_F(DownloadResume, A200RewritesTheFileFromItsStart)
{
    const std::string changed = pattern(3000, 9);
    Resume(answer(changed));
    EXPECT_EQ(read_file(drawer_ + "/doc.bin"), changed);
}

TEST_F(DownloadResume, A206FromAnotherOffsetRewritesTheFile)
{
    const std::string changed = pattern(3000, 5);
    Resume(header(206, "Partial Content", "Content-Range: bytes 0-2999/3000\r\nContent-Length: 3000\r\n") + changed);
    EXPECT_EQ(read_file(drawer_ + "/doc.bin"), changed);
}

TEST_F(DownloadTest, AFailedTransferIsRetriedByResuming)
{
    Prefs_Globals.downloadRetries = 1;
    const std::string body = pattern(4000, 3);
    ScriptedServer server({
        {ScriptStep::ExpectRequest(), ScriptStep::SendText(answer(body).substr(0, answer(body).size() - 2500)),
         ScriptStep::ResetLink()},
        Script_Answer(answer(body)),
        Script_Answer(header(206, "Partial Content", "Content-Range: bytes 1500-3999/4000\r\nContent-Length: 2500\r\n") +
                      body.substr(1500)),
    });
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(Download_Add(server.URL("/retry.bin").c_str(), nullptr, TRUE, FALSE));
    ASSERT_TRUE(WaitForState(0, DOWNLOAD_DONE)) << column(0, STATE_COLUMN);
    EXPECT_EQ(column(0, RETRIES_COLUMN), "1");
    EXPECT_EQ(read_file(drawer_ + "/retry.bin"), body);

    // With no retry left a failure stays in the list, and Retry is offered.
    ScriptedServer broken({{ScriptStep::ExpectRequest(), ScriptStep::ResetLink()}});
    ASSERT_TRUE(broken.Start());
    ASSERT_TRUE(Download_Add(broken.URL("/broken.bin").c_str(), nullptr, TRUE, FALSE));
    ASSERT_TRUE(WaitForState(1, DOWNLOAD_FAILED));
    EXPECT_EQ(column(1, RETRIES_COLUMN), "1");
    EXPECT_EQ(column(1, STATE_COLUMN), CatalogStrings[MSG_FAILED]);
    DoMethod(window(), MM_DownloadWindow_ListChanged, 1);
    EXPECT_EQ(GUI_GetAttr(DownloadWindow_Part(window(), 2), MUIA_Disabled), 0u);
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(DownloadWindow_Part(window(), 2), MUIA_Text_Contents)),
                 CatalogStrings[MSG_RETRY]);
}

TEST_F(DownloadTest, AFormsAnswerIsFetchedAgainWithItsBody)
{
    ScriptedServer server({Script_Answer(answer("result one")), Script_Answer(answer("result two"))});
    ASSERT_TRUE(server.Start());
    const ULONG body = PostData_Store("name=value&x=1", -1, FALSE);
    ASSERT_NE(body, 0u);
    const std::string url = PostData_MarkerURL(server.URL("/form/submit").c_str(), body);
    // As the browser object hands it over: the form's request flag.
    ASSERT_TRUE(Download_Add(url.c_str(), nullptr, TRUE, FALSE, NETREQF_FORM));
    ASSERT_TRUE(WaitForState(0, DOWNLOAD_DONE));
    EXPECT_EQ(read_file(drawer_ + "/submit"), "result one");
    // The same URL from anywhere else is a plain GET.
    g_chosenDrawer = drawer_;
    g_chosenFile = "other";
    ASSERT_TRUE(Download_Add(url.c_str(), nullptr, TRUE, TRUE));
    ASSERT_TRUE(WaitForState(1, DOWNLOAD_DONE));
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].rfind("POST /form/submit ", 0), 0u) << requests[0];
    EXPECT_NE(requests[0].find("name=value&x=1"), std::string::npos) << requests[0];
    EXPECT_EQ(requests[1].rfind("GET /form/submit ", 0), 0u) << requests[1];
    PostData_Init();
}

TEST_F(DownloadTest, AViewedTypeGoesToATemporaryFileThatGoesWithTheWindow)
{
    const std::string viewed = drawer_ + "/viewed.copy";
    write_file(dir_ + "/mime.prefs", "application/x-trevane-test view 0 \"\" \"cp %f " + viewed + "\"\n");
    ASSERT_GE(MimeAction_Load((dir_ + "/mime.prefs").c_str()), 1);
    ScriptedServer server({Script_Answer(header(200, "OK", "Content-Length: 4\r\n", "application/x-trevane-test") + "view")});
    ASSERT_TRUE(server.Start());
    // A document the browser does not show comes through its hook.
    const BrowserHooks *hooks = Browser_Hooks();
    ASSERT_NE(hooks->download, nullptr);
    ASSERT_TRUE(hooks->download(server.URL("/shown.dat").c_str(), nullptr, 0));
    ASSERT_TRUE(WaitForState(0, DOWNLOAD_DONE)) << column(0, STATE_COLUMN) << " " << column(0, FILE_COLUMN) << " " << question();
    const std::string temporary = dir_ + "/Cache/TViewTemp.01";
    EXPECT_EQ(column(0, FILE_COLUMN), temporary);
    EXPECT_EQ(read_file(temporary), "view");
    ASSERT_TRUE(ServeWindows([&] { return read_file(viewed) == "view"; }, 10000));  // the viewer ran on it
    // The window goes with the application, and its temporary files with it.
    MUI_DisposeObject(App_Object);
    App_Object = nullptr;
    EXPECT_FALSE(std::filesystem::exists(temporary));
    App_Object = NewObject(App_GetClass()->mcc_Class, nullptr, MUIA_Application_Title, "Trevane", TAG_DONE);
}

TEST_F(DownloadTest, AnUnknownMediaTypeIsAskedAbout)
{
    write_file(dir_ + "/mime.prefs", "");
    (void)MimeAction_Load((dir_ + "/mime.prefs").c_str());
    ScriptedServer server({Script_Answer(answer("data")), Script_Answer(answer("data"))});
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(Browser_Hooks()->download(server.URL("/odd.xyz").c_str(), nullptr, 0));
    ASSERT_TRUE(WaitForQuestion());
    EXPECT_NE(question().find("application/octet-stream"), std::string::npos) << question();
    EXPECT_EQ(buttons(), (std::vector<std::string>{"_Save", "_View", "Save _and View", "_Cancel"}));
    Answer(0);  // Save
    ASSERT_TRUE(WaitForState(0, DOWNLOAD_DONE));
    EXPECT_EQ(read_file(drawer_ + "/odd.xyz"), "data");
}

TEST_F(DownloadTest, TheMenuOpensTheOneWindowAndItsCloseGadgetOnlyHidesIt)
{
    EXPECT_EQ(DoMethod(App_Object, MM_App_OpenDownloads), 1u);
    Object *shown = window();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(GUI_GetAttr(shown, MUIA_Window_Open));
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(DownloadWindow_Part(shown, 1), MUIA_String_Contents)),
                 drawer_.c_str());
    // Nothing selected: no button to press.
    for (ULONG part : {2u, 3u, 4u})
        EXPECT_NE(GUI_GetAttr(DownloadWindow_Part(shown, part), MUIA_Disabled), 0u) << part;
    SetAttrs(shown, MUIA_Window_CloseRequest, TRUE, TAG_DONE);
    RunInput();
    EXPECT_FALSE(GUI_GetAttr(shown, MUIA_Window_Open));
    EXPECT_EQ(window(), shown);
    EXPECT_EQ(DoMethod(App_Object, MM_App_OpenDownloads), 1u);
    EXPECT_EQ(window(), shown);
    EXPECT_TRUE(GUI_GetAttr(shown, MUIA_Window_Open));
}

// What stays in the list once a download succeeded and one failed.
TEST_F(DownloadTest, TheCleanupSettingDecidesWhatStays)
{
    struct Row {
        LONG cleanup;
        std::vector<ULONG> staying;
    };
    const Row cases[] = {{0, {DOWNLOAD_DONE, DOWNLOAD_FAILED}}, {1, {DOWNLOAD_FAILED}}, {2, {}}};
    for (const Row &row : cases) {
        ASSERT_TRUE(Prefs_SetInt(PREF_GENERAL_DLCLEANUP, row.cleanup));
        ScriptedServer good({Script_Answer(answer("fine"))});
        ScriptedServer broken({{ScriptStep::ExpectRequest(), ScriptStep::ResetLink()}});
        ASSERT_TRUE(good.Start());
        ASSERT_TRUE(broken.Start());
        const std::string name = "clean" + std::to_string(row.cleanup);
        ASSERT_TRUE(Download_Add(good.URL("/" + name).c_str(), nullptr, TRUE, FALSE));
        ASSERT_TRUE(Download_Add(broken.URL("/" + name + ".bad").c_str(), nullptr, TRUE, FALSE));
        ASSERT_TRUE(ServeWindows([&] {
            for (LONG i = 0; i < rows(); i++)
                if (entry(i)->request)
                    return false;
            return good.Finished() == 1 && broken.Links() >= 1;
        })) << row.cleanup;
        std::vector<ULONG> staying;
        for (LONG i = 0; i < rows(); i++)
            staying.push_back(entry(i)->state);
        EXPECT_EQ(staying, row.staying) << row.cleanup;
        EXPECT_EQ(read_file(drawer_ + "/" + name), "fine");
        for (LONG i = rows() - 1; i >= 0; i--)
            DoMethod(window(), MM_DownloadWindow_Abort, IPTR(i));
    }
}

TEST_F(DownloadTest, AutocloseClosesTheWindowWhenTheLastEntryWent)
{
    ASSERT_TRUE(Prefs_SetInt(PREF_GENERAL_DLCLEANUP, 1));
    ASSERT_TRUE(Prefs_SetInt(PREF_GENERAL_DLAUTOCLOSE, 1));
    ScriptedServer server({Script_Answer(answer("a")), Script_Answer(answer("b"))});
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(Download_Add(server.URL("/one").c_str(), nullptr, TRUE, FALSE));
    ASSERT_TRUE(Download_Add(server.URL("/two").c_str(), nullptr, TRUE, FALSE));
    ASSERT_TRUE(ServeWindows([&] { return rows() == 0; }));
    EXPECT_FALSE(GUI_GetAttr(window(), MUIA_Window_Open));
    EXPECT_EQ(read_file(drawer_ + "/two"), "b");
}

// The once-a-second figures, driven tick by tick while a body of unknown
// length drips in (pieces big enough to be told of one by one) and then
// pauses.
TEST_F(DownloadTest, SpeedShowsFromTheSecondSampleAndStalledOnTheTenthQuietTick)
{
    ScriptedServer server({{ScriptStep::ExpectRequest(), ScriptStep::SendText(header(200, "OK", "")),
                            ScriptStep::DripText(std::string(81920, 'd'), 4096, 100), ScriptStep::Wait(4000),
                            ScriptStep::SendText("end")}});
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(Download_Add(server.URL("/drip.bin").c_str(), nullptr, TRUE, FALSE));
    ASSERT_TRUE(WaitForState(0, DOWNLOAD_FETCHING));
    EXPECT_EQ(column(0, ETE_COLUMN), CatalogStrings[MSG_N_A]);
    auto data_tick = [&] {
        EXPECT_TRUE(ServeWindows([&] { return (entry(0)->flags & DOWNLOADF_NEWDATA) != 0; }, 5000));
        DoMethod(window(), MM_DownloadWindow_Tick);
    };
    for (int tick = 1; tick <= 4; tick++)
        data_tick();
    EXPECT_EQ(column(0, STATE_COLUMN), CatalogStrings[MSG_FETCHING]);  // the first sample shows no speed
    for (int tick = 5; tick <= 8; tick++)
        data_tick();
    const std::string speed = column(0, STATE_COLUMN);
    ASSERT_GE(speed.size(), 4u);
    EXPECT_EQ(speed.substr(speed.size() - 4), " cps") << speed;
    EXPECT_NE(column(0, SIZE_COLUMN).find(" (total size unknown)"), std::string::npos) << column(0, SIZE_COLUMN);
    EXPECT_EQ(column(0, ETE_COLUMN), CatalogStrings[MSG_N_A]);
    // The drip ends; data that came after the last tick makes one more data tick.
    (void)ServeWindows([] { return false; }, 2000);
    if (entry(0)->flags & DOWNLOADF_NEWDATA)
        DoMethod(window(), MM_DownloadWindow_Tick);
    for (int quiet = 1; quiet <= 9; quiet++)
        DoMethod(window(), MM_DownloadWindow_Tick);
    const std::string quiet = column(0, STATE_COLUMN);
    ASSERT_GE(quiet.size(), 4u);
    EXPECT_EQ(quiet.substr(quiet.size() - 4), " cps") << quiet;  // nine quiet ticks: not yet
    DoMethod(window(), MM_DownloadWindow_Tick);
    EXPECT_EQ(column(0, STATE_COLUMN), "stalled");
    // Data again: it goes.
    ASSERT_TRUE(WaitForState(0, DOWNLOAD_DONE));
    EXPECT_EQ(column(0, STATE_COLUMN), "\033bdone;");
    EXPECT_EQ(read_file(drawer_ + "/drip.bin"), std::string(81920, 'd') + "end");
}

TEST_F(DownloadTest, RedirectsAreFollowedAtMostTwentyTimes)
{
    NginxOptions options;
    options.https = false;
    // /long0 -> /long1 -> ... -> /long24 -> /small.txt: every hop a URL of its own.
    for (int hop = 0; hop < 25; ++hop)
        options.extraLocations += "location = /long" + std::to_string(hop) + " { return 302 /long" +
                                  std::to_string(hop + 1) + "; }\n";
    options.extraLocations += "location = /long25 { return 302 /small.txt; }\n";
    NginxFixture nginx(options);
    ASSERT_TRUE(nginx.Start()) << nginx.Error();
    ASSERT_TRUE(Download_Add(nginx.URL("/chain1").c_str(), nullptr, TRUE, FALSE));
    ASSERT_TRUE(WaitForState(0, DOWNLOAD_DONE)) << column(0, STATE_COLUMN);
    EXPECT_EQ(read_file(drawer_ + "/chain1"), NginxFixture::SmallText());  // the name it was asked by
    EXPECT_EQ(column(0, URL_COLUMN), nginx.URL("/chain1"));

    ASSERT_TRUE(Download_Add(nginx.URL("/loop").c_str(), nullptr, TRUE, FALSE));
    ASSERT_TRUE(WaitForState(1, DOWNLOAD_FAILED));
    EXPECT_FALSE(std::filesystem::exists(drawer_ + "/loop"));
    EXPECT_EQ(entry(1)->request, nullptr);
    ASSERT_TRUE(Download_Add(nginx.URL("/long0").c_str(), nullptr, TRUE, FALSE));
    ASSERT_TRUE(WaitForState(2, DOWNLOAD_FAILED));
    EXPECT_FALSE(std::filesystem::exists(drawer_ + "/long0"));
    const std::string log = nginx.AccessLog();
    auto asked = [&](const std::string &path) {
        size_t count = 0;
        for (size_t at = log.find("GET " + path + " "); at != std::string::npos; at = log.find("GET " + path + " ", at + 1))
            count++;
        return count;
    };
    // The first request and twenty redirections, each to the server: a
    // redirect still arriving is never shared with the next request for its
    // URL (that one got the same redirect back now and then).
    EXPECT_EQ(asked("/loop"), 21u) << log;
    // A chain of URLs of their own: the first request and twenty
    // redirections, each once, and the twenty-first not followed.
    for (int hop = 0; hop <= 20; ++hop)
        EXPECT_EQ(asked("/long" + std::to_string(hop)), 1u) << hop << "\n" << log;
    EXPECT_EQ(asked("/long21"), 0u) << log;
}

}  // namespace
