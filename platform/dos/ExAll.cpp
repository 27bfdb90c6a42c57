/*
 * Reads a directory into a caller's buffer as a chain of variable-size records, over as many calls
 * as it takes. The open directory and one possible left-over entry live in a ScanState, whose
 * address sits in eac_LastKey between calls. Each entry is built in place by build_record, then
 * tested by wanted, and only then linked and counted. The end of the directory and the failures
 * met during the loop release the state through end_scan, which zeroes the key so that the next
 * call starts afresh.
 */
#include "platform/dos/ExAll.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/dos/DosError.h"
#include "platform/dos/Handles.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Pattern.h"

using namespace dos_internal;

namespace {

// The scan state behind eac_LastKey.
struct ScanState {
    DIR *dir = nullptr;
    std::string path;
    bool has_pending = false;   // an entry that did not fit into the last buffer
    std::string pending_name;
    struct stat pending_stat;
};

size_t align8(size_t n)
{
    // Rounds up to a multiple of 8: 13 becomes 16, and 16 stays 16.
    return (n + 7) & ~static_cast<size_t>(7);
}

void end_scan(ExAllControl *control)
{
    auto *state = reinterpret_cast<ScanState *>(control->eac_LastKey);
    if (state) {
        if (state->dir)
            closedir(state->dir);
        delete state;
    }
    // Clearing the key makes a second end_scan harmless, so ExAllEnd may follow a finished scan.
    control->eac_LastKey = 0;
}

bool hidden(const char *name)
{
    // The store name is compared as a prefix, so names that merely begin with it are left out too.
    return !strcmp(name, ".") || !strcmp(name, "..") ||
           !strncmp(name, COMMENT_STORE_NAME, sizeof COMMENT_STORE_NAME - 1);
}

// Builds one record at out (size bytes free); returns its size, 0 when it
// does not fit.
size_t build_record(char *out, size_t size, LONG type, const std::string &dirPath, const std::string &name,
                    const struct stat &st)
{
    // For a symbolic link the comment is not looked up; at ED_COMMENT level the record then
    // carries an empty text.
    bool link = S_ISLNK(st.st_mode);
    std::string comment;
    if (type >= ED_COMMENT && !link)
        read_comment(dirPath + (dirPath == "/" ? "" : "/") + name, comment);
    // The size covers the fixed part, the name and, at the comment level, the comment, each text
    // with its zero. Rounding it up keeps the following record aligned. Nothing is written before
    // the fit is known.
    size_t need = align8(sizeof(ExAllData) + name.size() + 1 + (type >= ED_COMMENT ? comment.size() + 1 : 0));
    if (need > size)
        return 0;
    auto *record = reinterpret_cast<ExAllData *>(out);
    // Fields above the requested level stay zero, and ed_Next stays NULL until another record is
    // linked behind this one.
    memset(record, 0, sizeof *record);
    char *strings = out + sizeof(ExAllData);
    memcpy(strings, name.c_str(), name.size() + 1);
    // The texts lie in the caller's buffer right behind the record, so they last only until that
    // buffer is filled again or freed.
    record->ed_Name = strings;
    if (type >= ED_TYPE)
        record->ed_Type = entry_type_from_mode(st.st_mode, false);
    if (type >= ED_SIZE)
        record->ed_Size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    if (type >= ED_PROTECTION)
        record->ed_Prot = protection_from_mode(st.st_mode);
    if (type >= ED_DATE) {
        DateStamp ds;
        Dos_UnixToDateStamp(static_cast<int64_t>(st.st_mtim.tv_sec), &ds);
        record->ed_Days = static_cast<ULONG>(ds.ds_Days);
        record->ed_Mins = static_cast<ULONG>(ds.ds_Minute);
        record->ed_Ticks = static_cast<ULONG>(ds.ds_Tick);
    }
    if (type >= ED_COMMENT) {
        char *text = strings + name.size() + 1;
        memcpy(text, comment.c_str(), comment.size() + 1);
        record->ed_Comment = text;
    }
    return need;
}

bool wanted(ExAllControl *control, LONG type, ExAllData *record)
{
    // The pattern is tested first, so the hook sees only names that match it. The hook gets a copy
    // of the level and cannot change the scan's own.
    if (control->eac_MatchString && !MatchPatternNoCase(control->eac_MatchString, record->ed_Name))
        return false;
    if (control->eac_MatchFunc) {
        LONG level = type;
        return CallHookPkt(control->eac_MatchFunc, &level, record) != 0;
    }
    return true;
}

}  // namespace

