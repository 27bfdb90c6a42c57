#pragma once
// The Settings menu items that mirror settings, and the two entry points
// that load or save the settings together with everything that follows
// them (menus, tear-off layout, caches, image decoder, window geometry).
// Thread: main task only.

#include "platform/base/Types.h"

/// Menu items (their user data) that mirror settings.
constexpr ULONG MENU_IMAGES_ALL = 5028;
constexpr ULONG MENU_IMAGES_MAPSONLY = 5029;
constexpr ULONG MENU_IMAGES_NONE = 5030;
constexpr ULONG MENU_BACKGROUNDS = 5031;
constexpr ULONG MENU_DISABLEPROXIES = 5033;
constexpr ULONG MENU_IGNOREFRAMES = 5034;
constexpr ULONG MENU_SPOOF_FIRST = 5035;  // + identity 0..3
constexpr ULONG MENU_KEEPFTP = 5043;
constexpr ULONG MENU_IGNOREMIME = 5044;
constexpr ULONG MENU_NOREFRESH = 5062;
constexpr ULONG MENU_OFFLINE = 5064;

/// Sets the checkmark of the menu item with that user data (its
/// notification then updates the matching program-wide flag). Does nothing
/// while there is no menu strip.
void Menu_SetChecked(ULONG menuId, BOOL state);

/// Stores the setting that menuId mirrors, as the item now is, so that a
/// menu choice acts at once. For the image-loading and identity items only
/// a checked item changes the setting. FALSE when menuId mirrors nothing.
BOOL Prefs_MirrorMenuItem(ULONG menuId, BOOL checked);

/// Loads path (Prefs_Load), the tear-off layout, sets the mirrored
/// checkmarks from the settings, updates the identity items and the
/// offline item, then reads the disk cache index and hands the image
/// options to the decoder. Returns Prefs_Load's result.
LONG Prefs_LoadAndApply(CONST_STRPTR path);

/// Writes the disk cache size comment, stores the mirrored settings from
/// the menu (when there is one), the cookie browser's sort order, the
/// active window's geometry and the tear-off layout, then saves path.
/// Returns Prefs_Save's result.
LONG Prefs_StoreAndSave(CONST_STRPTR path);
