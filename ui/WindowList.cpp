// The window registry and the "Windows" menu.

#include "ui/WindowList.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/GUI.h"
#include "core/PrefsGlobals.h"
#include "include/AppIds.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/FamilyClass.h"
#include "platform/mui/MUIClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/NotifyClass.h"
#include "platform/mui/WindowClass.h"
#include "script/JSGC.h"
#include "script/JSObject.h"
#include "ui/AppClass.h"

namespace {

// The scroll group's smooth-scrolling switch.
constexpr IPTR SMOOTHSCROLL_ATTRIBUTE = 0x8042b7c7;

// The longest part of the page title in the window title and in the label.
constexpr int TITLE_PART_MAX = 100;
// Widest label: "[255] " (6) + 32 + "..." (3) + the zero = 42 bytes, which fits
// WINDOWLIST_LABEL_SIZE (48). Raise the two together.
constexpr size_t LABEL_PART_MAX = 32;

MinList g_entries;
bool g_ready = false;

// Every walk over the registry starts here, so the list header is set up on first use even if
// WindowList_Init has not run. A zeroed MinList is not a valid empty list: its header has to point
// into itself.
MinList *entries()
{
    if (!g_ready) {
        NewMinList(&g_entries);
        g_ready = true;
    }
    return &g_entries;
}

WindowListEntry *entry_of(MinNode *node)
{
    // The cast holds only while wle_Node is the first member of WindowListEntry.
    return reinterpret_cast<WindowListEntry *>(node);
}

WindowListEntry *first_entry()
{
    MinNode *node = MinListFirst(entries());
    return node ? entry_of(node) : nullptr;
}

WindowListEntry *next_entry(WindowListEntry *entry)
{
    MinNode *node = MinListNext(&entry->wle_Node);
    return node ? entry_of(node) : nullptr;
}

// The object that is addressed as the entry's window.
// An entry whose owner has disposed of its window (remove flag) is no
// longer reached by anything but the freeing.
bool live(const WindowListEntry *entry)
{
    return entry->wle_Object && !entry->wle_Remove;
}

Object *window_object(const WindowListEntry *entry)
{
    return entry->wle_Window ? entry->wle_Window : entry->wle_Object;
}

Object *windows_menu()
{
    if (!App_MenuStrip)
        return nullptr;
    return reinterpret_cast<Object *>(DoMethod(App_MenuStrip, MUIM_FindUData, WINDOWLIST_WINDOWS_MENU));
}

// Frees the entry structures only. Menu items must be gone by now; WindowList_RemoveMenuItem
// disposes of them at the moment it sets the remove flag.
void free_entries_marked_for_removal()
{
    WindowListEntry *entry = first_entry();
    while (entry) {
        // Read before the delete, since the link to the next entry lies inside the entry.
        WindowListEntry *next = next_entry(entry);
        if (entry->wle_Remove) {
            RemoveMinNode(&entry->wle_Node);
            delete entry;
        }
        entry = next;
    }
}

}  // namespace

void WindowList_Init()
{
    MinList *list = entries();
    while (MinNode *node = RemHeadMinList(list))
        delete entry_of(node);
}

ULONG WindowList_FreeNumber()
{
    // One flag per number, with index 0 left unused. Entries marked for removal still hold their
    // number until they are freed, so it is not given out twice. With 1, 2 and 4 in the list the
    // answer is 3.
    bool used[WINDOWLIST_MAX_NUMBER + 1] = {};
    for (WindowListEntry *entry = first_entry(); entry; entry = next_entry(entry))
        if (entry->wle_Number <= WINDOWLIST_MAX_NUMBER)
            used[entry->wle_Number] = true;
    for (ULONG number = 1; number <= WINDOWLIST_MAX_NUMBER; number++)
        if (!used[number])
            return number;
    return 0;
}

WindowListEntry *WindowList_Add(Object *object, Object *window, CONST_STRPTR title, ULONG number, BOOL setTitle)
{
    // The braces zero the entry: texts start as "", the flags as 0 and the menu item as NULL,
    // which WindowList_SetTitle relies on below.
    auto *entry = new (std::nothrow) WindowListEntry{};
    if (!entry)
        return nullptr;
    entry->wle_Object = object;
    entry->wle_Window = window;
    entry->wle_Number = number;
    // Done before the menu item is made, so that the item starts with its label and shortcut. The
    // entry is passed along because it is not in the list yet and a look-up by object would miss
    // it.
    if (setTitle)
        WindowList_SetTitle(object, title, entry);

    // The item's user data is the base plus the number: window 3 gets 20003. If no item can be
    // made, the window is still registered, just without a menu entry.
    entry->wle_MenuItem = MUI_MakeObject(MUIO_Menuitem, entry->wle_MenuLabel,
                                         number <= 10 ? entry->wle_Shortcut : nullptr, 0,
                                         WINDOWLIST_MENU_UDATA + number);
    if (entry->wle_MenuItem) {
        if (Object *menu = windows_menu())
            DoMethod(menu, MUIM_Family_AddTail, entry->wle_MenuItem);
        // Choosing the item raises its window without going through the main loop.
        Object *target = window_object(entry);
        // Both notifications keep a pointer to the window, so the item has to be disposed of
        // before the window is. WindowList_CloseMarked keeps that order.
        DoMethod(entry->wle_MenuItem, MUIM_Notify, MUIA_Menuitem_Trigger, MUIV_EveryTime, target, 3, MUIM_Set,
                 MUIA_Window_Activate, TRUE);
        DoMethod(entry->wle_MenuItem, MUIM_Notify, MUIA_Menuitem_Trigger, MUIV_EveryTime, target, 1,
                 MUIM_Window_ToFront);
    }
    AddTailMinList(entries(), &entry->wle_Node);
    return entry;
}

