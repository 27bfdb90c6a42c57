#pragma once
// The settings window's Fonts page (a page class, ui/PrefsPageClass.h).
// Main task only.

#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL PrefsFontsPageClass_Create();
void PrefsFontsPageClass_Delete();
[[nodiscard]] MUI_CustomClass *PrefsFontsPageClass_Get();
