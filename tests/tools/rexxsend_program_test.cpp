// The scripting port of the real program, run headless, driven by rexxsend
// as a user's script would: a table of commands and their answers.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/NginxFixture.h"

namespace fs = std::filesystem;

namespace {

// The status is the exit code that ChildProcess_Run hands back for rexxsend, and the output is all
// that the run left in its log.
struct Answer {
    int status;
    std::string output;
};

class RexxProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps two runs of this test at the same time out of each
        // other's directory.
        home_ = fs::temp_directory_path() / ("rexxprogram_test." + std::to_string(getpid()));
        fs::create_directories(home_);
        // The directory serves as XDG_RUNTIME_DIR, which the XDG base directory specification
        // wants open to its owner alone, so the mode becomes 0700.
        fs::permissions(home_, fs::perms::owner_all);
        // The image decoder the program needs at start-up.
        fs::create_directory_symlink(std::string(TREVANE_BINARY_DIR) + "/Plugins", home_ / "Plugins");
        // The variables are set in this process before the start, so the program inherits them,
        // and so does each later rexxsend, which has to look for the port in the same directory.
        setenv("XDG_RUNTIME_DIR", home_.c_str(), 1);
        setenv("TREVANEDIR", home_.c_str(), 1);
        setenv("TREVANE_DISPLAY", "headless", 1);
        std::string binary = std::string(TREVANE_BINARY_DIR) + "/trevane";
        ASSERT_TRUE(program_.Start({binary, "NOSPLASHWIN", "CONFIG=" + (home_ / "t.prefs").string()},
                                   (home_ / "program.log").string()));
        std::string socket = (home_ / "trevane" / "TREVANE.1").string();
        // The socket's appearance is the sign that commands can be sent. The wait ends after 600
        // rounds of 50 ms, about 30 seconds, and the check below turns a timeout into a failure
        // that shows the program's log.
        for (int i = 0; i < 600 && access(socket.c_str(), F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(access(socket.c_str(), F_OK), 0) << ChildProcess_ReadFile((home_ / "program.log").string());
    }
    void TearDown() override
    {
        // The program goes first, because its log, its preferences and its socket lie in the
        // directory removed below.
        program_.Stop();
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("TREVANEDIR");
        // remove_all deletes the Plugins link itself and does not follow it, so the plugins in the
        // build directory stay.
        fs::remove_all(home_);
    }

    // Runs one command to its end and returns its answer. Each element of words becomes one
    // argument of rexxsend, with no shell between.
    Answer send(std::vector<std::string> words)
    {
        std::string log = (home_ / "rexxsend.log").string();
        // Without this, a run that wrote nothing could be credited with the output of the command
        // before it.
        fs::remove(log);
        words.insert(words.begin(), std::string(TREVANE_BINARY_DIR) + "/rexxsend");
        int status = ChildProcess_Run(words, 20000, log);
        return {status, ChildProcess_ReadFile(log)};
    }

    fs::path home_;
    ChildProcess program_;
};

TEST_F(RexxProgramTest, CommandsAnswerAsTheirTableSays)
{
    // A window number that does not exist gives 10 from the commands that act on a window, written
    // as WIN=7 or as WIN 7. Arguments that do not fit, such as WIN=notanumber or an OpenURL
    // without its URL, give 20, and an unknown command gives 30.
    struct Case {
        std::vector<std::string> words;
        int status;
    } cases[] = {
        {{"Print", "TEXT", "ASK"}, 0},
        {{"SaveBackground", "NAME=x"}, 5},
        {{"GoForward", "WIN=7"}, 10},
        {{"GoBackward", "WIN", "7"}, 10},
        {{"Stop", "WIN=7"}, 10},
        {{"ScreenToFront", "WIN=7"}, 10},
        {{"SaveURL", "WIN=7", "NAME=x"}, 5},
        {{"NoSuchCommand"}, 30},
        {{"LoadURL", "WIN=notanumber"}, 20},
        {{"OpenURL"}, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words[0]);
        Answer answer = send(c.words);
        EXPECT_EQ(answer.status, c.status) << answer.output;
    }
    // The refused commands must not have brought the program down either.
    EXPECT_TRUE(program_.Running());
}

// Requests of path in nginx's access log, waited for (bounded).
size_t wait_requests(const NginxFixture &nginx, const std::string &path, size_t atLeast)
{
    size_t count = 0;
    // At most 200 rounds of 50 ms, about 10 seconds. A timeout is no error here: the count reached
    // so far is returned and the caller's comparison shows it.
    for (int i = 0; i < 200; ++i) {
        std::string log = nginx.AccessLog();
        count = 0;
        // The blank after the path ends the match, so /one.html does not count a request for a
        // longer path that starts the same way.
        for (size_t at = log.find("GET " + path + " "); at != std::string::npos;
             at = log.find("GET " + path + " ", at + 1))
            ++count;
        if (count >= atLeast)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return count;
}

// Commands on the pages of the program's window, seen by the server that
// serves them: load, back, reload in place, a new window.
TEST_F(RexxProgramTest, CommandsDriveTheWindowsPages)
{
    NginxFixture nginx;
    ASSERT_TRUE(nginx.Start()) << nginx.Error();
    for (const char *name : {"one", "two", "three"})
        ASSERT_TRUE(ChildProcess_WriteFile(nginx.DocumentRoot() + "/" + name + ".html",
                                           std::string("<title>") + name + "</title>page " + name));
    Answer active = send({"GetActiveWindow"});
    EXPECT_EQ(active.status, 0) << active.output;
    // The program starts with one window, numbered 1, and rexxsend ends the printed result with a
    // newline.
    EXPECT_EQ(active.output, "1\n");

    EXPECT_EQ(send({"LoadURL", "WIN=1", "URL=" + nginx.URL("/one.html")}).status, 0);
    EXPECT_EQ(wait_requests(nginx, "/one.html", 1), 1u);
    EXPECT_EQ(send({"LoadURL", "WIN=1", "URL=" + nginx.URL("/two.html")}).status, 0);
    EXPECT_EQ(wait_requests(nginx, "/two.html", 1), 1u);
    EXPECT_EQ(send({"GoBackward", "WIN=1"}).status, 0) << "it moved";
    // Back shows one.html again; a reload of the shown page asks the server anew.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(send({"LoadURL", "WIN=1", "RELOAD"}).status, 0);
    // The two requests are the first load and the reload, so going back asked the server for
    // nothing. RELOAD names no URL, so a second request for one.html also proves that Back had
    // arrived there.
    EXPECT_EQ(wait_requests(nginx, "/one.html", 2), 2u) << nginx.AccessLog();
    EXPECT_EQ(wait_requests(nginx, "/two.html", 1), 1u) << "not reloaded";

    // NEW puts the page into another window, which leaves the history of window 1 as it was.
    EXPECT_EQ(send({"OpenURL", "URL=" + nginx.URL("/three.html"), "NEW"}).status, 0);
    EXPECT_EQ(wait_requests(nginx, "/three.html", 1), 1u);
    // The first window's history: one step forward, none back.
    EXPECT_EQ(send({"GoForward", "WIN=1"}).status, 0);
    // The history of window 1 is one.html, two.html. Back stood on one.html, the step above
    // returned to two.html, and no entry follows it.
    EXPECT_EQ(send({"GoForward", "WIN=1"}).status, 5) << "nothing further on";
    EXPECT_TRUE(program_.Running());
}

}  // namespace
