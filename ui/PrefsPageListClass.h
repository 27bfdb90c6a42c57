#pragma once
// The settings window's page list: a List.mui of copied page names, each
// row shown with its page icon in front (an inline image made while the
// list is set up). Main task only.

#include "platform/mui/MUIClass.h"

/// The number of pages the settings window has.
constexpr ULONG PREFS_PAGE_COUNT = 17;

[[nodiscard]] BOOL PrefsPageListClass_Create();
void PrefsPageListClass_Delete();
[[nodiscard]] MUI_CustomClass *PrefsPageListClass_Get();
