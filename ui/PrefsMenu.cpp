// Menu mirrors of settings; loading and saving with everything around it.

#include "ui/PrefsMenu.h"

#include "core/Prefs.h"
#include "core/PrefsFile.h"
#include "core/PrefsHooks.h"

namespace {

// Items whose checkmark equals a setting (or its inverse).
struct Mirror {
    ULONG menuId;
    ULONG prefId;
    // The value assumed when the setting is not stored: 1 for MENU_KEEPFTP, so that item starts
    // checked.
    LONG absent;
    // True when the setting says the opposite of the item: PREF_GENERAL_NOBACKGROUNDS at 0 means
    // MENU_BACKGROUNDS is checked.
    bool inverted;
};

// One item to one setting. Image loading and identity are missing because several items share one
// setting there; they are handled by hand below.
constexpr Mirror PLAIN_MIRRORS[] = {
    {MENU_BACKGROUNDS, PREF_GENERAL_NOBACKGROUNDS, 0, true},
    {MENU_IGNOREFRAMES, PREF_GENERAL_IGNOREFRAMES, 0, false},
    {MENU_DISABLEPROXIES, PREF_PROXY_DISABLED, 0, false},
    {MENU_KEEPFTP, PREF_NET_KEEPFTP, 1, false},
    {MENU_IGNOREMIME, PREF_NET_IGNOREMIME, 0, false},
    {MENU_NOREFRESH, PREF_NET_NOREFRESH, 0, false},
    {MENU_OFFLINE, PREF_NET_OFFLINE, 0, false},
};

// The identity items have consecutive ids, 5035 to 5038.
constexpr LONG IDENTITIES = 4;

const Mirror *find_mirror(ULONG menuId)
{
    for (const Mirror &mirror : PLAIN_MIRRORS)
        if (mirror.menuId == menuId)
            return &mirror;
    return nullptr;
}

BOOL mirror_checked(ULONG menuId)
{
    // The result is used without a null test, so menuId must be one of the ids in PLAIN_MIRRORS.
    const Mirror *mirror = find_mirror(menuId);
    BOOL value = Prefs_GetInt(mirror->prefId, mirror->absent) != 0;
    return mirror->inverted ? !value : value;
}

BOOL menu_checked(ULONG menuId)
{
    // Needs the menuIsChecked hook; store_mirrors_from_menu tests for it before the first call.
    return Prefs_Hooks().menuIsChecked(menuId);
}

void set_checkmarks()
{
    const LONG images = Prefs_GetInt(PREF_GENERAL_IMAGELOADING, 1);
    const LONG identity = Prefs_GetInt(PREF_NET_SPOOF, 0);
    Menu_SetChecked(MENU_BACKGROUNDS, mirror_checked(MENU_BACKGROUNDS));
    // The setting is 0 for none, 1 for all and 2 for maps only, so a value in that range checks
    // exactly one of the three items.
    Menu_SetChecked(MENU_IMAGES_ALL, images == 1);
    Menu_SetChecked(MENU_IMAGES_NONE, images == 0);
    Menu_SetChecked(MENU_IMAGES_MAPSONLY, images == 2);
    Menu_SetChecked(MENU_IGNOREFRAMES, mirror_checked(MENU_IGNOREFRAMES));
    Menu_SetChecked(MENU_DISABLEPROXIES, mirror_checked(MENU_DISABLEPROXIES));
    // A stored value outside 0 to 3 would address some other menu item, so it is ignored. Identity
    // 2 checks item 5037.
    if (identity >= 0 && identity < IDENTITIES)
        Menu_SetChecked(MENU_SPOOF_FIRST + ULONG(identity), TRUE);
    Menu_SetChecked(MENU_KEEPFTP, mirror_checked(MENU_KEEPFTP));
    Menu_SetChecked(MENU_IGNOREMIME, mirror_checked(MENU_IGNOREMIME));
    // MENU_OFFLINE is left to Prefs_LoadAndApply, which first asks whether the item exists.
    Menu_SetChecked(MENU_NOREFRESH, mirror_checked(MENU_NOREFRESH));
}

void store_mirrors_from_menu()
{
    const PrefsHooks &hooks = Prefs_Hooks();
    // Without a menu to ask, the settings keep their present values and are not overwritten with
    // unchecked states.
    if (!hooks.menuIsChecked)
        return;
    // Maps only is tested first and wins over all; if neither is checked the result is 0, no
    // images.
    const LONG images = menu_checked(MENU_IMAGES_MAPSONLY) ? 2 : menu_checked(MENU_IMAGES_ALL) ? 1 : 0;
    (void)Prefs_SetInt(PREF_GENERAL_IMAGELOADING, images);
    (void)Prefs_SetInt(PREF_GENERAL_NOBACKGROUNDS, !menu_checked(MENU_BACKGROUNDS));
    (void)Prefs_SetInt(PREF_GENERAL_IGNOREFRAMES, menu_checked(MENU_IGNOREFRAMES));
    if (hooks.currentIdentity)
        (void)Prefs_SetInt(PREF_NET_SPOOF, hooks.currentIdentity());
    (void)Prefs_SetInt(PREF_PROXY_DISABLED, menu_checked(MENU_DISABLEPROXIES));
    (void)Prefs_SetInt(PREF_NET_KEEPFTP, menu_checked(MENU_KEEPFTP));
    (void)Prefs_SetInt(PREF_NET_IGNOREMIME, menu_checked(MENU_IGNOREMIME));
    (void)Prefs_SetInt(PREF_NET_NOREFRESH, menu_checked(MENU_NOREFRESH));
    (void)Prefs_SetInt(PREF_NET_OFFLINE, menu_checked(MENU_OFFLINE));
}

} // namespace

