// The cache pruner task and its run.

#include "net/CachePruner.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "core/App.h"
#include "core/CatalogStrings.h"
#include "core/ErrorLog.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "core/PrefsGlobals.h"
#include "core/Time.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "net/DiskCache.h"
#include "platform/dos/DateStamp.h"
#include "platform/dos/DosError.h"
#include "platform/dos/DosObject.h"
#include "platform/dos/ExAll.h"
#include "platform/dos/Lock.h"
#include "platform/exec/Signal.h"
#include "platform/exec/SignalSemaphore.h"

namespace {

constexpr LONG kScanBufferSize = 2048;
constexpr size_t kRecordStep = 1024;

// Held for a whole run by CachePruner_ProcessMain; CachePruner_IsRunning and CachePruner_Stop
// learn of a run by trying to take it.
SignalSemaphore prune_lock;
std::once_flag lock_once;

std::mutex task_mutex;  // guards pruner_task
Task *pruner_task = nullptr;

// Size in bytes the cache is cut down to; a negative value means not set, and default_target
// stands in.
std::atomic<int64_t> target{-1};
// The window, and the lock that keeps a push and a change of window apart.
std::mutex window_mutex;
Object *window = nullptr;

struct ScanRecord {
    ULONG size;
    int64_t date;  // program time, to the tick
    UBYTE dir;
    char name[DISKCACHE_NAME_LENGTH + 1];
};

void ensure_lock() { std::call_once(lock_once, [] { InitSemaphore(&prune_lock); }); }

// The setting is in units of 1024 bytes, so times 512 is half the allowed size: 10000 gives
// 5,120,000 of 10,240,000 bytes. Pruning to half leaves room before the limit is reached again.
int64_t default_target() { return int64_t(Prefs_Globals.diskCacheSize.load()) * 512; }

// Rounds down, and a negative size becomes 0: 1536 bytes show as 1.
IPTR kbytes(int64_t bytes) { return IPTR(std::max<int64_t>(0, bytes) / 1024); }

void push_status(ULONG message) { CachePruner_TellWindow(2, MM_Pruner_Status, IPTR(CatalogStrings[message])); }

void push_done() { CachePruner_TellWindow(2, MM_Pruner_Done, 0); }

// Ticks since 1978 of an entry's date, for ordering.
int64_t entry_ticks(const ExAllData *ed)
{
    // Widened to 64 bits before multiplying: 20,000 days alone come to 86,400,000,000 ticks at 50
    // a second, far past 32 bits.
    return (int64_t(ed->ed_Days) * 1440 + ed->ed_Mins) * 60 * TICKS_PER_SECOND + ed->ed_Ticks;
}

enum class Scan { Next, Stop, NoMemory };

// One drawer: records for cache files, bogus files deleted, drawers and
// links only logged.
Scan scan_dir(UBYTE index, const std::string &dirPath, APTR buffer, ExAllControl *control,
              std::vector<ScanRecord> &records, int64_t &scanned)
{
    BPTR lock = Lock(dirPath.c_str(), SHARED_LOCK);
    if (!lock)
        return Scan::Next;
    // The control block is reused for each drawer, and ExAll starts a new listing only when
    // eac_LastKey is 0.
    control->eac_LastKey = 0;
    control->eac_Entries = 0;
    Scan result = Scan::Next;
    BOOL more;
    do {
        more = ExAll(lock, buffer, kScanBufferSize, ED_DATE, control);
        // FALSE with ERROR_NO_MORE_ENTRIES is the normal end, and that last call may still have
        // filled the buffer, so its entries are handled below before the loop stops.
        if (!more && IoErr() != ERROR_NO_MORE_ENTRIES) {
            App_Beep();
            break;
        }
        ExAllData *ed = control->eac_Entries ? Dos_ExAllFirst(buffer) : nullptr;
        for (ULONG n = 0; ed && n < control->eac_Entries && result == Scan::Next; ed = ed->ed_Next, n++) {
            // CheckSignal clears the signal it finds, so the stop must travel back as Scan::Stop;
            // the caller could not see it by asking again.
            if (CheckSignal(SIGBREAKF_CTRL_C)) {
                result = Scan::Stop;
                break;
            }
            std::string path = dirPath + "/" + ed->ed_Name;
            if (ed->ed_Type > 0) {
                ErrorLog_Add(ERRORLOG_TYPE_CACHE, ERRORLOG_LEVEL_WARNING, 0, path.c_str(),
                             CatalogStrings[MSG_BOGUS_CACHE_ENTRY_LINK]);
            } else if (std::strlen(ed->ed_Name) == DISKCACHE_NAME_LENGTH) {
                ScanRecord record;
                // Files of 4 GB or more are counted as 0xFFFFFFFF bytes, both in the sum and when
                // they are deleted.
                record.size = ULONG(std::min<uint64_t>(ed->ed_Size, 0xFFFFFFFFu));
                record.date = entry_ticks(ed);
                record.dir = index;
                std::memcpy(record.name, ed->ed_Name, DISKCACHE_NAME_LENGTH + 1);
                try {
                    // Grows by a fixed 1024 records at a time. Running out of memory ends the scan
                    // but keeps the records gathered so far.
                    if (records.size() == records.capacity())
                        records.reserve(records.size() + kRecordStep);
                    records.push_back(record);
                } catch (const std::bad_alloc &) {
                    result = Scan::NoMemory;
                    break;
                }
                scanned += record.size;
            } else {
                ErrorLog_Add(ERRORLOG_TYPE_CACHE, ERRORLOG_LEVEL_WARNING, 0, path.c_str(),
                             CatalogStrings[MSG_BOGUS_CACHE_FILE_DELETED]);
                DeleteFile(path.c_str());
            }
        }
    } while (more && result == Scan::Next);
    // more is still set when the listing was left early; ExAllEnd then closes it before the lock
    // goes.
    if (more)
        ExAllEnd(lock, buffer, kScanBufferSize, ED_DATE, control);
    UnLock(lock);
    return result;
}

LONG pruner_entry() { return CachePruner_ProcessMain(); }

}  // namespace

