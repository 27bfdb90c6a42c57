#include "platform/mui/MUIExtraClasses.h"

void MUI_AddGadgetClasses(MUI_AddBuiltin add)
{
    (void)add;
}
