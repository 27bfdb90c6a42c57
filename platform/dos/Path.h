#pragma once
// Paths and assigns. A name "NAME:rest" whose NAME (no "/" before the ":")
// is a known assign maps to a Linux directory; any other name is a Linux
// path ("/" at the start is the root; a relative one is taken from the
// calling thread's current directory, see CurrentDir in Lock.h).
//
// Assigns (names compare without regard to Latin-1 case):
//   PROGDIR:  the program drawer: the lock set by SetProgramDir, else
//             $TREVANEDIR, else the directory of the running executable
//   T:, RAM:  one private temporary directory (mode 0700) made with mkdtemp
//             under $TMPDIR (or /tmp) on first use
//   ENV:, ENVARC:  ~/.config/trevane/env
//   S:        ~/.config/trevane/s
//   SYS:      /
// Behind an assign the rest follows the dos rules: an empty component (a
// leading "/" or "//") goes up to the parent. ":rest" (an empty volume
// name) is taken from the root "/".
//
// Threads: any thread may call; the assign table and the program directory
// are process-wide under one internal mutex.

#include <string>

#include "platform/base/Types.h"

// Resolves a dos name to an absolute Linux path in out. FALSE with IoErr
// ERROR_OBJECT_NOT_FOUND for an unknown assign ("NAME:" not in the table),
// ERROR_NO_FREE_STORE when T: cannot be made. The path is not checked for
// existence and not made canonical.
[[nodiscard]] bool Dos_ResolvePath(CONST_STRPTR name, std::string &out);

// Sets or replaces an assign (name without the ":"), pointing at a Linux
// directory (an absolute path; a dos name is resolved first). NULL target
// removes the assign. PROGDIR cannot be set here (use SetProgramDir).
// For the program's start-up and for tests (a private ENV: in a temporary
// directory). Returns FALSE with IoErr ERROR_BAD_NAME for an empty name or
// one holding ":" or "/".
BOOL Dos_SetAssign(CONST_STRPTR name, CONST_STRPTR target);

// The Linux directory of an assign into out; FALSE (ERROR_OBJECT_NOT_FOUND)
// when there is none. T:/RAM: are created on this call.
[[nodiscard]] bool Dos_GetAssign(CONST_STRPTR name, std::string &out);

// TRUE when the name starts with "NAME:" (a dos volume or assign part, known
// or not).
BOOL Dos_HasAssign(CONST_STRPTR name);

// Joins a part to a path in place, the dos way: "vol:" + "x" = "vol:x",
// "a/b" + "c" = "a/b/c", a part with an assign ("x:...") replaces the path,
// each leading "/" of the part (and each "//" inside it) goes up one level
// of the path ("a/b" + "/c" = "a/c", "vol:a" + "/c" = "vol:c", "vol:" +
// "/c" = "vol:/c", "" + "/c" = "../c", "/" + "/c" = "/c"). The result never
// holds an empty component for "parent", so its Linux reading names the same
// object. size is the buffer's size including the zero. FALSE with IoErr
// ERROR_LINE_TOO_LONG (buffer unchanged) when the result does not fit.
BOOL AddPart(STRPTR dirname, CONST_STRPTR filename, ULONG size);

// AddPart without a size limit.
std::string Dos_AddPart(const std::string &dirname, const std::string &filename);

// The last component of a path (after the last "/" or ":"); points into
// path; "" for "vol:" or "a/". NULL only for a NULL path.
STRPTR FilePart(CONST_STRPTR path);

// Where the directory part of the path ends: writing a zero there leaves
// the directory ("a/b" -> "a", "vol:b" -> "vol:", "b" -> "", "/b" -> "/").
// Points into path; NULL only for a NULL path.
STRPTR PathPart(CONST_STRPTR path);

// The program directory as a lock. GetProgramDir's lock belongs to the dos
// layer (never UnLock it); it stays valid until the next SetProgramDir.
// SetProgramDir installs the caller's lock (the caller keeps owning it and
// must not unlock it while it is installed; 0 returns to the default) and
// returns the previous one (0 for the default, which is not the caller's).
BPTR GetProgramDir();
BPTR SetProgramDir(BPTR lock);

// The private temporary directory behind T: and RAM: (made on first use).
// FALSE when it cannot be made.
[[nodiscard]] bool Dos_TempDir(std::string &out);

// Removes T: and everything in it (at exit; optional). The next use of T:
// makes a new one.
void Dos_RemoveTempDir();
