// The drawing context's state and its pen-and-pixel primitives: lines,
// rectangles, pixels, ellipses and flood fills.

#include "platform/graphics/RastPort.h"

#include "platform/graphics/ColorMap.h"
#include "platform/graphics/DrawContext.h"
#include "platform/graphics/TextFont.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Visits the pixels of a line from (x0, y0) to (x1, y1), both ends included.
template <typename F>
void each_line_pixel(LONG x0, LONG y0, LONG x1, LONG y1, F &&f)
{
    // dy is kept negative, so err can hold the balance of both axes in one sum: an x step adds dy,
    // a y step adds dx.
    LONG dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    LONG sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    LONG err = dx + dy;
    for (;;) {
        f(x0, y0);
        // Tested after the visit, so a line whose ends coincide still yields its one pixel.
        if (x0 == x1 && y0 == y1)
            break;
        // Both tests use the value from before either step, so one round can move diagonally. From
        // (0, 0) to (3, 1) err starts at 2 and the pixels are (0, 0), (1, 0), (2, 1), (3, 1).
        LONG e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Half-widths of an ellipse: for each dy in 0..b the largest dx inside
// (dx/a)^2 + (dy/b)^2 <= 1 (with half a pixel of slack, so the shape is round).
std::vector<LONG> ellipse_half_widths(LONG a, LONG b)
{
    std::vector<LONG> w(static_cast<size_t>(b) + 1);
    // The half pixel is added to both radii. For a = b = 2 both squares are 6.25 and the
    // half-widths come out as 2, 2, 1 for dy = 0, 1, 2.
    double aa = (a + 0.5) * (a + 0.5), bb = (b + 0.5) * (b + 0.5);
    for (LONG dy = 0; dy <= b; ++dy) {
        double rest = 1.0 - (dy * dy) / bb;
        LONG x = rest <= 0 ? 0 : static_cast<LONG>(std::sqrt(aa * rest));
        w[static_cast<size_t>(dy)] = std::min(x, a);
    }
    return w;
}

LONG tame(LONG v) { return DrawContext::tame(v); }

}  // namespace

// Gives other code the table DrawEllipse uses. The radii are not limited here, so the caller must
// pass none below 0.
std::vector<LONG> Graphics_EllipseHalfWidths(LONG a, LONG b) { return ellipse_half_widths(a, b); }

// Overwrites the whole record without releasing anything it pointed to, so it also suits memory
// that was never set up.
void InitRastPort(RastPort *rp)
{
    *rp = RastPort{};
    rp->FgPen = 1;
    rp->BgPen = 0;
    rp->AOlPen = 1;
    // Colours are looked up once and stored beside the pen numbers; drawing a pen in a new colour
    // takes another SetAPen, SetBPen or SetOPen.
    rp->FgColor = Graphics_PenColor(1);
    rp->BgColor = Graphics_PenColor(0);
    rp->OColor = Graphics_PenColor(1);
    rp->DrawMode = JAM2;
    rp->LinePtrn = 0xFFFF;
    rp->Mask = 0xFF;
}

void SetAPen(RastPort *rp, LONG pen)
{
    rp->FgPen = pen;
    rp->FgColor = Graphics_PenColor(pen);
}

void SetBPen(RastPort *rp, LONG pen)
{
    rp->BgPen = pen;
    rp->BgColor = Graphics_PenColor(pen);
}

void SetOPen(RastPort *rp, LONG pen)
{
    rp->AOlPen = pen;
    rp->OColor = Graphics_PenColor(pen);
}

void SetDrMd(RastPort *rp, ULONG mode) { rp->DrawMode = mode; }

void SetABPenDrMd(RastPort *rp, LONG fg, LONG bg, ULONG mode)
{
    SetAPen(rp, fg);
    SetBPen(rp, bg);
    SetDrMd(rp, mode);
}

LONG GetAPen(const RastPort *rp) { return rp->FgPen; }
LONG GetBPen(const RastPort *rp) { return rp->BgPen; }
ULONG GetDrMd(const RastPort *rp) { return rp->DrawMode; }

void SetDrPt(RastPort *rp, UWORD pattern)
{
    rp->LinePtrn = pattern;
    rp->linpatcnt = 0;
}

void SetAfPt(RastPort *rp, const UWORD *pattern, LONG size)
{
    // Only the pointer is kept, so the rows must outlive their use by this RastPort.
    rp->AreaPtrn = pattern;
    // The size is an exponent, so the limit of 8 allows up to 256 rows.
    rp->AreaPtSz = pattern ? std::clamp<LONG>(size, 0, 8) : 0;
}

void SetWriteMask(RastPort *rp, ULONG mask) { rp->Mask = mask; }

void SetRPAttrsA(RastPort *rp, const TagItem *tags)
{
    const TagItem *state = tags;
    // Tags take effect in list order, so of RPTAG_APen and RPTAG_APenColor in one list the later
    // one decides.
    while (TagItem *item = NextTagItem(&state)) {
        IPTR data = item->ti_Data;
        switch (item->ti_Tag) {
        case RPTAG_Font: SetFont(rp, reinterpret_cast<TextFont *>(data)); break;
        case RPTAG_APen: SetAPen(rp, static_cast<LONG>(data)); break;
        case RPTAG_BPen: SetBPen(rp, static_cast<LONG>(data)); break;
        case RPTAG_DrMd: SetDrMd(rp, static_cast<ULONG>(data)); break;
        case RPTAG_OutlinePen: SetOPen(rp, static_cast<LONG>(data)); break;
        case RPTAG_WriteMask: SetWriteMask(rp, static_cast<ULONG>(data)); break;
        case RPTAG_APenColor:
            // A directly set colour belongs to no pen, and -1 records that; GetAPen returns -1
            // until a pen is set again.
            rp->FgPen = -1;
            rp->FgColor = static_cast<ULONG>(data) & 0xFFFFFF;
            break;
        case RPTAG_BPenColor:
            rp->BgPen = -1;
            rp->BgColor = static_cast<ULONG>(data) & 0xFFFFFF;
            break;
        default: break;
        }
    }
}

void GetRPAttrsA(const RastPort *rp, const TagItem *tags)
{
    const TagItem *state = tags;
    while (TagItem *item = NextTagItem(&state)) {
        // A tag without a place for its result is passed over, as the stores below would write
        // through a null pointer.
        if (!item->ti_Data)
            continue;
        // Handled apart from the others because it stores a whole pointer, not a ULONG.
        if (item->ti_Tag == RPTAG_Font) {
            *reinterpret_cast<TextFont **>(item->ti_Data) = rp->Font;
            continue;
        }
        auto *out = reinterpret_cast<ULONG *>(item->ti_Data);
        switch (item->ti_Tag) {
        case RPTAG_APen: *out = static_cast<ULONG>(rp->FgPen); break;
        case RPTAG_BPen: *out = static_cast<ULONG>(rp->BgPen); break;
        case RPTAG_DrMd: *out = rp->DrawMode; break;
        case RPTAG_OutlinePen: *out = static_cast<ULONG>(rp->AOlPen); break;
        case RPTAG_WriteMask: *out = rp->Mask; break;
        case RPTAG_APenColor: *out = rp->FgColor; break;
        case RPTAG_BPenColor: *out = rp->BgColor; break;
        default: break;
        }
    }
}

// The line pattern position is left alone, so a pattern carries on across a Move; SetDrPt restarts
// it.
void Move(RastPort *rp, LONG x, LONG y)
{
    rp->cp_x = x;
    rp->cp_y = y;
}

void Draw(RastPort *rp, LONG x, LONG y)
{
    DrawContext dc(rp);
    LONG ox = dc.origin_x(), oy = dc.origin_y();
    // A solid line with an area pattern set takes the pattern's first row
    // along the line, so dotted outlines come out dotted in every direction.
    UWORD pattern = rp->LinePtrn;
    if (pattern == 0xFFFF && rp->AreaPtrn)
        pattern = rp->AreaPtrn[0];
    if (dc.ok()) {
        // Rasterised from the upper (then left) end whichever way it is
        // drawn, so a line covers the same pixels both ways; the pattern
        // still starts at the current position.
        LONG x0 = tame(rp->cp_x) + ox, y0 = tame(rp->cp_y) + oy, x1 = tame(x) + ox, y1 = tame(y) + oy;
        // After the swap y0 <= y1, and on a level line x0 <= x1 too. The row and column loops and
        // the outside test below rely on this.
        bool reversed = y0 > y1 || (y0 == y1 && x0 > x1);
        if (reversed) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        // The longer axis decides the number of pixels, both ends included, which matches the
        // steps each_line_pixel takes.
        LONG points = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
        UWORD start = rp->linpatcnt;
        auto put = [&](LONG px, LONG py, LONG i) {
            // Turns the index along the walk into the distance from the current position: in a
            // reversed line of 4 points, the first one visited is step 3.
            LONG step = reversed ? points - 1 - i : i;
            // Bit 15 comes first and the position wraps after 16. With start 14 and step 3, 17 &
            // 15 is 1, which picks bit 14.
            bool bit = (pattern >> (15 - ((start + step) & 15))) & 1;
            if (dc.visible(px, py))
                dc.plot(px, py, bit);
        };
        Rectangle area = dc.bounds();
        // Compares the line's box with the drawable area. x may run either way on a slanted line,
        // so it needs min and max; y is already sorted.
        bool outside = std::max(x0, x1) < area.MinX || std::min(x0, x1) > area.MaxX || y1 < area.MinY ||
                       y0 > area.MaxY;
        if (outside) {
            // Nothing to draw; only the pattern moves on.
        } else if (y0 == y1) {
            // Rows and columns are clipped before walking, so long lines
            // cost only their visible part.
            for (LONG px = std::max(x0, area.MinX); px <= std::min(x1, area.MaxX); ++px)
                put(px, y0, px - x0);
        } else if (x0 == x1) {
            // The index is taken from y0, not from the clipped start, so the pattern stays in
            // place when the top of the line is cut off.
            for (LONG py = std::max(y0, area.MinY); py <= std::min(y1, area.MaxY); ++py)
                put(x0, py, py - y0);
        } else {
            // Slanted lines are walked in full, and i also counts the pixels that put rejects,
            // which keeps the pattern in step.
            LONG i = 0;
            each_line_pixel(x0, y0, x1, y1, [&](LONG px, LONG py) { put(px, py, i++); });
        }
        // Moves on by the full length, clipped pixels included. Cutting to 16 bits does no harm to
        // the pattern, since 65536 is a multiple of 16.
        rp->linpatcnt = static_cast<UWORD>(start + points);
    }
    // Done even when nothing could be drawn, so the next Draw starts from the point asked for. The
    // values stored are the caller's, without origin.
    rp->cp_x = x;
    rp->cp_y = y;
}

// Each line starts where the last one ended. Both ends belong to a line, so an inner corner is
// plotted by two lines and takes two pattern steps.
void PolyDraw(RastPort *rp, LONG count, const WORD *points)
{
    for (LONG i = 0; i < count; ++i)
        Draw(rp, points[2 * i], points[2 * i + 1]);
}

void RectFill(RastPort *rp, LONG x0, LONG y0, LONG x1, LONG y1)
{
    // Checked on the caller's own values, before tame and the origin are applied.
    if (x1 < x0 || y1 < y0)
        return;
    x0 = tame(x0);
    y0 = tame(y0);
    x1 = tame(x1);
    y1 = tame(y1);
    DrawContext dc(rp);
    if (!dc.ok())
        return;
    LONG ox = dc.origin_x(), oy = dc.origin_y();
    Rectangle r{x0 + ox, y0 + oy, x1 + ox, y1 + oy};
    dc.each_visible(r, [&](const Rectangle &cut) { dc.fill_rect(cut); });
}

void EraseRect(RastPort *rp, LONG x0, LONG y0, LONG x1, LONG y1)
{
    // Works on a copy so that the caller's pens, mode and pattern stay as they are; layer, bitmap
    // and mask carry over. The colour is copied along with the pen, as BgPen may be -1 for a
    // directly set colour.
    RastPort copy = *rp;
    copy.FgPen = rp->BgPen;
    copy.FgColor = rp->BgColor;
    copy.DrawMode = JAM1;
    copy.AreaPtrn = nullptr;
    RectFill(&copy, x0, y0, x1, y1);
}

void SetRast(RastPort *rp, LONG pen)
{
    if (!rp->BitMap)
        return;
    RastPort copy = *rp;
    SetAPen(&copy, pen);
    copy.DrawMode = JAM1;
    copy.AreaPtrn = nullptr;
    LONG w = static_cast<LONG>(rp->BitMap->Width), h = static_cast<LONG>(rp->BitMap->Rows);
    // Coordinates start at the layer's corner, so only its size matters: bounds from 10 to 19 give
    // a width of 10 and a fill of 0..9.
    if (rp->Layer) {
        w = rp->Layer->bounds.MaxX - rp->Layer->bounds.MinX + 1;
        h = rp->Layer->bounds.MaxY - rp->Layer->bounds.MinY + 1;
    }
    RectFill(&copy, 0, 0, w - 1, h - 1);
}

LONG WritePixel(RastPort *rp, LONG x, LONG y)
{
    DrawContext dc(rp);
    LONG bx = tame(x) + dc.origin_x(), by = tame(y) + dc.origin_y();
    if (!dc.visible(bx, by))
        return -1;
    // Goes through plot as a set pattern bit, so the foreground pen and draw mode apply, unlike
    // the raw writes of the pixel array calls.
    dc.plot(bx, by, true);
    return 0;
}

LONG ReadPixel(RastPort *rp, LONG x, LONG y)
{
    DrawContext dc(rp);
    LONG bx = tame(x) + dc.origin_x(), by = tame(y) + dc.origin_y();
    if (!dc.visible(bx, by))
        return -1;
    uint32_t v = dc.read_raw(bx, by);
    // Removing alpha keeps a surface colour within 0..0xFFFFFF, so it cannot be mistaken for the
    // -1 of a clipped pixel.
    return static_cast<LONG>(dc.surface() ? (v & 0xFFFFFF) : v);
}

ULONG Graphics_ReadRGB(RastPort *rp, LONG x, LONG y)
{
    DrawContext dc(rp);
    LONG bx = tame(x) + dc.origin_x(), by = tame(y) + dc.origin_y();
    // Plane bitmaps also give 0, and so does a surface pixel that holds 0; the result alone does
    // not tell these cases apart.
    if (!dc.surface() || !dc.visible(bx, by))
        return 0;
    return dc.read_raw(bx, by);
}

void DrawEllipse(RastPort *rp, LONG cx, LONG cy, LONG a, LONG b)
{
    if (a < 0 || b < 0)
        return;
    // Radii come from pages (image-map circles); bigger ones than any
    // bitmap are drawn at the largest size.
    a = std::min<LONG>(a, 32767);
    // With this limit dy * dy in ellipse_half_widths stays below 2^31 and the table has at most
    // 32768 entries.
    b = std::min<LONG>(b, 32767);
    DrawContext dc(rp);
    if (!dc.ok())
        return;
    cx = tame(cx) + dc.origin_x();
    cy = tame(cy) + dc.origin_y();
    std::vector<LONG> w = ellipse_half_widths(a, b);
    // The outline of each quadrant row: from the next row's width + 1 out to
    // this row's width, so the curve is closed where it runs flat. Every
    // pixel is visited once (complement mode draws cleanly).
    auto put = [&](LONG x, LONG y) {
        if (dc.visible(x, y))
            dc.plot(x, y, true);
    };
    for (LONG dy = 0; dy <= b; ++dy) {
        LONG outer = w[static_cast<size_t>(dy)];
        // For half-widths 2, 2, 1 the rows dy = 0 and 1 draw only dx = 2, and the last row draws
        // 0..1, which mirrored closes the top and bottom. The min keeps at least one pixel in rows
        // as wide as the next.
        LONG inner = dy < b ? std::min(outer, w[static_cast<size_t>(dy + 1)] + 1) : 0;
        if (dy < b && inner > outer)
            inner = outer;
        for (LONG dx = inner; dx <= outer; ++dx) {
            put(cx + dx, cy + dy);
            if (dx != 0)
                put(cx - dx, cy + dy);
            // The centre row is its own mirror image and must not be plotted again; the dx tests
            // do the same for the centre column.
            if (dy != 0) {
                put(cx + dx, cy - dy);
                if (dx != 0)
                    put(cx - dx, cy - dy);
            }
        }
    }
}

BOOL Flood(RastPort *rp, ULONG mode, LONG x, LONG y)
{
    DrawContext dc(rp);
    LONG sx = tame(x) + dc.origin_x(), sy = tame(y) + dc.origin_y();
    // A start point that is clipped away leaves nothing to fill, which counts as success.
    if (!dc.visible(sx, sy))
        return TRUE;
    Rectangle area = dc.bounds();
    LONG w = area.MaxX - area.MinX + 1, h = area.MaxY - area.MinY + 1;
    std::vector<uint8_t> seen;
    try {
        // One byte for each pixel of the drawable area, obtained before anything is painted, so a
        // failure here leaves the bitmap unchanged.
        seen.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    } catch (...) {
        return FALSE;
    }
    uint32_t start = dc.read_raw(sx, sy);
    uint32_t outline = dc.surface() ? (0xFF000000u | (rp->OColor & 0xFFFFFF))
                                    : static_cast<uint32_t>(rp->AOlPen >= 0 ? (rp->AOlPen & 1) : 1);
    auto colour_of = [&](LONG px, LONG py) {
        uint32_t v = dc.read_raw(px, py);
        // Alpha is forced to opaque on both sides of the comparisons, so surface pixels match by
        // colour alone.
        return dc.surface() ? (v | 0xFF000000u) : v;
    };
    auto fillable = [&](LONG px, LONG py) {
        // Must come before the index is worked out, since the search asks about pixels one step
        // beyond the area.
        if (px < area.MinX || px > area.MaxX || py < area.MinY || py > area.MaxY)
            return false;
        size_t at = static_cast<size_t>(py - area.MinY) * static_cast<size_t>(w) + static_cast<size_t>(px - area.MinX);
        if (seen[at] || !dc.visible(px, py))
            return false;
        uint32_t c = colour_of(px, py);
        return mode == 0 ? c != outline : c == (dc.surface() ? (start | 0xFF000000u) : start);
    };
    // Scanline fill: find the spans first, paint them afterwards, so the
    // painted colours cannot confuse the search.
    struct Span { LONG y, x0, x1; };
    std::vector<Span> spans;
    std::vector<std::pair<LONG, LONG>> stack{{sx, sy}};
    while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        // A pixel can be pushed more than once, or be taken by another span while it waits on the
        // stack, so it is tested again here.
        if (!fillable(px, py))
            continue;
        LONG x0 = px, x1 = px;
        while (fillable(x0 - 1, py) && x0 - 1 >= area.MinX)
            --x0;
        while (fillable(x1 + 1, py))
            ++x1;
        // Marked before the neighbouring rows are searched, so the fill cannot come back to this
        // span and the loop ends.
        for (LONG i = x0; i <= x1; ++i)
            seen[static_cast<size_t>(py - area.MinY) * static_cast<size_t>(w) + static_cast<size_t>(i - area.MinX)] = 1;
        spans.push_back({py, x0, x1});
        // Looks only straight up and down from the span's own columns, so the fill does not slip
        // through diagonal gaps in an outline.
        for (LONG ny : {py - 1, py + 1})
            for (LONG i = x0; i <= x1; ++i)
                if (fillable(i, ny))
                    stack.emplace_back(i, ny);
    }
    // The marks keep spans from overlapping, so each pixel is painted once, which matters when the
    // mode is COMPLEMENT.
    for (const Span &s : spans)
        dc.span(s.y, s.x0, s.x1, dc.area_row(s.y), dc.origin_x());
    return TRUE;
}
