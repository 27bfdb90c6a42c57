#pragma once
// Scale.mui: a percentage scale (0% .. 100%) drawn under or beside a gauge;
// MUIA_Scale_Horiz (default TRUE). Main task only.

#include "platform/mui/AreaClass.h"

extern "C" {

MUI_CustomClass *ScaleClass_Create(void);

}  // extern "C"
