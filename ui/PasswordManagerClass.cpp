// The password manager window.

#include "ui/PasswordManagerClass.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/App.h"
#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/NList.h"
#include "core/Toolkit.h"
#include "include/CatalogIds.h"
#include "net/AuthCache.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "ui/AppClass.h"
#include "ui/StoreListWindow.h"

namespace {

// Shows the credential cache's logins as rows that are the cache's own entries, not copies.
// Creating the window fills the list from AuthCache_List; later entries arrive through
// entry_added, which passes them on as a method. Removal and the remember switch start at the
// active row, widen it to the entries with equal realm, server and user, and hold the exclusive
// lock throughout. As rows and cache share memory, a row must leave the list before its entry is
// freed.
constexpr ULONG COLUMNS = 4;
constexpr ULONG CELL_SIZE = 260;

struct PasswordManagerData {
    Object *listView;
    Object *list;
    Object *removeAll;
    Object *remove;
};

MUI_CustomClass *g_class = nullptr;

PasswordManagerData *data_of(IClass *cl, Object *obj)
{
    return static_cast<PasswordManagerData *>(INST_DATA(cl, obj));
}

void set(Object *obj, IPTR attribute, IPTR value) { SetAttrs(obj, attribute, value, TAG_DONE); }

// A null entry asks for the title line. COLUMNS pointers are filled, as many as the format string
// in on_New has columns.
IPTR display_row(Hook *, APTR array, APTR entry)
{
    auto columns = static_cast<CONST_STRPTR *>(array);
    auto *row = static_cast<const AuthCacheEntry *>(entry);
    static constexpr ULONG TITLES[COLUMNS] = {MSG_SERVER_610, MSG_REALM_645, MSG_USER, MSG_REMEMBER};
    for (ULONG i = 0; i < COLUMNS; i++)
        columns[i] = row ? PasswordManager_CellText(row, i) : CatalogStrings[TITLES[i]];
    return 0;
}

Hook g_display = {display_row, nullptr};

AuthCacheEntry *row_at(Object *list, LONG position)
{
    return static_cast<AuthCacheEntry *>(StoreListWindow_Row(list, position));
}

// Every cache entry with the realm, server and user name of entry. The
// lock is held.
std::vector<AuthCacheEntry *> matching(const AuthCacheEntry *entry)
{
    // The matches are gathered before anything is done with them, since on_Remove takes entries
    // out of AuthCache_List and a walk still under way would lose its place. An entry that is in
    // the cache also finds itself.
    std::vector<AuthCacheEntry *> found;
    for (MinNode *node = MinListFirst(&AuthCache_List); node; node = MinListNext(node)) {
        // The node is the first part of an entry, so both have the same address; on_New relies on
        // this when it inserts nodes as rows.
        auto *other = reinterpret_cast<AuthCacheEntry *>(node);
        if (std::strcmp(other->ace_Realm, entry->ace_Realm) == 0 &&
            std::strcmp(other->ace_Server, entry->ace_Server) == 0 &&
            std::strcmp(other->ace_User, entry->ace_User) == 0)
            found.push_back(other);
    }
    return found;
}

// The cache tells of every new entry (main task, its lock held).
void entry_added(AuthCacheEntry *entry)
{
    // Before the window is first made there is nothing to tell: on_New reads the whole cache and
    // picks the entry up then.
    if (PasswordManager_Window())
        DoMethod(PasswordManager_Window(), MM_PasswordManager_ListMethod, entry);
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    StoreListWindowParts parts;
    if (!StoreListWindow_MakeParts("BAR,BAR,BAR,BAR", &g_display, nullptr, &parts))
        return 0;
    TagItem tags[] = {
        {MUIA_Window_ID, PASSWORDMANAGER_ID},
        {MUIA_Window_ScreenTitle, IPTR(TOOLKIT_PROGRAM_VERSION)},
        {MUIA_Window_NoMenus, TRUE},
        {MUIA_Window_Title, IPTR(CatalogStrings[MSG_TREVANE_PASSWORD_MANAGER])},
        {MUIA_Window_RootObject, IPTR(parts.root)},
        {TAG_MORE, IPTR(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, nullptr};
    // The instance data exists only once the superclass has made the object, so the parts wait in
    // a local until then.
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    *data_of(cl, obj) = {parts.listView, parts.list, parts.removeAll, parts.remove};
    StoreListWindow_Connect(obj, &parts, MM_PasswordManager_Remove);
    // The 1 counts the values that follow: the method ID alone, as the toggle finds the active row
    // itself.
    DoMethod(parts.list, MUIM_Notify, MUIA_Listview_DoubleClick, TRUE, obj, 1, MM_PasswordManager_ToggleRemember);

    // A shared lock is enough for reading. The test for an empty cache and the fill stay under one
    // lock, so both see the same list.
    ObtainSemaphoreShared(&AuthCache_Semaphore);
    if (!MinListFirst(&AuthCache_List))
        set(parts.removeAll, MUIA_Disabled, TRUE);
    for (MinNode *node = MinListFirst(&AuthCache_List); node; node = MinListNext(node))
        DoMethod(parts.list, MUIM_List_InsertSingle, node, MUIV_List_Insert_Bottom);
    ReleaseSemaphore(&AuthCache_Semaphore);
    return IPTR(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    MethodQueue_Forget(obj);
    // Done while the list still exists, for the superclass call disposes of the window's children.
    // AuthCache_List is not changed: disposing the window removes no login.
    DoMethod(data_of(cl, obj)->list, MUIM_List_Clear);
    return DoSuperMethodA(cl, obj, msg);
}

void remove_row_of(Object *list, const AuthCacheEntry *entry)
{
    // Counts down because a removal moves later rows up: with rows 0 to 4, removing row 3 puts the
    // old row 4 there, which has been checked already. Rows are compared by address, not by text.
    for (LONG i = LONG(GUI_GetAttr(list, MUIA_List_Entries)) - 1; i >= 0; i--)
        if (row_at(list, i) == entry)
            DoMethod(list, MUIM_List_Remove, IPTR(i));
}

IPTR on_Remove(IClass *cl, Object *obj, const MP_PasswordManager_Remove *msg)
{
    (void)obj;
    Object *list = data_of(cl, obj)->list;
    ObtainSemaphore(&AuthCache_Semaphore);
    if (msg->all) {
        // The rows go first, as they point at the entries freed below. The loop fetches the first
        // node afresh each time instead of stepping on from a freed one, and depends on
        // AuthCache_Remove unlinking it.
        DoMethod(list, MUIM_List_Clear);
        while (MinNode *node = MinListFirst(&AuthCache_List))
            (void)AuthCache_Remove(reinterpret_cast<AuthCacheEntry *>(node));
    } else if (const AuthCacheEntry *active = row_at(list, LONG(MUIV_List_GetEntry_Active))) {
        // Each row goes with its own entry, before the entry is freed.
        for (AuthCacheEntry *entry : matching(active)) {
            // The active entry is itself among those freed here. matching() has finished before
            // the first pass, so its texts are not read again.
            remove_row_of(list, entry);
            (void)AuthCache_Remove(entry);
        }
    }
    ReleaseSemaphore(&AuthCache_Semaphore);
    return 1;
}

IPTR on_ListMethod(IClass *cl, Object *obj, const MP_PasswordManager_ListMethod *msg)
{
    (void)obj;
    // The row is the entry's own address, which remove_row_of later looks for. A null entry adds
    // nothing.
    if (msg->entry)
        DoMethod(data_of(cl, obj)->list, MUIM_List_InsertSingle, msg->entry, MUIV_List_Insert_Bottom);
    return 1;
}

IPTR on_ToggleRemember(IClass *cl, Object *obj)
{
    (void)obj;
    Object *list = data_of(cl, obj)->list;
    ObtainSemaphore(&AuthCache_Semaphore);
    if (const AuthCacheEntry *active = row_at(list, LONG(MUIV_List_GetEntry_Active))) {
        // One new value for all of them: the active entry is one of them.
        const ULONG remember = active->ace_Remember ? 0 : 1;
        // With the active entry at 1 and another match at 0, both end at 0; flipping each by
        // itself would leave them different.
        for (AuthCacheEntry *entry : matching(active))
            entry->ace_Remember = remember;
        DoMethod(list, MUIM_List_Redraw, MUIV_List_Redraw_All);
    }
    ReleaseSemaphore(&AuthCache_Semaphore);
    return 1;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case MM_PasswordManager_Remove: return on_Remove(cl, obj, reinterpret_cast<MP_PasswordManager_Remove *>(msg));
    case MM_PasswordManager_ListMethod:
        return on_ListMethod(cl, obj, reinterpret_cast<MP_PasswordManager_ListMethod *>(msg));
    case MM_PasswordManager_ToggleRemember: return on_ToggleRemember(cl, obj);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

Object *make_window() { return g_class ? NewObject(g_class->mcc_Class, nullptr, TAG_DONE) : nullptr; }

}  // namespace

BOOL PasswordManager_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Window.mui", nullptr, sizeof(PasswordManagerData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void PasswordManager_DeleteClass()
{
    // MUI refuses to delete a class that still has objects or subclasses. The pointer is then
    // kept, so a later call can try again.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *PasswordManager_GetClass() { return g_class; }

BOOL PasswordManager_Install()
{
    // The class comes first, as make_window gives NULL without it. On failure neither the maker
    // nor the hook is set.
    if (!PasswordManager_CreateClass())
        return FALSE;
    App_SetWindowMaker(APP_WINDOW_PASSWORDS, make_window);
    AuthCache_SetAddedHook(entry_added);
    return TRUE;
}

void PasswordManager_Open() { (void)App_OpenToolWindow(APP_WINDOW_PASSWORDS); }

Object *PasswordManager_Window() { return App_ToolWindow(APP_WINDOW_PASSWORDS); }

Object *PasswordManager_Part(Object *window, ULONG index)
{
    if (!window || !g_class)
        return nullptr;
    // The window has to be an object of this class, since its data is found at the class's offset
    // within it.
    PasswordManagerData *data = data_of(g_class->mcc_Class, window);
    switch (index) {
    case 0: return data->list;
    case 1: return data->removeAll;
    case 2: return data->remove;
    default: return nullptr;
    }
}

// The texts of columns 0 to 2 hold until the next call for the same column; copy one before asking
// for another row's.
CONST_STRPTR PasswordManager_CellText(const AuthCacheEntry *entry, ULONG column)
{
    // One buffer a column: the list reads a row's texts together. Never
    // the password or the encoded credentials.
    static char cells[COLUMNS][CELL_SIZE];
    if (!entry || column >= COLUMNS)
        return "";
    switch (column) {
    case 0: return GUI_StripEscapesInto(entry->ace_Server, cells[0], CELL_SIZE);
    case 1: return GUI_StripEscapesInto(entry->ace_Realm, cells[1], CELL_SIZE);
    case 2: return GUI_StripEscapesInto(entry->ace_User, cells[2], CELL_SIZE);
    // Only column 3 is left after the range check. Its texts are constants, and \033c centres
    // them.
    default: return entry->ace_Remember ? "\033cYes" : "\033cNo";
    }
}
