/*
 * Converts between Unix seconds in UTC and local day, minute and tick stamps, and also compares
 * stamps and sleeps for a number of ticks. Both directions get the zone offset from local_offset,
 * which gives 0 when localtime_r fails. Nothing is shared between calls except the C library's
 * zone data.
 */
#include "platform/dos/DateStamp.h"

#include <cerrno>
#include <ctime>

namespace {

// 1978-01-01 00:00:00 as Unix seconds (UTC reading).
constexpr int64_t EPOCH_1978 = 252460800;

// Rounds down, where C++ division rounds towards zero. One second before the epoch, -1 / 86400
// gives 0 and is corrected to -1, so the caller gets day -1, minute 1439, tick 2950 instead of a
// negative time of day.
int64_t floor_div(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Seconds east of UTC at the instant.
long local_offset(time_t instant)
{
    struct tm parts;
    if (!localtime_r(&instant, &parts))
        return 0;
    return parts.tm_gmtoff;
}

}  // namespace

DateStamp *Dos_DateStampNow(DateStamp *ds)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    Dos_UnixToDateStamp(static_cast<int64_t>(now.tv_sec), ds);
    // Must follow the conversion, which overwrites ds_Tick. The quotient is at most 49, so it
    // never spills into the next second.
    ds->ds_Tick += static_cast<LONG>(now.tv_nsec / 20000000);
    return ds;
}

void Dos_UnixToDateStamp(int64_t unixSeconds, DateStamp *ds)
{
    int64_t local = unixSeconds + local_offset(static_cast<time_t>(unixSeconds)) - EPOCH_1978;
    int64_t days = floor_div(local, 86400);
    int64_t rest = local - days * 86400;
    ds->ds_Days = static_cast<LONG>(days);
    ds->ds_Minute = static_cast<LONG>(rest / 60);
    ds->ds_Tick = static_cast<LONG>((rest % 60) * TICKS_PER_SECOND);
}

int64_t Dos_DateStampToUnix(const DateStamp *ds)
{
    int64_t local = EPOCH_1978 + static_cast<int64_t>(ds->ds_Days) * 86400 +
                    static_cast<int64_t>(ds->ds_Minute) * 60 + ds->ds_Tick / TICKS_PER_SECOND;
    // The offset of the instant itself: guess with the offset at the local
    // reading, then correct once (enough across a zone change).
    int64_t guess = local - local_offset(static_cast<time_t>(local));
    return local - local_offset(static_cast<time_t>(guess));
}

LONG CompareDates(const DateStamp *a, const DateStamp *b)
{
    if (a->ds_Days != b->ds_Days)
        return a->ds_Days < b->ds_Days ? -1 : 1;
    if (a->ds_Minute != b->ds_Minute)
        return a->ds_Minute < b->ds_Minute ? -1 : 1;
    if (a->ds_Tick != b->ds_Tick)
        return a->ds_Tick < b->ds_Tick ? -1 : 1;
    return 0;
}

void Delay(LONG ticks)
{
    if (ticks <= 0)
        return;
    struct timespec wait;
    wait.tv_sec = ticks / TICKS_PER_SECOND;
    wait.tv_nsec = static_cast<long>(ticks % TICKS_PER_SECOND) * 20000000L;
    // nanosleep puts the unslept time back into wait, so a signal does not lengthen the delay.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}
