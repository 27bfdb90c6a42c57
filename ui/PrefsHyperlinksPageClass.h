#pragma once
// The settings window's Hyperlinks page (a page class, ui/PrefsPageClass.h).
// Main task only.

#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL PrefsHyperlinksPageClass_Create();
void PrefsHyperlinksPageClass_Delete();
[[nodiscard]] MUI_CustomClass *PrefsHyperlinksPageClass_Get();
