/*
 * Turns a format and an array of argument words into text. One pass over the format copies plain
 * runs and, at a percent sign, reads flags, width, precision and size, then takes the next word if
 * the conversion needs one. Numbers are built right to left in a small stack buffer and padded
 * into the output string. The buffer and file variants format into a temporary string first, then
 * copy or write it, so no state outlives a call.
 */
#include "platform/dos/VFPrintf.h"

#include <cstring>

#include "platform/dos/File.h"

namespace {

void pad(std::string &out, size_t count, char c)
{
    out.append(count, c);
}

// A text longer than width is kept whole. Zero fill goes between the sign and the digits: "-42" in
// width 6 becomes "-00042".
void put_field(std::string &out, const char *text, size_t length, size_t width, bool left, char fill)
{
    if (length >= width) {
        out.append(text, length);
        return;
    }
    if (left) {
        out.append(text, length);
        pad(out, width - length, ' ');
    } else if (fill == '0' && length > 0 && text[0] == '-') {
        out += '-';
        pad(out, width - length, '0');
        out.append(text + 1, length - 1);
    } else {
        pad(out, width - length, fill);
        out.append(text, length);
    }
}

// Writes the digits backwards, the last one just before end, and returns their count, so the text
// starts at end - n. The loop body runs once even for 0, which gives "0".
size_t format_unsigned(char *end, uint64_t value, unsigned base, bool upper)
{
    const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    size_t n = 0;
    do {
        *--end = digits[value % base];
        value /= base;
        ++n;
    } while (value);
    return n;
}

}  // namespace

LONG Dos_VFormat(std::string &out, CONST_STRPTR format, const IPTR *argv)
{
    size_t start = out.size();
    size_t arg = 0;
    // Without an array each word reads as 0, so %s prints nothing and %d prints 0. Otherwise the
    // array must hold a word for each conversion that takes one.
    auto next = [&]() -> IPTR { return argv ? argv[arg++] : 0; };
    for (const char *p = format; p && *p; ++p) {
        if (*p != '%') {
            const char *run = strchr(p, '%');
            size_t n = run ? static_cast<size_t>(run - p) : strlen(p);
            out.append(p, n);
            // One less than the run, because the loop's own ++p still follows.
            p += n - 1;
            continue;
        }
        const char *spec = p++;
        if (*p == '%') {
            out += '%';
            continue;
        }
        bool left = false;
        char fill = ' ';
        for (; *p == '-' || *p == '0'; ++p) {
            if (*p == '-')
                left = true;
            else
                fill = '0';
        }
        // Left alignment wins over zero fill, in whichever order the two flags came.
        if (left)
            fill = ' ';
        size_t width = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            width = width * 10 + static_cast<size_t>(*p - '0');
        bool has_precision = false;
        size_t precision = 0;
        if (*p == '.') {
            has_precision = true;
            for (++p; *p >= '0' && *p <= '9'; ++p)
                precision = precision * 10 + static_cast<size_t>(*p - '0');
        }
        bool is_long = false;
        if (*p == 'l') {
            is_long = true;
            ++p;
        }
        // Room for 64 digits, where the precision loops stop, and a sign.
        char digits[72];
        char *end = digits + sizeof digits;
        switch (*p) {
        case 's': {
            const char *text = reinterpret_cast<const char *>(next());
            if (!text)
                text = "";
            // With a precision, at most that many bytes are read, so the text then needs no ending
            // zero within them.
            size_t length = has_precision ? strnlen(text, precision) : strlen(text);
            put_field(out, text, length, width, left, ' ');
            break;
        }
        case 'c': {
            char c = static_cast<char>(next());
            put_field(out, &c, 1, width, left, ' ');
            break;
        }
        case 'd':
        case 'i': {
            IPTR word = next();
            int64_t value = is_long ? static_cast<int64_t>(static_cast<SIPTR>(word))
                                    : static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(word)));
            // Negated as unsigned, because the smallest int64_t has no positive counterpart and
            // negating it signed would overflow.
            uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
            size_t n = format_unsigned(end, magnitude, 10, false);
            while (has_precision && n < precision && n < 64) {
                *(end - n - 1) = '0';
                ++n;
            }
            if (value < 0) {
                *(end - n - 1) = '-';
                ++n;
            }
            // A precision switches zero fill off: 7 with "%08.3ld" gives five blanks and "007".
            put_field(out, end - n, n, width, left, has_precision ? ' ' : fill);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            IPTR word = next();
            uint64_t value = is_long ? static_cast<uint64_t>(word) : static_cast<uint64_t>(static_cast<uint32_t>(word));
            size_t n = format_unsigned(end, value, *p == 'u' ? 10 : 16, *p == 'X');
            while (has_precision && n < precision && n < 64) {
                *(end - n - 1) = '0';
                ++n;
            }
            put_field(out, end - n, n, width, left, has_precision ? ' ' : fill);
            break;
        }
        // The format ended inside a conversion. Stepping back lets the loop's ++p land on the
        // ending zero again instead of passing it.
        case 0:
            out.append(spec, static_cast<size_t>(p - spec));
            --p;
            break;
        // No argument word is taken, so later conversions keep theirs.
        default:
            // Unknown conversions are written as they stand.
            out.append(spec, static_cast<size_t>(p - spec) + 1);
            break;
        }
    }
    return static_cast<LONG>(out.size() - start);
}

LONG Dos_VSNFormat(STRPTR buffer, ULONG size, CONST_STRPTR format, const IPTR *argv)
{
    std::string text;
    LONG length = Dos_VFormat(text, format, argv);
    if (buffer && size > 0) {
        // Ten characters into a size of 8 store seven and the zero, while the return value is
        // still 10.
        size_t n = text.size() < size - 1 ? text.size() : size - 1;
        memcpy(buffer, text.data(), n);
        buffer[n] = 0;
    }
    return length;
}

LONG VFPrintf(BPTR file, CONST_STRPTR format, const IPTR *argv)
{
    std::string text;
    Dos_VFormat(text, format, argv);
    if (text.empty())
        return 0;
    return Write(file, text.data(), static_cast<LONG>(text.size()));
}