WindowListEntry *WindowList_AddPlain(Object *window, CONST_STRPTR title, ULONG number)
{
    return WindowList_Add(window, nullptr, title, number, TRUE);
}

void WindowList_SetTitle(Object *object, CONST_STRPTR title, WindowListEntry *entry)
{
    if (!entry)
        entry = WindowList_FindObject(object);
    if (!entry)
        return;
    if (!title)
        title = "";
    const long number = long(entry->wle_Number);

    // The precision cuts the title at 100 characters. The longest result is "[255] Trevane PPC
    // \xB7 " (20) + 100 + the zero = 121 bytes of the 128.
    std::snprintf(entry->wle_Title, sizeof entry->wle_Title, "[%ld] Trevane PPC \xB7 %.*s", number,
                  TITLE_PART_MAX, title);
    Object *window = entry->wle_Window ? entry->wle_Window : object;
    if (window)
        SetAttrs(window, MUIA_Window_Title, entry->wle_Title, TAG_DONE);

    // Window 10 gets the key "0", as a shortcut is a single digit. From 11 on the buffer keeps the
    // "" it was created with.
    if (number <= 10)
        std::snprintf(entry->wle_Shortcut, sizeof entry->wle_Shortcut, "%ld", number == 10 ? 0L : number);

    // "..." only when the title was cut: a short title keeps its full text.
    char part[LABEL_PART_MAX + 1];
    GUI_StripEscapesInto(title, part, sizeof part);
    // Measured on the full title, since part never holds more than 32 characters: 32 fit without
    // dots, 33 give "...".
    const bool cut = std::strlen(title) > LABEL_PART_MAX;
    std::snprintf(entry->wle_MenuLabel, sizeof entry->wle_MenuLabel, "[%ld] %s%s", number, part, cut ? "..." : "");

    // Menu items keep copies of their texts, so they are told of the change.
    if (entry->wle_MenuItem)
        SetAttrs(entry->wle_MenuItem, MUIA_Menuitem_Title, entry->wle_MenuLabel, MUIA_Menuitem_Shortcut,
                 number <= 10 ? entry->wle_Shortcut : "", TAG_DONE);
}

void WindowList_Retitle(Object *object, CONST_STRPTR title)
{
    WindowList_SetTitle(object, title, nullptr);
    if (Prefs_Globals.singleWindow.load())
        WindowList_Broadcast(MM_Browser_RefreshWindowTabs);
}

void WindowList_RemoveMenuItem(Object *object)
{
    // Goes through the raw list without stopping at the first match, so every entry of object is
    // marked. A second call does no harm, because the item pointer is NULL by then.
    for (WindowListEntry *entry = first_entry(); entry; entry = next_entry(entry)) {
        if (entry->wle_Object != object)
            continue;
        if (entry->wle_MenuItem) {
            // An item made while there was no "Windows" menu has no parent. One that has a parent
            // must leave it before it is disposed of, or the menu would keep a pointer to a dead
            // object.
            if (MUI_ParentOf(entry->wle_MenuItem))
                DoMethod(MUI_ParentOf(entry->wle_MenuItem), MUIM_Family_Remove, entry->wle_MenuItem);
            MUI_DisposeObject(entry->wle_MenuItem);
            entry->wle_MenuItem = nullptr;
        }
        entry->wle_Remove = 1;
    }
}

void WindowList_MarkClosing(Object *object)
{
    if (WindowListEntry *entry = WindowList_FindObject(object))
        entry->wle_Closing = 1;
}

void WindowList_CloseMarked()
{
    // Entries are only flagged inside this loop and freed after it, so stepping on from an entry
    // whose window has just been disposed of stays valid.
    for (WindowListEntry *entry = first_entry(); entry; entry = next_entry(entry)) {
        // An entry marked for removal belongs to a window its owner has
        // already disposed of: it must not be touched again.
        if (!entry->wle_Closing || !entry->wle_Object || entry->wle_Remove)
            continue;
        Object *object = entry->wle_Object;
        Object *window = window_object(entry);
        DoMethod(window, MM_Browser_Snapshot);
        SetAttrs(window, MUIA_Window_Open, FALSE, TAG_DONE);
        // The window leaves the application before it is disposed of, so the application never
        // holds a dead member.
        if (App_Object)
            DoMethod(App_Object, OM_REMMEMBER, window);
        DoMethod(object, MM_Browser_Detach);
        // Must come before the disposal below: the item's notifications point at this window.
        WindowList_RemoveMenuItem(object);
        App_ForgetBrowser(object);
        MUI_DisposeObject(window);
        entry->wle_Remove = 1;
    }
    free_entries_marked_for_removal();

    // Tested after the freeing, so entries that owners had marked for removal no longer count as
    // open windows. The test also runs when nothing was marked for closing.
    if (IsMinListEmpty(entries())) {
        if (App_Object)
            DoMethod(App_Object, MUIM_Application_ReturnID, MUIV_Application_ReturnID_Quit);
    } else {
        (void)JSGC_Collect();  // the closed windows' script objects are garbage now
    }
}

