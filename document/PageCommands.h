#pragma once
// The page commands (MM_Page_*) the context menus and the browser window
// send to a page view or to a layout group under the pointer, and what
// they need of the windows above the page engine: a new browser window,
// the source view, page information, a download, and the user's context
// menus with the actions they run. The layers that have those install the
// hooks (PageCommands_SetHooks); a hook left NULL makes its command do
// nothing.
//
// Main task only.

#include "net/NetRequest.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"

// MM_Page_OpenNewWindow {newWindow, reload}.
struct MP_Page_OpenNewWindow {
    IPTR MethodID;
    IPTR newWindow;
    IPTR reload;
};

// MM_Page_Info {url or NULL}.
struct MP_Page_Info {
    IPTR MethodID;
    CONST_STRPTR url;
};

// MM_Page_Download {url or NULL, unused, flag}.
struct MP_Page_Download {
    IPTR MethodID;
    CONST_STRPTR url;
    IPTR unused;
    IPTR flag;
};

// Strings are the caller's, valid for the call.
struct PageCommandHooks {
    // A new browser window on url (named "", no parent), reloading when
    // reload is set.
    void (*openWindow)(CONST_STRPTR url, CONST_STRPTR referrer, LONG reload);
    // The source view of a transfer.
    void (*viewSource)(NetRequest *request);
    // The page information window of url.
    void (*pageInfo)(CONST_STRPTR url);
    // A download of url in the given mode with the caller's flag word.
    void (*download)(CONST_STRPTR url, CONST_STRPTR referrer, LONG mode, IPTR flag);
    // Fills an empty Menustrip.mui with the user's menu of that kind
    // (PAGECOMMAND_MENU_*), each item's MUIA_UserData its entry number; in
    // the image-and-link menu the link entries go on from the number of
    // image entries, stored in *imageCount. FALSE: no menu (the strip
    // stays the caller's).
    BOOL (*buildMenu)(Object *strip, ULONG kind, ULONG *imageCount);
    // Runs the chosen entry: the action type and command stored under the
    // two setting ids, with current as the object its commands act on, the
    // object's URL (%u), the link's URL (%l, "" without a link) and the
    // page's URL (%w).
    void (*runMenuEntry)(ULONG typeSetting, ULONG commandSetting, Object *current, CONST_STRPTR objectURL,
                         CONST_STRPTR linkURL, CONST_STRPTR pageURL);
};

void PageCommands_SetHooks(const PageCommandHooks *hooks);
[[nodiscard]] const PageCommandHooks *PageCommands_GetHooks();

// Downloads asked for from a page go in this mode.
constexpr LONG PAGECOMMAND_DOWNLOAD_MODE = 1;

// The kinds of context menu: the page's, a link's, an image's, and an
// image's with a link (the image entries, a bar, the link entries).
constexpr ULONG PAGECOMMAND_MENU_PAGE = 0;
constexpr ULONG PAGECOMMAND_MENU_LINK = 1;
constexpr ULONG PAGECOMMAND_MENU_IMAGE = 2;
constexpr ULONG PAGECOMMAND_MENU_IMAGELINK = 3;

// The settings of a context-menu entry n: its action type and command, in
// the link menu and in the page menu.
constexpr ULONG PAGECOMMAND_LINKMENU_TYPE = 0x260000;
constexpr ULONG PAGECOMMAND_LINKMENU_COMMAND = 0x270000;
constexpr ULONG PAGECOMMAND_PAGEMENU_TYPE = 0x220000;
constexpr ULONG PAGECOMMAND_PAGEMENU_COMMAND = 0x230000;
constexpr ULONG PAGECOMMAND_IMAGEMENU_TYPE = 0x2A0000;
constexpr ULONG PAGECOMMAND_IMAGEMENU_COMMAND = 0x2B0000;
