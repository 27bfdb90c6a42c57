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

// Builds, answers and frees the context menu of a layout group. A build drops the previous menu,
// makes a new strip and notes the address of the link under the mouse; whether that address is
// non-empty then decides between link and page handling, both for filling the menu and for the
// later choice. The strip and the address live in the group's input record, so they stay valid
// after the build returns and until the next build or an explicit free. The page commands read the
// same record: the noted link for opening and copying, the last status text as a fallback for info
// and download.
CONST_STRPTR text_attribute(Object *obj, ULONG attribute)
{
    IPTR value = 0;
    if (!obj || !GetAttr(attribute, obj, &value))
        return nullptr;
    return reinterpret_cast<CONST_STRPTR>(value);
}

const char *link_url(const LayoutGroupData *data) { return data->input ? data->input->contextLinkURL : nullptr; }

// An empty address counts as no link, so a link whose href is "" gets the page menu.
bool on_link(const LayoutGroupData *data) { return link_url(data) && *link_url(data); }

const char *last_status(const LayoutGroupData *data) { return data->input ? data->input->lastStatus : nullptr; }

}  // namespace

// Can be called at any time, also for a group that has no input record yet. Menu and link address
// go together, because the address describes the spot that this menu was opened over.
void LayoutGroup_FreeMenu(LayoutGroupData *data)
{
    LayoutGroupInput *in = data->input;
    if (!in)
        return;
    MUI_DisposeObject(in->contextMenu);
    in->contextMenu = nullptr;
    Layout_FreeString(&in->contextLinkURL);
}

IPTR LayoutGroup_ContextMenuBuild(LayoutGroupData *data, Object *obj, LONG x, LONG y)
{
    // Must come first: it clears the link address of the previous menu, which would otherwise
    // still make on_link true when the mouse is now over plain page.
    LayoutGroup_FreeMenu(data);
    LayoutGroupInput *in = LayoutGroup_Input(data);
    if (in)
        in->contextMenu = MUI_NewObject("Menustrip.mui", TAG_DONE);
    if (!in || !in->contextMenu) {
        DisplayBeep(nullptr);
        return 0;
    }
    // The address is copied, so the later choice does not depend on the link object still being
    // there. Without a link, or with a link that has no href, contextLinkURL stays null.
    if (CONST_STRPTR href = text_attribute(LayoutGroup_LinkAt(data, obj, x, y), MA_Link_Href))
        in->contextLinkURL = Layout_CopyString(href);
    const PageCommandHooks *hooks = PageCommands_GetHooks();
    // If the hook is unset or reports failure, the answer is 0, yet the strip stays in the input
    // record and is disposed of by the next LayoutGroup_FreeMenu.
    if (!hooks->buildMenu ||
        !hooks->buildMenu(in->contextMenu, on_link(data) ? PAGECOMMAND_MENU_LINK : PAGECOMMAND_MENU_PAGE, nullptr))
        return 0;
    return reinterpret_cast<IPTR>(in->contextMenu);
}

IPTR LayoutGroup_ContextMenuChoice(LayoutGroupData *data, Object *obj, Object *item)
{
    const PageCommandHooks *hooks = PageCommands_GetHooks();
    IPTR entry = 0;
    // The success of GetAttr is tested, not the number itself, so entry 0 is a valid choice.
    if (!item || !hooks->runMenuEntry || !GetAttr(MUIA_UserData, item, &entry))
        return 0;
    const bool link = on_link(data);
    // A link entry acts on the group itself, a page entry on the document's page view, which is
    // null when there is no document.
    Object *current = link ? obj : (data->doc ? data->doc->pageView : nullptr);
    CONST_STRPTR pageURL = text_attribute(data->doc ? data->doc->browser : nullptr, MA_Browser_URL);
    // Copies: the action may replace this very page.
    std::string linkURL = link ? link_url(data) : "";
    std::string page = pageURL ? pageURL : "";
    // The entry number is an offset into two parallel ranges: entry 3 of a link menu gives
    // PAGECOMMAND_LINKMENU_TYPE + 3 and PAGECOMMAND_LINKMENU_COMMAND + 3.
    ULONG n = ULONG(entry);
    hooks->runMenuEntry((link ? PAGECOMMAND_LINKMENU_TYPE : PAGECOMMAND_PAGEMENU_TYPE) + n,
                        (link ? PAGECOMMAND_LINKMENU_COMMAND : PAGECOMMAND_PAGEMENU_COMMAND) + n, current,
                        linkURL.c_str(), linkURL.c_str(), page.c_str());
    return 0;
}

// Relies on the link address left by the last LayoutGroup_ContextMenuBuild, so without a link the
// commands for opening and copying do nothing and still answer 0.
IPTR LayoutGroup_PageCommand(LayoutGroupData *data, Object *obj, Msg msg)
{
    (void)obj;
    const PageCommandHooks *hooks = PageCommands_GetHooks();
    switch (msg->MethodID) {
    case MM_Page_OpenNewWindow: {
        auto *open = reinterpret_cast<MP_Page_OpenNewWindow *>(msg);
        if (on_link(data) && open->newWindow && hooks->openWindow)
            hooks->openWindow(link_url(data), nullptr, open->reload ? 1 : 0);
        return 0;
    }
    case MM_Page_CopyURL:
        if (on_link(data))
            (void)Clipboard_WriteText(link_url(data));
        return 0;
    case MM_Page_ViewSource: return 0;
    case MM_Page_Info: {
        // The address in the message wins, then the last status text, then an empty string; the
        // hook is called even with the empty one.
        CONST_STRPTR url = reinterpret_cast<MP_Page_Info *>(msg)->url;
        if (hooks->pageInfo)
            hooks->pageInfo(url ? url : last_status(data) ? last_status(data) : "");
        return 0;
    }
    case MM_Page_Download: {
        auto *download = reinterpret_cast<MP_Page_Download *>(msg);
        CONST_STRPTR url = download->url ? download->url : last_status(data) ? last_status(data) : "";
        // Unlike page info, an empty address starts nothing here. The answer is 1 either way.
        if (*url && hooks->download)
            hooks->download(url, nullptr, PAGECOMMAND_DOWNLOAD_MODE, download->flag);
        return 1;
    }
    default: return 0;
    }
}
