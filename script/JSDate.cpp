// The Date object. It keeps a point in time as 64-bit UTC milliseconds; the
// local forms of the methods go through the C library's zone rules (TZ), so
// dates before 1970 and after 2038 and summer time work.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <strings.h>

#include "platform/intuition/RootClass.h"
#include "script/JSClasses.h"
#include "script/JSStack.h"

namespace {

IClass *date_class = nullptr;

struct DateData {
    double millis;  // UTC milliseconds since 1970 (whole numbers)
};

// The UTC ids 175 to 194 repeat the order of the local ids 154 to 173 at a fixed distance of 21.
// The method call relies on that distance to share one switch between both kinds. The row with the
// null name closes the table.
const JSPropDesc date_table[] = {
    {"getDate", 5, 154}, {"getDay", 5, 155}, {"getHours", 5, 156}, {"getMinutes", 5, 157},
    {"getMonth", 5, 158}, {"getSeconds", 5, 159}, {"getTime", 5, 160}, {"getTimezoneOffset", 5, 161},
    {"getMilliseconds", 5, 162}, {"getYear", 5, 163}, {"getFullYear", 5, 164}, {"setDate", 5, 165},
    {"setHours", 5, 166}, {"setMinutes", 5, 167}, {"setMonth", 5, 168}, {"setSeconds", 5, 169},
    {"setTime", 5, 170}, {"setYear", 5, 171}, {"setFullYear", 5, 172}, {"setMilliseconds", 5, 173},
    {"getUTCDate", 5, 175}, {"getUTCDay", 5, 176}, {"getUTCHours", 5, 177}, {"getUTCMinutes", 5, 178},
    {"getUTCMonth", 5, 179}, {"getUTCSeconds", 5, 180}, {"getUTCTime", 5, 181},
    {"getUTCTimezoneOffset", 5, 182}, {"getUTCMilliseconds", 5, 183}, {"getUTCYear", 5, 184},
    {"getUTCFullYear", 5, 185}, {"setUTCDate", 5, 186}, {"setUTCHours", 5, 187}, {"setUTCMinutes", 5, 188},
    {"setUTCMonth", 5, 189}, {"setUTCSeconds", 5, 190}, {"setUTCTime", 5, 191}, {"setUTCYear", 5, 192},
    {"setUTCFullYear", 5, 193}, {"setUTCMilliseconds", 5, 194}, {"parse", 5, 196}, {"toGMTString", 5, 197},
    {"toUTCString", 5, 198}, {"toLocaleString", 5, 199}, {"UTC", 5, 200}, {nullptr, 0, 0},
};

// Indexed by tm_wday, where 0 is Sunday. parse_text also compares the first three letters of a
// word with these entries, so they have to stay three letters long.
const char *const day_names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const month_names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// C++ division rounds towards zero, which would put times before 1970 into the wrong second. For
// -1 and 1000 it gives 0 with remainder -1; the signs differ, so 1 is taken off and the result is
// -1.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Splits a time into calendar fields, in UTC or in the local zone. The milliseconds are lost here,
// so a caller that rebuilds the time with compose has to keep them through millis_part.
struct tm broken(double millis, bool utc)
{
    time_t seconds = time_t(floor_div(int64_t(millis), 1000));
    struct tm t {};
    if (utc)
        gmtime_r(&seconds, &t);
    else {
        // localtime_r is not required to look at TZ by itself, so a changed zone could go
        // unnoticed without this call.
        tzset();
        localtime_r(&seconds, &t);
    }
    return t;
}

// Measured from the floored second, so the result lies between 0 and 999 before 1970 too: for -1
// the second is -1 and the part is -1 + 1000 = 999.
double millis_part(double millis) { return double(int64_t(millis) - floor_div(int64_t(millis), 1000) * 1000); }

// The inverse of broken and millis_part. The C library carries fields outside their range over,
// and the setters build on this: month 12 becomes January of the next year, day 0 the last day of
// the month before.
double compose(struct tm t, double ms, bool utc)
{
    // A negative value lets mktime find out whether summer time holds on that date; the flag left
    // over from broken could be wrong once a setter has moved the date.
    t.tm_isdst = -1;
    time_t seconds;
    if (utc)
        seconds = timegm(&t);
    else {
        tzset();
        seconds = mktime(&t);
    }
    return double(int64_t(seconds)) * 1000 + ms;
}

// The offset east of Greenwich, in seconds, at that time.
long offset_at(double millis) { return broken(millis, false).tm_gmtoff; }

// "Tue Apr  2 00:00:00 2002" (the ctime layout without its line feed).
std::string ctime_text(const struct tm &t, const char *zone)
{
    char buffer[96];
    // The zone text stands before the year and brings its own trailing space. The year is widened
    // before 1900 is added, which keeps the sum from overflowing int.
    std::snprintf(buffer, sizeof buffer, "%s %s %2d %02d:%02d:%02d %s%lld", day_names[t.tm_wday % 7],
                  month_names[t.tm_mon % 12], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, zone,
                  static_cast<long long>(t.tm_year) + 1900);
    return buffer;
}

// "Thu, 01 Jan 1970 00:00:00 GMT", the form cookies' expires= takes.
std::string gmt_text(double millis)
{
    struct tm t = broken(millis, true);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s, %02d %s %lld %02d:%02d:%02d GMT", day_names[t.tm_wday % 7], t.tm_mday,
                  month_names[t.tm_mon % 12], static_cast<long long>(t.tm_year) + 1900, t.tm_hour, t.tm_min,
                  t.tm_sec);
    return buffer;
}

