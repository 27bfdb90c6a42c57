// Drawing and measuring text from the glyph cache.

#include "platform/graphics/Text.h"

#include "platform/graphics/DrawContext.h"
#include "platform/graphics/FontPrivate.h"
#include "platform/graphics/RastPort.h"

#include <algorithm>

namespace {

// Only styles the font lacks are synthesised: bold and italic requested on a bold font yield just
// glyph_soft_italic. Underlining is not a glyph variant; Text draws it separately.
int soft_variant(const RastPort *rp)
{
    ULONG soft = rp->AlgoStyle & ~static_cast<ULONG>(rp->Font->tf_Style);
    return ((soft & FSF_BOLD) ? glyph_soft_bold : 0) | ((soft & FSF_ITALIC) ? glyph_soft_italic : 0);
}

// The bytes must be unsigned, so that codes from 128 up index the table forwards. Exactly count
// bytes are read; a zero byte does not stop the sum.
LONG width_of(const TextFont *font, const UBYTE *s, ULONG count)
{
    LONG sum = 0;
    for (ULONG i = 0; i < count; ++i)
        sum += font->tf_CharSpace[s[i]];
    return sum;
}

// Coverage a (0..255) of colour c over pixel d.
inline uint32_t over(uint32_t c, uint32_t d, uint32_t a)
{
    uint32_t ia = 255 - a;
    // Red and blue are blended together in separate 16-bit lanes; the largest sum, 255 * 255 +
    // 128, cannot carry into the next. Adding 128 and folding the high byte back in divides by 255
    // with rounding: 255 over 0 at coverage 128 gives 32768, then 32896 >> 8 = 128.
    uint32_t rb = (c & 0xFF00FF) * a + (d & 0xFF00FF) * ia + 0x800080;
    rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    uint32_t g = (c & 0x00FF00) * a + (d & 0x00FF00) * ia + 0x008000;
    g = ((g + ((g >> 8) & 0x00FF00)) >> 8) & 0x00FF00;
    return 0xFF000000u | rb | g;
}

void draw_glyph(const DrawContext &dc, const Glyph &g, LONG pen_x, LONG baseline)
{
    if (!g.coverage)
        return;
    // g.top counts up from the baseline: with baseline 20, top 12 and height 12, the glyph covers
    // rows 8..19.
    LONG gx = pen_x + g.left, gy = baseline - g.top;
    Rectangle box{gx, gy, gx + g.width - 1, gy + g.height - 1};
    // Surfaces blend inline; planes and complement go through the mode logic.
    bool direct = dc.surface() && !(dc.mode() & COMPLEMENT);
    uint32_t colour = (dc.mode() & INVERSVID) ? dc.bg() : dc.fg();
    dc.each_visible(box, [&](const Rectangle &cut) {
        for (LONG y = cut.MinY; y <= cut.MaxY; ++y) {
            // Coverage is stored row by row from the glyph's own corner, so each cut must lie
            // inside box for these offsets to be valid.
            const uint8_t *row = g.coverage.get() + static_cast<size_t>(y - gy) * g.width;
            if (direct) {
                uint32_t *out = Graphics_SurfaceRow(dc.bitmap(), y);
                for (LONG x = cut.MinX; x <= cut.MaxX; ++x) {
                    uint32_t a = row[x - gx];
                    // Full coverage needs no blending, and zero coverage leaves the pixel
                    // untouched, including its top byte, which over() would set to 0xFF.
                    if (a == 255)
                        out[x] = colour;
                    else if (a)
                        out[x] = over(colour, out[x], a);
                }
            } else {
                for (LONG x = cut.MinX; x <= cut.MaxX; ++x)
                    dc.blend(x, y, row[x - gx]);
            }
        }
    });
}

}  // namespace