void CachePruner_InitLock() { ensure_lock(); }

Process *CachePruner_Start()
{
    // The lock must be ready before the new process can reach for it; call_once makes repeated
    // calls harmless.
    ensure_lock();
    const TagItem tags[] = {
        {NP_Entry, IPTR(&pruner_entry)},
        {NP_Name, IPTR(CACHEPRUNER_TASK_NAME)},
        {NP_Priority, IPTR(CACHEPRUNER_PRIORITY)},
        {TAG_DONE, 0},
    };
    return CreateNewProc(tags);
}

// All three conditions must hold, and both comparisons are strict. With 15 days and 10000 KB, more
// than 1,296,000 seconds must have passed and the cache must exceed 10,240,000 bytes. A disk size
// of 0 never starts a run.
BOOL CachePruner_ShouldStart(LONG diskSizeKB, LONG cleanupDays, int64_t lastPrune, int64_t totalBytes,
                             int64_t now)
{
    return diskSizeKB != 0 && now - lastPrune > int64_t(cleanupDays) * 86400 &&
           totalBytes > int64_t(diskSizeKB) * 1024;
}

BOOL CachePruner_StartupCheck()
{
    if (!CachePruner_ShouldStart(Prefs_Globals.diskCacheSize.load(), Prefs_GetInt(PREF_CLEANUP_DAYS, 15),
                                 DiskCache_PruneTime(), DiskCache_TotalSize(), Time_Now()))
        return FALSE;
    return CachePruner_Start() ? TRUE : FALSE;
}

// Runs one prune under prune_lock, so a second process waits here until the first is through.
// pruner_task is set just for that time, to give CachePruner_Stop a task to signal.
LONG CachePruner_ProcessMain()
{
    ensure_lock();
    ObtainSemaphore(&prune_lock);
    {
        std::lock_guard<std::mutex> hold(task_mutex);
        pruner_task = FindTask(nullptr);
    }
    int64_t unset = -1;
    // Fills in the default just when the target is still -1, so a value from CachePruner_SetTarget
    // is kept.
    target.compare_exchange_strong(unset, default_target());
    CachePrunerResult result = CachePruner_Prune();
    {
        // Cleared under the mutex before the process can end, so CachePruner_Stop does not signal
        // a task that is gone.
        std::lock_guard<std::mutex> hold(task_mutex);
        pruner_task = nullptr;
    }
    ReleaseSemaphore(&prune_lock);
    return result;
}

