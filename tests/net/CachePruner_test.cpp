// The cache pruner: a drawer of 2000 entries of known sizes and ages pruned
// to a target (the oldest go), stray files deleted and drawers or links only
// logged, Ctrl-C before and during a run, the window's size check and what
// the window hears, the start-up rule and the task's default target.

#include "net/CachePruner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/CatalogStrings.h"
#include "core/ErrorLog.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "core/PrefsGlobals.h"
#include "core/Time.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "net/DiskCache.h"
#include "platform/dos/Comment.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/Object.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 2000;

struct Entry {
    std::string path;
    ULONG size;
    time_t date;
};

// What the window heard, in order: "status:<text>", "done:<n>",
// "progress:<kb>/<flag>", "size:<kb>".
std::vector<std::string> heard;

IPTR recorder(IClass *cl, Object *obj, Msg msg)
{
    // The message is read as IPTR words: word 0 is the method id, the arguments follow from word
    // 1.
    const IPTR *words = reinterpret_cast<const IPTR *>(msg);
    switch (msg->MethodID) {
    case MM_Pruner_Status: heard.push_back(std::string("status:") + reinterpret_cast<CONST_STRPTR>(words[1])); return 0;
    case MM_Pruner_Done: heard.push_back("done:" + std::to_string(words[1])); return 0;
    case MM_Pruner_Progress:
        heard.push_back("progress:" + std::to_string(words[1]) + "/" + std::to_string(words[2]));
        return 0;
    case MM_Pruner_Size: heard.push_back("size:" + std::to_string(words[1])); return 0;
    // Creation and disposal of the object also come through here and need the root class.
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

class CachePrunerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Exec_Init("net_tests");
        char pattern[] = "/tmp/cachepruner_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_NE(Prefs_Init(), nullptr);
        Prefs_SetString(PREF_CACHE_DIR, (dir_ + "/").c_str());
        Prefs_SetInt(PREF_CACHE_DISKSIZE, 8192);
        // Brings the cached globals up to date, so it has to follow the sets above.
        Prefs_CacheGlobals();
        CachePruner_InitLock();
        DiskCache_SetTotalSize(0);
        DiskCache_SetPruneTime(0);
        // A Ctrl-C left by an earlier test would abort the first run here.
        SetSignal(0, SIGBREAKF_CTRL_C);
        heard.clear();
    }

    void TearDown() override
    {
        // Stops the task before the window, the target and the directory it may be using go away.
        CachePruner_Stop();
        CachePruner_SetWindow(nullptr);
        CachePruner_SetTarget(-1);
        if (window_) {
            // The queue goes before the object, since waiting methods may still name it as their
            // target.
            MethodQueue_Exit();
            DisposeObject(window_);
            FreeClass(class_);
        }
        DiskCache_ReleaseDirs();
        DiskCache_SetTotalSize(0);
        Prefs_Cleanup();
        Prefs_CacheGlobals();
        fs::remove_all(dir_);
    }

    // 2000 cache files: sizes 100..999, dates a permutation of 2000 seconds
    // spread over the drawers.
    void fill()
    {
        const time_t base = time(nullptr) - 100000;
        for (int i = 0; i < kEntries; i++) {
            char dir[8], name[31];
            std::snprintf(dir, sizeof dir, "CIX_%02x", i % 256);
            for (int k = 0; k < 30; k++)
                name[k] = char('A' + ((i >> (k % 12)) + k) % 16);
            std::snprintf(name + 24, 7, "%06d", i);  // unique; length stays 30
            fs::create_directories(dir_ + "/" + dir);
            // 7919 shares no factor with 2000, so the products modulo 2000 are all different and
            // no two files are equally old; otherwise the order of deletion would be open. For i =
            // 1 the remainder is 1919, giving base + 19190. The largest offset, 19990 seconds,
            // stays well short of the present.
            Entry e{dir_ + "/" + dir + "/" + name, ULONG(100 + (i * 37) % 900),
                    base + time_t((i * 7919) % kEntries) * 10};
            std::ofstream(e.path, std::ios::binary) << std::string(e.size, 'c');
            // The stream is a temporary and is closed by now; a later write would replace the date
            // set here.
            struct timeval times[2] = {{e.date, 0}, {e.date, 0}};
            ASSERT_EQ(utimes(e.path.c_str(), times), 0);
            entries_.push_back(e);
            total_ += e.size;
        }
        // The recorded size must match the files: with a window set, a wrong one ends the run
        // before anything is deleted.
        DiskCache_SetTotalSize(total_);
    }

    // What must remain after pruning to target: the newest files as long as
    // they fit in it together.
    std::map<std::string, ULONG> expected_after(int64_t target) const
    {
        std::vector<Entry> byAge = entries_;
        std::sort(byAge.begin(), byAge.end(), [](const Entry &a, const Entry &b) { return a.date > b.date; });
        std::map<std::string, ULONG> kept;
        int64_t sum = 0;
        for (const Entry &e : byAge) {
            // Stops at the first file that does not fit instead of trying smaller, older ones.
            // With a target of 1000 and sizes 400, 500, 300, 100 from the newest down, the first
            // two stay (900) and the 100 goes too, although it would fit.
            if (sum + e.size > target)
                break;
            sum += e.size;
            kept[e.path] = e.size;
        }
        return kept;
    }

    std::map<std::string, ULONG> on_disk() const
    {
        // The pruner task may be deleting meanwhile: vanished files are skipped.
        std::map<std::string, ULONG> files;
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(dir_, error); !error && it != fs::end(it);
             it.increment(error)) {
            // Kept apart from error, so that a file vanishing under the scan is skipped without
            // ending the loop.
            std::error_code sizeError;
            auto size = fs::file_size(it->path(), sizeError);
            // Both calls follow links, so a link whose target is gone is not counted.
            if (!sizeError && it->is_regular_file(sizeError) && it->path().filename() != "Global.1")
                files[it->path().string()] = ULONG(size);
        }
        return files;
    }

    static int64_t sum(const std::map<std::string, ULONG> &files)
    {
        int64_t total = 0;
        for (auto &file : files)
            total += file.second;
        return total;
    }

    void make_window()
    {
        ASSERT_NE(MethodQueue_Init(), nullptr);
        class_ = MakeClass(nullptr, ROOTCLASS, nullptr, 0, 0);
        ASSERT_NE(class_, nullptr);
        // Needed before NewObject, which sends the creation method through this dispatcher.
        SetClassDispatcher(class_, recorder);
        window_ = NewObject(class_, nullptr, TAG_DONE);
        ASSERT_NE(window_, nullptr);
        CachePruner_SetWindow(window_);
    }

    // Waits (at most 20 s) until no pruner task runs.
    bool wait_for_end()
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            if (!FindTask(CACHEPRUNER_TASK_NAME) && !CachePruner_IsRunning())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    std::string dir_;
    std::vector<Entry> entries_;
    // Bytes written by fill(); targets are in bytes too, while the size pref is in KB.
    int64_t total_ = 0;
    IClass *class_ = nullptr;
    Object *window_ = nullptr;
};

