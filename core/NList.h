#pragma once
// The list classes every list and listview of the program is made of: the
// toolkit's own (List.mui, Listview.mui), or the column lists (NList.mcc,
// NListview.mcc) when those are there. Main task; the values are set once
// at start-up and only read afterwards.

#include "platform/base/Types.h"

// The class names (constants, never freed).
extern CONST_STRPTR App_ListClassName;
extern CONST_STRPTR App_ListviewClassName;
// 1 when the column lists are used, else 0.
extern LONG App_NListAvailable;

// Switches to the column lists when an NList.mcc object can be made; else
// nothing changes.
void NList_Detect();

// Back to List.mui/Listview.mui and 0 (tests, shut-down).
void NList_Reset();
