#pragma once
// The parts the two windows over the network side's stores share (the
// cookie browser and the password manager): a titled list of the
// program-wide list class in its list view, "Remove all" and "Remove"
// below it, and how they are connected. Main task only.

#include "platform/base/Hook.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"

struct StoreListWindowParts {
    Object *root;       // the window's root group: the list view above the buttons
    Object *listView;
    Object *list;
    Object *removeAll;
    Object *remove;
};

/// Makes the parts: the list with an input-list frame, a title row, format
/// and the hooks (destruct may be NULL). FALSE (nothing left over) when one
/// cannot be made.
[[nodiscard]] BOOL StoreListWindow_MakeParts(CONST_STRPTR format, Hook *display, Hook *destruct,
                                             StoreListWindowParts *parts);

/// The notifications of a made window: the active row enables "Remove" (it
/// starts disabled), "Remove" calls removeMethod {0} on window, "Remove
/// all" disables itself and calls removeMethod {1}, the close gadget hides
/// the window.
void StoreListWindow_Connect(Object *window, const StoreListWindowParts *parts, IPTR removeMethod);

/// The entry of a row (a position or MUIV_List_GetEntry_Active), or NULL.
[[nodiscard]] APTR StoreListWindow_Row(Object *list, LONG position);
