/*
 * Expands strftime-like templates into English text for dates counted in days, minutes and ticks
 * from 1 January 1978. Both public formatters go through format_date, which breaks the stamp into
 * calendar fields and expands the template into a string; one then feeds that string to a hook
 * byte by byte, the other copies it into a buffer. Names come from the fixed English tables
 * whatever locale is passed.
 */
#include "platform/locale/FormatDate.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

const char *const DAYS[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char *const DAYS_SHORT[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const MONTHS[] = {"January", "February", "March", "April", "May", "June", "July",
                              "August", "September", "October", "November", "December"};
const char *const MONTHS_SHORT[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Days from 1 January 1970 to 1 January 1978.
constexpr int64_t DAYS_1970_TO_1978 = 2922;

struct Civil {
    int64_t year;
    int month;  // 1-12
    int day;    // 1-31
    int yearDay;  // 1-366
    int weekday;  // 0 Sunday
    int hour, minute, second;
};

bool is_leap(int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Gregorian date of a day count from 1970 (valid for negative counts too).
Civil civil_from(const DateStamp *ds)
{
    Civil c{};
    int64_t days = int64_t(ds->ds_Days) + DAYS_1970_TO_1978;
    // Counts from 1 March of year 0, so a leap day falls at the end of a year. An era is 400 years
    // or 146097 days, and the adjustment for negative z makes the division round down. Day 0 of
    // the stamp gives z 722390, era 4, doe 138002, yoe 377, doy 306 and mp 10, which is 1 January
    // 1978.
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, so 10 and 11 are January and February of the next calendar
    // year.
    int64_t mp = (5 * doy + 2) / 153;
    c.day = int(doy - (153 * mp + 2) / 5 + 1);
    c.month = int(mp < 10 ? mp + 3 : mp - 9);
    c.year = yoe + era * 400 + (c.month <= 2 ? 1 : 0);
    static const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // 1 March 2024 gives 59 + 1 + 1 = 61.
    c.yearDay = before[c.month - 1] + c.day + (c.month > 2 && is_leap(c.year) ? 1 : 0);
    // 1 January 1970 was a Thursday.
    c.weekday = int(((days % 7) + 7 + 4) % 7);
    // Negative parts count as 0, and excess wraps without moving the date: minute 1500 gives
    // 01:00.
    LONG minute = ds->ds_Minute < 0 ? 0 : ds->ds_Minute % 1440;
    LONG tick = ds->ds_Tick < 0 ? 0 : ds->ds_Tick;
    c.hour = int(minute / 60);
    c.minute = int(minute % 60);
    c.second = int((tick / TICKS_PER_SECOND) % 60);
    return c;
}

void append_number(std::string &out, int64_t v, int width, char fill)
{
    char buf[32];
    snprintf(buf, sizeof buf, fill == '0' ? "%0*lld" : "%*lld", width, static_cast<long long>(v));
    out += buf;
}

void format(const char *t, const Civil &c, std::string &out)
{
    for (; *t; ++t) {
        // A lone % at the end of the template is copied as it is.
        if (*t != '%' || !t[1]) {
            out += *t;
            continue;
        }
        char code = *++t;
        switch (code) {
        case 'a': out += DAYS_SHORT[c.weekday]; break;
        case 'A': out += DAYS[c.weekday]; break;
        case 'b':
        case 'h': out += MONTHS_SHORT[c.month - 1]; break;
        case 'B': out += MONTHS[c.month - 1]; break;
        case 'd': append_number(out, c.day, 2, '0'); break;
        case 'e': append_number(out, c.day, 2, ' '); break;
        case 'H': append_number(out, c.hour, 2, '0'); break;
        // Hours 0 and 12 both show 12, hour 13 shows 01.
        case 'I': append_number(out, c.hour % 12 ? c.hour % 12 : 12, 2, '0'); break;
        case 'p': out += c.hour < 12 ? "AM" : "PM"; break;
        case 'j': append_number(out, c.yearDay, 3, '0'); break;
        case 'm': append_number(out, c.month, 2, '0'); break;
        case 'M': append_number(out, c.minute, 2, '0'); break;
        case 'S': append_number(out, c.second, 2, '0'); break;
        // The added 100 keeps the result within 0 to 99 for negative years.
        case 'y': append_number(out, ((c.year % 100) + 100) % 100, 2, '0'); break;
        case 'Y': append_number(out, c.year, 1, '0'); break;
        // Recurses one level, as the inner template holds plain codes.
        case 'D': format("%m/%d/%y", c, out); break;
        case 'T': format("%H:%M:%S", c, out); break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case '%': out += '%'; break;
        default:
            out += '%';
            out += code;
            break;
        }
    }
}

std::string format_date(CONST_STRPTR fmtTemplate, const DateStamp *date)
{
    std::string out;
    if (fmtTemplate && date)
        format(fmtTemplate, civil_from(date), out);
    return out;
}

}  // namespace

void FormatDate(const Locale *locale, CONST_STRPTR fmtTemplate, const DateStamp *date, Hook *putCharFunc)
{
    std::string text = format_date(fmtTemplate, date);
    APTR object = const_cast<Locale *>(locale);
    for (char ch : text)
        CallHookPkt(putCharFunc, object, reinterpret_cast<APTR>(IPTR(UBYTE(ch))));
    // The text holds no zero byte, so this null call marks the end; a null template or date yields
    // it alone.
    CallHookPkt(putCharFunc, object, nullptr);
}

size_t Locale_FormatDate(const Locale *locale, CONST_STRPTR fmtTemplate, const DateStamp *date,
                         STRPTR buffer, size_t size)
{
    std::string text = format_date(fmtTemplate, date);
    if (buffer && size > 0) {
        // Size 5 cuts "Monday" to "Mond" and a zero. The return value is still 6, so a caller can
        // measure with a null buffer first.
        size_t n = text.size() < size - 1 ? text.size() : size - 1;
        text.copy(buffer, n);
        buffer[n] = 0;
    }
    return text.size();
}

CONST_STRPTR Locale_DayName(int weekday, bool abbreviated)
{
    if (weekday < 0 || weekday > 6)
        return nullptr;
    return abbreviated ? DAYS_SHORT[weekday] : DAYS[weekday];
}

CONST_STRPTR Locale_MonthName(int month, bool abbreviated)
{
    // Months count from 1 as in Civil, while the tables start at 0.
    if (month < 1 || month > 12)
        return nullptr;
    return abbreviated ? MONTHS_SHORT[month - 1] : MONTHS[month - 1];
}
