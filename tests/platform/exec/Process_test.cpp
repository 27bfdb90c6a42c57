/*
 * Starts processes through tag lists and compares what a process sees of itself with what its
 * creator sees. The entry function finds its data in tc_UserData, and results travel back through
 * that data or as the value that WaitForProcess returns. With NP_Joinable the creator keeps a
 * usable Process pointer until it waits; without it the process cleans up alone. Further cases
 * cover threads started elsewhere, which become tasks on their first FindTask(nullptr), and task
 * priorities and wake descriptors.
 */
#include "platform/exec/Process.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "ExecTestSupport.h"

using exectest::Eventually;
using exectest::WaitBounded;

namespace {

struct Shared {
    std::atomic<Task *> self{nullptr};
    std::atomic<bool> go{false};
    char threadName[16] = {};
    int nice = 0;
    BYTE priority = 0;
    bool hasPort = false;
};

LONG recording_entry()
{
    Task *self = FindTask(nullptr);
    auto *shared = static_cast<Shared *>(self->tc_UserData);
    // Linux thread names take 16 bytes with the terminator, which is why the test later finds only
    // 15 characters.
    pthread_getname_np(pthread_self(), shared->threadName, sizeof shared->threadName);
    errno = 0;
    // On Linux the nice value belongs to the thread, so the thread id is passed and not the
    // process id.
    shared->nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    shared->priority = self->tc_Node.ln_Pri;
    shared->hasPort = reinterpret_cast<Process *>(self)->pr_MsgPort != nullptr;
    // Stored last, because the test reads the plain fields as soon as self is set; this atomic
    // store makes them visible.
    shared->self.store(self);
    // Stay alive until the test has looked at us.
    WaitBounded(SIGBREAKF_CTRL_C);
    return 42;
}

TEST(CreateNewProc, RunsTheEntryWithItsNamePriorityAndUserData)
{
    // Lives on this stack while the process writes to it, so the test has to wait for the process
    // before returning.
    Shared shared;
    TagItem tags[] = {
        {NP_Entry, reinterpret_cast<IPTR>(&recording_entry)},
        {NP_Name, reinterpret_cast<IPTR>("T's Cache Cutter process")},
        {NP_Priority, static_cast<IPTR>(-20)},
        {NP_StackSize, 65536},
        {NP_Cli, FALSE},
        {NP_UserData, reinterpret_cast<IPTR>(&shared)},
        {NP_Joinable, TRUE},
        {TAG_DONE, 0},
    };
    Process *process = CreateNewProc(tags);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(FindTask("T's Cache Cutter process"), &process->pr_Task) << "found by name at once";
    EXPECT_EQ(FindTask("T's Cache Cutter"), nullptr) << "names compare in full";
    EXPECT_EQ(process->pr_Task.tc_Node.ln_Type, NT_PROCESS);
    ASSERT_TRUE(Eventually([&] { return shared.self.load() != nullptr; }));
    EXPECT_EQ(shared.self.load(), &process->pr_Task);
    EXPECT_STREQ(shared.threadName, "T's Cache Cutte") << "the system keeps 15 characters";
    EXPECT_EQ(shared.priority, -20);
    EXPECT_EQ(shared.nice, 19) << "a low priority lowers the thread's nice value";
    EXPECT_TRUE(shared.hasPort);
    EXPECT_FALSE(Process_HasEnded(process));

    Signal(&process->pr_Task, SIGBREAKF_CTRL_C);
    EXPECT_EQ(WaitForProcess(process), 42);
    EXPECT_EQ(FindTask("T's Cache Cutter process"), nullptr) << "gone once ended";
}

LONG quick_entry()
{
    auto *flag = static_cast<std::atomic<int> *>(FindTask(nullptr)->tc_UserData);
    flag->fetch_add(1);
    return 7;
}

TEST(CreateNewProc, DetachedProcessReleasesItsBlockAndIsNotFoundAfterwards)
{
    std::atomic<int> ran{0};
    for (int i = 0; i < 20; ++i) {
        TagItem tags[] = {
            {NP_Entry, reinterpret_cast<IPTR>(&quick_entry)},
            {NP_Name, reinterpret_cast<IPTR>("quick")},
            {NP_UserData, reinterpret_cast<IPTR>(&ran)},
            {TAG_DONE, 0},
        };
        // The pointer is only compared with null: a detached process may have ended and released
        // its block already.
        ASSERT_NE(CreateNewProc(tags), nullptr);
    }
    // The counter rises while the entry still runs, so the name has to vanish as well before the
    // process is gone.
    ASSERT_TRUE(Eventually([&] { return ran.load() == 20 && FindTask("quick") == nullptr; }));
}

TEST(CreateNewProc, JoinedProcessHasEndedAndReturnsItsResult)
{
    std::atomic<int> ran{0};
    TagItem tags[] = {
        {NP_Entry, reinterpret_cast<IPTR>(&quick_entry)},
        {NP_UserData, reinterpret_cast<IPTR>(&ran)},
        {NP_Joinable, TRUE},
        {TAG_DONE, 0},
    };
    Process *process = CreateNewProc(tags);
    ASSERT_NE(process, nullptr);
    // Without NP_Name this default is used. Reading it works even if the process has ended, as a
    // joinable one keeps its block until it is waited for.
    EXPECT_STREQ(process->pr_Task.tc_Node.ln_Name, "New Process");
    ASSERT_TRUE(Eventually([&] { return Process_HasEnded(process) != FALSE; }));
    EXPECT_EQ(WaitForProcess(process), 7);
    EXPECT_EQ(ran.load(), 1);
}

TEST(CreateNewProc, RefusesMissingEntryAndWaitRefusesDetachedOrNull)
{
    TagItem none[] = {{NP_Name, reinterpret_cast<IPTR>("no entry")}, {TAG_DONE, 0}};
    EXPECT_EQ(CreateNewProc(none), nullptr);
    EXPECT_EQ(FindTask("no entry"), nullptr);
    EXPECT_EQ(WaitForProcess(nullptr), -1);
    EXPECT_FALSE(Process_HasEnded(nullptr));
}

TEST(FindTask, AdoptsEachThreadOnceAndKnowsTheMainTask)
{
    Task *main = FindTask(nullptr);  // gtest runs the cases on the main thread
    EXPECT_EQ(main, Exec_MainTask());
    EXPECT_EQ(Exec_Init(nullptr), main);
    EXPECT_EQ(FindTask(nullptr), main);
    Task *other = nullptr;
    Task *otherAgain = nullptr;
    Task *mainSeen = nullptr;
    std::thread thread([&] {
        // The name has to be set before the first FindTask, which adopts the thread under the name
        // it has then.
        pthread_setname_np(pthread_self(), "adopted-thread");
        other = FindTask(nullptr);
        otherAgain = FindTask(nullptr);
        mainSeen = Exec_MainTask();
        EXPECT_EQ(FindTask("adopted-thread"), other) << "adopted under its thread name";
    });
    thread.join();
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, main);
    EXPECT_EQ(other, otherAgain);
    EXPECT_EQ(mainSeen, main);
    EXPECT_EQ(FindTask("adopted-thread"), nullptr) << "released when the thread ended";
    EXPECT_NE(reinterpret_cast<Process *>(main)->pr_MsgPort, nullptr);
}

