/*
 * Starts real child processes through Dos_RunArgv, Dos_StartArgv, SystemTagList and Execute, then
 * checks which arguments reach them and which exit code or error comes back. Where output matters,
 * a child writes to a file in the test directory and contents reads it back once the child has
 * ended. Dos_SplitCommandLine is checked alone first, then through SystemTagList with a whole
 * command line.
 */
#include "platform/dos/Run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "DosTestDir.h"
#include "platform/dos/DosError.h"
#include "platform/dos/File.h"
#include "platform/dos/Lock.h"

namespace {

// Gives the file's bytes unchanged. A file that cannot be opened yields "<missing>", so it differs
// from an empty one; the polling loop further down relies on that.
std::string contents(const std::string &path)
{
    std::string out;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return "<missing>";
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, n);
    fclose(f);
    return out;
}

const char *const PRINTF = "/usr/bin/printf";

class RunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test starts without its
        // directory or programs.
        ASSERT_TRUE(dir.ok());
        ASSERT_EQ(access(PRINTF, X_OK), 0) << "coreutils' printf is needed (scripts/packages/dos.txt)";
        ASSERT_EQ(access("/bin/sh", X_OK), 0);
    }
    DosTestDir dir;
};

// Arguments a shell would take apart or expand arrive as they are.
TEST_F(RunTest, ArgumentsReachTheProgramUnchanged)
{
    // Run by a shell, the touch would leave the file "hacked" behind. The empty string has to
    // arrive as an argument of its own and prints as "[]".
    std::vector<std::string> args = {"a b", "\"quoted\"", "'single'", "; touch " + (dir / "hacked"),
                                     "$(id)", "`id`", "*", "$HOME", "a|b", "x > y", "", "tab\there"};
    // printf gets a backslash and an n and makes the newline itself. It reuses the format for each
    // remaining argument, so twelve arguments give twelve lines.
    std::vector<std::string> argv = {PRINTF, "[%s]\\n"};
    argv.insert(argv.end(), args.begin(), args.end());
    DosRunOptions options;
    std::string out = dir / "out";
    // Only the pointer is stored here, so the string must stay alive and unchanged until the run
    // is over.
    options.outputPath = out.c_str();
    ASSERT_EQ(Dos_RunArgv(argv, options), 0);
    std::string expect;
    for (const std::string &a : args)
        expect += "[" + a + "]\n";
    EXPECT_EQ(contents(out), expect);
    EXPECT_NE(access((dir / "hacked").c_str(), F_OK), 0);
}

TEST_F(RunTest, CommandLinesAreSplitNotInterpreted)
{
    // Inside quotes * is the escape character: *" gives a quote and ** a single star, so "*"q*"
    // **" becomes the one word "q" * with its quotes. A newline ends the command, "" is an empty
    // word, and an empty line succeeds with no words.
    struct {
        const char *line;
        std::vector<std::string> words;
    } lines[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"  prog   \"a b\"  c ", {"prog", "a b", "c"}},
        {"prog \"*\"q*\" **\"", {"prog", "\"q\" *"}},
        {"prog ; rm -rf x", {"prog", ";", "rm", "-rf", "x"}},
        {"prog $(id) `id` >out", {"prog", "$(id)", "`id`", ">out"}},
        {"prog a\nsecond line", {"prog", "a"}},
        {"prog \"\"", {"prog", ""}},
        {"", {}},
    };
    for (const auto &l : lines) {
        std::vector<std::string> words;
        ASSERT_TRUE(Dos_SplitCommandLine(l.line, words)) << l.line;
        EXPECT_EQ(words, l.words) << l.line;
    }
    std::vector<std::string> words;
    EXPECT_FALSE(Dos_SplitCommandLine("prog \"open", words));
    EXPECT_EQ(IoErr(), ERROR_UNMATCHED_QUOTES);

    std::string out = dir / "line";
    BPTR file = Open(out.c_str(), MODE_NEWFILE);
    ASSERT_TRUE(file);
    // Within the quotes *n becomes a real newline before printf sees it, while the bare * stays a
    // star. The operators are plain words, so printf gets six arguments and prints six lines.
    std::string command = std::string(PRINTF) + " \"[%s]*n\" \"a; b\" $(id) * && | \"*\"x*\"\"";
    TagItem tags[] = {{SYS_Output, static_cast<IPTR>(file)}, {TAG_DONE, 0}};
    EXPECT_EQ(SystemTagList(command.c_str(), tags), 0);
    // The handle still belongs to the test after the run, and is closed before the file is read.
    Close(file);
    EXPECT_EQ(contents(out), "[a; b]\n[$(id)]\n[*]\n[&&]\n[|]\n[\"x\"]\n");
}

