// Windows closed while what they show still arrives: the whole program
// started in this process (headless), pages whose parts come slowly (frames
// dripped by the scripted server, images sent at a limited rate by nginx),
// and the window, a frame's page or a pop-up closed at several moments of
// the load, during a META refresh countdown, a script timer and a download
// hand-off. Nothing queued for a closed window may reach it afterwards:
// under the address sanitizer a late call shows as a use after free.

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/BrowserClass.h"
#include "browser/BrowserData.h"
#include "core/Prefs.h"
#include "include/PrefIds.h"
#include "platform/intuition/Object.h"
#include "tests/app/ProgramInProcess.h"
#include "tests/support/NginxFixture.h"
#include "tests/support/ScriptedServer.h"
#include "ui/WindowList.h"

namespace {

namespace fs = std::filesystem;

// A page of text and links, sent 64 bytes every 15 ms (about a second).
std::string dripped_page()
{
    std::string page = "<HTML><HEAD><TITLE>Dripped</TITLE></HEAD><BODY>";
    for (int i = 0; i < 60; ++i)
        page += "<P>Line " + std::to_string(i) + " <A HREF=\"l" + std::to_string(i) + ".html\">of</A> a frame.\n";
    return page + "</BODY></HTML>";
}

Script dripped_answer()
{
    std::string body = dripped_page();
    return {ScriptStep::ExpectRequest(),
            ScriptStep::SendText("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
                                 "Content-Length: " +
                                 std::to_string(body.size()) + "\r\n\r\n"),
            ScriptStep::DripText(body, 64, 15), ScriptStep::CloseLink()};
}

class ClosingWhileLoading : public ::testing::Test {
protected:
    static std::unique_ptr<NginxFixture> nginx_;
    static std::unique_ptr<ScriptedServer> drip_;
    static std::string home_;
    static bool started_;
    static Object *keeper_;

    static void SetUpTestSuite()
    {
        home_ = program_in_process::MakeHome("/tmp/trevane-closing-XXXXXX");
        ASSERT_FALSE(home_.empty());
        NginxOptions options;
        options.https = false;
        // Images and documents that come at 2 KB a second.
        options.extraLocations = "location /slow/ { limit_rate 2k; }\n"
                                 "location = /slow/file.bin { limit_rate 2k; default_type application/octet-stream; }\n";
        nginx_ = std::make_unique<NginxFixture>(options);
        ASSERT_TRUE(nginx_->Start()) << nginx_->Error();
        drip_ = std::make_unique<ScriptedServer>(std::vector<Script>{dripped_answer()});
        ASSERT_TRUE(drip_->Start());
        write_pages();
        keeper_ = program_in_process::Start(home_, "closing.prefs");
        ASSERT_NE(keeper_, nullptr);
        started_ = true;
    }
    static void TearDownTestSuite()
    {
        program_in_process::Stop(started_, home_);
        started_ = false;
        drip_.reset();
        nginx_.reset();
    }
    static void write(const std::string &path, const std::string &text)
    {
        std::ofstream out(nginx_->DocumentRoot() + path, std::ios::binary);
        out << text;
    }
    static void write_pages()
    {
        fs::create_directories(nginx_->DocumentRoot() + "/slow");
        const std::string frame = drip_->URL("/frame.html");
        write("/frames.html", "<HTML><FRAMESET COLS=\"50%,50%\"><FRAME NAME=left SRC=\"" + frame +
                                  "?l\"><FRAMESET ROWS=\"50%,50%\"><FRAME NAME=top SRC=\"" + frame +
                                  "?t\"><FRAME NAME=bottom SRC=\"" + frame + "?b\"></FRAMESET></FRAMESET></HTML>");
        std::string images = "<HTML><BODY>";
        for (int i = 0; i < 6; ++i)
            images += "<IMG SRC=\"slow/grey" + std::to_string(i) + ".jpg\"> ";
        write("/images.html", images + "</BODY></HTML>");
        std::ifstream in(fs::path(TREVANE_SOURCE_DIR) / "tests/fixtures/images/grey.jpg", std::ios::binary);
        std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (int i = 0; i < 6; ++i)
            write("/slow/grey" + std::to_string(i) + ".jpg", jpeg);
        write("/refresh.html", "<HTML><HEAD><META HTTP-EQUIV=Refresh CONTENT=\"1; URL=frames.html\"></HEAD>"
                               "<BODY>Refreshed soon</BODY></HTML>");
        write("/timer.html", "<HTML><BODY><SCRIPT>var n = 0; function tick() { n++; status = 'tick ' + n; "
                             "setTimeout('tick()', 10); } tick();</SCRIPT>Ticking</BODY></HTML>");
        write("/slow/file.bin", std::string(4096, 'x'));
        write("/popup.html", "<HTML><BODY><SCRIPT>window.open('" + frame + "?p', 'pop');</SCRIPT>Opener</BODY></HTML>");
    }

    void SetUp() override
    {
        ASSERT_TRUE(started_);
        (void)Prefs_SetInt(PREF_JS_ENABLE, 1);
        (void)Prefs_SetInt(PREF_GENERAL_ERRORREQUESTERS, 0);
    }
    void TearDown() override { program_in_process::CloseAllBut(keeper_, 0.1); }

