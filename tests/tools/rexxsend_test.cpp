// rexxsend as a user runs it, against a port this test serves with a small
// command table: the words reach the command whole, the result is printed,
// the RC is the exit code.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "platform/rexx/RexxPort.h"
#include "tests/support/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

// The text the command last received. Tests clear it before a run, so an empty string afterwards
// means that the command was not reached.
std::string g_got;

// The slots of args follow the template in TABLE: args[0] is TEXT and args[1] is the WARN switch.
// The return value is the RC, so WARN makes rexxsend exit with 5.
LONG say(IPTR *args)
{
    g_got = args[0] ? reinterpret_cast<const char *>(args[0]) : "<none>";
    RexxPort_SetResult(("got " + g_got).c_str());
    return args[1] ? 5 : 0;
}

// TEXT/K has to be given with its keyword and WARN/S is a switch, which makes the 2 argument
// slots. The entry with the null name ends the table.
const RexxCommand TABLE[] = {
    {"Say", "TEXT/K,WARN/S", 2, say, {}},
    {nullptr, nullptr, 0, nullptr, {}},
};

struct Outcome {
    int status;
    std::string output;
};

class RexxsendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("rexxsend_test." + std::to_string(getpid()));
        fs::create_directories(dir_);
        // This has to come before the port is opened, and rexxsend inherits it, so both sides use
        // the same directory.
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        ASSERT_TRUE(RexxPort_Open("TESTPORT", TABLE));
    }
    void TearDown() override
    {
        RexxPort_Close();
        // The allowed user is global state that the refusal test changes, and the next test needs
        // its own user let in again.
        RexxPort_SetAllowedUid(geteuid());
        unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(dir_);
    }

    Outcome run(std::vector<std::string> args)
    {
        std::string log = (dir_ / "log").string();
        fs::remove(log);
        args.insert(args.begin(), std::string(TREVANE_BINARY_DIR) + "/rexxsend");
        // ChildProcess_Run blocks until rexxsend ends, and rexxsend waits for an answer that
        // RexxPort_Serve gives on this thread, so the child needs a thread of its own. The
        // captured references stay valid because get() below waits for that thread.
        auto child = std::async(std::launch::async, [&] { return ChildProcess_Run(args, 20000, log); });
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(25);
        while (child.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready &&
               std::chrono::steady_clock::now() < until)
            RexxPort_Serve();
        int status = child.get();
        return {status, ChildProcess_ReadFile(log)};
    }

    fs::path dir_;
};

TEST_F(RexxsendTest, SendsWordsWholeAndPrintsTheAnswer)
{
    // The port is opened as TESTPORT and addressed as TESTPORT.1. Exit codes from 100 up are
    // rexxsend's own: 100 for a missing port, 102 for a call without a command.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string got;
        std::string output;
    } cases[] = {
        {{"PORT=TESTPORT.1", "Say", "TEXT=a b \"c\" ;$(d)`e`"}, 0, "a b \"c\" ;$(d)`e`", "got a b \"c\" ;$(d)`e`\n"},
        {{"PORT=TESTPORT.1", "say", "TEXT", "x*y", "WARN"}, 5, "x*y", "got x*y\n"},
        {{"PORT=TESTPORT.1", "Nothing"}, int(REXXPORT_RC_UNKNOWN), "", ""},
        {{"PORT=TESTPORT.9", "Say"}, 100, "", "rexxsend: no port TESTPORT.9\n"},
        {{}, 102, "", "usage: rexxsend [PORT=name] command [arguments...]\n"},
    };
    for (const Case &c : cases) {
        // Calling back() on an empty vector is undefined, and the last case has no arguments.
        SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args.back());
        g_got.clear();
        Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(g_got, c.got);
        EXPECT_EQ(outcome.output, c.output);
    }
}

TEST_F(RexxsendTest, AnotherUsersConnectionIsRefused)
{
    // The child runs under this process's user, so allowing the next higher id instead makes its
    // connection a stranger's.
    RexxPort_SetAllowedUid(geteuid() + 1);
    g_got.clear();
    Outcome outcome = run({"PORT=TESTPORT.1", "Say", "TEXT=x"});
    // The code differs from the 100 of a missing port, and the untouched g_got shows that the
    // command did not run.
    EXPECT_EQ(outcome.status, 101);
    EXPECT_EQ(g_got, "");
}

}  // namespace
