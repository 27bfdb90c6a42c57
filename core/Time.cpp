#include "core/Time.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/Locale.h"
#include "core/Timer.h"
#include "platform/base/Latin1.h"
#include "platform/locale/FormatDate.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kDaysFrom1970To1978 = 2922;

struct CivilTime {
    int64_t year;
    int64_t month;  // 1..12
    int64_t day;    // 1..31, or beyond: days past the month's end carry over
    int64_t hour;
    int64_t minute;
    int64_t second;
};

int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a proleptic Gregorian date (any 64-bit year).
int64_t days_from_civil(int64_t y, int64_t m, int64_t d)
{
    y -= m <= 2;
    const int64_t era = floor_div(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CivilTime civil_from_seconds(int64_t seconds)
{
    int64_t days = floor_div(seconds, kSecondsPerDay);
    int64_t rest = seconds - days * kSecondsPerDay;
    days += 719468;
    const int64_t era = floor_div(days, 146097);
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    CivilTime civil;
    civil.day = doy - (153 * mp + 2) / 5 + 1;
    civil.month = mp < 10 ? mp + 3 : mp - 9;
    civil.year = yoe + era * 400 + (civil.month <= 2);
    civil.hour = rest / 3600;
    civil.minute = rest / 60 % 60;
    civil.second = rest % 60;
    return civil;
}

int64_t seconds_of(const CivilTime &c)
{
    return (days_from_civil(c.year, c.month, 1) + c.day - 1) * kSecondsPerDay + c.hour * 3600 +
           c.minute * 60 + c.second;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Reads the digits at *p (there must be one); a long run saturates instead
// of overflowing.
int64_t read_number(const char **p)
{
    int64_t value = 0;
    for (; is_digit(**p); ++*p)
        if (value < 1000000000)
            value = value * 10 + (**p - '0');
    return value;
}

// 1..12 for a month name at p (three letters, case ignored), else 0.
int month_at(const char *p)
{
    static constexpr const char *kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; i++)
        if (Strnicmp(p, kMonths[i], 3) == 0)
            return i + 1;
    return 0;
}

// Minutes east of a zone by name (its prefix of the text), 0 when unknown.
LONG zone_by_name(const char *p)
{
    static constexpr struct {
        const char *name;
        LONG minutes;
    } kZones[] = {{"UT", 0},     {"GMT", 0},    {"EST", -300}, {"EDT", -240}, {"CST", -360},
                  {"CDT", -300}, {"MST", -420}, {"MDT", -360}, {"PST", -480}, {"PDT", -420}};
    for (const auto &zone : kZones)
        if (Strnicmp(p, zone.name, LONG(std::strlen(zone.name))) == 0)
            return zone.minutes;
    return 0;
}

LONG zone_at(const char *p)
{
    if ((*p == '+' || *p == '-') && is_digit(p[1]) && is_digit(p[2]) && is_digit(p[3]) && is_digit(p[4])) {
        LONG minutes = LONG((p[1] - '0') * 10 + (p[2] - '0')) * 60 + (p[3] - '0') * 10 + (p[4] - '0');
        return *p == '-' ? -minutes : minutes;
    }
    return zone_by_name(p);
}

// hh[:mm[:ss]] at *p into c. Returns true when a minute was read (a full
// time, after which a zone may follow).
bool read_time(const char **p, CivilTime *c)
{
    if (!is_digit(**p))
        return false;
    c->hour = read_number(p);
    if (**p != ':')
        return false;
    ++*p;
    c->minute = is_digit(**p) ? read_number(p) : 0;
    c->second = 0;
    if (**p == ':') {
        ++*p;
        if (is_digit(**p))
            c->second = read_number(p);
    }
    return true;
}

int64_t full_year(int64_t year)
{
    if (year >= 100)
        return year;
    return year >= 80 ? 1900 + year : 2000 + year;
}

// The month of the asctime form ("Sun Nov  6 08:49:37 1994"): a word
// before the first digit that is a month name; 0 when there is none.
int asctime_month(const char *text)
{
    for (const char *p = text; *p && !is_digit(*p); ++p) {
        if (is_letter(*p) && (p == text || !is_letter(p[-1]))) {
            const char *word = p;
            size_t length = 0;
            while (is_letter(word[length]))
                length++;
            if (length >= 3 && month_at(word))
                return month_at(word);
        }
    }
    return 0;
}

// The result: the assembled time minus the zone's distance from the local
// zone (when a locale is open).
int64_t shifted(const CivilTime &c, LONG zoneMinutes)
{
    int64_t difference = zoneMinutes;
    if (Locale_IsOpen())
        difference -= Locale_TimeZoneOffset() / 60;
    return seconds_of(c) - 60 * difference;
}

int64_t parse_asctime(const char *p, int month, CivilTime c)
{
    c.month = month;
    while (*p && !is_digit(*p))
        ++p;
    if (!*p)
        return seconds_of(c);
    c.day = read_number(&p);
    while (is_blank(*p))
        ++p;
    read_time(&p, &c);
    while (*p && !is_digit(*p))
        ++p;
    if (is_digit(*p))
        c.year = full_year(read_number(&p));
    // The form carries no zone: HTTP dates are Greenwich time.
    return shifted(c, 0);
}

thread_local char t_formatBuffer[64];

}  // namespace

int64_t Time_Now()
{
    TimeVal now;
    GetSysTime(&now);
    return now.tv_secs + TIME_EPOCH_OFFSET;
}

int64_t Time_NowStore(int64_t *store)
{
    int64_t now = Time_Now();
    if (store)
        *store = now;
    return now;
}

uint64_t Time_MillisSinceStart()
{
    uint64_t start;
    if (!Timer_StartTicks(&start))
        return 0;
    EClockVal now;
    ULONG frequency = ReadEClock(&now);
    uint64_t ticks = EClock_Ticks(&now);
    return ticks > start ? (ticks - start) / (frequency / 1000) : 0;
}

uint64_t Time_SecondsSinceStart()
{
    uint64_t start;
    if (!Timer_StartTicks(&start))
        return 0;
    EClockVal now;
    ULONG frequency = ReadEClock(&now);
    uint64_t ticks = EClock_Ticks(&now);
    return ticks > start ? (ticks - start) / frequency : 0;
}

CONST_STRPTR Time_FormatDateStamp(const DateStamp *date)
{
    char *buffer = t_formatBuffer;
    buffer[0] = 0;
    if (!date)
        return buffer;
    size_t length = Locale_FormatDate(nullptr, "%d-%b-%y", date, buffer, sizeof t_formatBuffer);
    if (length + 1 >= sizeof t_formatBuffer)
        return buffer;
    while (length > 0 && buffer[length - 1] == ' ')
        length--;
    buffer[length++] = ' ';
    size_t timeLength =
        Locale_FormatDate(nullptr, "%H:%M:%S", date, buffer + length, sizeof t_formatBuffer - length);
    length += std::min(timeLength, sizeof t_formatBuffer - length - 1);
    while (length > 0 && buffer[length - 1] == ' ')
        length--;
    buffer[length] = 0;
    return buffer;
}

CONST_STRPTR Time_Format(int64_t seconds)
{
    int64_t days = floor_div(seconds, kSecondsPerDay);
    int64_t rest = seconds - days * kSecondsPerDay;
    days -= kDaysFrom1970To1978;
    if (days > INT32_MAX)
        days = INT32_MAX;
    if (days < INT32_MIN)
        days = INT32_MIN;
    DateStamp date;
    date.ds_Days = LONG(days);
    date.ds_Minute = LONG(rest / 60);
    date.ds_Tick = LONG(rest % 60 * TICKS_PER_SECOND);
    return Time_FormatDateStamp(&date);
}

int64_t Time_ParseHTTPDate(CONST_STRPTR text)
{
    int64_t now = Time_Now();
    if (!text)
        return now;
    CivilTime c = civil_from_seconds(now);

    const char *p = text;
    if (const char *comma = std::strchr(p, ','))
        p = comma + 1;
    else if (int month = asctime_month(p))
        return parse_asctime(p, month, c);

    // The day is the first number.
    while (*p && !is_digit(*p))
        ++p;
    if (!*p)
        return now;
    c.day = read_number(&p);

    while (is_digit(*p) || is_blank(*p) || *p == '-')
        ++p;
    int month = month_at(p);
    if (!month)
        return seconds_of(c);
    c.month = month;
    p += 3;
    // The rest of a month name written in full, then one separator.
    while (is_letter(*p))
        ++p;
    if (*p)
        ++p;
    while (is_blank(*p))
        ++p;
    if (is_digit(*p))
        c.year = full_year(read_number(&p));

    while (is_blank(*p))
        ++p;
    if (!read_time(&p, &c))
        return seconds_of(c);  // no time: the local fields stand, no zone
    while (*p && !is_blank(*p))
        ++p;
    while (is_blank(*p))
        ++p;
    return shifted(c, zone_at(p));
}
