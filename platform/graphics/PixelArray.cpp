// True-colour pixel arrays to and from RastPorts.

#include "platform/graphics/PixelArray.h"

#include "platform/graphics/DrawContext.h"

#include <algorithm>
#include <vector>

namespace {

// Zero marks an unknown format. The calls that take a format test for it before working out any
// address, so load and store meet only the formats listed here.
LONG bytes_per_pixel(ULONG format)
{
    switch (format) {
    case RECTFMT_RGB: return 3;
    case RECTFMT_RGBA:
    case RECTFMT_ARGB:
    case RECTFMT_ARGB32: return 4;
    case RECTFMT_GREY8: return 1;
    default: return 0;
    }
}

// 0xAARRGGBB of one array pixel.
uint32_t load(const UBYTE *p, ULONG format)
{
    switch (format) {
    case RECTFMT_RGB: return 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    case RECTFMT_RGBA: return (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    case RECTFMT_ARGB: return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    // Read as one machine word, so the byte order in memory is the machine's own, while the RGB,
    // RGBA and ARGB cases go by byte position.
    case RECTFMT_ARGB32: return *reinterpret_cast<const uint32_t *>(p);
    // The multiplication copies the grey byte into red, green and blue: 0x80 becomes 0xFF808080.
    case RECTFMT_GREY8: return 0xFF000000u | (uint32_t(p[0]) * 0x010101u);
    default: return 0;
    }
}

// The inverse of load, except that the RGB and GREY8 formats have no room for alpha and drop it.
void store(UBYTE *p, ULONG format, uint32_t v)
{
    UBYTE a = UBYTE(v >> 24), r = UBYTE(v >> 16), g = UBYTE(v >> 8), b = UBYTE(v);
    switch (format) {
    case RECTFMT_RGB: p[0] = r; p[1] = g; p[2] = b; break;
    case RECTFMT_RGBA: p[0] = r; p[1] = g; p[2] = b; p[3] = a; break;
    case RECTFMT_ARGB: p[0] = a; p[1] = r; p[2] = g; p[3] = b; break;
    case RECTFMT_ARGB32: *reinterpret_cast<uint32_t *>(p) = v; break;
    // The weights add up to 256, so the shift is the matching division and white stays 255. Pure
    // red gives 255 * 77 >> 8 = 76.
    case RECTFMT_GREY8: p[0] = UBYTE((r * 77 + g * 150 + b * 29) >> 8); break;
    default: break;
    }
}

// Blends colour c over d with weight a (0..255).
uint32_t mix(uint32_t c, uint32_t d, uint32_t a)
{
    uint32_t ia = 255 - a;
    // Red and blue are worked on together in one word, 16 bits apart. Each sum is at most 255 *
    // 255 + 128 = 65153, so blue cannot carry into red.
    uint32_t rb = (c & 0xFF00FF) * a + (d & 0xFF00FF) * ia + 0x800080;
    // Divides both lanes by 255 with rounding, helped by the 0x80 added above. For c = 255, d = 0,
    // a = 128 a lane holds 32768, and (32768 + 128) >> 8 gives 128.
    rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    uint32_t g = (c & 0x00FF00) * a + (d & 0x00FF00) * ia + 0x008000;
    g = ((g + ((g >> 8) & 0x00FF00)) >> 8) & 0x00FF00;
    return 0xFF000000u | rb | g;
}

// Source over a destination that is itself translucent (an alpha picture
// being composed): alpha and colours by the "over" rule.
uint32_t over_translucent(uint32_t c, uint32_t d, uint32_t a)
{
    uint32_t da = d >> 24;
    // With a = 128 over a destination alpha of 128, keep is 128 * 127 / 255 = 63 and the new alpha
    // 191. The sum cannot pass 255, as keep is at most 255 - a.
    uint32_t keep = da * (255 - a) / 255;  // destination's share
    uint32_t out_a = a + keep;
    auto channel = [&](int shift) {
        uint32_t sc = (c >> shift) & 0xFF, dcol = (d >> shift) & 0xFF;
        // A rounded average weighted by a and keep. It divides by out_a, so a must not be 0; the
        // caller leaves such pixels out. Over a fully transparent pixel keep is 0 and the source
        // colour comes through unchanged.
        return ((sc * a + dcol * keep + out_a / 2) / out_a) << shift;
    };
    return (out_a << 24) | channel(16) | channel(8) | channel(0);
}

// Visits each visible destination pixel of the w x h rectangle at layer
// coordinates (x, y), giving its offset (i, j) in the rectangle; rows at once.
template <typename F>
ULONG each_row(DrawContext &dc, LONG x, LONG y, LONG w, LONG h, F &&f)
{
    if (!dc.ok() || w <= 0 || h <= 0)
        return 0;
    ULONG n = 0;
    w = DrawContext::tame(w);
    h = DrawContext::tame(h);
    LONG bx = DrawContext::tame(x) + dc.origin_x(), by = DrawContext::tame(y) + dc.origin_y();
    // Rectangles include their last row and column, hence the - 1. The offsets passed to f are
    // measured from the unclipped corner: with bx = 10 and a cut starting at 13, i is 3, so
    // clipping does not shift the picture.
    dc.each_visible(Rectangle{bx, by, bx + w - 1, by + h - 1}, [&](const Rectangle &cut) {
        for (LONG yy = cut.MinY; yy <= cut.MaxY; ++yy) {
            f(yy, cut.MinX, cut.MaxX, cut.MinX - bx, yy - by);
            // Counts only visible pixels, so the callers' results can be less than width * height.
            n += static_cast<ULONG>(cut.MaxX - cut.MinX + 1);
        }
    });
    return n;
}

}  // namespace

ULONG WritePixelArray(CONST_APTR src, LONG src_x, LONG src_y, ULONG src_mod, RastPort *rp, LONG dst_x, LONG dst_y,
                      LONG width, LONG height, ULONG format)
{
    LONG bpp = bytes_per_pixel(format);
    DrawContext dc(rp);
    if (!bpp || !src)
        return 0;
    const auto *base = static_cast<const UBYTE *>(src);
    return each_row(dc, dst_x, dst_y, width, height, [&](LONG y, LONG x0, LONG x1, LONG i, LONG j) {
        // Widened to size_t before multiplying, so that offsets into big arrays are not worked out
        // in LONG.
        const UBYTE *p = base + static_cast<size_t>(src_y + j) * src_mod + static_cast<size_t>(src_x + i) * bpp;
        for (LONG x = x0; x <= x1; ++x, p += bpp) {
            uint32_t v = load(p, format);
            // On a plane bitmap any colour but black sets the bit; alpha plays no part.
            dc.write_raw(x, y, dc.surface() ? v : ((v & 0xFFFFFF) ? 1u : 0u));
        }
    });
}

ULONG ReadPixelArray(APTR dst, LONG dst_x, LONG dst_y, ULONG dst_mod, RastPort *rp, LONG src_x, LONG src_y,
                     LONG width, LONG height, ULONG format)
{
    LONG bpp = bytes_per_pixel(format);
    DrawContext dc(rp);
    if (!bpp || !dst)
        return 0;
    auto *base = static_cast<UBYTE *>(dst);
    return each_row(dc, src_x, src_y, width, height, [&](LONG y, LONG x0, LONG x1, LONG i, LONG j) {
        // Array pixels whose source is clipped away are skipped, not cleared, and keep what the
        // caller had there.
        UBYTE *p = base + static_cast<size_t>(dst_y + j) * dst_mod + static_cast<size_t>(dst_x + i) * bpp;
        for (LONG x = x0; x <= x1; ++x, p += bpp) {
            uint32_t v = dc.read_raw(x, y);
            // A plane bitmap has no colours of its own to give: set bits read as opaque white,
            // clear ones as opaque black.
            store(p, format, dc.surface() ? v : (v ? 0xFFFFFFFFu : 0xFF000000u));
        }
    });
}

ULONG WritePixelArrayAlpha(CONST_APTR src, LONG src_x, LONG src_y, ULONG src_mod, RastPort *rp, LONG dst_x,
                           LONG dst_y, LONG width, LONG height, ULONG global_alpha)
{
    DrawContext dc(rp);
    // Blending works directly on 32-bit surface rows, so a plane bitmap gets nothing drawn and the
    // result is 0.
    if (!src || !dc.surface())
        return 0;
    uint32_t global = global_alpha >> 24;
    const auto *base = static_cast<const UBYTE *>(src);
    return each_row(dc, dst_x, dst_y, width, height, [&](LONG y, LONG x0, LONG x1, LONG i, LONG j) {
        // src_mod counts bytes and is applied before the cast; src_x and i count pixels and are
        // added after it.
        const auto *p = reinterpret_cast<const uint32_t *>(base + static_cast<size_t>(src_y + j) * src_mod) + src_x + i;
        uint32_t *row = Graphics_SurfaceRow(dc.bitmap(), y);
        for (LONG x = x0; x <= x1; ++x, ++p) {
            uint32_t v = *p;
            // Scales the pixel's alpha by the global one: 128 with a global 128 gives (16384 +
            // 127) / 255 = 64.
            uint32_t a = global == 255 ? v >> 24 : ((v >> 24) * global + 127) / 255;
            uint32_t d = row[x];
            // An alpha of 0 matches none of the branches and leaves the destination as it is,
            // which also keeps a zero divisor out of over_translucent.
            if (a == 255)
                row[x] = 0xFF000000u | v;
            else if (a && (d >> 24) == 255)
                row[x] = mix(v, d, a);
            else if (a)
                row[x] = over_translucent(v, d, a);
        }
    });
}

ULONG FillPixelArray(RastPort *rp, LONG x, LONG y, LONG width, LONG height, ULONG rgb)
{
    DrawContext dc(rp);
    uint32_t value = dc.surface() ? (0xFF000000u | (rgb & 0xFFFFFF)) : ((rgb & 0xFFFFFF) ? 1u : 0u);
    return each_row(dc, x, y, width, height, [&](LONG yy, LONG x0, LONG x1, LONG, LONG) {
        if (dc.surface()) {
            uint32_t *row = Graphics_SurfaceRow(dc.bitmap(), yy);
            // x1 is the last pixel to fill, while std::fill stops before its end pointer, hence
            // the + 1.
            std::fill(row + x0, row + x1 + 1, value);
        } else {
            for (LONG xx = x0; xx <= x1; ++xx)
                dc.write_raw(xx, yy, value);
        }
    });
}

LONG ScalePixelArray(CONST_APTR src, LONG src_width, LONG src_height, ULONG src_mod, RastPort *rp, LONG dst_x,
                     LONG dst_y, LONG dst_width, LONG dst_height, ULONG format)
{
    LONG bpp = bytes_per_pixel(format);
    DrawContext dc(rp);
    if (!bpp || !src || src_width <= 0 || src_height <= 0)
        return 0;
    const auto *base = static_cast<const UBYTE *>(src);
    return static_cast<LONG>(each_row(dc, dst_x, dst_y, dst_width, dst_height, [&](LONG y, LONG x0, LONG x1, LONG i, LONG j) {
        // Maps a destination row back to a source row, rounding down; the product is 64-bit so
        // large sizes do not overflow. Two source rows drawn five high are taken as 0, 0, 0, 1, 1.
        LONG from_y = static_cast<LONG>(static_cast<int64_t>(j) * src_height / dst_height);
        const UBYTE *row = base + static_cast<size_t>(from_y) * src_mod;
        for (LONG x = x0; x <= x1; ++x) {
            // Counts from the unclipped left edge, so a partly hidden picture keeps its scale and
            // position. From 4 to 8 pixels wide, destination column 5 reads source column 20 / 8 =
            // 2.
            LONG from_x = static_cast<LONG>(static_cast<int64_t>(i + (x - x0)) * src_width / dst_width);
            uint32_t v = load(row + static_cast<size_t>(from_x) * bpp, format);
            dc.write_raw(x, y, dc.surface() ? v : ((v & 0xFFFFFF) ? 1u : 0u));
        }
    }));
}
