// The context menu of a layout group: the link menu over a link, the page
// menu elsewhere, both made by the user's menu builder (a hook of the
// windows above); the chosen entry runs its action. The page commands the
// group answers itself are those of the link the menu opened over.

#include <string>

#include "core/Clipboard.h"
#include "document/HTMLDoc.h"
#include "document/LayoutGroupData.h"
#include "document/PageCommands.h"
#include "include/BrowserIds.h"
#include "include/DocumentIds.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/Screen.h"
#include "platform/mui/ContextMenu.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

CONST_STRPTR text_attribute(Object *obj, ULONG attribute)
{
    IPTR value = 0;
    if (!obj || !GetAttr(attribute, obj, &value))
        return nullptr;
    return reinterpret_cast<CONST_STRPTR>(value);
}

bool on_link(const LayoutGroupData *data) { return data->contextLinkURL && *data->contextLinkURL; }

}  // namespace

void LayoutGroup_FreeMenu(LayoutGroupData *data)
{
    MUI_DisposeObject(data->contextMenu);
    data->contextMenu = nullptr;
    Layout_FreeString(&data->contextLinkURL);
}

IPTR LayoutGroup_ContextMenuBuild(LayoutGroupData *data, Object *obj, LONG x, LONG y)
{
    LayoutGroup_FreeMenu(data);
    data->contextMenu = MUI_NewObject("Menustrip.mui", TAG_DONE);
    if (!data->contextMenu) {
        DisplayBeep(nullptr);
        return 0;
    }
    if (CONST_STRPTR href = text_attribute(LayoutGroup_LinkAt(data, obj, x, y), MA_Link_Href))
        data->contextLinkURL = Layout_CopyString(href);
    const PageCommandHooks *hooks = PageCommands_GetHooks();
    if (!hooks->buildMenu ||
        !hooks->buildMenu(data->contextMenu, on_link(data) ? PAGECOMMAND_MENU_LINK : PAGECOMMAND_MENU_PAGE, nullptr))
        return 0;
    return reinterpret_cast<IPTR>(data->contextMenu);
}

IPTR LayoutGroup_ContextMenuChoice(LayoutGroupData *data, Object *obj, Object *item)
{
    const PageCommandHooks *hooks = PageCommands_GetHooks();
    IPTR entry = 0;
    if (!item || !hooks->runMenuEntry || !GetAttr(MUIA_UserData, item, &entry))
        return 0;
    const bool link = on_link(data);
    Object *current = link ? obj : (data->doc ? data->doc->pageView : nullptr);
    CONST_STRPTR pageURL = text_attribute(data->doc ? data->doc->browser : nullptr, MA_Browser_URL);
    // Copies: the action may replace this very page.
    std::string linkURL = link ? data->contextLinkURL : "";
    std::string page = pageURL ? pageURL : "";
    ULONG n = ULONG(entry);
    hooks->runMenuEntry((link ? PAGECOMMAND_LINKMENU_TYPE : PAGECOMMAND_PAGEMENU_TYPE) + n,
                        (link ? PAGECOMMAND_LINKMENU_COMMAND : PAGECOMMAND_PAGEMENU_COMMAND) + n, current,
                        linkURL.c_str(), linkURL.c_str(), page.c_str());
    return 0;
}

IPTR LayoutGroup_PageCommand(LayoutGroupData *data, Object *obj, Msg msg)
{
    (void)obj;
    const PageCommandHooks *hooks = PageCommands_GetHooks();
    switch (msg->MethodID) {
    case MM_Page_OpenNewWindow: {
        auto *open = reinterpret_cast<MP_Page_OpenNewWindow *>(msg);
        if (on_link(data) && open->newWindow && hooks->openWindow)
            hooks->openWindow(data->contextLinkURL, nullptr, open->reload ? 1 : 0);
        return 0;
    }
    case MM_Page_CopyURL:
        if (on_link(data))
            (void)Clipboard_WriteText(data->contextLinkURL);
        return 0;
    case MM_Page_ViewSource: return 0;
    case MM_Page_Info: {
        CONST_STRPTR url = reinterpret_cast<MP_Page_Info *>(msg)->url;
        if (hooks->pageInfo)
            hooks->pageInfo(url ? url : data->lastStatus ? data->lastStatus : "");
        return 0;
    }
    case MM_Page_Download: {
        auto *download = reinterpret_cast<MP_Page_Download *>(msg);
        CONST_STRPTR url = download->url ? download->url : data->lastStatus ? data->lastStatus : "";
        if (*url && hooks->download)
            hooks->download(url, nullptr, PAGECOMMAND_DOWNLOAD_MODE, download->flag);
        return 1;
    }
    default: return 0;
    }
}
