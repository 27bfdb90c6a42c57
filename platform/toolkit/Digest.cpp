// MD5 of our own: the disk cache names every entry by it, and starting the
// crypto library for it alone would make 1.3 MB of that library resident
// in a program that loads pages over plain http.

#include "platform/toolkit/Digest.h"

#include <cstdint>
#include <cstring>

namespace {

struct Md5 {
    uint32_t state[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
};

constexpr uint32_t sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr int shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

uint32_t rotate(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// One 64-byte block; the words are little-endian.
void block(Md5 &md, const UBYTE *bytes)
{
    uint32_t w[16];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 | uint32_t(bytes[4 * i + 2]) << 16 |
               uint32_t(bytes[4 * i + 3]) << 24;
    uint32_t a = md.state[0], b = md.state[1], c = md.state[2], d = md.state[3];
    for (int i = 0; i < 64; ++i) {
        int round = i / 16;
        uint32_t f;
        int g;
        switch (round) {
        case 0: f = (b & c) | (~b & d), g = i; break;
        case 1: f = (d & b) | (~d & c), g = (5 * i + 1) % 16; break;
        case 2: f = b ^ c ^ d, g = (3 * i + 5) % 16; break;
        default: f = c ^ (b | ~d), g = (7 * i) % 16; break;
        }
        uint32_t next = b + rotate(a + f + sines[i] + w[g], shifts[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    md.state[0] += a;
    md.state[1] += b;
    md.state[2] += c;
    md.state[3] += d;
}

}  // namespace

LONG Digest_Compute(CONST_APTR buffer, size_t length, UBYTE *result)
{
    if (!result || (!buffer && length))
        return 0;
    Md5 md;
    auto *bytes = static_cast<const UBYTE *>(buffer);
    size_t whole = length - length % 64;
    for (size_t at = 0; at < whole; at += 64)
        block(md, bytes + at);
    // The rest, the 0x80 marker, zeros and the length in bits (little-endian)
    // fill one or two last blocks.
    UBYTE tail[128] = {};
    size_t rest = length - whole;
    if (rest)
        std::memcpy(tail, bytes + whole, rest);
    tail[rest] = 0x80;
    size_t tailSize = rest < 56 ? 64 : 128;
    uint64_t bits = uint64_t(length) * 8;
    for (int i = 0; i < 8; ++i)
        tail[tailSize - 8 + i] = UBYTE(bits >> (8 * i));
    for (size_t at = 0; at < tailSize; at += 64)
        block(md, tail + at);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            result[4 * i + j] = UBYTE(md.state[i] >> (8 * j));
    return 1;
}
