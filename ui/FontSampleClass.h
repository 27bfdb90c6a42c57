#pragma once
// FontSampleClass (Area.mui): a line of sample text in a chosen font, for
// the fonts page of the settings window. MM_FontSample_SetFont {font}
// (0x851ba153) sets the font (NULL: only the background is drawn) and
// redraws. The text is left-aligned 2 pixels above the inner bottom, with
// fill-pen guide lines as long as the text at the top and bottom of the
// font's cell and along the baseline; everything is clipped to the inner
// area. Main task only.

#include "include/UIIds.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

struct TextFont;

struct MP_FontSample_SetFont {
    IPTR MethodID;
    TextFont *font;
};

// The sample's text.
constexpr CONST_STRPTR FONTSAMPLE_TEXT = "The Quick Brown Fox Jumps Over The Ruda Dog";

[[nodiscard]] BOOL FontSample_CreateClass();
void FontSample_DeleteClass();
[[nodiscard]] MUI_CustomClass *FontSample_GetClass();
