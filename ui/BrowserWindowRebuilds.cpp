// The browser window after it was built: the page view's scroll group, the
// window tabs of single-window mode and the swap of the shown browser, the
// settings applied again, and the history menus of the Back and Forward
// buttons.

#include <string>
#include <vector>

#include "browser/BrowserData.h"
#include "browser/HistoryListClass.h"
#include "core/Prefs.h"
#include "include/AppIds.h"
#include "include/BrowserIds.h"
#include "include/PrefIds.h"
#include "net/AboutPages.h"
#include "platform/base/TagItem.h"
#include "platform/exec/SignalSemaphore.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/NotifyClass.h"
#include "ui/BrowserWindow.h"
#include "ui/BrowserWindowData.h"
#include "ui/ClockClass.h"
#include "ui/WindowList.h"

namespace {

// With SCROLLING_YES the view gets a scroll group even when its contents fit, and SCROLLING_NO
// keeps one from being added. Any other value leaves the choice to the size test in
// BrowserWindow_Layout.
constexpr LONG SCROLLING_YES = 1, SCROLLING_NO = 2;
// What a page view that left its scroll group is marked with.
constexpr IPTR VIEW_LEFT_SCROLLGROUP = 42;

// The fallback is the answer for a NULL object and also when GetAttr stores nothing, so callers
// can ask without testing the object first.
IPTR attr(Object *obj, IPTR id, IPTR fallback = 0)
{
    IPTR value = fallback;
    if (obj)
        GetAttr(id, obj, &value);
    return value;
}

// The group changes of these rebuilds end with a layout at once.
void end_change(Object *obj) { DoMethod(obj, MUIM_Group_ExitChange2, 1); }

// Leaves the scroll group: its notifications on the view go, the view goes
// back into the browser object.
void drop_scroll_group(Object *browser, BrowserData *data)
{
    Object *view = data->pageView;
    SetAttrs(view, MUIA_UserData, VIEW_LEFT_SCROLLGROUP, TAG_DONE);
    DoMethod(view, MUIM_KillNotify, MUIA_Virtgroup_Left);
    DoMethod(view, MUIM_KillNotify, MUIA_Virtgroup_Top);
    DoMethod(browser, MUIM_Group_InitChange);
    // The view must leave the scroll group before the group is disposed of, because a MUI group
    // disposes of its children with itself. The group in turn has to be out of the browser object
    // first, or the parent would keep a dead child.
    DoMethod(data->scrollGroup, OM_REMMEMBER, view);
    DoMethod(browser, OM_REMMEMBER, data->scrollGroup);
    MUI_DisposeObject(data->scrollGroup);
    data->scrollGroup = nullptr;
    DoMethod(browser, OM_ADDMEMBER, view);
    end_change(browser);
}

// Moves the page view from the browser object into a new scroll group. The view is removed first
// because an object can have only one parent. From then on the scroll group owns it, until
// drop_scroll_group takes it back.
void add_scroll_group(Object *browser, BrowserData *data)
{
    Object *view = data->pageView;
    DoMethod(browser, MUIM_Group_InitChange);
    DoMethod(browser, OM_REMMEMBER, view);
    // Scrollers in the window border need a window of the object's own. Without one, the scroll
    // group shows its scrollers inside itself.
    Object *scroll = MUI_NewObject("Scrollgroup.mui", MUIA_CycleChain, 1, MUIA_Scrollgroup_Contents, view,
                                   MUIA_Scrollgroup_FreeHoriz, TRUE, MUIA_Scrollgroup_FreeVert, TRUE,
                                   MUIA_Scrollgroup_UseWinBorder, data->window ? TRUE : FALSE, TAG_DONE);
    if (scroll) {
        DoMethod(browser, OM_ADDMEMBER, scroll);
        data->scrollGroup = scroll;
    } else {
        // The scroll group disposed of its contents: nothing to show. This
        // cannot be undone, so the view is only put back when the group
        // was never asked to take it.
        data->pageView = nullptr;
    }
    end_change(browser);
}

// Collects the registered windows up to the first empty position. Index i here is the same i that
// WindowList_NthLabel takes, which is how the tab code pairs labels with windows.
std::vector<Object *> registered_windows()
{
    std::vector<Object *> windows;
    for (ULONG i = 0; i <= WINDOWLIST_MAX_NUMBER; i++) {
        Object *w = WindowList_Nth(i);
        if (!w)
            break;
        windows.push_back(w);
    }
    return windows;
}

// Makes a strip holding one titled menu and hands the menu back through the pointer. When only the
// menu fails, the strip still comes back and *menu is NULL, so callers test the menu before adding
// items. Once added, the menu goes when its strip is disposed of.
Object *menu_strip(CONST_STRPTR title, Object **menu)
{
    Object *strip = MUI_NewObject("Menustrip.mui", TAG_DONE);
    *menu = strip ? MUI_NewObject("Menu.mui", MUIA_Menu_Title, IPTR(title), TAG_DONE) : nullptr;
    if (*menu)
        DoMethod(strip, OM_ADDMEMBER, *menu);
    return strip;
}

}  // namespace

