#pragma once
// The context-menu editor, the settings window's last page: the Page,
// Link and Image menus (ui/ContextMenu.h) as trees, items added, removed,
// renamed, made separators and given actions (ui/ActionEditorClass.h); the
// three menus are written into the edit overlay when the page goes.
//
// Stored form: item n of a menu has its label, action type (-1 for a
// separator, stored with the label "---"), action text and level at n of
// the menu's four setting groups; the menu ends with an empty label of
// type 0. Items the user left without a label are not stored; an item's
// type is written back as it was read unless the user changed it.
//
// Main task only.

#include "include/UIIds.h"
#include "platform/mui/MUIClass.h"

struct MP_ContextMenuEditor_Menu {
    IPTR MethodID;
    IPTR menu;
};

[[nodiscard]] BOOL ContextMenuEditorClass_Create();
void ContextMenuEditorClass_Delete();
[[nodiscard]] MUI_CustomClass *ContextMenuEditorClass_Get();

/// The page's parts: 0..2 the trees of the page, link and image menu, 3
/// the label field, 4 the action editor, 5 the menu cycle, 6 the label/bar
/// cycle, 7 Add, 8 Remove; NULL for another number or object.
[[nodiscard]] Object *ContextMenuEditor_Part(Object *page, ULONG part);
