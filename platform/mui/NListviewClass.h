#pragma once
// NListview.mcc: Listview.mui (the list and its scroll bar) around an
// NList.mcc; the NList methods and attributes given to it go on to its
// list, as Listview.mui passes on multi-select, input and drag sorting.
// Main task only.

#include "platform/mui/NListClass.h"

extern "C" {

// The class (NListview.mcc); made by the registry.
MUI_CustomClass *NListviewClass_Create(void);

}  // extern "C"