std::string local_text(double millis)
{
    // NaN has no calendar fields, so this check has to come before broken converts the time to an
    // integer.
    if (std::isnan(millis))
        return "Invalid Date";
    struct tm t = broken(millis, false);
    long offset = t.tm_gmtoff;
    char zone[32];
    long hours = offset / 3600, minutes = (offset < 0 ? -offset : offset) % 3600 / 60;
    std::snprintf(zone, sizeof zone, "GMT%+03ld%02ld ", hours, minutes);
    return ctime_text(t, zone);
}

double now_millis()
{
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}

// A date text in the forms pages write: "December 17, 1995 03:24:00",
// "Dec 17 1995", "17 Dec 1995", "12/17/1995", the toGMTString form
// "Sun, 17 Dec 1995 03:24:00 GMT", RFC 1123 with GMT or an offset
// ("+0100"), our own toString form, with AM/PM and the U.S. zone names.
// Without a zone the time is local; without a time it is midnight. Any
// text that is not such a date is NaN.
double parse_text(const char *text)
{
    const double invalid = std::nan("");
    static const struct {
        const char *name;
        int minutes;  // east of Greenwich
    } zones[] = {{"gmt", 0},     {"ut", 0},      {"utc", 0},     {"z", 0},       {"est", -300},
                 {"edt", -240},  {"cst", -360},  {"cdt", -300},  {"mst", -420},  {"mdt", -360},
                 {"pst", -480},  {"pdt", -420}};
    // -1 means not seen yet. The scan uses it to refuse a second year or time and to tell a day
    // from a year; minute and second start at 0 because a text may leave them out.
    int year = -1, month = -1, day = -1, hour = -1, minute = 0, second = 0;
    int meridian = 0;    // 1 AM, 2 PM
    bool zoned = false;  // a zone was named
    long offset = 0;     // minutes east of Greenwich
    const char *p = text;
    auto digits = [&](const char *&q, int *count) {
        long v = 0;
        *count = 0;
        while (*q >= '0' && *q <= '9' && *count < 9) {
            v = v * 10 + (*q++ - '0');
            ++*count;
        }
        return v;
    };
    while (*p) {
        char c = *p;
        if (c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r' || c == '.') {
            p++;
        } else if (c == '(') {  // a comment, as in "GMT+0100 (CET)"
            while (*p && *p != ')')
                p++;
            if (*p)
                p++;
        } else if ((c == '+' || c == '-') && (p[1] >= '0' && p[1] <= '9') && (zoned || hour >= 0)) {
            // An offset: +hhmm, or +hh after GMT.
            p++;
            int count;
            long v = digits(p, &count);
            // One or two digits are hours, more are hours and minutes: +01 gives 60, and +0530
            // gives 530 / 100 * 60 + 30 = 330.
            long minutes = count <= 2 ? v * 60 : v / 100 * 60 + v % 100;
            // This replaces the offset of a zone named before it, so GMT+0100 counts as 60
            // minutes.
            offset = c == '-' ? -minutes : minutes;
            zoned = true;
        } else if (c >= '0' && c <= '9') {
            int count;
            long v = digits(p, &count);
            if (*p == ':') {  // hh:mm[:ss]
                if (hour >= 0)
                    return invalid;
                hour = int(v);
                p++;
                int n;
                minute = int(digits(p, &n));
                if (!n)
                    return invalid;
                if (*p == ':') {
                    p++;
                    second = int(digits(p, &n));
                    if (!n)
                        return invalid;
                }
            } else if (*p == '/') {  // M/D/Y
                if (month >= 0 || day >= 0)
                    return invalid;
                month = int(v) - 1;
                p++;
                int n;
                day = int(digits(p, &n));
                if (!n || *p != '/')
                    return invalid;
                p++;
                year = int(digits(p, &n));
                if (!n)
                    return invalid;
                if (n <= 2)
                    year += 1900;
            } else if (count >= 3 || v > 31 || (day >= 0 && year < 0)) {
                // A lone number is the year when it has three digits or more, is above 31, or
                // follows a known day while the year is missing. In "Dec 17 95" the 17 becomes the
                // day and 95 the year 1995.
                if (year >= 0)
                    return invalid;
                year = int(count <= 2 ? v + 1900 : v);
            } else if (day < 0) {
                day = int(v);
            } else {
                return invalid;
            }
        } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') {
            char word[16];
            size_t n = 0;
            while (((*p | 0x20) >= 'a' && (*p | 0x20) <= 'z')) {
                if (n < sizeof word - 1)
                    word[n++] = char(*p | 0x20);
                p++;
            }
            word[n] = 0;
            bool known = false;
            if (n == 2 && (std::strcmp(word, "am") == 0 || std::strcmp(word, "pm") == 0)) {
                meridian = word[0] == 'a' ? 1 : 2;
                known = true;
            }
            for (const auto &zone : zones)
                if (!known && std::strcmp(word, zone.name) == 0) {
                    zoned = true;
                    offset = zone.minutes;
                    known = true;
                }
            for (int i = 0; !known && n >= 3 && i < 12; i++)
                if (strncasecmp(word, month_names[i], 3) == 0) {
                    if (month >= 0)
                        return invalid;
                    month = i;
                    known = true;
                }
            for (int i = 0; !known && n >= 3 && i < 7; i++)
                if (strncasecmp(word, day_names[i], 3) == 0)
                    known = true;  // the weekday is not needed
            if (!known)
                return invalid;
        } else {
            return invalid;
        }
    }
    if (hour < 0)
        hour = 0;
    // 12 AM gives 12 % 12 = 0, 12 PM gives 0 + 12 = 12, and 3 PM gives 15. Without a time the hour
    // is 0 here, so AM or PM alone makes the text invalid.
    if (meridian) {
        if (hour < 1 || hour > 12)
            return invalid;
        hour = hour % 12 + (meridian == 2 ? 12 : 0);
    }
    // The day is checked against 31 whatever the month; compose carries a surplus over, so
    // February 31 in a common year becomes March 3.
    if (year < 0 || month < 0 || month > 11 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
        return invalid;
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    if (!zoned)
        return compose(t, 0, false);
    // The fields were read as if they were UTC, so the offset east of Greenwich comes off again:
    // 03:24 +0100 is 02:24 UTC.
    return compose(t, 0, true) - double(offset) * 60000;
}

