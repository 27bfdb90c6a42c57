#pragma once
// The settings window's Colours page (a page class, ui/PrefsPageClass.h).
// Main task only.

#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL PrefsColoursPageClass_Create();
void PrefsColoursPageClass_Delete();
[[nodiscard]] MUI_CustomClass *PrefsColoursPageClass_Get();
