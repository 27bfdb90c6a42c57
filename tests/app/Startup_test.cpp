// Start-up and shut-down: a failure at every step that stops start-up
// leaves nothing running after shut-down and writes no history; a full
// start and shut-down in this process; the real program started headless
// and ended by Ctrl-C (SIGINT) or its IPC port; a command line that does
// not match the template; URL arguments.

#include "app/Startup.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/IPCPort.h"
#include "core/Locale.h"
#include "core/Prefs.h"
#include "core/Timer.h"
#include "core/Toolkit.h"
#include "document/ImgDec.h"
#include "document/PageCommands.h"
#include "include/AppIds.h"
#include "platform/display/Display.h"
#include "platform/dos/DosError.h"
#include "platform/dos/ReadArgs.h"
#include "platform/exec/Task.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIClass.h"
#include "platform/mui/Requester.h"
#include "ui/WindowList.h"

// Exercises start-up in two ways: inside the test's process through App_Init, App_ParseArgs and
// App_Main, and in a child process through start_program and finish_program. The in-process cases
// share process-wide state (the App_ globals, the command line, the environment), so StartupTest
// sets it before a case and resets the fault, the flag and the variables after it. A fault number
// picks the step that fails, App_StartupTrace tells which steps ran, and expect_all_down looks at
// what is left after App_Cleanup. The port cases call wait_for_port before they send, signal or
// start a second program, and finish_program then collects the child's end and its error output.
extern char **environ;

namespace {

// Owns one drawer in /tmp for as long as the object lives. The path is empty when mkdtemp failed,
// so a user checks it before building file names from it.
struct TempDir {
    std::string path;
    TempDir()
    {
        // mkdtemp writes the unique name over the six X characters, so the pattern has to be a
        // writable array and not a literal.
        char dir[] = "/tmp/trevane-startup-test-XXXXXX";
        path = mkdtemp(dir) ? dir : "";
        // The program drawer holds the plug-ins start-up loads.
        if (!path.empty())
            std::filesystem::create_directory_symlink(std::string(TREVANE_BINARY_DIR) + "/Plugins", path + "/Plugins");
    }
    // remove_all deletes the Plugins link itself and does not follow it, so the build's own
    // plug-in drawer stays.
    ~TempDir() { std::filesystem::remove_all(path); }
};

// Everything start-up brings up is down again.
void expect_all_down()
{
    // With the timer closed no tick count can be started, so a refusal here is the sign that it is
    // down.
    uint64_t ticks = 0;
    EXPECT_FALSE(Timer_StartTicks(&ticks));
    EXPECT_FALSE(Locale_IsOpen());
    EXPECT_EQ(Ipc_SignalMask(), 0u);
    EXPECT_EQ(App_Object, nullptr);
    EXPECT_EQ(App_MenuStrip, nullptr);
    EXPECT_EQ(App_NotifyObject, nullptr);
    EXPECT_EQ(App_Options.urlTestFile, 0);
    EXPECT_EQ(Toolkit_Base(), nullptr);
    EXPECT_EQ(ImgDec_Base, nullptr);
    EXPECT_FALSE(Display_IsOpen());
}

// Google Test makes a new fixture for each case, so each gets its own empty home. The drawer is a
// member and therefore outlives TearDown.
struct StartupTest : ::testing::Test {
    TempDir home;
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the case's body from running, so no case starts with an
        // empty home path.
        ASSERT_FALSE(home.path.empty());
        (void)Exec_Init(nullptr);
        setenv("XDG_RUNTIME_DIR", home.path.c_str(), 1);
        setenv("TREVANEDIR", home.path.c_str(), 1);
        std::string config = "CONFIG=" + home.path + "/test.prefs";
        const char *argv[] = {"trevane", "NOSPLASHWIN", config.c_str(), nullptr};
        Dos_SetCommandLine(3, argv);
        // -1 names no step, so nothing fails until a case asks for it. Step numbers start at 0,
        // which is why 0 can't mean "none".
        App_SetStartupFault(-1);
        // These flags are globals of the process and would otherwise carry over from the case
        // before.
        App_StartupComplete = FALSE;
        App_HandedOver = FALSE;
    }
    void TearDown() override
    {
        // TearDown runs after a failed assertion too, so a fault set by a case that stopped
        // halfway can't reach the next one.
        App_SetStartupFault(-1);
        App_StartupComplete = FALSE;
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("TREVANEDIR");
    }
};

