// The application class: forwarding of commands to browser windows, the
// single-instance tool windows, fastlink removal by dropping and the
// identity menu items.

#include "ui/AppClass.h"
#include "ui/DownloadWindowClass.h"

#include <array>

#include "browser/BrowserClass.h"
#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "include/PrefIds.h"
#include "net/Http.h"
#include "net/MemCache.h"
#include "platform/intuition/RootClass.h"
#include "platform/intuition/Screen.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "platform/mui/Requester.h"
#include "platform/mui/WindowClass.h"
#include "ui/Bookmarks.h"
#include "ui/CachePrunerWindowClass.h"
#include "ui/WindowList.h"

namespace {

// Toolkit methods the class knows only by number: the first asks the named
// object to show itself (answered by sending it 0x80428b0e {126, 1}); the
// second tells that the application's screen goes away.
constexpr IPTR APP_METHOD_SHOWOBJECT = 0x80425e4b;
constexpr IPTR APP_METHOD_SHOWOBJECT_FORWARD = 0x80428b0e;
constexpr IPTR APP_METHOD_SCREENCLOSING = 0x80429d2f;

// The first user data of the three identity menu items.
constexpr IPTR APP_MENU_USERAGENT = 5036;
constexpr LONG APP_FASTLINK_DEFAULT_COUNT = 8;

// One 32-bit word that no method uses.
struct AppData {
    ULONG unused;
};

MUI_CustomClass *g_class = nullptr;
Object *g_activeBrowser = nullptr;
Object *g_activeFrame = nullptr;
BOOL g_internalAction = FALSE;
std::array<AppWindowMaker, APP_WINDOW_COUNT> g_makers{};
std::array<Object *, APP_WINDOW_COUNT> g_toolWindows{};

void beep()
{
    DisplayBeep(nullptr);
}

IPTR get_attr(Object *obj, IPTR attribute, IPTR fallback)
{
    IPTR value = fallback;
    if (obj && !GetAttr(attribute, obj, &value))
        value = fallback;
    return value;
}

// The inner message of a forwarding message: the words from the given one on.
Msg inner_message(Msg msg, size_t word)
{
    return reinterpret_cast<Msg>(reinterpret_cast<IPTR *>(msg) + word);
}

IPTR to_active_target(Msg inner)
{
    if (!g_activeBrowser)
        return 0;
    if (g_internalAction)
        return DoMethodA(g_activeBrowser, inner);
    return DoMethod(g_activeBrowser, MM_Browser_ForwardCommand, inner);
}

IPTR to_active(Object *target, Msg inner)
{
    return target ? DoMethodA(target, inner) : 0;
}

IPTR to_number(IPTR number, Msg inner)
{
    return WindowList_RexxCommand(ULONG(number), inner);
}

Object *make_tool_window(Object *app, ULONG kind)
{
    if (kind == APP_WINDOW_ERROR)
        return reinterpret_cast<Object *>(DoMethod(app, MM_App_GetErrorWindow));
    return g_makers[kind] ? g_makers[kind]() : nullptr;
}

// Opens the remembered window of a kind, making and remembering it first.
IPTR open_tool_window(Object *app, ULONG kind)
{
    Object *&window = g_toolWindows[kind];
    if (!window) {
        Object *made = make_tool_window(app, kind);
        if (!made) {
            beep();
            return 0;
        }
        window = made;
        DoMethod(app, OM_ADDMEMBER, made);
    }
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    return get_attr(window, MUIA_Window_Open, FALSE) ? 1 : 0;
}

IPTR open_prefs(Object *app)
{
    if (open_tool_window(app, APP_WINDOW_PREFS))
        return 1;
    if (g_toolWindows[APP_WINDOW_PREFS]) {
        // Made but not shown: say so (a window that could not be made has beeped already).
        beep();
        MUI_Request(app, nullptr, 0, nullptr, CatalogStrings[MSG_CANCEL], CatalogStrings[MSG_CANT_OPEN_WINDOW]);
    }
    return 0;
}

// TRUE when the screen position lies inside one of the application's open
// windows (a drop there is not a drop outside the program).
bool inside_own_window(Object *app, SIPTR x, SIPTR y)
{
    IPTR list = 0;
    if (!GetAttr(MUIA_Application_WindowList, app, &list) || !list)
        return false;
    APTR state = reinterpret_cast<MinList *>(list)->mlh_Head;
    while (Object *window = NextObject(&state)) {
        if (!get_attr(window, MUIA_Window_Open, FALSE))
            continue;
        const SIPTR left = SIPTR(get_attr(window, MUIA_Window_LeftEdge, 0));
        const SIPTR top = SIPTR(get_attr(window, MUIA_Window_TopEdge, 0));
        const SIPTR width = SIPTR(get_attr(window, MUIA_Window_Width, 0));
        const SIPTR height = SIPTR(get_attr(window, MUIA_Window_Height, 0));
        if (x >= left && x < left + width && y >= top && y < top + height)
            return true;
    }
    return false;
}

// Copies setting from to setting to; an absent source removes the target.
void move_setting(ULONG from, ULONG to)
{
    if (const PrefsItem *item = Prefs_GetItem(from))
        (void)Prefs_SetData(to, item->pi_Length, item->pi_Data);
    else
        Prefs_Remove(to);
}

// Fastlink k leaves the settings: the later ones move down by one.
void remove_fastlink(LONG k)
{
    const LONG count = Prefs_GetInt(PREF_FASTLINK_COUNT, APP_FASTLINK_DEFAULT_COUNT);
    if (k >= count)
        return;  // no such fastlink: nothing to remove
    for (LONG i = k; i <= count - 2; i++) {
        move_setting(PREF_FASTLINK_URL + ULONG(i) + 1, PREF_FASTLINK_URL + ULONG(i));
        move_setting(PREF_FASTLINK_LABEL + ULONG(i) + 1, PREF_FASTLINK_LABEL + ULONG(i));
    }
    (void)Prefs_SetInt(PREF_FASTLINK_COUNT, count - 1);
}

IPTR drag_drop(IClass *cl, Object *obj, MUIP_DragDrop *msg)
{
    const LONG index = LONG(SIPTR(get_attr(msg->obj, MA_FastlinkButton_Index, IPTR(-1))));
    if (index < 0)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    if (inside_own_window(obj, msg->x, msg->y))
        return 0;

    // Title and URL are shown in an escape-bearing text.
    char title[GUI_STRIP_BUFFER_SIZE];
    char url[GUI_STRIP_BUFFER_SIZE];
    GUI_StripEscapesInto(reinterpret_cast<CONST_STRPTR>(get_attr(msg->obj, MA_Drag_Title, 0)), title, sizeof title);
    GUI_StripEscapesInto(reinterpret_cast<CONST_STRPTR>(get_attr(msg->obj, MA_Drag_URL, 0)), url, sizeof url);
    Object *window = MUI_AncestorWithRole(msg->obj, MUI_ROLE_WINDOW);
    if (MUI_Request(obj, window, 0, nullptr, CatalogStrings[MSG_REMOVE_FASTLINK_CANCEL],
                    CatalogStrings[MSG_DO_YOU_WANT_TO], title, url) == 0)
        return 0;

    remove_fastlink(index);
    // The bars are rebuilt after the drag has ended, not inside it.
    MethodQueue_Push(obj, 2, MM_App_BroadcastToWindows, MM_Browser_BuildFastlinks);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// Asks first, then frees the memory cache with the application asleep.
void flush_memory_cache(Object *app)
{
    if (MUI_Request(app, nullptr, 0, CatalogStrings[MSG_NOTE], CatalogStrings[MSG_FLUSH_CANCEL],
                    CatalogStrings[MSG_ARE_YOU_SURE_YOU], CatalogStrings[MSG_MEMORY]) != 1)
        return;
    SetAttrs(app, MUIA_Application_Sleep, TRUE, TAG_DONE);
    (void)MemCache_Flush();
    SetAttrs(app, MUIA_Application_Sleep, FALSE, TAG_DONE);
    (void)MUI_Request(app, nullptr, 0, CatalogStrings[MSG_NOTE], CatalogStrings[MSG_OK],
                      CatalogStrings[MSG_MEMORY_CACHE_FLUSHED]);
}

void update_user_menus()
{
    if (!App_MenuStrip)
        return;
    for (ULONG i = 0; i < 3; i++) {
        auto item = reinterpret_cast<Object *>(DoMethod(App_MenuStrip, MUIM_FindUData, APP_MENU_USERAGENT + i));
        if (item)
            SetAttrs(item, MUIA_Menuitem_Title, Prefs_GetString(PREF_NET_SPOOFAGENT + i, "(undefined)"), TAG_DONE);
    }
}

// A tool window that leaves the application (one disposed on close) is
// made anew next time.
void forget_tool_window(Object *window)
{
    for (Object *&remembered : g_toolWindows)
        if (window && remembered == window)
            remembered = nullptr;
}

void forget_state()
{
    g_toolWindows.fill(nullptr);
    g_activeBrowser = nullptr;
    g_activeFrame = nullptr;
}

}  // namespace

IPTR App_Dispatcher(IClass *cl, Object *obj, Msg msg)
{
    auto words = reinterpret_cast<IPTR *>(msg);
    switch (msg->MethodID) {
    case OM_DISPOSE:
        // The remembered windows are members and go with the application.
        forget_state();
        if (App_Object == obj)
            App_Object = nullptr;
        break;
    case OM_REMMEMBER: forget_tool_window(reinterpret_cast<Object *>(words[1])); break;
    case MUIM_DragQuery: {
        auto query = reinterpret_cast<MUIP_DragQuery *>(msg);
        const LONG index = LONG(SIPTR(get_attr(query->obj, MA_FastlinkButton_Index, IPTR(-1))));
        return index >= 0 ? MUIV_DragQuery_Accept : MUIV_DragQuery_Refuse;
    }
    case APP_METHOD_SHOWOBJECT:
        if (words[1])
            DoMethod(reinterpret_cast<Object *>(words[1]), APP_METHOD_SHOWOBJECT_FORWARD, 126, 1);
        break;
    case APP_METHOD_SCREENCLOSING:
        break;  // the image decoder, which hears of it first, is not part of the program yet
    case MUIM_DragDrop: return drag_drop(cl, obj, reinterpret_cast<MUIP_DragDrop *>(msg));
    case MM_App_GetErrorWindow: return reinterpret_cast<IPTR>(g_makers[APP_WINDOW_ERROR] ? g_makers[APP_WINDOW_ERROR]()
                                                                                         : nullptr);
    case MM_App_FlushCache:
        if (reinterpret_cast<MP_App_FlushCache *>(msg)->which == APP_FLUSH_MEMORY)
            flush_memory_cache(obj);
        else if (reinterpret_cast<MP_App_FlushCache *>(msg)->which == APP_FLUSH_PRUNER)
            (void)CachePrunerWindow_Open();
        return 0;
    case MM_App_CloseMarkedWindows: WindowList_CloseMarked(); return 0;
    case MM_App_MarkWindowClosing:
        WindowList_MarkClosing(reinterpret_cast<MP_App_MarkWindowClosing *>(msg)->window);
        return 0;
    case MM_App_UpdateUserMenus: update_user_menus(); return 0;
    case MM_App_GetActiveWindowNumber:
        return get_attr(obj, MUIA_Application_Iconified, FALSE) ? 0 : WindowList_ActiveNumber();
    case MM_App_OpenBookmarks: return Bookmarks_OpenWindow();
    case MM_App_OpenDownloads: return Download_OpenWindow() ? 1 : 0;
    case MM_App_RebuildUserAgent: Http_BuildUserAgent(); return 0;
    case MM_App_NewWindow: (void)Browser_Open("New", "", nullptr, nullptr, FALSE, FALSE); return 0;
    case MM_App_BroadcastToWindows: WindowList_BroadcastMsg(inner_message(msg, 1)); return 0;
    case MM_App_ToActiveWindowTarget: return to_active_target(inner_message(msg, 1));
    case MM_App_ToActiveWindow: return to_active(g_activeBrowser, inner_message(msg, 1));
    case MM_App_ToActiveTopWindow:
    case MM_App_ToActiveTopWindowAlt: return to_active(g_activeFrame, inner_message(msg, 1));
    case MM_App_ToWindowNumber: return to_number(words[1], inner_message(msg, 2));
    case MM_App_ToWindow:
        return words[1] == 0 ? to_active_target(inner_message(msg, 2)) : to_number(words[1], inner_message(msg, 2));
    case MM_App_OpenPlugins: return open_tool_window(obj, APP_WINDOW_PLUGINS);
    case MM_App_OpenErrorWindow: return open_tool_window(obj, APP_WINDOW_ERROR);
    case MM_App_OpenPrefs: return open_prefs(obj);
    case MM_App_OpenNetworkStatus: return open_tool_window(obj, APP_WINDOW_NETSTATUS);
    default: break;
    }
    return DoSuperMethodA(cl, obj, msg);
}

BOOL App_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Application.mui", nullptr, sizeof(AppData), App_Dispatcher);
    return g_class ? TRUE : FALSE;
}

