#include "platform/mui/TextClass.h"
extern "C" {
MUI_CustomClass *TextClass_Create(void) { return nullptr; }
}
