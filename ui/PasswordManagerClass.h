#pragma once
// PasswordManagerClass (Window.mui, 'ATBR'): the logins of the credential
// cache (net/AuthCache.h) in four columns (server, realm, user, remember);
// "Remove" for the entries of the active row's realm, server and user,
// "Remove all" for every one, a double-click switches an entry's remember
// flag (an entry without it is not written to "Authcache.1"). A password or
// the encoded credentials are never shown. Made on first use and kept (the
// close gadget hides it) until the application is disposed.
//
// The rows are the cache's own entries: only the main task changes them,
// so the rows are read without the lock; removals and the switch take the
// lock exclusively. New entries come through the cache's added hook.
//
// Methods: MM_PasswordManager_Remove {id, all},
// MM_PasswordManager_ListMethod {id, entry},
// MM_PasswordManager_ToggleRemember {id}.
//
// Main task only.

#include "include/UIIds.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

struct AuthCacheEntry;

// The window's identifier: the four characters ATBR.
constexpr IPTR PASSWORDMANAGER_ID = 0x41544252;

struct MP_PasswordManager_Remove {
    IPTR MethodID;
    IPTR all;
};

struct MP_PasswordManager_ListMethod {
    IPTR MethodID;
    AuthCacheEntry *entry;
};

/// Makes and frees the class; FALSE when it cannot be made. Install makes
/// it and hears of the credential cache's new entries.
[[nodiscard]] BOOL PasswordManager_CreateClass();
void PasswordManager_DeleteClass();
[[nodiscard]] MUI_CustomClass *PasswordManager_GetClass();
[[nodiscard]] BOOL PasswordManager_Install();

/// Opens the window, making it first (added to App_Object, remembered as
/// the application's tool window APP_WINDOW_PASSWORDS, whose maker Install
/// sets) when there is none yet; a beep when it cannot be made (the next
/// call tries again).
void PasswordManager_Open();

/// The window once made, or NULL.
[[nodiscard]] Object *PasswordManager_Window();

/// The window's parts, for tests: 0 list, 1 "Remove all", 2 "Remove".
[[nodiscard]] Object *PasswordManager_Part(Object *window, ULONG index);

/// A cell's text as the list shows it (column 0..3), for tests.
[[nodiscard]] CONST_STRPTR PasswordManager_CellText(const AuthCacheEntry *entry, ULONG column);
