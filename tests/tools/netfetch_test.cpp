// netfetch as a user runs it, against scripted servers on loopback: what a
// redirect chain leaves behind, the settings file it reads, and the
// options for the link count and the time-out.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Prefs.h"
#include "core/PrefsFile.h"
#include "include/PrefIds.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScriptedServer.h"

namespace {

namespace fs = std::filesystem;

// Runs the built netfetch as a child process against servers that play back fixed answers, and
// judges it by exit status, printed report, saved files and the requests the server saw. The
// fixture gives each test a temporary directory, and Run() leaves the status as its result and the
// text in output_, which the next Run() replaces. The statuses expected here are 0 when the
// fetches succeed, 5 when one fails and 10 when the arguments are refused.
constexpr int RUN_LIMIT_MS = 60000;

std::string redirect_to(const std::string &location)
{
    // The body is the five bytes Content-Length announces, so a redirect is a complete answer with
    // text that could be saved by mistake.
    return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Type: text/html\r\nContent-Length: 5\r\n\r\nmoved";
}

std::string document(const std::string &body)
{
    // The length is taken from the body, so the answer is whole unless a test cuts it.
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body;
}

class NetfetchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/trevane-netfetch-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        out_ = dir_ + "/out";
        // Downloads get a directory of their own, so Saved() doesn't list the run log or a
        // settings file.
        fs::create_directory(out_);
        ASSERT_EQ(access(program().c_str(), X_OK), 0) << program();
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    static std::string program() { return std::string(TREVANE_BINARY_DIR) + "/netfetch"; }

    // Runs netfetch with the arguments; its output in output_.
    int Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), program());
        std::string log = dir_ + "/run.log";
        std::error_code ignored;
        // A log left by an earlier run could satisfy a search meant for this one.
        fs::remove(log, ignored);
        int status = ChildProcess_Run(args, RUN_LIMIT_MS, log);
        output_ = ChildProcess_ReadFile(log);
        return status;
    }

    // The order of the names is unspecified; the tests compare lists of at most one name.
    std::vector<std::string> Saved() const
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(out_))
            names.push_back(entry.path().filename().string());
        return names;
    }

    std::string dir_, out_, output_;
};

