/*
 * Reads and writes 16, 32 and 64 bit values highest byte first, whatever the machine's own byte
 * order. Single bytes are accessed, so p needs no alignment, but the full width must be there.
 */
#pragma once
// Records that go to files or the wire are big-endian, byte by byte.

#include <cstdint>

inline uint16_t BE_Read16(const void *p)
{
    auto b = static_cast<const uint8_t *>(p);
    return static_cast<uint16_t>(b[0] << 8 | b[1]);
}

inline uint32_t BE_Read32(const void *p)
{
    auto b = static_cast<const uint8_t *>(p);
    // Widened before the shift: as an int, a first byte of 0x80 or more would reach the sign bit.
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

inline uint64_t BE_Read64(const void *p)
{
    auto b = static_cast<const uint8_t *>(p);
    return uint64_t(BE_Read32(b)) << 32 | BE_Read32(b + 4);
}

inline void BE_Write16(void *p, uint16_t v)
{
    auto b = static_cast<uint8_t *>(p);
    b[0] = uint8_t(v >> 8);
    b[1] = uint8_t(v);
}

inline void BE_Write32(void *p, uint32_t v)
{
    auto b = static_cast<uint8_t *>(p);
    b[0] = uint8_t(v >> 24);
    b[1] = uint8_t(v >> 16);
    b[2] = uint8_t(v >> 8);
    b[3] = uint8_t(v);
}

inline void BE_Write64(void *p, uint64_t v)
{
    auto b = static_cast<uint8_t *>(p);
    BE_Write32(b, uint32_t(v >> 32));
    BE_Write32(b + 4, uint32_t(v));
}
