// The action launcher with real programs: a recorder script stands for the
// user's program, script and macro; it writes the arguments it got, one a
// line, so the tests see exactly the vector it was started with.

#include "ui/Action.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/Lock.h"
#include "platform/rexx/RexxPort.h"
#include "ui/AppClass.h"

namespace fs = std::filesystem;

namespace {

// The arguments go to record.part first and mv then renames it, so a reader that sees record sees
// it complete. The file is created before the loop, so a start without arguments still leaves an
// empty record.
constexpr const char *RECORDER =
    "#!/bin/sh\n"
    "out=\"$(dirname \"$0\")/record\"\n"
    ": > \"$out.part\"\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.part\"; done\n"
    "mv \"$out.part\" \"$out\"\n";

// URLs a page can hold that a shell would take apart or run.
const char *const HOSTILE_URLS[] = {
    "http://h/a b",
    "http://h/\"q\"'s'",
    "http://h/x;touch gotcha",
    "http://h/$(touch gotcha)",
    "http://h/`touch gotcha`",
    "http://h/%75*\"",
};

using Lines = std::vector<std::string>;

class ActionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the name it chose into its argument, so this must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/action_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // The macro texts in the tests say ./macro without the suffix, so the launcher has to find
        // macro.TRX from that.
        for (const char *name : {"prog", "macro.TRX"}) {
            std::ofstream(dir_ + "/" + name) << RECORDER;
            chmod((dir_ + "/" + name).c_str(), 0755);
        }
        std::ofstream(dir_ + "/script") << RECORDER;  // not executable: run by the script runner
        chdir_ = fs::current_path();
        // Relative names such as ./prog are resolved here, and a touch gotcha that a shell carried
        // out would leave its file here too.
        fs::current_path(dir_);
    }
    void TearDown() override
    {
        // The process must leave the directory before it is deleted, or later tests would run
        // without a valid working directory.
        fs::current_path(chdir_);
        fs::remove_all(dir_);
    }

    // The recorded arguments, waiting (bounded) for the detached program.
    Lines record()
    {
        std::string path = dir_ + "/record";
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(path) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // After a timeout the file is missing, the stream fails to open and the result is an empty
        // list.
        std::ifstream in(path);
        Lines lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        // The next call must wait for a new record and not read this one again.
        fs::remove(path);
        return lines;
    }

    std::string dir_;
    fs::path chdir_;
};

