#pragma once
// The settings window's General page (a page class, ui/PrefsPageClass.h).
// Main task only.

#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL PrefsGeneralPageClass_Create();
void PrefsGeneralPageClass_Delete();
[[nodiscard]] MUI_CustomClass *PrefsGeneralPageClass_Get();
