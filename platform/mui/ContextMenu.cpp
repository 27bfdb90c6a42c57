// Pop-up menus: a borderless window of the strip's items, modal until one
// is chosen or the menu is left.

#include "platform/mui/ContextMenu.h"

#include <string>
#include <vector>

#include "platform/exec/Signal.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/MenustripClass.h"
#include "platform/mui/WindowClass.h"

namespace {

// Builds a temporary window with one text row for each menu item, then runs the application's
// input loop until a row is released, the window is left or a break signal comes. Rows and the
// list of item objects are filled in the same order, so the number a row's notification writes
// leads back to its item. Return IDs that arrive meanwhile are held and handed on afterwards. The
// window is disposed before the chosen item is returned.
IPTR get(Object *obj, IPTR attr)
{
    // Starts at 0 so that an attribute the object does not answer reads as null or false.
    IPTR value = 0;
    GetAttr(attr, obj, &value);
    return value;
}

// Takes a copy of the child list; an object without one gives an empty vector.
std::vector<Object *> children_of(Object *family)
{
    std::vector<Object *> out;
    auto list = reinterpret_cast<MinList *>(get(family, MUIA_Family_List));
    APTR state = list ? list->mlh_Head : nullptr;
    while (Object *child = NextObject(&state))
        out.push_back(child);
    return out;
}

struct Popup {
    Object *chosen = nullptr;
    bool left = false;  // the menu was left without a choice
    std::vector<Object *> items;  // the Menuitem.mui object of each entry
};

// One row: an item that writes its index when released.
bool add_item(Object *column, Object *item, int depth, Popup &popup)
{
    auto title = reinterpret_cast<CONST_STRPTR>(get(item, MUIA_Menuitem_Title));
    // A bar is marked by a special pointer value, so this is tested before title is used as text.
    // Bars get no entry in popup.items.
    if (title == MUI_MENU_BAR) {
        Object *bar = MUI_MakeObject(MUIO_HBar, 2);
        return bar && DoMethod(column, OM_ADDMEMBER, bar);
    }
    // Two blanks for each level: an item at depth 2 starts with four. A checkable item gets two
    // more characters in front, "* " or blanks.
    std::string text = std::string(static_cast<size_t>(depth) * 2, ' ') + (title ? title : "");
    if (get(item, MUIA_Menuitem_Checkit))
        text = (get(item, MUIA_Menuitem_Checked) ? "* " : "  ") + text;
    // Item titles may come from outside (bookmarks, history): shown literally.
    Object *row = MUI_NewObject("Text.mui", MUIA_Text_Contents, text.c_str(), MUIA_Text_Literal, TRUE, MUIA_InputMode,
                                MUIV_InputMode_RelVerify, MUIA_InnerLeft, 4, MUIA_InnerRight, 4, MUIA_Disabled,
                                get(item, MUIA_Menuitem_Enabled) ? FALSE : TRUE, TAG_DONE);
    if (!row || !DoMethod(column, OM_ADDMEMBER, row)) {
        // A row the column did not take must be freed here; rows already added go with the column.
        MUI_DisposeObject(row);
        return false;
    }
    // Disabled items are listed too, because their rows are numbered like the others. Sub-items
    // follow their parent directly, in both the rows and this list.
    popup.items.push_back(item);
    for (Object *sub : children_of(item))
        if (!add_item(column, sub, depth + 1, popup))
            return false;
    return true;
}

Object *popup_menus(Object *app, const std::vector<Object *> &menus, bool titles, LONG screenX, LONG screenY);

}  // namespace

extern "C" {

// Shows the strip's menus one below the other in a single window, with their titles as headings.
Object *MUI_PopupMenu(Object *app, Object *strip, LONG screenX, LONG screenY)
{
    if (!app || !strip)
        return nullptr;
    return popup_menus(app, children_of(strip), true, screenX, screenY);
}

Object *MUI_PopupMenuOf(Object *app, Object *menu, LONG screenX, LONG screenY)
{
    if (!app || !menu)
        return nullptr;
    return popup_menus(app, {menu}, false, screenX, screenY);
}

}  // extern "C"

