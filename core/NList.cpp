// The choice between the two list class families.

#include "core/NList.h"

#include "platform/mui/MUIClass.h"

// Picks the program's list class names by trying to create one object; both names and the flag
// change together, so they agree.
CONST_STRPTR App_ListClassName = "List.mui";
CONST_STRPTR App_ListviewClassName = "Listview.mui";
LONG App_NListAvailable = 0;

void NList_Detect()
{
    Object *probe = MUI_NewObject("NList.mcc", TAG_DONE);
    if (!probe)
        return;
    // Only its successful creation matters, so the probe goes at once.
    MUI_DisposeObject(probe);
    App_ListClassName = "NList.mcc";
    App_ListviewClassName = "NListview.mcc";
    App_NListAvailable = 1;
}

void NList_Reset()
{
    App_ListClassName = "List.mui";
    App_ListviewClassName = "Listview.mui";
    App_NListAvailable = 0;
}
