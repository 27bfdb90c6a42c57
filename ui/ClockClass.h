#pragma once
// ClockClass (Group.mui): the status-bar clock, "HH:MM" (or "HH:MM:SS") in
// Text.mui objects of the tiny font inside a framed horizontal group. It
// ticks every second while it is set up; without seconds its colon blinks
// (" " on odd seconds). Its context menu switches the seconds on and off and
// stores the choice in PREF_GENERAL_CLOCKSECONDS, which it also starts from.
//
// MM_Clock_Tick {id}: shows the time now. MM_Clock_ShowSeconds {id, show}:
// 1 adds the seconds, 0 removes them, other values change nothing.
// Main task only.

#include <ctime>
#include <string>

#include "include/UIIds.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

struct MP_Clock_Tick {
    IPTR MethodID;
};
struct MP_Clock_ShowSeconds {
    IPTR MethodID;
    IPTR show;
};

[[nodiscard]] BOOL Clock_CreateClass();
void Clock_DeleteClass();
[[nodiscard]] MUI_CustomClass *Clock_GetClass();

/// Where the clock takes the local time from; NULL restores the system
/// clock (tests).
using ClockTimeSource = void (*)(struct tm *out);
void Clock_SetTimeSource(ClockTimeSource source);

/// The texts shown now, joined ("12:05", "12 05", "12:05:09"), for tests.
[[nodiscard]] std::string Clock_Shown(Object *clock);
