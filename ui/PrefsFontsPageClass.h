#pragma once
// The settings window's Fonts page (a page class, ui/PrefsPageClass.h).
// Main task only.

#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL PrefsFontsPageClass_Create();
void PrefsFontsPageClass_Delete();
[[nodiscard]] MUI_CustomClass *PrefsFontsPageClass_Get();

/// The page's parts: 0 the face list, 1 to 7 the size fields, 8 the face
/// name field, 9 the step field; NULL for another number or object.
[[nodiscard]] Object *PrefsFonts_Part(Object *page, ULONG part);
