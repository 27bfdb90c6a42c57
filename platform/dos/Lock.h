#pragma once
// Locks and examining objects. A lock (BPTR, 0 = none) is our own object
// naming one existing file or directory by its canonical Linux path. Shared
// and exclusive locks exclude each other inside this process (an exclusive
// lock fails with ERROR_OBJECT_IN_USE while any other lock on the object
// exists, and a shared one while an exclusive exists); other processes are
// not affected. A lock is used by one thread at a time (Examine/ExNext keep
// their scan position in it). Failing calls set IoErr.
//
// The current directory (CurrentDir) is per thread and only a lock kept by
// the dos layer for that thread: relative names of that thread are taken
// from it; the process's working directory is never changed. A thread that
// never set one uses the process's working directory.

#include <cstdint>

#include "platform/base/Types.h"
#include "platform/dos/DateStamp.h"

constexpr LONG SHARED_LOCK = 1;
constexpr LONG EXCLUSIVE_LOCK = 2;
constexpr LONG ACCESS_READ = SHARED_LOCK;
constexpr LONG ACCESS_WRITE = EXCLUSIVE_LOCK;

// Entry types: positive for directories and links, negative for files.
constexpr LONG ST_ROOT = 0x21;
constexpr LONG ST_USERDIR = 0x22;
constexpr LONG ST_SOFTLINK = 0x23;  // a symbolic link (seen in scans only)
constexpr LONG ST_FILE = -0x21;
constexpr LONG ST_SPECIAL = -0x22;  // device, fifo or socket

// Protection bits; set means allowed. Owner, group and others read, write
// and execute map onto the Linux mode bits. DELETE reads as the owner's
// write bit and is not stored. SCRIPT, PURE and ARCHIVE are not kept.
constexpr ULONG FIBF_READ = 1u << 0;
constexpr ULONG FIBF_WRITE = 1u << 1;
constexpr ULONG FIBF_EXECUTE = 1u << 2;
constexpr ULONG FIBF_DELETE = 1u << 3;
constexpr ULONG FIBF_GRP_READ = 1u << 4;
constexpr ULONG FIBF_GRP_WRITE = 1u << 5;
constexpr ULONG FIBF_GRP_EXECUTE = 1u << 6;
constexpr ULONG FIBF_OTR_READ = 1u << 8;
constexpr ULONG FIBF_OTR_WRITE = 1u << 9;
constexpr ULONG FIBF_OTR_EXECUTE = 1u << 10;
constexpr ULONG FIBF_ARCHIVE = 1u << 12;
constexpr ULONG FIBF_PURE = 1u << 13;
constexpr ULONG FIBF_SCRIPT = 1u << 14;

constexpr int DOS_COMMENT_MAX = 79;  // characters of a file comment
constexpr int DOS_NAME_MAX = 255;    // characters of one name

struct FileInfoBlock {
    LONG fib_DirEntryType;                 // ST_ value: > 0 directory, < 0 file
    LONG fib_EntryType;                    // the same
    char fib_FileName[DOS_NAME_MAX + 1];   // the object's own name ("/" for the root)
    ULONG fib_Protection;                  // FIBF_ bits
    int64_t fib_Size;                      // bytes (0 for directories)
    int64_t fib_NumBlocks;                 // 512-byte blocks in use
    DateStamp fib_Date;                    // last change of the contents
    char fib_Comment[DOS_COMMENT_MAX + 1]; // the file comment, "" when none
    IPTR fib_Private;                      // dos layer's own
};

// Locks an existing object; 0 on failure (ERROR_OBJECT_NOT_FOUND,
// ERROR_OBJECT_IN_USE, ERROR_INVALID_COMPONENT_NAME...).
[[nodiscard]] BPTR Lock(CONST_STRPTR name, LONG mode);
// Releases a lock; 0 is accepted.
void UnLock(BPTR lock);
// A second shared lock on the same object (0 for 0); fails on an exclusive
// lock.
[[nodiscard]] BPTR DupLock(BPTR lock);
// TRUE when both name the same object.
BOOL SameLock(BPTR a, BPTR b);

// Fills fib for the locked object; for a directory also starts a new scan
// of its entries for ExNext.
BOOL Examine(BPTR lock, FileInfoBlock *fib);
// The next entry of the directory scan started by Examine; FALSE at the
// end (IoErr ERROR_NO_MORE_ENTRIES) or on error. Entries come in the order
// the file system gives; "." and ".." and the comment store are not shown;
// links are reported as ST_SOFTLINK without following them.
BOOL ExNext(BPTR lock, FileInfoBlock *fib);
// Fills fib for an open file.
BOOL ExamineFH(BPTR file, FileInfoBlock *fib);

// The full name of the locked object: its canonical absolute Linux path
// (never an assign form; such a name always resolves back to the object).
// size includes the zero; FALSE with ERROR_LINE_TOO_LONG when it does not
// fit (buffer then holds "").
BOOL NameFromLock(BPTR lock, STRPTR buffer, LONG size);
// The same for an open file.
BOOL NameFromFH(BPTR file, STRPTR buffer, LONG size);
// The canonical Linux path of a lock ("" for 0 or a bad lock); the text
// belongs to the lock and lives as long as it does.
CONST_STRPTR Dos_LockPath(BPTR lock);

// A shared lock on the directory holding the object; 0 for the root (IoErr
// 0) or on failure.
[[nodiscard]] BPTR ParentDir(BPTR lock);
// A shared lock on the directory holding an open file's object.
[[nodiscard]] BPTR ParentOfFH(BPTR file);

// Makes the lock the calling thread's current directory (0 = the process's
// working directory) and returns the previous one. Ownership moves as the
// dos rules say: the caller gives the new lock to the thread and gets the
// old one back (to restore or unlock).
BPTR CurrentDir(BPTR lock);

// Creates a directory (mode 0700: the program's drawers are private) and
// returns an exclusive lock on it; 0 on failure (ERROR_OBJECT_EXISTS...).
[[nodiscard]] BPTR CreateDir(CONST_STRPTR name);
// Deletes a file, a link or an empty directory. FALSE on failure
// (ERROR_DIRECTORY_NOT_EMPTY, ERROR_OBJECT_NOT_FOUND, ERROR_OBJECT_IN_USE
// when this process holds a lock on it...).
BOOL DeleteFile(CONST_STRPTR name);
// Renames or moves an object within one file system; fails with
// ERROR_OBJECT_EXISTS when the new name exists. The file comment moves along.
BOOL Rename(CONST_STRPTR oldName, CONST_STRPTR newName);
// Moves a complete new file into place: fresh is synced to the disk, the
// old file (if any) becomes backup by a second name (an older backup goes;
// without an old file the backup is left alone), and fresh takes the name
// in one step, so name always holds the old file or the new one, even
// after a crash. The drawer is synced afterwards. When that fails the old
// file stays and fresh is deleted. The backup is deleted afterwards unless
// keepBackup. FALSE on failure (IoErr says why).
BOOL Dos_ReplaceFile(CONST_STRPTR fresh, CONST_STRPTR name, CONST_STRPTR backup, BOOL keepBackup);
// Sets the FIBF_ protection bits.
BOOL SetProtection(CONST_STRPTR name, ULONG protect);
// Sets the date of last change.
BOOL SetFileDate(CONST_STRPTR name, const DateStamp *date);
