/*
 * Checks the conversion between Unix seconds and DateStamp values in both directions, the
 * comparison of stamps, the current time and Delay. Conversion depends on the local zone, so the
 * tests set TZ and call tzset before converting.
 */
#include "platform/dos/DateStamp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Fixes the zone to UTC so that the expected fields are exact, and puts the former TZ back, or
// removes it if there was none.
class UtcZone : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *old = getenv("TZ");
        hadZone = old != nullptr;
        if (old)
            oldZone = old;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override
    {
        if (hadZone)
            setenv("TZ", oldZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    bool hadZone = false;
    std::string oldZone;
};

TEST_F(UtcZone, UnixSecondsAndDateStampsConvert)
{
    // For 784111777: less 252460800 leaves 531650977 seconds, which is 6153 days and 31777
    // seconds; that is 529 minutes and 37 seconds, and 37 * 50 gives 1850 ticks. Times before 1978
    // give negative days.
    struct {
        int64_t unix;
        LONG days, minute, tick;
    } dates[] = {
        {252460800, 0, 0, 0},                   // 1978-01-01 00:00:00
        {252460800 + 86400 + 61, 1, 1, 50},     // one day, one minute, one second later
        {784111777, 6153, 529, 1850},           // Sun, 06 Nov 1994 08:49:37
        {0, -2922, 0, 0},                       // 1970-01-01
    };
    for (const auto &d : dates) {
        DateStamp ds;
        Dos_UnixToDateStamp(d.unix, &ds);
        EXPECT_EQ(ds.ds_Days, d.days) << d.unix;
        EXPECT_EQ(ds.ds_Minute, d.minute) << d.unix;
        EXPECT_EQ(ds.ds_Tick, d.tick) << d.unix;
        EXPECT_EQ(Dos_DateStampToUnix(&ds), d.unix);
    }
}

TEST(DateStamp, LocalZoneRoundTripsAndOrders)
{
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    // Just the round trip is checked here, as the fields themselves depend on the zone.
    for (int64_t t : {int64_t(0), int64_t(784111777), int64_t(1711846800), int64_t(1729990800)}) {
        DateStamp ds;
        Dos_UnixToDateStamp(t, &ds);
        EXPECT_EQ(Dos_DateStampToUnix(&ds), t) << t;
    }
    unsetenv("TZ");
    tzset();
    // Days outrank minutes and minutes outrank ticks: c is later than b although its minute and
    // tick are 0.
    DateStamp a{10, 5, 3}, b{10, 5, 4}, c{11, 0, 0};
    EXPECT_LT(CompareDates(&a, &b), 0);
    EXPECT_GT(CompareDates(&c, &b), 0);
    EXPECT_EQ(CompareDates(&a, &a), 0);
    DateStamp now;
    Dos_DateStampNow(&now);
    EXPECT_LE(std::llabs(Dos_DateStampToUnix(&now) - static_cast<long long>(time(nullptr))), 2);
}

TEST(DateStamp, DelayWaitsTicks)
{
    struct timespec before, after;
    clock_gettime(CLOCK_MONOTONIC, &before);
    Delay(3);
    clock_gettime(CLOCK_MONOTONIC, &after);
    int64_t ms = (after.tv_sec - before.tv_sec) * 1000 + (after.tv_nsec - before.tv_nsec) / 1000000;
    EXPECT_GE(ms, 59);  // at least 3 ticks of 20 ms; no upper bound asserted
    // Zero and negative delays must simply return.
    Delay(0);
    Delay(-5);
}

}  // namespace
