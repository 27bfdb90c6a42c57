#pragma once
// Radio.mui: a column of radio buttons, one for each of MUIA_Radio_Entries
// (a NULL-ended array of texts, copied into labels); exactly one is chosen
// (MUIA_Radio_Active, with notification). Clicking a button chooses it.
// Main task only.

#include "platform/mui/GroupClass.h"

extern "C" {

// The class (Radio.mui); made by the registry.
MUI_CustomClass *RadioClass_Create(void);

}  // extern "C"
