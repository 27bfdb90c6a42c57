#pragma once
// Internal: what one drawing call needs from a RastPort, resolved once: the
// bitmap, the layer origin, the visible rectangles (bitmap coordinates) and
// the colours and mode. Writes pixels in bitmap coordinates; callers clip
// with each_visible() or visible().

#include "platform/graphics/BitMap.h"
#include "platform/graphics/Layer.h"
#include "platform/graphics/RastPort.h"
#include "platform/graphics/Rectangle.h"

#include <cstdint>
#include <vector>

class DrawContext {
public:
    explicit DrawContext(RastPort *rp);

    // Keeps far-away coordinates and sizes from overflowing when origins
    // and sizes are added; nothing that far is ever visible.
    static LONG tame(LONG v) { return v < -(1 << 28) ? -(1 << 28) : v > (1 << 28) ? (1 << 28) : v; }

    bool ok() const { return bitmap_ != nullptr; }
    BitMap *bitmap() const { return bitmap_; }
    bool surface() const { return surface_; }
    LONG origin_x() const { return origin_x_; }
    LONG origin_y() const { return origin_y_; }
    // The union's bounding box of everything drawable (bitmap coordinates).
    Rectangle bounds() const;

    // Calls f(Rectangle) for each visible piece of r (bitmap coordinates).
    template <typename F>
    void each_visible(const Rectangle &r, F &&f) const
    {
        if (!bitmap_)
            return;
        if (!list_) {
            Rectangle cut = Rectangle_Intersect(r, single_);
            if (!Rectangle_IsEmpty(cut))
                f(cut);
            return;
        }
        for (const ClipRect *c = list_; c; c = c->Next) {
            Rectangle cut = Rectangle_Intersect(r, c->bounds);
            if (!Rectangle_IsEmpty(cut))
                f(cut);
        }
    }
    bool visible(LONG x, LONG y) const;

    // One pixel whose pattern bit is `bit` (before INVERSVID), by draw mode.
    void plot(LONG x, LONG y, bool bit) const;
    // Pixels x0..x1 of row y under a 16-bit pattern word (bit 15 at
    // pattern x % 16 == 0, x measured from pattern_x0), clipped.
    void span(LONG y, LONG x0, LONG x1, uint16_t pattern, LONG pattern_x0) const;
    // Fills a rectangle already clipped to one visible piece, under the area
    // pattern (anchored at the layer origin) and mode.
    void fill_rect(const Rectangle &cut) const;
    // The area pattern word of row y (bitmap coordinates).
    uint16_t area_row(LONG y) const;

    // Raw access (no clipping).
    uint32_t read_raw(LONG x, LONG y) const;  // 0xAARRGGBB, or 0/1 for planes
    void write_raw(LONG x, LONG y, uint32_t value) const;

    // Colour of a blended coverage (0..255) of the foreground over pixel (x, y).
    void blend(LONG x, LONG y, unsigned coverage) const;

    ULONG mode() const { return mode_; }
    uint32_t fg() const { return fg_; }
    uint32_t bg() const { return bg_; }

private:
    void fill_raw(LONG y, LONG x0, LONG x1, uint16_t pattern, LONG pattern_x0) const;

    RastPort *rp_;
    BitMap *bitmap_ = nullptr;
    bool surface_ = false;
    LONG origin_x_ = 0;
    LONG origin_y_ = 0;
    Rectangle single_{0, 0, -1, -1};
    const ClipRect *list_ = nullptr;
    ULONG mode_ = JAM1;
    uint32_t fg_ = 0;   // surfaces: 0xFFRRGGBB; planes: 0 or 1
    uint32_t bg_ = 0;
    bool plane_write_ = true;
};

// Half-widths of an ellipse with radii a, b: entry dy (0..b) is the largest
// dx of the shape on that row. Shared by the outline and the area fill.
std::vector<LONG> Graphics_EllipseHalfWidths(LONG a, LONG b);