    static bool Run(const std::function<bool()> &done, double seconds)
    {
        return program_in_process::Run(done, seconds);
    }
    static void RunFor(double seconds) { program_in_process::RunFor(seconds); }

    static Object *Open(const std::string &url) { return Browser_Open("New", url.c_str(), nullptr, nullptr, FALSE, FALSE); }
    static void Close(Object *browser)
    {
        WindowList_MarkClosing(browser);
        WindowList_CloseMarked();
    }
    static size_t Windows()
    {
        size_t count = 0;
        while (WindowList_Nth(ULONG(count)))
            ++count;
        return count;
    }
    // The window's browser object and those of its frames.
    static std::vector<Object *> Objects(Object *top)
    {
        std::vector<Object *> all{top};
        for (const char *name : {"left", "top", "bottom"}) {
            Object *frame = nullptr;
            if (DoMethod(top, MM_Browser_FindFrame, name, &frame) && frame && frame != top)
                all.push_back(frame);
        }
        return all;
    }
    // Opens the page again and again, closing its window after each delay,
    // then lets what was still on its way arrive. The window and its frames
    // go at the next turn of the loop (waited for at most 5 s).
    static void OpenAndClose(const std::string &url, std::initializer_list<int> delaysMs)
    {
        for (int delay : delaysMs) {
            SCOPED_TRACE("closed after " + std::to_string(delay) + " ms");
            Object *browser = Open(url);
            ASSERT_NE(browser, nullptr);
            RunFor(delay / 1000.0);
            std::vector<Object *> objects = Objects(browser);
            Close(browser);
            auto gone = [&] {
                for (Object *object : objects)
                    if (Browser_IsAlive(object))
                        return false;
                return true;
            };
            EXPECT_TRUE(Run(gone, 5));
        }
        RunFor(1.5);
        EXPECT_EQ(Windows(), 1u);
    }
};

std::unique_ptr<NginxFixture> ClosingWhileLoading::nginx_;
std::unique_ptr<ScriptedServer> ClosingWhileLoading::drip_;
std::string ClosingWhileLoading::home_;
bool ClosingWhileLoading::started_ = false;
Object *ClosingWhileLoading::keeper_ = nullptr;

TEST_F(ClosingWhileLoading, AWindowWhoseFramesStillArrive)
{
    OpenAndClose(nginx_->URL("/frames.html"), {0, 5, 20, 60, 150, 300, 600, 900});
    // Frames were made and loaded in some of the runs.
    EXPECT_GE(drip_->Links(), 3);
}

TEST_F(ClosingWhileLoading, AFramesetReplacedWhileItsFramesArrive)
{
    Object *browser = Open(nginx_->URL("/frames.html"));
    ASSERT_NE(browser, nullptr);
    for (int delay : {0, 20, 100, 300, 600}) {
        SCOPED_TRACE("replaced after " + std::to_string(delay) + " ms");
        RunFor(delay / 1000.0);
        std::vector<Object *> frames = Objects(browser);
        frames.erase(frames.begin());
        const char *next = delay == 600 ? "/images.html" : "/frames.html";
        DoMethod(browser, MM_Browser_GotoURL, nginx_->URL(next).c_str(), nullptr, nullptr, GOTOURL_HISTORY);
        // The frames of the page replaced go with it, once it is replaced.
        EXPECT_TRUE(Run([&] {
            for (Object *frame : frames)
                if (Browser_IsAlive(frame))
                    return false;
            return true;
        }, 5));
    }
    RunFor(1.5);
    EXPECT_TRUE(Browser_IsAlive(browser));
}

TEST_F(ClosingWhileLoading, AWindowWhoseImagesStillArrive)
{
    OpenAndClose(nginx_->URL("/images.html"), {0, 10, 50, 200, 500, 1000});
}

TEST_F(ClosingWhileLoading, AWindowDuringItsRefreshCountdown)
{
    OpenAndClose(nginx_->URL("/refresh.html"), {100, 400, 800, 1100});
}

TEST_F(ClosingWhileLoading, AWindowWhoseScriptTimerRuns)
{
    OpenAndClose(nginx_->URL("/timer.html"), {0, 50, 150, 400});
}

TEST_F(ClosingWhileLoading, AWindowThatHandedADownloadOn)
{
    OpenAndClose(nginx_->URL("/slow/file.bin"), {0, 20, 100, 300});
}

TEST_F(ClosingWhileLoading, APopUpWhosePageStillArrives)
{
    for (int delay : {0, 30, 150, 500}) {
        SCOPED_TRACE("closed after " + std::to_string(delay) + " ms");
        Object *opener = Open(nginx_->URL("/popup.html"));
        ASSERT_NE(opener, nullptr);
        Object *popup = nullptr;
        Run([&] { return (popup = WindowList_Nth(2)) != nullptr; }, 10);
        ASSERT_NE(popup, nullptr);
        RunFor(delay / 1000.0);
        Close(popup);
        RunFor(0.05);
        Close(opener);
    }
    RunFor(1.5);
    EXPECT_EQ(Windows(), 1u);
}

}  // namespace
