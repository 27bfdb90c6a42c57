#pragma once
// Rectangle.mui: an empty area that grows in both directions (a filler), or
// a horizontal or vertical separator bar (MUIA_Rectangle_HBar/VBar) with an
// optional title (MUIA_Rectangle_BarTitle, the caller's text, kept).
// Main task only.

#include "platform/mui/AreaClass.h"

extern "C" {

// The class (Rectangle.mui); made by the registry.
MUI_CustomClass *RectangleClass_Create(void);

}  // extern "C"
