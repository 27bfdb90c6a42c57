#pragma once
// Busy.mcc: a bar with a block moving to and fro while work of unknown
// length goes on.
//
// While the object is shown, the application's timer sends it
// MUIM_Busy_Move every MUIA_Busy_Speed milliseconds (default 40; at least
// 10; MUIV_Busy_Speed_Off: no timer); MUIA_Busy_Moving answers whether that
// timer runs. MUIM_Busy_Move advances MUIA_Busy_Position (0..
// kBusySteps-1, and back) by one step and redraws. Main task only.

#include "platform/mui/AreaClass.h"

extern "C" {

constexpr IPTR MUIV_Busy_Speed_Off = 0;
constexpr LONG kBusySteps = 32;

// The class (Busy.mcc); made by the registry.
MUI_CustomClass *BusyClass_Create(void);

}  // extern "C"
