// The network status window.

#include "ui/NetStatusWindowClass.h"

#include <algorithm>
#include <cstdio>

#include "core/App.h"
#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "core/Toolkit.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "net/NetServer.h"
#include "net/NetStatusBoard.h"
#include "platform/base/TagItem.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "ui/AppClass.h"
#include "ui/TextLabelClass.h"

namespace {

// Shows one row per connection slot and lets the user abort a slot's connection. The application
// makes the window through an installed maker, which also registers it with the status board;
// board changes then arrive as queued methods that carry just a slot number, and the handler reads
// the slot's current values itself. Each row keeps its state in the user data of its gauge and its
// button, tied together by notifications. Before the window goes it must be taken off the board
// and its queued methods dropped, in that order, or a late method could reach a freed object.
struct NetStatusWindowData {
    Object *labels[NETSTATUS_SLOTS];
    Object *gauges[NETSTATUS_SLOTS];
    Object *stops[NETSTATUS_SLOTS];  // MUIA_UserData: the generation Stop aborts, 0 none
    // Two digits and the terminating null fit, as the slot count ends at 32. The labels point into
    // this array, so it has to live as long as they do.
    char numbers[NETSTATUS_SLOTS][4];
    ULONG rows;
};

// Layout shared by the board's five methods and by Stop, whose notification passes the row index
// as its one argument.
struct MP_NetStatusWindow_Slot {
    IPTR MethodID;
    IPTR slot;
};

MUI_CustomClass *g_class = nullptr;

NetStatusWindowData *data_of(IClass *cl, Object *obj)
{
    return static_cast<NetStatusWindowData *>(INST_DATA(cl, obj));
}

void set(Object *obj, IPTR attribute, IPTR value) { SetAttrs(obj, attribute, value, TAG_DONE); }

// The row's look of a slot: active rows (a URL, not parked) can be stopped.
void show_slot(NetStatusWindowData *data, ULONG row, const NetStatusSnapshot &snap)
{
    // An empty or parked slot gets generation 0 and a disabled button. The button's generation is
    // set before the gauge's user data, because the latter fires the notification that enables the
    // button; the other way round it could be enabled with an old generation.
    const bool active = snap.text[0] && !snap.idle;
    SetAttrs(data->gauges[row], MUIA_Gauge_InfoText, IPTR(snap.text), MUIA_Gauge_Max, IPTR(snap.total),
             MUIA_Gauge_Current, IPTR(snap.received), TAG_DONE);
    set(data->stops[row], MUIA_UserData, active ? snap.generation : 0);
    set(data->gauges[row], MUIA_UserData, active ? 1 : 0);
}

Object *make_row(NetStatusWindowData *data, ULONG i)
{
    // Slots count from 0, the shown numbers from 1.
    std::snprintf(data->numbers[i], sizeof data->numbers[i], "%2u", unsigned(i + 1));
    data->labels[i] = NewObject(TextLabel_GetClass()->mcc_Class, nullptr, MA_TextLabel_Text, IPTR(data->numbers[i]),
                                MA_TextLabel_SizeText, IPTR("666"), TAG_DONE);
    data->gauges[i] = MUI_NewObject("Gauge.mui", MUIA_Frame, MUIV_Frame_Gauge, MUIA_Font, MUIV_Font_Tiny,
                                    MUIA_Gauge_Horiz, TRUE, MUIA_Gauge_InfoText, IPTR(""), TAG_DONE);
    // A text object with a button's frame and release-verify input. It starts disabled and waits
    // for show_slot to find the slot active.
    data->stops[i] = MUI_NewObject("Text.mui", MUIA_Frame, MUIV_Frame_Button, MUIA_Font, MUIV_Font_Tiny,
                                   MUIA_Text_Contents, IPTR("Stop"), MUIA_Text_SetMax, TRUE, MUIA_InputMode,
                                   MUIV_InputMode_RelVerify, MUIA_Background, MUII_ButtonBack, MUIA_Disabled, TRUE,
                                   MUIA_UserData, 0, TAG_DONE);
    if (!data->labels[i] || !data->gauges[i] || !data->stops[i]) {
        // The parts have no parent yet, so those that were made must be disposed one by one.
        for (Object *part : {data->labels[i], data->gauges[i], data->stops[i]})
            if (part)
                MUI_DisposeObject(part);
        return nullptr;
    }
    return MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, data->labels[i], MUIA_Group_Child,
                         data->gauges[i], MUIA_Group_Child, data->stops[i], TAG_DONE);
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    if (!TextLabel_GetClass())
        return 0;
    // The rows are built into a local structure, since the instance data does not exist until the
    // superclass has made the object, and that needs the finished root object.
    NetStatusWindowData rows{};
    // Fixed for the life of this window. A changed preference shows in the next window made, and
    // on_Slot ignores slots beyond the rows built here.
    rows.rows = ULONG(std::clamp<LONG>(Prefs_GetInt(PREF_NET_MAXCONNECTIONS, 8), 1, LONG(NETSTATUS_SLOTS)));
    Object *virt = MUI_NewObject("Virtgroup.mui", MUIA_Font, MUIV_Font_Tiny, MUIA_Group_Spacing, 0, TAG_DONE);
    if (!virt)
        return 0;
    for (ULONG i = 0; i < rows.rows; i++) {
        Object *row = make_row(&rows, i);
        if (!row) {
            // Takes the rows added so far with it, as they are its children.
            MUI_DisposeObject(virt);
            return 0;
        }
        DoMethod(virt, OM_ADDMEMBER, row);
    }
    Object *scroll = MUI_NewObject("Scrollgroup.mui", MUIA_Scrollgroup_UseWinBorder, TRUE,
                                   MUIA_Scrollgroup_FreeHoriz, FALSE, MUIA_Scrollgroup_HorizBar, FALSE,
                                   MUIA_Scrollgroup_Contents, IPTR(virt), TAG_DONE);
    Object *root = scroll ? MUI_NewObject("Group.mui", MUIA_Group_Child, scroll, TAG_DONE) : nullptr;
    if (!root) {
        MUI_DisposeObject(scroll ? scroll : virt);
        return 0;
    }
    TagItem tags[] = {
        {MUIA_Window_ID, NETSTATUSWINDOW_ID},
        {MUIA_Window_ScreenTitle, IPTR(TOOLKIT_PROGRAM_VERSION)},
        {MUIA_Window_Title, IPTR(CatalogStrings[MSG_TREVANE_NETWORK_STATUS])},
        {MUIA_Window_UseRightBorderScroller, TRUE},
        {MUIA_Window_UseBottomBorderScroller, FALSE},
        {MUIA_Window_NoMenus, TRUE},
        {MUIA_Window_RootObject, IPTR(root)},
        {TAG_MORE, IPTR(msg->ops_AttrList)},
    };
    // The superclass gets its own OM_NEW message: the window's tags first, then the caller's list
    // through TAG_MORE.
    opSet super = {OM_NEW, tags, nullptr};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    NetStatusWindowData *data = data_of(cl, obj);
    *data = rows;
    // Until now the labels pointed at the numbers in the local structure, which ends with this
    // function, so they are turned to the copy in the instance data.
    for (ULONG i = 0; i < data->rows; i++) {
        set(data->labels[i], MA_TextLabel_Text, IPTR(data->numbers[i]));  // the labels keep no copy
        // The gauge's user data works as the switch of the Stop button: 0 disables it, 1 enables
        // it. Both notifications must exist before show_slot sets the first value below.
        DoMethod(data->gauges[i], MUIM_Notify, MUIA_UserData, 0, data->stops[i], 3, MUIM_Set, MUIA_Disabled, TRUE);
        DoMethod(data->gauges[i], MUIM_Notify, MUIA_UserData, 1, data->stops[i], 3, MUIM_Set, MUIA_Disabled, FALSE);
        DoMethod(data->stops[i], MUIM_Notify, MUIA_Pressed, FALSE, obj, 2, MM_NetStatusWindow_Stop, IPTR(i));
        // The board as it stands; a running slot can be stopped at once.
        NetStatusSnapshot snap;
        NetStatus_Read(LONG(i), &snap);
        show_slot(data, i, snap);
    }
    // The close method disposes the window, so it is pushed through the application and runs
    // later, not inside the window's own notification.
    DoMethod(obj, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Application, 4,
             MUIM_Application_PushMethod, obj, 1, MM_NetStatusWindow_Close);
    return IPTR(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    if (NetStatus_Window() == obj)
        NetStatus_SetWindow(nullptr);
    // After the board has let go of the window, so that nothing new is queued behind this call.
    // The pushed close method sits in the application's own queue and is removed separately below.
    MethodQueue_Forget(obj);
    if (App_Object)
        DoMethod(App_Object, MUIM_Application_KillPushMethod, obj, 0);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Close(IClass *, Object *obj)
{
    if (NetStatus_Window() == obj)
        NetStatus_SetWindow(nullptr);
    MethodQueue_Forget(obj);
    set(obj, MUIA_Window_Open, FALSE);
    if (App_Object)
        DoMethod(App_Object, OM_REMMEMBER, obj);
    // Runs on_Dispose, which finds the board already cleared and repeats the harmless rest. The
    // object and its instance data are gone afterwards.
    MUI_DisposeObject(obj);
    return 0;
}

// Every board change re-reads the whole slot: the snapshot is newer than
// the call, and the values cannot disagree.
IPTR on_Slot(IClass *cl, Object *obj, const MP_NetStatusWindow_Slot *msg)
{
    NetStatusWindowData *data = data_of(cl, obj);
    if (msg->slot >= data->rows)
        return 0;  // beyond the rows built
    NetStatusSnapshot snap;
    NetStatus_Read(LONG(msg->slot), &snap);
    show_slot(data, ULONG(msg->slot), snap);
    return 0;
}

IPTR on_Stop(IClass *cl, Object *obj, const MP_NetStatusWindow_Slot *msg)
{
    NetStatusWindowData *data = data_of(cl, obj);
    if (msg->slot >= data->rows)
        return 0;
    // The generation comes from the button, not from a fresh snapshot: a fresh one would name
    // whatever connection has the slot now, not the one the row showed.
    NetStatus_Abort(LONG(msg->slot), ULONG(GUI_GetAttr(data->stops[msg->slot], MUIA_UserData)));
    NetServer_Wake();
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case MM_NetStatusWindow_Close: return on_Close(cl, obj);
    // One handler serves all five, since it reads the whole slot again whichever value changed.
    case MM_NetStatusWindow_Received:
    case MM_NetStatusWindow_URL:
    case MM_NetStatusWindow_Total:
    case MM_NetStatusWindow_Clear:
    case MM_NetStatusWindow_Idle: return on_Slot(cl, obj, reinterpret_cast<MP_NetStatusWindow_Slot *>(msg));
    case MM_NetStatusWindow_Stop: return on_Stop(cl, obj, reinterpret_cast<MP_NetStatusWindow_Slot *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

// The application's maker: a new window, which the board writes to at once.
Object *make_window()
{
    Object *window = g_class ? NewObject(g_class->mcc_Class, nullptr, TAG_DONE) : nullptr;
    // Registered here and not in on_New, so a window made directly from the class gets no board
    // methods.
    if (window)
        NetStatus_SetWindow(window);
    return window;
}

}  // namespace

BOOL NetStatusWindow_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Window.mui", nullptr, sizeof(NetStatusWindowData), dispatcher);
    // Installed only with a class at hand; calling this again keeps the class and sets the same
    // maker.
    if (g_class)
        App_SetWindowMaker(APP_WINDOW_NETSTATUS, make_window);
    return g_class ? TRUE : FALSE;
}

void NetStatusWindow_DeleteClass()
{
    // The maker goes first, so the application cannot ask for a window while the class is being
    // deleted.
    App_SetWindowMaker(APP_WINDOW_NETSTATUS, nullptr);
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *NetStatusWindow_GetClass() { return g_class; }

Object *NetStatusWindow_Open()
{
    // The application remembers the one window (and beeps when it cannot be made).
    if (!App_Object) {
        App_Beep();
        return nullptr;
    }
    (void)DoMethod(App_Object, MM_App_OpenNetworkStatus);
    // The result is read from the board, where make_window registers the window, and is NULL when
    // none is registered.
    return NetStatus_Window();
}

ULONG NetStatusWindow_Rows(Object *window)
{
    return window && g_class ? data_of(g_class->mcc_Class, window)->rows : 0;
}

Object *NetStatusWindow_Part(Object *window, ULONG row, ULONG index)
{
    if (!window || !g_class)
        return nullptr;
    NetStatusWindowData *data = data_of(g_class->mcc_Class, window);
    // Rows beyond those built have no objects, even though the arrays hold places for every slot.
    if (row >= data->rows)
        return nullptr;
    switch (index) {
    case 0: return data->labels[row];
    case 1: return data->gauges[row];
    case 2: return data->stops[row];
    default: return nullptr;
    }
}
