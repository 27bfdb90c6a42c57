#pragma once
// The application's menu strip: MainMenuTable (85 records and an end
// record), its labels put in from the catalog, and the notifications that
// connect the items to actions and to the program-wide menu flags.
//
// Main task only; the flags may be read by any task (each is one aligned
// 32-bit word written by the main task).

#include "include/AppIds.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MenustripClass.h"

constexpr ULONG MAINMENU_RECORDS = 85;  // without the end record

// Menu ids the main loop serves or other modules look up.
constexpr LONG MAINMENU_ID_QUIT = -1;
constexpr LONG MAINMENU_ID_FLUSHHISTORY = 6;  // the Hyperlinks settings page's flush button
constexpr LONG MAINMENU_ID_ICONIFY = 5005;
constexpr LONG MAINMENU_ID_FLUSHIMAGES = 5012;
constexpr LONG MAINMENU_ID_WINDOWS = 5013;
constexpr LONG MAINMENU_ID_SETWINDOWSIZE = 5068;
constexpr LONG MAINMENU_ID_LOADSETTINGS = 5039;
constexpr LONG MAINMENU_ID_SAVESETTINGS = 5040;
constexpr LONG MAINMENU_ID_SAVESETTINGSAS = 5041;
constexpr LONG MAINMENU_ID_COOKIEBROWSER = 5066;
constexpr LONG MAINMENU_ID_PASSWORDMANAGER = 5067;

// The program-wide values the Settings menu's check items write (through
// App_NotifyObject, MUIM_WriteLong). The image-loading mode follows the
// menu: 0 all, 1 image maps only, 2 none.
struct MainMenuFlags {
    LONG offline;
    LONG imageLoading;
    LONG loadBackgrounds;
    LONG disableProxies;
    LONG keepFTP;
    LONG identity;         // 0..3
    LONG ignoreMIMETypes;
    LONG noMetaRefresh;
};
extern MainMenuFlags App_MenuFlags;

// The table; its labels are NULL until Menu_Localize (bars are NM_BARLABEL).
extern NewMenu MainMenuTable[MAINMENU_RECORDS + 1];

// Puts the catalog texts into the labels (once; again after the catalog
// changed only when called again). Main task.
void Menu_Localize();

// The catalog number of a record's label (-1 for a bar); tests and the
// window registry use it.
[[nodiscard]] LONG MainMenu_LabelNumber(ULONG record);

// Connects the items of strip to app (menu actions), notifyObject (the
// flags) and the settings (items that mirror settings change them at once).
// Connections whose target is not built yet are left out. FALSE when memory
// is short (some connections may then be missing).
BOOL MainMenu_Connect(Object *app, Object *strip, Object *notifyObject);

// Sets the settings code's menu hooks to look items up in App_MenuStrip
// (NULL strip: the hooks find nothing).
void MainMenu_InstallPrefsHooks();
void MainMenu_RemovePrefsHooks();
