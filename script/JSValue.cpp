#include "script/JSValue.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "script/JSGlobal.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// White space and line ends, with the no-break space of Latin-1.
bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\xa0';
}

// Length of the decimal literal at text (no sign): digits, fraction,
// exponent; 0 when there are no mantissa digits.
size_t decimal_length(const char *text, size_t length)
{
    size_t n = 0, digits = 0;
    while (n < length && is_digit(text[n]))
        n++, digits++;
    if (n < length && text[n] == '.') {
        size_t m = n + 1;
        while (m < length && is_digit(text[m]))
            m++, digits++;
        if (digits)
            n = m;
    }
    if (!digits)
        return 0;
    if (n < length && (text[n] == 'e' || text[n] == 'E')) {
        size_t m = n + 1;
        if (m < length && (text[m] == '+' || text[m] == '-'))
            m++;
        if (m < length && is_digit(text[m])) {
            while (m < length && is_digit(text[m]))
                m++;
            n = m;
        }
    }
    return n;
}

}  // namespace

size_t JSValue_NumberText(double value, char *buffer)
{
    if (std::isnan(value)) {
        std::memcpy(buffer, "NaN", 4);
        return 3;
    }
    if (std::isinf(value)) {
        const char *text = value < 0 ? "-Infinity" : "Infinity";
        size_t n = std::strlen(text);
        std::memcpy(buffer, text, n + 1);
        return n;
    }
    if (value == 0) {  // minus zero prints as 0 too
        std::memcpy(buffer, "0", 2);
        return 1;
    }
    // The shortest digits that read back to the same double, placed as
    // ECMA-262 9.8.1 places them (C locale whatever the program's locale).
    char digits[JSVALUE_NUMBERTEXT];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific);
    if (ec != std::errc()) {
        buffer[0] = 0;
        return 0;
    }
    *end = 0;
    // digits holds [-]d[.ddd]e[+-]xx: gather the digits and the exponent.
    const char *p = digits;
    char *out = buffer;
    if (*p == '-')
        *out++ = *p++;
    char mantissa[20];
    int k = 0;
    for (; *p && *p != 'e'; p++)
        if (*p != '.')
            mantissa[k++] = *p;
    int n = std::atoi(p + 1) + 1;  // the decimal point's place after the first digit
    if (k <= n && n <= 21) {
        std::memcpy(out, mantissa, size_t(k));
        out += k;
        for (int i = k; i < n; i++)
            *out++ = '0';
    } else if (0 < n && n <= 21) {
        std::memcpy(out, mantissa, size_t(n));
        out += n;
        *out++ = '.';
        std::memcpy(out, mantissa + n, size_t(k - n));
        out += k - n;
    } else if (-6 < n && n <= 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = n; i < 0; i++)
            *out++ = '0';
        std::memcpy(out, mantissa, size_t(k));
        out += k;
    } else {
        *out++ = mantissa[0];
        if (k > 1) {
            *out++ = '.';
            std::memcpy(out, mantissa + 1, size_t(k - 1));
            out += k - 1;
        }
        out += std::snprintf(out, 8, "e%+d", n - 1);
    }
    *out = 0;
    return size_t(out - buffer);
}

void JSValue_FixInfinityText(char *text)
{
    const char *p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if ((p[0] | 0x20) == 'i' && (p[1] | 0x20) == 'n' && (p[2] | 0x20) == 'f')
        std::strcpy(text, negative ? "-Infinity" : "Infinity");
    else if ((p[0] | 0x20) == 'n' && (p[1] | 0x20) == 'a' && (p[2] | 0x20) == 'n')
        std::strcpy(text, "NaN");
}

double JSValue_DecimalValue(const char *text, size_t length)
{
    double value = 0;
    auto [end, ec] = std::from_chars(text, text + length, value, std::chars_format::general);
    (void)end;
    if (ec != std::errc::result_out_of_range)
        return value;
    // Out of range: the power of ten of the first significant digit tells
    // overflow from underflow.
    long int_digits = 0, index = 0, first = -1;
    size_t i = 0;
    bool fraction = false;
    for (; i < length && text[i] != 'e' && text[i] != 'E'; i++) {
        if (text[i] == '.') {
            fraction = true;
            continue;
        }
        if (!fraction)
            int_digits++;
        if (first < 0 && text[i] != '0')
            first = index;
        index++;
    }
    if (first < 0)
        return 0;
    long power = int_digits - 1 - first;
    if (i < length) {
        i++;
        bool negative = i < length && text[i] == '-';
        if (i < length && (text[i] == '+' || text[i] == '-'))
            i++;
        long e = 0;
        for (; i < length && e < 1000000; i++)
            e = e * 10 + (text[i] - '0');
        power += negative ? -e : e;
    }
    return power > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

size_t JSValue_ScanNumber(const char *text, size_t length, double *value)
{
    size_t n = 0;
    while (n < length && is_space(text[n]))
        n++;
    bool negative = false;
    if (n < length && (text[n] == '+' || text[n] == '-'))
        negative = text[n++] == '-';
    if (length - n >= 8 && std::memcmp(text + n, "Infinity", 8) == 0) {
        *value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return n + 8;
    }
    size_t d = decimal_length(text + n, length - n);
    if (!d) {
        *value = 0;
        return 0;
    }
    double v = JSValue_DecimalValue(text + n, d);
    *value = negative ? -v : v;
    return n + d;
}

double JSValue_TextToNumber(const char *text, size_t length)
{
    // White space around the number does not count (ECMA-262 9.3.1); a text
    // of nothing else is 0.
    while (length && is_space(text[length - 1]))
        length--;
    size_t begin = 0;
    while (begin < length && is_space(text[begin]))
        begin++;
    text += begin;
    length -= begin;
    if (length == 0)
        return 0;
    if (length > 2 && text[0] == '0' && (text[1] | 0x20) == 'x') {
        double value = 0;
        for (size_t i = 2; i < length; i++) {
            int d = JSGlobal_DigitValue(text[i]);
            if (d >= 16)
                return std::numeric_limits<double>::quiet_NaN();
            value = value * 16 + d;
        }
        return value;
    }
    double value;
    size_t used = JSValue_ScanNumber(text, length, &value);
    if (used == 0 || used != length)
        return std::numeric_limits<double>::quiet_NaN();
    return value;
}
