#pragma once
// Error numbers of the dos layer, the per-thread last error (IoErr) and the
// texts for them (Fault, PrintFault).
// IoErr and SetIoErr keep one value per thread; every dos call that fails
// sets it. Any thread may call everything here.

#include "platform/base/Types.h"

// 210 and 212 are the numbers the program itself tests and shows; the rest
// are ours. Numbers from ERROR_SYSTEM_BASE up carry a Linux errno that has no
// dos meaning of its own (ERROR_SYSTEM_BASE + errno); Fault gives its
// system text.
constexpr LONG ERROR_INVALID_COMPONENT_NAME = 210;
constexpr LONG ERROR_OBJECT_WRONG_TYPE = 212;  // e.g. Open on a directory

constexpr LONG ERROR_NO_FREE_STORE = 401;
constexpr LONG ERROR_BAD_TEMPLATE = 402;
constexpr LONG ERROR_BAD_NUMBER = 403;
constexpr LONG ERROR_REQUIRED_ARG_MISSING = 404;
constexpr LONG ERROR_KEY_NEEDS_ARG = 405;
constexpr LONG ERROR_TOO_MANY_ARGS = 406;
constexpr LONG ERROR_UNMATCHED_QUOTES = 407;
constexpr LONG ERROR_LINE_TOO_LONG = 408;
constexpr LONG ERROR_BAD_PATTERN = 409;
constexpr LONG ERROR_OBJECT_IN_USE = 420;
constexpr LONG ERROR_OBJECT_EXISTS = 421;
constexpr LONG ERROR_DIR_NOT_FOUND = 422;
constexpr LONG ERROR_OBJECT_NOT_FOUND = 423;
constexpr LONG ERROR_OBJECT_TOO_LARGE = 424;
constexpr LONG ERROR_ACTION_NOT_KNOWN = 425;
constexpr LONG ERROR_INVALID_LOCK = 426;
constexpr LONG ERROR_DIRECTORY_NOT_EMPTY = 427;
constexpr LONG ERROR_TOO_MANY_LEVELS = 428;
constexpr LONG ERROR_SEEK_ERROR = 429;
constexpr LONG ERROR_COMMENT_TOO_BIG = 430;
constexpr LONG ERROR_DISK_FULL = 431;
constexpr LONG ERROR_DELETE_PROTECTED = 432;
constexpr LONG ERROR_WRITE_PROTECTED = 433;
constexpr LONG ERROR_READ_PROTECTED = 434;
constexpr LONG ERROR_NOT_A_DOS_DISK = 435;
constexpr LONG ERROR_NO_MORE_ENTRIES = 436;
constexpr LONG ERROR_RENAME_ACROSS_DEVICES = 437;
constexpr LONG ERROR_FILE_NOT_OBJECT = 438;  // not an executable program
constexpr LONG ERROR_BREAK = 439;
constexpr LONG ERROR_BAD_NAME = 440;          // a variable or assign name
constexpr LONG ERROR_SYSTEM_BASE = 1000;

// The calling thread's last error (0 when none was set).
LONG IoErr();
// Sets the calling thread's last error; returns the previous one.
LONG SetIoErr(LONG code);

// Writes "header: text" (or "text" without a header) for the code into
// buffer, at most len - 1 characters and a zero. Returns the number of
// characters written; 0 for code 0 or len 0 (buffer then holds "" when len
// is at least 1). Unknown codes give "error <n>".
LONG Fault(LONG code, CONST_STRPTR header, STRPTR buffer, LONG len);

// Prints Fault's text and a newline on standard error (the program's
// diagnostic stream) and keeps IoErr as it was. Returns TRUE when printed.
BOOL PrintFault(LONG code, CONST_STRPTR header);

// The text of a code alone, never NULL; the pointer is to a constant or to
// a per-thread buffer valid until this thread's next call.
CONST_STRPTR Dos_ErrorText(LONG code);

// Maps a Linux errno to a dos error number (the ERROR_ values above, or
// ERROR_SYSTEM_BASE + errno) for the dos operation's own calls and for
// modules that wrap POSIX calls in dos terms.
LONG Dos_ErrorFromErrno(int error);
