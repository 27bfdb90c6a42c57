#pragma once
// Files. A file handle (BPTR, 0 = none) is our own object over a Linux
// file descriptor with one internal buffer; Read, Write, Seek and the
// character calls may be mixed freely. Each handle has its own mutex, so a
// handle may be used from several threads (one call at a time is served),
// but the usual use is one owner thread. Names are dos names (Path.h).
// Failing calls set IoErr (DosError.h).

#include "platform/base/Types.h"

// Access modes of Open.
constexpr LONG MODE_OLDFILE = 0x4D01;    // existing file, read and write (read only when not writable)
constexpr LONG MODE_NEWFILE = 0x4D02;    // create or truncate, read and write
constexpr LONG MODE_READWRITE = 0x4D03;  // existing or new, not truncated, read and write

// Seek modes.
constexpr LONG OFFSET_BEGINNING = 1;
constexpr LONG OFFSET_CURRENT = 2;
constexpr LONG OFFSET_END = 3;

// Opens a file; 0 on failure (ERROR_OBJECT_NOT_FOUND, ERROR_OBJECT_WRONG_TYPE
// for a directory, ERROR_READ_PROTECTED, ...). New files get mode 0666
// less the umask.
[[nodiscard]] BPTR Open(CONST_STRPTR name, LONG accessMode);
// As Open, new files created with the given permission bits (e.g. 0600 for
// private files).
[[nodiscard]] BPTR Dos_OpenWithPermissions(CONST_STRPTR name, LONG accessMode, ULONG permissions);
// Opens the file a lock names; the lock then belongs to the file (released
// by Close) and must not be unlocked. A shared lock gives a read-only
// file, an exclusive one read and write. 0 on failure (the lock stays the
// caller's).
[[nodiscard]] BPTR OpenFromLock(BPTR lock);

// Flushes and closes; 0 is accepted. FALSE when the final write failed.
BOOL Close(BPTR file);

// Reads up to length bytes; returns the count (0 at the end), -1 on error.
LONG Read(BPTR file, APTR buffer, LONG length);
// Writes length bytes; returns length, or -1 on error.
LONG Write(BPTR file, CONST_APTR buffer, LONG length);
// Moves the position; returns the position before the move, -1 on error
// (ERROR_SEEK_ERROR). Positions are 64-bit.
int64_t Seek(BPTR file, int64_t position, LONG mode);
// Writes out buffered data. FALSE on a write error.
BOOL Flush(BPTR file);

// One byte (0..255), or -1 at the end (IoErr 0) or on error.
LONG FGetC(BPTR file);
// Writes one byte; returns it, or -1 on error.
LONG FPutC(BPTR file, LONG ch);
// Reads one line into buffer: at most length - 1 bytes, the "\n" kept, then
// a zero. A longer line continues at the next call. Returns buffer, or NULL
// at the end of the file with nothing read (or on error).
STRPTR FGets(BPTR file, STRPTR buffer, ULONG length);
// Writes a zero-terminated text; 0 on success, -1 on error.
LONG FPuts(BPTR file, CONST_STRPTR text);

// Standard input and output of the process; owned by the dos layer (Close
// on them is ignored). Output is flushed after every call that writes.
BPTR Input();
BPTR Output();
// Standard error, used by PrintFault; owned by the dos layer.
BPTR Dos_ErrorOutput();

// The Linux descriptor behind a handle (for the runner and for polling);
// -1 for 0. Flush first when mixing with direct writes.
int Dos_FileDescriptor(BPTR file);
