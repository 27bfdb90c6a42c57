#pragma once
// Image.mui: an area showing a standard image (StandardImage.h) given by
// MUIA_Image_Spec (a MUII_ number, or a text "6:<number>", copied). It takes
// the image's natural size; MUIA_Image_FontMatch (both ways),
// _FontMatchWidth and _FontMatchHeight scale it to the font's height, and
// MUIA_Image_FreeHoriz/_FreeVert let it grow. Selected images (MUIA_Selected)
// draw their chosen state. Main task only.

#include "platform/mui/AreaClass.h"

extern "C" {

// The class (Image.mui); made by the registry.
MUI_CustomClass *ImageClass_Create(void);

}  // extern "C"
