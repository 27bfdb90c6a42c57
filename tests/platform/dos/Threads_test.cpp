// What the dos layer keeps per thread, and one handle shared by threads.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "DosTestDir.h"
#include "platform/dos/DosError.h"
#include "platform/dos/File.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"

namespace {

TEST(Threads, IoErrAndCurrentDirAreEachThreadsOwn)
{
    DosTestDir dir;
    ASSERT_TRUE(dir.ok());
    // Set before the thread starts: the thread must not see this error, and its own later error
    // must not replace this one.
    SetIoErr(ERROR_BAD_NUMBER);
    std::string seenInThread;
    // Starts at -1 so that the 0 expected below can only come from the thread's IoErr.
    LONG errorInThread = -1;
    std::thread other([&] {
        errorInThread = IoErr();
        SetIoErr(ERROR_TOO_MANY_ARGS);
        BPTR lock = Lock(dir.path().c_str(), SHARED_LOCK);
        BPTR old = CurrentDir(lock);
        if (!Dos_ResolvePath("x", seenInThread))
            seenInThread.clear();
        // Puts the thread's old directory back and frees the lock that CurrentDir returns.
        UnLock(CurrentDir(old));
    });
    // The thread writes to these locals by reference, so they may be read only after the join.
    other.join();
    EXPECT_EQ(errorInThread, 0);
    EXPECT_EQ(IoErr(), ERROR_BAD_NUMBER);
    EXPECT_EQ(FilePart(seenInThread.c_str()), std::string("x"));
    // The test directory's path contains "dos-test-": the thread's "x" must resolve inside it,
    // this thread's must not.
    EXPECT_NE(seenInThread.find("dos-test-"), std::string::npos);
    std::string here;
    ASSERT_TRUE(Dos_ResolvePath("x", here));
    EXPECT_EQ(here.find("dos-test-"), std::string::npos);
}

TEST(Threads, OneFileWrittenByManyThreadsKeepsEveryLine)
{
    DosTestDir dir;
    ASSERT_TRUE(dir.ok());
    BPTR file = Open((dir / "log").c_str(), MODE_NEWFILE);
    ASSERT_TRUE(file);
    // 6 threads with 300 lines each make 1800 lines. The thread number must stay a single digit,
    // as the check below reads just one character.
    constexpr int THREADS = 6, LINES = 300;
    std::vector<std::thread> writers;
    for (int t = 0; t < THREADS; ++t)
        writers.emplace_back([file, t] {
            std::string line = "thread " + std::to_string(t) + " says hello\n";
            for (int i = 0; i < LINES; ++i)
                Write(file, line.data(), static_cast<LONG>(line.size()));
        });
    for (auto &w : writers)
        w.join();
    ASSERT_TRUE(Close(file));
    file = Open((dir / "log").c_str(), MODE_OLDFILE);
    char buffer[64];
    int counts[THREADS] = {};
    int lines = 0;
    // The limit is one above the expected count, so surplus lines are noticed but cannot keep the
    // loop going.
    while (FGets(file, buffer, sizeof buffer) && lines < THREADS * LINES + 1) {
        ++lines;
        // "thread " takes indexes 0 to 6, so the digit is at 7. The range check must come before
        // it indexes counts.
        int t = buffer[7] - '0';
        ASSERT_TRUE(t >= 0 && t < THREADS) << buffer;
        EXPECT_EQ(std::string(buffer), "thread " + std::to_string(t) + " says hello\n");
        ++counts[t];
    }
    Close(file);
    EXPECT_EQ(lines, THREADS * LINES);
    for (int count : counts)
        EXPECT_EQ(count, LINES);
}

TEST(Threads, LocksFromManyThreads)
{
    DosTestDir dir;
    ASSERT_TRUE(dir.ok());
    std::vector<std::thread> lockers;
    // Six threads may count at once, hence the atomic.
    std::atomic<int> failures{0};
    for (int t = 0; t < 6; ++t)
        lockers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                BPTR lock = Lock(dir.path().c_str(), SHARED_LOCK);
                if (!lock)
                    ++failures;
                UnLock(lock);
            }
        });
    for (auto &l : lockers)
        l.join();
    EXPECT_EQ(failures.load(), 0);
    // An exclusive lock is refused while a shared one is held, so one leak among the 1200 locks
    // would show here.
    BPTR exclusive = Lock(dir.path().c_str(), EXCLUSIVE_LOCK);
    EXPECT_TRUE(exclusive);  // every shared lock was given back
    UnLock(exclusive);
}

}  // namespace
