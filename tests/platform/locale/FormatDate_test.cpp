/*
 * Checks date formatting against fixed results, both into a buffer and through a hook that
 * receives one character per call. Dates are a day count from 1 January 1978, minutes into the day
 * and ticks, and negative days reach back before that date.
 */
#include "platform/locale/FormatDate.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string format(const char *t, DateStamp ds)
{
    char buf[128];
    size_t n = Locale_FormatDate(nullptr, t, &ds, buf, sizeof buf);
    // Holds only while the result fits into the 128 bytes, since the function returns the full
    // length even when it cuts the text.
    EXPECT_EQ(n, strlen(buf));
    return buf;
}

TEST(FormatDate, TemplatesAndDates)
{
    // 6 Nov 1994 08:49:37: day 6153 since 1978, minute 529, 37 seconds in ticks.
    const DateStamp nov94{6153, 529, 37 * TICKS_PER_SECOND + 12};
    // Day 8095 checks the leap day of 2000: 31 + 29 + 1 makes 1 March day 61.
    struct Case {
        const char *templ;
        DateStamp date;
        const char *expected;
    } cases[] = {
        {"%d-%b-%y %H:%M:%S", nov94, "06-Nov-94 08:49:37"},
        {"%a, %e %B %Y", nov94, "Sun,  6 November 1994"},
        {"%A %j %m %I%p", nov94, "Sunday 310 11 08AM"},
        {"%D %T", nov94, "11/06/94 08:49:37"},
        {"%h|%%|%q|%n|%t|", nov94, "Nov|%|%q|\n|\t|"},
        {"%d-%b-%y %a", {0, 0, 0}, "01-Jan-78 Sun"},
        {"%d-%b-%Y %a", {-1, 1439, 0}, "31-Dec-1977 Sat"},
        {"%H:%M %I %p", {-1, 1439, 0}, "23:59 11 PM"},
        {"%I %p", {0, 0, 0}, "12 AM"},
        {"%I %p", {0, 12 * 60, 0}, "12 PM"},
        {"%d-%b-%Y %j", {8095, 0, 0}, "01-Mar-2000 061"},    // leap year
        {"%a %d-%b-%y %j", {17166, 0, 0}, "Tue 31-Dec-24 366"},
        {"%a %d-%b-%Y", {29220, 0, 0}, "Tue 01-Jan-2058"},
        {"trailing %", nov94, "trailing %"},
        {"", nov94, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(format(c.templ, c.date), c.expected) << c.templ;
}

TEST(FormatDate, BufferIsCutAndTheHookGetsEveryCharacter)
{
    DateStamp ds{0, 0, 0};
    char small[6];
    // The full text has 9 characters, but six bytes hold only five and the terminating zero.
    EXPECT_EQ(Locale_FormatDate(nullptr, "%d-%b-%y", &ds, small, sizeof small), 9u);
    EXPECT_STREQ(small, "01-Ja");
    EXPECT_EQ(Locale_FormatDate(nullptr, "%d", &ds, nullptr, 0), 2u);

    struct Sink {
        std::string text;
        int zeros = 0;
    } sink;
    Hook hook{[](Hook *h, APTR, APTR message) -> IPTR {
                  auto s = static_cast<Sink *>(h->h_Data);
                  char c = char(IPTR(message));
                  if (c)
                      s->text += c;
                  else
                      ++s->zeros;
                  return 0;
              },
              &sink};
    FormatDate(nullptr, "%a %e", &ds, &hook);
    EXPECT_EQ(sink.text, "Sun  1");
    // The hook also receives the terminating zero, exactly once.
    EXPECT_EQ(sink.zeros, 1);
}

TEST(FormatDate, Names)
{
    // Days count from 0 for Sunday, months from 1; numbers outside give null.
    EXPECT_STREQ(Locale_DayName(0, false), "Sunday");
    EXPECT_STREQ(Locale_DayName(6, true), "Sat");
    EXPECT_EQ(Locale_DayName(7, true), nullptr);
    EXPECT_STREQ(Locale_MonthName(1, true), "Jan");
    EXPECT_STREQ(Locale_MonthName(12, false), "December");
    EXPECT_EQ(Locale_MonthName(0, false), nullptr);
}

}  // namespace
