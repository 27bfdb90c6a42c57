/*
 * Converts text byte by byte for the script engine's escape, unescape and parseInt, keeping no
 * state between calls. One digit reader serves both unescaping, through a fixed-width hex helper,
 * and number parsing, where each caller compares the digit with its own radix. Malformed input
 * raises no error: a bad escape is copied through, and a number without digits gives NaN.
 */
#include "script/JSGlobal.h"

#include <cmath>
#include <limits>

namespace {

// The value of count hex digits at text, or -1 when one is not a hex digit.
long hex_value(std::string_view text, size_t at, size_t count)
{
    if (at + count > text.size())
        return -1;
    long value = 0;
    for (size_t i = 0; i < count; i++) {
        int d = JSGlobal_DigitValue(text[at + i]);
        if (d >= 16)
            return -1;
        value = value * 16 + d;
    }
    return value;
}

bool kept_by_escape(unsigned char c)
{
    // The percent sign is not in this set, so it becomes %25 and unescaping restores the original
    // text.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '@' || c == '*' ||
           c == '_' || c == '+' || c == '-' || c == '.' || c == '/';
}

// ECMA-262 white space and line ends, with the no-break space of Latin-1.
bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\xa0';
}

}  // namespace

int JSGlobal_DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // Above the largest radix, 36, so a caller's single d >= radix test also rejects non-digits.
    return 99;
}

std::string JSGlobal_Escape(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Unsigned, so that bytes from 0x80 up give table indexes 0 to 15: 0xE9 becomes %E9.
        auto c = static_cast<unsigned char>(ch);
        if (kept_by_escape(c)) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string JSGlobal_Unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '%') {
            long code;
            // If the four digits are missing, the two-digit test below fails on the u as well, and
            // the % is copied alone.
            if (i + 1 < text.size() && text[i + 1] == 'u' && (code = hex_value(text, i + 2, 4)) >= 0) {
                out += code > 255 ? '?' : char(code);
                // With the loop's own step this passes all six characters: %u0041 gives A.
                i += 5;
                continue;
            }
            if ((code = hex_value(text, i + 1, 2)) >= 0) {
                out += char(code);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

double JSGlobal_ParseInt(std::string_view text, LONG radix)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    size_t i = 0;
    while (i < text.size() && is_blank(text[i]))
        i++;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (radix != 0 && (radix < 2 || radix > 36))
        return nan;
    bool prefixed = i + 1 < text.size() && text[i] == '0' && (text[i + 1] | 0x20) == 'x';
    if (radix == 0)
        radix = prefixed ? 16 : 10;
    if (radix == 16 && prefixed)
        i += 2;
    double value = 0;
    // Taken after the prefix, so a bare "0x" counts as having no digits.
    size_t start = i;
    for (; i < text.size(); i++) {
        int d = JSGlobal_DigitValue(text[i]);
        if (d >= radix)
            break;
        // In radix 10, "12px" gives 1, then 12, and stops at p (25).
        value = value * radix + d;
    }
    if (i == start)
        return nan;
    return negative ? -value : value;
}
