#pragma once
// DropStringClass (Inkline.mcc): a text field that takes the text of a
// field dropped on it, from fields of the same owner only.
// MA_DropString_Owner (0x851ba113, init and get; 0 by default). A drop
// from itself, or from an object whose owner differs (0 when it has
// none), is refused; an accepted drop sets the contents to the dropped
// object's. Main task only.

#include "include/UIIds.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL DropString_CreateClass();
void DropString_DeleteClass();
[[nodiscard]] MUI_CustomClass *DropString_GetClass();
