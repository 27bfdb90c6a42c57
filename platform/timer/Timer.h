#pragma once
// The system clock and the elapsed-time clock.
//
// The system clock runs in local time and counts from 1 January 1978, as the
// program's time arithmetic expects: program time (seconds since 1970, local)
// is the system seconds plus SYSTEM_EPOCH_OFFSET. The local offset is taken
// from the C library's time zone (DST included) at each call.
//
// The E-clock is a monotonic tick counter that never goes back, whatever the
// wall clock does; its frequency is fixed (EClock_FREQUENCY ticks a second).
//
// Any thread may call these; they keep no state.

#include <cstdint>

#include "platform/base/Types.h"

// Seconds from 1 January 1970 to 1 January 1978.
constexpr int64_t SYSTEM_EPOCH_OFFSET = 252460800;

// A point in system time, or a duration: whole seconds (64-bit) and micros.
struct TimeVal {
    int64_t tv_secs;
    ULONG tv_micro;  // 0..999999
};

// A 64-bit E-clock reading in two 32-bit halves.
struct EClockVal {
    ULONG ev_hi;
    ULONG ev_lo;
};

constexpr ULONG EClock_FREQUENCY = 1000000;

// Fills *tv with the system time: local seconds since 1 January 1978.
void GetSysTime(TimeVal *tv);

// Fills *ev with the monotonic tick count (arbitrary origin, never going
// back) and returns the ticks per second (EClock_FREQUENCY).
ULONG ReadEClock(EClockVal *ev);

// The reading as one 64-bit number.
inline uint64_t EClock_Ticks(const EClockVal *ev)
{
    return uint64_t(ev->ev_hi) << 32 | ev->ev_lo;
}

// Seconds east of Greenwich of the local zone at the given UTC second
// (DST included); 0 when the C library cannot tell.
LONG Timer_LocalOffset(int64_t utcSeconds);