namespace {

// Returns NULL when building fails, when there is no item to show, or when the menu ends without a
// choice. It blocks the caller, but the application's input keeps being handled meanwhile.
Object *popup_menus(Object *app, const std::vector<Object *> &menus, bool titles, LONG screenX, LONG screenY)
{
    Popup popup;
    ULONG picked = 0;  // 1-based index of the entry released, 0 none
    Object *column = MUI_NewObject("Group.mui", MUIA_Group_Spacing, 1, MUIA_Frame, MUIV_Frame_PopUp, TAG_DONE);
    bool ok = column != nullptr;
    for (Object *menu : ok ? menus : std::vector<Object *>{}) {
        auto title = reinterpret_cast<CONST_STRPTR>(get(menu, MUIA_Menu_Title));
        if (titles && title && *title) {
            Object *heading = MUI_NewObject("Text.mui", MUIA_Text_PreParse, "\x1b" "b", MUIA_Text_Contents, title,
                                            MUIA_Text_Literal, TRUE, TAG_DONE);
            ok = ok && heading && DoMethod(column, OM_ADDMEMBER, heading);
        }
        for (Object *item : children_of(menu))
            ok = ok && add_item(column, item, 0, popup);
    }
    if (!ok || popup.items.empty()) {
        MUI_DisposeObject(column);
        return nullptr;
    }
    // The rows' notifications write into picked: point them at it now.
    APTR state = reinterpret_cast<MinList *>(get(column, MUIA_Group_ChildList))->mlh_Head;
    // Counts just the rows that take input, skipping headings and bars. With a heading, Open, a
    // bar and Quit, Open writes 1 and Quit 2, matching items[0] and items[1].
    ULONG index = 0;
    while (Object *row = NextObject(&state)) {
        if (!MUI_IsKindOf(row, MUI_GetClass("Text.mui")) || !get(row, MUIA_InputMode))
            continue;
        ++index;
        DoMethod(row, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Self, 3, MUIM_WriteLong, index, &picked);
    }
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_Borderless, TRUE, MUIA_Window_CloseGadget, FALSE,
                                   MUIA_Window_DragBar, FALSE, MUIA_Window_SizeGadget, FALSE, MUIA_Window_DepthGadget,
                                   FALSE, MUIA_Window_LeftEdge, screenX, MUIA_Window_TopEdge, screenY,
                                   MUIA_Window_RootObject, column, TAG_DONE);
    if (!window || !DoMethod(app, OM_ADDMEMBER, window)) {
        // Once the window exists the column belongs to it and goes with it; without a window the
        // column is disposed on its own.
        if (window)
            MUI_DisposeObject(window);
        else
            MUI_DisposeObject(column);
        return nullptr;
    }
    // Kept so that a menu opened over a modal window gives that window its modal state back.
    Object *previousModal = reinterpret_cast<Object *>(get(app, MUIA_Application_Modal));
    SetAttrs(app, MUIA_Application_Modal, window, TAG_DONE);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    ULONG left = 0;
    // Added after opening, so changes reported during the opening do not end the menu.
    DoMethod(window, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Self, 3, MUIM_WriteLong, 1, &left);
    DoMethod(window, MUIM_Notify, MUIA_Window_Activate, FALSE, MUIV_Notify_Self, 3, MUIM_WriteLong, 1, &left);
    std::vector<IPTR> held;
    ULONG signals = 0;
    while (get(window, MUIA_Window_Open) && !picked && !left) {
        // IDs are not returned to the application inside the loop, since NewInput would deliver
        // them again at once and the loop would never rest.
        if (IPTR id = DoMethod(app, MUIM_Application_NewInput, &signals))
            held.push_back(id);
        // The input just handled may have made the choice; waiting now would hold the menu open
        // until another signal.
        if (picked || left)
            break;
        if (signals) {
            signals = Wait(signals | SIGBREAKF_CTRL_C);
            if (signals & SIGBREAKF_CTRL_C) {
                // Wait cleared the break signal, so it is set again for the caller's own loop to
                // see.
                SetSignal(SIGBREAKF_CTRL_C, SIGBREAKF_CTRL_C);
                break;
            }
        }
    }
    for (IPTR id : held)
        DoMethod(app, MUIM_Application_ReturnID, id);
    SetAttrs(app, MUIA_Application_Modal, previousModal, TAG_DONE);
    DoMethod(app, OM_REMMEMBER, window);
    // The notifications hold the addresses of picked and left, which are locals, so the window and
    // its rows must be gone before this returns.
    MUI_DisposeObject(window);
    if (!picked || picked > popup.items.size())
        return nullptr;
    Object *item = popup.items[picked - 1];
    // The row copied the enabled state when it was built; the item is asked again in case it
    // changed while the menu was open.
    return get(item, MUIA_Menuitem_Enabled) ? item : nullptr;
}

}  // namespace
