#pragma once
// JSSnooperWindowClass (Window.mui): the script snooper console, a window
// titled "T\263 Javascript Snooper" (the Latin-1 superscript three), 300
// pixels high, with a close gadget and an empty read-only text: the engine
// writes nothing into it. It is made on the first JSSnooper_Open (through
// the opener JSErrorWindow_Install registers) and kept until shut-down;
// its close gadget closes it and records it closed (JSSnooper_Close), so
// the next JSSnooper_Open shows it again.
//
// Main task only.

#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

// The window's title, and its identifier: the four characters JSSN.
inline constexpr const char JSSNOOPERWINDOW_TITLE[] = "T\263 Javascript Snooper";
constexpr IPTR JSSNOOPERWINDOW_ID = 0x4A53534E;
constexpr LONG JSSNOOPERWINDOW_HEIGHT = 300;

/// Makes and frees the class. FALSE when it cannot be made.
[[nodiscard]] BOOL JSSnooperWindow_CreateClass();
void JSSnooperWindow_DeleteClass();

/// The opener: makes the window on first use (added to App_Object) and
/// opens it; beeps when it cannot be made or shown.
void JSSnooperWindow_Open();

/// The window, or NULL before the first successful open.
[[nodiscard]] Object *JSSnooperWindow_Get();

/// Takes the window out of the application and disposes of it (shut-down,
/// before App_Object goes); nothing when there is none.
void JSSnooperWindow_Dispose();
