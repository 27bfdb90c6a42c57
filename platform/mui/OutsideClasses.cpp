#include "platform/mui/MUIExtraClasses.h"

void MUI_AddOutsideClasses(MUI_AddBuiltin add)
{
    (void)add;
}
