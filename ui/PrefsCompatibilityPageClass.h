#pragma once
// The settings window's Compatibility page (a page class, ui/PrefsPageClass.h).
// Main task only.

#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL PrefsCompatibilityPageClass_Create();
void PrefsCompatibilityPageClass_Delete();
[[nodiscard]] MUI_CustomClass *PrefsCompatibilityPageClass_Get();
