#pragma once
// PrintWindowClass (Window.mui): "Print Page", window ID PRIT. Printing is
// not supported here, and the window says so rather than pretend: it
// shows the title (MA_PrintWindow_Title, init; shown literally), the print
// mode cycle (PREF_GENERAL_PRINTMODE), that line, a disabled Print button
// and Close. MA_PrintWindow_Source (init) is kept.
// MM_PrintWindow_Print (0x851ba0f8) beeps and prints nothing.
// MM_PrintWindow_OpenPrinterPrefs {program path} (0x851ba0f7) starts the
// program with the arguments PUBSCREEN and the screen's name (an argument
// vector, not waited for). MM_PrintWindow_Close (0x851ba0f6), sent by
// Close and the close gadget: stores the cycle in PREF_GENERAL_PRINTMODE,
// closes, leaves the application and disposes of the window.
// Main task only.

#include "include/UIIds.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

// The window's identifier: the four characters PRIT.
constexpr IPTR PRINTWINDOW_ID = 0x50524954;

// What the window says in place of printing.
constexpr CONST_STRPTR PRINTWINDOW_NOT_SUPPORTED = "Printing is not supported on this system.";

struct MP_PrintWindow_OpenPrinterPrefs {
    IPTR MethodID;
    CONST_STRPTR program;
};

[[nodiscard]] BOOL PrintWindow_CreateClass();
void PrintWindow_DeleteClass();
[[nodiscard]] MUI_CustomClass *PrintWindow_GetClass();

/// The window's gadgets, for tests: 0 the mode cycle, 1 Print, 2 Close.
[[nodiscard]] Object *PrintWindow_Part(Object *window, ULONG index);
