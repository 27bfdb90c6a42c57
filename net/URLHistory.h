#pragma once
// The URL history: which URLs were visited and when, across sessions. A
// ring of URLHISTORY_SIZE entries, filled at the write position, which wraps
// so that the oldest written entry is replaced first. It is loaded from
// "URL-History.1" in the cache drawer at start-up (without the entries older
// than PREF_NET_LINKEXPIRY days) and saved there at shut-down.
//
// "URL-History.1" is a sequence of records, each
//     4 bytes  hash (URLHistory_Hash of the URL), big-endian
//     4 bytes  time of the last visit, seconds since 1970, big-endian, unsigned
//     4 bytes  length of the URL with its zero byte, big-endian
//     length   the URL and one zero byte
// oldest first. The file is private (mode 0600) and is replaced only by a
// complete new one.
//
// Threads: main task only (start-up, the browser object's visits, link
// colouring, the location field, fastlink help, shut-down). Times are
// program time (core/Time.h), 64-bit in memory; the file holds them as
// unsigned 32-bit numbers (1970 to 2106).

#include <cstdint>

#include "platform/base/Types.h"

constexpr ULONG URLHISTORY_SIZE = 2048;

// The file's name in the cache drawer.
constexpr const char URLHISTORY_FILE_NAME[] = "URL-History.1";

// The longest URL a record of the file holds (without its zero byte); a
// longer record is damage, and a longer URL is not saved.
constexpr ULONG URLHISTORY_URL_MAX = 1 << 20;

// One remembered URL. URL NULL marks an unused entry.
struct HistoryEntry {
    ULONG he_Hash;   // URLHistory_Hash of he_URL
    int64_t he_Time; // last visit (program time)
    STRPTR he_URL;   // own allocation, or NULL
};

// How a load went.
enum URLHistoryLoadResult : LONG {
    URLHISTORY_LOAD_OK = 0,        // the file was read to its end
    URLHISTORY_LOAD_NO_FILE = 1,   // there was none (the ring is empty)
    URLHISTORY_LOAD_DAMAGED = 2,   // a record was cut short, malformed or longer than
                                   // URLHISTORY_URL_MAX: the records before it were
                                   // taken, nothing after it; the file was kept
                                   // aside (DamagedFile_KeepAside) and reported
    URLHISTORY_LOAD_NO_MEMORY = 3, // the ring could not be made
};

// h = ((h << 3) + c - 32) XOR 0x711D4309 over the unsigned bytes, 32-bit.
// NULL gives 0. Any task.
[[nodiscard]] ULONG URLHistory_Hash(CONST_STRPTR url);

// Start-up: makes a cleared ring (freeing a previous one) and reads
// "URL-History.1" from the cache drawer, skipping records older than
// PREF_NET_LINKEXPIRY days before now. A damaged file is kept aside as
// "URL-History.1.damaged" and reported once (error log and standard
// error). Main task.
URLHistoryLoadResult URLHistory_Load();

// The same from a given file, against the given time and expiry in days
// (a record whose time lies more than days x 86400 seconds before now is
// skipped). Main task.
URLHistoryLoadResult URLHistory_LoadFile(CONST_STRPTR path, int64_t now, LONG expiryDays);

// Shut-down (only after a complete start-up): writes the used entries to
// "URL-History.1" in the cache drawer, oldest written first. FALSE when the
// ring does not exist or the file could not be written; the old file then
// stays as it was. Main task.
BOOL URLHistory_Save();

// The same to a given file: written as path + ".new", then put in place of
// path (the old one is kept as path + ".bak" until that succeeded).
BOOL URLHistory_SaveFile(CONST_STRPTR path);

// A visit now (Time_Now), or at the given time: a remembered URL only gets
// the new time; another takes the entry at the write position, which
// advances. Nothing happens without a ring or for NULL. FALSE when the copy
// of the URL could not be made. Main task.
BOOL URLHistory_Add(CONST_STRPTR url);
BOOL URLHistory_AddAt(CONST_STRPTR url, int64_t time);

// The time of the last visit of url, 0 when it is not remembered. Main task.
[[nodiscard]] int64_t URLHistory_GetVisitTime(CONST_STRPTR url);

// The shortest remembered URL that begins with typed (bytes compared
// exactly, case included); the first of equal length wins. NULL when none,
// for NULL. The text belongs to the history and stays valid until the next
// Add, Load, Clear or Free. Main task.
[[nodiscard]] CONST_STRPTR URLHistory_Complete(CONST_STRPTR typed);

// Forgets every URL; the ring stays, the write position is 0. Main task.
void URLHistory_Clear();

// Frees the ring (after URLHistory_Save at shut-down). Main task.
void URLHistory_Free();

// For readers of the ring as a whole (tests, about pages): the ring (NULL
// before URLHistory_Load), the write position and the used entries. Main
// task.
[[nodiscard]] const HistoryEntry *URLHistory_Entries();
[[nodiscard]] ULONG URLHistory_WritePosition();
[[nodiscard]] ULONG URLHistory_Count();
