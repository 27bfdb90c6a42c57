#pragma once
// Files of the user's profile found damaged when read ("Cookies.1",
// "URL-History.1", the settings file): what could be read is used, and the
// file itself is kept aside under a name of its own, so the next save
// (which writes what is in memory) cannot take the rest of it. The user is
// told once: an error-log entry and a line on standard error.
//
// Threads: any task (the error log is safe from any task).

#include <string>

#include "platform/base/Types.h"

// The longest name suffix tried: path + ".damaged", then ".damaged.1" up to
// ".damaged.99"; an existing file of such a name is never replaced.
constexpr ULONG DAMAGEDFILE_MAX_NUMBER = 99;

// Renames path to the first free name of the form above and reports
// "<path> is damaged: <what>; it was kept as <name>" (or why it could not be
// kept) with an error-log entry of type logType (ERRORLOG_TYPE_*, level
// warning) and on standard error. Returns the new name, or "" when the file
// could not be moved (it is then left as it is, and the report says so).
std::string DamagedFile_KeepAside(CONST_STRPTR path, ULONG logType, const std::string &what);
