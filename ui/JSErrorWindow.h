#pragma once
// The toolkit side of script errors (script/JSError.h): the sink that puts
// each compile or run-time error into the program's error window as an
// entry of the error log (type JS, level error, number the line, the
// script's URL and the message unchanged), and the snooper console's
// opener (ui/JSSnooperWindowClass.h).
//
// Main task only.

#include "platform/base/Types.h"

/// Installs the sink (JSError_SetSink) and the snooper's opener
/// (JSSnooper_SetOpener). FALSE when the snooper's class cannot be made;
/// the sink is installed either way.
[[nodiscard]] BOOL JSErrorWindow_Install();

/// Removes both and disposes of the snooper window (shut-down).
void JSErrorWindow_Uninstall();

/// The sink itself: kind 0 compile error, 1 run-time error (the same entry
/// for both); url and message may be NULL.
void JSErrorWindow_Report(int kind, LONG line, const char *url, const char *message);
