#pragma once
// TearOffBay.mcc: a group that holds tear-off panels (TearOffPanel.mcc).
//
// This version keeps panels docked: tearing a panel off into a window of
// its own is not offered, so a bay is a plain group of its panels (vertical
// unless MUIA_Group_Horiz). MUIA_TearOffBay_LinkedBay (set, repeatedly):
// tells a bay another bay of the same window (up to 8 are kept; the same
// bay is kept once); MUIA_TearOffBay_Bays (get) answers how many are
// known. Main task only.

#include "platform/mui/GroupClass.h"

extern "C" {

// The class (TearOffBay.mcc); made by the registry.
MUI_CustomClass *TearOffBayClass_Create(void);

}  // extern "C"
