#pragma once
// Clip regions: sets of pixels kept as disjoint rectangles. Coordinates are
// absolute (the same space as the rectangles given). Not thread-safe: one
// owner at a time.

#include "platform/base/Types.h"
#include "platform/graphics/Rectangle.h"

struct RegionRectangle {
    RegionRectangle *Next;
    RegionRectangle *Prev;
    Rectangle bounds;
};

struct Region {
    Rectangle bounds;                  // the union's bounding box; empty region: MaxX < MinX
    struct RegionRectangle *RegionRectangle;  // disjoint rectangles, NULL when empty
};

// An empty region, or NULL when out of memory. Free with DisposeRegion.
[[nodiscard]] Region *NewRegion();
// Frees the region and its rectangles; NULL is ignored.
void DisposeRegion(Region *region);
// Empties the region.
void ClearRegion(Region *region);

// region := region | rect (TRUE), region & rect, region - rect, region ^ rect.
// They return FALSE only when out of memory (the region is then unchanged).
BOOL OrRectRegion(Region *region, const Rectangle *rect);
void AndRectRegion(Region *region, const Rectangle *rect);
BOOL ClearRectRegion(Region *region, const Rectangle *rect);
BOOL XorRectRegion(Region *region, const Rectangle *rect);
// region := region | other, region & other.
BOOL OrRegionRegion(const Region *other, Region *region);
BOOL AndRegionRegion(const Region *other, Region *region);

// TRUE when the region holds no pixel.
BOOL Region_IsEmpty(const Region *region);
// TRUE when the pixel lies in the region.
BOOL Region_Contains(const Region *region, LONG x, LONG y);
// Number of rectangles (for tests and diagnostics).
ULONG Region_Count(const Region *region);