TEST_F(StartupTest, FullStartAndCleanShutDown)
{
    ASSERT_TRUE(App_Init());
    // The trace holds one name for each step that succeeded, so equal sizes mean that none failed,
    // not even one whose result is ignored.
    EXPECT_EQ(App_StartupTrace().size(), App_StartupStepCount());
    EXPECT_NE(App_Object, nullptr);
    EXPECT_NE(App_MenuStrip, nullptr);
    EXPECT_NE(App_NotifyObject, nullptr);
    IPTR value = 0;
    GetAttr(MUIA_Application_Title, App_Object, &value);
    EXPECT_STREQ(reinterpret_cast<const char *>(value), "Trevane PPC");
    // Cleared before each GetAttr, so that an attribute that is not answered can't pass with the
    // value read before it.
    value = 0;
    GetAttr(MUIA_Application_Menustrip, App_Object, &value);
    EXPECT_EQ(reinterpret_cast<Object *>(value), App_MenuStrip);
    value = 0;
    GetAttr(MUIA_Application_UsedClasses, App_Object, &value);
    ASSERT_NE(value, 0u);
    EXPECT_STREQ(reinterpret_cast<const char *const *>(value)[0], "Listtree.mcc");
    EXPECT_NE(Ipc_SignalMask(), 0u);
    EXPECT_FALSE(App_Options.showSplash);
    EXPECT_EQ(App_Options.settingsPath, home.path + "/test.prefs");
    // The path is fetched while the port is up and kept, since the same string is needed after
    // shut-down to see that the socket file has gone.
    std::string socket;
    ASSERT_TRUE(Ipc_SocketPath(&socket));
    EXPECT_EQ(access(socket.c_str(), F_OK), 0);
    // "Open new window..." and a page's "Open in new window" each add a window.
    ULONG windows = WindowList_Count();
    // One window comes from the application's method and one from the hook that pages use, hence
    // the count of two more below.
    EXPECT_EQ(DoMethod(App_Object, MM_App_NewWindow), 0u);
    ASSERT_NE(PageCommands_GetHooks()->openWindow, nullptr);
    PageCommands_GetHooks()->openWindow("about:blank", "", 0);
    EXPECT_EQ(WindowList_Count(), windows + 2);
    App_StartupComplete = TRUE;
    App_Cleanup();
    expect_all_down();
    EXPECT_NE(access(socket.c_str(), F_OK), 0);
    // Shut-down twice changes nothing.
    App_Cleanup();
    expect_all_down();
}

