// pagedump as a user runs it: on a file, on pages an nginx on loopback
// serves (with an external script and a text/plain document), with --width,
// through a real page view, and with arguments it refuses.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/NginxFixture.h"

namespace {

constexpr int RUN_LIMIT_MS = 60000;

std::string program() { return std::string(TREVANE_BINARY_DIR) + "/pagedump"; }

struct Outcome {
    int status;
    std::string output;  // standard output and error
};

Outcome run(std::vector<std::string> args)
{
    char pattern[] = "/tmp/trevane-pagedump-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd >= 0)
        close(fd);
    args.insert(args.begin(), program());
    int status = ChildProcess_Run(args, RUN_LIMIT_MS, pattern);
    Outcome result{status, ChildProcess_ReadFile(pattern)};
    unlink(pattern);
    return result;
}

std::string fixture(const std::string &name) { return std::string(TREVANE_FIXTURES) + "/document/pages/" + name; }

TEST(Pagedump, AFilePrintsItsReviewedDump)
{
    Outcome result = run({"--base", "file:///pages/links.html", fixture("links.html")});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, ChildProcess_ReadFile(fixture("links.dump")));
}

TEST(Pagedump, PagesFromAServerWithTheirScriptsAndTypes)
{
    NginxFixture nginx;
    ASSERT_TRUE(nginx.Start()) << nginx.Error();
    std::string root = nginx.DocumentRoot();
    ASSERT_TRUE(ChildProcess_WriteFile(root + "/page.html",
                                       "<title>Served</title><script src=\"w.js\"></script> after "
                                       "<a href=\"next.html\">next</a>"));
    ASSERT_TRUE(ChildProcess_WriteFile(root + "/w.js", "document.write('<i>from w.js</i>');"));
    ASSERT_TRUE(ChildProcess_WriteFile(root + "/notes.txt", "one\ttab\n<b>not a tag</b>\n"));

    Outcome page = run({nginx.URL("/page.html")});
    EXPECT_EQ(page.status, 0) << page.output;
    EXPECT_NE(page.output.find("title \"Served\""), std::string::npos) << page.output;
    size_t script = page.output.find("text \"from w.js\"");
    size_t after = page.output.find("text \" after \"");
    ASSERT_NE(script, std::string::npos) << page.output;
    ASSERT_NE(after, std::string::npos) << page.output;
    EXPECT_LT(script, after);
    EXPECT_NE(page.output.find("href=\"" + nginx.URL("/next.html") + "\""), std::string::npos) << page.output;

    Outcome text = run({nginx.URL("/notes.txt")});
    EXPECT_EQ(text.status, 0) << text.output;
    EXPECT_NE(text.output.find("text \"one     tab\""), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("text \"<b>not a tag</b>\""), std::string::npos) << text.output;

    // A server's error page is a page like any other, as a browser shows it.
    Outcome missing = run({nginx.URL("/none.html")});
    EXPECT_EQ(missing.status, 0) << missing.output;
    EXPECT_NE(missing.output.find("title \"404 Not Found\""), std::string::npos) << missing.output;
}

TEST(Pagedump, WidthAddsTheBoxes)
{
    Outcome result = run({"--width", "400", fixture("rules.html")});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("group margins=8,8,8,8 bg=#ffffff box="), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("rule width@600=300 size=4 box="), std::string::npos) << result.output;
}

// Through a real page view in a headless window the file's dump is the
// one it has parsed whole (its base aside), and so is a served page's.
TEST(Pagedump, ThroughAPageViewAsTheBrowserShowsIt)
{
    std::string direct = run({"--width", "400", fixture("rules.html")}).output;
    Outcome viewed = run({"--view", "--width", "400", fixture("rules.html")});
    EXPECT_EQ(viewed.status, 0) << viewed.output;
    EXPECT_EQ(viewed.output, direct);

    NginxFixture nginx;
    ASSERT_TRUE(nginx.Start()) << nginx.Error();
    ASSERT_TRUE(ChildProcess_WriteFile(nginx.DocumentRoot() + "/page.html", "<title>Viewed</title><p>served"));
    Outcome served = run({"--view", nginx.URL("/page.html")});
    EXPECT_EQ(served.status, 0) << served.output;
    EXPECT_NE(served.output.find("title \"Viewed\""), std::string::npos) << served.output;
    EXPECT_NE(served.output.find("text \"served\""), std::string::npos) << served.output;
}

TEST(Pagedump, RefusesWhatItCannotDo)
{
    EXPECT_EQ(run({}).status, 10);
    EXPECT_EQ(run({"--view", "--plain", fixture("links.html")}).status, 10);
    EXPECT_EQ(run({"--bogus", fixture("links.html")}).status, 10);
    EXPECT_EQ(run({fixture("links.html"), fixture("rules.html")}).status, 10);
    EXPECT_EQ(run({"/nonexistent/page.html"}).status, 20);
}

}  // namespace
