#pragma once
// The settings window's Fastlinks page (a page class, ui/PrefsPageClass.h).
// Main task only.

#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL PrefsFastlinksPageClass_Create();
void PrefsFastlinksPageClass_Delete();
[[nodiscard]] MUI_CustomClass *PrefsFastlinksPageClass_Get();

/// The page's parts: 0 the list, 1 the label field, 2 the URL field, 3 the
/// Add new button, 4 the Remove button; NULL for another number or object.
[[nodiscard]] Object *PrefsFastlinks_Part(Object *page, ULONG part);
