// The context menu of an image: its image entries, and the link entries
// too when it is a link (or a map area with a link is under the pointer),
// made by the user's menu builder (a hook of the windows above). The page
// commands of an entry then act on the image or on its link.

#include <cstdio>
#include <string>

#include "core/App.h"
#include "document/HTMLDoc.h"
#include "document/ImageData.h"
#include "document/ImgDec.h"
#include "document/Layout.h"
#include "document/PageCommands.h"
#include "include/BrowserIds.h"
#include "include/DocumentIds.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

CONST_STRPTR text_attribute(Object *obj, ULONG attribute)
{
    IPTR value = 0;
    if (!obj || !GetAttr(attribute, obj, &value))
        return nullptr;
    return reinterpret_cast<CONST_STRPTR>(value);
}

CONST_STRPTR or_empty(CONST_STRPTR text) { return text ? text : ""; }

// "Image (picture information)" when the decoder can say more.
void add_picture_info(const ImageData *data, Object *strip)
{
    char info[64] = "";
    if (data->decode)
        ImgDec_GetInfo(data->decode, info);
    IPTR list = 0;
    GetAttr(MUIA_Family_List, strip, &list);
    APTR state = list ? reinterpret_cast<MinList *>(list)->mlh_Head : nullptr;
    Object *menu = state ? NextObject(&state) : nullptr;
    CONST_STRPTR title = text_attribute(menu, MUIA_Menu_Title);
    if (!*info || !title)
        return;
    char text[128];
    std::snprintf(text, sizeof text, "%s (%s)", title, info);
    SetAttrs(menu, MUIA_Menu_Title, text, TAG_DONE);
}

}  // namespace

void Image_FreeMenu(ImageData *data)
{
    MUI_DisposeObject(data->contextMenu);
    data->contextMenu = nullptr;
    Layout_FreeString(&data->menuLinkURL);
}

IPTR Image_ContextMenuBuild(ImageData *data, Object *obj)
{
    Image_FreeMenu(data);
    data->contextMenu = MUI_NewObject("Menustrip.mui", TAG_DONE);
    if (!data->contextMenu) {
        App_Beep();
        return 0;
    }
    // A map's link is the one of the area under the pointer.
    CONST_STRPTR link = data->link ? text_attribute(data->link, MA_Link_Href)
                        : data->useMap ? text_attribute(obj, MA_Element_LinkURL)
                                       : nullptr;
    if (link && *link)
        data->menuLinkURL = Layout_CopyString(link);
    bool withLink = data->link || data->isMap || data->menuLinkURL;
    data->imageEntryCount = 0;
    const PageCommandHooks *hooks = PageCommands_GetHooks();
    if (!hooks->buildMenu ||
        !hooks->buildMenu(data->contextMenu, withLink ? PAGECOMMAND_MENU_IMAGELINK : PAGECOMMAND_MENU_IMAGE,
                          &data->imageEntryCount))
        return 0;
    add_picture_info(data, data->contextMenu);
    return reinterpret_cast<IPTR>(data->contextMenu);
}

IPTR Image_ContextMenuChoice(ImageData *data, Object *obj, Object *item)
{
    const PageCommandHooks *hooks = PageCommands_GetHooks();
    IPTR entry = 0;
    if (!item || !hooks->runMenuEntry || !GetAttr(MUIA_UserData, item, &entry))
        return 0;
    bool withLink = data->link || data->isMap || data->menuLinkURL;
    data->menuFromLink = withLink && entry >= data->imageEntryCount ? 1 : 0;
    ULONG n = data->menuFromLink ? ULONG(entry) - data->imageEntryCount : ULONG(entry);
    // Copies: the action may replace this very page.
    std::string src = or_empty(data->src);
    std::string link = or_empty(data->menuLinkURL);
    std::string page = or_empty(text_attribute(data->doc ? data->doc->browser : nullptr, MA_Browser_URL));
    hooks->runMenuEntry((data->menuFromLink ? PAGECOMMAND_LINKMENU_TYPE : PAGECOMMAND_IMAGEMENU_TYPE) + n,
                        (data->menuFromLink ? PAGECOMMAND_LINKMENU_COMMAND : PAGECOMMAND_IMAGEMENU_COMMAND) + n, obj,
                        src.c_str(), link.c_str(), page.c_str());
    return 0;
}

const char *Image_CommandURL(const ImageData *data)
{
    if (data->menuFromLink)
        return data->menuLinkURL;
    return data->src && *data->src ? data->src : nullptr;
}