TEST_F(NetfetchTest, AFailedChainLeavesNoFileAndAWholeOneLeavesTheDocument)
{
    // With a single script, every further link must get that same answer, which makes the endless
    // redirect. The last row promises 100 bytes and sends 5, so the fetch must fail and leave no
    // partial file.
    struct Case {
        const char *what;
        std::vector<Script> scripts;  // one a link
        int status;
        std::string said;             // in the output
        std::vector<std::string> saved;
        std::string body;             // of the one saved file
    } cases[] = {
        {"a redirect to itself, for ever", {Script_Answer(redirect_to("/self"))}, 5, "too many redirects", {}, ""},
        {"a redirect to itself once, then the document",
         {Script_Answer(redirect_to("/self")), Script_Answer(document("arrived"))}, 0, "\tok\t", {"self"}, "arrived"},
        {"a chain whose last document is cut short",
         {Script_Answer(redirect_to("/next")),
          Script_Answer("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100\r\n\r\nshort")},
         5, "The link ended before the whole document arrived", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server(c.scripts);
        ASSERT_TRUE(server.Start());
        EXPECT_EQ(Run({"-o", out_, server.URL("/self")}), c.status) << output_;
        EXPECT_NE(output_.find(c.said), std::string::npos) << output_;
        EXPECT_EQ(Saved(), c.saved);
        if (!c.saved.empty()) {
            EXPECT_EQ(ChildProcess_ReadFile(out_ + "/" + c.saved[0]), c.body);
            // The cases share out_: without this, "self" from the second case would still be there
            // when the third expects nothing.
            fs::remove(out_ + "/" + c.saved[0]);
        }
    }
}

TEST_F(NetfetchTest, ARedirectLoopStopsAtTwentyHops)
{
    ScriptedServer server({Script_Answer(redirect_to("/loop"))});
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(Run({server.URL("/loop")}), 5) << output_;
    EXPECT_NE(output_.find("\tfailed\t"), std::string::npos) << output_;
    // Counted at the server, so the limit is checked by what was sent and not just by the message.
    EXPECT_EQ(server.Requests().size(), 21u) << output_;  // the first request and twenty hops
}

TEST_F(NetfetchTest, TheSettingsFileIsReadAndTheOptionsHold)
{
    // A settings file of our own, with a language the requests must carry.
    std::string settings = dir_ + "/Trevane.prefs";
    ASSERT_TRUE(Prefs_Init());
    (void)Prefs_ReadFile(settings.c_str());  // none yet: writing is allowed from now on
    ASSERT_TRUE(Prefs_SetString(PREF_MISC_ACCEPTLANGUAGE, "tlh, en;q=0.1"));
    ASSERT_EQ(Prefs_WriteFile(settings.c_str()), 0);
    // The settings were made in this process; netfetch is another one and gets the language
    // through the file alone.
    Prefs_Cleanup();

    ScriptedServer server({Script_Answer(document("one"))});
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(Run({"-s", settings, "-l", "1", server.URL("/a"), server.URL("/b")}), 0) << output_;
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The line breaks on both sides make this match the whole header line, with nothing added to
    // the value.
    for (const std::string &request : requests)
        EXPECT_NE(request.find("\r\nAccept-Language: tlh, en;q=0.1\r\n"), std::string::npos) << request;

    // A server that goes silent after half the document: the time-out ends it.
    ScriptedServer silent({{ScriptStep::ExpectRequest(), ScriptStep::SendText(document("0123456789").substr(0, 70)),
                            ScriptStep::Wait(20000)}});
    // The header for a ten-byte body takes 65 characters, so cutting at 70 lets through "01234".
    // The server then stays silent for 20 seconds, far beyond the one second given with -t.
    ASSERT_TRUE(silent.Start());
    EXPECT_EQ(Run({"-t", "1", silent.URL("/stalls")}), 5) << output_;
    EXPECT_NE(output_.find("Link broken (110, "), std::string::npos) << output_;

    // A link count of zero, one that is no number, a negative time-out and an absent settings
    // file. Each row needs at least two arguments, as the failure message prints both.
    struct Bad {
        std::vector<std::string> args;
    } bad[] = {{{"-l", "0", "http://127.0.0.1/"}},
               {{"-l", "many", "http://127.0.0.1/"}},
               {{"-t", "-1", "http://127.0.0.1/"}},
               {{"-s", dir_ + "/no-such-file", "http://127.0.0.1/"}}};
    for (const Bad &b : bad)
        EXPECT_EQ(Run(b.args), 10) << b.args[0] << " " << b.args[1] << ": " << output_;
}

TEST_F(NetfetchTest, TheTlsLibraryIsLoadedOnlyWhenATlsContextIsMade)
{
    // The dynamic loader's own log names every library it maps.
    std::string env = ChildProcess_Find("env");
    ASSERT_FALSE(env.empty());
    ScriptedServer server({Script_Answer(document("one")), Script_Answer(document("two"))});
    ASSERT_TRUE(server.Start());
    struct Case {
        const char *what;
        std::vector<std::string> args;
        bool tls;  // libssl and libcrypto
    } cases[] = {{"plain http", {}, false}, {"a certificate drawer makes a context at start", {"-c", dir_}, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // env sets LD_DEBUG for the child only, leaving the test process as it is. This bypasses
        // Run(), which puts the program first.
        std::vector<std::string> argv = {env, "LD_DEBUG=files", program(), "-n"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        argv.push_back(server.URL("/page"));
        std::string log = dir_ + "/loader.log";
        std::error_code ignored;
        fs::remove(log, ignored);
        EXPECT_EQ(ChildProcess_Run(argv, RUN_LIMIT_MS, log), 0);
        std::string output = ChildProcess_ReadFile(log);
        // Proves that the loader's log was captured; with an empty log the checks for absent
        // libraries would pass for nothing.
        EXPECT_NE(output.find("file=libfreetype.so"), std::string::npos) << "no loader log";
        // Comparing with the flag checks both ways: absent for plain http, present with -c, though
        // both rows fetch the same http page.
        EXPECT_EQ(output.find("file=libssl.so") != std::string::npos, c.tls);
        EXPECT_EQ(output.find("file=libcrypto.so") != std::string::npos, c.tls);
        // No cookie was set: the public suffix list was never needed.
        EXPECT_EQ(output.find("file=libpsl.so"), std::string::npos);
    }
}

}  // namespace