TEST(SetTaskPri, ReturnsTheOldPriorityAndNeverFails)
{
    std::thread thread([] {
        Task *self = FindTask(nullptr);
        EXPECT_EQ(SetTaskPri(self, 5), 0) << "raising may be refused by the system, the value is kept";
        EXPECT_EQ(SetTaskPri(nullptr, -5), 5);
        EXPECT_EQ(self->tc_Node.ln_Pri, -5);
        EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())) >= 5, true);
        // 1000 does not fit the signed byte of ln_Pri; cut to eight bits it would become -24,
        // hence the clamp to 127.
        EXPECT_EQ(SetTaskPri(self, 1000), -5);
        EXPECT_EQ(self->tc_Node.ln_Pri, 127) << "clamped";
    });
    thread.join();
}

TEST(TaskWakeFd, IsTheTasksOwnDescriptor)
{
    Task *main = FindTask(nullptr);
    EXPECT_EQ(Task_WakeFd(nullptr), main->tc_WakeFd);
    EXPECT_GE(Task_WakeFd(main), 0);
    int other = -1;
    std::thread thread([&] { other = Task_WakeFd(nullptr); });
    thread.join();
    // The main task's descriptor is still open, so the system cannot have given its number to the
    // other thread.
    EXPECT_NE(other, main->tc_WakeFd);
}

}  // namespace