void Text(RastPort *rp, CONST_STRPTR string, ULONG count)
{
    if (!rp || !rp->Font || !string)
        return;
    TextFont *font = rp->Font;
    const auto *s = reinterpret_cast<const UBYTE *>(string);
    // The width is needed even when nothing can be drawn, because cp_x advances at the end in that
    // case too.
    LONG total = width_of(font, s, count);
    DrawContext dc(rp);
    if (dc.ok() && count > 0) {
        LONG ox = dc.origin_x(), oy = dc.origin_y();
        LONG x = DrawContext::tame(rp->cp_x) + ox, baseline = DrawContext::tame(rp->cp_y) + oy;
        LONG top = baseline - font->tf_Baseline;
        // JAM2 fills the cells first: a pattern of clear bits is the background.
        if ((rp->DrawMode & JAM2) && !(rp->DrawMode & COMPLEMENT) && total > 0)
            for (LONG y = top; y < top + font->tf_YSize; ++y)
                dc.span(y, x, x + total - 1, 0x0000, 0);
        // Glyphs are drawn after all the cells are filled, so a part reaching into the next cell
        // is not wiped by that cell's background.
        int variant = soft_variant(rp);
        LONG pen = x;
        for (ULONG i = 0; i < count; ++i) {
            draw_glyph(dc, *Font_Glyph(font, variant, s[i]), pen, baseline);
            // The pen moves by the font's advance, not by the bitmap width, so the drawn text
            // stays in step with TextLength.
            pen += font->tf_CharSpace[s[i]];
        }
        if ((rp->AlgoStyle & FSF_UNDERLINED) && total > 0) {
            // The underline is drawn as whole spans over the run, so it has no gaps between
            // characters. With baseline 20, offset 1 and thickness 2 it fills rows 21 and 22.
            LONG under = baseline + font->priv->underline_offset;
            for (LONG t = 0; t < font->priv->underline_thickness; ++t)
                dc.span(under + t, x, x + total - 1, 0xFFFF, 0);
        }
    }
    rp->cp_x += total;
}

LONG TextLength(RastPort *rp, CONST_STRPTR string, ULONG count)
{
    if (!rp || !rp->Font || !string)
        return 0;
    return width_of(rp->Font, reinterpret_cast<const UBYTE *>(string), count);
}

void TextExtent(RastPort *rp, CONST_STRPTR string, ULONG count, struct TextExtent *extent)
{
    *extent = {};
    // extent has already been written by now, so it must not be null; without a font or string it
    // stays all zero.
    if (!rp || !rp->Font || !string)
        return;
    const TextFont *font = rp->Font;
    LONG width = width_of(font, reinterpret_cast<const UBYTE *>(string), count);
    int variant = soft_variant(rp);
    // Soft bold reaches one pixel further; a slant leans the top over.
    LONG extra = ((variant & glyph_soft_bold) ? 1 : 0) + ((variant & glyph_soft_italic) ? font->tf_Baseline / 4 : 0);
    // te_Width holds the plain advance sum, limited to what a UWORD can store; the soft style
    // extra goes only into te_Extent.
    extent->te_Width = static_cast<UWORD>(std::clamp<LONG>(width, 0, 0xFFFF));
    extent->te_Height = font->tf_YSize;
    // The box is inclusive and relative to the baseline. Width 40 in soft bold, with height 16 and
    // baseline 12, gives 0..40 x -12..3. A zero width still yields one column.
    extent->te_Extent = Rectangle{0, -static_cast<LONG>(font->tf_Baseline), std::max<LONG>(width + extra, 1) - 1,
                                  static_cast<LONG>(font->tf_YSize) - font->tf_Baseline - 1};
}

ULONG TextFit(RastPort *rp, CONST_STRPTR string, ULONG count, struct TextExtent *extent,
              const struct TextExtent *constraining_extent, LONG direction, ULONG width, ULONG height)
{
    if (extent)
        *extent = {};
    // A height below one full text row fits no characters, and extent then stays cleared.
    if (!rp || !rp->Font || !string || height < rp->Font->tf_YSize)
        return 0;
    const TextFont *font = rp->Font;
    const auto *s = reinterpret_cast<const UBYTE *>(string);
    ULONG taken = 0;
    ULONG used = 0;
    while (taken < count) {
        // Going backwards, string points at the first character to take, and the ones before it in
        // memory follow.
        UBYTE c = direction < 0 ? *(s - taken) : s[taken];
        // Negative advances count as zero, so used never shrinks and the first character that does
        // not fit ends the search. With advances of 8 and a width of 20, two characters are taken
        // and used is 16.
        ULONG w = static_cast<ULONG>(std::max<WORD>(font->tf_CharSpace[c], 0));
        if (used + w > width)
            break;
        used += w;
        ++taken;
    }
    if (extent) {
        extent->te_Width = static_cast<UWORD>(std::min<ULONG>(used, 0xFFFF));
        extent->te_Height = font->tf_YSize;
        extent->te_Extent = Rectangle{0, -static_cast<LONG>(font->tf_Baseline), std::max<LONG>(used, 1) - 1,
                                      static_cast<LONG>(font->tf_YSize) - font->tf_Baseline - 1};
    }
    return taken;
}
