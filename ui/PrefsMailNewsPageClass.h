#pragma once
// The settings window's MailNews page (a page class, ui/PrefsPageClass.h).
// Main task only.

#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL PrefsMailNewsPageClass_Create();
void PrefsMailNewsPageClass_Delete();
[[nodiscard]] MUI_CustomClass *PrefsMailNewsPageClass_Get();
