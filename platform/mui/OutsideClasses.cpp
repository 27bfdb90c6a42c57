// The outside classes and the versions they report (at least those the
// program asks for at start-up).

#include "platform/mui/BusyClass.h"
#include "platform/mui/CManagerClass.h"
#include "platform/mui/InklinescrollClass.h"
#include "platform/mui/ListtreeClass.h"
#include "platform/mui/MUIExtraClasses.h"
#include "platform/mui/NListviewClass.h"
#include "platform/mui/PophotkeyClass.h"
#include "platform/mui/PopplaceholderClass.h"
#include "platform/mui/SpeedBarClass.h"
#include "platform/mui/StringClass.h"
#include "platform/mui/TearOffBayClass.h"
#include "platform/mui/TearOffPanelClass.h"

void MUI_AddOutsideClasses(MUI_AddBuiltin add)
{
    // Implemented in the core; restated here with the versions the program asks for.
    add("Inkline.mcc", 28, 0, InklineClass_Create);
    add("Inklinescroll.mcc", 28, 0, InklinescrollClass_Create);
    add("NList.mcc", 20, 0, NListClass_Create);
    add("NListview.mcc", 20, 0, NListviewClass_Create);
    add("Listtree.mcc", 18, 0, ListtreeClass_Create);
    add("Busy.mcc", 20, 0, BusyClass_Create);
    add("SpeedBar.mcc", 11, 5, SpeedBarClass_Create);
    add("SpeedButton.mcc", 11, 0, SpeedButtonClass_Create);
    add("TearOffPanel.mcc", 13, 5, TearOffPanelClass_Create);
    add("TearOffBay.mcc", 13, 5, TearOffBayClass_Create);
    add("Popplaceholder.mcc", 14, 5, PopplaceholderClass_Create);
    add("Pophotkey.mcc", 17, 0, PophotkeyClass_Create);
    add("CManager.mcc", 10, 0, CManagerClass_Create);
}
