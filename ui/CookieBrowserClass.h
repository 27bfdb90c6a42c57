#pragma once
// CookieBrowserClass (Window.mui, 'CKBR'): the stored cookies in six
// columns (server, path, set on, expires, name, data), "Remove" for the
// cookies of the active row's name and domain, "Remove all" for every one.
// A title click sorts by its column, a second one reverses the order; the
// column and direction go into the settings when they are saved. Made on
// first use and kept (the close gadget hides it) until the application is
// disposed.
//
// The rows are the window's own copies of the store's records: the store
// (net/Cookies.h) tells the window of every cookie that goes in or is
// dropped by its server, from whatever task changed it, by handing over a
// copy (or the dropped record) and queueing MM_CookieBrowser_ListMethod or
// MM_CookieBrowser_Dropped; the message's cookie is only a key to what was
// handed over, so a call that comes after a removal finds nothing and does
// nothing. Removals take the store's lock; the rows need none.
//
// Methods: MM_CookieBrowser_Remove {id, all}, MM_CookieBrowser_ListMethod
// {id, cookie}, MM_CookieBrowser_Dropped {id, cookie},
// MM_CookieBrowser_SortColumn {id, column, reverse}. Attributes (get):
// MA_CookieBrowser_SortColumn (-1 before the first sort),
// MA_CookieBrowser_SortReverse.
//
// Main task only, but for the store's listener.

#include "include/UIIds.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

struct Cookie;

// The window's identifier: the four characters CKBR.
constexpr IPTR COOKIEBROWSER_ID = 0x434B4252;

struct MP_CookieBrowser_Remove {
    IPTR MethodID;
    IPTR all;
};

struct MP_CookieBrowser_Cookie {
    IPTR MethodID;
    Cookie *cookie;
};

struct MP_CookieBrowser_SortColumn {
    IPTR MethodID;
    IPTR column;
    IPTR reverse;
};

/// Makes and frees the class; FALSE when it cannot be made. Install makes
/// it and tells the settings code the sort order at save time.
[[nodiscard]] BOOL CookieBrowser_CreateClass();
void CookieBrowser_DeleteClass();
[[nodiscard]] MUI_CustomClass *CookieBrowser_GetClass();
[[nodiscard]] BOOL CookieBrowser_Install();

/// Opens the window, making it first (added to App_Object, remembered as
/// the application's tool window APP_WINDOW_COOKIES, whose maker Install
/// sets) when there is none yet; a beep when it cannot be made (the next
/// call tries again).
void CookieBrowser_Open();

/// The window once made, or NULL.
[[nodiscard]] Object *CookieBrowser_Window();

/// The window's parts, for tests: 0 list, 1 "Remove all", 2 "Remove".
[[nodiscard]] Object *CookieBrowser_Part(Object *window, ULONG index);

/// A cell's text as the list shows it (column 0..5), for tests; the
/// row's record is the window's.
[[nodiscard]] CONST_STRPTR CookieBrowser_CellText(const Cookie *cookie, ULONG column);
