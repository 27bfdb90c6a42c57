#pragma once
// Context menus: the right mouse button on an object with MUIA_ContextMenu
// (a Menustrip.mui object, the caller's; or any other non-zero value for
// classes that build their strip) sends it MUIM_ContextMenuBuild {x, y};
// Area.mui answers the MUIA_ContextMenu strip (or NULL: no menu). The strip
// pops up at the pointer, and the item chosen comes back as
// MUIM_ContextMenuChoice {item}. Main task only.

#include "platform/base/Types.h"
#include "platform/intuition/Object.h"

extern "C" {

struct MUIP_ContextMenuBuild {
    IPTR MethodID;
    SIPTR mx;  // the pointer, window coordinates
    SIPTR my;
};
struct MUIP_ContextMenuChoice {
    IPTR MethodID;
    Object *item;
};

// Pops strip up at the screen point over the application's windows and
// waits for the choice: the chosen (enabled, non-bar) Menuitem.mui object,
// or NULL when the menu was left (its window losing the keyboard or asked
// to close). The items are not chosen (MUI_MenuChoose) by this.
[[nodiscard]] Object *MUI_PopupMenu(Object *app, Object *strip, LONG screenX, LONG screenY);
// The same for one Menu.mui object (a pull-down of a menu bar), untitled.
[[nodiscard]] Object *MUI_PopupMenuOf(Object *app, Object *menu, LONG screenX, LONG screenY);

}  // extern "C"
