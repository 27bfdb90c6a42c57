#pragma once
// Running outside programs. A program is always started from an argument
// vector with posix_spawn, never through a shell: no character of an
// argument is interpreted (";", "|", ">", "$(...)", "*" reach the program
// as they are). A command line (SystemTagList, Execute) is first split
// into words by Dos_SplitCommandLine and its first word is the program.
// The program word is a dos or Linux path when it holds "/" or ":",
// otherwise it is looked up in $PATH. Any thread may call these; a
// DosChild belongs to the thread that started it until Dos_WaitChild.

#include <string>
#include <vector>

#include "platform/base/TagItem.h"
#include "platform/base/Types.h"

struct DosChild;

struct DosRunOptions {
    CONST_STRPTR currentDir = nullptr;  // dos or Linux name; NULL: the calling thread's current directory
    CONST_STRPTR inputPath = nullptr;   // standard input from this file; NULL: see input
    CONST_STRPTR outputPath = nullptr;  // standard output to this file (created 0666 less umask); NULL: see output
    bool appendOutput = false;          // outputPath is appended to, not truncated
    bool errorToOutput = false;         // standard error goes where standard output goes
    BPTR input = 0;                     // a dos file handle for standard input; 0: inherited
    BPTR output = 0;                    // a dos file handle for standard output; 0: inherited
    bool nullInput = false;             // standard input from /dev/null (overrides input)
    bool nullOutput = false;            // standard output and error to /dev/null
};

// Runs the program and waits for it. Returns its exit code (0..255;
// 128 + the signal number when a signal ended it), or -1 when it could not
// be started (IoErr ERROR_OBJECT_NOT_FOUND, ERROR_FILE_NOT_OBJECT, ...).
// argv is NULL-ended; argv[0] names the program.
LONG Dos_RunArgv(const char *const argv[], const DosRunOptions &options);
LONG Dos_RunArgv(const std::vector<std::string> &argv, const DosRunOptions &options);

// Starts the program without waiting. NULL when it could not be started.
[[nodiscard]] DosChild *Dos_StartArgv(const std::vector<std::string> &argv, const DosRunOptions &options);
// TRUE when the child has ended; *status (when given) then holds its code
// as Dos_RunArgv returns it. Does not free the child.
BOOL Dos_ChildDone(DosChild *child, LONG *status);
// Waits for the end, frees the child and returns its code.
LONG Dos_WaitChild(DosChild *child);
// Lets the child run on by itself: it is reaped when it ends, the handle
// is freed now.
void Dos_DetachChild(DosChild *child);
// The process id (for tests and logs).
int Dos_ChildPid(const DosChild *child);

// Splits a command line into words: blanks and tabs separate words, a word
// in double quotes keeps its blanks ("*" escapes inside quotes as in
// ReadArgs: *n *e *" **), a newline ends the line. No other character is
// special. FALSE with ERROR_UNMATCHED_QUOTES for an open quote.
[[nodiscard]] bool Dos_SplitCommandLine(CONST_STRPTR line, std::vector<std::string> &words);

// Tags of SystemTagList. Values are ours.
constexpr Tag SYS_Dummy = TAG_USER + 0x0DD50000;
constexpr Tag SYS_Input = SYS_Dummy + 1;    // BPTR for standard input (0: inherited)
constexpr Tag SYS_Output = SYS_Dummy + 2;   // BPTR for standard output (0: inherited)
constexpr Tag SYS_Asynch = SYS_Dummy + 3;   // non-zero: do not wait (the child is detached)
constexpr Tag SYS_CurrentDir = SYS_Dummy + 4;  // CONST_STRPTR directory name
constexpr Tag SYS_NullIO = SYS_Dummy + 5;   // non-zero: standard input and output to /dev/null

// Runs a command line: split, first word as the program. Returns the exit
// code (0 for a started asynchronous command), -1 when the line is empty,
// badly quoted or the program cannot be started (IoErr tells why).
LONG SystemTagList(CONST_STRPTR command, const TagItem *tags);

// Runs a command line and waits, with the given handles (0: inherited).
// TRUE when the program ran and ended with code 0.
BOOL Execute(CONST_STRPTR command, BPTR input, BPTR output);
