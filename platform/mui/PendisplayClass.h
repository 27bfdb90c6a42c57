#pragma once
// Pendisplay.mui: a field showing the colour of a pen specification
// (MUIPen.h). MUIA_Pendisplay_Spec: the spec text (set copies at most 31
// characters; get answers the object's own 32-byte buffer; notifies).
// MUIA_Pendisplay_RGBcolor: set (three 32-bit components) makes an "r"
// spec; get answers the spec's colour as three components (the object's
// array). MUIA_Pendisplay_Pen (get): the pen obtained once shown (until
// clean-up), or -1.
// Default spec "m5" (the text pen). Main task only.

#include "platform/mui/AreaClass.h"

extern "C" {

MUI_CustomClass *PendisplayClass_Create(void);

}  // extern "C"
