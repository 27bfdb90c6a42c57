// Pixel writing by draw mode, with the fast fills that RectFill and the
// blits are built on.

#include "platform/graphics/DrawContext.h"

#include <algorithm>
#include <cstring>

namespace {

// A plane holds one bit, so an odd pen sets it and an even pen clears it. A negative pen stands
// for a direct colour, where anything but 0 sets the bit.
uint32_t plane_bit_of(LONG pen, ULONG colour) { return pen >= 0 ? static_cast<uint32_t>(pen & 1) : (colour ? 1u : 0u); }

}  // namespace

// Takes the pens, mode, origin and clip list from the RastPort once, so later changes to those
// don't reach this context. The area pattern is the exception and is read through rp_ at each
// fill. On an unusable RastPort it returns before setting bitmap_.
DrawContext::DrawContext(RastPort *rp) : rp_(rp)
{
    if (!rp || !rp->BitMap || !rp->BitMap->Planes[0])
        return;
    bitmap_ = rp->BitMap;
    surface_ = Graphics_IsSurface(bitmap_);
    Rectangle whole{0, 0, static_cast<LONG>(bitmap_->Width) - 1, static_cast<LONG>(bitmap_->Rows) - 1};
    if (rp->Layer) {
        origin_x_ = rp->Layer->bounds.MinX;
        origin_y_ = rp->Layer->bounds.MinY;
        list_ = rp->Layer->ClipRect;
        // With inclusive bounds, a maximum of -1 below a minimum of 0 is an empty rectangle, so no
        // pixel passes the test in visible.
        if (!list_)
            single_ = Rectangle{0, 0, -1, -1};  // fully hidden
    } else {
        single_ = whole;
    }
    mode_ = rp->DrawMode;
    if (surface_) {
        fg_ = 0xFF000000u | (rp->FgColor & 0xFFFFFF);
        bg_ = 0xFF000000u | (rp->BgColor & 0xFFFFFF);
    } else {
        fg_ = plane_bit_of(rp->FgPen, rp->FgColor);
        bg_ = plane_bit_of(rp->BgPen, rp->BgColor);
        // The write mask matters for planes only: without bit 0, write_raw drops the pixel.
        // Surfaces ignore it.
        plane_write_ = (rp->Mask & 1) != 0;
    }
}

// The smallest rectangle around the visible parts. It can include hidden gaps between them, so a
// single pixel still has to be tested with visible.
Rectangle DrawContext::bounds() const
{
    if (!list_)
        return single_;
    Rectangle b = list_->bounds;
    for (const ClipRect *c = list_->Next; c; c = c->Next) {
        b.MinX = std::min(b.MinX, c->bounds.MinX);
        b.MinY = std::min(b.MinY, c->bounds.MinY);
        b.MaxX = std::max(b.MaxX, c->bounds.MaxX);
        b.MaxY = std::max(b.MaxY, c->bounds.MaxY);
    }
    return b;
}

bool DrawContext::visible(LONG x, LONG y) const
{
    if (!bitmap_)
        return false;
    if (!list_)
        return x >= single_.MinX && x <= single_.MaxX && y >= single_.MinY && y <= single_.MaxY;
    for (const ClipRect *c = list_; c; c = c->Next)
        if (x >= c->bounds.MinX && x <= c->bounds.MaxX && y >= c->bounds.MinY && y <= c->bounds.MaxY)
            return true;
    return false;
}

uint32_t DrawContext::read_raw(LONG x, LONG y) const
{
    if (surface_)
        return Graphics_SurfaceRow(bitmap_, y)[x];
    const UBYTE *row = bitmap_->Planes[0] + static_cast<size_t>(y) * bitmap_->BytesPerRow;
    return (row[x >> 3] >> (7 - (x & 7))) & 1u;
}

void DrawContext::write_raw(LONG x, LONG y, uint32_t value) const
{
    if (surface_) {
        Graphics_SurfaceRow(bitmap_, y)[x] = value;
        return;
    }
    if (!plane_write_)
        return;
    UBYTE *row = bitmap_->Planes[0] + static_cast<size_t>(y) * bitmap_->BytesPerRow;
    UBYTE bit = static_cast<UBYTE>(0x80u >> (x & 7));
    if (value & 1)
        row[x >> 3] |= bit;
    else
        row[x >> 3] &= static_cast<UBYTE>(~bit);
}

void DrawContext::plot(LONG x, LONG y, bool bit) const
{
    // Inversion comes first, so it also chooses which bits COMPLEMENT acts on.
    if (mode_ & INVERSVID)
        bit = !bit;
    if (mode_ & COMPLEMENT) {
        // Flips the colour and leaves alpha alone: 0xFF123456 becomes 0xFFEDCBA9, and a second
        // pass restores it. Callers must not plot a pixel twice in one shape, or it vanishes.
        if (bit)
            write_raw(x, y, surface_ ? read_raw(x, y) ^ 0x00FFFFFFu : read_raw(x, y) ^ 1u);
        return;
    }
    // Set bits take the foreground; clear bits take the background in JAM2 and otherwise leave the
    // pixel as it is.
    if (bit)
        write_raw(x, y, fg_);
    else if (mode_ & JAM2)
        write_raw(x, y, bg_);
}

