#pragma once
// The settings window's Images page (a page class, ui/PrefsPageClass.h).
// Main task only.

#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL PrefsImagesPageClass_Create();
void PrefsImagesPageClass_Delete();
[[nodiscard]] MUI_CustomClass *PrefsImagesPageClass_Get();