TEST(CachePrunerRules, StartupCheck)
{
    const int64_t now = 1000000000, day = 86400;
    // Both limits are strict: 16 days exceed 15 and 8388609 bytes exceed 8192 KB, while meeting
    // either exactly is not enough. A size of 0 turns pruning off whatever the total, and a last
    // prune of 0 counts as long ago.
    struct Case {
        LONG sizeKB, days;
        int64_t lastPrune, total;
        bool start;
    } cases[] = {
        {8192, 15, now - 16 * day, 8192LL * 1024 + 1, true},
        {8192, 15, now - 15 * day, 8192LL * 1024 + 1, false},  // exactly the days: not more
        {8192, 15, now - 16 * day, 8192LL * 1024, false},      // exactly the maximum
        {0, 15, 0, 1LL << 40, false},                          // no disk cache
        {8192, 0, now - 1, 8192LL * 1024 + 1, true},
        {8192, 15, 0, 9000LL * 1024, true},                    // never pruned
    };
    for (const Case &c : cases)
        EXPECT_EQ(CachePruner_ShouldStart(c.sizeKB, c.days, c.lastPrune, c.total, now), c.start ? TRUE : FALSE)
            << c.sizeKB << " " << c.days << " " << c.lastPrune << " " << c.total;
}

TEST_F(CachePrunerTest, OldestGoFirstUntilTheTargetFits)
{
    fill();
    // The second target works on what the first left. expected_after may still start from all
    // entries, because the newest files that fit the smaller target are among those kept for the
    // larger.
    for (int64_t target : {total_ / 2, total_ / 7}) {
        CachePruner_SetTarget(target);
        int64_t before = Time_Now();
        EXPECT_EQ(CachePruner_Prune(), CACHEPRUNER_DONE);
        auto kept = expected_after(target);
        EXPECT_EQ(on_disk(), kept);
        EXPECT_EQ(DiskCache_TotalSize(), sum(kept));
        EXPECT_LE(sum(kept), target);
        // The index was written with the new size and the time of the run.
        DiskCache_SetTotalSize(0);
        // Zeroed so that the values checked below have to come from the index.
        DiskCache_SetPruneTime(0);
        ASSERT_TRUE(DiskCache_ReadIndex());
        EXPECT_EQ(DiskCache_TotalSize(), sum(kept));
        EXPECT_GE(DiskCache_PruneTime(), before);
        EXPECT_LE(DiskCache_PruneTime(), Time_Now());
    }
}

