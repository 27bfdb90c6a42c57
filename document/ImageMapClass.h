#pragma once
// ImageMapClass (Area.mui): a MAP element, the client-side image map. It
// takes no room; it keeps the AREA objects appended to it (MM_JsArrayAppend,
// in order), its name and the URL and target of its SHAPE DEFAULT area,
// which is no object of its own. An image with USEMAP finds it with
// MM_ImageMap_NameEquals sent through the body and asks it for the area
// under a point with MM_ImageMap_HitTest: the first area appended that
// holds the point, else none (the default area answers through
// ImageMap_GetDefault).
//
// Scripts see the class "Map", array-like: length and the areas by index.
//
// Attributes (init and OM_SET; texts copied): MA_Layout_Doc,
// MA_ImageMap_Name, MA_ImageMap_DefaultURL, MA_ImageMap_DefaultTarget.
// OM_GET answers MA_Layout_Box, MA_ImageMap_Name, MA_ImageMap_DefaultURL
// and MA_ImageMap_DefaultTarget.
//
// Main task only.

#include "document/Layout.h"
#include "include/ImageIds.h"
#include "platform/base/Types.h"
#include "platform/mui/MUIClass.h"

struct HTMLFactoryCall;

// MM_ImageMap_NameEquals {name, &map}: a match writes the map and answers 1.
struct MP_ImageMap_NameEquals {
    IPTR MethodID;
    const char *name;
    Object **result;
};
// MM_ImageMap_HitTest {x, y} in the picture's pixels: the area, or 0.
struct MP_ImageMap_HitTest {
    IPTR MethodID;
    SIPTR x;
    SIPTR y;
};

[[nodiscard]] BOOL ImageMap_CreateClass();
void ImageMap_DeleteClass();
[[nodiscard]] MUI_CustomClass *ImageMap_GetClass();

/// The parser's MAP factory: a map named by NAME.
[[nodiscard]] Object *ImageMap_New(const HTMLFactoryCall *call);

/// The areas appended so far, and the n-th (NULL past the end).
[[nodiscard]] ULONG ImageMap_AreaCount(Object *map);
[[nodiscard]] Object *ImageMap_Area(Object *map, ULONG index);
