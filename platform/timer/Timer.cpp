/*
 * Derives local system time from the wall clock and elapsed ticks from the monotonic one, which
 * clock changes do not set back.
 */
#include "platform/timer/Timer.h"

#include <ctime>

void GetSysTime(TimeVal *tv)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    int64_t utc = int64_t(now.tv_sec);
    tv->tv_secs = utc + Timer_LocalOffset(utc) - SYSTEM_EPOCH_OFFSET;
    tv->tv_micro = ULONG(now.tv_nsec / 1000);
}

ULONG ReadEClock(EClockVal *ev)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // A tick is one microsecond: 2 s and 5000 ns give 2000005.
    uint64_t ticks = uint64_t(now.tv_sec) * EClock_FREQUENCY + uint64_t(now.tv_nsec) / 1000;
    ev->ev_hi = ULONG(ticks >> 32);
    ev->ev_lo = ULONG(ticks);
    return EClock_FREQUENCY;
}

LONG Timer_LocalOffset(int64_t utcSeconds)
{
    time_t t = time_t(utcSeconds);
    tm local{};
    if (!localtime_r(&t, &local))
        return 0;
    return LONG(local.tm_gmtoff);
}