// Lays out through the superclass first, since the sizes compared below result from that pass. At
// most one change is made per call, either into the scroll group or out of it.
IPTR BrowserWindow_Layout(IClass *cl, Object *browser, BrowserData *data, Msg msg)
{
    IPTR result = DoSuperMethodA(cl, browser, msg);
    Object *view = data->pageView;
    if (!view)
        return result;
    const LONG virtualWidth = LONG(attr(view, MUIA_Virtgroup_Width));
    const LONG virtualHeight = LONG(attr(view, MUIA_Virtgroup_Height));
    // Both directions must fit. Contents 900 wide in a view 640 wide fail the test even when the
    // height is fine, and the view then goes into a scroll group if the settings allow it.
    const bool fits = virtualWidth <= _mwidth(view) && virtualHeight <= _mheight(view);
    bool changed = false;
    if (data->scrollGroup) {
        if (fits && data->scrolling != SCROLLING_YES) {
            drop_scroll_group(browser, data);
            changed = true;
        }
    } else if ((!fits || data->scrolling == SCROLLING_YES) && data->scrolling != SCROLLING_NO && data->scrollbars) {
        add_scroll_group(browser, data);
        changed = true;
    }
    // The first pass placed children that have since been exchanged, so a change needs a second
    // pass, and its result is the one returned.
    return changed ? DoSuperMethodA(cl, browser, msg) : result;
}

IPTR BrowserWindow_BuildWindowTabs(Object *browser, BrowserData *data)
{
    const std::vector<Object *> windows = registered_windows();
    DoMethod(browser, MUIM_Group_InitChange);
    // A row of tabs is of use only with single-window mode on and two or more windows. Otherwise
    // an existing row is taken out and its pointer cleared, so that a later call builds a new one.
    // This exit also has to close the group change begun above.
    if (!Prefs_GetInt(PREF_GENERAL_SINGLEWINDOW, 0) || windows.size() < 2) {
        if (data->parts.tabRow) {
            DoMethod(browser, OM_REMMEMBER, data->parts.tabRow);
            MUI_DisposeObject(data->parts.tabRow);
            data->parts.tabRow = nullptr;
        }
        end_change(browser);
        return 0;
    }
    if (!data->parts.tabRow) {
        // The layout hook takes the first child for the row.
        data->parts.tabRow = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Spacing, 0, MUIA_InnerLeft,
                                           0, MUIA_InnerRight, 0, MUIA_InnerTop, 0, MUIA_InnerBottom, 0, TAG_DONE);
        if (data->parts.tabRow)
            DoMethod(browser, MUIM_Group_AddHead, data->parts.tabRow);
    }
    Object *row = data->parts.tabRow;
    if (row) {
        DoMethod(row, MUIM_Group_InitChange);
        // The old tabs are gathered before any is removed, so the walk does not run over a list
        // that is being changed.
        std::vector<Object *> old;
        MinList *children = reinterpret_cast<MinList *>(attr(row, MUIA_Group_ChildList));
        APTR cursor = children ? children->mlh_Head : nullptr;
        while (Object *child = cursor ? NextObject(&cursor) : nullptr)
            old.push_back(child);
        for (Object *child : old) {
            DoMethod(row, OM_REMMEMBER, child);
            MUI_DisposeObject(child);
        }
        Object *shown = Browser_ActiveTop();
        for (ULONG i = 0; i < windows.size(); i++) {
            Object *tab = MUI_MakeObject(MUIO_Button, IPTR(WindowList_NthLabel(i)));
            if (!tab)
                continue;
            // The selected state is set before the notification is attached. In the other order,
            // marking the shown window's tab would at once trigger MM_Browser_ShowInWindow.
            SetAttrs(tab, MUIA_InputMode, MUIV_InputMode_Toggle, MUIA_Text_PreParse, IPTR("\033l"), MUIA_Selected,
                     windows[i] == shown ? TRUE : FALSE, TAG_DONE);
            // Only switching a tab on is reported, and the message goes to the browser object that
            // tab stands for, not to the one holding the row.
            DoMethod(tab, MUIM_Notify, MUIA_Selected, TRUE, windows[i], 2, MM_Browser_ShowInWindow, windows[i]);
            DoMethod(row, OM_ADDMEMBER, tab);
        }
        // A filler after the last tab takes up spare width, with less weight the more tabs there
        // are: 50 for two windows, 33 for three. At least two windows are certain here, so the
        // divisor is never zero.
        DoMethod(row, OM_ADDMEMBER,
                 MUI_NewObject("Rectangle.mui", MUIA_Weight, IPTR(100 / windows.size()), TAG_DONE));
        end_change(row);
    }
    end_change(browser);
    return 0;
}