BOOL ExAll(BPTR lock, APTR buffer, LONG size, LONG type, ExAllControl *control)
{
    if (!control || !buffer || size <= 0) {
        SetIoErr(ERROR_NO_FREE_STORE);
        return FALSE;
    }
    control->eac_Entries = 0;
    DosLock *object = lock_from(lock);
    if (!object) {
        end_scan(control);
        return FALSE;
    }
    if (type < ED_NAME || type > ED_COMMENT) {
        end_scan(control);
        SetIoErr(ERROR_BAD_NUMBER);
        return FALSE;
    }
    auto *state = reinterpret_cast<ScanState *>(control->eac_LastKey);
    if (!state) {
        // Checked only when a scan starts; later calls go on with the directory already opened.
        if (!object->directory) {
            SetIoErr(ERROR_OBJECT_WRONG_TYPE);
            return FALSE;
        }
        state = new (std::nothrow) ScanState;
        if (!state) {
            SetIoErr(ERROR_NO_FREE_STORE);
            return FALSE;
        }
        state->path = object->path;
        state->dir = opendir(object->path.c_str());
        if (!state->dir) {
            // Saved first, because the delete may change errno.
            int error = errno;
            delete state;
            set_errno_error(error);
            return FALSE;
        }
        control->eac_LastKey = reinterpret_cast<IPTR>(state);
    }
    // Records start on an 8-byte boundary whatever the caller's buffer is.
    char *out = static_cast<char *>(buffer);
    // An address that is 3 above a multiple of 8 gives a skew of 5, an aligned one gives 0. The
    // result must agree with Dos_ExAllFirst, which finds the first record for the caller.
    size_t skew = (8 - reinterpret_cast<uintptr_t>(out) % 8) % 8;
    if (static_cast<size_t>(size) <= skew) {
        end_scan(control);
        SetIoErr(ERROR_NO_FREE_STORE);
        return FALSE;
    }
    out += skew;
    size_t free_bytes = static_cast<size_t>(size) - skew;
    // Starts empty in each call, so a chain never runs from one buffer load into the next.
    ExAllData *last = nullptr;
    for (;;) {
        std::string name;
        struct stat st;
        // readdir has already moved past this entry and would not give it again, so it is taken
        // from the state before reading on.
        if (state->has_pending) {
            name = state->pending_name;
            st = state->pending_stat;
            state->has_pending = false;
        } else {
            // readdir returns NULL both at the end and on failure; only an errno cleared
            // beforehand tells them apart.
            errno = 0;
            struct dirent *entry = readdir(state->dir);
            if (!entry) {
                int error = errno;
                end_scan(control);
                if (error)
                    set_errno_error(error);
                else
                    SetIoErr(ERROR_NO_MORE_ENTRIES);
                return FALSE;
            }
            if (hidden(entry->d_name))
                continue;
            if (fstatat(dirfd(state->dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;  // gone since readdir
            name = entry->d_name;
        }
        size_t used = build_record(out, free_bytes, type, state->path, name, st);
        if (used == 0) {
            // No record has been accepted in this call, so the whole usable buffer was free.
            // Another call with the same buffer would fail the same way, so the scan ends here
            // instead of looping.
            if (control->eac_Entries == 0) {
                end_scan(control);
                SetIoErr(ERROR_NO_FREE_STORE);
                return FALSE;
            }
            // The entry is kept before the filters have seen it. TRUE therefore promises another
            // call, not another record: the next one may end with eac_Entries at 0.
            state->has_pending = true;
            state->pending_name = std::move(name);
            state->pending_stat = st;
            return TRUE;
        }
        auto *record = reinterpret_cast<ExAllData *>(out);
        if (!wanted(control, type, record))
            continue;  // the space is used again by the next entry
        if (last)
            last->ed_Next = record;
        last = record;
        ++control->eac_Entries;
        out += used;
        free_bytes -= used;
    }
}

void ExAllEnd(BPTR lock, APTR buffer, LONG size, LONG type, ExAllControl *control)
{
    // Only the control matters here; the other parameters are not used.
    if (control)
        end_scan(control);
}

namespace dos_internal {

void exall_free_state(ExAllControl *control)
{
    end_scan(control);
}

}  // namespace dos_internal
