#pragma once
// The settings window's Certificates page (a page class, ui/PrefsPageClass.h).
// Main task only.

#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL PrefsCertificatesPageClass_Create();
void PrefsCertificatesPageClass_Delete();
[[nodiscard]] MUI_CustomClass *PrefsCertificatesPageClass_Get();

/// Closing the settings window: with ok, moves the certificate files whose
/// activation the page changed between the active and the inactive drawer;
/// either way the page's certificate list is emptied.
void PrefsCertificates_Apply(BOOL ok);
