// The application's menu strip and its connections.

#include "ui/MainMenuTable.h"

#include "core/CatalogStrings.h"
#include "core/PrefsHooks.h"
#include "platform/base/Hook.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/NotifyClass.h"
#include "ui/AppClass.h"
#include "ui/PrefsMenu.h"

// Turns a constant table of menu rows into the NewMenu array, then connects the strip made from
// it. Menu_Localize has to fill the array before a strip is built, and MainMenu_Connect needs that
// strip, because items are found by the ids stored as user data. A menu choice then runs an
// application method or hands its id to the main loop, while a check item updates its setting and,
// where it has one, a field of App_MenuFlags. In the other direction, the hooks let the settings
// code query and change items through App_MenuStrip.
MainMenuFlags App_MenuFlags{};
NewMenu MainMenuTable[MAINMENU_RECORDS + 1];

namespace {

constexpr UBYTE T = NM_TITLE;
constexpr UBYTE I = NM_ITEM;
constexpr UBYTE S = NM_SUB;
// No NewMenu type but a mark used in ROWS; Menu_Localize turns it into NM_ITEM.
constexpr UBYTE B = 0xFF;  // a bar (an item with the bar label)
constexpr LONG BAR = -1;
constexpr UWORD DIS = NM_ITEMDISABLED;
// Without MENUTOGGLE, choosing a checked item again does not clear it. The one-of-several groups
// use this, so one entry stays checked; independent switches use TOG.
constexpr UWORD CHK = CHECKIT;
constexpr UWORD TOG = CHECKIT | MENUTOGGLE;

// One record in constant form: the label is a number, so the table can be fixed at compile time
// and the text looked up later.
struct MenuRow {
    UBYTE kind;
    LONG label;  // catalog number, BAR for a bar
    const char *key;
    UWORD flags;
    // Bit n stands for entry n of the same menu level. In the image submenu 0x6 (bits 1 and 2) on
    // the first entry clears the second and third; the backgrounds entry, bit 3, is in none of
    // those masks and keeps its state. A new entry placed before others shifts these bits.
    LONG exclude;
    // Becomes the item's user data, by which find_item looks it up; 0 marks a row that is not
    // looked up.
    LONG id;
};

// Kind, label, key, flags, mutual exclusion, id: the strip as it stands.
constexpr MenuRow ROWS[MAINMENU_RECORDS] = {
    {T, 6, nullptr, 0, 0, 0},
    {I, 63, "O", 0, 0, 5048},
    {I, 60, "S", DIS, 0, 5046},
    {I, 62, nullptr, DIS, 0, 5047},
    {I, 23, "P", DIS, 0, 5017},
    {B, BAR, nullptr, 0, 0, 0},
    {I, 8, "?", 0, 0, 5001},
    {I, 9, nullptr, 0, 0, 5061},
    {B, BAR, nullptr, 0, 0, 0},
    {I, 11, "I", 0, 0, 5005},
    {B, BAR, nullptr, 0, 0, 0},
    {I, 17, "Q", 0, 0, MAINMENU_ID_QUIT},
    {T, 37, nullptr, 0, 0, 5010},
    {I, 25, "F", DIS, 0, 5020},
    {T, 18, nullptr, 0, 0, MAINMENU_ID_WINDOWS},
    {I, 19, "N", 0, 0, 5014},
    {I, 20, nullptr, 0, 0, 5015},
    {B, BAR, nullptr, 0, 0, 0},
    {I, 735, nullptr, 0, 0, MAINMENU_ID_SETWINDOWSIZE},
    {S, 736, nullptr, 0, 0, 5069},
    {S, 737, nullptr, 0, 0, 5070},
    {S, 738, nullptr, 0, 0, 5071},
    {I, 22, "U", 0, 0, 5072},
    {B, BAR, nullptr, 0, 0, 0},
    {I, 12, nullptr, 0, 0, 5003},
    {I, 13, "D", 0, 0, 5004},
    {I, 551, "J", DIS, 0, 5065},
    {I, 606, nullptr, 0, 0, 5066},
    {I, 644, nullptr, 0, 0, 5067},
    {I, 813, nullptr, 0, 0, 5073},
    {B, BAR, nullptr, 0, 0, 0},
    {I, 24, nullptr, 0, 0, 5018},
    {I, 548, nullptr, 0, 0, 5019},
    {B, BAR, nullptr, 0, 0, 0},
    {T, 26, nullptr, 0, 0, 10000},
    {I, 27, "G", 0, 0, 5049},
    {I, 33, "B", 0, 0, 10001},
    {I, 29, nullptr, 0, 0, 5054},
    {B, BAR, nullptr, 0, 0, 0},
    {I, 568, nullptr, 0, 0, 0},
    {S, 569, nullptr, 0, 0, 5055},
    {S, 570, nullptr, 0, 0, 5056},
    {S, 571, nullptr, 0, 0, 5057},
    {I, 572, nullptr, 0, 0, 0},
    {S, 573, nullptr, 0, 0, 5058},
    {S, 574, nullptr, 0, 0, 5059},
    {S, 575, nullptr, 0, 0, 5060},
    {B, BAR, nullptr, 0, 0, 0},
    {I, 28, nullptr, 0, 0, 5052},
    {I, 30, nullptr, 0, 0, 5050},
    {I, 31, nullptr, 0, 0, 5051},
    {T, 38, nullptr, 0, 0, 5002},
    {I, 10, nullptr, 0, 0, 5009},
    {B, BAR, nullptr, 0, 0, 0},
    {I, 16, nullptr, 0, 0, 5012},
    {I, 15, nullptr, 0, 0, 5011},
    {I, 14, nullptr, 0, 0, 5063},
    {T, 36, nullptr, 0, 0, 0},
    {I, 55, nullptr, TOG, 0, MENU_OFFLINE},
    {B, BAR, nullptr, 0, 0, 0},
    {I, 41, "E", 0, 0, 5024},
    {I, 39, nullptr, 0, 0, 5023},
    {I, 61, nullptr, 0, 0, 5045},
    {I, 40, nullptr, 0, 0, 5007},
    {B, BAR, nullptr, 0, 0, 0},
    {I, 43, nullptr, 0, 0, 0},
    {S, 44, nullptr, CHK, 0x6, MENU_IMAGES_NONE},
    {S, 45, nullptr, CHK, 0x5, MENU_IMAGES_MAPSONLY},
    {S, 46, nullptr, CHK, 0x3, MENU_IMAGES_ALL},
    {S, 47, nullptr, TOG, 0, MENU_BACKGROUNDS},
    {B, BAR, nullptr, 0, 0, 0},
    {I, 49, nullptr, TOG, 0, MENU_IGNOREFRAMES},
    {I, 50, nullptr, TOG, 0, MENU_DISABLEPROXIES},
    {I, 48, "K", TOG, 0, MENU_KEEPFTP},
    {I, 51, nullptr, TOG, 0, 0},
    {S, 52, nullptr, CHK | CHECKED, 0xE, MENU_SPOOF_FIRST},
    {S, 51, nullptr, CHK, 0xD, MENU_SPOOF_FIRST + 1},
    {S, 51, nullptr, CHK, 0xB, MENU_SPOOF_FIRST + 2},
    {S, 51, nullptr, CHK, 0x7, MENU_SPOOF_FIRST + 3},
    {I, 53, "M", TOG, 0, MENU_IGNOREMIME},
    {I, 54, "R", TOG, 0, MENU_NOREFRESH},
    {B, BAR, nullptr, 0, 0, 0},
    {I, 59, nullptr, 0, 0, MAINMENU_ID_LOADSETTINGS},
    {I, 56, nullptr, 0, 0, MAINMENU_ID_SAVESETTINGS},
    {I, 57, nullptr, 0, 0, MAINMENU_ID_SAVESETTINGSAS},
};

// The ids the main loop serves: the toolkit hands menu choices to the
// application as MUIA_Application_MenuAction, which these turn into return
// ids for the loop.
constexpr LONG LOOP_IDS[] = {MAINMENU_ID_QUIT, 5012, 5023, MAINMENU_ID_LOADSETTINGS, MAINMENU_ID_SAVESETTINGS,
                             MAINMENU_ID_SAVESETTINGSAS, 5049, 5050, 5051, 5052, 5054, 5055, 5056, 5057, 5058,
                             5059, 5060, 5065, 5066, 5067, 5069, 5070, 5071};

// The settings a check item mirrors change with it (MUIM_CallHook from
// the item's notification: the hook's message is {menu id, checked}).
IPTR mirror_entry(Hook *, APTR, APTR message)
{
    // Two words in the order connect_check passes them: the menu id, then the trigger value.
    const IPTR *words = static_cast<const IPTR *>(message);
    return Prefs_MirrorMenuItem(ULONG(words[0]), BOOL(words[1] != 0));
}
// The notifications keep this hook's address and use it at each later change, so it must outlive
// the strip.
Hook g_mirrorHook{mirror_entry, nullptr};

Object *find_item(Object *strip, LONG id)
{
    // Several titles, bars and submenu parents carry id 0, so a search for it would return an
    // arbitrary one of them.
    if (!strip || id == 0)
        return nullptr;
    return reinterpret_cast<Object *>(DoMethod(strip, MUIM_FindUData, IPTR(id)));
}

// withArgument is separate because 0 is a valid argument: the About window call passes it. The
// count before the method must match the values that follow, 1 for the id alone and 2 with an
// argument.
bool notify_menu(Object *app, LONG id, IPTR method, IPTR argument = 0, bool withArgument = false)
{
    if (withArgument)
        return DoMethod(app, MUIM_Notify, MUIA_Application_MenuAction, IPTR(id), MUIV_Notify_Self, 2, method,
                        argument) != 0;
    return DoMethod(app, MUIM_Notify, MUIA_Application_MenuAction, IPTR(id), MUIV_Notify_Self, 1, method) != 0;
}

// A check item: its state (or a constant when it becomes checked) into a
// flag, and its mirrored setting along with it.
bool connect_check(Object *strip, Object *notifyObject, LONG id, LONG *flag, bool constant, LONG value)
{
    // An id that is not in the strip counts as a failed connection and makes MainMenu_Connect
    // return FALSE.
    Object *item = find_item(strip, id);
    if (!item)
        return false;
    bool ok = true;
    // With constant, only a change to checked fires. When "all images" replaces "none", the first
    // writes 0 and the clearing of the second writes nothing; triggering on every change would let
    // the cleared item write its value too. Without constant, the new state itself is stored. flag
    // is kept by address, so it must outlive the item.
    if (flag)
        ok = DoMethod(item, MUIM_Notify, MUIA_Menuitem_Checked, constant ? IPTR(TRUE) : MUIV_EveryTime, notifyObject,
                      3, MUIM_WriteLong, constant ? IPTR(value) : MUIV_TriggerValue, flag) != 0;
    // Fires on both changes, so the setting also learns of an item being cleared. The call stands
    // before "&& ok" so that it is made even when the flag's connection failed.
    return DoMethod(item, MUIM_Notify, MUIA_Menuitem_Checked, MUIV_EveryTime, notifyObject, 4, MUIM_CallHook,
                    &g_mirrorHook, IPTR(id), MUIV_TriggerValue) != 0 &&
           ok;
}

// The settings code's menu hooks, over App_MenuStrip.
BOOL hook_exists(ULONG id)
{
    return find_item(App_MenuStrip, LONG(id)) != nullptr;
}

BOOL hook_is_checked(ULONG id)
{
    // An item that is not found reads as unchecked.
    Object *item = find_item(App_MenuStrip, LONG(id));
    IPTR checked = 0;
    if (item)
        GetAttr(MUIA_Menuitem_Checked, item, &checked);
    return checked != 0;
}

void hook_set_checked(ULONG id, BOOL state)
{
    // Setting the attribute triggers the item's notifications, so a change made by the settings
    // code also reaches the flag and the mirrored setting.
    if (Object *item = find_item(App_MenuStrip, LONG(id)))
        SetAttrs(item, MUIA_Menuitem_Checked, state, TAG_DONE);
}

void hook_set_enabled(ULONG id, BOOL state)
{
    if (Object *item = find_item(App_MenuStrip, LONG(id)))
        SetAttrs(item, MUIA_Menuitem_Enabled, state, TAG_DONE);
}

// Read from the flag, not from the menu, so it answers without a strip too.
LONG hook_identity()
{
    return App_MenuFlags.identity;
}

}  // namespace

