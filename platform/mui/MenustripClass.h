#pragma once
// Menustrip.mui: the menus of an application or window (a Family of Menu.mui
// objects), MUIA_Menustrip_Enabled (default TRUE); and the menu calls:
// building a strip from a NewMenu table, choosing an item, and finding the
// item of a shortcut key. Main task only.

#include "platform/mui/FamilyClass.h"
#include "platform/mui/MenuitemClass.h"

extern "C" {

// A NewMenu table: records up to one of type NM_END.
constexpr UBYTE NM_END = 0;
constexpr UBYTE NM_TITLE = 1;
constexpr UBYTE NM_ITEM = 2;
constexpr UBYTE NM_SUB = 3;
#define NM_BARLABEL MUI_MENU_BAR

// nm_Flags
constexpr UWORD NM_MENUDISABLED = 0x0010;  // NM_TITLE: the menu starts disabled
constexpr UWORD NM_ITEMDISABLED = 0x0010;  // NM_ITEM/NM_SUB: the item starts disabled
constexpr UWORD CHECKIT = 0x0001;          // a checkable item
constexpr UWORD MENUTOGGLE = 0x0008;       // choosing it again takes the check away
constexpr UWORD CHECKED = 0x0100;          // checked at start

struct NewMenu {
    UBYTE nm_Type;
    CONST_STRPTR nm_Label;     // copied; NM_BARLABEL for a bar
    CONST_STRPTR nm_CommKey;   // shortcut key (first character), or NULL
    UWORD nm_Flags;
    LONG nm_MutualExclude;     // MUIA_Menuitem_Exclude
    APTR nm_UserData;          // MUIA_UserData (the menu id)
};

// A menu strip of the table, or NULL when the table is malformed (an item
// before any title, a sub-item before any item) or memory is short.
[[nodiscard]] Object *MUI_MakeMenustrip(const NewMenu *table);

// Chooses an item as the user does: nothing (FALSE) when it, its menu or
// the strip is disabled or it is a bar; else its check mark changes
// (checkable items; Toggle takes it away again; Exclude unchecks the items
// named), MUIA_Menuitem_Trigger is set, and the application the strip
// belongs to gets MUIA_Application_MenuAction = the item's user data.
BOOL MUI_MenuChoose(Object *item);

// The enabled item of strip whose shortcut is key (either case), or NULL.
[[nodiscard]] Object *MUI_MenuFindShortcut(Object *strip, char key);

// The class (Menustrip.mui); made by the registry.
MUI_CustomClass *MenustripClass_Create(void);

}  // extern "C"