TEST_F(CachePrunerTest, TargetZeroDeletesEveryCacheFileAndTheStrays)
{
    fill();
    fs::create_directories(dir_ + "/CIX_3a/sub");
    std::ofstream(dir_ + "/CIX_3a/readme.txt") << "stray";
    // The name has the 30 characters of a cache file, so this entry has to be told apart by its
    // type.
    fs::create_symlink(entries_[0].path, dir_ + "/CIX_3a/ABCDEFGHIJKLMNOPABCDEFGHIJKLMN");
    // The log outlives a test, so only entries from this position on belong to this run.
    ULONG before = ErrorLog_Count();
    CachePruner_SetTarget(0);
    EXPECT_EQ(CachePruner_Prune(), CACHEPRUNER_DONE);
    EXPECT_TRUE(on_disk().empty());
    EXPECT_FALSE(fs::exists(dir_ + "/CIX_3a/readme.txt"));
    EXPECT_TRUE(fs::is_directory(dir_ + "/CIX_3a/sub"));
    // is_symlink looks at the link itself; its target has been deleted, so exists would say no.
    EXPECT_TRUE(fs::is_symlink(dir_ + "/CIX_3a/ABCDEFGHIJKLMNOPABCDEFGHIJKLMN"));
    EXPECT_EQ(DiskCache_TotalSize(), 0);

    std::map<std::string, std::string> logged;
    ErrorLog_Obtain();
    ULONG n = 0;
    for (ErrorLogEntry *e = ErrorLog_First(); e; e = ErrorLog_Next(e))
        if (n++ >= before) {
            EXPECT_EQ(e->ele_Type, ERRORLOG_TYPE_CACHE);
            EXPECT_EQ(e->ele_Level, ERRORLOG_LEVEL_WARNING);
            logged[fs::path(e->ele_URL).filename().string()] = e->ele_Message;
        }
    ErrorLog_Release();
    // Checked before the lookups, because operator[] adds a missing key.
    EXPECT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged["readme.txt"], "bogus cache file deleted");
    EXPECT_EQ(logged["sub"], "bogus cache entry (link or directory) detected");
    EXPECT_EQ(logged["ABCDEFGHIJKLMNOPABCDEFGHIJKLMN"], "bogus cache entry (link or directory) detected");
}