CachePrunerResult CachePruner_Prune()
{
    std::vector<ScanRecord> records;
    // Allocated as 64-bit words (2048 / 8 = 256) so that the entries ExAll puts there are suitably
    // aligned.
    auto buffer = std::unique_ptr<uint64_t[]>(new (std::nothrow) uint64_t[kScanBufferSize / 8]);
    auto *control = static_cast<ExAllControl *>(AllocDosObject(DOS_EXALLCONTROL, nullptr));
    bool memory = buffer && control;
    if (memory) {
        try {
            records.reserve(kRecordStep);
        } catch (const std::bad_alloc &) {
            memory = false;
        }
    }
    // Leaves before anything is scanned, so the recorded size and prune time stay as they were.
    if (!memory) {
        FreeDosObject(DOS_EXALLCONTROL, control);
        App_Beep();
        return CACHEPRUNER_ABORTED;
    }

    // 1. Scan every drawer.
    push_status(MSG_SCANNING_CACHE_DIRECTORY);
    int64_t scanned = 0;
    bool scanAborted = false;
    for (ULONG i = 0; i < DISKCACHE_DIR_COUNT && !scanAborted; i++) {
        if (CheckSignal(SIGBREAKF_CTRL_C)) {
            scanAborted = true;
            break;
        }
        std::string dirPath;
        if (!DiskCache_EnterDir(UBYTE(i), FALSE, dirPath))
            continue;
        Scan result = scan_dir(UBYTE(i), dirPath, buffer.get(), control, records, scanned);
        if (result == Scan::NoMemory)
            App_Beep();
        // Lack of memory counts as an abort like a stop signal. Deleting from an incomplete list
        // could remove files that are newer than ones not yet seen.
        scanAborted = result != Scan::Next;
    }
    FreeDosObject(DOS_EXALLCONTROL, control);

    // 2. With the window there, its size must be the one found.
    bool sizeWrong = false;
    // The window may go away after this test; CachePruner_TellWindow looks again under its mutex,
    // so the later pushes then do nothing.
    if (CachePruner_GetWindow() && !scanAborted) {
        if (scanned == DiskCache_TotalSize()) {
            push_status(MSG_DELETING_OLD_FILES);
        } else {
            // A difference is reported and nothing is deleted. The scanned size is recorded at the
            // end, so the next run compares against that.
            CachePruner_TellWindow(2, MM_Pruner_Size, kbytes(scanned));
            push_status(MSG_ESTIMATED_CACHE_SIZE_WAS);
            push_done();
            sizeWrong = true;
        }
    }

    // 3. The oldest files go first until the rest fits the target.
    int64_t remaining = scanned;
    bool aborted = scanAborted;
    if (!scanAborted && !sizeWrong) {
        int64_t limit = target.load();
        // Still negative when CachePruner_Prune is called directly, without
        // CachePruner_ProcessMain, and no target was set.
        if (limit < 0)
            limit = default_target();
        // Oldest first. Drawer and name settle equal dates, so the order does not depend on how
        // the drawers were listed.
        std::sort(records.begin(), records.end(), [](const ScanRecord &a, const ScanRecord &b) {
            if (a.date != b.date)
                return a.date < b.date;
            return a.dir != b.dir ? a.dir < b.dir : std::strcmp(a.name, b.name) < 0;
        });
        for (const ScanRecord &record : records) {
            // With a limit of 5,120,000, a scan of 5,200,000 and files of 50,000 bytes, two go
            // (5,150,000, then 5,100,000) and the third stays.
            if (remaining <= limit)
                break;
            if (CheckSignal(SIGBREAKF_CTRL_C)) {
                aborted = true;
                break;
            }
            std::string dirPath;
            if (!DiskCache_EnterDir(record.dir, FALSE, dirPath))
                continue;
            std::string path = dirPath + "/" + record.name;
            // A file that is already gone counts as deleted, since its size was in the sum. After
            // any other failure the size stays counted and the next file is tried.
            if (!DeleteFile(path.c_str()) && IoErr() != ERROR_OBJECT_NOT_FOUND)
                continue;
            remaining -= record.size;
            CachePruner_TellWindow(3, MM_Pruner_Progress, kbytes(remaining), 0);
        }
        if (!aborted) {
            push_status(MSG_CACHE_PRUNING_COMPLETE);
            push_done();
        }
    }

    // 4. The size found becomes the recorded one.
    if (aborted && remaining != 0)
        CachePruner_TellWindow(2, MM_Pruner_Size, kbytes(remaining));
    else
        CachePruner_TellWindow(3, MM_Pruner_Progress, kbytes(remaining), 1);
    // A scan that broke off has just a partial sum, so 0 is recorded for it. A stop while deleting
    // records remaining, from which the deleted files are already taken off.
    DiskCache_SetTotalSize(scanAborted ? 0 : remaining);
    DiskCache_SetPruneTime(Time_Now());
    DiskCache_WriteIndex();
    if (sizeWrong)
        return CACHEPRUNER_SIZE_WRONG;
    return aborted ? CACHEPRUNER_ABORTED : CACHEPRUNER_DONE;
}

// Getting the lock proves that no run holds it; it is given back at once. The answer can be out of
// date as soon as it is returned.
BOOL CachePruner_IsRunning()
{
    ensure_lock();
    if (!AttemptSemaphore(&prune_lock))
        return TRUE;
    ReleaseSemaphore(&prune_lock);
    return FALSE;
}

// Returns once the lock could be taken, that is, after the run has written its index and let go.
void CachePruner_Stop()
{
    ensure_lock();
    while (!AttemptSemaphore(&prune_lock)) {
        {
            std::lock_guard<std::mutex> hold(task_mutex);
            // The run may hold the lock before it has stored its task, so the signal is tried
            // again on each round.
            if (pruner_task)
                Signal(pruner_task, SIGBREAKF_CTRL_C);
        }
        Delay(2);
    }
    ReleaseSemaphore(&prune_lock);
}

int64_t CachePruner_GetTarget() { return target.load(); }
void CachePruner_SetTarget(int64_t bytes) { target = bytes; }

void CachePruner_SetWindow(Object *win)
{
    std::lock_guard<std::mutex> hold(window_mutex);
    window = win;
}

Object *CachePruner_GetWindow()
{
    std::lock_guard<std::mutex> hold(window_mutex);
    return window;
}

void CachePruner_TellWindow(LONG count, IPTR method, IPTR a, IPTR b)
{
    const IPTR words[3] = {method, a, b};
    // Held through the push, so once CachePruner_SetWindow has returned, no new push can go to the
    // former window.
    std::lock_guard<std::mutex> hold(window_mutex);
    if (window)
        MethodQueue_PushA(window, std::clamp<LONG>(count, 1, 3), words);
}
