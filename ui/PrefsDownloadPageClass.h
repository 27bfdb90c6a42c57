#pragma once
// The settings window's Download page (a page class, ui/PrefsPageClass.h).
// Main task only.

#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL PrefsDownloadPageClass_Create();
void PrefsDownloadPageClass_Delete();
[[nodiscard]] MUI_CustomClass *PrefsDownloadPageClass_Get();
