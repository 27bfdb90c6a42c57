// The error log: entries from several tasks at once, the column texts, the
// limits of the kept texts, credentials kept out of the log, and clearing
// while notifications for the window are still queued.

#include "core/ErrorLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/MethodQueue.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/Object.h"

namespace {

// What the stand-in window saw, in dispatch order. Touched only by its
// dispatcher (main task) and the test body (main task).
std::vector<ErrorLogEntry *> g_seen;

IPTR window_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == MM_ErrorWindow_Add) {
        g_seen.push_back(reinterpret_cast<MP_ErrorWindow_Add *>(msg)->entry);
        return 0;
    }
    return DoSuperMethodA(cl, obj, msg);
}

bool wait_for_push(int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        ULONG signals = SIGBREAKF_CTRL_E;
        Exec_WaitSignalsAndFds(&signals, nullptr, 0, 50);
        if (signals & SIGBREAKF_CTRL_E)
            return true;
    }
    return false;
}

class ErrorLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_seen.clear();
        CheckSignal(SIGBREAKF_CTRL_E);
        ASSERT_NE(MethodQueue_Init(), nullptr);
        cl_ = MakeClass(nullptr, ROOTCLASS, nullptr, 0, 0);
        ASSERT_NE(cl_, nullptr);
        SetClassDispatcher(cl_, window_dispatch);
        window_ = NewObject(cl_, nullptr, TAG_DONE);
        ASSERT_NE(window_, nullptr);
    }

    void TearDown() override
    {
        ErrorLog_Cleanup();
        MethodQueue_Exit();
        DisposeObject(window_);
        EXPECT_TRUE(FreeClass(cl_));
    }

    // The kept copy of one message.
    static std::string logged_message(CONST_STRPTR message)
    {
        ErrorLog_Clear();
        ErrorLog_Add(ERRORLOG_TYPE_NET, ERRORLOG_LEVEL_ERROR, 0, nullptr, message);
        ErrorLog_Obtain();
        ErrorLogEntry *entry = ErrorLog_First();
        std::string kept = entry && entry->ele_Message ? entry->ele_Message : "<none>";
        ErrorLog_Release();
        return kept;
    }

    static std::string logged_url(CONST_STRPTR url)
    {
        ErrorLog_Clear();
        ErrorLog_Add(ERRORLOG_TYPE_NET, ERRORLOG_LEVEL_ERROR, 0, url, nullptr);
        ErrorLog_Obtain();
        ErrorLogEntry *entry = ErrorLog_First();
        std::string kept = entry && entry->ele_URL ? entry->ele_URL : "<none>";
        ErrorLog_Release();
        return kept;
    }

    IClass *cl_ = nullptr;
    Object *window_ = nullptr;
};

TEST_F(ErrorLogTest, EntriesFromThreeTasksAtOnceAllArriveInOrderPerTask)
{
    constexpr int kThreads = 3;
    constexpr int kPerThread = 300;
    const ULONG types[kThreads] = {ERRORLOG_TYPE_NET, ERRORLOG_TYPE_CACHE, ERRORLOG_TYPE_JS};
    ErrorLog_SetWindow(window_);

    std::vector<std::thread> tasks;
    for (int t = 0; t < kThreads; t++)
        tasks.emplace_back([t, &types] {
            for (int i = 0; i < kPerThread; i++) {
                char message[32];
                snprintf(message, sizeof message, "%d %d", t, i);
                ErrorLog_Add(types[t], ULONG(t), i + 1, "http://example.org/", message);
            }
        });
    // The main task dispatches while the tasks add (bounded).
    for (int turn = 0; turn < 2000 && g_seen.size() < size_t(kThreads * kPerThread); turn++) {
        wait_for_push(20);
        MethodQueue_Dispatch();
    }
    for (std::thread &task : tasks)
        task.join();
    MethodQueue_Dispatch();

    ASSERT_EQ(g_seen.size(), size_t(kThreads * kPerThread));
    EXPECT_EQ(ErrorLog_Count(), ULONG(kThreads * kPerThread));
    const char *typeTexts[kThreads] = {"Net", "Cache", "JS"};
    const char *levelTexts[kThreads] = {"Info", "Warning", "Error"};
    int next[kThreads] = {};
    ErrorLog_Obtain();
    ErrorLogEntry *inLog = ErrorLog_First();
    for (ErrorLogEntry *entry : g_seen) {
        // The window hears of the entries in the log's own order.
        ASSERT_EQ(entry, inLog);
        inLog = ErrorLog_Next(inLog);
        int t = -1, i = -1;
        ASSERT_EQ(sscanf(entry->ele_Message, "%d %d", &t, &i), 2);
        ASSERT_TRUE(t >= 0 && t < kThreads);
        EXPECT_EQ(i, next[t]++) << "task " << t;
        EXPECT_STREQ(ErrorLog_CellText(entry, 0), typeTexts[t]);
        EXPECT_STREQ(ErrorLog_CellText(entry, 1), levelTexts[t]);
        EXPECT_EQ(std::string(ErrorLog_CellText(entry, 2)), std::to_string(i + 1));
        EXPECT_STREQ(ErrorLog_CellText(entry, 3), "http://example.org/");
    }
    EXPECT_EQ(inLog, nullptr);
    ErrorLog_Release();
    for (int t = 0; t < kThreads; t++)
        EXPECT_EQ(next[t], kPerThread);
}

