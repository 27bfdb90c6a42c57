#pragma once
// The window registry: every top-level browser window and every mail
// compose window, in registration order. Each has a number from 1 to 255
// (in its title, its item of the "Windows" menu and the scripting port's
// WIN argument). Closing is deferred: owners mark a window, and the next
// WindowList_CloseMarked closes it at a moment when none of its methods
// runs; when the last window has closed the program ends.
//
// An entry marked for removal (its owner disposed of the window) is only
// freed: no look-up, broadcast or command reaches it any more.
//
// Main task only; the list has no lock. Other tasks reach windows through
// the method queue.

#include "platform/base/List.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"

// Sizes of an entry's text buffers (with the terminating zero).
constexpr ULONG WINDOWLIST_TITLE_SIZE = 128;
constexpr ULONG WINDOWLIST_LABEL_SIZE = 48;
constexpr ULONG WINDOWLIST_SHORTCUT_SIZE = 4;

// The highest window number, and the first user data of the "Windows" menu
// items (item of window n: WINDOWLIST_MENU_UDATA + n).
constexpr ULONG WINDOWLIST_MAX_NUMBER = 255;
constexpr ULONG WINDOWLIST_MENU_UDATA = 20000;
// The user data of the "Windows" menu in the application's menu strip.
constexpr ULONG WINDOWLIST_WINDOWS_MENU = 5013;

// The answer of WindowList_RexxCommand for a number no window has.
constexpr IPTR WINDOWLIST_RC_NOWINDOW = 10;

// One registered window. The entry belongs to the registry.
struct WindowListEntry {
    MinNode wle_Node;
    Object *wle_Object;  // the registered object (top browser object, or the window itself)
    Object *wle_Window;  // the window showing it, or NULL when wle_Object is the window
    ULONG wle_Number;    // 1..255, unique
    char wle_Title[WINDOWLIST_TITLE_SIZE];        // the window title last set
    char wle_MenuLabel[WINDOWLIST_LABEL_SIZE];    // text of the "Windows" menu item
    char wle_Shortcut[WINDOWLIST_SHORTCUT_SIZE];  // "1".."9", "0" for 10, else ""
    Object *wle_MenuItem;  // the menu item, NULL once removed or when none was made
    ULONG wle_Closing;     // close at the next WindowList_CloseMarked
    ULONG wle_Remove;      // unlink and free at the next WindowList_CloseMarked
};

// Empties the list (start-up; entries still there are freed without
// touching their windows).
void WindowList_Init();

// The lowest number 1..255 that no entry uses; 0 when all are in use
// (callers then build no window).
[[nodiscard]] ULONG WindowList_FreeNumber();

// Registers a window: object, its window (NULL when object is the window),
// the number from WindowList_FreeNumber. With setTitle the title (NULL
// counts as "") is set at once. The entry gets an item in the "Windows"
// menu (when App_MenuStrip has that menu) that activates and raises the
// window. Returns the entry, or NULL when memory is short (the window is
// then not registered).
WindowListEntry *WindowList_Add(Object *object, Object *window, CONST_STRPTR title, ULONG number, BOOL setTitle);
// WindowList_Add(window, NULL, title, number, TRUE) (mail compose windows).
WindowListEntry *WindowList_AddPlain(Object *window, CONST_STRPTR title, ULONG number);

// Sets the window title "[n] Trevane PPC · <at most 100 characters>", the
// shortcut and the menu label "[n] <at most 32 characters>" (with "..."
// when the title was cut) of entry, or of object's entry when entry is
// NULL (nothing happens when object has none). The label's escape
// introducers are neutralised: page titles are outside text.
void WindowList_SetTitle(Object *object, CONST_STRPTR title, WindowListEntry *entry);
// WindowList_SetTitle(object, title, NULL); in single-window mode every
// registered object then gets MM_Browser_RefreshWindowTabs.
void WindowList_Retitle(Object *object, CONST_STRPTR title);

// Takes the menu items of object's entries out of the "Windows" menu,
// disposes of them and marks the entries for removal (for owners that
// dispose of their window themselves).
void WindowList_RemoveMenuItem(Object *object);

// Marks the first entry of object for closing.
void WindowList_MarkClosing(Object *object);

// Closes every marked window (snapshot, close, out of the application,
// detach, menu item away, dispose), frees the removed entries, and then
// asks App_Object to quit when no window is left, else runs one collection
// of script objects.
void WindowList_CloseMarked();

// Marks every entry and closes them (shut-down).
void WindowList_CloseAll();

// The number of the entry whose object is the active browser object
// (App_ActiveBrowser); 0 when none.
[[nodiscard]] ULONG WindowList_ActiveNumber();

// Sends the method message to every registered object in list order.
// BroadcastMsg answers the last object's answer (0 for an empty list).
IPTR WindowList_BroadcastMsg(Msg message);
template <typename... Words>
inline void WindowList_Broadcast(IPTR methodID, Words... words)
{
    IPTR message[] = {methodID, intuition_detail::to_word(words)...};
    (void)WindowList_BroadcastMsg(reinterpret_cast<Msg>(message));
}

// Sends the message to the object of window number: straight when the
// internal-action flag is set, else as MM_Browser_ForwardCommand {id,
// message}. Answers the method's answer, or WINDOWLIST_RC_NOWINDOW when no
// entry has the number.
IPTR WindowList_RexxCommand(ULONG number, Msg message);

// Finds a registered object by name: mode 1 the first whose MA_JsName
// equals name (case matters); mode 0 the first non-NULL answer of
// MM_Browser_FindFrame {name, &found}. NULL when none (or name is NULL).
[[nodiscard]] Object *WindowList_FindByName(CONST_STRPTR name, ULONG mode);

// The object of the n-th entry (from 0) that has a separate window, and
// its menu label; NULL past the end. The label belongs to the entry.
[[nodiscard]] Object *WindowList_Nth(ULONG n);
[[nodiscard]] CONST_STRPTR WindowList_NthLabel(ULONG n);

// The entry of window number n, or of the first entry of object; NULL when
// none. For the scripting port and tests.
[[nodiscard]] WindowListEntry *WindowList_FindNumber(ULONG number);
[[nodiscard]] WindowListEntry *WindowList_FindObject(Object *object);
// The number of entries (those marked for removal included).
[[nodiscard]] ULONG WindowList_Count();

// With smooth scrolling on (the cached setting), sets the scroll group's
// smooth-scrolling switch to value; else nothing.
void SmoothScroll_Apply(Object *scrollGroup, IPTR value);
