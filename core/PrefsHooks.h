#pragma once
// The places where the settings code calls modules that are built apart
// from it (menus, windows, caches, the network layer, the error log). Each
// is a function pointer that the owning module sets when it starts; one
// that is NULL is skipped, so the settings work on their own in tests and
// before those modules exist.
//
// Thread: set and called in the main task only.

#include "platform/base/Types.h"

struct PrefsHooks {
    /// Rebuilds the User-Agent text after settings were read.
    void (*buildUserAgent)();
    /// Reads the proxy table from the settings.
    void (*readProxySettings)();
    /// Reads the disk cache index / writes its size comment.
    void (*diskCacheReadIndex)();
    void (*diskCacheWriteSizeComment)();
    /// Hands the image settings to the image decoder.
    void (*imageDecoderSetOptions)();
    /// The tear-off layout store: TRUE when it exists; load and save beside
    /// the settings file of path.
    BOOL (*tearOffStoreExists)();
    void (*tearOffStoreLoad)(CONST_STRPTR path);
    void (*tearOffStoreSave)(CONST_STRPTR path);
    /// The application's menu strip, by the user data of an item: does the
    /// item exist, is it checked; set its checkmark (which fires its
    /// notification) and whether it is enabled.
    BOOL (*menuExists)(ULONG menuId);
    BOOL (*menuIsChecked)(ULONG menuId);
    void (*menuSetChecked)(ULONG menuId, BOOL state);
    void (*menuSetEnabled)(ULONG menuId, BOOL state);
    /// Rebuilds the identity items' titles from the settings.
    void (*updateUserMenus)();
    /// The program-wide browser identity (0..3).
    LONG (*currentIdentity)();
    /// Asks the active browser window to store its position and size.
    void (*snapshotActiveWindow)();
    /// The cookie browser's sort column and direction; FALSE when there is
    /// no cookie browser window or it cannot tell.
    BOOL (*cookieBrowserSort)(LONG *column, LONG *reverse);
    /// Tells the user (error log) that the settings file was damaged.
    void (*reportDamagedFile)(CONST_STRPTR path);
};

/// Replaces every hook at once (a copy is taken); NULL clears them all.
void Prefs_SetHooks(const PrefsHooks *hooks);

/// The hooks in force.
[[nodiscard]] const PrefsHooks &Prefs_Hooks();
