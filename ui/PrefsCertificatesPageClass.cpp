// The settings window's Certificates page; not made yet, the window shows its
// placeholder there.

#include "ui/PrefsCertificatesPageClass.h"

BOOL PrefsCertificatesPageClass_Create() { return TRUE; }

void PrefsCertificatesPageClass_Delete() {}

MUI_CustomClass *PrefsCertificatesPageClass_Get() { return nullptr; }
void PrefsCertificates_Apply(BOOL) {}
