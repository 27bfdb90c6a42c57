/*
 * Runs a command port inside the test process and talks to it as its own client. The fixture
 * points XDG_RUNTIME_DIR at a fresh temporary directory, so sockets and lock files stay apart from
 * the user's own session. A line travels from RexxPort_Send on a second thread, through
 * RexxPort_Serve on the test's thread, to a hook in TABLE, and the hook's return code and result
 * text come back to the sender.
 */
#include "platform/rexx/RexxPort.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace {

std::string g_seen;

// The slots of args follow the template's order: TEXT as a string, WIN as a pointer to a LONG,
// FLAG as non-zero when given. An absent item leaves its slot 0, so WIN must be tested before it
// is dereferenced. TEXT "a", WIN 7 and FLAG give "a n=7 s".
LONG echo_hook(IPTR *args)
{
    g_seen = args[0] ? reinterpret_cast<const char *>(args[0]) : "<none>";
    if (args[1])
        g_seen += " n=" + std::to_string(*reinterpret_cast<LONG *>(args[1]));
    if (args[2])
        g_seen += " s";
    RexxPort_SetResult(g_seen.c_str());
    return 0;
}

// Sets no result text, so the sender must receive an empty string beside the 5, not the text an
// earlier command left.
LONG five_hook(IPTR *)
{
    return 5;
}

// The number after each template is its count of items, 3 for Echo and 0 for Five. The table is
// passed without a length, so the null row must stay last.
const RexxCommand TABLE[] = {
    {"Echo", "TEXT/K,WIN/N/K,FLAG/S", 3, echo_hook, {}},
    {"Five", "", 0, five_hook, {}},
    {nullptr, nullptr, 0, nullptr, {}},
};

class RexxPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/rexxport_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        const char *old = getenv("XDG_RUNTIME_DIR");
        hadOld_ = old != nullptr;
        old_ = old ? old : "";
        // This must come before RexxPort_Open, which places the socket below this directory.
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        // The allowed uid outlives a single test, and one test changes it, so it is reset both
        // here and in TearDown.
        RexxPort_SetAllowedUid(geteuid());
    }
    void TearDown() override
    {
        // The port closes while its directory still exists and the variable still points there.
        RexxPort_Close();
        RexxPort_SetAllowedUid(geteuid());
        if (hadOld_)
            setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        std::string cmd = "rm -rf '" + dir_ + "'";
        (void)system(cmd.c_str());
    }

    // Sends line from another thread while this one serves the port.
    LONG send(const std::string &line, LONG *rc, std::string *result)
    {
        // RexxPort_Send waits for an answer that only this thread can produce, hence the second
        // thread. Its limit of 3000 ms ends before the 5 s of the serving loop. The captured
        // references stay valid because client.get() waits for the call to finish.
        auto client = std::async(std::launch::async,
                                 [&] { return RexxPort_Send(RexxPort_Name(), line.c_str(), rc, result, 3000); });
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (client.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready &&
               std::chrono::steady_clock::now() < until)
            RexxPort_Serve();
        return client.get();
    }

    std::string dir_, old_;
    bool hadOld_ = false;
};

TEST_F(RexxPortTest, SocketLiesInAPrivateDrawerUnderTheFirstFreeNumber)
{
    ASSERT_TRUE(RexxPort_Open("TREVANE", TABLE));
    EXPECT_STREQ(RexxPort_Name(), "TREVANE.1");
    EXPECT_NE(RexxPort_SignalMask(), 0u);
    struct stat st;
    ASSERT_EQ(stat((dir_ + "/trevane").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::string path;
    ASSERT_TRUE(RexxPort_SocketPath("TREVANE.1", &path));
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    RexxPort_Close();
    EXPECT_NE(stat(path.c_str(), &st), 0);
    EXPECT_STREQ(RexxPort_Name(), "");
}

TEST_F(RexxPortTest, NameHeldByAnotherCopyTakesTheNextNumber)
{
    std::string drawer;
    ASSERT_TRUE(RexxPort_PrivateDrawer(&drawer));
    // An flock lock belongs to the open file description, so this separate open() conflicts with
    // the port's own even within one process and stands in for a second copy.
    int held = open((drawer + "/TREVANE.1.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(RexxPort_Open("TREVANE", TABLE));
    EXPECT_STREQ(RexxPort_Name(), "TREVANE.2");
    close(held);
}

TEST_F(RexxPortTest, DrawerOpenToOthersIsRefused)
{
    std::string drawer = dir_ + "/trevane";
    ASSERT_EQ(mkdir(drawer.c_str(), 0755), 0);
    // mkdir's mode is cut by the umask: under 077 the drawer would come out as 0700 and no longer
    // be open to others. chmod sets the mode exactly.
    ASSERT_EQ(chmod(drawer.c_str(), 0755), 0);
    EXPECT_FALSE(RexxPort_Open("TREVANE", TABLE));
}

TEST_F(RexxPortTest, CommandsAnswerOverTheSocket)
{
    ASSERT_TRUE(RexxPort_Open("TREVANE", TABLE));
    struct Case {
        const char *line;
        LONG rc;
        const char *result;
    } cases[] = {
        {"Echo TEXT=hello", 0, "hello"},
        {"echo text \"a b; $(x) `y`\" WIN 7 FLAG", 0, "a b; $(x) `y` n=7 s"},
        {"ECHO TEXT \"say *\"hi*\"\"", 0, "say \"hi\""},
        {"Echo", 0, "<none>"},
        {"Five", 5, ""},
        {"Five extra", REXXPORT_RC_BADARGS, ""},
        {"Echo WIN=x", REXXPORT_RC_BADARGS, ""},
        {"Nothing", REXXPORT_RC_UNKNOWN, ""},
        {"", REXXPORT_RC_UNKNOWN, ""},
    };
    // REXXPORT_SEND_OK tells only that an answer came back; a bad or unknown command reports
    // itself through rc. The starting values -1 and "unset" show that both outputs are written in
    // every case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        LONG rc = -1;
        std::string result = "unset";
        ASSERT_EQ(send(c.line, &rc, &result), REXXPORT_SEND_OK);
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(RexxPortTest, PeerOfAnotherUserIsRefused)
{
    ASSERT_TRUE(RexxPort_Open("TREVANE", TABLE));
    // The client keeps its real uid, so moving the allowed one by 1 makes this very process the
    // foreign peer.
    RexxPort_SetAllowedUid(geteuid() + 1);
    g_seen.clear();
    LONG rc = -1;
    std::string result;
    EXPECT_EQ(send("Echo TEXT=x", &rc, &result), REXXPORT_SEND_REFUSED);
    // The hook never ran, and rc keeps its starting value because no answer was delivered.
    EXPECT_EQ(g_seen, "");
    EXPECT_EQ(rc, -1);
}

TEST_F(RexxPortTest, SendWithoutPortOrWithABadLine)
{
    LONG rc = 0;
    std::string result;
    EXPECT_EQ(RexxPort_Send("TREVANE.9", "Five", &rc, &result, 500), REXXPORT_SEND_NOPORT);
    // A name with path parts gets the same answer as a port that does not exist.
    EXPECT_EQ(RexxPort_Send("../x", "Five", &rc, &result, 500), REXXPORT_SEND_NOPORT);
    ASSERT_TRUE(RexxPort_Open("TREVANE", TABLE));
    // RexxPort_Serve is not called in this test, so the failure has to arise on the sending side.
    EXPECT_EQ(RexxPort_Send(RexxPort_Name(), "Five\nFive", &rc, &result, 500), REXXPORT_SEND_FAILED);
}

}  // namespace
