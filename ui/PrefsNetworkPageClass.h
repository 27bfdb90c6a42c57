#pragma once
// The settings window's Network page (a page class, ui/PrefsPageClass.h).
// Main task only.

#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL PrefsNetworkPageClass_Create();
void PrefsNetworkPageClass_Delete();
[[nodiscard]] MUI_CustomClass *PrefsNetworkPageClass_Get();