void App_DeleteClass()
{
    forget_state();
    g_internalAction = FALSE;
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *App_GetClass()
{
    return g_class;
}

void App_SetActiveBrowser(Object *browser, Object *frame)
{
    g_activeBrowser = browser;
    g_activeFrame = frame;
}

Object *App_ActiveBrowser()
{
    return g_activeBrowser;
}

Object *App_ActiveFrame()
{
    return g_activeFrame;
}

void App_ForgetBrowser(Object *obj)
{
    if (!obj)
        return;
    if (g_activeBrowser == obj) {
        g_activeBrowser = nullptr;
        g_activeFrame = nullptr;
    }
    if (g_activeFrame == obj)
        g_activeFrame = nullptr;
}

void App_SetInternalAction(BOOL internal)
{
    g_internalAction = internal ? TRUE : FALSE;
}

BOOL App_InternalAction()
{
    return g_internalAction;
}

void App_SetWindowMaker(ULONG kind, AppWindowMaker maker)
{
    if (kind < APP_WINDOW_COUNT)
        g_makers[kind] = maker;
}

IPTR App_OpenToolWindow(ULONG kind)
{
    if (App_Object && kind < APP_WINDOW_COUNT)
        return open_tool_window(App_Object, kind);
    beep();
    return 0;
}

Object *App_ToolWindow(ULONG kind)
{
    return kind < APP_WINDOW_COUNT ? g_toolWindows[kind] : nullptr;
}

void App_ForgetToolWindow(ULONG kind, Object *window)
{
    if (kind < APP_WINDOW_COUNT && g_toolWindows[kind] == window)
        g_toolWindows[kind] = nullptr;
}
