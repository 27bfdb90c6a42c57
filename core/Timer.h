#pragma once
// The program's elapsed-time base: Timer_Open records the E-clock (the
// monotonic clock of platform/timer) at start-up; Time_SecondsSinceStart and
// Time_MillisSinceStart (core/Time.h) count from there.
//
// Threads: Timer_Open and Timer_Close in the main task; Timer_StartTicks
// from any task.

#include <cstdint>

#include "platform/base/Types.h"

// Records the start. Returns non-zero on success (the clock always opens
// here); opening again keeps the first start.
[[nodiscard]] BOOL Timer_Open();

// Forgets the start. Calling it when not open does nothing.
void Timer_Close();

// The E-clock ticks at Timer_Open; FALSE (and *ticks untouched) when the
// timer is not open.
BOOL Timer_StartTicks(uint64_t *ticks);
