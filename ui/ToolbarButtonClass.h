#pragma once
// ToolbarButtonClass (SpeedButton.mcc, MUIA_ContextMenu TRUE unless the caller
// says otherwise): the Back and Forward buttons of the
// toolbar. The toolbar makes them from its records; the only addition is the
// context menu, asked for when the menu button goes down on the button: its
// MUIA_UserData tells the kind (3 Back, 4 Forward), and the button's
// browser object (MUIA_ToolbarButton_Browser, set by the toolbar
// construction) is asked MM_Browser_BuildHistoryMenus {kind} for the strip
// to pop up (0: no menu). Without a browser object the application's active
// window is asked (MM_App_ToActiveWindowTarget). The strips stay the
// browser window's; the item chosen from one is chosen as a menu item
// (MUI_MenuChoose), so its MUIA_Menuitem_Trigger notification runs. Any
// other user data: no menu. Main task only.

#include "include/UIIds.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

constexpr IPTR TOOLBARBUTTON_BACK = 3;
constexpr IPTR TOOLBARBUTTON_FORWARD = 4;

// MA_ToolbarButton_Browser (include/UIIds.def, new/set/get): the browser
// object the button belongs to; NULL: the active window.

[[nodiscard]] BOOL ToolbarButton_CreateClass();
void ToolbarButton_DeleteClass();
[[nodiscard]] MUI_CustomClass *ToolbarButton_GetClass();
