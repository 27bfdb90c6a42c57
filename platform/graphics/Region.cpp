// Regions as lists of disjoint rectangles. Each operation works on a vector
// copy and rebuilds the list, so a failed allocation leaves the region as it
// was.

#include "platform/graphics/Region.h"

#include <algorithm>
#include <new>
#include <tuple>
#include <vector>

namespace {

using Rects = std::vector<Rectangle>;

// Bounds are inclusive, so sharing a single row or column counts as overlap: 0..9 and 9..12 meet,
// while 0..9 and 10..12 only touch.
bool overlaps(const Rectangle &a, const Rectangle &b)
{
    return a.MinX <= b.MaxX && b.MinX <= a.MaxX && a.MinY <= b.MaxY && b.MinY <= a.MaxY;
}

// The copy lets callers build a result without touching the nodes, which store() frees at the end.
Rects to_rects(const Region *region)
{
    Rects out;
    for (const RegionRectangle *r = region->RegionRectangle; r; r = r->Next)
        out.push_back(r->bounds);
    return out;
}

// Appends a - cut (up to four pieces) to out.
void subtract_into(const Rectangle &a, const Rectangle &cut, Rects &out)
{
    // This test treats cut as non-empty, so the public functions return early on an empty
    // rectangle before they subtract.
    if (!overlaps(a, cut)) {
        out.push_back(a);
        return;
    }
    // top and bottom narrow to the rows that a and cut share. The upper and lower bands take the
    // full width of a, so the side pieces must stay within those rows or the pieces would overlap.
    // Taking 3..5 x 4..6 from 0..9 x 0..9 gives 0..9 x 0..3, 0..9 x 7..9, 0..2 x 4..6 and 6..9 x
    // 4..6. A cut that covers a adds nothing.
    LONG top = a.MinY, bottom = a.MaxY;
    if (cut.MinY > a.MinY) {
        out.push_back({a.MinX, a.MinY, a.MaxX, cut.MinY - 1});
        top = cut.MinY;
    }
    if (cut.MaxY < a.MaxY) {
        out.push_back({a.MinX, cut.MaxY + 1, a.MaxX, a.MaxY});
        bottom = cut.MaxY;
    }
    if (cut.MinX > a.MinX)
        out.push_back({a.MinX, top, cut.MinX - 1, bottom});
    if (cut.MaxX < a.MaxX)
        out.push_back({cut.MaxX + 1, top, a.MaxX, bottom});
}

// Disjoint input gives disjoint output, because each piece lies inside the rectangle it came from.
Rects subtract(const Rects &from, const Rectangle &cut)
{
    Rects out;
    out.reserve(from.size() + 4);
    for (const Rectangle &a : from)
        subtract_into(a, cut, out);
    return out;
}

// Joins neighbours that share a whole edge, keeping lists short after many
// operations on the same area: one sorted pass for columns (same x range,
// touching rows), one for rows. O(n log n).
void merge_pass(Rects &rects, bool vertical)
{
    // The shared range leads the key and the start position comes last, so rectangles that can
    // join end up next to each other and comparing with the last output is enough.
    auto key = [vertical](const Rectangle &r) {
        return vertical ? std::tuple(r.MinX, r.MaxX, r.MinY) : std::tuple(r.MinY, r.MaxY, r.MinX);
    };
    std::sort(rects.begin(), rects.end(), [&](const Rectangle &a, const Rectangle &b) { return key(a) < key(b); });
    Rects out;
    out.reserve(rects.size());
    for (const Rectangle &r : rects) {
        if (!out.empty()) {
            Rectangle &last = out.back();
            // Since last grows in place, a whole run joins in one pass: rows 0..3, 4..6 and 7..9
            // with equal x ranges become 0..9. Taking r.MaxY without a comparison relies on the
            // input being disjoint.
            if (vertical && last.MinX == r.MinX && last.MaxX == r.MaxX && last.MaxY + 1 == r.MinY) {
                last.MaxY = r.MaxY;
                continue;
            }
            if (!vertical && last.MinY == r.MinY && last.MaxY == r.MaxY && last.MaxX + 1 == r.MinX) {
                last.MaxX = r.MaxX;
                continue;
            }
        }
        out.push_back(r);
    }
    rects.swap(out);
}

void coalesce(Rects &rects)
{
    if (rects.size() < 2)
        return;
    // The second row pass catches pairs that the column pass has made equal in height. With 0..4 x
    // 0..1, 0..4 x 2..3 and 5..9 x 0..3, the first pass joins nothing, the second makes 0..4 x
    // 0..3, and the third gives 0..9 x 0..3.
    merge_pass(rects, false);
    merge_pass(rects, true);
    merge_pass(rects, false);
}

void free_list(RegionRectangle *r)
{
    while (r) {
        // Next has to be read before the node is deleted.
        RegionRectangle *next = r->Next;
        delete r;
        r = next;
    }
}

// Replaces the region's rectangles with rects; false (region unchanged) when
// out of memory.
bool store(Region *region, Rects rects)
{
    coalesce(rects);
    RegionRectangle *head = nullptr, *tail = nullptr;
    // The empty box marks that no rectangle has been seen yet. Starting from zeros would wrongly
    // pull pixel 0,0 into the bounds.
    Rectangle bounds{0, 0, -1, -1};
    for (const Rectangle &r : rects) {
        auto *node = new (std::nothrow) RegionRectangle{nullptr, tail, r};
        // Only the partial new list is freed here; the region still owns its old one.
        if (!node) {
            free_list(head);
            return false;
        }
        (tail ? tail->Next : head) = node;
        tail = node;
        if (Rectangle_IsEmpty(bounds)) {
            bounds = r;
        } else {
            if (r.MinX < bounds.MinX) bounds.MinX = r.MinX;
            if (r.MinY < bounds.MinY) bounds.MinY = r.MinY;
            if (r.MaxX > bounds.MaxX) bounds.MaxX = r.MaxX;
            if (r.MaxY > bounds.MaxY) bounds.MaxY = r.MaxY;
        }
    }
    // The old list goes only once the new one is complete. With no rectangles, head stays null and
    // bounds stays empty, which is the form of an empty region.
    free_list(region->RegionRectangle);
    region->RegionRectangle = head;
    region->bounds = bounds;
    return true;
}

}  // namespace

