#pragma once
// The settings window's Security page (a page class, ui/PrefsPageClass.h).
// Main task only.

#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL PrefsSecurityPageClass_Create();
void PrefsSecurityPageClass_Delete();
[[nodiscard]] MUI_CustomClass *PrefsSecurityPageClass_Get();
