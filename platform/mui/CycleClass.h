#pragma once
// Cycle.mui: a button showing one of several entries (MUIA_Cycle_Entries, a
// NULL-ended array of texts that stays the caller's); a click (or Return and
// space while it is the active object) moves MUIA_Cycle_Active on to the
// next entry, around at the end, with notification. Entries are shown
// through the text engine. Main task only.

#include "platform/mui/AreaClass.h"

extern "C" {

constexpr IPTR MUIV_Cycle_Active_Next = static_cast<IPTR>(-1);
constexpr IPTR MUIV_Cycle_Active_Prev = static_cast<IPTR>(-2);

// The class (Cycle.mui); made by the registry.
MUI_CustomClass *CycleClass_Create(void);

}  // extern "C"
