#pragma once
// The program's session with the support library "zelmo_toolkit.library"
// (platform/toolkit): the first step of start-up and the last of
// shut-down. Toolkit_Open also opens intuition (the window system) and the
// system libraries the support library opens by index; Toolkit_Close
// closes them all again, intuition last.
//
// Main task only. Once the session runs, the support library's file,
// digest and MIME operations may be used from any task.

#include "platform/base/Types.h"
#include "platform/library/Library.h"

// The program's version text handed over at the session start.
constexpr const char *TOOLKIT_PROGRAM_VERSION = "Trevane 3.3.123 (2.4.2002)";
// The program name handed over by Toolkit_SetProgramName.
constexpr const char *TOOLKIT_PROGRAM_NAME = "Trevane";

// The indexes of the bases the session start fills in, in this order.
constexpr ULONG TOOLKIT_BASE_GRAPHICS = 0;
constexpr ULONG TOOLKIT_BASE_UTILITY = 1;
constexpr ULONG TOOLKIT_BASE_UNUSED = 2;
constexpr ULONG TOOLKIT_BASE_LAYERS = 3;
constexpr ULONG TOOLKIT_BASE_COUNT = 4;

// Starts the session: intuition, the support library (three places, a
// second pass after asking the system to free memory), the libraries by
// index, the session start. TRUE on success; FALSE otherwise, silently
// (start-up stops and Toolkit_Close cleans up what was opened).
[[nodiscard]] BOOL Toolkit_Open();

// Ends the session when it was started, closes the support library, the
// libraries by index and intuition (when Toolkit_Open opened it). Always
// safe, also after a failed or no Toolkit_Open.
void Toolkit_Close();

// Opens the libraries by index (datatypes, the unused one, icon, iffparse,
// rexxsyslib, in that order); FALSE at the first failure. Closing closes
// those that are open. For Toolkit_Open and Toolkit_Close only.
[[nodiscard]] BOOL Toolkit_OpenLibraries();
void Toolkit_CloseLibraries();

// Hands the program name to the support library (nothing without a
// session).
void Toolkit_SetProgramName();

// The open support library, or NULL outside the session.
[[nodiscard]] Library *Toolkit_Base();
// A base of the session record (TOOLKIT_BASE_...), 0 outside the session.
[[nodiscard]] IPTR Toolkit_SessionBase(ULONG index);