// A record past the end gives the same -1 as a bar, so the caller need not check the range.
LONG MainMenu_LabelNumber(ULONG record)
{
    return record < MAINMENU_RECORDS ? ROWS[record].label : BAR;
}

// The labels are pointers taken from CatalogStrings, not copies, so the strings must stay valid
// while the table is in use.
void Menu_Localize()
{
    for (ULONG i = 0; i < MAINMENU_RECORDS; ++i) {
        const MenuRow &row = ROWS[i];
        NewMenu &entry = MainMenuTable[i];
        entry.nm_Type = row.kind == B ? NM_ITEM : row.kind;
        if (row.label == BAR)
            entry.nm_Label = NM_BARLABEL;
        else
            entry.nm_Label = CatalogStrings[ULONG(row.label)];
        entry.nm_CommKey = reinterpret_cast<CONST_STRPTR>(row.key);
        entry.nm_Flags = row.flags;
        entry.nm_MutualExclude = row.exclude;
        // The id is widened with its sign: -1 for Quit becomes an IPTR with all bits set.
        // find_item and notify_menu convert ids the same way, so the values compare equal.
        entry.nm_UserData = reinterpret_cast<APTR>(static_cast<IPTR>(row.id));
    }
    // The end record stops whatever walks the table; the array has one element more than
    // MAINMENU_RECORDS to hold it.
    MainMenuTable[MAINMENU_RECORDS] = NewMenu{NM_END, nullptr, nullptr, 0, 0, nullptr};
}

