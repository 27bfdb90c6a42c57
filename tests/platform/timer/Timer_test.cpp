/*
 * Compares the timer's readings with the C library's clocks. The E-clock is checked for order and
 * for its rate over a real pause, the system time and the zone offset against time(),
 * localtime_r() and fixed zones. The zone test changes TZ for the whole process and puts it back
 * at its end.
 */
#include "platform/timer/Timer.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Timer, EClockNeverGoesBackAndHasItsFrequency)
{
    EClockVal ev{};
    ASSERT_EQ(ReadEClock(&ev), EClock_FREQUENCY);
    uint64_t previous = EClock_Ticks(&ev);
    EXPECT_GT(previous, 0u);
    for (int i = 0; i < 100000; ++i) {
        ReadEClock(&ev);
        uint64_t now = EClock_Ticks(&ev);
        // Readings this close together may fall in the same tick, so equal values are allowed.
        ASSERT_GE(now, previous) << "at reading " << i;
        previous = now;
    }
}

TEST(Timer, EClockAdvancesWithRealTime)
{
    EClockVal a{}, b{};
    ReadEClock(&a);
    // 20 ms is 1/50 s, hence the frequency divided by 50 below.
    timespec pause{0, 20 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    ReadEClock(&b);
    // At least the 20 ms slept; the upper side is not asserted (a loaded
    // machine may pause the test for any time).
    EXPECT_GE(EClock_Ticks(&b) - EClock_Ticks(&a), uint64_t(EClock_FREQUENCY) / 50);
}

TEST(Timer, SysTimeIsLocalSecondsSince1978)
{
    time_t before = time(nullptr);
    TimeVal tv{};
    GetSysTime(&tv);
    time_t after = time(nullptr);
    EXPECT_LT(tv.tv_micro, 1000000u);

    tm local{};
    ASSERT_NE(localtime_r(&before, &local), nullptr);
    int64_t offset = local.tm_gmtoff;
    // Adding the epoch offset moves the count from 1978 to 1970, but it is still local time;
    // subtracting the zone offset gives UTC.
    int64_t programTime = tv.tv_secs + SYSTEM_EPOCH_OFFSET;
    // A DST change between the readings would move the offset; allow one hour.
    EXPECT_GE(programTime, int64_t(before) + offset - 3600);
    EXPECT_LE(programTime, int64_t(after) + offset + 3600);
    EXPECT_GE(programTime - offset, int64_t(before) - 1);
    EXPECT_LE(programTime - offset, int64_t(after) + 1);
}

TEST(Timer, LocalOffsetFollowsTheZone)
{
    const char *old = getenv("TZ");
    // A copy is needed because setenv may invalidate the pointer from getenv; afterwards old only
    // tells whether TZ was set.
    std::string saved = old ? old : "";
    struct Case {
        const char *tz;
        int64_t utc;
        LONG east;
    } cases[] = {
        {"UTC0", 784111777, 0},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 784111777, 3600},      // November: winter time
        {"CET-1CEST,M3.5.0,M10.5.0/3", 800000000, 7200},      // May 1995: summer time
        {"EST5EDT,M3.2.0,M11.1.0", 784111777, -5 * 3600},
        {"<+0530>-5:30", 784111777, 5 * 3600 + 1800},
    };
    // POSIX zone strings count westward, the result eastward: CET-1 gives 3600, EST5 gives -18000.
    for (const auto &c : cases) {
        setenv("TZ", c.tz, 1);
        // localtime_r need not reread TZ by itself, so each change is followed by tzset.
        tzset();
        EXPECT_EQ(Timer_LocalOffset(c.utc), c.east) << c.tz;
    }
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace
