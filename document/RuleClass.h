#pragma once
// RuleClass (Area.mui): the HR element, a shaded (engraved) or solid bar on
// a line of its own (flow kind 4, vertical kind 6), its line centred
// (MA_Layout_LineAlign answers 2).
//
// Attributes (init and OM_SET): MA_Layout_Doc, MA_Layout_Width (a text:
// pixels or a percentage; copied), MA_Rule_Color1 and MA_Rule_Color2
// (0xRRGGBB: top/left and bottom/right of a shaded bar; a solid bar is
// filled with the first), MA_Rule_NoShade, MA_Rule_Size (pixels). The
// parser also gives MUIA_InnerTop and MUIA_InnerBottom.
//
// MM_Layout_MinMax: minimum width 1, natural and maximum width the resolved
// width (the offered width without one), minimum height the size.
// MM_Layout_Place: width as resolved, height size + inner bottom spacing.
// A width of 0 or less draws nothing; drawing never leaves the object.
//
// Main task only.

#include "document/Layout.h"
#include "platform/base/Types.h"
#include "platform/mui/MUIClass.h"

/// Makes and frees the class (start-up and shut-down). FALSE when it cannot
/// be made.
[[nodiscard]] BOOL RuleClass_Create();
void RuleClass_Delete();
[[nodiscard]] MUI_CustomClass *RuleClass_Get();

/// The rule's values, for dumps. FALSE for an object that is no rule.
struct RuleInfo {
    const char *widthText;  // NULL when none
    LONG size;
    LONG noShade;
    LONG colour1;
    LONG colour2;
};
BOOL Rule_GetInfo(Object *rule, RuleInfo *info);
