#pragma once
// Directory scans in blocks (ExAll). The caller gives a buffer; each call
// fills it with as many ExAllData records as fit, linked by ed_Next, and
// sets eac_Entries. The scan position is kept in the ExAllControl (made by
// AllocDosObject(DOS_EXALLCONTROL), DosObject.h). A control is used by
// one thread at a time.
//
// Loop:  do { more = ExAll(lock, buf, size, ED_DATE, eac);
//             if (!more && IoErr() != ERROR_NO_MORE_ENTRIES) error;
//             use eac->eac_Entries records from buf;
//        } while (more);
// The last call (FALSE with ERROR_NO_MORE_ENTRIES) may still deliver
// records. Ending a scan early needs ExAllEnd. The first record is at the
// buffer's first 8-byte boundary (the buffer itself when it is aligned, as
// AllocVec and new give it); follow ed_Next from Dos_ExAllFirst(buffer).

#include <cstdint>

#include "platform/base/Hook.h"
#include "platform/base/Types.h"

// Levels of detail: each level includes the fields of the ones before.
constexpr LONG ED_NAME = 11;
constexpr LONG ED_TYPE = 12;
constexpr LONG ED_SIZE = 13;
constexpr LONG ED_PROTECTION = 14;
constexpr LONG ED_DATE = 15;
constexpr LONG ED_COMMENT = 16;

struct ExAllData {
    ExAllData *ed_Next;
    STRPTR ed_Name;      // always
    LONG ed_Type;        // ED_TYPE: ST_ value (Lock.h), links not followed
    uint64_t ed_Size;    // ED_SIZE
    ULONG ed_Prot;       // ED_PROTECTION: FIBF_ bits
    ULONG ed_Days;       // ED_DATE: DateStamp of the last change
    ULONG ed_Mins;
    ULONG ed_Ticks;
    STRPTR ed_Comment;   // ED_COMMENT ("" when none)
};

struct ExAllControl {
    ULONG eac_Entries;          // records in the buffer after a call
    IPTR eac_LastKey;           // 0 before the first call; the dos layer's own after
    STRPTR eac_MatchString;     // NULL, or a pattern made by ParsePatternNoCase: only matching names
    Hook *eac_MatchFunc;        // NULL, or called (hook, &level, record); 0 drops the record
};

// Fills the buffer; TRUE while more entries may follow. FALSE at the end
// (IoErr ERROR_NO_MORE_ENTRIES) or on an error (another IoErr; e.g.
// ERROR_OBJECT_WRONG_TYPE on a file lock, ERROR_NO_FREE_STORE when one
// record does not fit in the buffer). After FALSE the scan is over.
BOOL ExAll(BPTR lock, APTR buffer, LONG size, LONG type, ExAllControl *control);
// The first record in a buffer filled by ExAll.
inline ExAllData *Dos_ExAllFirst(APTR buffer)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(buffer);
    return reinterpret_cast<ExAllData *>((address + 7) & ~static_cast<uintptr_t>(7));
}

// Ends a scan that has not reached its end (safe after the end too).
void ExAllEnd(BPTR lock, APTR buffer, LONG size, LONG type, ExAllControl *control);
