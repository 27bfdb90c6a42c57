#pragma once
// Variables. Global variables are files under ENV: (one file per name; a
// name may hold "/" for a sub-directory, never "." or ".." components);
// SetVar writes them mode 0600 in directories of mode 0700. Local
// variables are kept per process in memory. GetVar without flags looks at
// the local variables, then the process environment (getenv; so
// TREVANEDIR and friends set in the shell are seen), then ENV:.
// Any thread may call; the local table has an internal mutex.

#include "platform/base/Types.h"

constexpr ULONG GVF_GLOBAL_ONLY = 1u << 8;   // ENV: only
constexpr ULONG GVF_LOCAL_ONLY = 1u << 9;    // local variables and the environment only
constexpr ULONG GVF_BINARY_VAR = 1u << 10;   // GetVar: do not stop at a newline
constexpr ULONG GVF_DONT_NULL_TERM = 1u << 11;  // GetVar: no zero after the value
constexpr ULONG GVF_SAVE_VAR = 1u << 12;     // SetVar: also ENVARC: (the same directory here)

// Copies the value into buffer (size with the zero): at most size - 1
// bytes; a text value stops before its first newline unless
// GVF_BINARY_VAR. Returns the number of bytes stored, -1 when the variable
// does not exist (IoErr ERROR_OBJECT_NOT_FOUND) or the name is bad
// (ERROR_BAD_NAME). IoErr holds the value's full length after success.
LONG GetVar(CONST_STRPTR name, STRPTR buffer, LONG size, ULONG flags);
// Sets a variable (size -1: buffer is a zero-ended text). Without
// GVF_LOCAL_ONLY the variable goes to ENV:. FALSE on failure.
BOOL SetVar(CONST_STRPTR name, CONST_STRPTR buffer, LONG size, ULONG flags);
// Removes a variable (local with GVF_LOCAL_ONLY, else the ENV: file).
// FALSE when it did not exist (ERROR_OBJECT_NOT_FOUND).
BOOL DeleteVar(CONST_STRPTR name, ULONG flags);
