#pragma once
// TextLabelClass (Area.mui): a right-aligned, vertically centred one-line
// label. Its width is that of the widest of its text and up to eight size
// texts, so a label can keep its room while its text changes.
//
// MA_TextLabel_Text (0x851ba084; new, set, get): the text drawn, not copied (the
// caller keeps it alive), drawn literally. MA_TextLabel_SizeText
// (0x851ba085; new, up to 8 times, further ones ignored): texts whose widths
// are reserved, not copied. Main task only.

#include "include/UIIds.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

constexpr ULONG TEXTLABEL_SIZETEXTS = 8;

[[nodiscard]] BOOL TextLabel_CreateClass();
void TextLabel_DeleteClass();
[[nodiscard]] MUI_CustomClass *TextLabel_GetClass();
