#pragma once
// BreakClass (Area.mui): the invisible marker the parse dispatcher puts into
// a text flow for line and paragraph breaks, headings, CENTER, PRE, FORM,
// list ends and BR. It carries a flow kind (3 block start, 4 own line,
// 5 line end; document/Layout.h), a line height, an alignment and clears.
//
// Attributes (init and OM_SET): MA_Layout_Doc, MA_Layout_Align (-1 none, the
// default), MA_Break_LineHeight (pixels: the box's minimum height and both
// offered heights), MA_Break_Kind (its low byte is the flow kind),
// MA_Layout_ClearLeft, MA_Layout_ClearRight. OM_GET answers MA_Layout_Box,
// MA_Layout_Align and the clears; MA_Layout_LineAlign is left to the
// superclass. The box's vertical-align kind is 6 (top).
//
// MM_Layout_MinMax answers the box unchanged; MM_Layout_Place sets the box
// height to the line height. Made with NewObject; draws nothing.
//
// Main task only.

#include "document/Layout.h"
#include "platform/base/Types.h"
#include "platform/mui/MUIClass.h"

/// Makes and frees the class (start-up and shut-down). FALSE when it cannot
/// be made.
[[nodiscard]] BOOL BreakClass_Create();
void BreakClass_Delete();
[[nodiscard]] MUI_CustomClass *BreakClass_Get();
