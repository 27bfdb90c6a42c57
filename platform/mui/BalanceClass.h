#pragma once
// Balance.mui: a handle between two children of a group. Dragging it with
// the select button moves room from one neighbour to the other: their
// weights (MUIA_HorizWeight in a row, MUIA_VertWeight in a column) become
// their new sizes, within their ranges, and the group lays out again.
// Main task only.

#include "platform/mui/AreaClass.h"

extern "C" {

// The thickness of the handle along the group's direction.
constexpr LONG MUI_BALANCE_THICKNESS = 6;

// The class (Balance.mui); made by the registry.
MUI_CustomClass *BalanceClass_Create(void);

}  // extern "C"
