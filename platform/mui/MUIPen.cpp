// Pens by specification text.

#include "platform/mui/MUIPen.h"

#include <cstdio>

#include "platform/graphics/ColorMap.h"
#include "platform/intuition/Screen.h"

namespace {

// A number in the base; FALSE when there are no digits or garbage follows
// where end must be.
bool read_number(const char *&p, int base, ULONG *out)
{
    ULONG value = 0;
    int digits = 0;
    for (;; ++p, ++digits) {
        int d;
        char c = *p;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        if (digits >= 10)
            return false;
        value = value * static_cast<ULONG>(base) + static_cast<ULONG>(d);
    }
    *out = value;
    // The absence of digits fails here, but a stray character after them does not. p is left on
    // the first character that is no digit, and the callers check for a comma or the end
    // themselves.
    return digits > 0;
}

bool read_rgb(const char *p, ULONG rgb[3])
{
    // Components are taken as written, not widened: "ff,0,10" gives 0xFF, 0 and 0x10. The third
    // one must be followed by the end of the text.
    for (int i = 0; i < 3; ++i) {
        if (!read_number(p, 16, &rgb[i]))
            return false;
        if (i < 2 && *p++ != ',')
            return false;
    }
    return *p == '\0';
}

// Widens a byte to a 32-bit component.
ULONG wide(ULONG byte) { return byte * 0x01010101u; }

}  // namespace

extern "C" {

LONG MUI_ObtainPen(MUI_RenderInfo *mri, CONST_STRPTR spec, ULONG flags)
{
    (void)flags;
    if (!mri || !mri->mri_Screen || !spec)
        return -1;
    ColorMap *cm = mri->mri_Screen->ViewPort.ColorMap;
    // For an empty spec, p points past the terminator, but the switch then takes its default and p
    // is never read.
    const char *p = spec + 1;
    ULONG n = 0;
    switch (spec[0]) {
    case 'r': {
        ULONG rgb[3];
        if (!cm || !read_rgb(p, rgb))
            return -1;
        return ObtainBestPen(cm, rgb[0], rgb[1], rgb[2]);
    }
    case 's':
        if (!read_number(p, 10, &n) || *p || n > 7)
            return -1;
        break;
    case 'm':
        if (!read_number(p, 10, &n) || *p || n >= MPEN_COUNT)
            return -1;
        // The toolkit index is replaced by the palette pen it stands for, so the check against the
        // colour map below applies to that pen.
        n = static_cast<ULONG>((mri->mri_Pens ? mri->mri_Pens : MUI_DefaultPens())[n]);
        break;
    case 'p':
        if (!read_number(p, 10, &n) || *p)
            return -1;
        break;
    default: return -1;
    }
    if (!cm || n >= cm->Count)
        return -1;
    // A share of a pen of the same colour, so every answer is released alike
    // and nobody else's pen loses a count.
    ULONG rgb[3];
    // The colour is matched afresh, so the pen answered need not have the number n.
    GetRGB32(cm, static_cast<LONG>(n), 1, rgb);
    return ObtainBestPen(cm, rgb[0], rgb[1], rgb[2]);
}

void MUI_ReleasePen(MUI_RenderInfo *mri, LONG pen)
{
    if (!mri || !mri->mri_Screen || pen < 0)
        return;
    if (ColorMap *cm = mri->mri_Screen->ViewPort.ColorMap)
        ReleasePen(cm, pen);
}

BOOL MUI_PenSpecColor(CONST_STRPTR spec, ULONG *rgb)
{
    if (!spec || !rgb)
        return FALSE;
    const char *p = spec + 1;
    ULONG n = 0;
    switch (spec[0]) {
    case 'r': {
        ULONG c[3];
        if (!read_rgb(p, c))
            return FALSE;
        *rgb = Graphics_RGB32(c[0], c[1], c[2]);
        return TRUE;
    }
    case 's':
    case 'p':
        // Only "s" has a fixed upper bound. There is no screen here, so a "p" number is not
        // compared with a colour map's size.
        if (!read_number(p, 10, &n) || *p || (spec[0] == 's' && n > 7))
            return FALSE;
        *rgb = Graphics_PenColor(static_cast<LONG>(n));
        return TRUE;
    case 'm':
        if (!read_number(p, 10, &n) || *p || n >= MPEN_COUNT)
            return FALSE;
        *rgb = Graphics_PenColor(MUI_DefaultPens()[n]);
        return TRUE;
    default: return FALSE;
    }
}

void MUI_PenSpecFromColor(ULONG rgb, STRPTR buffer)
{
    // Each byte is repeated four times: 0x123456 becomes "r12121212,34343434,56565656". That is 27
    // characters and the terminator, so it fits MUI_PENSPEC_SIZE.
    std::snprintf(buffer, MUI_PENSPEC_SIZE, "r%08lx,%08lx,%08lx", static_cast<unsigned long>(wide((rgb >> 16) & 0xFF)),
                  static_cast<unsigned long>(wide((rgb >> 8) & 0xFF)), static_cast<unsigned long>(wide(rgb & 0xFF)));
}

}  // extern "C"
