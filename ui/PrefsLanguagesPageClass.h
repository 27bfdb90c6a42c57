#pragma once
// The settings window's Languages page (a page class, ui/PrefsPageClass.h).
// Main task only.

#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL PrefsLanguagesPageClass_Create();
void PrefsLanguagesPageClass_Delete();
[[nodiscard]] MUI_CustomClass *PrefsLanguagesPageClass_Get();