void Menu_SetChecked(ULONG menuId, BOOL state)
{
    if (Prefs_Hooks().menuSetChecked)
        Prefs_Hooks().menuSetChecked(menuId, state);
}

BOOL Prefs_MirrorMenuItem(ULONG menuId, BOOL checked)
{
    if (menuId == MENU_IMAGES_ALL || menuId == MENU_IMAGES_MAPSONLY || menuId == MENU_IMAGES_NONE) {
        // An item that loses its checkmark names no new value, so nothing is stored. The answer is
        // still TRUE, because the item does mirror a setting.
        if (checked) {
            const LONG value = menuId == MENU_IMAGES_ALL ? 1 : menuId == MENU_IMAGES_MAPSONLY ? 2 : 0;
            (void)Prefs_SetInt(PREF_GENERAL_IMAGELOADING, value);
        }
        return TRUE;
    }
    // The upper bound is exclusive, and the offset from the first id is the stored identity: 5037
    // stores 2.
    if (menuId >= MENU_SPOOF_FIRST && menuId < MENU_SPOOF_FIRST + IDENTITIES) {
        if (checked)
            (void)Prefs_SetInt(PREF_NET_SPOOF, LONG(menuId - MENU_SPOOF_FIRST));
        return TRUE;
    }
    const Mirror *mirror = find_mirror(menuId);
    if (!mirror)
        return FALSE;
    // Reduces checked to 0 or 1, turned round where needed: unchecking MENU_BACKGROUNDS stores 1.
    const bool value = mirror->inverted ? !checked : checked != 0;
    (void)Prefs_SetInt(mirror->prefId, value ? 1 : 0);
    return TRUE;
}

LONG Prefs_LoadAndApply(CONST_STRPTR path)
{
    const PrefsHooks &hooks = Prefs_Hooks();
    // The result is only kept for the caller. The steps below run after a failed load too, so the
    // menu still matches the settings in memory.
    LONG result = Prefs_Load(path);
    if (hooks.tearOffStoreExists && hooks.tearOffStoreExists() && hooks.tearOffStoreLoad)
        hooks.tearOffStoreLoad(path);
    set_checkmarks();
    if (hooks.updateUserMenus)
        hooks.updateUserMenus();
    // The user can switch the offline item by hand only while PREF_NET_OFFLINEDETECT is 0;
    // otherwise it is disabled but still shows the state.
    if (hooks.menuExists && hooks.menuExists(MENU_OFFLINE)) {
        Menu_SetChecked(MENU_OFFLINE, Prefs_GetInt(PREF_NET_OFFLINE, 0) != 0);
        if (hooks.menuSetEnabled)
            hooks.menuSetEnabled(MENU_OFFLINE, Prefs_GetInt(PREF_NET_OFFLINEDETECT, 0) == 0);
    }
    if (hooks.diskCacheReadIndex)
        hooks.diskCacheReadIndex();
    if (hooks.imageDecoderSetOptions)
        hooks.imageDecoderSetOptions();
    return result;
}

LONG Prefs_StoreAndSave(CONST_STRPTR path)
{
    const PrefsHooks &hooks = Prefs_Hooks();
    if (hooks.diskCacheWriteSizeComment)
        hooks.diskCacheWriteSizeComment();
    store_mirrors_from_menu();
    LONG column = 0, reverse = 0;
    // The sort settings change only if the hook reports that it filled in both values.
    if (hooks.cookieBrowserSort && hooks.cookieBrowserSort(&column, &reverse)) {
        (void)Prefs_SetInt(PREF_MISC_COOKIESORTCOLUMN, column);
        (void)Prefs_SetInt(PREF_MISC_COOKIESORTREVERSE, reverse);
    }
    if (hooks.snapshotActiveWindow)
        hooks.snapshotActiveWindow();
    if (hooks.tearOffStoreSave)
        hooks.tearOffStoreSave(path);
    // Last, because steps above still change settings that belong in the saved file.
    return Prefs_Save(path);
}
