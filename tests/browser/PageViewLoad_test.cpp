// A real page view in a headless window, fed by the network server: a page
// served whole by nginx and the same page dripped in small pieces by a
// scripted server end in the same layout dump and the same picture; file:
// and about: pages load the same way.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "browser/PageViewClass.h"
#include "document/HTMLDoc.h"
#include "document/PageDump.h"
#include "platform/display/Display.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/Window.h"
#include "tests/browser/PageViewHarness.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/NginxFixture.h"
#include "tests/support/ScriptedServer.h"
#include "tools/pageshot/PageViewHost.h"

namespace {

struct Shown {
    std::string dump;
    std::vector<uint32_t> pixels;
};

class PageViewLoad : public ::testing::Test {
protected:
    PageViewHost *host = nullptr;

    static void SetUpTestSuite()
    {
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        ASSERT_TRUE(pageview_test::EnsureHost());
    }
    static void TearDownTestSuite()
    {
        Intuition_Close();
        Display_Close();
    }
    void SetUp() override
    {
        host = PageViewHost_Open(400, 300);
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override { PageViewHost_Close(host); }

    Shown Load(const std::string &url)
    {
        EXPECT_TRUE(PageViewHost_Load(host, url, 30)) << url;
        Shown shown;
        PageDumpOptions options;
        options.width = 0;
        shown.dump = PageDump_Document(PageViewHost_Document(host), options);
        DisplaySurface surface = Display_GetSurface(Intuition_DisplayWindow(PageViewHost_Window(host)));
        for (LONG y = 0; y < surface.height; ++y)
            for (LONG x = 0; x < surface.width; ++x)
                shown.pixels.push_back(surface.pixels[y * surface.stride + x] & 0xFFFFFF);
        return shown;
    }
};

// The dump with the server's origin taken out (the two servers have their
// own ports).
std::string without_origin(std::string dump, const std::string &origin)
{
    for (size_t at = dump.find(origin); at != std::string::npos; at = dump.find(origin, at))
        dump.replace(at, origin.size(), "ORIGIN");
    return dump;
}

std::string long_page()
{
    std::string html = pageview_test::read_file(std::string(TREVANE_FIXTURES) + "/shots/text.html");
    std::string page;
    // Long enough to be fed and laid out several times on its way in.
    while (page.size() < 40000)
        page += html;
    return page;
}

TEST_F(PageViewLoad, ServedWholeAndDrippedInPiecesGiveTheSameDumpAndPicture)
{
    std::string html = long_page();
    NginxFixture nginx;
    ASSERT_TRUE(nginx.Start()) << nginx.Error();
    ASSERT_TRUE(ChildProcess_WriteFile(nginx.DocumentRoot() + "/page.html", html));
    Shown whole = Load(nginx.URL("/page.html"));
    ASSERT_NE(whole.dump.find("text \"A heading\""), std::string::npos) << whole.dump;

    std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                         std::to_string(html.size()) + "\r\nConnection: close\r\n\r\n";
    ScriptedServer server({{ScriptStep::ExpectRequest(), ScriptStep::SendText(answer),
                            ScriptStep::DripText(html, 61, 1)}});
    ASSERT_TRUE(server.Start());
    Shown dripped = Load(server.URL("/page.html"));
    std::string wholeDump = without_origin(whole.dump, nginx.URL(""));
    std::string drippedDump = without_origin(dripped.dump, server.URL(""));
    EXPECT_TRUE(drippedDump == wholeDump) << "first difference at byte "
                                          << std::mismatch(wholeDump.begin(), wholeDump.end(), drippedDump.begin(),
                                                           drippedDump.end()).first - wholeDump.begin();
    EXPECT_TRUE(dripped.pixels == whole.pixels);
}

TEST_F(PageViewLoad, FileAndAboutPagesLoadThroughTheView)
{
    Shown file = Load(PageViewHost_URLOf(std::string(TREVANE_FIXTURES) + "/shots/blocks.html"));
    EXPECT_NE(file.dump.find("text \"Blocks\""), std::string::npos) << file.dump;
    Shown about = Load("about:cache");
    EXPECT_NE(about.dump.find("title \"Disk Cache\""), std::string::npos) << about.dump;
}

}  // namespace
