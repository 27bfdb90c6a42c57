// The Back and Forward toolbar buttons: a toolbar button whose context
// menu is the window's history.

#include "ui/ToolbarButtonClass.h"

#include "core/App.h"
#include "core/GUI.h"
#include "include/AppIds.h"
#include "include/BrowserIds.h"
#include "platform/base/TagItem.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ContextMenu.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MenustripClass.h"

namespace {

struct ToolbarButtonData {
    Object *browser;  // the browser object of the button's window, or NULL
};

MUI_CustomClass *g_class = nullptr;

ToolbarButtonData *data_of(IClass *cl, Object *obj)
{
    return static_cast<ToolbarButtonData *>(INST_DATA(cl, obj));
}

void take_browser(IClass *cl, Object *obj, const TagItem *tags)
{
    if (TagItem *tag = FindTagItem(MA_ToolbarButton_Browser, tags))
        data_of(cl, obj)->browser = reinterpret_cast<Object *>(tag->ti_Data);
}

// The button builds its strip itself, so it always has a context menu of
// its own kind (the caller's tags come after and may say otherwise).
IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    TagItem tags[] = {{MUIA_ContextMenu, TRUE}, {TAG_MORE, IPTR(msg->ops_AttrList)}};
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (obj)
        take_browser(cl, obj, msg->ops_AttrList);
    return IPTR(obj);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    take_browser(cl, obj, msg->ops_AttrList);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    if (msg->opg_AttrID == MA_ToolbarButton_Browser) {
        *msg->opg_Storage = IPTR(data_of(cl, obj)->browser);
        return TRUE;
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// The menu is built when it is asked for, so it always shows the history
// as it is now. The button's own window is asked, so a right click on an
// inactive window shows (and acts on) that window's history.
IPTR on_ContextMenuBuild(IClass *cl, Object *obj)
{
    const IPTR kind = GUI_GetAttr(obj, MUIA_UserData);
    if (kind != TOOLBARBUTTON_BACK && kind != TOOLBARBUTTON_FORWARD)
        return 0;
    if (Object *browser = data_of(cl, obj)->browser)
        return DoMethod(browser, MM_Browser_BuildHistoryMenus, kind);
    return App_Object ? DoMethod(App_Object, MM_App_ToActiveWindowTarget, MM_Browser_BuildHistoryMenus, kind) : 0;
}

// The strip is the window's; choosing its item the way the user chooses a
// menu item sets its trigger, which the window connected to the jump.
IPTR on_ContextMenuChoice(const MUIP_ContextMenuChoice *msg)
{
    if (msg->item)
        (void)MUI_MenuChoose(msg->item);
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_ContextMenuBuild: return on_ContextMenuBuild(cl, obj);
    case MUIM_ContextMenuChoice: return on_ContextMenuChoice(reinterpret_cast<MUIP_ContextMenuChoice *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL ToolbarButton_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "SpeedButton.mcc", nullptr, sizeof(ToolbarButtonData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void ToolbarButton_DeleteClass()
{
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *ToolbarButton_GetClass() { return g_class; }
