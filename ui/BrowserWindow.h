#pragma once
// The browser window: what a top-level browser object (browser/BrowserClass)
// shows around its page. The browser class hands its window methods to
// BrowserWindow_Method (its windowMethod hook, installed at start-up):
//
// - MM_Browser_BuildWindow: builds and opens the window from the settings:
//   the Navigation panel (toolbar, the transfer animation as logo button),
//   the Location panel (label, location field with the history pop-up,
//   "Add" and "BM"), the Fastlinks panel, the page, the Status panel
//   (secure and source indicators, status text, transfer gauge, network
//   lamps, clock). With tear-off on, the panels sit in tear-off bays
//   around the page. Answers the Window, or 0 when the object has one
//   already or it cannot be made (no free window number, no window, no
//   clock).
// - MM_Browser_BuildToolbar, MM_Browser_BuildLogoButton,
//   MM_Browser_BuildFastlinks: rebuild those parts from the settings (the
//   settings window broadcasts them after Ok; a tear-off panel turned to
//   the other orientation rebuilds its contents).
// - MM_Browser_ApplySettings: border scrollers and the clock again.
// - MM_Browser_BuildWindowTabs, MM_Browser_RefreshWindowTabs: the row of
//   window tabs of single-window mode (two or more windows).
// - MM_Browser_ShowInWindow {browser}: shows that object in place of the
//   one shown now.
// - MM_Browser_BuildHistoryMenus {kind}: the context menus of the Back
//   (kind 3) and Forward (kind 4) buttons, oldest first; 0 when empty.
// - MUIM_Layout: the page view goes into a scroll group while its contents
//   do not fit (or SCROLLING=yes), and out of it again.
//
// The window's objects are kept in the browser object's BrowserData (the
// fields the browser class reads) and in a record of this module in its
// parts.extra; BrowserWindow_Forget frees that record when the object goes.
//
// Main task only.

#include "platform/base/Types.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/Object.h"

// Kinds of MM_Browser_BuildHistoryMenus: the user data of the Back and
// Forward toolbar buttons.
constexpr IPTR BROWSERWINDOW_MENU_BACK = 3;
constexpr IPTR BROWSERWINDOW_MENU_FORWARD = 4;

// The window's identifiers, formed from its number n: the Window
// ("THT" and the byte n), the tear-off bays (top, left, right, bottom) and
// the panels (Navigation, Location, Fastlinks, Status), each ORed with n.
constexpr ULONG BROWSERWINDOW_ID = 0x54485400;
constexpr ULONG BROWSERWINDOW_BAY_IDS[4] = {0x423100, 0x423200, 0x423300, 0x423400};
constexpr ULONG BROWSERWINDOW_PANEL_IDS[4] = {0x503100, 0x503200, 0x503300, 0x503400};
// The Window's user data.
constexpr IPTR BROWSERWINDOW_USERDATA = 0x12345;
// The menu item "Set window size", disabled in full screen.
constexpr IPTR BROWSERWINDOW_MENU_SETSIZE = 5068;
// Fastlinks in one row of a horizontal bar.
constexpr LONG BROWSERWINDOW_FASTLINK_COLUMNS = 8;

struct MP_Browser_ShowInWindow {
    IPTR MethodID;
    Object *browser;
};
struct MP_Browser_BuildHistoryMenus {
    IPTR MethodID;
    IPTR kind;
};

/// The browser class's window-method hook: answers the methods above for
/// browser, and passes anything else to the class cl (the browser class).
IPTR BrowserWindow_Method(IClass *cl, Object *browser, Msg msg);

/// Installs BrowserWindow_Method as the browser class's window-method hook
/// and BrowserWindow_Forget before the forget hook already installed (else
/// before App_ForgetBrowser); the window registry's look-up by name and
/// retitling and the application's active browser where no hook is
/// installed yet. The other hooks stay. TRUE. Main task, at start-up.
BOOL BrowserWindow_Install();

/// Frees this module's record of browser (the browser object is being
/// disposed of; its Window disposes of the objects). Safe for any object.
void BrowserWindow_Forget(Object *browser);

/// A fastlink button of fastlink index (its text's width as the minimum
/// when setMinimum), inner margins 1; NULL when it cannot be made.
[[nodiscard]] Object *Browser_NewFastlinkButton(LONG index, BOOL setMinimum);

/// The parts of a browser object's window, for tests and the start-up;
/// NULL for a part the window does not have (or no window).
enum BrowserWindowPart : ULONG {
    BWP_WINDOW,
    BWP_ROOT,
    BWP_TOP_BAY,
    BWP_BOTTOM_BAY,
    BWP_NAVIGATION,  // the Navigation panel (the toolbar group without tear-off)
    BWP_TOOLBAR_GROUP,
    BWP_TOOLBAR,
    BWP_LOGO,
    BWP_LOCATION_PANEL,
    BWP_LOCATION,  // the location field
    BWP_LOCATION_POPUP,
    BWP_ADD_BUTTON,
    BWP_BM_BUTTON,
    BWP_FASTLINKS_PANEL,
    BWP_FASTLINKS,  // the fastlinks bar
    BWP_PAGE_AREA,
    BWP_STATUS_PANEL,
    BWP_STATUS_TEXT,
    BWP_GAUGE,
    BWP_LAMPS,
    BWP_SECURE,
    BWP_SOURCE,
    BWP_CLOCK,
    BWP_TAB_ROW,
    BWP_SCROLL_GROUP,
    BWP_COUNT
};
[[nodiscard]] Object *BrowserWindow_Part(Object *browser, ULONG part);

/// The toolbar's button object of button index (NULL for a spacer or past
/// the end) and the number of buttons.
[[nodiscard]] Object *BrowserWindow_Button(Object *browser, ULONG index);
[[nodiscard]] ULONG BrowserWindow_ButtonCount(Object *browser);
