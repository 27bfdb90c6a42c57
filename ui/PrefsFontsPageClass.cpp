// The settings window's Fonts page; not made yet, the window shows its
// placeholder there.

#include "ui/PrefsFontsPageClass.h"

BOOL PrefsFontsPageClass_Create() { return TRUE; }

void PrefsFontsPageClass_Delete() {}

MUI_CustomClass *PrefsFontsPageClass_Get() { return nullptr; }
