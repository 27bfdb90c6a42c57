#pragma once
// FixedSizeGroupClass (Group.mui): a group whose default width and height
// can be given at creation (the root group of browser windows):
// MA_FixedSizeGroup_Width (0x851ba1b4) and MA_FixedSizeGroup_Height
// (0x851ba1b5), 0 for not given. Minimum and maximum stay those of the
// group; the default is kept within them. Main task only.

#include "include/UIIds.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL FixedSizeGroup_CreateClass();
void FixedSizeGroup_DeleteClass();
[[nodiscard]] MUI_CustomClass *FixedSizeGroup_GetClass();
