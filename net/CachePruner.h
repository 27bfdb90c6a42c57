#pragma once
// The cache pruner: a low-priority task, "T's Cache Cutter", that scans the
// 256 drawers of the disk cache (net/DiskCache.h), deletes files that do
// not belong there, and deletes the oldest cache files until the total is
// at most the prune target. One run per task.
//
// Locks and signals: the pruner lock is held by the task for its whole
// run; a run is active exactly when the lock cannot be obtained. Ctrl-C to
// the task stops the run at the next drawer or file. The window (when one
// registered with CachePruner_SetWindow) hears of the run only through the
// method queue.
//
// Threads: everything may be called from any task unless it says
// otherwise.

#include <cstdint>

#include "include/NetIds.h"
#include "platform/base/Types.h"
#include "platform/exec/Process.h"
#include "platform/intuition/Object.h"

constexpr const char CACHEPRUNER_TASK_NAME[] = "T's Cache Cutter";
constexpr LONG CACHEPRUNER_PRIORITY = -20;

// The pruner window's methods (MM_Pruner_*, include/NetIds.def) are
// queued to it from the pruner task; their messages:
struct MP_Pruner_Done {
    IPTR MethodID;
    IPTR running;  // 1 while a run goes on
};
struct MP_Pruner_Progress {
    IPTR MethodID;
    IPTR kbytes;
    IPTR setSliderMax;  // the slider's maximum becomes kbytes too
};
struct MP_Pruner_Status {
    IPTR MethodID;
    CONST_STRPTR text;  // a catalog text (lives for the program)
};
struct MP_Pruner_Size {
    IPTR MethodID;
    IPTR kbytes;
};

// How a run ended.
enum CachePrunerResult : LONG {
    CACHEPRUNER_DONE = 0,       // scanned and pruned to the target
    CACHEPRUNER_ABORTED = 1,    // Ctrl-C, or memory ran out: nothing more deleted
    CACHEPRUNER_SIZE_WRONG = 2, // the window's size differed from the scan: nothing deleted
};

/// Makes the pruner lock ready (start-up). Main task, once.
void CachePruner_InitLock();

/// Starts the task (priority -20). NULL when it could not be made. The task
/// waits for the lock first, so a second start runs after the first.
[[nodiscard]] Process *CachePruner_Start();

/// Start-up, after the index was read: starts the pruner when the disk
/// cache is on, more than PREF_CLEANUP_DAYS days passed since the last
/// prune and the total exceeds PREF_CACHE_DISKSIZE KB. TRUE when started.
/// Main task.
BOOL CachePruner_StartupCheck();
/// The rule alone (tests): the same inputs, no task.
[[nodiscard]] BOOL CachePruner_ShouldStart(LONG diskSizeKB, LONG cleanupDays, int64_t lastPrune,
                                           int64_t totalBytes, int64_t now);

/// The task's entry: takes the lock, sets the default target when it is
/// still -1 (half the maximum), prunes, lets go of the lock.
LONG CachePruner_ProcessMain();

/// One run in the calling task (the caller holds the pruner lock; Ctrl-C of
/// the calling task stops it).
CachePrunerResult CachePruner_Prune();

/// TRUE while a run holds the lock.
[[nodiscard]] BOOL CachePruner_IsRunning();
/// Stops a running pruner: Ctrl-C to its task every 2 ticks until the lock
/// can be obtained (then let go at once). Returns at once when none runs.
void CachePruner_Stop();

/// The prune target in bytes; -1 until set. Kept for later runs.
[[nodiscard]] int64_t CachePruner_GetTarget();
void CachePruner_SetTarget(int64_t bytes);

/// The window that hears of runs (NULL: none). Once SetWindow returned,
/// nothing more is queued for the window it replaced. Main task.
void CachePruner_SetWindow(Object *window);
[[nodiscard]] Object *CachePruner_GetWindow();
/// Queues {method, a, b} (count words, 1-3) for the registered window;
/// nothing when there is none. Any task.
void CachePruner_TellWindow(LONG count, IPTR method, IPTR a = 0, IPTR b = 0);
