// The settings window and its page framework.

#include "ui/PrefsWindowClass.h"

#include <array>

#include "core/App.h"
#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/PrefsEdit.h"
#include "core/PrefsGlobals.h"
#include "core/PrefsHooks.h"
#include "include/AppIds.h"
#include "include/BrowserIds.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/NotifyClass.h"
#include "platform/mui/WindowClass.h"
#include "ui/AppClass.h"
#include "ui/MainMenuTable.h"
#include "ui/PrefsMenu.h"
#include "ui/PrefsPageClass.h"
#include "ui/PrefsPageListClass.h"
#include "ui/PrefsPages.h"
#include "ui/WindowList.h"

namespace {

// Instance data of one settings window. The container's members are upperFiller, page and
// lowerFiller, in that order from the top; drop_page takes all three out and on_ShowPage puts them
// back, so a change to one needs the same change to the other. The fillers outlive each page,
// while the object in page is replaced at every page change.
struct PrefsWindowData {
    LONG currentPage;  // -1 until the first page is shown
    Object *listview;
    Object *list;
    Object *container;
    Object *upperFiller;
    Object *page;  // the empty rectangle, a page, or the error placeholder
    Object *lowerFiller;
    Object *ok;
    Object *cancel;
};

// One row of the page table. It holds a getter and not a class pointer, because the classes are
// made at run time, after this constant table. A getter may return NULL, and callers must allow
// for that.
struct PageRow {
    ULONG name;  // catalog number
    MUI_CustomClass *(*getClass)();
};

// The page number is the row's place.
constexpr std::array<PageRow, PREFS_PAGE_COUNT> PAGES = {{
    {MSG_GENERAL, PrefsGeneralPageClass_Get},
    {MSG_TOOLBAR, PrefsToolbarPageClass_Get},
    {MSG_HYPERLINKS, PrefsHyperlinksPageClass_Get},
    {MSG_FONTS, PrefsFontsPageClass_Get},
    {MSG_COLOURS, PrefsColoursPageClass_Get},
    {MSG_IMAGES_242, PrefsImagesPageClass_Get},
    {MSG_FASTLINKS, PrefsFastlinksPageClass_Get},
    {MSG_NETWORK, PrefsNetworkPageClass_Get},
    {MSG_CACHE_237, PrefsCachePageClass_Get},
    {MSG_SECURITY, PrefsSecurityPageClass_Get},
    {MSG_CERTIFICATES, PrefsCertificatesPageClass_Get},
    {MSG_MAIL_NEWS, PrefsMailNewsPageClass_Get},
    {MSG_JAVASCRIPT, PrefsJavascriptPageClass_Get},
    {MSG_LANGUAGES, PrefsLanguagesPageClass_Get},
    {MSG_COMPATIBILITY, PrefsCompatibilityPageClass_Get},
    {MSG_DOWNLOAD, PrefsDownloadPageClass_Get},
    {MSG_CONTEXT_MENU_806, ContextMenuEditorClass_Get},
}};

// The menu items that load and save settings.
constexpr ULONG SETTINGS_FILE_ITEMS[] = {5039, 5040, 5041};

// NULL until PrefsWindow_Install has made the class; PrefsWindow_Make and the accessors test it
// first.
MUI_CustomClass *g_class = nullptr;
// Outlives the window: on_Close stores the page here and on_New selects it in the next window's
// list.
LONG g_lastPage = 0;
// The edited button count, kept outside the overlay while the window is open. on_New loads it,
// PrefsWindow_SetToolbarCount changes it, and on_Close writes it into the overlay just before that
// is committed or dropped.
LONG g_toolbarCount = 0;

PrefsWindowData *data_of(IClass *cl, Object *obj) { return static_cast<PrefsWindowData *>(INST_DATA(cl, obj)); }

void set_menu_enabled(ULONG menuId, BOOL enabled)
{
    // Both hooks are optional. Without menuSetEnabled nothing happens; without menuExists the item
    // is taken to exist.
    const PrefsHooks &hooks = Prefs_Hooks();
    if (hooks.menuSetEnabled && (!hooks.menuExists || hooks.menuExists(menuId)))
        hooks.menuSetEnabled(menuId, enabled);
}

void set_file_items_enabled(BOOL enabled)
{
    for (ULONG item : SETTINGS_FILE_ITEMS)
        set_menu_enabled(item, enabled);
}

// Runs an optional hook; a NULL one is skipped.
void call(void (*hook)())
{
    if (hook)
        hook();
}

// The count the Toolbar page starts from: the stored count, else the
// number of buttons from 0 that have a label.
LONG initial_toolbar_count()
{
    // The presence of the stored item decides, not its value, so a stored count of 0 stays 0 and
    // the labels are not counted.
    if (PrefsEdit_GetItem(PREF_TOOLBAR_COUNT))
        return PrefsEdit_GetInt(PREF_TOOLBAR_COUNT, 0);
    LONG count = 0;
    // Counting stops at the first number without a label: labels at 0, 1 and 3 give 2. The limit
    // of 0x10000 ends the loop even if every number has a label.
    while (count < 0x10000 && PrefsEdit_GetItem(PREF_BUTTON_LABEL + ULONG(count)))
        ++count;
    return count;
}

Object *make_placeholder()
{
    Object *text = MUI_NewObject("Text.mui", MUIA_Frame, MUIV_Frame_Text, MUIA_Text_Contents,
                                 "SEVERE INTERNAL ERROR WHILE\nSETTING UP PREFS WINDOW!", TAG_DONE);
    return PrefsPage_Group({PrefsPage_VSpace(), text, PrefsPage_VSpace()});
}

// Makes the page object for a list position. An out-of-range number (the list reports -1 when no
// entry is active), a missing class or a failed creation gives NULL, and on_ShowPage then shows
// the placeholder.
Object *make_page(LONG number)
{
    if (number < 0 || number >= LONG(PREFS_PAGE_COUNT))
        return nullptr;
    MUI_CustomClass *pageClass = PAGES[size_t(number)].getClass();
    return pageClass ? NewObject(pageClass->mcc_Class, nullptr, TAG_DONE) : nullptr;
}

// Takes the fillers and the page out of the container and disposes of the
// page, which writes its values into the overlay.
void drop_page(PrefsWindowData *data)
{
    // All three are taken out, though only the page goes away, because OM_ADDMEMBER appends: with
    // the fillers left in, a new page would land below the lower one. The callers bracket this
    // with MUIM_Group_InitChange and MUIM_Group_ExitChange.
    DoMethod(data->container, OM_REMMEMBER, data->lowerFiller);
    DoMethod(data->container, OM_REMMEMBER, data->page);
    DoMethod(data->container, OM_REMMEMBER, data->upperFiller);
    // The page must leave the container before it is disposed of, or the group would keep a
    // pointer to a dead object.
    if (data->page)
        MUI_DisposeObject(data->page);
    data->page = nullptr;
}

// A page refuses to be left while one of its values breaks its rule.
bool page_may_go(PrefsWindowData *data)
{
    // The check method is sent only to real pages. Before the first page data->page is the empty
    // rectangle (currentPage is -1), and a row whose getter returns NULL shows the placeholder;
    // neither has values to check, so both may go.
    if (!data->page || !PrefsPageClass_Get() || data->currentPage < 0 || !PAGES[size_t(data->currentPage)].getClass())
        return true;
    return DoMethod(data->page, MM_PrefsPage_Check) != 0;
}

// Builds the gadgets first, then the window around them, then starts the edit session and connects
// the notifications. The session starts only after the window exists, so the failure returns above
// it leave no overlay open and no menu items disabled.
IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    Object *list = PrefsPageListClass_Get() ? NewObject(PrefsPageListClass_Get()->mcc_Class, nullptr, TAG_DONE)
                                            : nullptr;
    Object *listview = list ? MUI_NewObject("Listview.mui", MUIA_Listview_List, list, MUIA_CycleChain, TRUE,
                                            MUIA_HorizWeight, 0, TAG_DONE)
                            : nullptr;
    Object *upper = MUI_NewObject("Rectangle.mui", MUIA_Weight, 1, TAG_DONE);
    Object *empty = MUI_NewObject("Rectangle.mui", TAG_DONE);
    Object *lower = MUI_NewObject("Rectangle.mui", MUIA_Weight, 1, TAG_DONE);
    Object *container = upper && empty && lower
                            ? MUI_NewObject("Group.mui", MUIA_Frame, MUIV_Frame_Group, MUIA_Background, MUII_PageBack,
                                            MUIA_Group_Spacing, 0, MUIA_Group_Child, upper, MUIA_Group_Child, empty,
                                            MUIA_Group_Child, lower, TAG_DONE)
                            : nullptr;
    if (!container)
        for (Object *part : {upper, empty, lower})
            if (part)
                MUI_DisposeObject(part);
    Object *ok = GUI_MakeHelpButton(MSG_OK, 0);
    Object *cancel = GUI_MakeHelpButton(MSG_CANCEL, 0);
    Object *root = PrefsPage_Group({PrefsPage_Row({listview, container}), PrefsPage_Row({ok, cancel})});
    if (!root)
        return 0;
    // The caller's own tags are chained on at the end through TAG_MORE.
    TagItem tags[] = {
        {MUIA_Window_ID, PREFSWINDOW_ID},
        {MUIA_Window_ScreenTitle, IPTR(CatalogStrings[MSG_TREVANE])},
        {MUIA_Window_Title, IPTR(CatalogStrings[MSG_TREVANE_SETTINGS])},
        {MUIA_Window_NoMenus, TRUE},
        {MUIA_Window_RootObject, IPTR(root)},
        {TAG_MORE, IPTR(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    // The instance data exists only once the superclass has made the object, which is why the
    // gadgets are held in local variables until here.
    PrefsWindowData *data = data_of(cl, obj);
    *data = {-1, listview, list, container, upper, empty, lower, ok, cancel};

    // Cleared for each session, since on_Close reads it to decide whether the program must be
    // iconified while settings are applied.
    PrefsGadget_RebuildFlag = 0;
    (void)PrefsEdit_Begin();
    // Must follow PrefsEdit_Begin, as the count is read through the edit functions.
    g_toolbarCount = initial_toolbar_count();
    // Entries go in table order and at the bottom, so the active list position can be used
    // directly as the page number and as the index into PAGES.
    for (const PageRow &row : PAGES)
        DoMethod(list, MUIM_List_InsertSingle, CatalogStrings[row.name], MUIV_List_Insert_Bottom);
    // Stays off for the life of the window; on_Close turns the items on again.
    set_file_items_enabled(FALSE);

    // The change is pushed through the application and not called directly, so a page is not
    // swapped while the list is still handling the click. The 4 counts the arguments that follow
    // it, the 1 those of the pushed call.
    DoMethod(list, MUIM_Notify, MUIA_List_Active, MUIV_EveryTime, MUIV_Notify_Application, 4,
             MUIM_Application_PushMethod, obj, 1, MM_PrefsWindow_ShowPage);
    // Selects the starting page only; on_Set shows it when the window is opened.
    SetAttrs(list, MUIA_List_Active, g_lastPage, TAG_DONE);
    SetAttrs(obj, MUIA_Window_ActiveObject, IPTR(listview), MUIA_Window_DefaultObject, IPTR(listview), TAG_DONE);
    // The last argument becomes msg->ok in on_Close: 1 for Ok, and 0 for Cancel and the close
    // gadget below.
    DoMethod(ok, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Application, 5, MUIM_Application_PushMethod, obj, 2,
             MM_PrefsWindow_Close, 1);
    DoMethod(cancel, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Application, 5, MUIM_Application_PushMethod, obj,
             2, MM_PrefsWindow_Close, 0);
    DoMethod(obj, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Application, 5,
             MUIM_Application_PushMethod, obj, 2, MM_PrefsWindow_Close, 0);
    return IPTR(obj);
}

// Shows the page that is active in the list. The number is read from the list and not from the
// message, so after several quick selections the first pushed call goes straight to the final page
// and the later ones find nothing to do.
IPTR on_ShowPage(IClass *cl, Object *obj)
{
    PrefsWindowData *data = data_of(cl, obj);
    const LONG wanted = LONG(GUI_GetAttr(data->list, MUIA_List_Active));
    // The second test lets the very first call through even when no entry is active and both
    // numbers are -1.
    if (wanted == data->currentPage && data->currentPage >= 0)
        return 0;
    // Asked before anything is taken apart, so a refusal leaves the old page whole. The list is
    // then set without notification, since an ordinary set would push another page change.
    if (!page_may_go(data)) {
        // The list goes back to the page that is still shown.
        DoMethod(data->list, MUIM_NoNotifySet, MUIA_List_Active, data->currentPage);
        return 0;
    }
    if (!DoMethod(data->container, MUIM_Group_InitChange)) {
        App_Beep();
        return 0;
    }
    // The old page goes before the new one is made: its disposal writes its values into the
    // overlay, so a new page that reads the same settings finds them there.
    drop_page(data);
    data->currentPage = wanted;
    Object *page = make_page(wanted);
    data->page = page ? page : make_placeholder();
    // Members are appended, so this order puts the page between the fillers again.
    DoMethod(data->container, OM_ADDMEMBER, data->upperFiller);
    if (data->page)
        DoMethod(data->container, OM_ADDMEMBER, data->page);
    DoMethod(data->container, OM_ADDMEMBER, data->lowerFiller);
    DoMethod(data->container, MUIM_Group_ExitChange);
    return 0;
}

// After Ok: the modules that keep copies of settings read them again and
// every browser window rebuilds.
void apply_to_program(BOOL rebuild)
{
    const PrefsHooks &hooks = Prefs_Hooks();
    call(hooks.imageDecoderSetOptions);
    call(hooks.readProxySettings);
    call(hooks.buildUserAgent);
    // The offline item can be used only while the stored value is 0.
    set_menu_enabled(MENU_OFFLINE, Prefs_GetInt(PREF_NET_OFFLINEDETECT, 0) == 0);
    // With a rebuild asked for, the program is iconified around the broadcasts, so the browser
    // windows are closed while they rebuild and come back once at the end.
    if (rebuild && App_Object)
        SetAttrs(App_Object, MUIA_Application_Iconified, TRUE, TAG_DONE);
    WindowList_Broadcast(MM_Browser_BuildToolbar);
    WindowList_Broadcast(MM_Browser_BuildFastlinks);
    WindowList_Broadcast(MM_Browser_BuildLogoButton);
    WindowList_Broadcast(MM_Browser_ApplySettings);
    if (App_Object)
        DoMethod(App_Object, MM_App_UpdateUserMenus);
    if (rebuild && App_Object)
        SetAttrs(App_Object, MUIA_Application_Iconified, FALSE, TAG_DONE);
}

// Ends the session for Ok (ok set) and for Cancel. The order matters: the page writes into the
// overlay, the overlay is committed or dropped, the window goes, and only then does the program
// read the settings again.
IPTR on_Close(IClass *cl, Object *obj, const MP_PrefsWindow_Close *msg)
{
    PrefsWindowData *data = data_of(cl, obj);
    const BOOL ok = msg->ok ? TRUE : FALSE;
    // Only Ok can be held back by a bad value; Cancel gets out of a page that would fail its
    // check, because its values are dropped anyway.
    if (ok && !page_may_go(data))
        return 0;
    // A window closed before it showed a page has -1 here; the next one then starts on page 0.
    g_lastPage = data->currentPage < 0 ? 0 : data->currentPage;
    SetAttrs(obj, MUIA_Window_Open, FALSE, TAG_DONE);
    if (DoMethod(data->container, MUIM_Group_InitChange)) {
        // Done for Cancel as well: the page still writes its values, but into the overlay that
        // PrefsEdit_End(FALSE) throws away.
        drop_page(data);
        // The fillers belong to no group now; the window goes with the container.
        MUI_DisposeObject(data->upperFiller);
        MUI_DisposeObject(data->lowerFiller);
        DoMethod(data->container, MUIM_Group_ExitChange);
    }
    (void)PrefsEdit_SetInt(PREF_TOOLBAR_COUNT, g_toolbarCount);
    // Must come after the page is disposed of and the button count is set, or the last edits would
    // miss the commit.
    PrefsEdit_End(ok);
    // Taken before Prefs_CacheGlobals refreshes the globals, so that the value the windows now use
    // can be compared with the stored one.
    const LONG smoothShown = Prefs_Globals.smoothScroll;

    // Nothing of the window is touched after this.
    Object *app = _app(obj);
    // A member has to leave the application before it is disposed of.
    if (app)
        DoMethod(app, OM_REMMEMBER, obj);
    // Clears the application's slot for this window, so that the settings can be opened again.
    App_ForgetToolWindow(APP_WINDOW_PREFS, obj);
    MUI_DisposeObject(obj);

    // Comes before apply_to_program and the smooth scrolling test, which both need the settled
    // values.
    Prefs_CacheGlobals();
    set_file_items_enabled(TRUE);
    PrefsCertificates_Apply(ok);
    if (ok)
        apply_to_program(PrefsGadget_RebuildFlag != 0);
    // The General page switches smooth scrolling in the open windows at
    // once; after Cancel they go back to what the store says.
    const LONG smoothNow = Prefs_Globals.smoothScroll;
    // Example: the store says 0, the General page switched to 1, then Cancel. smoothShown is 1,
    // smoothNow is 0, and the windows are told 0.
    if (smoothNow != smoothShown)
        WindowList_Broadcast(MM_Browser_SetSmoothScroll, smoothNow);
    return 0;
}

// Calls pushed to the window (a page change asked for in the same input
// round as Cancel, say) must not reach it once it is gone.
IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    // Done before the superclass frees the object, while the pointer still names it. The 0 stands
    // for pushed calls of whatever method.
    if (App_Object)
        DoMethod(App_Object, MUIM_Application_KillPushMethod, obj, 0);
    return DoSuperMethodA(cl, obj, msg);
}

// The first page is shown when the window opens: while it is made it
// belongs to no application yet, so the list's notification could not push
// the change.
IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    // The superclass goes first so that the window is opened before its page is made. A set
    // without MUIA_Window_Open, or one that closes, reads as FALSE here, and once a page is shown
    // currentPage keeps later openings from making it again.
    const IPTR result = DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    if (GetTagData(MUIA_Window_Open, FALSE, msg->ops_AttrList) && data_of(cl, obj)->currentPage < 0)
        on_ShowPage(cl, obj);
    return result;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case MM_PrefsWindow_ShowPage: return on_ShowPage(cl, obj);
    case MM_PrefsWindow_Close: return on_Close(cl, obj, reinterpret_cast<MP_PrefsWindow_Close *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

// Gives the instance data only for an object of exactly this class, since INST_DATA on another
// object would read foreign memory. The accessors below go through it.
PrefsWindowData *window_data(Object *window)
{
    return window && g_class && OCLASS(window) == g_class->mcc_Class ? data_of(g_class->mcc_Class, window) : nullptr;
}

}  // namespace

BOOL PrefsWindow_Install()
{
    // The page framework is made first and the pages last; the first failure ends the chain.
    // PrefsWindow_Uninstall deletes in the reverse order.
    if (!PrefsPageClass_Create() || !PrefsPageListClass_Create() || !PrefsPages_Create())
        return FALSE;
    // A second call keeps the class it already has.
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Window.mui", nullptr, sizeof(PrefsWindowData), dispatcher);
    if (!g_class)
        return FALSE;
    // Installed last, so the application can ask for a window only when all the classes exist.
    App_SetWindowMaker(APP_WINDOW_PREFS, PrefsWindow_Make);
    return TRUE;
}

void PrefsWindow_Uninstall()
{
    // The maker goes first, so no new window can be asked for while the classes are being deleted.
    App_SetWindowMaker(APP_WINDOW_PREFS, nullptr);
    // The pointer is cleared only when the deletion succeeded; otherwise it still names a live
    // class and a later call can try again.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
    PrefsPages_Delete();
    PrefsPageListClass_Delete();
    PrefsPageClass_Delete();
    PrefsCertificates_Apply(FALSE);
}

MUI_CustomClass *PrefsWindowClass_Get() { return g_class; }

Object *PrefsWindow_Make()
{
    return g_class ? NewObject(g_class->mcc_Class, nullptr, TAG_DONE) : nullptr;
}

Object *PrefsWindow_List(Object *window)
{
    PrefsWindowData *data = window_data(window);
    return data ? data->list : nullptr;
}

// The result is good only until the next page change or close, as both dispose of the page. Fetch
// it again and do not keep it.
Object *PrefsWindow_CurrentPage(Object *window)
{
    PrefsWindowData *data = window_data(window);
    return data ? data->page : nullptr;
}

Object *PrefsWindow_OkButton(Object *window)
{
    PrefsWindowData *data = window_data(window);
    return data ? data->ok : nullptr;
}

Object *PrefsWindow_CancelButton(Object *window)
{
    PrefsWindowData *data = window_data(window);
    return data ? data->cancel : nullptr;
}

LONG PrefsWindow_LastPage() { return g_lastPage; }

LONG PrefsWindow_ToolbarCount() { return g_toolbarCount; }

// Takes effect in the store only through Ok; after Cancel the next window loads the count afresh.
void PrefsWindow_SetToolbarCount(LONG count) { g_toolbarCount = count; }

MUI_CustomClass *PrefsWindow_PageClass(LONG page)
{
    return page >= 0 && page < LONG(PREFS_PAGE_COUNT) ? PAGES[size_t(page)].getClass() : nullptr;
}
