// FTP listing lines as rows of the listing page, and the small reply
// parsers (PWD, PASV) of the FTP client.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "net/FileProto.h"
#include "net/Ftp.h"
#include "platform/base/Latin1.h"

namespace {

// A name and its dots together fill 39 columns, so the bracketed dates line up for names shorter
// than that.
constexpr size_t FILLER_COLUMNS = 39;
// Lines under 30 bytes, such as "total 12", give an empty row without being parsed.
constexpr size_t UNIX_LINE_MIN = 30;
// From this many K on, the amount is shown in M to keep the number narrow: 99999K stays as it is,
// 100000K becomes 98M.
constexpr uint64_t MEGABYTE_FROM_KB = 100000;

// Counts the bytes of the raw name, not of its escaped form: a 10-byte name gets 29 dots. The size
// test comes first because the subtraction is unsigned and would wrap for a longer name.
std::string filler(const std::string &name)
{
    return name.size() >= FILLER_COLUMNS ? std::string() : std::string(FILLER_COLUMNS - name.size(), '.');
}

// Rounds up, so a file of 1 byte shows 1K and one of 1025 bytes 2K; only an empty file shows 0K.
uint64_t kilobytes(uint64_t bytes)
{
    return (bytes + 1023) / 1024;
}

// Empty text counts as no number, which is what makes unix_row refuse a time such as "10:".
bool all_digits(const std::string &text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// 1-12 for a month's three-letter name (any case), else 0.
int month_number(const std::string &word)
{
    static const char *names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                  "jul", "aug", "sep", "oct", "nov", "dec"};
    if (word.size() != 3)
        return 0;
    for (int i = 0; i < 12; i++)
        if (Strnicmp(word.c_str(), names[i], 3) == 0)
            return i + 1;
    return 0;
}

// Begin and end are byte offsets into the line, end being one past the word. unix_row needs end to
// cut the name from the line itself, with its blanks intact.
struct Word {
    size_t begin, end;
    std::string text;
};

std::vector<Word> split_words(const std::string &line)
{
    std::vector<Word> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            i++;
        size_t begin = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            i++;
        if (i > begin)
            words.push_back({begin, i, line.substr(begin, i - begin)});
    }
    return words;
}

// The year a Unix date without one stands for: this year, or the last
// one when the day lies after today.
long year_for(int month, int day, int64_t now)
{
    time_t seconds = time_t(now);
    struct tm today{};
    localtime_r(&seconds, &today);
    long year = today.tm_year + 1900;
    // tm_mon counts from 0 and month from 1, hence the + 1. With today at 10 March 2024, "Mar 10"
    // gives 2024, while "Mar 11" and "Dec 27" give 2023.
    if (month > today.tm_mon + 1 || (month == today.tm_mon + 1 && day > today.tm_mday))
        year--;
    return year;
}

// Percent-encodes first and escapes for HTML last, because the result is placed inside a quoted
// HREF attribute.
std::string escaped_href(const std::string &name)
{
    return Conn_EscapeHTML(FileProto_EncodeHref(name.c_str()).c_str());
}

