// The settings window's Toolbar page; not made yet, the window shows its
// placeholder there.

#include "ui/PrefsToolbarPageClass.h"

BOOL PrefsToolbarPageClass_Create() { return TRUE; }

void PrefsToolbarPageClass_Delete() {}

MUI_CustomClass *PrefsToolbarPageClass_Get() { return nullptr; }
