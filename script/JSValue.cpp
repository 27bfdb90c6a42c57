#include "script/JSValue.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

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


// The decimal digits of n at out, without a terminator; returns their count.
int decimal_text(uint64_t n, char *out)
{
    char reversed[20];
    int count = 0;
    do {
        reversed[count++] = char('0' + n % 10);
        n /= 10;
    } while (n);
    for (int i = 0; i < count; i++)
        out[i] = reversed[count - 1 - i];
    return count;
}

// Significant digits (no leading or trailing zeros) and the place of the
// decimal point after the first of them: the value is 0.digits x 10^point.
struct Digits {
    char digits[20];
    int count;
    int point;
};

// The decimal of the given digits reads back as value.
bool reads_back(const Digits &d, double value)
{
    char text[48];
    std::memcpy(text, d.digits, size_t(d.count));
    char *out = text + d.count;
    int power = d.point - d.count;
    *out++ = 'e';
    if (power < 0) {
        *out++ = '-';
        power = -power;
    }
    out[decimal_text(unsigned(power), out)] = 0;
    return std::strtod(text, nullptr) == value;
}

Digits digits_of(uint64_t mantissa, int point)
{
    Digits d;
    d.count = decimal_text(mantissa, d.digits);
    d.point = point + d.count;
    while (d.count > 1 && d.digits[d.count - 1] == '0')
        d.count--;
    return d;
}

// The value correctly rounded to the given number of significant digits
// (the C library prints exactly), as a whole mantissa and its power of ten.
uint64_t printed(double value, int precision, int *power)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.*e", precision - 1, value);
    uint64_t mantissa = 0;
    const char *p = text;
    for (; *p && *p != 'e'; p++)  // the decimal point is the locale's
        if (is_digit(*p))
            mantissa = mantissa * 10 + uint64_t(*p - '0');
    *power = std::atoi(p + 1) - (precision - 1);
    return mantissa;
}

// The value's 18 correctly rounded digits, printed once: shorter roundings
// come from them, unless what they drop is exactly one half (the digits
// past the 18th decide that case, so it is printed again).
struct Rounder {
    double value;
    uint64_t digits18;
    int power18;

    explicit Rounder(double v) : value(v) { digits18 = printed(v, 18, &power18); }

    uint64_t rounded(int precision, int *power) const
    {
        uint64_t unit = 1;
        for (int i = precision; i < 18; i++)
            unit *= 10;
        uint64_t mantissa = digits18 / unit, rest = digits18 % unit;
        if (rest == unit / 2)
            return printed(value, precision, power);
        *power = power18 + (18 - precision);
        return mantissa + (rest > unit / 2);
    }
};

// The decimal with the fewest digits that reads back as value (positive,
// finite), the nearest of them when there are several (ECMA-262 9.8.1).
Digits shortest_digits(double value)
{
    if (value < 9007199254740992.0 && value == std::trunc(value))
        return digits_of(uint64_t(value), 0);  // whole numbers are exact
    // A decimal of up to 15 digits reads back as itself from a normal
    // double rounded to 15 digits, so one try finds any such shortest
    // form; below that range every length is tried.
    bool normal = value >= std::numeric_limits<double>::min();
    Rounder rounder(value);
    for (int precision = normal ? 15 : 1; precision <= 17; precision++) {
        int power;
        uint64_t mantissa = rounder.rounded(precision, &power);
        Digits d = digits_of(mantissa, power);
        if (precision == 17 || reads_back(d, value))
            return d;
        // Where the doubles' spacing changes (at a power of two) the nearest
        // decimal can miss while its neighbour above or below reads back.
        if (precision > 15 || !normal) {
            Digits up = digits_of(mantissa + 1, power);
            if (reads_back(up, value))
                return up;
            Digits down = digits_of(mantissa - 1, power);
            if (reads_back(down, value))
                return down;
        }
    }
    return {};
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
    char *out = buffer;
    if (value < 0) {
        *out++ = '-';
        value = -value;
    }
    // The shortest digits that read back to the same double, placed as
    // ECMA-262 9.8.1 places them.
    Digits d = shortest_digits(value);
    const char *mantissa = d.digits;
    int k = d.count, n = d.point;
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
        *out++ = 'e';
        *out++ = n - 1 < 0 ? '-' : '+';
        out += decimal_text(unsigned(n - 1 < 0 ? 1 - n : n - 1), out);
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
    // Handed to the C library's correctly rounded reader as digits and a
    // power of ten, without a decimal point, so the locale cannot change it.
    char small[128];
    std::string large;
    char *out = small;
    if (length + 16 > sizeof small) {
        large.resize(length + 16);
        out = large.data();
    }
    char *digits = out;
    long power = 0;
    size_t i = 0;
    bool fraction = false;
    for (; i < length && text[i] != 'e' && text[i] != 'E'; i++) {
        if (text[i] == '.') {
            fraction = true;
        } else if (out != digits || text[i] != '0') {  // leading zeros left out
            *out++ = text[i];
            power -= fraction;
        } else {
            power -= fraction;
        }
    }
    if (out == digits)
        return 0;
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
    *out++ = 'e';
    if (power < 0) {
        *out++ = '-';
        power = -power;
    }
    out += decimal_text(unsigned(power), out);
    *out = 0;
    return std::strtod(digits, nullptr);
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