TEST_F(CachePrunerTest, CtrlCBeforeTheScanLeavesEveryFile)
{
    fill();
    CachePruner_SetTarget(0);
    // Prune runs in the calling task, so the signal is set on this one.
    SetSignal(SIGBREAKF_CTRL_C, SIGBREAKF_CTRL_C);
    EXPECT_EQ(CachePruner_Prune(), CACHEPRUNER_ABORTED);
    EXPECT_EQ(on_disk().size(), size_t(kEntries));
    EXPECT_EQ(DiskCache_TotalSize(), 0);  // until the next run
    // The abort must use up the signal, or the next run would end at once as well.
    EXPECT_EQ(SetSignal(0, SIGBREAKF_CTRL_C) & SIGBREAKF_CTRL_C, 0u);
}

TEST_F(CachePrunerTest, StopDuringARunEndsItAndKeepsTheTotalTrue)
{
    fill();
    CachePruner_SetTarget(0);
    ASSERT_NE(CachePruner_Start(), nullptr);
    // Bounded: until some file went, or the run ended.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits for the first deletion so that the stop lands inside the run. If the run ends sooner,
    // the final check still holds, as it compares the recorded size with the disk.
    while (std::chrono::steady_clock::now() < end && on_disk().size() == size_t(kEntries) &&
           (FindTask(CACHEPRUNER_TASK_NAME) || CachePruner_IsRunning()))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (Task *task = FindTask(CACHEPRUNER_TASK_NAME)) {
        EXPECT_EQ(task->tc_Node.ln_Pri, CACHEPRUNER_PRIORITY);
    }
    CachePruner_Stop();
    EXPECT_FALSE(CachePruner_IsRunning());
    // Waits until the task is really gone, so the disk no longer changes while it is summed.
    ASSERT_TRUE(wait_for_end());
    // Stopped while deleting: the recorded size is what is left.
    EXPECT_EQ(DiskCache_TotalSize(), sum(on_disk()));
}

TEST_F(CachePrunerTest, TaskSetsHalfTheMaximumAsDefaultTarget)
{
    Prefs_SetInt(PREF_CACHE_DISKSIZE, 400);  // KB: the target becomes 200 KB
    Prefs_CacheGlobals();
    fill();
    // -1 means that no target is set; ProcessMain then picks half the maximum: 400 * 1024 / 2 =
    // 204800 bytes.
    ASSERT_EQ(CachePruner_GetTarget(), -1);
    // The task's own body, run here: the task runs at the lowest priority,
    // which a loaded machine may starve for longer than any bounded wait.
    // That the task is made (name, priority) StopDuringARun shows.
    EXPECT_EQ(CachePruner_ProcessMain(), CACHEPRUNER_DONE);
    EXPECT_FALSE(CachePruner_IsRunning());
    EXPECT_EQ(CachePruner_GetTarget(), 400 * 512);
    EXPECT_EQ(on_disk(), expected_after(400 * 512));
}

TEST_F(CachePrunerTest, WindowHearsTheRun)
{
    make_window();
    fill();
    CachePruner_SetTarget(total_ - 1000);
    EXPECT_EQ(CachePruner_Prune(), CACHEPRUNER_DONE);
    // The run only queued its messages; they reach recorder here.
    MethodQueue_Dispatch();
    auto kept = expected_after(total_ - 1000);
    ASSERT_GE(heard.size(), 5u);
    EXPECT_EQ(heard.front(), std::string("status:") + CatalogStrings[MSG_SCANNING_CACHE_DIRECTORY]);
    EXPECT_EQ(heard[1], std::string("status:") + CatalogStrings[MSG_DELETING_OLD_FILES]);
    const size_t deleted = size_t(kEntries) - kept.size();
    // Two opening texts, one message for each deleted file and three closing messages.
    ASSERT_EQ(heard.size(), 2 + deleted + 3);
    EXPECT_EQ(heard[2 + deleted], std::string("status:") + CatalogStrings[MSG_CACHE_PRUNING_COMPLETE]);
    EXPECT_EQ(heard[3 + deleted], "done:0");
    EXPECT_EQ(heard.back(), "progress:" + std::to_string(sum(kept) / 1024) + "/1");
}

