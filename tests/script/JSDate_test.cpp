// Dates in several time zones (TZ set here), before 1970 and after 2038.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "tests/script/ScriptRun.h"

namespace {

// Runs date scripts under chosen time zones and compares what they print with fixed texts. Each
// table row names a zone, a script and the whole expected output, including the error line when
// the run fails. ZoneScope switches the process to the row's zone before a fresh ScriptRun is made
// and puts the old setting back after that run is gone.
struct ZoneCase {
    const char *zone;
    const char *script;
    const char *expected;
};

class ZoneScope {
public:
    explicit ZoneScope(const char *zone)
    {
        // The pointer from getenv may become invalid once setenv changes the variable, so the text
        // is copied first. The separate flag tells an unset TZ from one set to an empty text.
        const char *old = std::getenv("TZ");
        hadOld_ = old != nullptr;
        if (old)
            old_ = old;
        setenv("TZ", zone, 1);
        // The C library's local time functions need not notice a changed TZ by themselves; tzset
        // makes them read it again.
        tzset();
    }
    ~ZoneScope()
    {
        if (hadOld_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool hadOld_ = false;
    std::string old_;
};

TEST(JSDate, TablesAcrossZones)
{
    // POSIX zone texts count hours west of Greenwich as positive: CET-1 lies one hour east and
    // gives the offset -60, while EST5 turns the epoch into 19 hours on the 31st. The long EST5EDT
    // text carries its own summer time rules, so July gives 240 and January 300. Asia/Tokyo is
    // looked up in the system's zone database; midnight there on 29 February is still the 28th in
    // UTC.
    static const ZoneCase cases[] = {
        {"UTC", "debug(new Date(0).getTime())", "0\n"},
        {"UTC", "debug(new Date(1500).getMilliseconds())", "500\n"},
        {"UTC", "d = new Date(2002, 3, 2); debug(d.getDate() + ' ' + d.getMonth() + ' ' + d.getDay())", "2 3 2\n"},
        {"UTC", "debug(new Date(1999, 0, 1).getYear())", "99\n"},
        {"UTC", "debug(new Date(2002, 0, 1).getYear())", "2002\n"},
        {"UTC", "debug(new Date(99, 0, 1).getFullYear())", "1999\n"},
        {"UTC", "debug(new Date(0))", "Thu Jan  1 00:00:00 GMT+0000 1970\n"},
        {"CET-1", "debug(new Date(0))", "Thu Jan  1 01:00:00 GMT+0100 1970\n"},
        {"CET-1", "debug(new Date(0).getTimezoneOffset())", "-60\n"},
        {"CET-1", "debug(new Date(0).getUTCHours() + ' ' + new Date(0).getHours())", "0 1\n"},
        {"EST5", "debug(new Date(0).getHours() + ' ' + new Date(0).getDate())", "19 31\n"},
        {"EST5", "debug(new Date(0).toGMTString())", "Thu, 01 Jan 1970 00:00:00 GMT\n"},
        {"EST5EDT,M3.2.0,M11.1.0", "debug(new Date(2020, 6, 1).getTimezoneOffset())", "240\n"},
        {"EST5EDT,M3.2.0,M11.1.0", "debug(new Date(2020, 0, 1).getTimezoneOffset())", "300\n"},
        {"UTC", "d = new Date(1900, 0, 1); debug(d.getTime()); debug(d.getDay())", "-2208988800000\n1\n"},
        {"UTC", "d = new Date(2100, 11, 31, 23, 59, 59); debug(d.getTime()); debug(d.getFullYear())",
         "4133980799000\n2100\n"},
        {"Asia/Tokyo", "d = new Date(2040, 1, 29); debug(d.getDate() + '/' + d.getMonth()); debug(d.getUTCDate())",
         "29/1\n28\n"},
        {"UTC", "d = new Date(0); d.setMilliseconds(1500); debug(d.getMilliseconds())", "999\n"},
        {"UTC", "d = new Date(0); d.setYear(95); debug(d.getFullYear()); d.setMonth(13); debug(d.getMonth())",
         "1995\n1\n"},
        {"UTC", "d = new Date(0); debug(d.setTime(86400000)); debug(d.getDate())", "86400000\n2\n"},
        {"UTC", "debug(Date.UTC(2000, 0, 1))", "946684800000\n"},
        {"UTC", "d = new Date(5); debug(Date.parse('Sun, 06 Nov 1994 08:49:37 GMT')); debug(d.getTime())",
         "784111777000\n5\n"},
        {"UTC", "debug(new Date('Sun, 06 Nov 1994 08:49:37 GMT').getTime())", "784111777000\n"},
        {"UTC", "d = new Date(2002, 3, 2, 10, 20, 30, 400); debug(d.getHours() + ':' + d.getMinutes() + ':' + "
                "d.getSeconds() + '.' + d.getMilliseconds())",
         "10:20:30.400\n"},
        {"UTC", "debug(new Date(0).toLocaleString())", "00:00:00 01-Jan-70\n"},
        {"UTC", "new Date(1, 2)", "ERROR 1: wrong number of arguments to function\n"},
        {"UTC", "debug(new Date(0) + 1)", "1\n"},
    };
    for (const ZoneCase &c : cases) {
        // The scope must be declared before the run: locals are destroyed in reverse order, so the
        // zone outlasts the script.
        ZoneScope zone(c.zone);
        ScriptRun run;
        EXPECT_EQ(run.run(c.script), c.expected) << c.zone << ": " << c.script;
    }
}

TEST(JSDate, NowIsNow)
{
    ScriptRun run;
    // The bound lies in September 2020 and is in milliseconds; a clock value in seconds, near
    // 1.7e9, would fall far below it. Comparing inside the script keeps the expected output
    // constant.
    std::string out = run.run("debug(new Date().getTime() > 1600000000000)");
    EXPECT_EQ(out, "true\n");
}

}  // namespace
