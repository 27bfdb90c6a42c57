#pragma once
#include "platform/mui/AreaClass.h"
extern "C" {
MUI_CustomClass *TextClass_Create(void);
}
