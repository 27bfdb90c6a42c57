#pragma once
// Register.mui: a page group with a row of tabs above the pages, one tab a
// page, titled from MUIA_Register_Titles (a NULL-ended array of texts that
// stays the caller's). Clicking a tab shows its page (MUIA_Group_ActivePage,
// with notification). MUIA_Register_Frame TRUE puts a frame around the
// pages. Main task only.

#include "platform/mui/GroupClass.h"

extern "C" {

// The class (Register.mui); made by the registry.
MUI_CustomClass *RegisterClass_Create(void);

}  // extern "C"