Region *NewRegion()
{
    // Value-initialised bounds of 0,0,0,0 would mean one pixel under inclusive coordinates, hence
    // the explicit empty box below.
    auto *region = new (std::nothrow) Region{};
    if (region)
        region->bounds = {0, 0, -1, -1};
    return region;
}

void DisposeRegion(Region *region)
{
    if (!region)
        return;
    free_list(region->RegionRectangle);
    delete region;
}

void ClearRegion(Region *region)
{
    if (!region)
        return;
    free_list(region->RegionRectangle);
    region->RegionRectangle = nullptr;
    region->bounds = {0, 0, -1, -1};
}

BOOL OrRectRegion(Region *region, const Rectangle *rect)
{
    if (!region || !rect)
        return FALSE;
    // Adding nothing counts as success, and so does removing or toggling nothing in the functions
    // below.
    if (Rectangle_IsEmpty(*rect))
        return TRUE;
    Rects current = to_rects(region);
    // Only the parts of rect that the region lacks are added, which keeps the list disjoint. With
    // 0..9 x 0..9 held and 5..14 x 0..9 added, the piece left is 10..14 x 0..9, and store() joins
    // both into 0..14 x 0..9.
    Rects pieces{*rect};
    for (const Rectangle &a : current)
        pieces = subtract(pieces, a);
    current.insert(current.end(), pieces.begin(), pieces.end());
    return store(region, std::move(current));
}

void AndRectRegion(Region *region, const Rectangle *rect)
{
    if (!region || !rect)
        return;
    Rects out;
    for (const RegionRectangle *r = region->RegionRectangle; r; r = r->Next) {
        // An empty rect makes every intersection empty, so the region ends up empty, whereas
        // OrRectRegion leaves it alone.
        Rectangle cut = Rectangle_Intersect(r->bounds, *rect);
        if (!Rectangle_IsEmpty(cut))
            out.push_back(cut);
    }
    if (!store(region, std::move(out)))
        ClearRegion(region);  // shrinking must not leave too much behind
}

BOOL ClearRectRegion(Region *region, const Rectangle *rect)
{
    if (!region || !rect)
        return FALSE;
    if (Rectangle_IsEmpty(*rect))
        return TRUE;
    return store(region, subtract(to_rects(region), *rect));
}

BOOL XorRectRegion(Region *region, const Rectangle *rect)
{
    if (!region || !rect)
        return FALSE;
    if (Rectangle_IsEmpty(*rect))
        return TRUE;
    // Both differences are taken from the same unmodified copy. Toggling 5..14 on a region of 0..9
    // in the same row leaves 0..4 and 10..14.
    Rects current = to_rects(region);
    Rects added{*rect};
    for (const Rectangle &a : current)
        added = subtract(added, a);
    Rects out = subtract(current, *rect);
    out.insert(out.end(), added.begin(), added.end());
    return store(region, std::move(out));
}

BOOL OrRegionRegion(const Region *other, Region *region)
{
    if (!other || !region)
        return FALSE;
    Rects current = to_rects(region);
    for (const RegionRectangle *r = other->RegionRectangle; r; r = r->Next) {
        Rects pieces{r->bounds};
        for (const Rectangle &a : current)
            pieces = subtract(pieces, a);
        // Inserting after the inner loop keeps its iterators valid. The region itself changes only
        // in store(), so other may be the same region.
        current.insert(current.end(), pieces.begin(), pieces.end());
    }
    return store(region, std::move(current));
}

BOOL AndRegionRegion(const Region *other, Region *region)
{
    if (!other || !region)
        return FALSE;
    Rects out;
    // Each pair is intersected, so the cost is the product of both list lengths. The results are
    // disjoint because both inputs are.
    for (const RegionRectangle *a = region->RegionRectangle; a; a = a->Next)
        for (const RegionRectangle *b = other->RegionRectangle; b; b = b->Next) {
            Rectangle cut = Rectangle_Intersect(a->bounds, b->bounds);
            if (!Rectangle_IsEmpty(cut))
                out.push_back(cut);
        }
    return store(region, std::move(out));
}

// Testing the list is enough because store() is never handed empty rectangles.
BOOL Region_IsEmpty(const Region *region) { return !region || !region->RegionRectangle; }

BOOL Region_Contains(const Region *region, LONG x, LONG y)
{
    if (!region)
        return FALSE;
    for (const RegionRectangle *r = region->RegionRectangle; r; r = r->Next)
        if (x >= r->bounds.MinX && x <= r->bounds.MaxX && y >= r->bounds.MinY && y <= r->bounds.MaxY)
            return TRUE;
    return FALSE;
}

// The count depends on how the pixels were split and joined, so equal pixel sets may give
// different numbers.
ULONG Region_Count(const Region *region)
{
    ULONG n = 0;
    for (const RegionRectangle *r = region ? region->RegionRectangle : nullptr; r; r = r->Next)
        ++n;
    return n;
}
