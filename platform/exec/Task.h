#pragma once
// Tasks: every thread that uses exec has a control block. Threads started
// with CreateNewProc (Process.h) get theirs at creation; any other thread
// (the main thread, a library's worker) is adopted the first time it calls
// an exec function, and its block is released when the thread ends.
//
// Every control block is a Process (Process.h) whose first member is the
// Task, so FindTask(NULL) may always be cast to Process *.
//
// Control blocks are never returned to the system: a released block is kept
// for the next task, with its wake-up descriptor still open. A late Signal to
// a task that has ended therefore touches valid memory (at worst it raises a
// spurious signal in a later task); it is still the caller's fault.

#include <atomic>

#include "platform/base/List.h"
#include "platform/base/Types.h"
#include "platform/exec/NodeType.h"

struct TaskInternal;

struct Task {
    // ln_Name: the task's name (owned by exec, valid while the task lives);
    // ln_Pri: its priority (-128..127); ln_Type: NT_TASK or NT_PROCESS.
    Node tc_Node;
    std::atomic<ULONG> tc_SigRecvd;  // signals received and not yet taken
    std::atomic<ULONG> tc_SigWait;   // signals the task is waiting for; 0 when not waiting
    std::atomic<ULONG> tc_SigAlloc;  // allocated signals (the break signals always are)
    APTR tc_UserData;                // free for the task's owner (NP_UserData sets it)
    int tc_WakeFd;                   // the wake-up eventfd, see Task_WakeFd
    TaskInternal *tc_Internal;       // exec's own bookkeeping
};

// The calling thread's task when name is NULL (adopting the thread when it
// has none yet); otherwise the first living task with exactly this name, or
// NULL. Any thread may call it. A task found by name may end at any time:
// keep it only as long as you know it lives.
[[nodiscard]] Task *FindTask(CONST_STRPTR name);

// Sets the priority of a task (NULL: the calling task) and returns the old
// one. The priority is mapped onto the thread's nice value where the system
// allows it (lowering always works, raising needs privilege); a refusal is
// ignored. Any thread may call it.
BYTE SetTaskPri(Task *task, LONG priority);

// Adopts the calling thread as the main task under the given name (NULL:
// "Trevane"). Call it from the main thread before other threads start;
// calling it again only renames the main task. Returns the main task.
Task *Exec_Init(CONST_STRPTR name);

// The main task: the block of the process's main thread, made on first use
// from whichever thread asks. Never NULL. Any thread may call it.
[[nodiscard]] Task *Exec_MainTask();

// The task's wake-up eventfd (NULL: the calling task). It becomes readable
// when the task is signalled while it waits (see Exec_PrepareWait in
// Signal.h for the protocol of waiting on it together with other files).
// The descriptor belongs to exec: never close it.
[[nodiscard]] int Task_WakeFd(Task *task);
