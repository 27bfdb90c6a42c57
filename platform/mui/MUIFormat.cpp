/*
 * Expands a printf-like format into a buffer of fixed size, taking arguments from an array of IPTR
 * words. MUI_FormatText reads one conversion at a time into a Spec and hands the value to
 * put_number or put_text, which pad it. Characters reach the buffer through Output, which drops
 * what does not fit but goes on counting, so the result is the full length the text needs.
 */
#include "platform/mui/MUIFormat.h"

#include <cstring>

namespace {

struct Output {
    STRPTR buffer;
    ULONG size;
    ULONG length;

    void put(char c)
    {
        // The + 1 keeps the last byte for the terminator: with size 4, three characters are
        // stored. With size 0 the buffer is not touched, so it may be NULL.
        if (size && length + 1 < size)
            buffer[length] = c;
        ++length;
    }
    void put_repeated(char c, LONG count)
    {
        for (LONG i = 0; i < count; ++i)
            put(c);
    }
};

struct Spec {
    bool left = false;
    bool zero = false;
    bool plus = false;
    bool space = false;
    LONG width = 0;
    // Negative means none given; 0 is a real precision.
    LONG precision = -1;
    bool wide = false;  // "ll"
};

// Writes digits (and sign) padded to the spec.
void put_number(Output &out, const Spec &spec, unsigned long long magnitude, bool negative, unsigned base, bool upper)
{
    // Filled lowest digit first and read backwards below. A 64-bit value has at most 20 decimal
    // digits, so 24 are enough for the bases used, 10 and 16.
    char digits[24];
    int count = 0;
    const char *set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    do {
        digits[count++] = set[magnitude % base];
        magnitude /= base;
    } while (magnitude);
    // As in C, zero printed with precision 0 has no digits.
    if (spec.precision == 0 && count == 1 && digits[0] == '0')
        count = 0;
    char sign = negative ? '-' : spec.plus ? '+' : spec.space ? ' ' : 0;
    LONG zeros = spec.precision > count ? spec.precision - count : 0;
    LONG body = count + zeros + (sign ? 1 : 0);
    LONG pad = spec.width > body ? spec.width - body : 0;
    // Padding turns into zeros after the sign: -42 with %05d has a body of 3 and a pad of 2,
    // giving -0042. A minus flag or a precision turns this off.
    if (spec.zero && !spec.left && spec.precision < 0) {
        zeros += pad;
        pad = 0;
    }
    if (!spec.left)
        out.put_repeated(' ', pad);
    if (sign)
        out.put(sign);
    out.put_repeated('0', zeros);
    while (count)
        out.put(digits[--count]);
    if (spec.left)
        out.put_repeated(' ', pad);
}

void put_text(Output &out, const Spec &spec, CONST_STRPTR text)
{
    if (!text)
        text = "";
    size_t length = std::strlen(text);
    if (spec.precision >= 0 && length > static_cast<size_t>(spec.precision))
        length = static_cast<size_t>(spec.precision);
    LONG pad = spec.width > static_cast<LONG>(length) ? spec.width - static_cast<LONG>(length) : 0;
    if (!spec.left)
        out.put_repeated(' ', pad);
    for (size_t i = 0; i < length; ++i)
        out.put(text[i]);
    if (spec.left)
        out.put_repeated(' ', pad);
}

}  // namespace

extern "C" {

ULONG MUI_FormatText(STRPTR buffer, ULONG size, CONST_STRPTR format, const IPTR *args)
{
    Output out{buffer, size, 0};
    size_t next = 0;
    // A value takes one whole word, in the order width star, precision star, value. Without args
    // they read as 0.
    auto word = [&]() -> IPTR { return args ? args[next++] : 0; };
    for (CONST_STRPTR p = format ? format : ""; *p; ++p) {
        if (*p != '%') {
            out.put(*p);
            continue;
        }
        CONST_STRPTR start = p++;
        Spec spec;
        for (;; ++p) {
            if (*p == '-') spec.left = true;
            else if (*p == '0') spec.zero = true;
            else if (*p == '+') spec.plus = true;
            else if (*p == ' ') spec.space = true;
            else break;
        }
        if (*p == '*') {
            spec.width = static_cast<LONG>(word());
            // A negative width from an argument means left alignment, as in C.
            if (spec.width < 0) {
                spec.left = true;
                spec.width = -spec.width;
            }
            ++p;
        }
        while (*p >= '0' && *p <= '9')
            spec.width = spec.width * 10 + (*p++ - '0');
        if (*p == '.') {
            ++p;
            spec.precision = 0;
            if (*p == '*') {
                spec.precision = static_cast<LONG>(word());
                ++p;
            }
            while (*p >= '0' && *p <= '9')
                spec.precision = spec.precision * 10 + (*p++ - '0');
        }
        int longs = 0;
        while (*p == 'l' || *p == 'h') {
            if (*p == 'l')
                ++longs;
            ++p;
        }
        // A single l, or an h, changes nothing: the integer conversions cut the value to a LONG or
        // ULONG unless two l's are given.
        spec.wide = longs >= 2;
        switch (*p) {
        case 'd':
        case 'i': {
            IPTR value = word();
            long long number = spec.wide ? static_cast<long long>(value) : static_cast<LONG>(value);
            // Negated as unsigned, because the most negative long long has no positive
            // counterpart.
            unsigned long long magnitude = number < 0 ? 0ull - static_cast<unsigned long long>(number) : number;
            put_number(out, spec, magnitude, number < 0, 10, false);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            IPTR value = word();
            unsigned long long number = spec.wide ? value : static_cast<ULONG>(value);
            put_number(out, spec, number, false, *p == 'u' ? 10 : 16, *p == 'X');
            break;
        }
        case 'p': put_number(out, spec, word(), false, 16, false); break;
        case 'c': {
            char text[2] = {static_cast<char>(word()), 0};
            put_text(out, spec, text);
            break;
        }
        case 's': put_text(out, spec, reinterpret_cast<CONST_STRPTR>(word())); break;
        case '%': out.put('%'); break;
        default:
            // Not a conversion: keep the text as it stands.
            for (CONST_STRPTR q = start; q <= p && *q; ++q)
                out.put(*q);
            // Steps back so that the loop's ++p lands on the terminator and not beyond it, as for
            // a format ending in a lone percent sign.
            if (!*p)
                --p;
            break;
        }
    }
    // Ends the text where it stops or, if it was cut, in the last byte: length 10 with size 4 puts
    // the zero at index 3.
    if (size)
        buffer[out.length < size ? out.length : size - 1] = 0;
    return out.length;
}

}  // extern "C"