TEST_F(ErrorLogTest, TypeLevelAndTitleTextsComeFromTheCatalog)
{
    const char *types[] = {"Net", "JS", "HTML", "Internal", "Image", "Cache", "CSS"};
    for (ULONG t = 0; t < ERRORLOG_TYPE_COUNT; t++)
        EXPECT_STREQ(ErrorLog_TypeText(t), types[t]);
    const char *levels[] = {"Info", "Warning", "Error"};
    for (ULONG l = 0; l < ERRORLOG_LEVEL_COUNT; l++)
        EXPECT_STREQ(ErrorLog_LevelText(l), levels[l]);
    const char *titles[] = {"Type", "Level", "Num/Line", "URL", "Message"};
    for (ULONG c = 0; c < 5; c++)
        EXPECT_STREQ(ErrorLog_ColumnTitle(c), titles[c]);
    // Out of range reads no neighbouring catalog text.
    EXPECT_STREQ(ErrorLog_TypeText(7), "");
    EXPECT_STREQ(ErrorLog_LevelText(3), "");
    EXPECT_STREQ(ErrorLog_ColumnTitle(5), "");
}

TEST_F(ErrorLogTest, CellTextsForNumbersAndMissingTexts)
{
    struct Case {
        LONG number;
        CONST_STRPTR url;
        CONST_STRPTR message;
        const char *numberCell, *urlCell, *messageCell;
    } cases[] = {
        {0, nullptr, nullptr, "", "none", "none"},
        {404, "http://a/", "Not found", "404", "http://a/", "Not found"},
        {-3, "", "", "", "", ""},
        {2147483647, nullptr, "x", "2147483647", "none", "x"},
    };
    for (const Case &c : cases) {
        ErrorLog_Clear();
        ErrorLog_Add(ERRORLOG_TYPE_HTML, ERRORLOG_LEVEL_WARNING, c.number, c.url, c.message);
        ErrorLog_Obtain();
        ErrorLogEntry *entry = ErrorLog_First();
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(ErrorLog_CellText(entry, 2), c.numberCell) << c.number;
        EXPECT_STREQ(ErrorLog_CellText(entry, 3), c.urlCell) << c.number;
        EXPECT_STREQ(ErrorLog_CellText(entry, 4), c.messageCell) << c.number;
        EXPECT_EQ(entry->ele_URL == nullptr, c.url == nullptr);
        ErrorLog_Release();
    }
}

TEST_F(ErrorLogTest, EscapesAreNeutralisedExceptBoldAndTextsAreCut)
{
    EXPECT_EQ(logged_message("a\033bbold\033n"), "a\033bbold*n");
    EXPECT_EQ(logged_message("\033i\033c\0338"), "*i*c*8");
    EXPECT_EQ(logged_message("end\033"), "end*");
    EXPECT_EQ(logged_url("http://x/\033i"), "http://x/*i");

    std::string longText(2000, 'm');
    std::string kept = logged_message(longText.c_str());
    EXPECT_EQ(kept, std::string(ERRORLOG_TEXT_MAX, 'm'));
    // A bold introducer whose "b" falls past the cut is neutralised too.
    std::string edge(ERRORLOG_TEXT_MAX - 1, 'e');
    edge += "\033b";
    kept = logged_message(edge.c_str());
    ASSERT_EQ(kept.size(), size_t(ERRORLOG_TEXT_MAX));
    EXPECT_EQ(kept.back(), '*');
}

