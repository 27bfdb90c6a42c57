#pragma once
// The program's time base. Program time is seconds since 1 January 1970 in
// local time, 64-bit (the system's local seconds since 1978 plus
// TIME_EPOCH_OFFSET); files of the network side store it. The elapsed
// clock counts from Timer_Open (core/Timer.h) and never goes back.
//
// Threads: every function may be called from any task. The format
// functions answer a buffer of the calling thread's own, overwritten by its
// next call to either of them.

#include <cstdint>

#include "platform/base/Types.h"
#include "platform/dos/DateStamp.h"
#include "platform/timer/Timer.h"

// Seconds from 1 January 1970 to 1 January 1978.
constexpr int64_t TIME_EPOCH_OFFSET = SYSTEM_EPOCH_OFFSET;

// The current program time.
[[nodiscard]] int64_t Time_Now();

// The same, also stored through store unless it is NULL.
int64_t Time_NowStore(int64_t *store);

// Elapsed time since Timer_Open in whole seconds and in milliseconds; 0
// when the timer is not open.
[[nodiscard]] uint64_t Time_SecondsSinceStart();
[[nodiscard]] uint64_t Time_MillisSinceStart();

// The dos date text and the time text of the stamp joined by one blank,
// "06-Nov-94 08:49:37". Never NULL; a NULL stamp gives "".
[[nodiscard]] CONST_STRPTR Time_FormatDateStamp(const DateStamp *date);

// The same for a program time.
[[nodiscard]] CONST_STRPTR Time_Format(int64_t seconds);

// The program time of a date in an HTTP header or a cookie: the three HTTP
// forms ("Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
// "Sun Nov  6 08:49:37 1994"), zones by name or as +hhmm/-hhmm, two-digit
// years (00-79 are 2000-2079, 80-99 are 1980-1999). A field the text does
// not give keeps its value in the current time; a text without a month
// gives the current time with only the day replaced. With a locale open the
// result is shifted into local time. NULL gives the current time.
[[nodiscard]] int64_t Time_ParseHTTPDate(CONST_STRPTR text);
