// Copies between bitmaps: the minterm blits, masked blits, templates,
// scrolling and nearest-neighbour scaling. Sources are clipped to their
// bitmap, destinations to the bitmap and the RastPort's visible part; a copy
// within one bitmap whose rectangles overlap goes through a snapshot.

#include "platform/graphics/Blit.h"

#include "platform/graphics/BitMap.h"
#include "platform/graphics/DrawContext.h"
#include "platform/graphics/Layer.h"
#include "platform/graphics/RastPort.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Reads pixels of a bitmap as colour words: planes give 0 or 0xFFFFFF.
struct Source {
    const BitMap *bm = nullptr;
    std::vector<uint32_t> snapshot;  // used when set: w x h pixels from (x0, y0)
    LONG x0 = 0, y0 = 0, w = 0;

    // Coordinates are those of the source bitmap in either mode; with a snapshot they must lie
    // inside the copied rectangle. An empty vector means "read the bitmap itself".
    uint32_t get(LONG x, LONG y) const
    {
        if (!snapshot.empty())
            return snapshot[static_cast<size_t>(y - y0) * static_cast<size_t>(w) + static_cast<size_t>(x - x0)];
        if (Graphics_IsSurface(bm))
            return Graphics_SurfaceRow(bm, y)[x];
        const UBYTE *row = bm->Planes[0] + static_cast<size_t>(y) * bm->BytesPerRow;
        // Bit 7 is the leftmost pixel, so x = 10 reads byte 1 and shifts by 7 - 2 = 5. The result
        // is opaque white or black, so that a plane can be combined with a surface.
        return ((row[x >> 3] >> (7 - (x & 7))) & 1u) ? 0xFFFFFFFFu : 0xFF000000u;
    }
    // Copies sw x sh pixels aside so that later writes to the same bitmap can't change what get
    // returns. Both sizes must be above 0, or the snapshot stays empty and get goes on reading the
    // bitmap.
    void take_snapshot(LONG sx, LONG sy, LONG sw, LONG sh)
    {
        // The pixels are gathered in a local vector because get switches to the snapshot as soon
        // as that isn't empty. The origin and width follow the swap for the same reason.
        std::vector<uint32_t> copy(static_cast<size_t>(sw) * static_cast<size_t>(sh));
        for (LONG y = 0; y < sh; ++y)
            for (LONG x = 0; x < sw; ++x)
                copy[static_cast<size_t>(y) * static_cast<size_t>(sw) + static_cast<size_t>(x)] = get(sx + x, sy + y);
        snapshot.swap(copy);
        x0 = sx;
        y0 = sy;
        w = sw;
    }
};

// A plain copy keeps the source's alpha; anything computed is opaque.
uint32_t combine_colour(ULONG minterm, uint32_t s, uint32_t d);

uint32_t combine(ULONG minterm, uint32_t s, uint32_t d)
{
    // Only the high nibble of the minterm counts. 0xC0 returns the source word untouched, which is
    // how its alpha survives; the other operations would mangle alpha (an XOR of two opaque pixels
    // gives 0), so it is forced to 0xFF below.
    if (((minterm >> 4) & 0xF) == 0xC)
        return s;
    return 0xFF000000u | combine_colour(minterm, s, d);
}

uint32_t combine_colour(ULONG minterm, uint32_t s, uint32_t d)
{
    // The four bits select the products to OR together: 8 is s & d, 4 is s & ~d, 2 is ~s & d and 1
    // is ~s & ~d. 0x60 gives 6 = 4 + 2, which is XOR. The cases are shortcuts for common sums, and
    // the tail builds the others, such as 0x00 (no product, so 0) and 0xF0 (all four, so all
    // ones).
    ULONG m = (minterm >> 4) & 0xF;
    switch (m) {
    case 0xC: return s;
    case 0x3: return ~s;
    case 0x5: return ~d;
    case 0x6: return s ^ d;
    case 0x8: return s & d;
    case 0xE: return s | d;
    case 0xA: return d;
    default: break;
    }
    uint32_t r = 0;
    if (m & 8) r |= s & d;
    if (m & 4) r |= s & ~d;
    if (m & 2) r |= ~s & d;
    if (m & 1) r |= ~s & ~d;
    return r;
}

