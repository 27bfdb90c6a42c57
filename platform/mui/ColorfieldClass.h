#pragma once
// Colorfield.mui: a field filled with one colour. MUIA_Colorfield_RGB (a
// pointer to three 32-bit components; set copies them, get answers the
// object's own array), MUIA_Colorfield_Red/Green/Blue (one component each),
// MUIA_Colorfield_Pen (get: the screen pen once shown, until clean-up, else -1). Every
// change notifies under the names that were set. Main task only.

#include "platform/mui/AreaClass.h"

extern "C" {

MUI_CustomClass *ColorfieldClass_Create(void);

}  // extern "C"
