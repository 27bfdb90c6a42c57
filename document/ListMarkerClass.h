#pragma once
// ListMarkerClass (Area.mui): the bullet or the number in front of a list
// item. The parser makes one per LI with the innermost open list's state
// and adds it as a block start (flow kind 3, vertical kind 4), so the
// item's text follows on its line. Its float bottom answers 0.
//
// Bullets: a shape per list depth (0 filled disc, 1 filled triangle, 2
// filled square, 3 circle, 4 triangle outline, 5 and deeper square
// outline), (line height - 2) / 2 pixels (at least 4), drawn once per shape
// and size into a one-plane image kept for the whole run, and blitted in
// the marker's colour at (left + 1, top + line height / 4 + 1). The box is
// line height square.
// Numbers: "%u." in the marker's font, right-aligned 4 pixels before the
// right edge of a box as wide as "888" + 4, or as the number + 4 when that
// is wider (so a long number never draws into its neighbour).
//
// Attributes (init and OM_SET): MA_Layout_Doc, MA_ListMarker_LineHeight,
// MA_ListMarker_Number, MA_ListMarker_Shape, MA_ListMarker_Color
// (0xRRGGBB), MA_ListMarker_Numbered, MA_ListMarker_List,
// MA_ListMarker_ListData (both kept, not used), MUIA_Font (the number's
// font). OM_GET: MA_Layout_Box, MA_Layout_LeftFloatBottom (0).
//
// Main task only.

#include "document/Layout.h"
#include "platform/base/List.h"
#include "platform/base/Types.h"
#include "platform/mui/MUIClass.h"

struct HTMLFactoryCall;

// One cached bullet image.
struct BulletImage {
    MinNode node;
    UWORD size;         // pixels, square
    UWORD bytesPerRow;  // the width rounded up to 16 pixels, in bytes
    UBYTE *plane;       // size rows of bytesPerRow bytes, bit 7 leftmost
};

/// Makes and frees the class (start-up and shut-down); making it makes the
/// bullet cache, freeing it frees the cache. FALSE when it cannot be made.
[[nodiscard]] BOOL ListMarkerClass_Create();
void ListMarkerClass_Delete();
[[nodiscard]] MUI_CustomClass *ListMarkerClass_Get();

/// The bullet cache: made and freed with the class.
[[nodiscard]] BOOL ListMarker_InitCache();
void ListMarker_FreeCache();

/// The bullet of a size (at least 4) and shape (0..5; deeper lists take 5),
/// drawn on first use and shared after; NULL when memory is short or the
/// cache is not made.
[[nodiscard]] const BulletImage *ListMarker_GetBullet(LONG size, LONG shape);

/// Counts of cached bullets, for tests.
[[nodiscard]] ULONG ListMarker_CacheCount();

/// The marker's values, for dumps. FALSE for an object that is no marker.
struct ListMarkerInfo {
    BOOL numbered;
    LONG shape;
    LONG lineHeight;
    const char *text;  // the number text ("3.")
};
BOOL ListMarker_GetInfo(Object *marker, ListMarkerInfo *info);

/// The parser's factory of LI: a marker with the document's innermost list
/// (none: a bullet of depth 0, number 0) and its current font and colour.
[[nodiscard]] Object *ListMarker_New(const HTMLFactoryCall *call);