// Expects a line that passed Ftp_IsEPLFLine: the tab is then sure to be found, at index 1 or
// later, and the subtraction below cannot wrap.
FtpListingRow eplf_row(const std::string &line)
{
    FtpListingRow row;
    size_t tab = line.find('\t');
    std::string facts = line.substr(1, tab - 1);
    std::string name = line.substr(tab + 1);
    if (name.empty())
        return row;
    int64_t modified = 0;
    uint64_t size = 0;
    bool directory = false;
    size_t at = 0;
    // The bound includes the end of facts, so a closing comma yields one last empty fact, which
    // matches nothing. "m0,s2048,r," is read as m0, s2048, r and the empty one; facts of other
    // kinds, like r, are passed over.
    while (at <= facts.size()) {
        size_t comma = facts.find(',', at);
        std::string fact = facts.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (fact.size() > 1 && fact[0] == 'm' && all_digits(fact.substr(1)))
            modified = std::strtoll(fact.c_str() + 1, nullptr, 10);
        else if (fact.size() > 1 && fact[0] == 's' && all_digits(fact.substr(1)))
            size = std::strtoull(fact.c_str() + 1, nullptr, 10);
        else if (fact == "/")
            directory = true;
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    // Without an m fact modified is still 0, and the row shows the start of the Unix epoch in
    // local time.
    time_t seconds = time_t(modified);
    struct tm parts{};
    localtime_r(&seconds, &parts);
    char date[64];
    std::strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y", &parts);
    std::string href = escaped_href(name), text = Conn_EscapeHTML(name.c_str()), dots = filler(name);
    char buffer[256];
    // The link is the bare name, relative to the page, unlike the full links of unix_row. A
    // directory's link ends in a slash so that relative links inside it resolve below it.
    if (directory) {
        std::snprintf(buffer, sizeof buffer, "  [%24.24s]\n", date);
        row.html = "<IMG SRC=\"internal-gopher-menu\" WIDTH=\"13\" HEIGHT=\"17\" ALT=\"[DIR]\"> <A HREF=\"" + href +
                   "/\">" + text + "</A>" + dots + buffer;
        row.directory = true;
    } else {
        std::snprintf(buffer, sizeof buffer, "  [%24.24s] %5lluK\n", date, (unsigned long long)kilobytes(size));
        row.html = std::string("<IMG SRC=\"internal-gopher-") + FileProto_IconOf(name.c_str()) +
                   "\" WIDTH=\"13\" HEIGHT=\"17\" ALT=\"[DIR]\"> <A HREF=\"" + href + "\">" + text + "</A>" + dots +
                   buffer;
        row.size = size;
    }
    return row;
}

// The Unix long form: "-rw-r--r-- 1 owner group 1234 Dec 27 10:00 name".
// The date is found by its shape (month name, day, time or year) and the
// name is everything behind it, so names with blanks stay whole.
FtpListingRow unix_row(std::string line, CONST_STRPTR baseURL, int64_t now)
{
    FtpListingRow row;
    if (line.size() < UNIX_LINE_MIN)
        return row;
    bool directory = line[0] == 'd';
    // Only lines marked as links are cut, so a plain file with " -> " in its name keeps it whole.
    if (line[0] == 'l') {
        size_t arrow = line.find(" -> ");
        if (arrow != std::string::npos)
            line.resize(arrow);
    }
    std::vector<Word> words = split_words(line);
    // The size is the word before the month, so the search starts at the second word, and two
    // words must follow for day and time or year. In "-rw-r--r-- 1 owner group 1234 Dec 27 10:00
    // my file" m stops at 5 with size 1234. An owner called "may" is passed over, since no day
    // number follows.
    for (size_t m = 1; m + 2 < words.size(); m++) {
        int month = month_number(words[m].text);
        const std::string &dayText = words[m + 1].text, &last = words[m + 2].text;
        if (!month || !all_digits(words[m - 1].text) || !all_digits(dayText) || dayText.size() > 2)
            continue;
        int day = std::atoi(dayText.c_str());
        size_t colon = last.find(':');
        bool time = colon != std::string::npos && all_digits(last.substr(0, colon)) && all_digits(last.substr(colon + 1));
        // A colon keeps text from being all digits, so time and year are never both true, and the
        // century added below cannot touch a result of year_for.
        bool year = all_digits(last) && last.size() <= 4;
        if (day < 1 || day > 31 || (!time && !year))
            continue;
        // Skips exactly one separator; further blanks belong to the name. When the date ends the
        // line, nameAt lies past its end, and the check below keeps substr from throwing.
        size_t nameAt = words[m + 2].end + 1;
        if (nameAt >= line.size())
            return row;
        std::string name = line.substr(nameAt);
        // Drops everything through the first slash only: "./notes.txt" becomes "notes.txt", and
        // "a/b/c" becomes "b/c".
        size_t slash = name.find('/');
        if (slash != std::string::npos)
            name = name.substr(slash + 1);
        if (name.empty() || name == "." || name == "..")
            return row;
        long yearValue = time ? year_for(month, day, now) : std::atol(last.c_str());
        if (year && last.size() <= 2)  // two digits: 70-99 the last century
            yearValue += yearValue < 70 ? 2000 : 1900;
        uint64_t size = std::strtoull(words[m - 1].text.c_str(), nullptr, 10);
        std::string base = baseURL ? baseURL : "";
        // The base gets a slash only when it lacks one. It is already a URL, so it is escaped for
        // HTML but not percent-encoded again; a null base leaves just "/".
        if (base.empty() || base.back() != '/')
            base += '/';
        std::string link = Conn_EscapeHTML(base.c_str()) + escaped_href(name);
        std::string text = Conn_EscapeHTML(name.c_str()), dots = filler(name);
        char date[64];
        std::snprintf(date, sizeof date, "  [%02d.%02d.%04ld]", day, month, yearValue);
        if (directory) {
            row.html = "<IMG SRC=\"internal-gopher-menu\" WIDTH=\"13\" HEIGHT=\"17\" ALT=\"[DIR]\"> <A HREF=\"" +
                       link + "/\">" + text + "</A>" + dots + date + "\n";
            row.directory = true;
            return row;
        }
        uint64_t kb = kilobytes(size);
        char amount[48];
        if (kb >= MEGABYTE_FROM_KB)
            std::snprintf(amount, sizeof amount, " %5lluM\n", (unsigned long long)((kb + 1023) / 1024));
        else
            std::snprintf(amount, sizeof amount, " %5lluK\n", (unsigned long long)kb);
        row.html = std::string("<IMG SRC=\"internal-gopher-") + FileProto_IconOf(name.c_str()) +
                   "\" WIDTH=\"13\" HEIGHT=\"17\" ALT=\"[DIR]\"> <A HREF=\"" + link + "\">" + text + "</A>" + dots +
                   date + amount;
        row.size = size;
        return row;
    }
    // No word had the shape of a date around it: the empty row tells the caller to drop the line.
    return row;
}

}  // namespace

