#pragma once
// SplashWindowClass (Window.mui): the small borderless window shown while
// the program starts: the logo, the program's name and date, a line about
// it, and a gauge of the seven start-up steps. It has no menus and no
// gadgets and never takes the keyboard when it opens.
// MM_Splash_Status {text} (0x851ba155): one step more; the gauge shows the
// text and the count, and the window is redrawn at once (GUI_InputBuffered).
// Main task only.

#include "include/UIIds.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

// The steps of start-up the splash window counts.
constexpr ULONG SPLASH_STEPS = 7;

struct MP_Splash_Status {
    IPTR MethodID;
    CONST_STRPTR text;
};

[[nodiscard]] BOOL SplashWindow_CreateClass();
void SplashWindow_DeleteClass();
[[nodiscard]] MUI_CustomClass *SplashWindow_GetClass();

/// The window's gauge, for tests.
[[nodiscard]] Object *SplashWindow_Gauge(Object *window);
