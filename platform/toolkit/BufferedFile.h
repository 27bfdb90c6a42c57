#pragma once
// The support library's buffered files, over dos files (names are dos
// names: "PROGDIR:Cache/Global.1", "ENV:MIME.prefs", Linux paths).
//
// A handle is used by one thread at a time (its opener, usually); different
// handles may be used from different threads at once. Failing calls leave
// the dos error in IoErr.

#include <cstddef>
#include <string>

#include "platform/base/Types.h"
#include "platform/dos/VFPrintf.h"

struct BufferedFile;  // opaque

// Open modes (the numbers callers pass).
constexpr LONG BUFFEREDFILE_READ = 0;     // an existing file, for reading
constexpr LONG BUFFEREDFILE_NEW = 1;      // a new file (an old one is emptied), for writing
constexpr LONG BUFFEREDFILE_APPEND = 2;   // an existing file, writing at its end; fails when it does not exist
constexpr LONG BUFFEREDFILE_PRIVATE = 3;  // as BUFFEREDFILE_NEW, but a file made here gets mode 0600

// Seek modes: mode 0 is the one callers rely on.
constexpr LONG BUFFEREDFILE_SEEK_SET = 0;      // from the start of the file
constexpr LONG BUFFEREDFILE_SEEK_CURRENT = 1;  // from the current position
constexpr LONG BUFFEREDFILE_SEEK_END = 2;      // from the end of the file

// Opens a file with a buffer of bufferSize bytes (0: 4096; kept between
// 256 bytes and 1 MiB). Returns the handle, or NULL on failure (a bad mode,
// a missing file for modes 0 and 2, no memory).
[[nodiscard]] BufferedFile *BufferedFile_Open(CONST_STRPTR name, LONG mode, LONG bufferSize);

// Writes out what is buffered and closes; NULL is accepted. Returns TRUE, or
// FALSE when the last writes failed (the file is closed all the same).
BOOL BufferedFile_Close(BufferedFile *file);

// Reads up to count bytes into buffer; returns the number read (fewer at the
// end of the file, 0 there), or -1 on error or on a file opened for writing.
LONG BufferedFile_Read(BufferedFile *file, APTR buffer, LONG count);

// Writes count bytes in order; returns count, or -1 on error or on a file
// opened for reading.
LONG BufferedFile_Write(BufferedFile *file, CONST_APTR buffer, LONG count);

// Writes one byte (the low 8 bits of value); returns it (0..255), or -1.
LONG BufferedFile_WriteByte(BufferedFile *file, LONG value);

// Moves to a position (mode as above); the next read or write starts there.
// Returns the position before the move, or -1 (the position is then
// unchanged).
int64_t BufferedFile_Seek(BufferedFile *file, int64_t position, LONG mode);

// Formatted write with the dos conversions (%s %ld %lu %lx and the rest that
// VFPrintf knows), one word of argv per conversion. Returns the number of
// bytes written, or -1.
LONG BufferedFile_VPrintf(BufferedFile *file, CONST_STRPTR format, const IPTR *argv);

// BufferedFile_Printf(file, "%s\n%lu\n", name, expiry): each argument one word.
template <typename... Args>
LONG BufferedFile_Printf(BufferedFile *file, CONST_STRPTR format, Args... args)
{
    const IPTR argv[sizeof...(Args) + 1] = {dos_detail::to_word(args)..., 0};
    return BufferedFile_VPrintf(file, format, argv);
}

// Reads a line into buffer as dos FGets does: at most size - 1 bytes, the
// "\n" kept, then a zero; a longer line goes on at the next call (its pieces
// end without "\n"). Returns the number of bytes stored (at least 1), or 0
// at the end of the file (or on error, or when size is below 2).
LONG BufferedFile_ReadLine(BufferedFile *file, STRPTR buffer, LONG size);

// Reads a whole line of any length into line, without its "\n". Returns
// true while a line was read (also an empty one, and a last line without
// "\n"); false at the end of the file or on error.
[[nodiscard]] bool BufferedFile_ReadLineString(BufferedFile *file, std::string &line);

// Results of BufferedFile_ReadLineBounded.
constexpr LONG BUFFEREDFILE_LINE_END = 0;       // the end of the file (or an error): no line
constexpr LONG BUFFEREDFILE_LINE = 1;           // a line was read
constexpr LONG BUFFEREDFILE_LINE_TOO_LONG = -1; // the line runs past limit bytes

// As BufferedFile_ReadLineString, but a line is taken only up to limit
// bytes (without its "\n"): a longer one answers BUFFEREDFILE_LINE_TOO_LONG
// with its first limit bytes in line and the file positioned right after
// them, so a huge line never costs more than limit bytes of memory.
[[nodiscard]] LONG BufferedFile_ReadLineBounded(BufferedFile *file, std::string &line, size_t limit);