TEST_F(ErrorLogTest, CredentialsOfURLsNeverReachTheLog)
{
    struct Case {
        const char *given, *kept;
    } urls[] = {
        {"http://user:secret@example.org/a", "http://example.org/a"},
        {"ftp://anna@ftp.example.org", "ftp://ftp.example.org"},
        {"https://a:b@c@host:8080/?q=1", "https://host:8080/?q=1"},
        {"http://host/path@with/at", "http://host/path@with/at"},
        {"http://host?x=a@b", "http://host?x=a@b"},
        {"mailto:someone@example.org", "mailto:someone@example.org"},
        {"http://:@h/", "http://h/"},
        {"", ""},
    };
    for (const Case &c : urls)
        EXPECT_EQ(logged_url(c.given), c.kept) << c.given;

    EXPECT_EQ(logged_message("Login failed for https://bob:hunter2@x.org/ (401), mail bob@x.org"),
              "Login failed for https://x.org/ (401), mail bob@x.org");
    EXPECT_EQ(logged_message("two: ftp://u:p@a/ and http://v:q@b"), "two: ftp://a/ and http://b");

    // A password longer than the kept length leaves nothing of itself.
    std::string hidden = "http://u:" + std::string(3000, 'p') + "@host/";
    EXPECT_EQ(logged_url(hidden.c_str()), "http://host/");
}

TEST_F(ErrorLogTest, ClearDropsNotificationsStillQueuedAndLaterEntriesArrive)
{
    ErrorLog_SetWindow(window_);
    std::thread task([] {
        for (int i = 0; i < 5; i++)
            ErrorLog_Add(ERRORLOG_TYPE_IMAGE, ERRORLOG_LEVEL_INFO, i, nullptr, "queued");
    });
    task.join();
    EXPECT_EQ(ErrorLog_Count(), 5u);
    // The window closed before the main task dispatched: nothing freed may
    // reach it.
    ErrorLog_Clear();
    EXPECT_EQ(ErrorLog_Count(), 0u);
    MethodQueue_Dispatch();
    EXPECT_TRUE(g_seen.empty());

    ErrorLog_Add(ERRORLOG_TYPE_CSS, ERRORLOG_LEVEL_ERROR, 7, nullptr, "after");
    MethodQueue_Dispatch();
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_STREQ(g_seen[0]->ele_Message, "after");
    EXPECT_STREQ(ErrorLog_CellText(g_seen[0], 0), "CSS");
    EXPECT_EQ(ErrorLog_Count(), 1u);
}

TEST_F(ErrorLogTest, WithoutAWindowEntriesAreKeptAndNothingIsQueued)
{
    ErrorLog_SetWindow(nullptr);
    ErrorLog_Add(ERRORLOG_TYPE_INTERNAL, ERRORLOG_LEVEL_ERROR, 1, nullptr, "one");
    ErrorLog_Add(ERRORLOG_TYPE_INTERNAL, ERRORLOG_LEVEL_ERROR, 2, nullptr, "two");
    MethodQueue_Dispatch();
    EXPECT_TRUE(g_seen.empty());
    EXPECT_EQ(ErrorLog_Count(), 2u);
    // A window registering later reads what is there and hears of the rest.
    ErrorLog_SetWindow(window_);
    EXPECT_EQ(ErrorLog_GetWindow(), window_);
    ErrorLog_Add(ERRORLOG_TYPE_INTERNAL, ERRORLOG_LEVEL_ERROR, 3, nullptr, "three");
    MethodQueue_Dispatch();
    ASSERT_EQ(g_seen.size(), 1u);
    ErrorLog_Obtain();
    ErrorLogEntry *first = ErrorLog_First();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->ele_Message, "one");
    EXPECT_EQ(ErrorLog_Next(ErrorLog_Next(first)), g_seen[0]);
    ErrorLog_Release();
}

}  // namespace