// Fault injection: each step that stops start-up fails in turn.
TEST_F(StartupTest, FailureAtEveryStopStepShutsDownWhatStarted)
{
    // Counts the steps really tried, so that a loop that skipped everything can't pass.
    ULONG tried = 0;
    for (ULONG step = 0; step < App_StartupStepCount(); ++step) {
        if (!App_StartupStepStops(step))
            continue;
        SCOPED_TRACE(App_StartupStepName(step));
        ++tried;
        App_SetStartupFault(LONG(step));
        // The program's entry ends with exit code 20 after shutting down.
        std::string config = "CONFIG=" + home.path + "/test.prefs";
        // App_Main takes writable strings, unlike Dos_SetCommandLine, hence the casts and data().
        // The count of 3 leaves out the closing null.
        char *argv[] = {const_cast<char *>("trevane"), const_cast<char *>("NOSPLASHWIN"), config.data(), nullptr};
        EXPECT_EQ(App_Main(3, argv), APP_EXIT_FAILED);
        // Exactly the steps before it ran, in order.
        const std::vector<std::string> &trace = App_StartupTrace();
        // Steps count from 0, so a fault at step 3 leaves exactly the names of steps 0, 1 and 2 in
        // the trace. Being fatal, the size check also guards the indexing below.
        ASSERT_EQ(trace.size(), step);
        for (ULONG i = 0; i < step; ++i)
            EXPECT_EQ(trace[i], App_StartupStepName(i));
        expect_all_down();
        // A start that failed overwrites none of the files kept across runs,
        // and never writes the history. Once the settings and cookies have
        // been read (the image decoder's steps come after), shut-down writes
        // back what was read.
        bool read = false;
        // Looks for Cookies_Load among the steps that ran before the fault. If Cookies_Load is
        // itself the failing step, read stays false and the files must be absent.
        for (ULONG i = 0; i < step; ++i)
            read = read || std::string(App_StartupStepName(i)) == "Cookies_Load";
        // Holds for every failing step, so it stands outside the condition that covers the other
        // files.
        EXPECT_FALSE(std::filesystem::exists(home.path + "/Cache/URL-History.1"));
        if (!read) {
            for (const char *name : {"Cookies.1", "Authcache.1"})
                EXPECT_FALSE(std::filesystem::exists(home.path + "/Cache/" + name)) << name;
            EXPECT_FALSE(std::filesystem::exists(home.path + "/test.prefs"));
        }
        // Clears what shut-down may have written, so the next round starts without settings or
        // cookies. Removing a file that is not there only returns false, so this suits both
        // outcomes.
        std::filesystem::remove(home.path + "/Cache/Cookies.1");
        std::filesystem::remove(home.path + "/Cache/Authcache.1");
        std::filesystem::remove(home.path + "/test.prefs");
    }
    EXPECT_GE(tried, 10u);
    App_SetStartupFault(-1);
    // A full start in the same process after all the failed ones shows that none left something
    // behind that blocks a later start.
    ASSERT_TRUE(App_Init());
    App_Cleanup();
    expect_all_down();
}

// A step whose result is ignored does not stop start-up when it fails.
TEST_F(StartupTest, FailureOfAnIgnoredStepGoesOn)
{
    // The complement of the case above: steps that stop start-up are passed over here. Each round
    // sets a new fault over the last, and TearDown clears the final one.
    for (ULONG step = 0; step < App_StartupStepCount(); ++step) {
        if (App_StartupStepStops(step))
            continue;
        SCOPED_TRACE(App_StartupStepName(step));
        App_SetStartupFault(LONG(step));
        EXPECT_TRUE(App_Init());
        // Only the failed step is absent from the trace; the steps after it still ran.
        EXPECT_EQ(App_StartupTrace().size(), App_StartupStepCount() - 1);
        App_Cleanup();
        expect_all_down();
    }
}

TEST_F(StartupTest, CommandLineFillsTheStartState)
{
    std::string file = home.path + "/page.html";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the arguments are read.
    std::ofstream(file) << "<p>x</p>";
    std::string test = home.path + "/urls.txt";
    std::ofstream(test) << "http://a/\n";
    // Uses PREFS where the other cases use CONFIG; both keywords fill settingsPath.
    std::string config = "PREFS=" + home.path + "/other.prefs";
    std::string urltest = "URLTESTFILE=" + test;
    // Switches and keywords stand between the URLs on purpose: of the eight entries just three are
    // URLs, and they must come out in the order given.
    const char *argv[] = {"trevane", "ICONIFY", file.c_str(), "www.example.org", "MT=text/html",
                          config.c_str(), urltest.c_str(), "ftp://h/p", nullptr};
    Dos_SetCommandLine(8, argv);
    AppOptions options;
    ASSERT_TRUE(App_ParseArgs(&options));
    EXPECT_TRUE(options.startIconified);
    // The splash is on unless NOSPLASHWIN is given, and this command line leaves it out.
    EXPECT_TRUE(options.showSplash);
    EXPECT_EQ(options.settingsPath, home.path + "/other.prefs");
    ASSERT_EQ(options.startURLs.size(), 3u);
    // An argument that names an existing file becomes a file URL with its absolute path. canonical
    // resolves links, so the expected text is right even where /tmp is one.
    EXPECT_EQ(options.startURLs[0], "file://" + std::filesystem::canonical(file).string());
    EXPECT_EQ(options.startURLs[1], "http://www.example.org");
    EXPECT_EQ(options.startURLs[2], "ftp://h/p");
    EXPECT_NE(options.urlTestFile, 0);
    EXPECT_FALSE(options.programPath.empty());
    // A second read starts from nothing: the URLs and switches of the first are gone.
    const char *plain[] = {"trevane", nullptr};
    // The same options object is used again, so values left from the first read would show up
    // below.
    Dos_SetCommandLine(1, plain);
    ASSERT_TRUE(App_ParseArgs(&options));
    EXPECT_TRUE(options.startURLs.empty());
    EXPECT_FALSE(options.startIconified);
    EXPECT_EQ(options.settingsPath, APP_DEFAULT_SETTINGS);
    EXPECT_EQ(options.urlTestFile, 0);
    App_FreeArgs(&options);
    EXPECT_EQ(options.args, nullptr);
}

