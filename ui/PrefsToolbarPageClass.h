#pragma once
// The settings window's Toolbar page (a page class, ui/PrefsPageClass.h).
// Main task only.

#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL PrefsToolbarPageClass_Create();
void PrefsToolbarPageClass_Delete();
[[nodiscard]] MUI_CustomClass *PrefsToolbarPageClass_Get();
