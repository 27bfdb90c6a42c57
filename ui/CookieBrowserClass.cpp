// The cookie browser window.

#include "ui/CookieBrowserClass.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/App.h"
#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/NList.h"
#include "core/Prefs.h"
#include "core/PrefsHooks.h"
#include "core/Time.h"
#include "core/Toolkit.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "net/Cookie.h"
#include "net/Cookies.h"
#include "platform/base/Latin1.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NListClass.h"
#include "platform/mui/NotifyClass.h"
#include "ui/AppClass.h"
#include "ui/StoreListWindow.h"

namespace {

// Shows the cookie store's records in a sortable list window and removes them from list and store
// on request. The list holds copies: on_New fills it and registers the listener under one hold of
// the store's lock. From then on the listener puts records into g_inbox and queues a method, and
// the main task takes them out again and updates the rows. A record handed over belongs to the
// inbox until it is taken or dropped. Where both locks are needed, the store's is taken before the
// inbox's, and keeping that order prevents a deadlock.
constexpr ULONG COLUMNS = 6;
constexpr ULONG CELL_SIZE = 1024;

// Filled once by on_New; afterwards only on_SortColumn writes here, and only to sortColumn and
// reverse.
struct CookieBrowserData {
    Object *listView;
    LONG sortColumn;  // -1 before the first sort
    // Either 0 or 1, the direction of the last sort.
    ULONG reverse;
    Object *list;
    Object *removeAll;
    Object *remove;
};

MUI_CustomClass *g_class = nullptr;

// What the store's listener handed over and the window has not taken yet:
// copies of added cookies and the records of dropped ones. The queued
// calls name them; a call whose record is no longer here does nothing.
std::mutex g_inboxLock;
std::vector<Cookie *> g_inbox;

CookieBrowserData *data_of(IClass *cl, Object *obj) { return static_cast<CookieBrowserData *>(INST_DATA(cl, obj)); }

void set(Object *obj, IPTR attribute, IPTR value) { SetAttrs(obj, attribute, value, TAG_DONE); }

// The caller must hold the store's lock while the source is read. The copy has its own life, so a
// row stays readable after the store has freed its record.
Cookie *copy_of(const Cookie *cookie)
{
    return Cookie_New(cookie->c_Name, cookie->c_Value, cookie->c_Domain, cookie->c_Path, cookie->c_Expiry,
                      cookie->c_Created, cookie->c_Secure, cookie->c_HostOnly);
}

void hand_over(Cookie *cookie, IPTR method, APTR window)
{
    {
        // The record must be in the inbox before its call is queued. The other way round, the main
        // task could run the call first, find nothing and leave the record lying there. The block
        // ends the hold before the push, so the queue is never entered with this lock held.
        std::lock_guard<std::mutex> hold(g_inboxLock);
        g_inbox.push_back(cookie);
    }
    MethodQueue_Push(static_cast<Object *>(window), 2, method, IPTR(cookie));
}

// The store's listener: the store's task, its lock held exclusively.
void cookie_added(Cookie *cookie, APTR window)
{
    // When no copy can be made nothing is queued, and the window just lacks that row.
    if (Cookie *copy = copy_of(cookie))
        hand_over(copy, MM_CookieBrowser_ListMethod, window);
}

// Hands over the store's own record, not a copy, so the window's side has to free it: on_Dropped
// does, or drop_waiting if the call never gets that far.
void cookie_dropped(Cookie *cookie, APTR window) { hand_over(cookie, MM_CookieBrowser_Dropped, window); }

// Takes a handed-over record back out of the inbox; FALSE when it is no
// longer there.
bool take(Cookie *cookie)
{
    std::lock_guard<std::mutex> hold(g_inboxLock);
    // Compares addresses only and never reads through the key, which may point to a record already
    // freed by drop_waiting.
    auto found = std::find(g_inbox.begin(), g_inbox.end(), cookie);
    if (found == g_inbox.end())
        return false;
    // From here the caller owns the record and must free it or give it to the list.
    g_inbox.erase(found);
    return true;
}

// Frees what is waiting in the inbox: all of it, or the added copies of
// one name and domain (a removal made them stale).
void drop_waiting(const std::string *name, const std::string *domain)
{
    std::lock_guard<std::mutex> hold(g_inboxLock);
    // With no name given everything is stale. Otherwise the path is ignored, just as on_Remove
    // ignores it, and dropped records of the same name and domain match too.
    auto stale = [&](Cookie *cookie) { return !name || (*name == cookie->c_Name && *domain == cookie->c_Domain); };
    // Moves the records to keep to the front in their old order, so the stale ones form one tail
    // that is freed and then cut off.
    auto kept = std::stable_partition(g_inbox.begin(), g_inbox.end(), [&](Cookie *cookie) { return !stale(cookie); });
    for (auto it = kept; it != g_inbox.end(); ++it)
        Cookie_Free(*it);
    g_inbox.erase(kept, g_inbox.end());
}

// Name, domain and path together identify a cookie. Addresses cannot serve, since a row is a copy
// of the record it is compared with.
bool same_cookie(const Cookie *a, const Cookie *b)
{
    return std::strcmp(a->c_Name, b->c_Name) == 0 && std::strcmp(a->c_Domain, b->c_Domain) == 0 &&
           std::strcmp(a->c_Path, b->c_Path) == 0;
}

CONST_STRPTR date_text(int64_t seconds, STRPTR buffer)
{
    // A session cookie ends with the program.
    return GUI_StripEscapesInto(seconds ? Time_Format(seconds) : "Session", buffer, CELL_SIZE);
}

// A null entry is the list asking for the title line, which gets the catalog texts instead of a
// cookie's.
IPTR display_row(Hook *, APTR array, APTR entry)
{
    auto columns = static_cast<CONST_STRPTR *>(array);
    auto *cookie = static_cast<const Cookie *>(entry);
    static constexpr ULONG TITLES[COLUMNS] = {MSG_SERVER_610, MSG_PATH, MSG_SET_ON, MSG_EXPIRES, MSG_NAME_614, MSG_DATA};
    for (ULONG i = 0; i < COLUMNS; i++)
        columns[i] = cookie ? CookieBrowser_CellText(cookie, i) : CatalogStrings[TITLES[i]];
    return 0;
}

// Runs for a row that leaves the list, by a single removal or a clear, so code that removes rows
// must not free the cookie itself or use it afterwards.
IPTR destruct_row(Hook *, APTR, APTR entry)
{
    Cookie_Free(static_cast<Cookie *>(entry));
    return 0;
}

// Compares instead of subtracting: a difference of two 64-bit times may not fit the LONG result.
// Times 4294967296 apart would come out as 0, hence equal.
int three_way(int64_t a, int64_t b) { return a < b ? -1 : a > b ? 1 : 0; }

IPTR compare_rows(Hook *, APTR, APTR message)
{
    auto *msg = static_cast<MUIP_NList_CompareHook2 *>(message);
    // An unsorted list treats all rows as equal.
    if (msg->sortType == MUIV_NList_SortType_None)
        return 0;
    auto *a = static_cast<const Cookie *>(msg->entry1);
    auto *b = static_cast<const Cookie *>(msg->entry2);
    // Swapping the operands reverses every column at once, so the cases below need only the
    // ascending order.
    if (msg->sortType & MUIV_NList_SortType_Reverse)
        std::swap(a, b);
    LONG result = 0;
    // The low byte is the column number as on_SortColumn put it there; the numbers must match the
    // column order in CookieBrowser_CellText.
    switch (msg->sortType & 0xff) {
    case 0: result = Stricmp(a->c_Domain, b->c_Domain); break;
    case 1: result = Stricmp(a->c_Path, b->c_Path); break;
    case 2: result = three_way(a->c_Created, b->c_Created); break;
    case 3: result = three_way(a->c_Expiry, b->c_Expiry); break;
    case 4: result = Stricmp(a->c_Name, b->c_Name); break;
    case 5: result = Stricmp(a->c_Value, b->c_Value); break;
    default: break;
    }
    return IPTR(result);
}

Hook g_display = {display_row, nullptr};
Hook g_destruct = {destruct_row, nullptr};
Hook g_compare = {compare_rows, nullptr};

Cookie *row_at(Object *list, LONG position) { return static_cast<Cookie *>(StoreListWindow_Row(list, position)); }

IPTR on_SortColumn(IClass *cl, Object *obj, const MP_CookieBrowser_SortColumn *msg);

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    StoreListWindowParts parts;
    // The format has one BAR for each of the COLUMNS columns, so a new column needs a change here,
    // in TITLES, in compare_rows and in CookieBrowser_CellText.
    if (!StoreListWindow_MakeParts("BAR,BAR,BAR,BAR,BAR,BAR", &g_display, &g_destruct, &parts))
        return 0;
    // TAG_MORE leads on into the caller's list, so the array needs no TAG_DONE of its own.
    TagItem tags[] = {
        {MUIA_Window_ID, COOKIEBROWSER_ID},
        {MUIA_Window_ScreenTitle, IPTR(TOOLKIT_PROGRAM_VERSION)},
        {MUIA_Window_NoMenus, TRUE},
        {MUIA_Window_Title, IPTR(CatalogStrings[MSG_TREVANE_COOKIE_BROWSER])},
        {MUIA_Window_RootObject, IPTR(parts.root)},
        {TAG_MORE, IPTR(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, nullptr};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    CookieBrowserData *data = data_of(cl, obj);
    *data = {parts.listView, -1, 0, parts.list, parts.removeAll, parts.remove};
    Object *list = parts.list;
    // Sorting by title click exists only with NList; the plain list keeps the order of insertion.
    if (App_NListAvailable) {
        SetAttrs(list, MUIA_NList_MinColSortable, 0, MUIA_NList_CompareHook2, &g_compare, TAG_DONE);
        // The 3 counts what follows the target: the method, the clicked column put in for
        // MUIV_TriggerValue, and reverse as 0.
        DoMethod(list, MUIM_Notify, MUIA_NList_TitleClick, MUIV_EveryTime, obj, 3, MM_CookieBrowser_SortColumn,
                 MUIV_TriggerValue, 0);
    }
    StoreListWindow_Connect(obj, &parts, MM_CookieBrowser_Remove);

    // The rows and the listener come under one hold of the lock, so every
    // cookie shows once: what changes later is handed over.
    ObtainSemaphore(&Cookies_Semaphore);
    List *cookies = Cookies_List();
    if (IsListEmpty(cookies))
        set(parts.removeAll, MUIA_Disabled, TRUE);
    // The node without a successor is the list's end marker and no cookie, so an empty list gives
    // no pass. A cookie that cannot be copied is left out.
    for (Node *node = cookies->lh_Head; node->ln_Succ; node = node->ln_Succ)
        if (Cookie *copy = copy_of(reinterpret_cast<Cookie *>(node)))
            DoMethod(list, MUIM_List_InsertSingle, copy, MUIV_List_Insert_Bottom);
    Cookies_SetListener(cookie_added, cookie_dropped, obj);
    ReleaseSemaphore(&Cookies_Semaphore);

    // Applies the saved order. As sortColumn is still -1, on_SortColumn takes the saved direction
    // as given instead of toggling it; a saved column out of range is ignored and leaves -1.
    if (App_NListAvailable) {
        MP_CookieBrowser_SortColumn sort = {MM_CookieBrowser_SortColumn,
                                            IPTR(Prefs_GetInt(PREF_MISC_COOKIESORTCOLUMN, 0)),
                                            IPTR(Prefs_GetInt(PREF_MISC_COOKIESORTREVERSE, 0))};
        on_SortColumn(cl, obj, &sort);
    }
    return IPTR(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    // The order matters. The listener goes first, so that nothing new arrives; then the queued
    // calls, which name this window; then the records those calls would have taken. Emptying the
    // inbox earlier could leave a late record that nobody frees.
    Cookies_SetListener(nullptr, nullptr, nullptr);
    MethodQueue_Forget(obj);
    drop_waiting(nullptr, nullptr);
    // Clears while the object still exists, so destruct_row frees the copies before the superclass
    // takes the list apart.
    DoMethod(data_of(cl, obj)->list, MUIM_List_Clear);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    CookieBrowserData *data = data_of(cl, obj);
    switch (msg->opg_AttrID) {
    // Returning 1 tells the caller that the attribute is known and the storage filled.
    case MA_CookieBrowser_SortColumn: *msg->opg_Storage = IPTR(data->sortColumn); return 1;
    case MA_CookieBrowser_SortReverse: *msg->opg_Storage = data->reverse; return 1;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_Remove(IClass *cl, Object *obj, const MP_CookieBrowser_Remove *msg)
{
    (void)obj;
    Object *list = data_of(cl, obj)->list;
    if (msg->all) {
        ObtainSemaphore(&Cookies_Semaphore);
        Cookies_Clear();
        // Must happen before the lock is released: a cookie added just afterwards is in the store,
        // and its waiting copy has to survive.
        drop_waiting(nullptr, nullptr);  // they were in the store before the clear
        ReleaseSemaphore(&Cookies_Semaphore);
        DoMethod(list, MUIM_List_Clear);
        return 1;
    }
    // Without an active row there is nothing to remove.
    const Cookie *active = row_at(list, LONG(MUIV_List_GetEntry_Active));
    if (!active)
        return 1;
    // Copied, because the active row is among those removed below and its strings are freed with
    // it.
    const std::string name = active->c_Name, domain = active->c_Domain;
    ObtainSemaphore(&Cookies_Semaphore);
    // Collected first and removed in a second loop, since removing a cookie while walking the list
    // would pull away the node the walk stands on.
    std::vector<Cookie *> matching;
    List *cookies = Cookies_List();
    for (Node *node = cookies->lh_Head; node->ln_Succ; node = node->ln_Succ) {
        auto *cookie = reinterpret_cast<Cookie *>(node);
        // The path is not compared: with "id" for one server stored under "/" and "/shop",
        // removing either row takes both.
        if (name == cookie->c_Name && domain == cookie->c_Domain)
            matching.push_back(cookie);
    }
    for (Cookie *cookie : matching)
        (void)Cookies_Remove(cookie);
    drop_waiting(&name, &domain);
    ReleaseSemaphore(&Cookies_Semaphore);
    // The rows of what went, found by their own records; an unrelated row
    // stays whatever becomes active meanwhile.
    for (LONG i = LONG(GUI_GetAttr(list, MUIA_List_Entries)) - 1; i >= 0; i--) {
        // The walk goes from the last row to the first because a removal moves the later rows up.
        // After row 3 goes, the old row 4 is the new row 3, and it has been looked at already.
        const Cookie *row = row_at(list, i);
        if (row && name == row->c_Name && domain == row->c_Domain)
            DoMethod(list, MUIM_List_Remove, IPTR(i));
    }
    return 1;
}

IPTR on_ListMethod(IClass *cl, Object *obj, const MP_CookieBrowser_Cookie *msg)
{
    (void)obj;
    // Once inserted the copy belongs to the list, and destruct_row frees it. If take fails the
    // pointer may be stale and is not touched.
    if (msg->cookie && take(msg->cookie))
        DoMethod(data_of(cl, obj)->list, MUIM_List_InsertSingle, msg->cookie, MUIV_List_Insert_Bottom);
    return 1;
}

IPTR on_Dropped(IClass *cl, Object *obj, const MP_CookieBrowser_Cookie *msg)
{
    (void)obj;
    // The key may be read further down only because take succeeded and made this call its owner.
    if (!msg->cookie || !take(msg->cookie))
        return 1;
    Object *list = data_of(cl, obj)->list;
    const LONG count = LONG(GUI_GetAttr(list, MUIA_List_Entries));
    for (LONG i = 0; i < count; i++) {
        const Cookie *row = row_at(list, i);
        if (row && same_cookie(row, msg->cookie)) {
            DoMethod(list, MUIM_List_Remove, IPTR(i));
            // Positions have shifted after the removal, so the loop must not go on with the old
            // count.
            break;
        }
    }
    // Reached with or without a matching row, for instance when the user has already removed it.
    Cookie_Free(msg->cookie);
    return 1;
}

IPTR on_SortColumn(IClass *cl, Object *obj, const MP_CookieBrowser_SortColumn *msg)
{
    (void)obj;
    CookieBrowserData *data = data_of(cl, obj);
    const LONG column = LONG(msg->column);
    // Also turns down what a changed settings file could hold; the old order then stays.
    if (column < 0 || column >= LONG(COLUMNS))
        return 0;
    // The same column again flips the direction. A different one starts ascending, except at the
    // very first sort, where msg->reverse counts. With column 2 and reverse 1 saved, the window
    // opens descending; a click on 2 gives ascending, a click on 4 then ascending by name.
    if (column == data->sortColumn)
        data->reverse = data->reverse ? 0 : 1;
    else
        data->reverse = data->sortColumn == -1 && msg->reverse ? 1 : 0;
    // Column and direction share one word, which compare_rows splits again and the title mark uses
    // as it is.
    const IPTR sortType = IPTR(column) | (data->reverse ? MUIV_NList_SortType_Reverse : 0);
    DoMethod(data->listView, MUIM_NList_Sort3, sortType, 0);
    data->sortColumn = column;
    SetAttrs(data->listView, MUIA_NList_TitleMark, sortType, TAG_DONE);
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MM_CookieBrowser_Remove: return on_Remove(cl, obj, reinterpret_cast<MP_CookieBrowser_Remove *>(msg));
    case MM_CookieBrowser_ListMethod: return on_ListMethod(cl, obj, reinterpret_cast<MP_CookieBrowser_Cookie *>(msg));
    case MM_CookieBrowser_Dropped: return on_Dropped(cl, obj, reinterpret_cast<MP_CookieBrowser_Cookie *>(msg));
    case MM_CookieBrowser_SortColumn:
        return on_SortColumn(cl, obj, reinterpret_cast<MP_CookieBrowser_SortColumn *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

// The settings code asks at save time.
BOOL sort_for_settings(LONG *column, LONG *reverse)
{
    // FALSE leaves both outputs untouched.
    if (!CookieBrowser_Window() || !App_NListAvailable)
        return FALSE;
    *column = LONG(GUI_GetAttr(CookieBrowser_Window(), MA_CookieBrowser_SortColumn));
    *reverse = LONG(GUI_GetAttr(CookieBrowser_Window(), MA_CookieBrowser_SortReverse));
    return TRUE;
}

Object *make_window() { return g_class ? NewObject(g_class->mcc_Class, nullptr, TAG_DONE) : nullptr; }

}  // namespace

BOOL CookieBrowser_CreateClass()
{
    // A second call keeps the class already made.
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Window.mui", nullptr, sizeof(CookieBrowserData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void CookieBrowser_DeleteClass()
{
    // The pointer is kept when the class cannot be deleted, so a later call can try again.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *CookieBrowser_GetClass() { return g_class; }

BOOL CookieBrowser_Install()
{
    if (!CookieBrowser_CreateClass())
        return FALSE;
    App_SetWindowMaker(APP_WINDOW_COOKIES, make_window);
    // Reads the whole set, changes one member and writes it back, so hooks set by others survive.
    PrefsHooks hooks = Prefs_Hooks();
    hooks.cookieBrowserSort = sort_for_settings;
    Prefs_SetHooks(&hooks);
    return TRUE;
}

void CookieBrowser_Open() { (void)App_OpenToolWindow(APP_WINDOW_COOKIES); }

Object *CookieBrowser_Window() { return App_ToolWindow(APP_WINDOW_COOKIES); }

Object *CookieBrowser_Part(Object *window, ULONG index)
{
    // The data offset comes from the class, so without it the window cannot be looked into.
    if (!window || !g_class)
        return nullptr;
    CookieBrowserData *data = data_of(g_class->mcc_Class, window);
    switch (index) {
    case 0: return data->list;
    case 1: return data->removeAll;
    case 2: return data->remove;
    default: return nullptr;
    }
}

CONST_STRPTR CookieBrowser_CellText(const Cookie *cookie, ULONG column)
{
    // One buffer a column: the list reads a row's six texts together.
    static char cells[COLUMNS][CELL_SIZE];
    if (!cookie || column >= COLUMNS)
        return "";
    // The text is valid until the same column is asked for again, so a caller comparing two rows
    // has to copy the first.
    STRPTR buffer = cells[column];
    switch (column) {
    case 0: return GUI_StripEscapesInto(cookie->c_Domain, buffer, CELL_SIZE);
    case 1: return GUI_StripEscapesInto(cookie->c_Path, buffer, CELL_SIZE);
    case 2: return GUI_StripEscapesInto(Time_Format(cookie->c_Created), buffer, CELL_SIZE);
    case 3: return date_text(cookie->c_Expiry, buffer);
    case 4: return GUI_StripEscapesInto(cookie->c_Name, buffer, CELL_SIZE);
    default: return GUI_StripEscapesInto(cookie->c_Value, buffer, CELL_SIZE);
    }
}
