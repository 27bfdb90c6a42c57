// Area fills. Polygons and ellipses are collected as records in the
// caller's vertex buffer and filled row by row with the even-odd rule; the
// polygons' edges belong to the area (as the outline of a filled shape does),
// so a rectangle from (0, 0) to (9, 9) fills 10 x 10 pixels.

#include "platform/graphics/AreaInfo.h"

#include "platform/graphics/DrawContext.h"
#include "platform/graphics/RastPort.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// These tags go in the third word of a record. The AreaMove, AreaDraw and AreaEllipse calls only
// append records; AreaEnd replays them in stored order, so the order of calls decides which points
// join into a polygon. InitArea has to set up the buffer before the first of them.
constexpr WORD kind_move = 0;
constexpr WORD kind_draw = 1;
constexpr WORD kind_ellipse = 2;
constexpr LONG words_per_vertex = 5;

struct Edge {
    LONG x0, y0, x1, y1;
};
struct Ellipse {
    LONG cx, cy, a, b;
};

// Capacity is counted in records, not words. A full buffer returns -1 before anything is written,
// so the records already stored stay usable.
LONG push(RastPort *rp, WORD kind, LONG x, LONG y, LONG a, LONG b)
{
    AreaInfo *area = rp ? rp->AreaInfo : nullptr;
    if (!area || area->Count >= area->MaxCount)
        return -1;
    WORD *v = area->VctrPtr;
    v[0] = static_cast<WORD>(x);
    v[1] = static_cast<WORD>(y);
    v[2] = kind;
    v[3] = static_cast<WORD>(a);
    v[4] = static_cast<WORD>(b);
    area->VctrPtr += words_per_vertex;
    ++area->Count;
    return 0;
}

// x of the edge at row y, rounded up (the first pixel at or right of it).
LONG crossing(const Edge &e, LONG y)
{
    // Callers pass edges with y0 < y1, so den is positive. Division truncates toward zero, which
    // already rounds a negative quotient up; only a positive remainder needs the extra step. From
    // (0, 0) to (3, 2), row 1 gives 3 / 2 = 1 remainder 1, so x is 2; to (-3, 2) it gives -1.
    int64_t num = static_cast<int64_t>(y - e.y0) * (e.x1 - e.x0);
    int64_t den = e.y1 - e.y0;
    int64_t q = num / den, r = num % den;
    if (r != 0 && ((r > 0) == (den > 0)))
        ++q;
    return static_cast<LONG>(e.x0 + q);
}

// The pixels an edge's line covers on row y (as the line drawing puts them).
void edge_pixels(const Edge &e, std::vector<std::vector<std::pair<LONG, LONG>>> &rows, LONG top)
{
    LONG x0 = e.x0, y0 = e.y0, x1 = e.x1, y1 = e.y1;
    LONG dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    LONG sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    LONG err = dx + dy;
    for (;;) {
        // Rows are indexed from top without a bounds check, so rows must span the edge's full
        // height, clipped or not.
        rows[static_cast<size_t>(y0 - top)].emplace_back(x0, x0);
        if (x0 == x1 && y0 == y1)
            break;
        // Both tests use the same e2, so one pass may step in x and y together. From (0, 0) to (3,
        // 1) this yields (0, 0), (1, 0), (2, 1), (3, 1).
        LONG e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
}

}  // namespace

// Clears the whole record, Flags included, so AREAOUTLINE has to be set after this call.
void InitArea(AreaInfo *area, APTR buffer, LONG max_vectors)
{
    *area = AreaInfo{};
    area->VctrTbl = static_cast<WORD *>(buffer);
    area->VctrPtr = area->VctrTbl;
    area->MaxCount = max_vectors;
}

TmpRas *InitTmpRas(TmpRas *tmpras, APTR buffer, LONG size)
{
    tmpras->RasPtr = static_cast<BYTE *>(buffer);
    tmpras->Size = size;
    return tmpras;
}

LONG AreaMove(RastPort *rp, LONG x, LONG y) { return push(rp, kind_move, x, y, 0, 0); }
LONG AreaDraw(RastPort *rp, LONG x, LONG y) { return push(rp, kind_draw, x, y, 0, 0); }
LONG AreaEllipse(RastPort *rp, LONG cx, LONG cy, LONG a, LONG b) { return push(rp, kind_ellipse, cx, cy, a, b); }