BOOL Ftp_IsEPLFLine(CONST_STRPTR line)
{
    return line && line[0] == '+' && std::strchr(line, '\t') ? TRUE : FALSE;
}

// EPLF is tested first because its marks are unmistakable; whatever else comes is tried as the
// Unix form, the only one that uses baseURL and now.
FtpListingRow Ftp_ListingRow(CONST_STRPTR line, CONST_STRPTR baseURL, int64_t now)
{
    if (!line)
        return {};
    if (Ftp_IsEPLFLine(line))
        return eplf_row(line);
    return unix_row(line, baseURL, now);
}

// Sets directory only once the closing quote is found, so a failed parse leaves the caller's
// string as it was.
BOOL Ftp_ParseDirectory(CONST_STRPTR reply, std::string &directory)
{
    CONST_STRPTR open = reply ? std::strchr(reply, '"') : nullptr;
    if (!open)
        return FALSE;
    std::string name;
    for (CONST_STRPTR p = open + 1; *p; p++) {
        if (*p != '"') {
            name += *p;
            continue;
        }
        // A quote not followed by another closes the name. Looking one ahead is within bounds, as
        // at worst p[1] is the terminating zero.
        if (p[1] != '"') {
            directory = name;
            return TRUE;
        }
        name += '"';  // a doubled quote stands for one
        p++;
    }
    return FALSE;
}

// Writes address and port only after all six numbers have passed, and either pointer may be null.
// Text behind the sixth number is not looked at, so a closing bracket is not required.
BOOL Ftp_ParsePassive(CONST_STRPTR reply, ULONG *address, LONG *port)
{
    if (!reply)
        return FALSE;
    CONST_STRPTR p = std::strchr(reply, '(');
    if (!p)
        p = std::strchr(reply, '=');
    if (!p)
        return FALSE;
    p++;
    long numbers[6];
    for (int i = 0; i < 6; i++) {
        while (*p == ' ')
            p++;
        // Demanding a digit here keeps strtol from taking a sign or finding nothing, so the values
        // cannot be negative and only the upper limit needs a test.
        if (*p < '0' || *p > '9')
            return FALSE;
        char *end = nullptr;
        numbers[i] = std::strtol(p, &end, 10);
        if (numbers[i] > 255)
            return FALSE;
        p = end;
        while (*p == ' ')
            p++;
        if (i < 5) {
            if (*p != ',')
                return FALSE;
            p++;
        }
    }
    // The first number becomes the highest byte: 10,0,0,7 gives 0x0A000007.
    if (address)
        *address = ULONG(numbers[0]) << 24 | ULONG(numbers[1]) << 16 | ULONG(numbers[2]) << 8 | ULONG(numbers[3]);
    // With 4 and 1 as the last two numbers the port is 4 * 256 + 1 = 1025; the limit of 255 on
    // each keeps it at 65535 or less.
    if (port)
        *port = LONG(numbers[4] * 256 + numbers[5]);
    return TRUE;
}