TEST_F(RunTest, ExitCodesAndFailuresToStart)
{
    DosRunOptions options;
    EXPECT_EQ(Dos_RunArgv(std::vector<std::string>{"/bin/sh", "-c", "exit 7"}, options), 7);
    EXPECT_EQ(Dos_RunArgv(std::vector<std::string>{"true"}, options), 0);   // found in $PATH
    // Death by a signal is reported as 128 plus the signal number, here 143, as shells do.
    EXPECT_EQ(Dos_RunArgv(std::vector<std::string>{"/bin/sh", "-c", "kill -TERM $$"}, options), 128 + 15);
    // -1 means that no program was started; IoErr then tells why.
    EXPECT_EQ(Dos_RunArgv(std::vector<std::string>{"/no/such/program"}, options), -1);
    EXPECT_EQ(IoErr(), ERROR_OBJECT_NOT_FOUND);
    EXPECT_EQ(Dos_RunArgv(std::vector<std::string>{"no-such-program-anywhere"}, options), -1);
    // A directory exists but cannot be run, hence a different error from that of a missing file.
    EXPECT_EQ(Dos_RunArgv(std::vector<std::string>{dir.path()}, options), -1);
    EXPECT_EQ(IoErr(), ERROR_FILE_NOT_OBJECT);
    EXPECT_EQ(Dos_RunArgv(std::vector<std::string>{"NoSuchAssign:prog"}, options), -1);
    EXPECT_EQ(Dos_RunArgv(std::vector<std::string>{}, options), -1);
    EXPECT_EQ(SystemTagList("", nullptr), -1);
    EXPECT_EQ(SystemTagList("/bin/sh -c \"exit 3\"", nullptr), 3);
    // Execute returns success, not the exit code: 0 becomes true and 1 false.
    EXPECT_TRUE(Execute("/bin/sh -c \"exit 0\"", 0, 0));
    EXPECT_FALSE(Execute("/bin/sh -c \"exit 1\"", 0, 0));
    // This form takes a bare array without a length, so the nullptr has to end it.
    const char *argv[] = {"/bin/sh", "-c", "exit 5", nullptr};
    EXPECT_EQ(Dos_RunArgv(argv, options), 5);
}

