#pragma once
// ImageMapAreaClass (Area.mui): one AREA of a client-side image map: a
// shape (rectangle, circle or polygon) in the picture's pixels, a link URL,
// target, title and name, and onclick, onmouseover and onmouseout handlers.
// It takes no room. The image that uses the map hit-tests it, draws its
// outline while the pointer holds it down, tells it when the pointer enters
// and leaves it (MM_ImageMapArea_Hover), and presses and releases it.
//
// Hit tests are geometric: a rectangle includes its edges (corners in any
// order), a circle holds the points within its radius, a polygon is tested
// even-odd over all its points with 64-bit products.
//
// Activation: MUIA_Pressed TRUE starts a press; FALSE after a press runs
// onclick (a non-zero answer cancels) and then follows the URL (MA_Link_URL
// when set, else href) as a link does (LinkAreaClass.h): the download hook
// for the save flags, else MM_Browser_GotoURL queued to the browser object
// with copies of its strings, "_blank" for the new-window flags. FALSE with
// MUIA_NoNotify (a release elsewhere) only ends the press.
//
// Scripts see the class "Area" with onclick, onmouseover, onmouseout.
//
// Attributes (init and OM_SET; texts copied): MA_Layout_Doc, MA_Link_Title,
// MA_Link_Name, MA_Link_Href, MA_Link_Target, MA_Link_URL, MA_Link_Visited,
// MA_Link_Flags, MA_Link_AccessKey (accepted, no effect), MUIA_Pressed,
// MUIA_Selected (MM_Layout_SelectLink to the parent). OM_GET answers
// MA_Layout_Box, MA_Link_Title, MA_Link_Name, MA_Link_Href, MA_Link_Target.
//
// Main task only.

#include "document/Layout.h"
#include "include/ImageIds.h"
#include "platform/base/Types.h"
#include "platform/mui/MUIClass.h"

struct HTMLFactoryCall;

// Shapes.
constexpr LONG IMAGEMAP_SHAPE_RECT = 0;
constexpr LONG IMAGEMAP_SHAPE_CIRCLE = 1;
constexpr LONG IMAGEMAP_SHAPE_POLYGON = 2;

// A COORDS text holds at most this many points; the rest is ignored.
constexpr ULONG IMAGEMAP_MAX_POINTS = 10000;

struct ImageMapPoint {
    LONG x;
    LONG y;
};

// MM_ImageMapArea_SetCoords {shape, COORDS text}: 1, or 0 when the points
// cannot be allocated.
struct MP_ImageMapArea_SetCoords {
    IPTR MethodID;
    IPTR shape;
    const char *coords;
};
// MM_ImageMapArea_DrawOutline {dx, dy}: the outline, offset, drawn in
// complement mode into the object's RastPort; drawn twice it is gone.
struct MP_ImageMapArea_DrawOutline {
    IPTR MethodID;
    SIPTR dx;
    SIPTR dy;
};

[[nodiscard]] BOOL ImageMapArea_CreateClass();
void ImageMapArea_DeleteClass();
[[nodiscard]] MUI_CustomClass *ImageMapArea_GetClass();

/// The parser's AREA factory (inside a MAP, with HREF): an area with its
/// COORDS, or, for SHAPE DEFAULT, the map's default URL and target and no
/// object (NULL). NULL without COORDS.
[[nodiscard]] Object *ImageMapArea_New(const HTMLFactoryCall *call);

/// The points of an area (parsed COORDS) and its shape; FALSE for an object
/// that is no area.
BOOL ImageMapArea_GetPoints(Object *area, LONG *shape, const ImageMapPoint **points, ULONG *count);

/// The pointer entered (TRUE) or left the area: runs onmouseover or
/// onmouseout; the handler's answer (non-zero: the event is eaten).
IPTR ImageMapArea_Hover(Object *area, BOOL inside);

/// The geometric tests, on their own (for the tables of cases).
[[nodiscard]] BOOL ImageMap_PointInPolygon(const ImageMapPoint *points, ULONG count, LONG x, LONG y);
[[nodiscard]] BOOL ImageMap_PointInShape(LONG shape, const ImageMapPoint *points, ULONG count, LONG x, LONG y);
