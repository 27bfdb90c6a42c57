#pragma once
// The settings window's Toolbar page (a page class, ui/PrefsPageClass.h).
// Main task only.

#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL PrefsToolbarPageClass_Create();
void PrefsToolbarPageClass_Delete();
[[nodiscard]] MUI_CustomClass *PrefsToolbarPageClass_Get();

/// The page's parts: 0 the preview group, 1 the image field, 2 the label
/// field, 3 the hotkey field, 4 the action type cycle, 5 the action text
/// field; NULL for another number or object.
[[nodiscard]] Object *PrefsToolbar_Part(Object *page, ULONG part);
