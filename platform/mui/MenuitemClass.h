#pragma once
// Menuitem.mui: one item of a menu (a Family: its children are sub-items).
// MUIA_Menuitem_Title (copied; MUI_MENU_BAR makes a separator bar),
// _Shortcut (copied; its first character is the key), _Checkit, _Checked,
// _Toggle, _Exclude (a mask of the items of the same menu, by place, that
// lose their check when this one gets it), _Enabled (default TRUE) and
// _Trigger (set when the item is chosen: notify on it with MUIV_EveryTime).
// Main task only.

#include "platform/mui/FamilyClass.h"

extern "C" {

// The title of a separator bar.
#define MUI_MENU_BAR (reinterpret_cast<CONST_STRPTR>(static_cast<IPTR>(-1)))

// The class (Menuitem.mui); made by the registry.
MUI_CustomClass *MenuitemClass_Create(void);

}  // extern "C"
