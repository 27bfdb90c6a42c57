#pragma once
// The settings window's Javascript page (a page class, ui/PrefsPageClass.h).
// Main task only.

#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL PrefsJavascriptPageClass_Create();
void PrefsJavascriptPageClass_Delete();
[[nodiscard]] MUI_CustomClass *PrefsJavascriptPageClass_Get();
