#pragma once
// Processes: tasks started on their own thread by CreateNewProc, each with a
// message port of its own (pr_MsgPort) and the per-process fields of the file
// layer. Every task's control block is a Process (see Task.h); an adopted
// thread gets its pr_MsgPort as well.

#include "platform/base/TagItem.h"
#include "platform/base/Types.h"
#include "platform/exec/Task.h"

struct MsgPort;

struct Process {
    Task pr_Task;
    MsgPort *pr_MsgPort;  // the process's own port, owned by exec; signals the process
    APTR pr_WindowPtr;    // kept for the file layer's requester switch; nothing reads it here
    LONG pr_Result2;      // the file layer's secondary result (IoErr)
    BPTR pr_CurrentDir;   // the file layer's current directory lock (0: none)
    BPTR pr_HomeDir;      // the file layer's program directory lock (0: none)
};

// The entry of a new process: it runs on the process's own thread; when it
// returns, the process ends. FindTask(NULL)->tc_UserData holds NP_UserData.
using ProcessEntry = LONG (*)();

// Tags of CreateNewProc (values of our own).
constexpr Tag NP_Dummy = TAG_USER + 0x00e70000u;
constexpr Tag NP_Entry = NP_Dummy + 1;      // ProcessEntry (required)
constexpr Tag NP_Name = NP_Dummy + 2;       // CONST_STRPTR, copied (default "New Process")
constexpr Tag NP_Priority = NP_Dummy + 3;   // LONG -128..127 (default 0)
constexpr Tag NP_StackSize = NP_Dummy + 4;  // accepted and ignored: threads get the system's stack size
constexpr Tag NP_UserData = NP_Dummy + 5;   // APTR, becomes tc_UserData (default NULL)
constexpr Tag NP_Joinable = NP_Dummy + 6;   // BOOL (default FALSE), see WaitForProcess
constexpr Tag NP_Cli = NP_Dummy + 7;        // accepted and ignored: no process has a shell

// Starts a process; NULL when NP_Entry is missing or no thread could be
// made. The process can be found by name (FindTask) as soon as this returns.
// Any thread may call it.
//
// A process made without NP_Joinable releases its control block when its
// entry returns; a caller that must know when it ends watches something the
// process itself clears (a port, a flag) or looks it up with FindTask.
// With NP_Joinable TRUE the block stays until WaitForProcess.
[[nodiscard]] Process *CreateNewProc(const TagItem *tags);

// For a process made with NP_Joinable TRUE: waits until its entry returned,
// joins its thread, releases its control block and returns the entry's
// result. Call it exactly once per joinable process, from another task.
// Returns -1 at once for NULL or a process that is not joinable.
LONG WaitForProcess(Process *process);

// For a process made with NP_Joinable TRUE (before WaitForProcess): TRUE once
// its entry has returned. FALSE for any other process.
[[nodiscard]] BOOL Process_HasEnded(Process *process);
