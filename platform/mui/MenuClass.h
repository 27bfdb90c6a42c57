#pragma once
// Menu.mui: a menu of a menu strip (a Family of Menuitem.mui objects) with
// MUIA_Menu_Title (copied) and MUIA_Menu_Enabled (default TRUE).
// Main task only.

#include "platform/mui/FamilyClass.h"

extern "C" {

// The class (Menu.mui); made by the registry.
MUI_CustomClass *MenuClass_Create(void);

}  // extern "C"