TEST(TemplateExpandTest, FillsCopiesAndCuts)
{
    // An unknown letter loses its percent sign and stays, so "%u %z %%" with u as x gives "x z %".
    // With size 3, four times %u would be xxxx and is cut to xx plus the terminator.
    struct Case {
        const char *label;
        const char *templ;
        ULONG size;
        const char *expected;
    } cases[] = {
        {"known, unknown and %%", "%u %z %%", 64, "x z %"},
        {"NULL text gives nothing", "[%l]", 64, "[]"},
        {"cut to size - 1", "%u%u%u%u", 3, "xx"},
        {"a lone % at the end stays", "50%", 64, "50%"},
        {"a % before a blank stays", "% u", 64, "% u"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        char buffer[64];
        // With the buffer filled beforehand, a missing terminator shows as extra # characters in
        // the comparison.
        std::memset(buffer, '#', sizeof buffer);
        // The values follow as pairs of letter and text, and a 0 in place of a letter ends them.
        ULONG length = Template_Expand(c.templ, buffer, c.size, 'u', "x", 'l', (CONST_STRPTR) nullptr, 0);
        EXPECT_STREQ(buffer, c.expected);
        // The length is that of the text written and not of the text wanted: the cut case returns
        // 2 where snprintf would return 4.
        EXPECT_EQ(length, std::strlen(c.expected));
    }
}

TEST(ActionIsRexxCommandTest, MatchesTheFirstWordOfInternalCommands)
{
    // Case is ignored and the first words of both texts are compared whole, so GoBack does not
    // match GoBackward. An empty word matches nothing, and a leading blank prevents a match even
    // when both texts have it.
    struct Case {
        LONG type;
        const char *text;
        const char *word;
        BOOL expected;
    } cases[] = {
        {ACTION_COMMAND, "gobackward WIN 2", "GoBackward", TRUE},
        {ACTION_COMMAND, "GoBackward", "GoBackward ignored", TRUE},
        {ACTION_PROGRAM, "gobackward WIN 2", "GoBackward", FALSE},
        {ACTION_COMMAND, "GoBack", "GoBackward", FALSE},
        {ACTION_COMMAND, "GoBackward", "", FALSE},
        {ACTION_COMMAND, " GoBackward", " GoBackward", FALSE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.word);
        EXPECT_EQ(Action_IsRexxCommand(c.type, c.text, c.word), c.expected);
    }
}

TEST_F(ActionTest, ProgramsScriptsAndMacrosGetEachURLAsOneArgument)
{
    // The three texts expand alike although they are started differently: prog directly, script
    // through the script runner because it is not executable, and macro by its name without the
    // suffix.
    struct Kind {
        LONG type;
        const char *text;
    } kinds[] = {
        {ACTION_PROGRAM, "./prog -u %u \"link=%l\" %w %p"},
        {ACTION_SCRIPT, "script -u %u \"link=%l\" %w %p"},
        {ACTION_MACRO, "./macro -u %u \"link=%l\" %w %p"},
    };
    for (const Kind &kind : kinds)
        for (const char *url : HOSTILE_URLS) {
            SCOPED_TRACE(std::to_string(kind.type) + " " + url);
            Action_Run(kind.type, kind.text, FALSE, url, "L;`x`", "W $(y)");
            // The value of %w contains a blank and is not quoted in the template, yet it arrives
            // as one argument. The %p gives Workbench here.
            Lines expected = {"-u", url, "link=L;`x`", "W $(y)", "Workbench"};
            EXPECT_EQ(record(), expected);
        }
    // Three of the URLs would create this file if a shell ever interpreted them.
    EXPECT_FALSE(fs::exists(dir_ + "/gotcha"));
}

TEST_F(ActionTest, WorkbenchProgramsTakeTheTextAsItStands)
{
    // The text holds %u and a URL is given, but for this type the program receives the two
    // characters %u unexpanded.
    Action_Run(ACTION_WORKBENCH, "./prog %u", FALSE, "http://h/", nullptr, nullptr);
    EXPECT_EQ(record(), (Lines{"%u"}));
}

TEST_F(ActionTest, EmptyTextsAndOtherTypesRunNothing)
{
    // The text would start the recorder if one of these types were run as a program, and the
    // record would then hold x.
    for (LONG type : {ACTION_JAVASCRIPT, ACTION_NONE, ACTION_SEPARATOR, LONG(99)})
        Action_Run(type, "./prog x", FALSE, "u", "l", "w");
    Action_Run(ACTION_PROGRAM, "", FALSE, "u", "l", "w");
    // A quote that is never closed makes the text unusable, so nothing is started.
    Action_Run(ACTION_PROGRAM, "./prog \"open", FALSE, "u", "l", "w");
    EXPECT_TRUE(Action_RunCommand("./prog a"));
    EXPECT_EQ(record(), (Lines{"a"}));  // only the last one ran
    EXPECT_FALSE(Action_RunCommand(""));
    // A program that cannot be found is reported to the caller, just as an empty text is.
    EXPECT_FALSE(Action_RunCommand("./missing-program"));
}

// The URL as the command received it after parsing, for comparison with the one put into the line.
std::string g_url;
LONG record_url(IPTR *args)
{
    // URL is the second item of the template below, after WIN, so it arrives in args[1].
    g_url = args[1] ? reinterpret_cast<const char *>(args[1]) : "<none>";
    return 0;
}
const RexxCommand TEST_TABLE[] = {
    {"LoadURL", "WIN/N/K,URL/K,NEW=NEWWIN/S,RELOAD/S,FORCE/S", 5, record_url, {}},
    {nullptr, nullptr, 0, nullptr, {}},
};

TEST(ActionCommandLineTest, PortCommandsReadTheURLBackUnchanged)
{
    // The keyword may be joined with =, stand apart, or lie inside quotes together with its value.
    // The quoting added for the URL has to suit all three.
    for (const char *templ : {"LoadURL URL=%u", "LoadURL URL %u NEW", "loadurl \"URL=%u\""})
        for (const char *url : HOSTILE_URLS) {
            SCOPED_TRACE(std::string(templ) + " " + url);
            std::string line;
            // Building the line and parsing it in RexxPort_Dispatch must undo each other. Blanks,
            // quotes, the * that AmigaDOS quoting uses as its escape, and a percent sign in the
            // URL itself must all come back unchanged.
            ASSERT_TRUE(Action_CommandLine(templ, {{'u', url}}, &line));
            // Otherwise the URL of the round before could hide a command that was not called.
            g_url.clear();
            EXPECT_EQ(RexxPort_Dispatch(TEST_TABLE, line.c_str(), nullptr), 0);
            EXPECT_EQ(g_url, url);
        }
}

TEST(ActionCommandTest, SetsTheInternalActionFlagByOrigin)
{
    // The third argument says where the action came from. The second call shows that FALSE clears
    // the flag and does not leave the earlier TRUE standing.
    Action_Run(ACTION_COMMAND, "Print", TRUE, nullptr, nullptr, nullptr);
    EXPECT_TRUE(App_InternalAction());
    Action_Run(ACTION_COMMAND, "Print", FALSE, nullptr, nullptr, nullptr);
    EXPECT_FALSE(App_InternalAction());
}

TEST_F(ActionTest, FindsNamesInADrawer)
{
    char buffer[256] = "";
    BPTR lock = Lock(dir_.c_str(), ACCESS_READ);
    ASSERT_NE(lock, 0);
    EXPECT_TRUE(File_FindInDir(lock, "prog", buffer));
    // The path comes back with symbolic links resolved, so it is compared with the canonical form
    // of the directory and not with dir_ as it was made.
    EXPECT_EQ(std::string(buffer), fs::canonical(dir_).string() + "/prog");
    EXPECT_FALSE(File_FindInDir(lock, "nothing", buffer));
    // The lock is needed for both searches above and is released once they are done.
    UnLock(lock);
    EXPECT_TRUE(File_ExistsIn(dir_.c_str(), "script"));
    EXPECT_FALSE(File_ExistsIn(dir_.c_str(), "nothing"));
    // A drawer that does not exist answers like a missing name.
    EXPECT_FALSE(File_ExistsIn((dir_ + "/none").c_str(), "prog"));
}

}  // namespace
