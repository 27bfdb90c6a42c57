#pragma once
// The settings window ('PREF'): the list of pages on the left, the shown
// page on the right, Ok and Cancel below. A page is made when it is chosen
// and disposed of (writing its values into the edit overlay) when another
// is chosen or the window closes. Ok commits the overlay into the store,
// Cancel and the close gadget drop it; either way the window disposes of
// itself and the program re-reads its cached settings; after Ok every
// browser window rebuilds what depends on settings. The window never reads
// or writes the settings file.
//
// At most one exists: the application opens it on MM_App_OpenPrefs (its
// maker is installed by PrefsWindow_Install) and the window clears that
// slot when it closes. While it is open the menu items that load and save
// settings are disabled, so that nothing replaces the store under the
// overlay.
//
// Main task only.

#include "include/UIIds.h"
#include "platform/mui/MUIClass.h"

/// The window identifier: the letters P, R, E, F.
constexpr IPTR PREFSWINDOW_ID = 0x50524546;

struct MP_PrefsWindow_Close {
    IPTR MethodID;
    IPTR ok;
};

/// Makes the window class, the page list class and every page class, and
/// installs the window's maker in the application. FALSE when a class
/// cannot be made (those made stay until PrefsWindow_Uninstall).
[[nodiscard]] BOOL PrefsWindow_Install();
/// Removes the maker and deletes the classes (no settings window may be
/// left).
void PrefsWindow_Uninstall();

[[nodiscard]] MUI_CustomClass *PrefsWindowClass_Get();

/// A new settings window (closed), or NULL. It begins the edit overlay.
[[nodiscard]] Object *PrefsWindow_Make();

/// The parts of a window: the page list, the page shown (or the error
/// placeholder, or the empty rectangle before the first page), the Ok and
/// Cancel buttons. NULL for another object.
[[nodiscard]] Object *PrefsWindow_List(Object *window);
[[nodiscard]] Object *PrefsWindow_CurrentPage(Object *window);
[[nodiscard]] Object *PrefsWindow_OkButton(Object *window);
[[nodiscard]] Object *PrefsWindow_CancelButton(Object *window);

/// The page number the next window starts on (the one shown when the last
/// window closed).
[[nodiscard]] LONG PrefsWindow_LastPage();

/// The toolbar button count being edited while a window is open.
[[nodiscard]] LONG PrefsWindow_ToolbarCount();
void PrefsWindow_SetToolbarCount(LONG count);

/// The page class of a page number (NULL past the table or for a page
/// that cannot be made here).
[[nodiscard]] MUI_CustomClass *PrefsWindow_PageClass(LONG page);