// Updates labels and selection in place, without rebuilding the row. Child i is matched with
// window i, which relies on the tabs having been added in registry order by
// BrowserWindow_BuildWindowTabs.
IPTR BrowserWindow_RefreshWindowTabs(Object *, BrowserData *data)
{
    Object *row = data->parts.tabRow;
    if (!row)
        return 0;
    const std::vector<Object *> windows = registered_windows();
    MinList *children = reinterpret_cast<MinList *>(attr(row, MUIA_Group_ChildList));
    APTR cursor = children ? children->mlh_Head : nullptr;
    Object *shown = Browser_ActiveTop();
    for (ULONG i = 0; i < windows.size(); i++) {
        Object *tab = cursor ? NextObject(&cursor) : nullptr;
        if (!tab)
            break;
        // MUIA_NoNotify is essential: selecting a tab would otherwise send
        // MM_Browser_ShowInWindow, which broadcasts this refresh again.
        SetAttrs(tab, MUIA_NoNotify, TRUE, MUIA_Text_Contents, IPTR(WindowList_NthLabel(i)), MUIA_Selected,
                 windows[i] == shown ? TRUE : FALSE, TAG_DONE);
    }
    return 0;
}

// The object to show is the receiver itself, so the last parameter goes unused. The window it
// replaces is that of the active browser.
IPTR BrowserWindow_ShowInWindow(Object *browser, BrowserData *data, Object *)
{
    Object *active = Browser_ActiveTop();
    BrowserData *activeData = Browser_Data(active);
    if (!activeData || !data->window)
        return 0;
    // Fetched before the activation below, which may change what Browser_ActiveTop answers.
    Object *old = activeData->window;
    if (!old || old == data->window) {
        SetAttrs(data->window, MUIA_Window_Open, TRUE, TAG_DONE);
        return 0;
    }
    // The refresh marks the tab of the active browser, so the activation has to come before the
    // broadcast.
    DoMethod(browser, MM_Browser_Activated);
    WindowList_Broadcast(MM_Browser_RefreshWindowTabs);
    // The toolkit has no hand-over of a window's place: the new window
    // opens where the old one was, and the old one closes.
    if (attr(old, MUIA_Window_Open)) {
        // Position and size are set while the new window is still to be opened, so it appears in
        // place. It opens before the old one closes, so there is no moment with neither on screen.
        SetAttrs(data->window, MUIA_Window_LeftEdge, attr(old, MUIA_Window_LeftEdge), MUIA_Window_TopEdge,
                 attr(old, MUIA_Window_TopEdge), MUIA_Window_Width, attr(old, MUIA_Window_Width),
                 MUIA_Window_Height, attr(old, MUIA_Window_Height), TAG_DONE);
        SetAttrs(data->window, MUIA_Window_Open, TRUE, TAG_DONE);
        SetAttrs(old, MUIA_Window_Open, FALSE, TAG_DONE);
    } else {
        SetAttrs(data->window, MUIA_Window_Open, TRUE, TAG_DONE);
    }
    if (BrowserWindowRecord *rec = BrowserWindow_Record(browser))
        MUI_Redraw(rec->root, MADF_DRAWOBJECT);
    DoMethod(browser, MM_Browser_Activated);
    return 0;
}

Object *BrowserWindow_NewClock()
{
    if (Prefs_GetInt(PREF_GENERAL_CLOCK, 0) && Clock_GetClass())
        return NewObject(Clock_GetClass()->mcc_Class, nullptr, TAG_DONE);
    return MUI_NewObject("Area.mui", TAG_DONE);
}