struct Dest {
    BitMap *bm;
    uint32_t get(LONG x, LONG y) const
    {
        if (Graphics_IsSurface(bm))
            return Graphics_SurfaceRow(bm, y)[x];
        const UBYTE *row = bm->Planes[0] + static_cast<size_t>(y) * bm->BytesPerRow;
        return ((row[x >> 3] >> (7 - (x & 7))) & 1u) ? 0xFFFFFFFFu : 0xFF000000u;
    }
    void put(LONG x, LONG y, uint32_t v) const
    {
        if (Graphics_IsSurface(bm)) {
            Graphics_SurfaceRow(bm, y)[x] = v;
            return;
        }
        UBYTE *row = bm->Planes[0] + static_cast<size_t>(y) * bm->BytesPerRow;
        UBYTE bit = static_cast<UBYTE>(0x80u >> (x & 7));
        // Only the colour bits decide, since black arrives as 0xFF000000 and must clear the bit.
        // Copying a surface into a plane therefore sets a bit for each pixel that isn't pure
        // black.
        if (v & 0xFFFFFF)
            row[x >> 3] |= bit;
        else
            row[x >> 3] &= static_cast<UBYTE>(~bit);
    }
};

bool mask_bit(const UBYTE *mask, ULONG bytes_per_row, LONG x, LONG y)
{
    return (mask[static_cast<size_t>(y) * bytes_per_row + static_cast<size_t>(x >> 3)] >> (7 - (x & 7))) & 1;
}

// The blit engine. Pieces are dest rectangles (bitmap coordinates); the
// source pixel of dest (x, y) is (x + shift_x, y + shift_y).
template <typename Pieces>
void blit(const BitMap *src, LONG sx, LONG sy, BitMap *dst, LONG dx, LONG dy, LONG w, LONG h, ULONG minterm,
          const UBYTE *mask, Pieces &&each_piece)
{
    if (!src || !dst || !src->Planes[0] || !dst->Planes[0] || w <= 0 || h <= 0)
        return;
    sx = DrawContext::tame(sx);
    sy = DrawContext::tame(sy);
    dx = DrawContext::tame(dx);
    dy = DrawContext::tame(dy);
    w = DrawContext::tame(w);
    h = DrawContext::tame(h);
    // Clip the source to its bitmap, moving the destination along.
    if (sx < 0) { dx -= sx; w += sx; sx = 0; }
    // With sy = -3, dy = 10 and h = 20 this gives sy = 0, dy = 13 and h = 17. The difference sy -
    // dy stays -13, so the remaining pixels keep their partners.
    if (sy < 0) { dy -= sy; h += sy; sy = 0; }
    // A start beyond the right or bottom edge makes the size negative here, and the test below
    // ends the blit.
    w = std::min<LONG>(w, static_cast<LONG>(src->Width) - sx);
    h = std::min<LONG>(h, static_cast<LONG>(src->Rows) - sy);
    if (w <= 0 || h <= 0)
        return;
    // Taken after clipping and fixed from here on; pieces cut from the destination find their
    // source pixels through it, however they were clipped.
    LONG shift_x = sx - dx, shift_y = sy - dy;
    Source source;
    source.bm = src;
    // Compares pixel memory, not BitMap pointers, so two records over the same memory count as one
    // bitmap.
    bool same = src->Planes[0] == dst->Planes[0];
    // Tests the rectangles before the destination is clipped, so it may report an overlap that
    // clipping would remove; that costs only a snapshot. With no shift each pixel reads just
    // itself, and no copy is needed.
    bool overlap = same && !(dx + w <= sx || sx + w <= dx || dy + h <= sy || sy + h <= dy) && (shift_x || shift_y);
    // Whole rows can be moved only when no pixel needs a decision: no mask, a plain copy, and
    // 32-bit pixels on both sides.
    bool fast = !mask && (minterm & 0xF0) == 0xC0 && Graphics_IsSurface(src) && Graphics_IsSurface(dst);
    if (overlap) {
        // Row-ordered memmove is safe only for one destination piece.
        int pieces = 0;
        // A dry run that counts the visible pieces. With several, writing one piece could
        // overwrite source pixels that a later piece still has to read, whatever the row order.
        each_piece(Rectangle{dx, dy, dx + w - 1, dy + h - 1}, [&](const Rectangle &) { ++pieces; });
        if (!fast || pieces > 1) {
            source.take_snapshot(sx, sy, w, h);
            fast = false;
        }
    }
    Dest dest{dst};
    // Mask rows are as wide as the source's plane rows: a width of 20 gives 2 * (35 / 16) = 4
    // bytes.
    ULONG mask_bpr = 2 * ((src->Width + 15) / 16);
    // Each cut has to lie inside the destination bitmap already, as the row code does no further
    // checks. The bounds are inclusive.
    each_piece(Rectangle{dx, dy, dx + w - 1, dy + h - 1}, [&](const Rectangle &cut) {
        LONG count = cut.MaxX - cut.MinX + 1;
        auto row_of = [&](LONG y) {
            if (fast) {
                // memmove keeps same-row overlaps right; distinct rows never overlap.
                std::memmove(Graphics_SurfaceRow(dst, y) + cut.MinX,
                             Graphics_SurfaceRow(src, y + shift_y) + cut.MinX + shift_x,
                             static_cast<size_t>(count) * 4);
                return;
            }
            for (LONG x = cut.MinX; x <= cut.MaxX; ++x) {
                // The mask is addressed with source coordinates, so clipping or splitting the
                // destination doesn't shift it against the image.
                if (mask && !mask_bit(mask, mask_bpr, x + shift_x, y + shift_y))
                    continue;
                uint32_t s = source.get(x + shift_x, y + shift_y);
                // With a mask, 0xE0 means "copy where the mask is set", so it is turned into 0xC0;
                // a real OR would mix in the old destination pixels.
                ULONG m = (mask && ((minterm & 0xF0) == 0xE0)) ? 0xC0 : minterm;
                dest.put(x, y, combine(m, s, dest.get(x, y)));
            }
        };
        // Copy downwards within one bitmap from the bottom row up, so a
        // row is read before it is overwritten.
        if (fast && same && shift_y < 0)
            for (LONG y = cut.MaxY; y >= cut.MinY; --y)
                row_of(y);
        else
            for (LONG y = cut.MinY; y <= cut.MaxY; ++y)
                row_of(y);
    });
}