TEST_F(StartupTest, URLArguments)
{
    std::string drawer = home.path + "/a drawer";
    std::filesystem::create_directory(drawer);
    struct Case {
        std::string argument;
        std::string url;
    } cases[] = {
        // An existing drawer: its absolute path, the blank escaped.
        {drawer, "file://" + std::filesystem::canonical(home.path).string() + "/a%20drawer"},
        {"about:", "about:"},
        {"http://x.example/", "http://x.example/"},
        {"no-such-file.example", "http://no-such-file.example"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(App_URLFromArgument(c.argument), c.url) << c.argument;
}

// A stand-in for an outside class: a plain subclass of Notify.mui.
IPTR pass_on(IClass *cl, Object *obj, Msg msg)
{
    // Hands each message to the superclass, so the class adds no behaviour of its own.
    return DoSuperMethodA(cl, obj, msg);
}

// Passed to MUI_RegisterClass as the function that makes the class; the version and revision are
// given at registration, so one function serves both test classes.
MUI_CustomClass *outside_class()
{
    return MUI_CreateCustomClass(nullptr, reinterpret_cast<CONST_STRPTR>("Notify.mui"), nullptr, 0, pass_on);
}

TEST_F(StartupTest, OutsideClassReportListsEveryRow)
{
    ASSERT_TRUE(App_OpenMUI());
    // Every row of the program's own table is listed, good ones too.
    BOOL good = TRUE;
    // A null table with a count of 0 selects the program's own rows. The value of good is not
    // checked here, as it depends on the classes installed.
    std::string report = App_MUIClassReport(nullptr, 0, &good);
    // rfind from position 0 can match only at the start, so this is a test for a prefix.
    EXPECT_EQ(report.rfind("Some of the required MUI custom classes are missing or too old:", 0), 0u);
    for (const char *name : {"Inkline.mcc", "Inklinescroll.mcc", "SpeedBar.mcc", "SpeedButton.mcc", "TearOffPanel.mcc",
                             "TearOffBay.mcc", "Popplaceholder.mcc"})
        EXPECT_NE(report.find(std::string("\n") + name + ": required v"), std::string::npos) << name;

    // Present, too old by one revision, and missing.
    ASSERT_TRUE(MUI_RegisterClass(reinterpret_cast<CONST_STRPTR>("StartupTestOld.mcc"), 11, 4, outside_class));
    ASSERT_TRUE(MUI_RegisterClass(reinterpret_cast<CONST_STRPTR>("StartupTestGood.mcc"), 28, 0, outside_class));
    // One row for each outcome: 28.0 against 28.0 is enough, 11.4 against the required 11.5 is one
    // revision short, and the third name is never registered.
    const RequiredMUIClass rows[] = {
        {"StartupTestGood.mcc", 28, 0}, {"StartupTestOld.mcc", 11, 5}, {"StartupTestMissing.mcc", 14, 5}};
    report = App_MUIClassReport(rows, 3, &good);
    EXPECT_FALSE(good);
    EXPECT_EQ(report, "Some of the required MUI custom classes are missing or too old:"
                      "\nStartupTestGood.mcc: required v28.0, installed 28.0: Ok"
                      "\nStartupTestOld.mcc: required v11.5, installed 11.4: old - upgrade or reboot?"
                      "\nStartupTestMissing.mcc: required v14.5, installed -: missing");
    // With only the good row the flag must turn from FALSE back to TRUE, so it is set on success
    // as well as on failure.
    report = App_MUIClassReport(rows, 1, &good);
    EXPECT_TRUE(good);
    App_CloseMUI();
}

// The program itself.
struct Program {
    // Stays -1 when the program could not be started, which callers check before they wait for it
    // or signal it.
    pid_t pid = -1;
    // The reading end of the child's error output; finish_program closes it.
    int errorFd = -1;
};

// Starts the built binary with the given arguments and a home of its own, its standard error going
// into a pipe. The other streams are inherited.
Program start_program(const std::vector<std::string> &args, const std::string &home)
{
    std::string binary = std::string(TREVANE_BINARY_DIR) + "/trevane";
    std::vector<std::string> env;
    // Drops the three variables that are set anew below, so that each occurs once and the child
    // can't pick up the test's own value.
    for (char **e = environ; *e; ++e) {
        std::string entry = *e;
        if (entry.rfind("XDG_RUNTIME_DIR=", 0) != 0 && entry.rfind("TREVANEDIR=", 0) != 0 &&
            entry.rfind("TREVANE_DISPLAY=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("XDG_RUNTIME_DIR=" + home);
    env.push_back("TREVANEDIR=" + home);
    env.push_back("TREVANE_DISPLAY=headless");
    // The pointers are taken only when env is complete, because a growing vector moves its strings
    // and would leave earlier pointers dangling. The argument list below is built in the same
    // order for the same reason.
    std::vector<char *> envp;
    for (std::string &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> all = {binary};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    Program program;
    // O_CLOEXEC closes both original ends in the child when it runs the binary. The copy that dup2
    // makes on descriptor 2 does not inherit the flag and stays open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return program;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    // posix_spawn returns an error number and does not promise a usable pid on failure, so the pid
    // is put back to -1.
    if (posix_spawn(&program.pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        program.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its writing end, or reading would never reach the end of the
    // output after the child has gone.
    close(pipeFds[1]);
    program.errorFd = pipeFds[0];
    return program;
}

// Waits (bounded) for the end; answers the exit status, -1 when it did not
// end in time (it is then killed). The error output goes to *errors.
int finish_program(Program &program, std::string *errors)
{
    // Holds the raw status from waitpid, not the exit code, so callers take it apart with
    // WIFEXITED and WEXITSTATUS.
    int status = -1;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string text;
    char buffer[4096];
    for (;;) {
        pollfd p{program.errorFd, POLLIN, 0};
        // Output is read while the child runs, since a full pipe would block it and it would never
        // end. The 100 ms limit lets the loop come round to the checks below when nothing is
        // written.
        if (poll(&p, 1, 100) == 1) {
            ssize_t got = read(program.errorFd, buffer, sizeof buffer);
            if (got > 0)
                text.append(buffer, size_t(got));
        }
        // With WNOHANG the call returns 0 while the child still runs, and its pid once it has
        // ended and been reaped.
        if (waitpid(program.pid, &status, WNOHANG) == program.pid)
            break;
        if (std::chrono::steady_clock::now() > end) {
            kill(program.pid, SIGKILL);
            // SIGKILL can't be caught, so this wait ends soon; it reaps the child, which would
            // otherwise stay a zombie.
            waitpid(program.pid, &status, 0);
            // The low seven bits of -1 are all set, so WIFEXITED is false and the callers'
            // assertion fails with the error text.
            status = -1;
            break;
        }
    }
    ssize_t got;
    // Fetches what the child wrote between the last read and its end; read returns 0 once the pipe
    // is empty and no writer is left.
    while ((got = read(program.errorFd, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(got));
    close(program.errorFd);
    *errors = text;
    return status;
}

bool wait_for_port(const std::string &home)
{
    // Built by hand from the child's home, because XDG_RUNTIME_DIR in the test's own process does
    // not point there.
    std::string socket = home + "/trevane/webbrowser_ipc";
    // 600 tries 50 ms apart give the program about 30 seconds to bring its port up.
    for (int i = 0; i < 600; ++i) {
        if (access(socket.c_str(), F_OK) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(Program, StartsHeadlessServesItsPortAndEndsCleanlyOnCtrlC)
{
    TempDir home;
    Program program = start_program({"NOSPLASHWIN", "CONFIG=" + home.path + "/t.prefs"}, home.path);
    ASSERT_GT(program.pid, 0);
    ASSERT_TRUE(wait_for_port(home.path));
    // Ipc_Send runs in the test's process and finds the socket through this variable, so it must
    // name the child's home for the length of the call.
    setenv("XDG_RUNTIME_DIR", home.path.c_str(), 1);
    EXPECT_EQ(Ipc_Send(reinterpret_cast<CONST_STRPTR>("http://a.example/"), IPC_FLAG_NEWWINDOW, 10000), IPC_SEND_OK);
    unsetenv("XDG_RUNTIME_DIR");
    kill(program.pid, SIGINT);
    std::string errors;
    int status = finish_program(program, &errors);
    ASSERT_TRUE(WIFEXITED(status)) << errors;
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
    // A leak report is written to standard error, so in a build with that checker the captured
    // text would show it.
    EXPECT_EQ(errors.find("LeakSanitizer"), std::string::npos) << errors;
    // The port is gone with the program.
    EXPECT_FALSE(std::filesystem::exists(home.path + "/trevane/webbrowser_ipc"));
}

TEST(Program, SecondStartHandsOverAndEndsQuietly)
{
    TempDir home;
    Program first = start_program({"NOSPLASHWIN", "CONFIG=" + home.path + "/t.prefs"}, home.path);
    ASSERT_GT(first.pid, 0);
    ASSERT_TRUE(wait_for_port(home.path));
    // Same home, so same socket path: that is how the second program finds the first.
    Program second = start_program({"NOSPLASHWIN", "CONFIG=" + home.path + "/t.prefs"}, home.path);
    std::string errors;
    // The second is waited for while the first still runs; it has to end by itself, as no signal
    // is sent to it.
    int status = finish_program(second, &errors);
    ASSERT_TRUE(WIFEXITED(status)) << errors;
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
    // The first keeps its port.
    EXPECT_TRUE(std::filesystem::exists(home.path + "/trevane/webbrowser_ipc"));
    // Ends the first with SIGTERM where the case above uses SIGINT, so both signals are shown to
    // lead to exit code 0.
    kill(first.pid, SIGTERM);
    status = finish_program(first, &errors);
    ASSERT_TRUE(WIFEXITED(status)) << errors;
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
}

TEST(Program, CommandLineThatDoesNotMatchPrintsTheFaultAndExits20)
{
    // Both command lines end in a keyword that needs a value and has none, once after a valid
    // switch and once alone.
    struct Case {
        std::vector<std::string> args;
        LONG error;
    } cases[] = {
        {{"NOSPLASHWIN", "CONFIG"}, ERROR_KEY_NEEDS_ARG},
        {{"URLTESTFILE"}, ERROR_KEY_NEEDS_ARG},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.back());
        TempDir home;
        Program program = start_program(c.args, home.path);
        ASSERT_GT(program.pid, 0);
        std::string errors;
        int status = finish_program(program, &errors);
        ASSERT_TRUE(WIFEXITED(status)) << errors;
        EXPECT_EQ(WEXITSTATUS(status), 20) << errors;
        char fault[256];
        // The expected text is made by the same Fault call with the program's title as its header,
        // so the test does not hold a copy of the message. A length of 0 would mean no text to
        // look for.
        ASSERT_GT(Fault(c.error, reinterpret_cast<CONST_STRPTR>("Trevane PPC"), reinterpret_cast<STRPTR>(fault),
                        sizeof fault),
                  0);
        // The newline belongs to the search, so the fault text must end its line.
        EXPECT_NE(errors.find(std::string(fault) + "\n"), std::string::npos) << errors;
    }
}

}  // namespace
