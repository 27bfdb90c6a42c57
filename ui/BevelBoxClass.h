#pragma once
// BevelBoxClass (Area.mui): a raised box of the given thickness, drawn in
// a shine and a shadow pen with mitred corners. Attributes (init):
// MA_BevelBox_Thickness (0x851ba11d), MA_BevelBox_ShadowPen (0x851ba12e),
// MA_BevelBox_ShinePen (0x851ba12f), and four geometry values under
// 0x851ba120..0x851ba123 (include/DocumentIds.def's MA_Bar_Value0..3) that
// are kept and not drawn: the one under 0x851ba122 whole, the others the
// low 16 bits of the tag. No minimum size; at most 10000 x 10000.
// Main task only.

#include "include/UIIds.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL BevelBox_CreateClass();
void BevelBox_DeleteClass();
[[nodiscard]] MUI_CustomClass *BevelBox_GetClass();