Rectangle bitmap_rect(const BitMap *bm) { return {0, 0, static_cast<LONG>(bm->Width) - 1, static_cast<LONG>(bm->Rows) - 1}; }

// Nearest-neighbour scaling that clips pixel by pixel: the ratio comes from the full rectangles,
// so a part outside either bitmap is dropped without changing the scale of the rest.
void scale_core(const BitMap *src, LONG sx, LONG sy, LONG sw, LONG sh, BitMap *dst, LONG dx, LONG dy, LONG dw, LONG dh)
{
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    Source source;
    source.bm = src;
    Dest dest{dst};
    Rectangle s_rect = bitmap_rect(src), d_rect = bitmap_rect(dst);
    // The source column of each destination column is the same in every row, so it is worked out
    // once. Scaling 4 to 8 pixels gives 0 0 1 1 2 2 3 3. The product is 64-bit because two sizes
    // near 65535 would overflow 32 bits.
    std::vector<LONG> columns(static_cast<size_t>(dw));
    for (LONG i = 0; i < dw; ++i)
        columns[static_cast<size_t>(i)] = sx + static_cast<LONG>((static_cast<int64_t>(i) * sw) / dw);
    for (LONG j = 0; j < dh; ++j) {
        LONG y = dy + j, from_y = sy + static_cast<LONG>((static_cast<int64_t>(j) * sh) / dh);
        if (y < d_rect.MinY || y > d_rect.MaxY || from_y < s_rect.MinY || from_y > s_rect.MaxY)
            continue;
        for (LONG i = 0; i < dw; ++i) {
            LONG x = dx + i, from_x = columns[static_cast<size_t>(i)];
            if (x < d_rect.MinX || x > d_rect.MaxX || from_x < s_rect.MinX || from_x > s_rect.MaxX)
                continue;
            // Stores the source word without going through combine, so alpha is kept between
            // surfaces, and a plane's bits land in a surface as opaque black or white.
            dest.put(x, y, source.get(from_x, from_y));
        }
    }
}

}  // namespace

