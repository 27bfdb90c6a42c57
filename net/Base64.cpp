/*
 * Converts between bytes and padded Base64, three bytes to four characters at a time. Both
 * encoding functions share encode, which writes no zero byte and leaves the room to its caller,
 * while Base64_Decode checks each character through value_of as it goes.
 */
#include "net/Base64.h"

#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of an alphabet character, or -1.
int value_of(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Encodes length bytes into out (room for the groups), returns the length.
size_t encode(const unsigned char *in, size_t length, char *out)
{
    char *p = out;
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        // The first byte goes on top: "Man" is 0x4D616E, which splits into 19, 22, 5, 46 and gives
        // "TWFu".
        ULONG group = ULONG(in[i]) << 16 | ULONG(in[i + 1]) << 8 | in[i + 2];
        *p++ = kAlphabet[group >> 18];
        *p++ = kAlphabet[(group >> 12) & 63];
        *p++ = kAlphabet[(group >> 6) & 63];
        *p++ = kAlphabet[group & 63];
    }
    if (size_t rest = length - i) {
        // Missing bytes count as zero bits and their characters become "=": "M" gives "TQ==".
        ULONG group = ULONG(in[i]) << 16 | (rest == 2 ? ULONG(in[i + 1]) << 8 : 0);
        *p++ = kAlphabet[group >> 18];
        *p++ = kAlphabet[(group >> 12) & 63];
        *p++ = rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        *p++ = '=';
    }
    return size_t(p - out);
}

}  // namespace

char Base64_Char(ULONG value) { return kAlphabet[value & 63]; }

ULONG Base64_Encode(CONST_STRPTR text, STRPTR output)
{
    size_t length = text ? strlen(text) : 0;
    size_t written = encode(reinterpret_cast<const unsigned char *>(text ? text : ""), length, output);
    output[written] = 0;
    return ULONG(written);
}

std::string Base64_EncodeBytes(const void *bytes, size_t length)
{
    // Rounds up to whole groups: 33 bytes give 35 / 3 = 11 groups, 44 characters.
    std::string out((length + 2) / 3 * 4, '\0');
    if (length)
        encode(static_cast<const unsigned char *>(bytes), length, out.data());
    return out;
}

BOOL Base64_Decode(CONST_STRPTR text, std::string &out)
{
    out.clear();
    if (!text)
        return FALSE;
    size_t length = strlen(text);
    // Empty text passes this test and decodes to nothing with TRUE.
    if (length % 4 != 0)
        return FALSE;
    out.reserve(length / 4 * 3);
    for (size_t i = 0; i < length; i += 4) {
        const auto *g = reinterpret_cast<const unsigned char *>(text + i);
        bool last = i + 4 == length;
        // A "=" in third place counts as padding just when the fourth is "=" too; in "TQ=A" it is
        // looked up as a character and refused.
        int pad = (g[3] == '=') + (g[2] == '=' && g[3] == '=');
        if (pad && !last)
            return FALSE;
        int v[4];
        for (int k = 0; k < 4 - pad; k++) {
            v[k] = value_of(g[k]);
            if (v[k] < 0)
                return FALSE;
        }
        ULONG group = ULONG(v[0]) << 18 | ULONG(v[1]) << 12 | (pad < 2 ? ULONG(v[2]) << 6 : 0) |
                      (pad < 1 ? ULONG(v[3]) : 0);
        out += char(group >> 16);
        // Two padding characters leave one byte of the group, one leaves two.
        if (pad < 2)
            out += char(group >> 8);
        if (pad < 1)
            out += char(group);
    }
    return TRUE;
}
