// The main loop on a headless application: IPC messages served in one
// turn, the quit id and Ctrl-C, the history flush id, the URL test mode
// and the internal-error report.

#include "app/MainLoop.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/IPCPort.h"
#include "app/Startup.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "core/PrefsDefaults.h"
#include "core/PrefsHooks.h"
#include "include/PrefIds.h"
#include "net/AuthCache.h"
#include "net/URLHistory.h"
#include "platform/base/Hook.h"
#include "platform/display/Display.h"
#include "platform/dos/File.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIClass.h"
#include "platform/mui/NotifyClass.h"
#include "platform/mui/Requester.h"
#include "ui/AppClass.h"
#include "ui/CookieBrowserClass.h"
#include "ui/MainMenuTable.h"
#include "ui/PasswordManagerClass.h"
#include "tests/platform/exec/ExecTestSupport.h"
#include "ui/PrefsMenu.h"

namespace {

// Runs the main loop in controlled steps on a headless display. Tests create work through IPC
// clients, signals, return ids and queued calls, then run one turn or the whole loop, or call the
// function that serves a return id directly, and look at the effects. record_url takes the place
// of opening a URL and fills g_opened; it also looks at the sending clients to learn whether the
// reply was there first. Requesters get scripted answers, which must be in place before the call
// that opens them. App_Object, App_Options and the installed handlers are global, so what TearDown
// does not reset the tests restore themselves.
struct Opened {
    std::string url;
    bool newWindow;
    bool answeredFirst;
};
std::vector<Opened> g_opened;
std::vector<int> g_clients;  // the senders, to see that each was answered first

void record_url(CONST_STRPTR url, BOOL newWindow)
{
    bool answered = false;
    // Messages are served in arrival order, so the number of URLs recorded so far is also the
    // index of the current sender: with one recorded, the next belongs to g_clients[1]. Tests
    // without clients skip this and record false.
    if (g_opened.size() < g_clients.size()) {
        pollfd p{g_clients[g_opened.size()], POLLIN, 0};
        // A timeout of 0 looks without waiting, so this captures the state of the connection at
        // the moment the handler runs.
        answered = poll(&p, 1, 0) == 1;
    }
    g_opened.push_back({reinterpret_cast<const char *>(url), newWindow != 0, answered});
}

// Uses the program's own App_ServeIpcMessage as IPC handler, so a message passes through the real
// path and ends in record_url. SetUp also clears the break signals, which belong to the task and
// would otherwise carry over from one test to the next.
struct MainLoopTest : ::testing::Test {
    std::string runtime;
    void SetUp() override
    {
        (void)Exec_Init(nullptr);
        char dir[] = "/tmp/trevane-loop-test-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        runtime = dir;
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ASSERT_TRUE(Intuition_Open(DisplayBackendKind::Headless));
        ASSERT_NE(MethodQueue_Init(), nullptr);
        App_Object = MUI_NewObject(reinterpret_cast<CONST_STRPTR>("Application.mui"), TAG_DONE);
        ASSERT_NE(App_Object, nullptr);
        g_opened.clear();
        g_clients.clear();
        App_SetURLHandler(record_url);
        Ipc_SetHandler(App_ServeIpcMessage);
        (void)SetSignal(0, SIGBREAKF_ALL);
    }
    void TearDown() override
    {
        for (int fd : g_clients)
            close(fd);
        Ipc_Close();
        App_SetURLHandler(nullptr);
        // A failed assertion in the URL test cases can leave the file open. A nonzero handle means
        // test mode is on, so it is set to 0 for the next test.
        if (App_Options.urlTestFile) {
            Close(App_Options.urlTestFile);
            App_Options.urlTestFile = 0;
        }
        // The queue goes before the application object, which queued calls name as their target;
        // the display goes last.
        MethodQueue_Exit();
        MUI_DisposeObject(App_Object);
        App_Object = nullptr;
        Intuition_Close();
        std::filesystem::remove_all(runtime);
        unsetenv("XDG_RUNTIME_DIR");
    }
    // Leaves a complete, unserved message at the port and keeps the connection open in g_clients,
    // where record_url looks for the reply and TearDown closes it. A failed ASSERT here leaves
    // only this method, not the calling test.
    void send_waiting(const char *url, ULONG flags)
    {
        std::string path;
        ASSERT_TRUE(Ipc_SocketPath(&path));
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        std::string bytes = Ipc_EncodeMessage(reinterpret_cast<CONST_STRPTR>(url), flags);
        ASSERT_EQ(send(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
        g_clients.push_back(fd);
    }
};

TEST_F(MainLoopTest, TwoWaitingIpcMessagesAreServedInOrderInOneTurn)
{
    ASSERT_TRUE(Ipc_Open());
    send_waiting("http://one.example/", 0);
    send_waiting("http://two.example/", IPC_FLAG_NEWWINDOW);
    MainLoopState state;
    // The turn must empty the port: if it took one message at a time, g_opened would hold 1 entry
    // here and not 2.
    EXPECT_TRUE(App_MainLoopTurn(&state));
    ASSERT_EQ(g_opened.size(), 2u);
    EXPECT_EQ(g_opened[0].url, "http://one.example/");
    EXPECT_FALSE(g_opened[0].newWindow);
    EXPECT_TRUE(g_opened[0].answeredFirst);
    EXPECT_EQ(g_opened[1].url, "http://two.example/");
    EXPECT_TRUE(g_opened[1].newWindow);
    EXPECT_TRUE(g_opened[1].answeredFirst);
}

TEST_F(MainLoopTest, AnIpcMessageWithoutURLAsksForTheEmptyURL)
{
    ASSERT_TRUE(Ipc_Open());
    // The handler must receive an empty string and not a null pointer, as record_url builds a
    // std::string from what it is given.
    send_waiting(nullptr, 0);
    MainLoopState state;
    EXPECT_TRUE(App_MainLoopTurn(&state));
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened[0].url, "");
    EXPECT_FALSE(g_opened[0].newWindow);
}

TEST_F(MainLoopTest, QuitIdEndsTheTurnAtOnceAndCtrlCEndsTheLoop)
{
    MainLoopState state;
    (void)DoMethod(App_Object, MUIM_Application_ReturnID, MUIV_Application_ReturnID_Quit);
    // The quit id shows in two ways, as the false result and in state.quit.
    EXPECT_FALSE(App_MainLoopTurn(&state));
    EXPECT_TRUE(state.quit);

    // Ctrl-C from another source (the break handler) ends the loop after
    // the current turn, and the loop takes the signal.
    Signal(FindTask(nullptr), SIGBREAKF_CTRL_C);
    App_MainLoop();
    // SetSignal with a mask of 0 changes nothing and returns the current signals, so this only
    // reads them.
    EXPECT_EQ(SetSignal(0, 0) & SIGBREAKF_CTRL_C, 0u);
}

TEST_F(MainLoopTest, CtrlFLeavesTheIconifiedState)
{
    SetAttrs(App_Object, MUIA_Application_Iconified, TRUE, TAG_DONE);
    Signal(FindTask(nullptr), SIGBREAKF_CTRL_F);
    MainLoopState state;
    // Starts at 1 so that at least one turn runs. The signal may need several turns to take
    // effect, so up to five are allowed, and the loop stops at the first that reads 0.
    IPTR iconified = 1;
    for (int turn = 0; turn < 5 && iconified; ++turn) {
        EXPECT_TRUE(App_MainLoopTurn(&state));
        GetAttr(MUIA_Application_Iconified, App_Object, &iconified);
    }
    EXPECT_EQ(iconified, 0u);
}

// Another task queues a call and sends Ctrl-E: the sleeping loop wakes and
// runs it (here: the quit id, so the loop then ends).
TEST_F(MainLoopTest, CallQueuedByAnotherTaskWakesTheLoop)
{
    // The call goes out once the loop sleeps, so only the wake-up can end it.
    pid_t loop = gettid();
    std::atomic<bool> pushed{false};
    std::thread other([loop, &pushed] {
        // EXPECT and not ASSERT: the push must follow even if the wait fails, as nothing else
        // would end App_MainLoop.
        EXPECT_TRUE(exectest::WhenAsleep(loop));
        // Set before the push, which may end the loop at once; set afterwards, it could still be
        // false when the main thread checks it.
        pushed = true;
        MethodQueue_Push(App_Object, 2, MUIM_Application_ReturnID, MUIV_Application_ReturnID_Quit);
    });
    App_MainLoop();
    EXPECT_TRUE(pushed.load());
    other.join();
}

TEST_F(MainLoopTest, WithoutApplicationTheLoopDoesNotRun)
{
    // Put back at the end, because TearDown disposes of the object through App_Object.
    Object *app = App_Object;
    App_Object = nullptr;
    MainLoopState state;
    EXPECT_FALSE(App_MainLoopTurn(&state));
    App_MainLoop();
    App_Object = app;
}

TEST_F(MainLoopTest, HistoryFlushAsksFirstAndCancelKeepsTheHistory)
{
    (void)URLHistory_LoadFile(reinterpret_cast<CONST_STRPTR>((runtime + "/none").c_str()), 0, 30);
    ASSERT_TRUE(URLHistory_Add(reinterpret_cast<CONST_STRPTR>("http://kept.example/")));
    // The history file named above does not exist in the new directory, so the history starts
    // empty and the 1 is the entry just added.
    ASSERT_EQ(URLHistory_Count(), 1u);

    MUI_ScriptRequestAnswer(0);  // Cancel, the default
    App_ServeReturnID(MAINMENU_ID_FLUSHHISTORY);
    EXPECT_EQ(URLHistory_Count(), 1u);
    EXPECT_NE(std::strstr(reinterpret_cast<const char *>(MUI_LastRequestGadgets()), "_Flush"), nullptr);

    // Both answers are queued in advance, since App_ServeReturnID opens the question and the note
    // before it returns. They are used up in that order.
    MUI_ScriptRequestAnswer(1);  // Flush
    MUI_ScriptRequestAnswer(1);  // Ok on the note that follows
    App_ServeReturnID(MAINMENU_ID_FLUSHHISTORY);
    EXPECT_EQ(URLHistory_Count(), 0u);
    EXPECT_STREQ(reinterpret_cast<const char *>(MUI_LastRequestText()), "History of followed hyperlinks flushed.");
    URLHistory_Free();
}

// The decoder's flush itself is tested with the decoder (ImgDec_test).
TEST_F(MainLoopTest, ImageFlushEndsWithItsNote)
{
    MUI_ScriptRequestAnswer(1);
    App_ServeReturnID(MAINMENU_ID_FLUSHIMAGES);
    EXPECT_STREQ(reinterpret_cast<const char *>(MUI_LastRequestText()), "Images flushed from the memory.");
}

// The settings requesters: a scripted file requester answers.
std::string g_chosenDrawer;  // empty: the requester is cancelled
std::string g_chosenFile;
std::vector<std::string> g_requestTitles;
int g_iconifySets = 0;

// Fills the caller's two buffers from g_chosenDrawer and g_chosenFile; snprintf cuts to the given
// size and terminates. The title is recorded before the cancel check, so cancelled requesters are
// counted as well.
LONG scripted_requester(const GUIFileRequestSpec *spec, STRPTR drawer, ULONG drawerSize, STRPTR file, ULONG fileSize)
{
    g_requestTitles.push_back(reinterpret_cast<const char *>(spec->title));
    if (g_chosenDrawer.empty())
        return GUI_FILEREQ_CANCEL;
    std::snprintf(reinterpret_cast<char *>(drawer), drawerSize, "%s", g_chosenDrawer.c_str());
    std::snprintf(reinterpret_cast<char *>(file), fileSize, "%s", g_chosenFile.c_str());
    return GUI_FILEREQ_CHOSEN;
}

// Runs through a notification whenever the iconified attribute is set, so iconifying and coming
// back count as 2.
IPTR count_iconify(Hook *, APTR, APTR)
{
    ++g_iconifySets;
    return 0;
}
// The notification keeps the address of this hook for as long as the application object lives, so
// it must not be a local variable of the test.
Hook g_iconifyHook{count_iconify, nullptr};

TEST_F(MainLoopTest, SettingsRequestersLoadAndSaveAsChosen)
{
    ASSERT_NE(Prefs_Init(), nullptr);
    (void)Prefs_InitDefaults();
    GUI_SetFileRequester(scripted_requester);
    (void)DoMethod(App_Object, MUIM_Notify, MUIA_Application_Iconified, MUIV_EveryTime, MUIV_Notify_Self, 2,
                   MUIM_CallHook, &g_iconifyHook);
    g_iconifySets = 0;
    g_requestTitles.clear();
    std::string saved = runtime + "/saved.prefs";
    App_Options.settingsPath = runtime + "/start.prefs";
    // As at start-up: the settings file is read (here: found missing) first.
    (void)Prefs_LoadAndApply(reinterpret_cast<CONST_STRPTR>(App_Options.settingsPath.c_str()));

    // Cancelled: nothing changes, the application is not iconified.
    g_chosenDrawer.clear();
    App_ServeReturnID(MAINMENU_ID_LOADSETTINGS);
    App_ServeReturnID(MAINMENU_ID_SAVESETTINGSAS);
    EXPECT_EQ(g_iconifySets, 0);
    EXPECT_EQ(App_Options.settingsPath, runtime + "/start.prefs");
    EXPECT_FALSE(std::filesystem::exists(saved));
    // Shows that both requesters really opened, so the unchanged settings come from the cancel and
    // not from ids that did nothing.
    ASSERT_EQ(g_requestTitles.size(), 2u);
    EXPECT_EQ(g_requestTitles[0], "Load Configuration...");
    EXPECT_EQ(g_requestTitles[1], "Save Configuration...");

    // Save as: the file is written and becomes the settings path.
    ASSERT_TRUE(Prefs_SetString(PREF_HOME_URL, reinterpret_cast<CONST_STRPTR>("http://saved.example/")));
    g_chosenDrawer = runtime;
    g_chosenFile = "saved.prefs";
    App_ServeReturnID(MAINMENU_ID_SAVESETTINGSAS);
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(App_Options.settingsPath, saved);

    // Load: the chosen file applies, under iconify; the path stays.
    App_Options.settingsPath = runtime + "/start.prefs";
    // Changes the value in memory only, so reading the saved URL afterwards proves that it came
    // from the file.
    ASSERT_TRUE(Prefs_SetString(PREF_HOME_URL, reinterpret_cast<CONST_STRPTR>("http://changed.example/")));
    App_ServeReturnID(MAINMENU_ID_LOADSETTINGS);
    EXPECT_STREQ(reinterpret_cast<const char *>(Prefs_GetString(PREF_HOME_URL, nullptr)), "http://saved.example/");
    EXPECT_EQ(App_Options.settingsPath, runtime + "/start.prefs");
    // One set for iconifying before the load and one for coming back after it.
    EXPECT_EQ(g_iconifySets, 2);
    IPTR iconified = 1;
    GetAttr(MUIA_Application_Iconified, App_Object, &iconified);
    EXPECT_EQ(iconified, 0u);

    // TearDown knows nothing of the requester function, the preferences or the settings path, so
    // they are reset here.
    GUI_SetFileRequester(nullptr);
    Prefs_Cleanup();
    App_Options.settingsPath = APP_DEFAULT_SETTINGS;
}

// The URL test mode: fixtures of tests/fixtures/startup, stepped with a
// given clock.
struct UrlTestCase {
    const char *fixture;
    std::vector<std::pair<int64_t, const char *>> steps;  // time, URL expected (NULL: none)
    bool endsOpen;                                        // still in test mode afterwards
};

TEST_F(MainLoopTest, UrlTestFileCases)
{
    // Traced for the first file: 1000 opens a, 1029 is 29 s later and opens nothing, 1030 reaches
    // the 30 s and opens b, 1060 opens c, and 1090 finds the end and opens a again.
    const UrlTestCase cases[] = {
        // Comment and empty line skipped, line cut at the blank; 30 s apart;
        // at the end the file starts again.
        {"urltest_comment_first.txt",
         {{1000, "http://a.example/"}, {1029, nullptr}, {1030, "http://b.example/x"}, {1060, "http://c.example/"},
          {1090, "http://a.example/"}},
         true},
        // Only comments and empty lines: one pass, then test mode ends.
        {"urltest_no_url.txt", {{1000, nullptr}, {1030, nullptr}}, false},
        {"urltest_empty.txt", {{1000, nullptr}}, false},
    };
    for (const UrlTestCase &c : cases) {
        SCOPED_TRACE(c.fixture);
        std::string path = std::string(TREVANE_FIXTURES) + "/startup/" + c.fixture;
        App_Options.urlTestFile = Open(reinterpret_cast<CONST_STRPTR>(path.c_str()), MODE_OLDFILE);
        ASSERT_NE(App_Options.urlTestFile, 0);
        // Every case starts at 1000, earlier than the 1090 at which the first one ends, so the
        // time remembered from the previous case has to be dropped.
        UrlTest_Reset();
        for (const auto &[now, expected] : c.steps) {
            // Emptied for each step, so a size of 1 means that the URL was opened by this step.
            g_opened.clear();
            UrlTest_StepAt(now);
            if (expected) {
                ASSERT_EQ(g_opened.size(), 1u) << "at " << now;
                EXPECT_EQ(g_opened[0].url, expected);
                EXPECT_FALSE(g_opened[0].newWindow);
            } else {
                EXPECT_TRUE(g_opened.empty()) << "at " << now;
            }
        }
        // The handle doubles as the mode flag: test mode has ended when the step has set it to 0.
        EXPECT_EQ(App_Options.urlTestFile != 0, c.endsOpen);
        if (App_Options.urlTestFile) {
            Close(App_Options.urlTestFile);
            App_Options.urlTestFile = 0;
        }
    }
}

TEST_F(MainLoopTest, TheCookieAndPasswordMenuIdsOpenTheirWindowsOnce)
{
    // The tool windows are remembered by the program's application class.
    MUI_DisposeObject(App_Object);
    // The plain Application.mui object of SetUp cannot remember tool windows, so an object of this
    // class replaces it for the test.
    ASSERT_TRUE(App_CreateClass());
    App_Object = NewObject(App_GetClass()->mcc_Class, nullptr, TAG_DONE);
    ASSERT_NE(App_Object, nullptr);
    ASSERT_NE(Prefs_Init(), nullptr);
    AuthCache_Init();
    ASSERT_TRUE(CookieBrowser_Install());
    ASSERT_TRUE(PasswordManager_Install());
    // The second round must find the windows of the first; if it made new ones, the count below
    // would be 4 and not 2.
    for (int round = 0; round < 2; round++) {
        App_ServeReturnID(MAINMENU_ID_COOKIEBROWSER);
        App_ServeReturnID(MAINMENU_ID_PASSWORDMANAGER);
    }
    Object *cookies = CookieBrowser_Window();
    Object *passwords = PasswordManager_Window();
    ASSERT_NE(cookies, nullptr);
    ASSERT_NE(passwords, nullptr);
    EXPECT_NE(GUI_GetAttr(cookies, MUIA_Window_Open), 0u);
    EXPECT_NE(GUI_GetAttr(passwords, MUIA_Window_Open), 0u);
    ULONG windows = 0;
    auto *list = reinterpret_cast<MinList *>(GUI_GetAttr(App_Object, MUIA_Application_WindowList));
    // NextObject moves state forward itself and returns null at the end of the list, so the loop
    // needs no step of its own.
    for (APTR state = list->mlh_Head; NextObject(&state);)
        windows++;
    EXPECT_EQ(windows, 2u);
    MUI_DisposeObject(App_Object);  // the windows with it
    // TearDown still expects an application object, while App_DeleteClass below needs the last
    // object of its class to be gone, so a plain one takes over.
    App_Object = MUI_NewObject(reinterpret_cast<CONST_STRPTR>("Application.mui"), TAG_DONE);
    EXPECT_EQ(CookieBrowser_Window(), nullptr);
    // Makers and hooks are cleared before the classes go, so that nothing can call into a deleted
    // class.
    App_SetWindowMaker(APP_WINDOW_COOKIES, nullptr);
    App_SetWindowMaker(APP_WINDOW_PASSWORDS, nullptr);
    AuthCache_SetAddedHook(nullptr);
    Prefs_SetHooks(nullptr);
    CookieBrowser_DeleteClass();
    PasswordManager_DeleteClass();
    App_DeleteClass();
    Prefs_Cleanup();
}

TEST_F(MainLoopTest, BeepReachesTheDisplay)
{
    // Only the difference is checked, because the counter may already hold beeps from earlier
    // tests.
    ULONG before = Display_BeepCount();
    App_Beep();
    EXPECT_EQ(Display_BeepCount(), before + 1);
}

TEST(InternalError, GoesToStandardErrorCutWithItsFrame)
{
    char name[] = "/tmp/trevane-stderr-XXXXXX";
    int file = mkstemp(name);
    ASSERT_GE(file, 0);
    // Pushes out text buffered so far, which would otherwise land in the file and shift the first
    // line.
    std::fflush(stderr);
    int saved = dup(2);
    // Switching descriptor 2 itself catches output written through stdio as well as direct writes.
    // The duplicate in saved brings the old target back afterwards.
    dup2(file, 2);
    App_InternalError("layout %s %d", "box", 7);
    App_InternalError("%s", std::string(3000, 'x').c_str());
    // Must come before descriptor 2 is restored, or text still in the buffer would miss the file.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(file);
    std::ifstream in(name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    unlink(name);
    std::string text = all.str();

    size_t first = text.find("\r\n");
    ASSERT_NE(first, std::string::npos);
    // The 2 keeps the line end in the string, which the check of the last three characters needs,
    // and also gives the start of the second report.
    std::string line = text.substr(0, first + 2);
    // rfind with position 0 can match only at the very start, so 0 means that the line begins with
    // this text.
    EXPECT_EQ(line.rfind("INTERNAL ERROR: \alayout box 7 [Free Mem: ", 0), 0u) << line;
    EXPECT_EQ(line.substr(line.size() - 3), "]\r\n");
    EXPECT_NE(line.find('/'), std::string::npos);

    std::string second = text.substr(first + 2);
    std::string prefix = "INTERNAL ERROR: \a";
    ASSERT_EQ(second.rfind(prefix, 0), 0u);
    size_t frame = second.find(" [Free Mem: ");
    ASSERT_NE(frame, std::string::npos);
    // Of the 3000 characters 2047 remain and 953 are dropped. The prefix is 17 long, so the frame
    // starts at 17 + 2047 = 2064, which shows that the cut applies to the message alone and the
    // frame is still added.
    EXPECT_EQ(frame - prefix.size(), 2047u);
}

}  // namespace