LONG BltBitMap(const BitMap *src, LONG sx, LONG sy, BitMap *dst, LONG dx, LONG dy, LONG w, LONG h, ULONG minterm,
               ULONG mask, APTR unused)
{
    LONG touched = 0;
    if (!dst)
        return 0;
    blit(src, sx, sy, dst, dx, dy, w, h, minterm, nullptr, [&](const Rectangle &r, auto &&piece) {
        Rectangle cut = Rectangle_Intersect(r, bitmap_rect(dst));
        if (!Rectangle_IsEmpty(cut)) {
            piece(cut);
            // Assigned rather than added up, because blit may call this lambda twice, once to
            // count pieces and once to copy.
            touched = static_cast<LONG>(dst->Depth);
        }
    });
    return touched;
}

void BltBitMapRastPort(const BitMap *src, LONG sx, LONG sy, RastPort *dst, LONG dx, LONG dy, LONG w, LONG h,
                       ULONG minterm)
{
    BltMaskBitMapRastPort(src, sx, sy, dst, dx, dy, w, h, minterm, nullptr);
}

void BltMaskBitMapRastPort(const BitMap *src, LONG sx, LONG sy, RastPort *dst, LONG dx, LONG dy, LONG w, LONG h,
                           ULONG minterm, const UBYTE *mask)
{
    DrawContext dc(dst);
    if (!dc.ok())
        return;
    // Destination coordinates are relative to the layer and become bitmap coordinates here. The
    // source is a bare bitmap, so its coordinates stay as they are.
    blit(src, sx, sy, dc.bitmap(), DrawContext::tame(dx) + dc.origin_x(), DrawContext::tame(dy) + dc.origin_y(), w, h,
         minterm, mask,
         [&](const Rectangle &r, auto &&piece) { dc.each_visible(r, piece); });
}

void ClipBlit(RastPort *src, LONG sx, LONG sy, RastPort *dst, LONG dx, LONG dy, LONG w, LONG h, ULONG minterm)
{
    if (!src || !src->BitMap)
        return;
    // Only the source is moved by its layer's origin here. The destination's origin is added
    // further down, in BltMaskBitMapRastPort, and adding it here too would shift the copy twice.
    LONG ox = src->Layer ? src->Layer->bounds.MinX : 0, oy = src->Layer ? src->Layer->bounds.MinY : 0;
    BltBitMapRastPort(src->BitMap, DrawContext::tame(sx) + ox, DrawContext::tame(sy) + oy, dst, dx, dy, w, h, minterm);
}

void BltTemplate(const UBYTE *src, LONG srcx, LONG bytes_per_row, RastPort *dst, LONG dx, LONG dy, LONG w, LONG h)
{
    DrawContext dc(dst);
    if (!dc.ok() || !src || w <= 0 || h <= 0)
        return;
    w = DrawContext::tame(w);
    h = DrawContext::tame(h);
    LONG bx = DrawContext::tame(dx) + dc.origin_x(), by = DrawContext::tame(dy) + dc.origin_y();
    dc.each_visible(Rectangle{bx, by, bx + w - 1, by + h - 1}, [&](const Rectangle &cut) {
        for (LONG y = cut.MinY; y <= cut.MaxY; ++y) {
            // Rows count from the unclipped top edge, so a piece that starts lower still gets the
            // template row that belongs to it. The signed product lets bytes_per_row be negative.
            const UBYTE *row = src + static_cast<ptrdiff_t>(y - by) * bytes_per_row;
            for (LONG x = cut.MinX; x <= cut.MaxX; ++x) {
                // With srcx = 5 the fifth pixel (x - bx = 4) is bit 9: byte 1, shifted by 6. plot
                // then applies the pens and the draw mode.
                LONG bit = srcx + (x - bx);
                dc.plot(x, y, (row[bit >> 3] >> (7 - (bit & 7))) & 1);
            }
        }
    });
}

UWORD ScalerDiv(UWORD src_size, UWORD dest_factor, UWORD src_factor)
{
    if (src_factor == 0 || src_size == 0)
        return 0;
    // Rounds to nearest: 10 * 1 / 4 is (10 + 2) / 4 = 3. The largest possible sum, 65535 * 65535 +
    // 32767, still fits 32 bits. The clamp keeps a tiny image at one pixel and a huge one from
    // wrapping in the UWORD.
    ULONG v = (static_cast<ULONG>(src_size) * dest_factor + src_factor / 2) / src_factor;
    return static_cast<UWORD>(std::clamp<ULONG>(v, 1, 0xFFFF));
}