uint16_t DrawContext::area_row(LONG y) const
{
    if (!rp_->AreaPtrn)
        return 0xFFFF;
    LONG size = std::clamp<LONG>(rp_->AreaPtSz, 0, 8);
    LONG rows = 1L << size;
    LONG ly = y - origin_y_;
    // The row count is a power of two (AreaPtSz 3 gives 8 rows). Rows count from the layer's top,
    // so the pattern moves with the layer, and the double modulo keeps negative rows in range: -1
    // gives row 7.
    return rp_->AreaPtrn[((ly % rows) + rows) % rows];
}

void DrawContext::fill_raw(LONG y, LONG x0, LONG x1, uint16_t pattern, LONG pattern_x0) const
{
    // The inverted copy serves only the uniform case. The pixel loop passes the original pattern
    // on, because plot inverts by itself and doing it twice would cancel out.
    uint16_t bits = (mode_ & INVERSVID) ? static_cast<uint16_t>(~pattern) : pattern;
    if (surface_ && (bits == 0xFFFF || bits == 0x0000)) {
        uint32_t *row = Graphics_SurfaceRow(bitmap_, y);
        if (mode_ & COMPLEMENT) {
            if (bits)
                for (LONG x = x0; x <= x1; ++x)
                    row[x] ^= 0x00FFFFFFu;
        } else if (bits) {
            std::fill(row + x0, row + x1 + 1, fg_);
        } else if (mode_ & JAM2) {
            std::fill(row + x0, row + x1 + 1, bg_);
        }
        return;
    }
    for (LONG x = x0; x <= x1; ++x) {
        // Pattern column of x, with bit 15 leftmost. For pattern_x0 = 10, x = 8 gives -2, which
        // wraps to column 14.
        LONG px = ((x - pattern_x0) % 16 + 16) % 16;
        plot(x, y, (pattern >> (15 - px)) & 1);
    }
}

// The rectangle has to be clipped already and hold at least one pixel. Planes, patterns,
// COMPLEMENT and INVERSVID go row by row through fill_raw.
void DrawContext::fill_rect(const Rectangle &cut) const
{
    // Solid fills write the first row and copy it: memcpy has the fastest
    // store paths of the C library.
    if (surface_ && !rp_->AreaPtrn && !(mode_ & (COMPLEMENT | INVERSVID))) {
        uint32_t *first = Graphics_SurfaceRow(bitmap_, cut.MinY) + cut.MinX;
        size_t count = static_cast<size_t>(cut.MaxX - cut.MinX + 1);
        std::fill(first, first + count, fg_);
        for (LONG y = cut.MinY + 1; y <= cut.MaxY; ++y)
            std::memcpy(Graphics_SurfaceRow(bitmap_, y) + cut.MinX, first, count * 4);
        return;
    }
    for (LONG y = cut.MinY; y <= cut.MaxY; ++y)
        fill_raw(y, cut.MinX, cut.MaxX, area_row(y), origin_x_);
}

void DrawContext::span(LONG y, LONG x0, LONG x1, uint16_t pattern, LONG pattern_x0) const
{
    if (x1 < x0)
        return;
    // Each piece gets the original pattern_x0, so a dashed line keeps its phase across clipped
    // gaps.
    each_visible(Rectangle{x0, y, x1, y}, [&](const Rectangle &cut) { fill_raw(y, cut.MinX, cut.MaxX, pattern, pattern_x0); });
}

void DrawContext::blend(LONG x, LONG y, unsigned coverage) const
{
    if (coverage == 0)
        return;
    if (!surface_ || (mode_ & COMPLEMENT)) {
        // A single bit or an inversion can't be mixed, so pixels covered by half or more are drawn
        // in full and the rest are skipped.
        if (coverage >= 128)
            plot(x, y, !(mode_ & INVERSVID));
        return;
    }
    uint32_t colour = (mode_ & INVERSVID) ? bg_ : fg_;
    uint32_t *p = &Graphics_SurfaceRow(bitmap_, y)[x];
    if (coverage >= 255) {
        *p = colour;
        return;
    }
    uint32_t d = *p;
    uint32_t a = coverage, ia = 255 - coverage;
    // Two channels at a time: red and blue, then green.
    uint32_t rb = ((colour & 0xFF00FF) * a + (d & 0xFF00FF) * ia + 0x800080) ;
    // Divides both channels by 255 with rounding. For 255 over 0 at coverage 128, 255 * 128 + 128
    // = 32768, plus 128, shifted by 8, gives 128. A channel's sum stays below 65536, so blue can't
    // carry into red.
    rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    uint32_t g = ((colour & 0x00FF00) * a + (d & 0x00FF00) * ia + 0x008000);
    g = ((g + ((g >> 8) & 0x00FF00)) >> 8) & 0x00FF00;
    *p = 0xFF000000u | rb | g;
}
