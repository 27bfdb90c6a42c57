// The settings window's Fastlinks page; not made yet, the window shows its
// placeholder there.

#include "ui/PrefsFastlinksPageClass.h"

BOOL PrefsFastlinksPageClass_Create() { return TRUE; }

void PrefsFastlinksPageClass_Delete() {}

MUI_CustomClass *PrefsFastlinksPageClass_Get() { return nullptr; }
