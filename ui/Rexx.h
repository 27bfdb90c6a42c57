#pragma once
// The browser's scripting port "TREVANE.<n>" (platform/rexx/RexxPort.h):
// its 18 commands, each turned into a method for a browser window sent as
// MM_App_ToWindow {WIN or 0 for the active window, method, arguments} to
// the application. The same command lines are the internal commands of
// toolbar buttons and context menus (action type 11, ui/Action.h).
//
// Main task only.

#include <string>

#include "platform/base/Types.h"
#include "platform/rexx/RexxPort.h"

constexpr CONST_STRPTR REXX_BASE_NAME = "TREVANE";
constexpr CONST_STRPTR REXX_MACRO_EXTENSION = ".TRX";

// The commands in alphabetical order, ended by an empty record.
extern const RexxCommand RexxCommandTable[];

/// Opens the port. FALSE only when it cannot be made (start-up stops).
[[nodiscard]] BOOL Rexx_Init();
/// Closes the port (shut-down; tolerates a port never opened).
void Rexx_Exit();
/// Sets the RESULT text of the command being run.
void Rexx_SetResult(CONST_STRPTR text);
/// Runs one command line as if it came over the port; the RC. result (when
/// given) gets the RESULT text.
LONG Rexx_RunCommand(CONST_STRPTR line, std::string *result = nullptr);