void WindowList_CloseAll()
{
    // Entries already marked for removal get the flag too, but WindowList_CloseMarked skips them
    // and only frees them.
    for (WindowListEntry *entry = first_entry(); entry; entry = next_entry(entry))
        entry->wle_Closing = 1;
    WindowList_CloseMarked();
}

ULONG WindowList_ActiveNumber()
{
    Object *active = App_ActiveBrowser();
    if (!active)
        return 0;
    for (WindowListEntry *entry = first_entry(); entry; entry = next_entry(entry))
        if (live(entry) && entry->wle_Object == active)
            return entry->wle_Number;
    return 0;
}

IPTR WindowList_BroadcastMsg(Msg message)
{
    IPTR result = 0;
    WindowListEntry *entry = first_entry();
    while (entry) {
        // The method may mark or remove entries; the next one is taken first.
        WindowListEntry *next = next_entry(entry);
        // Tested at the entry's own turn, so a window that an earlier receiver marked for removal
        // is passed over. Skipped entries leave result as it was.
        if (live(entry))
            result = DoMethodA(entry->wle_Object, message);
        entry = next;
    }
    return result;
}

IPTR WindowList_RexxCommand(ULONG number, Msg message)
{
    WindowListEntry *entry = WindowList_FindNumber(number);
    if (!entry)
        return WINDOWLIST_RC_NOWINDOW;
    if (App_InternalAction())
        return DoMethodA(entry->wle_Object, message);
    return DoMethod(entry->wle_Object, MM_Browser_ForwardCommand, message);
}

Object *WindowList_FindByName(CONST_STRPTR name, ULONG mode)
{
    if (!name)
        return nullptr;
    for (WindowListEntry *entry = first_entry(); entry; entry = next_entry(entry)) {
        if (!live(entry))
            continue;
        // Mode 1 compares the registered objects' own names. Any other value asks each object to
        // search its frames.
        if (mode == 1) {
            IPTR own = 0;
            if (GetAttr(MA_JsName, entry->wle_Object, &own) && own &&
                std::strcmp(reinterpret_cast<CONST_STRPTR>(own), name) == 0)
                return entry->wle_Object;
        } else {
            // Starts as NULL so that an object which does not fill it in counts as no match.
            Object *found = nullptr;
            DoMethod(entry->wle_Object, MM_Browser_FindFrame, name, &found);
            if (found)
                return found;
        }
    }
    return nullptr;
}

namespace {

// Counts only live entries with a separate window, so n is neither a window number nor a list
// position. For browser, compose window, browser, n = 1 gives the second browser. Indices move
// down when an earlier window is marked for removal.
WindowListEntry *nth_with_window(ULONG n)
{
    for (WindowListEntry *entry = first_entry(); entry; entry = next_entry(entry)) {
        if (!entry->wle_Window || !live(entry))
            continue;
        if (n == 0)
            return entry;
        n--;
    }
    return nullptr;
}

}  // namespace

Object *WindowList_Nth(ULONG n)
{
    WindowListEntry *entry = nth_with_window(n);
    return entry ? entry->wle_Object : nullptr;
}

CONST_STRPTR WindowList_NthLabel(ULONG n)
{
    WindowListEntry *entry = nth_with_window(n);
    return entry ? entry->wle_MenuLabel : nullptr;
}

WindowListEntry *WindowList_FindNumber(ULONG number)
{
    for (WindowListEntry *entry = first_entry(); entry; entry = next_entry(entry))
        if (live(entry) && entry->wle_Number == number)
            return entry;
    return nullptr;
}

WindowListEntry *WindowList_FindObject(Object *object)
{
    if (!object)
        return nullptr;
    for (WindowListEntry *entry = first_entry(); entry; entry = next_entry(entry))
        if (live(entry) && entry->wle_Object == object)
            return entry;
    return nullptr;
}

ULONG WindowList_Count()
{
    ULONG count = 0;
    for (WindowListEntry *entry = first_entry(); entry; entry = next_entry(entry))
        count++;
    return count;
}

void SmoothScroll_Apply(Object *scrollGroup, IPTR value)
{
    // With the setting off the group's switch is left as it is, not cleared.
    if (scrollGroup && Prefs_Globals.smoothScroll.load())
        SetAttrs(scrollGroup, SMOOTHSCROLL_ATTRIBUTE, value, TAG_DONE);
}
