#pragma once
// The settings window's Cache page (a page class, ui/PrefsPageClass.h).
// Main task only.

#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL PrefsCachePageClass_Create();
void PrefsCachePageClass_Delete();
[[nodiscard]] MUI_CustomClass *PrefsCachePageClass_Get();
