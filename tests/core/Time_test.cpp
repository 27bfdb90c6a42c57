// The time base: program time against the system clock, the elapsed clock,
// date texts (one buffer per thread), the HTTP date parser over the three
// standard forms, zones, two-digit years and dates past 2038, and the
// system names.

#include "core/Time.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/Locale.h"
#include "core/System.h"
#include "core/Timer.h"
#include "platform/dos/Path.h"

namespace {

class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value) : name_(name)
    {
        if (const char *old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
        tzset();
    }
    ~ScopedEnv()
    {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
        tzset();
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

// The fields of a program time (local seconds, broken down as they stand).
struct tm fields_of(int64_t seconds)
{
    time_t t = time_t(seconds);
    struct tm fields {};
    gmtime_r(&t, &fields);
    return fields;
}

// A locale opened in the given zone, with English texts.
class TimeZoneTest : public ::testing::Test {
protected:
    void open_in(const char *tz)
    {
        zone_.emplace("TZ", tz);
        ASSERT_TRUE(Locale_Open());
    }
    void TearDown() override { Locale_Close(); }

    ScopedEnv language_{"LANGUAGE", nullptr};
    ScopedEnv messages_{"LC_ALL", "C"};
    std::optional<ScopedEnv> zone_;
};

TEST_F(TimeZoneTest, ParsesTheHTTPDateForms)
{
    open_in("UTC0");
    struct Case {
        const char *text;
        int64_t seconds;
    } cases[] = {
        // The three forms of HTTP dates.
        {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
        {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
        {"Sun Nov  6 08:49:37 1994", 784111777},
        {"Sun Nov 06 08:49:37 1994", 784111777},
        // Case, zones by name and by offset.
        {"sun, 06 nov 1994 08:49:37 gmt", 784111777},
        {"Sun, 06 Nov 1994 08:49:37 UT", 784111777},
        {"Sun, 06 Nov 1994 08:49:37 EST", 784129777},
        {"Sun, 06 Nov 1994 08:49:37 EDT", 784126177},
        {"Sun, 06 Nov 1994 08:49:37 PST", 784140577},
        {"Sun, 06 Nov 1994 08:49:37 +0100", 784108177},
        {"Sun, 06 Nov 1994 08:49:37 -0230", 784120777},
        {"Sun, 06 Nov 1994 08:49:37 XYZ", 784111777},
        {"Sun, 06 Nov 1994 08:49:37", 784111777},
        // Cookie forms: no seconds, the Netscape form, a full month name.
        {"06 Nov 1994 08:49 +0100", 784108140},
        {"Wed, 09-Jun-2021 10:18:14 GMT", 1623233894},
        {"Sun, 06 November 1994 08:49:37 GMT", 784111777},
        // Two-digit years: 00-79 are 2000-2079, 80-99 are 1980-1999.
        {"Sun, 06 Nov 05 08:49:37 GMT", 1131266977},
        {"Mon, 06-Nov-79 08:49:37 GMT", 3466486177},
        {"Thu, 06-Nov-80 08:49:37 GMT", 342348577},
        // 64-bit times.
        {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
        {"Mon, 31 Dec 1979 23:59:59 GMT", 315532799},
        {"Tue, 19 Jan 2038 03:14:08 GMT", 2147483648LL},
        {"Fri, 01 Jan 2100 00:00:00 GMT", 4102444800LL},
        {"Fri, 31 Dec 9999 23:59:59 GMT", 253402300799LL},
        {"Fri Dec 31 23:59:59 9999", 253402300799LL},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Time_ParseHTTPDate(c.text), c.seconds) << c.text;
}

TEST_F(TimeZoneTest, ResultsAreInLocalTime)
{
    open_in("XXX-1");
    EXPECT_EQ(Time_ParseHTTPDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777 + 3600);
    EXPECT_EQ(Time_ParseHTTPDate("Sun, 06 Nov 1994 08:49:37 +0100"), 784111777);
    EXPECT_EQ(Time_ParseHTTPDate("Sun Nov  6 08:49:37 1994"), 784111777 + 3600);
}

TEST(Time, WithoutALocaleDatesAreNotShifted)
{
    ScopedEnv zone{"TZ", "XXX-1"};
    ASSERT_FALSE(Locale_IsOpen());
    EXPECT_EQ(Time_ParseHTTPDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
    EXPECT_EQ(Time_ParseHTTPDate("Sun, 06 Nov 1994 08:49:37 EST"), 784129777);
}

// Calls parse between two readings of the clock and checks the result
// against each; a second that ticks in between is covered by the two.
template <typename Check>
void around_now(const char *text, Check check)
{
    int64_t before = Time_Now();
    int64_t result = Time_ParseHTTPDate(text);
    int64_t after = Time_Now();
    EXPECT_TRUE(check(result, before) || check(result, after)) << text << " gave " << result;
}

TEST_F(TimeZoneTest, FieldsTheTextLacksKeepTheCurrentTime)
{
    open_in("UTC0");
    // No time part: the date is set, hour, minute and second stay.
    around_now("Sun, 06 Nov 1994", [](int64_t result, int64_t now) {
        return result / 86400 == 784080000 / 86400 && result % 86400 == now % 86400;
    });
    // No month: the current time with only the day replaced.
    around_now("Sun, 06 Xyz 1994", [](int64_t result, int64_t now) {
        struct tm got = fields_of(result), want = fields_of(now);
        return got.tm_mday == 6 && got.tm_year == want.tm_year && got.tm_mon == want.tm_mon &&
               result % 86400 == now % 86400;
    });
    // Nothing at all: the current time.
    for (const char *text : {"", "no date here", "Sunday, "})
        around_now(text, [](int64_t result, int64_t now) { return result == now; });
    around_now(nullptr, [](int64_t result, int64_t now) { return result == now; });
}

TEST_F(TimeZoneTest, HostileTextsGiveSomeTimeWithoutOverflow)
{
    open_in("UTC0");
    for (const char *text : {"Sun, 99999999999999999999 Nov 1994 08:49:37 GMT",
                             "Sun, 06 Nov 99999999999999999999 08:49:37 GMT",
                             "Sun, 06 Nov 1994 99999999999:99999999999:9999999999 GMT", "Sun, 06 Nov",
                             "Sun, 06 Nov 1994 08:", "Sun, 06 Nov 1994 08:49:37 +01", "Nov", ",,,,"})
        (void)Time_ParseHTTPDate(text);  // UBSan reports an overflow
}

TEST(Time, ProgramTimeIsLocalSecondsSince1970)
{
    ScopedEnv zone{"TZ", "XXX-2"};
    int64_t before = int64_t(time(nullptr));
    int64_t now = Time_Now();
    int64_t after = int64_t(time(nullptr));
    EXPECT_GE(now, before + 7200);
    EXPECT_LE(now, after + 7200);

    int64_t stored = 0;
    int64_t answered = Time_NowStore(&stored);
    EXPECT_EQ(stored, answered);
    EXPECT_GE(Time_NowStore(nullptr), answered);
    EXPECT_EQ(TIME_EPOCH_OFFSET, 252460800);
}

TEST(Time, FormatsDosDateTexts)
{
    struct Case {
        int64_t seconds;
        const char *text;
    } cases[] = {
        {784111777, "06-Nov-94 08:49:37"},
        {0, "01-Jan-70 00:00:00"},
        {TIME_EPOCH_OFFSET, "01-Jan-78 00:00:00"},
        {4102444800LL + 86399, "01-Jan-00 23:59:59"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(Time_Format(c.seconds), c.text) << c.seconds;

    DateStamp stamp{6153, 8 * 60 + 49, 37 * TICKS_PER_SECOND};  // days since 1978
    EXPECT_STREQ(Time_FormatDateStamp(&stamp), "06-Nov-94 08:49:37");
    EXPECT_STREQ(Time_FormatDateStamp(nullptr), "");
}

TEST(Time, EachThreadFormatsIntoItsOwnBuffer)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        threads.emplace_back([t, &mismatches] {
            // Each thread formats its own day of November 1994.
            int64_t seconds = 784111777 + int64_t(t) * 86400;
            std::string want = std::to_string(6 + t) + "-Nov-94 08:49:37";
            if (want.size() < 18)
                want = "0" + want;
            for (int i = 0; i < kRounds; i++)
                if (want != Time_Format(seconds))
                    mismatches[t]++;
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; t++)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

TEST(Time, ElapsedClockCountsFromTimerOpen)
{
    Timer_Close();
    EXPECT_EQ(Time_MillisSinceStart(), 0u);
    EXPECT_EQ(Time_SecondsSinceStart(), 0u);
    ASSERT_TRUE(Timer_Open());
    uint64_t last = 0;
    for (int i = 0; i < 1000; i++) {
        uint64_t millis = Time_MillisSinceStart();
        ASSERT_GE(millis, last);
        last = millis;
    }
    uint64_t seconds = Time_SecondsSinceStart();
    EXPECT_LE(seconds, Time_MillisSinceStart() / 1000);
    // Opening again keeps the first start.
    uint64_t start = 0, again = 0;
    ASSERT_TRUE(Timer_StartTicks(&start));
    ASSERT_TRUE(Timer_Open());
    ASSERT_TRUE(Timer_StartTicks(&again));
    EXPECT_EQ(start, again);
    Timer_Close();
    EXPECT_FALSE(Timer_StartTicks(&start));
}

TEST(System, NamesTheRealSystem)
{
    struct utsname name;
    ASSERT_EQ(uname(&name), 0);
    System_DetectOS();
    EXPECT_STREQ(System_OSName(), name.sysname);
    EXPECT_STREQ(System_MachineName(), name.machine);
    EXPECT_EQ(std::string(System_ProcessorText()), std::string(name.machine) + " native");
}

}  // namespace
