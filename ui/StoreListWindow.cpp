// The shared parts of the cookie browser and the password manager.

#include "ui/StoreListWindow.h"

#include "core/GUI.h"
#include "core/NList.h"
#include "include/CatalogIds.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"

// Builds and wires the body of a window that shows a list above two remove buttons.
// StoreListWindow_MakeParts makes the object tree, whose root the caller puts into its window;
// StoreListWindow_Connect needs that finished window, as the buttons call its remove method with 0
// or 1. StoreListWindow_Row then fetches the entry behind a row. The helpers keep no state: all
// pointers live in the caller's StoreListWindowParts.
BOOL StoreListWindow_MakeParts(CONST_STRPTR format, Hook *display, Hook *destruct, StoreListWindowParts *parts)
{
    *parts = {};
    // Without a destruct hook its tag turns into TAG_IGNORE, so the list never sees a NULL hook.
    Object *list = MUI_NewObject(App_ListClassName, MUIA_Frame, MUIV_Frame_InputList, MUIA_List_Title, TRUE,
                                 MUIA_List_Format, format, MUIA_List_DisplayHook, display,
                                 destruct ? MUIA_List_DestructHook : TAG_IGNORE, destruct, TAG_DONE);
    Object *view = list ? MUI_NewObject(App_ListviewClassName, MUIA_Listview_List, list, MUIA_CycleChain, 1, TAG_DONE)
                        : nullptr;
    // Once the view is made it owns the list, so the cleanup below frees the view alone.
    if (!view && list)
        MUI_DisposeObject(list);
    Object *removeAll = GUI_MakeButton(MSG_REMOVE_ALL);
    Object *remove = GUI_MakeButton(MSG_REMOVE_609);
    Object *buttons = removeAll && remove ? MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child,
                                                          removeAll, MUIA_Group_Child, remove, TAG_DONE)
                                          : nullptr;
    Object *root = view && buttons
                       ? MUI_NewObject("Group.mui", MUIA_Group_Child, view, MUIA_Group_Child, buttons, TAG_DONE)
                       : nullptr;
    if (!root) {
        // If "Remove all" could not be made, buttons is NULL and the loop frees view and remove.
        for (Object *part : {view, buttons, buttons ? nullptr : removeAll, buttons ? nullptr : remove})
            if (part)
                MUI_DisposeObject(part);
        return FALSE;
    }
    *parts = {root, view, list, removeAll, remove};
    return TRUE;
}

void StoreListWindow_Connect(Object *window, const StoreListWindowParts *parts, IPTR removeMethod)
{
    Object *list = parts->list, *remove = parts->remove, *removeAll = parts->removeAll;
    // Must stay ahead of the next notification: when the active row goes away both fire, and the
    // later one has to leave the button disabled.
    DoMethod(list, MUIM_Notify, MUIA_List_Active, MUIV_EveryTime, remove, 3, MUIM_Set, MUIA_Disabled, FALSE);
    DoMethod(list, MUIM_Notify, MUIA_List_Active, MUIV_List_Active_Off, remove, 3, MUIM_Set, MUIA_Disabled, TRUE);
    DoMethod(remove, MUIM_Notify, MUIA_Pressed, FALSE, window, 2, removeMethod, 0);
    // Added before the notification that calls the window, so the button is disabled first.
    // Nothing in these helpers enables it again.
    DoMethod(removeAll, MUIM_Notify, MUIA_Pressed, FALSE, removeAll, 3, MUIM_Set, MUIA_Disabled, TRUE);
    DoMethod(removeAll, MUIM_Notify, MUIA_Pressed, FALSE, window, 2, removeMethod, 1);
    DoMethod(window, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, window, 3, MUIM_Set, MUIA_Window_Open, FALSE);
    SetAttrs(remove, MUIA_Disabled, TRUE, TAG_DONE);
}

APTR StoreListWindow_Row(Object *list, LONG position)
{
    // The entry still belongs to the list; the caller must not free it.
    APTR entry = nullptr;
    DoMethod(list, MUIM_List_GetEntry, IPTR(position), &entry);
    return entry;
}
