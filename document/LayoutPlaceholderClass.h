#pragma once
// LayoutPlaceholderClass (Area.mui): a small layout element holding two
// values (MA_LayoutPlaceholder_Value1/Value2, init, set and get). The
// class exists from start-up to shut-down; no page makes objects of it. Its
// passes answer the box unchanged and it draws nothing. Main task only.

#include "document/Layout.h"
#include "platform/base/Types.h"
#include "platform/mui/MUIClass.h"

/// Makes and frees the class (start-up and shut-down). FALSE when it cannot
/// be made.
[[nodiscard]] BOOL LayoutPlaceholderClass_Create();
void LayoutPlaceholderClass_Delete();
[[nodiscard]] MUI_CustomClass *LayoutPlaceholderClass_Get();
