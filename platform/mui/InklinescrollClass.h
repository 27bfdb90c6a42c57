#pragma once
// Inklinescroll.mcc: a multi-line text editor that scrolls its lines.
//
// Attributes: MUIA_Inkline_Contents / MUIA_String_Contents (ISO-8859-1,
// lines separated by '\n'; copied; a set notifies under both names),
// MUIA_Inkline_ReadOnly (no changes, the text can still be marked and
// copied), MUIA_Inkline_Cursor (a character offset), MUIA_Inkline_MarkStart /
// MarkEnd (two ends in either order; equal: none), the Inkline options
// (kept and answered, no effect here).
//
// Input while it is the window's active object (a click makes it so and
// places the cursor; dragging marks): typed characters, Return (a new
// line), Backspace, Delete, cursor left/right/up/down, Ctrl+A marks all,
// Ctrl+C/X/V copy, cut and paste through the window system's clipboard.
// The view scrolls to keep the cursor's line shown; the wheel scrolls it
// too. Main task only.

#include "platform/mui/AreaClass.h"

extern "C" {

// The class (Inklinescroll.mcc); made by the registry.
MUI_CustomClass *InklinescrollClass_Create(void);

}  // extern "C"