// Seconds and micros are combined after the loop, so their order in the tag list does not matter.
// Micros alone change nothing, and seconds win over a text in the same list. Seconds 10 with
// micros 2500 give 10 * 1000 + 2 = 10002.
void apply_tags(DateData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    double seconds = std::nan(""), micros = 0;
    while (TagItem *tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MA_JsDate_Seconds: seconds = double(int64_t(SIPTR(tag->ti_Data))); break;
        case MA_JsDate_Micros: micros = double(SIPTR(tag->ti_Data)); break;
        case MA_JsDate_Text: data->millis = parse_text(reinterpret_cast<const char *>(tag->ti_Data)); break;
        default: break;
        }
    }
    if (!std::isnan(seconds))
        data->millis = seconds * 1000 + std::floor(micros / 1000);
}

// Takes the top argument off the stack and lowers *m->argc with it, so that the count stays in
// step with the stack. False means that no argument was left and nothing was taken.
bool take_number(MP_JsCallMethod *m, double *value)
{
    if (*m->argc <= 0)
        return false;
    *value = JSStack_PopNumber(m->context);
    --*m->argc;
    return true;
}

// The answer is 1 when the reply is set, 0 when the call cannot be answered, and IPTR(-1) when the
// id is not one of these methods; date_dispatch then hands the call to the superclass.
IPTR call(DateData *data, MP_JsCallMethod *m)
{
    LONG id = LONG(m->member);
    // For example, getUTCDate is 175 and becomes 154, the id of getDate. The switch on base then
    // serves both, and utc decides which zone broken and compose work in.
    bool utc = id >= 175 && id <= 194;
    LONG base = utc ? id - 21 : id;  // the local method of the same kind
    if (std::isnan(data->millis) && id >= 154 && id <= 199 && base != 170 && id != 196) {
        // An invalid date answers NaN and stays invalid (setTime mends it).
        while (*m->argc > 0)
            JSStack_Drop(m->context), --*m->argc;
        if (id >= 197)
            JSReply_Text(m->reply, "Invalid Date");
        else
            JSReply_Number(m->reply, std::nan(""));
        return 1;
    }
    // Kept apart because t holds whole seconds only; without it a setter would reset the
    // milliseconds to 0.
    double ms = millis_part(data->millis);
    struct tm t = broken(data->millis, utc);
    double arg;
    switch (base) {
    case 154: JSReply_Integer(m->reply, t.tm_mday); return 1;
    case 155: JSReply_Integer(m->reply, t.tm_wday); return 1;
    case 156: JSReply_Integer(m->reply, t.tm_hour); return 1;
    case 157: JSReply_Integer(m->reply, t.tm_min); return 1;
    case 158: JSReply_Integer(m->reply, t.tm_mon); return 1;
    case 159: JSReply_Integer(m->reply, t.tm_sec); return 1;
    case 160: JSReply_Number(m->reply, data->millis); return 1;
    case 161:
        if (utc)
            return 0;
        // Counted in minutes west of Greenwich, the opposite sign to tm_gmtoff: 3600 seconds east
        // give -60.
        JSReply_Integer(m->reply, LONG(-offset_at(data->millis) / 60));
        return 1;
    case 162: JSReply_Number(m->reply, ms); return 1;
    // Years 1900 to 1999 answer with two digits, others in full: tm_year 95 gives 95, tm_year 102
    // gives 2002.
    case 163: JSReply_Integer(m->reply, t.tm_year >= 0 && t.tm_year < 100 ? t.tm_year : t.tm_year + 1900); return 1;
    case 164:
        JSReply_Integer(m->reply, t.tm_year + 1900);
        return 1;
    case 165: case 166: case 167: case 168: case 169: case 171: case 172: {
        if (!take_number(m, &arg))
            return 0;
        if (std::isnan(arg) || std::isinf(arg))
            return 0;
        int value = int(arg);
        // One field is replaced and compose works out the rest, so setHours(25) gives 1 o'clock on
        // the next day. setYear takes 95 as 1995, while setFullYear takes it as the year 95.
        switch (base) {
        case 165: t.tm_mday = value; break;
        case 166: t.tm_hour = value; break;
        case 167: t.tm_min = value; break;
        case 168: t.tm_mon = value; break;
        case 169: t.tm_sec = value; break;
        case 171: t.tm_year = value > 99 ? value - 1900 : value; break;
        default: t.tm_year = value - 1900; break;
        }
        data->millis = compose(t, ms, utc);
        JSReply_Number(m->reply, data->millis);
        return 1;
    }
    case 170: {  // setTime
        if (!take_number(m, &arg))
            return 0;
        data->millis = std::trunc(arg);
        JSReply_Number(m->reply, arg);
        return 1;
    }
    case 173: {  // setMilliseconds: limited to 0..999
        if (!take_number(m, &arg))
            return 0;
        double limited = arg < 0 ? 0 : arg > 999 ? 999 : std::trunc(arg);
        // The old milliseconds come off before the new ones go on: 5250 with an argument of 1500
        // becomes 5250 - 250 + 999 = 5999.
        data->millis = data->millis - ms + limited;
        JSReply_Number(m->reply, data->millis);
        return 1;
    }
    default:
        break;
    }
    switch (id) {
    case 196: {  // parse
        if (*m->argc <= 0)
            return 0;
        std::string text = JSStack_PopText(m->context);
        --*m->argc;
        if (text.size() > 127)
            text.resize(127);
        JSReply_Number(m->reply, parse_text(text.c_str()));
        return 1;
    }
    case 197:
    case 198:
        JSReply_Text(m->reply, gmt_text(data->millis));
        return 1;
    case 199: {
        char buffer[64];
        struct tm l = broken(data->millis, false);
        // Adding 100 keeps the two year digits positive before 1900: 1895 has tm_year -5, which
        // gives 95, while 2002 has 102 and gives 02.
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d %02d-%s-%02d", l.tm_hour, l.tm_min, l.tm_sec,
                      l.tm_mday, month_names[l.tm_mon % 12], (l.tm_year % 100 + 100) % 100);
        JSReply_String(m->reply, buffer);
        JSReply_Text(m->reply, buffer);
        return 1;
    }
    case 200: {  // UTC(year, month, day [, hours, minutes, seconds])
        if (*m->argc < 3)
            return 0;
        double v[6] = {0, 0, 1, 0, 0, 0};
        // The first pop gives the year, so the array fills in argument order until the arguments
        // run out; hours, minutes and seconds that are not given stay 0.
        for (int i = 0; i < 6 && take_number(m, &v[i]); i++) {
        }
        struct tm u {};
        int year = int(v[0]);
        u.tm_year = year > 99 ? year - 1900 : year;
        u.tm_mon = int(v[1]);
        u.tm_mday = int(v[2]);
        u.tm_hour = int(v[3]);
        u.tm_min = int(v[4]);
        u.tm_sec = int(v[5]);
        JSReply_Number(m->reply, double(int64_t(timegm(&u))) * 1000);
        return 1;
    }
    default:
        return IPTR(-1);
    }
}

