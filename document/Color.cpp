/*
 * Turns colour text into 0xRRGGBB by two separate routes. HTML attribute text is hashed and
 * searched for in the sorted name table, and falls back to lenient hex digits when no row matches.
 * Pen specifications either go through MUI and the screen's colour map or are read as three 32-bit
 * hex components.
 */
#include "document/Color.h"

#include <algorithm>

#include "document/ColorNameTable.h"
#include "platform/graphics/ColorMap.h"
#include "platform/intuition/Screen.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIPen.h"

namespace {

bool is_space(UBYTE c) { return c == ' ' || (c >= 9 && c <= 13); }

int hex_value(UBYTE c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Row of hash in the table, or -1.
LONG find_row(ULONG hash)
{
    const ULONG *end = ColorNameTable_Hashes + COLORNAMETABLE_ROWS;
    const ULONG *row = std::lower_bound(ColorNameTable_Hashes, end, hash);
    // The binary search relies on the ascending hashes; the index found also selects the colour,
    // three bytes per row.
    return row != end && *row == hash ? static_cast<LONG>(row - ColorNameTable_Hashes) : -1;
}

// A hexadecimal number at *p, saturating at 32 bits; *p moves behind it.
ULONG read_component(const UBYTE **p)
{
    uint64_t value = 0;
    for (; hex_value(**p) >= 0; ++*p) {
        value = value * 16 + static_cast<uint64_t>(hex_value(**p));
        // Clamping at each digit keeps the next multiplication within 64 bits, so "123456789" ends
        // as 0xFFFFFFFF while the remaining digits are still consumed.
        if (value > 0xFFFFFFFFu)
            value = 0xFFFFFFFFu;
    }
    return static_cast<ULONG>(value);
}

}  // namespace

ULONG Color_HashName(CONST_STRPTR text)
{
    ULONG hash = 0;
    if (!text)
        return hash;
    for (const UBYTE *p = reinterpret_cast<const UBYTE *>(text); *p; ++p) {
        if (is_space(*p))
            continue;
        ULONG c = *p;
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        // "Red" gives 114, then 8423, then 614979 (0x00096243), the row that holds 255, 0, 0.
        hash = hash * 73 + c;
    }
    return hash;
}

BOOL Color_LookupName(CONST_STRPTR text, UBYTE *red, UBYTE *green, UBYTE *blue)
{
    LONG row = find_row(Color_HashName(text));
    if (row < 0)
        return FALSE;
    if (red)
        *red = ColorNameTable_RGB[row * 3];
    if (green)
        *green = ColorNameTable_RGB[row * 3 + 1];
    if (blue)
        *blue = ColorNameTable_RGB[row * 3 + 2];
    return TRUE;
}

ULONG Color_Parse(CONST_STRPTR text)
{
    if (!text)
        return 0;
    // Left unset because they are read only after a successful lookup, which fills all three.
    UBYTE red, green, blue;
    if (Color_LookupName(text, &red, &green, &blue))
        return static_cast<ULONG>(red) << 16 | static_cast<ULONG>(green) << 8 | blue;

    const UBYTE *p = reinterpret_cast<const UBYTE *>(text);
    while (*p == '#')
        ++p;
    ULONG colour = 0;
    for (int i = 0; i < 6; ++i) {
        int digit = *p ? hex_value(*p) : 0;
        colour = colour << 4 | static_cast<ULONG>(digit < 0 ? 0 : digit);
        // Staying on the terminator pads short text with zeros instead of reading past its end.
        if (*p)
            ++p;
    }
    return colour;
}

ULONG Color_ParsePenSpec(APTR object, CONST_STRPTR spec)
{
    if (!spec)
        return 0;
    const UBYTE *p = reinterpret_cast<const UBYTE *>(spec);
    if (*p == 's' || *p == 'm' || *p == 'p') {
        // The pen's colour as the object's screen shows it.
        if (!object)
            return 0;
        MUI_RenderInfo *mri = muiRenderInfo(static_cast<Object *>(object));
        LONG pen = MUI_ObtainPen(mri, spec, 0);
        if (pen < 0)
            return 0;
        ULONG rgb[3] = {0, 0, 0};
        GetRGB32(mri->mri_Screen->ViewPort.ColorMap, pen, 1, rgb);
        // The pen is held until its colour has been read, since a released pen may be given
        // another colour.
        MUI_ReleasePen(mri, pen);
        return (rgb[0] >> 24) << 16 | (rgb[1] >> 24) << 8 | rgb[2] >> 24;
    }
    if (*p == 'r')
        ++p;
    ULONG components[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        components[i] = read_component(&p);
        if (i < 2) {
            // Components not reached stay 0, so "rFF000000" gives 0xFF0000.
            if (!*p)
                break;
            ++p;  // the separator
        }
    }
    // Components are not scaled by length: "FF" is 0x000000FF, whose top byte is 0.
    return (components[0] >> 24) << 16 | (components[1] >> 24) << 8 | components[2] >> 24;
}