BOOL MainMenu_Connect(Object *app, Object *strip, Object *notifyObject)
{
    if (!app || !strip || !notifyObject)
        return FALSE;
    // Throughout, the call stands left of "&& ok", so one failure does not keep later connections
    // from being tried. Calling this twice for the same objects would add each notification a
    // second time.
    bool ok = true;
    // Menu actions of the application itself. The items that forward to
    // the active browser window wait for the browser object.
    const struct {
        LONG id;
        IPTR method;
    } plain[] = {
        {5014, MM_App_NewWindow},         {5003, MM_App_OpenNetworkStatus}, {5004, MM_App_OpenDownloads},
        {5073, MM_App_OpenErrorWindow},   {10001, MM_App_OpenBookmarks},    {5024, MM_App_OpenPrefs},
        {5045, MM_App_OpenPlugins},
    };
    // These methods take no argument, so only the method id is sent to the application.
    for (const auto &row : plain)
        ok = notify_menu(app, row.id, row.method) && ok;
    // Two items share one method and differ only in the argument that says what to flush.
    ok = notify_menu(app, 5011, MM_App_FlushCache, APP_FLUSH_MEMORY, true) && ok;
    ok = notify_menu(app, 5063, MM_App_FlushCache, APP_FLUSH_PRUNER, true) && ok;
    ok = notify_menu(app, 5061, MUIM_Application_AboutMUI, 0, true) && ok;
    ok = notify_menu(app, 5007, MUIM_Application_OpenConfigWindow, 0, true) && ok;
    // Made directly because MUIM_Set needs three values, more than notify_menu can pass.
    ok = DoMethod(app, MUIM_Notify, MUIA_Application_MenuAction, IPTR(MAINMENU_ID_ICONIFY), MUIV_Notify_Self, 3,
                  MUIM_Set, MUIA_Application_Iconified, TRUE) != 0 &&
         ok;

    // The id comes back from the application's input method in the main loop. An id should be
    // either here or among the direct actions above; in both, one choice would act twice.
    for (LONG id : LOOP_IDS)
        ok = notify_menu(app, id, MUIM_Application_ReturnID, IPTR(id), true) && ok;

    // Check items and the flags they write.
    ok = connect_check(strip, notifyObject, MENU_OFFLINE, &App_MenuFlags.offline, false, 0) && ok;
    // The constants run against the menu order, 2 for the first entry down to 0 for the third,
    // since 0 is the mode that loads all images.
    ok = connect_check(strip, notifyObject, MENU_IMAGES_NONE, &App_MenuFlags.imageLoading, true, 2) && ok;
    ok = connect_check(strip, notifyObject, MENU_IMAGES_MAPSONLY, &App_MenuFlags.imageLoading, true, 1) && ok;
    ok = connect_check(strip, notifyObject, MENU_IMAGES_ALL, &App_MenuFlags.imageLoading, true, 0) && ok;
    ok = connect_check(strip, notifyObject, MENU_BACKGROUNDS, &App_MenuFlags.loadBackgrounds, false, 0) && ok;
    // "Ignore frames" has no flag of its own: the parser reads the setting.
    ok = connect_check(strip, notifyObject, MENU_IGNOREFRAMES, nullptr, false, 0) && ok;
    ok = connect_check(strip, notifyObject, MENU_DISABLEPROXIES, &App_MenuFlags.disableProxies, false, 0) && ok;
    ok = connect_check(strip, notifyObject, MENU_KEEPFTP, &App_MenuFlags.keepFTP, false, 0) && ok;
    ok = connect_check(strip, notifyObject, MENU_IGNOREMIME, &App_MenuFlags.ignoreMIMETypes, false, 0) && ok;
    ok = connect_check(strip, notifyObject, MENU_NOREFRESH, &App_MenuFlags.noMetaRefresh, false, 0) && ok;
    // The four entries need consecutive ids: the one at MENU_SPOOF_FIRST + 2 writes 2 into
    // identity.
    for (LONG identity = 0; identity < 4; ++identity) {
        LONG id = LONG(MENU_SPOOF_FIRST) + identity;
        ok = connect_check(strip, notifyObject, id, &App_MenuFlags.identity, true, identity) && ok;
        // Only the entry becoming checked rebuilds the user agent, so switching from one identity
        // to another does it once and not also for the entry being cleared.
        if (Object *item = find_item(strip, id))
            ok = DoMethod(item, MUIM_Notify, MUIA_Menuitem_Checked, IPTR(TRUE), app, 1, MM_App_RebuildUserAgent) != 0 &&
                 ok;
    }
    return ok ? TRUE : FALSE;
}

void MainMenu_InstallPrefsHooks()
{
    // Starts from the hooks now set, so those that other code installed are kept when the whole
    // structure is written back.
    PrefsHooks hooks = Prefs_Hooks();
    hooks.menuExists = hook_exists;
    hooks.menuIsChecked = hook_is_checked;
    hooks.menuSetChecked = hook_set_checked;
    hooks.menuSetEnabled = hook_set_enabled;
    hooks.currentIdentity = hook_identity;
    Prefs_SetHooks(&hooks);
}

void MainMenu_RemovePrefsHooks()
{
    // Clears the same five hooks that the install function sets and leaves the rest in place.
    PrefsHooks hooks = Prefs_Hooks();
    hooks.menuExists = nullptr;
    hooks.menuIsChecked = nullptr;
    hooks.menuSetChecked = nullptr;
    hooks.menuSetEnabled = nullptr;
    hooks.currentIdentity = nullptr;
    Prefs_SetHooks(&hooks);
}