LONG AreaEnd(RastPort *rp)
{
    AreaInfo *area = rp ? rp->AreaInfo : nullptr;
    if (!area)
        return -1;
    // 1. Collect closed polygons and ellipses.
    std::vector<Edge> edges;
    std::vector<Ellipse> ellipses;
    bool open = false;
    LONG fx = 0, fy = 0, px = 0, py = 0;
    auto close = [&]() {
        // A polygon already back at its start gets no second closing edge, and a move without
        // draws leaves no edge at all.
        if (open && (px != fx || py != fy))
            edges.push_back({px, py, fx, fy});
        open = false;
    };
    for (LONG i = 0; i < area->Count; ++i) {
        const WORD *v = area->VctrTbl + i * words_per_vertex;
        LONG x = v[0], y = v[1];
        if (v[2] == kind_move) {
            close();
            fx = px = x;
            fy = py = y;
            open = true;
        } else if (v[2] == kind_draw) {
            // A draw with no open polygon, as after an ellipse, starts one at the last polygon
            // point, or at (0, 0) if there was none.
            if (!open) {
                fx = px;
                fy = py;
                open = true;
            }
            edges.push_back({px, py, x, y});
            px = x;
            py = y;
        } else if (v[3] >= 0 && v[4] >= 0) {
            close();
            ellipses.push_back({x, y, v[3], v[4]});
        }
    }
    close();
    // The buffer is emptied before any painting, so the early returns below also leave it ready
    // for the next shape.
    area->VctrPtr = area->VctrTbl;
    area->Count = 0;
    if (edges.empty() && ellipses.empty())
        return 0;

    // 2. Row range.
    LONG top = 0x7FFFFFFF, bottom = -0x7FFFFFFF;
    for (const Edge &e : edges) {
        top = std::min({top, e.y0, e.y1});
        bottom = std::max({bottom, e.y0, e.y1});
    }
    for (const Ellipse &el : ellipses) {
        top = std::min(top, el.cy - el.b);
        bottom = std::max(bottom, el.cy + el.b);
    }
    DrawContext dc(rp);
    if (!dc.ok())
        return 0;
    LONG oy = dc.origin_y(), ox = dc.origin_x();
    Rectangle drawable = dc.bounds();
    // Records are relative to the origin while bounds are not, hence the subtraction. Clipping
    // here keeps the per-row tables to the visible rows.
    LONG row_top = std::max(top, drawable.MinY - oy), row_bottom = std::min(bottom, drawable.MaxY - oy);
    if (row_bottom < row_top)
        return 0;

    // 3. Even-odd toggles per row; edges cover rows y0 <= y < y1.
    size_t row_count = static_cast<size_t>(row_bottom - row_top + 1);
    std::vector<std::vector<std::pair<LONG, LONG>>> rows(row_count);
    std::vector<std::vector<LONG>> toggles(row_count);
    for (const Edge &edge : edges) {
        // Turns the edge to run downwards for crossing(). Horizontal edges are skipped, as they
        // would divide by zero there. Leaving out row y1 makes a vertex between two descending
        // edges count once.
        Edge e = edge.y0 <= edge.y1 ? edge : Edge{edge.x1, edge.y1, edge.x0, edge.y0};
        if (e.y0 == e.y1)
            continue;
        for (LONG y = std::max(e.y0, row_top); y < e.y1 && y <= row_bottom; ++y)
            toggles[static_cast<size_t>(y - row_top)].push_back(crossing(e, y));
    }
    for (const Ellipse &el : ellipses) {
        std::vector<LONG> w = Graphics_EllipseHalfWidths(el.a, el.b);
        for (LONG dy = -el.b; dy <= el.b; ++dy) {
            LONG y = el.cy + dy;
            if (y < row_top || y > row_bottom)
                continue;
            LONG hw = w[static_cast<size_t>(std::abs(dy))];
            toggles[static_cast<size_t>(y - row_top)].push_back(el.cx - hw);
            // The second toggle is one past the last pixel: centre 10 with half width 3 toggles at
            // 7 and 14, filling 7 to 13.
            toggles[static_cast<size_t>(y - row_top)].push_back(el.cx + hw + 1);
        }
    }
    for (size_t r = 0; r < row_count; ++r) {
        std::vector<LONG> &t = toggles[r];
        std::sort(t.begin(), t.end());
        // Sorted toggles pair up as enter and leave, so overlapping shapes cut holes in each
        // other. Equal toggles enclose nothing and are dropped.
        for (size_t i = 0; i + 1 < t.size(); i += 2)
            if (t[i + 1] > t[i])
                rows[r].emplace_back(t[i], t[i + 1] - 1);
    }
    // 4. The edges' own pixels, unless a separate outline is drawn.
    bool outline = (area->Flags & AREAOUTLINE) != 0;
    if (!outline) {
        // This table covers the unclipped range because edge_pixels() walks whole edges. For the
        // rectangle (0, 0) to (9, 9) the toggles fill only 0 to 8 on rows 0 to 8; column 9 and row
        // 9 come from here.
        std::vector<std::vector<std::pair<LONG, LONG>>> all(static_cast<size_t>(bottom - top + 1));
        for (const Edge &e : edges)
            edge_pixels(e, all, top);
        for (size_t r = 0; r < row_count; ++r) {
            auto &src = all[static_cast<size_t>(row_top - top) + r];
            rows[r].insert(rows[r].end(), src.begin(), src.end());
        }
    }
    // 5. Merge each row's spans and paint each pixel once.
    for (size_t r = 0; r < row_count; ++r) {
        auto &spans = rows[r];
        if (spans.empty())
            continue;
        std::sort(spans.begin(), spans.end());
        LONG y = row_top + static_cast<LONG>(r) + oy;
        LONG s0 = spans[0].first, s1 = spans[0].second;
        auto flush = [&]() { dc.span(y, s0 + ox, s1 + ox, dc.area_row(y), ox); };
        for (size_t i = 1; i < spans.size(); ++i) {
            // The + 1 also joins spans that merely touch: 0 to 8 and 9 to 9 become 0 to 9. Without
            // merging, overlapping spans would paint a pixel twice, which shows in a draw mode
            // that depends on the pixel already there.
            if (spans[i].first <= s1 + 1) {
                s1 = std::max(s1, spans[i].second);
            } else {
                flush();
                s0 = spans[i].first;
                s1 = spans[i].second;
            }
        }
        flush();
    }
    if (outline) {
        // Works on a copy, so the pen changes and the moves below leave the caller's RastPort
        // fields as they were.
        RastPort pen = *rp;
        pen.FgPen = rp->AOlPen;
        pen.FgColor = rp->OColor;
        pen.AreaPtrn = nullptr;
        for (const Edge &e : edges) {
            Move(&pen, e.x0, e.y0);
            Draw(&pen, e.x1, e.y1);
        }
        for (const Ellipse &el : ellipses)
            DrawEllipse(&pen, el.cx, el.cy, el.a, el.b);
    }
    return 0;
}