void BitMapScale(BitScaleArgs *args)
{
    if (!args || !args->bsa_SrcBitMap || !args->bsa_DestBitMap || !args->bsa_SrcBitMap->Planes[0] ||
        !args->bsa_DestBitMap->Planes[0])
        return;
    // The sizes are written back for the caller before anything is drawn. A source size or source
    // factor of 0 gives 0, and scale_core then draws nothing.
    args->bsa_DestWidth = ScalerDiv(args->bsa_SrcWidth, args->bsa_XDestFactor, args->bsa_XSrcFactor);
    args->bsa_DestHeight = ScalerDiv(args->bsa_SrcHeight, args->bsa_YDestFactor, args->bsa_YSrcFactor);
    scale_core(args->bsa_SrcBitMap, args->bsa_SrcX, args->bsa_SrcY, args->bsa_SrcWidth, args->bsa_SrcHeight,
               args->bsa_DestBitMap, args->bsa_DestX, args->bsa_DestY, args->bsa_DestWidth, args->bsa_DestHeight);
}

void ScrollRaster(RastPort *rp, LONG dx, LONG dy, LONG x0, LONG y0, LONG x1, LONG y1)
{
    DrawContext dc(rp);
    if (!dc.ok() || x1 < x0 || y1 < y0)
        return;
    LONG ox = dc.origin_x(), oy = dc.origin_y();
    dx = DrawContext::tame(dx);
    dy = DrawContext::tame(dy);
    // The area is in bitmap coordinates, as blit needs them, and is cut to the bitmap so that the
    // strips below are measured from edges that exist.
    Rectangle area = Rectangle_Intersect(Rectangle{DrawContext::tame(x0) + ox, DrawContext::tame(y0) + oy,
                                                   DrawContext::tame(x1) + ox, DrawContext::tame(y1) + oy},
                                         bitmap_rect(dc.bitmap()));
    if (Rectangle_IsEmpty(area))
        return;
    if (dx || dy) {
        // Content moves by (-dx, -dy) inside the area; clip the copy to it.
        Rectangle dest = Rectangle_Intersect(area, Rectangle{area.MinX - dx, area.MinY - dy, area.MaxX - dx, area.MaxY - dy});
        // For an area of x 0..99 and dx = 10 the destination is 0..89, read from 10..99. A scroll
        // by the whole size or more leaves it empty, and then only the erasing below happens.
        if (!Rectangle_IsEmpty(dest))
            blit(dc.bitmap(), dest.MinX + dx, dest.MinY + dy, dc.bitmap(), dest.MinX, dest.MinY,
                 dest.MaxX - dest.MinX + 1, dest.MaxY - dest.MinY + 1, 0xC0, nullptr,
                 [&](const Rectangle &r, auto &&piece) { dc.each_visible(r, piece); });
    }
    // The vacated strips get the background pen.
    RastPort eraser = *rp;
    // The eraser is a copy, so the caller's pens, mode and pattern stay as they were. JAM1 without
    // a pattern makes the fills solid, and the corner shared by both strips can be filled twice
    // with no effect.
    eraser.FgPen = rp->BgPen;
    eraser.FgColor = rp->BgColor;
    eraser.DrawMode = JAM1;
    eraser.AreaPtrn = nullptr;
    // Back to layer coordinates, because RectFill gets a RastPort with the same layer.
    LONG ax0 = area.MinX - ox, ay0 = area.MinY - oy, ax1 = area.MaxX - ox, ay1 = area.MaxY - oy;
    if (dy > 0)
        RectFill(&eraser, ax0, std::max(ay0, ay1 - dy + 1), ax1, ay1);
    else if (dy < 0)
        RectFill(&eraser, ax0, ay0, ax1, std::min(ay1, ay0 - dy - 1));
    // In the example above, max(0, 99 - 10 + 1) erases columns 90..99. With dx = -10, min(99, 0 +
    // 10 - 1) erases 0..9. The max and min keep a scroll larger than the area from erasing outside
    // it.
    if (dx > 0)
        RectFill(&eraser, std::max(ax0, ax1 - dx + 1), ay0, ax1, ay1);
    else if (dx < 0)
        RectFill(&eraser, ax0, ay0, std::min(ax1, ax0 - dx - 1), ay1);
}