TEST_F(CachePrunerTest, WrongEstimateWithTheWindowDeletesNothing)
{
    make_window();
    fill();
    // One byte off is enough. Target 0 would empty the cache if the check did not stop the run
    // first.
    DiskCache_SetTotalSize(total_ + 1);
    CachePruner_SetTarget(0);
    EXPECT_EQ(CachePruner_Prune(), CACHEPRUNER_SIZE_WRONG);
    EXPECT_EQ(on_disk().size(), size_t(kEntries));
    EXPECT_EQ(DiskCache_TotalSize(), total_);  // right for the next run
    MethodQueue_Dispatch();
    const std::vector<std::string> expected = {
        std::string("status:") + CatalogStrings[MSG_SCANNING_CACHE_DIRECTORY],
        "size:" + std::to_string(total_ / 1024),
        std::string("status:") + CatalogStrings[MSG_ESTIMATED_CACHE_SIZE_WAS],
        "done:0",
        "progress:" + std::to_string(total_ / 1024) + "/1",
    };
    EXPECT_EQ(heard, expected);
}

TEST_F(CachePrunerTest, TheCommentStoreFileIsNoStrayFile)
{
    Dos_ForceCommentStore(TRUE);
    DiskCacheDocument doc;
    const std::string body(500, 'k');
    doc.dcd_URL = "http://store.example/";
    doc.dcd_MimeType = "text/plain";
    doc.dcd_Data = body.data();
    doc.dcd_Length = ULONG(body.size());
    ASSERT_TRUE(DiskCache_StoreEntry(&doc, nullptr));
    // Taken after the store, so only what the prune logs can change it. The target of 1 MiB lies
    // far above the one stored document, so nothing is deleted for size.
    ULONG logged = ErrorLog_Count();
    CachePruner_SetTarget(1 << 20);
    EXPECT_EQ(CachePruner_Prune(), CACHEPRUNER_DONE);
    EXPECT_EQ(ErrorLog_Count(), logged);
    DiskCacheHit hit;
    EXPECT_TRUE(DiskCache_Lookup(doc.dcd_URL, &hit));
    DiskCache_ReleaseHit(&hit);
    Dos_ForceCommentStore(FALSE);
}

TEST_F(CachePrunerTest, AStoreTellsTheWindowTheNewSize)
{
    make_window();
    DiskCache_SetTotalSize(10 * 1024);
    const std::string body(3000, 's');
    DiskCacheDocument doc;
    doc.dcd_URL = "http://told.example/";
    doc.dcd_MimeType = "text/plain";
    doc.dcd_Data = body.data();
    doc.dcd_Length = ULONG(body.size());
    ASSERT_TRUE(DiskCache_StoreEntry(&doc, nullptr));
    // The message from the first store is already queued and is still delivered.
    CachePruner_SetWindow(nullptr);
    ASSERT_TRUE(DiskCache_StoreEntry(&doc, nullptr));  // no window: nothing queued
    MethodQueue_Dispatch();
    // URL and MIME type count as well as the body: 10240 + 20 + 10 + 3000 = 13270 bytes, rounded
    // down to 12 KB. The flag is 0 here, while a finished prune sends 1.
    const int64_t kb = (10 * 1024 + 20 + 10 + 3000) / 1024;
    EXPECT_EQ(heard, std::vector<std::string>{"progress:" + std::to_string(kb) + "/0"});
}

}  // namespace