IPTR date_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == OM_NEW) {
        // The class name goes in front of the caller's tags, which TAG_MORE chains on, so the
        // caller's own message stays unchanged. Instance data can be reached only once the
        // superclass has created the object.
        TagItem tags[] = {{MA_JsClassName, reinterpret_cast<IPTR>("Date")},
                          {TAG_MORE, reinterpret_cast<IPTR>(reinterpret_cast<opSet *>(msg)->ops_AttrList)}};
        opSet set{OM_NEW, tags, nullptr};
        auto *created = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&set)));
        if (created) {
            auto *data = static_cast<DateData *>(INST_DATA(cl, created));
            // Set before the tags are applied, so an object created without a time tag stands at
            // the current time.
            data->millis = now_millis();
            apply_tags(data, reinterpret_cast<opSet *>(msg)->ops_AttrList);
        }
        return reinterpret_cast<IPTR>(created);
    }
    auto *data = static_cast<DateData *>(INST_DATA(cl, obj));
    switch (msg->MethodID) {
    case OM_SET:
        apply_tags(data, reinterpret_cast<opSet *>(msg)->ops_AttrList);
        return DoSuperMethodA(cl, obj, msg);
    case MM_JsGetProperty: {
        auto *m = reinterpret_cast<MP_JsGetProperty *>(msg);
        if (const JSPropDesc *row = JSProps_Find(date_table, m->name)) {
            JSReply_Method(m->reply, -row->id);
            return 1;
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    case MM_JsFindProperty:
        if (JSProps_Find(date_table, reinterpret_cast<MP_JsFindProperty *>(msg)->name))
            return JSVALUE_FUNCTION;
        return DoSuperMethodA(cl, obj, msg);
    case MM_JsCallMethod: {
        IPTR answer = call(data, reinterpret_cast<MP_JsCallMethod *>(msg));
        // Only -1 reaches the superclass. A 0 goes back as it is, so a failed date method is not
        // tried a second time there.
        return answer == IPTR(-1) ? DoSuperMethodA(cl, obj, msg) : answer;
    }
    case MM_JsToString:
        *reinterpret_cast<MP_JsToString *>(msg)->text = local_text(data->millis);
        return 1;
    case MM_JsToNumber:
        *reinterpret_cast<MP_JsToNumber *>(msg)->value = data->millis;
        return 1;
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

IClass *JSDate_GetClass() { return date_class; }

// Has to run before a date object can be made, and after the superclass exists, because MakeClass
// gets that class by pointer and not by name.
bool JSDate_CreateClass()
{
    date_class = MakeClass(nullptr, nullptr, JSObject_GetClass(), sizeof(DateData), 0);
    if (date_class)
        SetClassDispatcher(date_class, date_dispatch);
    return date_class != nullptr;
}

void JSDate_DeleteClass()
{
    // FreeClass refuses while objects or subclasses of the class exist; the pointer is then kept,
    // so the class stays usable and a later call can try again.
    if (date_class && FreeClass(date_class))
        date_class = nullptr;
}

JSObject *JSDate_NewHolder() { return date_class ? JS_NewObject(date_class, nullptr) : nullptr; }

// new Date(...): the arguments lie above the call marker, the last on top.
JSObject *JSDate_Construct(JSContext *context, ULONG argc)
{
    JSObject *object = JS_NewObject(date_class, nullptr);
    if (!object)
        JSContext_Raise(context, JSERR_OUTOFMEMORY);
    auto *data = static_cast<DateData *>(INST_DATA(date_class, static_cast<Object *>(object)));
    if (argc == 1) {
        // A string goes to the date parser even when it reads as a number: "1995" is a year
        // without month and day there, so the date becomes invalid.
        if (JSStack_AreNumeric(context, 1) && JSStack_Peek(context, 0)->type != JSVALUE_STRING) {
            data->millis = std::trunc(JSStack_PopNumber(context));
        } else {
            std::string text = JSStack_PopText(context);
            if (text.size() > 127)
                text.resize(127);
            data->millis = parse_text(text.c_str());
        }
    } else if (argc == 3 || argc == 6 || argc == 7) {
        // The loop below reads the year first, while the arguments arrive with the last one on
        // top, so this call has to come before it.
        JSStack_UnwindToMarker(context, false);
        double v[7] = {0, 0, 1, 0, 0, 0, 0};
        for (ULONG i = 0; i < argc; i++)
            v[i] = JSStack_PopNumber(context);
        for (double x : v)
            if (std::isnan(x) || std::isinf(x))
                JSContext_Raise(context, JSERR_CONVERSION);
        struct tm t {};
        int year = int(v[0]);
        // Years 0 to 99 count from 1900 and others are full years: 95 stays 95, and 2002 becomes
        // 102.
        t.tm_year = year <= 99 && year >= 0 ? year : year - 1900;
        t.tm_mon = int(v[1]);
        t.tm_mday = int(v[2]);
        t.tm_hour = int(v[3]);
        t.tm_min = int(v[4]);
        t.tm_sec = int(v[5]);
        data->millis = compose(t, std::trunc(v[6]), false);
    } else if (argc != 0) {
        JSContext_Raise(context, JSERR_ARGUMENTS);
    }
    // Arguments not yet taken go first, then the marker itself, which leaves the caller's stack as
    // it was before the call. The loop relies on the marker being there to stop it.
    while (JSStack_Peek(context, 0)->type != JSVALUE_MARKER)
        JSStack_Drop(context);
    JSStack_Drop(context);
    return object;
}
