#pragma once
// Dates in the dos form and the tick delay. A DateStamp counts local time:
// days since 1 January 1978, minutes since midnight, ticks (1/50 s) within
// the minute. Conversions take the time-zone rules of the C library
// (localtime_r) at the instant concerned. Any thread may call these.

#include <cstdint>

#include "platform/base/Types.h"

struct DateStamp {
    LONG ds_Days;
    LONG ds_Minute;
    LONG ds_Tick;
};

constexpr LONG TICKS_PER_SECOND = 50;

// The current time; returns ds.
DateStamp *Dos_DateStampNow(DateStamp *ds);
// Unix seconds (UTC) to the local DateStamp of that instant.
void Dos_UnixToDateStamp(int64_t unixSeconds, DateStamp *ds);
// A local DateStamp back to Unix seconds (UTC); ticks are cut to seconds.
int64_t Dos_DateStampToUnix(const DateStamp *ds);
// Compares two stamps: <0 when a is earlier, 0 equal, >0 later.
LONG CompareDates(const DateStamp *a, const DateStamp *b);

// Waits ticks / 50 seconds (nothing for 0 or less).
void Delay(LONG ticks);