TEST_F(RunTest, RedirectionAndDirectory)
{
    std::string in = dir / "in", out = dir / "out";
    FILE *f = fopen(in.c_str(), "w");
    fputs("from the input file\n", f);
    fclose(f);
    DosRunOptions options;
    options.inputPath = in.c_str();
    options.outputPath = out.c_str();
    ASSERT_EQ(Dos_RunArgv(std::vector<std::string>{"/bin/sh", "-c", "cat; pwd"}, options), 0);
    char real[4096];
    ASSERT_TRUE(realpath(dir.path().c_str(), real));
    // getcwd leaves the rest of the 4096 bytes zero; the c_str() below cuts the string there, or
    // the padding would spoil the comparison.
    std::string cwd(4096, 0);
    ASSERT_TRUE(getcwd(cwd.data(), cwd.size()));
    EXPECT_EQ(contents(out), "from the input file\n" + std::string(cwd.c_str()) + "\n");

    // The options are used again with appending on, so the first run's two lines must still stand
    // before the new ones. The error line lands in the same file.
    options.currentDir = dir.path().c_str();
    options.appendOutput = true;
    options.errorToOutput = true;
    ASSERT_EQ(Dos_RunArgv(std::vector<std::string>{"/bin/sh", "-c", "pwd; echo err >&2"}, options), 0);
    EXPECT_EQ(contents(out), "from the input file\n" + std::string(cwd.c_str()) + "\n" + real + "\nerr\n");

    // Without a directory the child starts in the calling thread's CurrentDir.
    BPTR lock = Lock(dir.path().c_str(), SHARED_LOCK);
    BPTR old = CurrentDir(lock);
    DosRunOptions plain;
    std::string where = dir / "where";
    plain.outputPath = where.c_str();
    ASSERT_EQ(Dos_RunArgv(std::vector<std::string>{"/bin/pwd"}, plain), 0);
    // CurrentDir(old) hands back the test's lock, which is then freed. Without this, later tests
    // in this thread would start in the test directory.
    UnLock(CurrentDir(old));
    EXPECT_EQ(contents(where), std::string(real) + "\n");

    // Handles: bytes written before the child are kept in order.
    std::string shared = dir / "shared";
    BPTR file = Open(shared.c_str(), MODE_NEWFILE);
    FPuts(file, "before\n");
    DosRunOptions handles;
    handles.output = file;
    // With null input cat meets the end of file at once and adds nothing, instead of waiting on
    // the test's own input.
    handles.nullInput = true;
    ASSERT_EQ(Dos_RunArgv(std::vector<std::string>{"/bin/sh", "-c", "echo child; cat"}, handles), 0);
    // Moving to the end puts "after" behind the child's line, wherever the handle's position
    // stood.
    Seek(file, 0, OFFSET_END);
    FPuts(file, "after\n");
    Close(file);
    EXPECT_EQ(contents(shared), "before\nchild\nafter\n");
}

TEST_F(RunTest, AsynchronousChildrenComplete)
{
    std::string out = dir / "async";
    DosRunOptions options;
    options.outputPath = out.c_str();
    options.nullInput = true;
    // With null input read fails and leaves line empty; unquoted, it vanishes, so echo prints
    // "got" without a trailing space.
    DosChild *child = Dos_StartArgv({"/bin/sh", "-c", "read line; echo got $line; exit 4"}, options);
    ASSERT_TRUE(child);
    EXPECT_GT(Dos_ChildPid(child), 0);
    EXPECT_EQ(Dos_WaitChild(child), 4);
    EXPECT_EQ(contents(out), "got\n");
    // A value no check below expects, so a poll that never sees the end cannot pass for exit code
    // 9.
    LONG status = -2;

    DosRunOptions quick;
    quick.nullInput = true;
    DosChild *sleeper = Dos_StartArgv({"/bin/sh", "-c", "exit 9"}, quick);
    ASSERT_TRUE(sleeper);
    int polls = 0;
    // Gives up after 500 pauses of 10 ms, about five seconds.
    while (!Dos_ChildDone(sleeper, &status) && polls++ < 500)
        usleep(10000);
    EXPECT_EQ(status, 9);
    // Learning the exit code from Dos_ChildDone does not use it up; waiting afterwards must return
    // it again.
    EXPECT_EQ(Dos_WaitChild(sleeper), 9);

    // A detached child is reaped by itself; SystemTagList's asynchronous form.
    std::string flag = dir / "flag";
    std::string command = "/bin/sh -c \"echo done > " + flag + "\"";
    TagItem tags[] = {{SYS_Asynch, 1}, {SYS_NullIO, 1}, {TAG_DONE, 0}};
    EXPECT_EQ(SystemTagList(command.c_str(), tags), 0);
    // The call may return before the child has written, so the file is polled; it may be missing
    // or still empty on the first looks.
    for (int i = 0; i < 500 && contents(flag) != "done\n"; ++i)
        usleep(10000);
    EXPECT_EQ(contents(flag), "done\n");
}

}  // namespace
