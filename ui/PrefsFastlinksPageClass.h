#pragma once
// The settings window's Fastlinks page (a page class, ui/PrefsPageClass.h).
// Main task only.

#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL PrefsFastlinksPageClass_Create();
void PrefsFastlinksPageClass_Delete();
[[nodiscard]] MUI_CustomClass *PrefsFastlinksPageClass_Get();