IPTR BrowserWindow_ApplySettings(Object *, BrowserData *data)
{
    // In full screen the border scrollers are left as they are.
    if (data->window && !data->fullScreen) {
        const IPTR scrollers = Prefs_GetInt(PREF_GENERAL_BORDERSCROLLERS, 1) ? TRUE : FALSE;
        SetAttrs(data->window, MUIA_Window_UseRightBorderScroller, scrollers, MUIA_Window_UseBottomBorderScroller,
                 scrollers, TAG_DONE);
    }
    BrowserWindowRecord *rec = BrowserWindow_Record(data->self);
    Object *slot = rec ? rec->clockSlot : nullptr;
    if (!slot || !data->parts.clock)
        return 0;
    DoMethod(slot, MUIM_Group_InitChange);
    DoMethod(slot, OM_REMMEMBER, data->parts.clock);
    MUI_DisposeObject(data->parts.clock);
    // If this fails, the pointer is NULL and the slot stays empty. Later calls then return before
    // touching the slot.
    data->parts.clock = BrowserWindow_NewClock();
    if (data->parts.clock)
        DoMethod(slot, OM_ADDMEMBER, data->parts.clock);
    end_change(slot);
    return 0;
}

// Rebuilds both strips on every request, and kind only selects which one is answered. The record
// keeps ownership: a returned strip is valid until the next request disposes of it, so the caller
// must not dispose of it.
IPTR BrowserWindow_BuildHistoryMenus(Object *browser, BrowserData *data, IPTR kind)
{
    BrowserWindowRecord *rec = BrowserWindow_Record(browser);
    if (!rec || !data->history)
        return 0;
    // The old strips go, and with their items the old items' notifications.
    for (Object **strip : {&rec->backMenu, &rec->forwardMenu})
        if (*strip) {
            MUI_DisposeObject(*strip);
            *strip = nullptr;
        }
    Object *forward = nullptr, *back = nullptr;
    rec->forwardMenu = menu_strip("Forward", &forward);
    rec->backMenu = menu_strip("Backward", &back);
    ULONG backItems = 0, forwardItems = 0;

    // The lock is held while the position is read and the list walked, so that both belong to the
    // same state. Nothing in the loop returns early, so the unlock below is always reached.
    SetAttrs(data->history, MA_History_Lock, 1, TAG_DONE);
    // Entries before the current one go to the back menu, later ones to the forward menu, and the
    // current one to neither. With five entries and current 2, entries 0 and 1 are back, 3 and 4
    // forward. At -1 every entry counts as forward.
    const LONG current = LONG(attr(data->history, MA_History_Current, IPTR(-1)));
    auto list = reinterpret_cast<MinList *>(attr(data->history, MA_History_List));
    LONG i = 0;
    for (MinNode *node = list ? list->mlh_Head : nullptr; node && node->mln_Succ; node = node->mln_Succ, i++) {
        if (i == current)
            continue;
        Object *menu = i < current ? back : forward;
        if (!menu)
            continue;
        auto entry = reinterpret_cast<BackForwardEntry *>(node);
        // Menu titles are shown as they are: no login, no escapes.
        std::string title = AboutPages_HideLogin(entry->bfe_URL ? entry->bfe_URL : "");
        Object *item = MUI_NewObject("Menuitem.mui", MUIA_Menuitem_Title, IPTR(title.c_str()), MUIA_UserData, IPTR(i),
                                     TAG_DONE);
        if (!item)
            continue;
        DoMethod(menu, OM_ADDMEMBER, item);
        // Rebuilt with its strip at every request, so it never doubles.
        DoMethod(item, MUIM_Notify, MUIA_Menuitem_Trigger, MUIV_EveryTime, browser, 2, MM_Browser_HistoryMenuChoice,
                 IPTR(i));
        (i < current ? backItems : forwardItems)++;
    }
    SetAttrs(data->history, MA_History_Lock, 0, TAG_DONE);

    // A strip without items is answered as 0, though it stays in the record until the next
    // request.
    if (kind == BROWSERWINDOW_MENU_BACK)
        return backItems ? IPTR(rec->backMenu) : 0;
    if (kind == BROWSERWINDOW_MENU_FORWARD)
        return forwardItems ? IPTR(rec->forwardMenu) : 0;
    return 0;
}
