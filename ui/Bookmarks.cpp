// The bookmarks window and the few bookmark operations the browser needs.

#include "ui/Bookmarks.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "browser/BrowserClass.h"
#include "core/App.h"
#include "core/CatalogStrings.h"
#include "core/DamagedFile.h"
#include "core/ErrorLog.h"
#include "core/GUI.h"
#include "include/AppIds.h"
#include "include/BrowserIds.h"
#include "include/CatalogIds.h"
#include "platform/base/Hook.h"
#include "platform/base/Latin1.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"
#include "platform/mui/CManagerClass.h"
#include "platform/mui/CManagerFormats.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "ui/AppClass.h"

namespace {

// The characters BOOK.
constexpr IPTR BOOKMARKS_WINDOW_ID = 0x424F4F4B;

// Bookmarks_CreateWindow sets both pointers together once the whole object tree exists, so a
// window here means there is a manager too. Bookmarks_Forget clears both and disposes of nothing,
// because the window was added to App_Object as a member.
Object *g_window = nullptr;
Object *g_manager = nullptr;

IPTR open_entry(Hook *, APTR, APTR message);
Hook g_openEntryHook = {open_entry, nullptr};

// The size is that of the whole field, terminator included: an 80 byte name keeps 79 characters
// and the NUL. A NULL text is stored as an empty string.
void copy_cut(char *out, size_t size, CONST_STRPTR text)
{
    std::snprintf(out, size, "%s", text ? text : "");
}

// A file read with damage is moved aside whole before anything is saved
// over it; the part read stays loaded and is saved under the old name.
void keep_damaged_aside()
{
    // Both start at 0, so an attribute the manager does not answer reads as "no damage" or "no
    // path" and nothing is moved.
    IPTR damage = 0, path = 0;
    GetAttr(MUIA_CManager_Damage, g_manager, &damage);
    GetAttr(MUIA_CManager_Path, g_manager, &path);
    auto what = reinterpret_cast<CONST_STRPTR>(damage);
    if (what && *what && path)
        (void)DamagedFile_KeepAside(reinterpret_cast<CONST_STRPTR>(path), ERRORLOG_TYPE_INTERNAL, what);
}

// Bookmark files are read through here and not by a bare MUIM_CManager_Load, so that the damage
// check runs before control returns to a caller that could save.
IPTR load(CONST_STRPTR path)
{
    IPTR read = DoMethod(g_manager, MUIM_CManager_Load, path);
    keep_damaged_aside();
    return read;
}

// A double click opens the entry in the active window (FTP sites by their
// host name), recorded in its history.
IPTR open_entry(Hook *, APTR, APTR message)
{
    auto *entry = static_cast<const CManager_Entry *>(message);
    if (!entry || !App_Object)
        return 0;
    std::string url = entry->address;
    if (entry->type == CMENTRY_FTP)
        url = "ftp://" + url;
    DoMethod(App_Object, MM_App_ToActiveWindow, MM_Browser_GotoURL, url.c_str(), 0, 0,
             GOTOURL_HISTORY | GOTOURL_USER);
    return 0;
}

const CManager_Entry *find_alias(const CManager_Group *group, CONST_STRPTR word, int depth)
{
    // Groups on one level are walked by the loop, and recursion goes down into the subgroups. The
    // depth limits nesting and not the number of groups side by side: the root level is 0, and
    // groups at level 64 or deeper are not searched. With a duplicate alias the first match in
    // this order wins.
    for (; group && depth < 64; group = group->next) {
        for (const CManager_Entry *e = group->entries; e; e = e->next)
            if (e->alias[0] && Stricmp(e->alias, word) == 0)
                return e;
        if (const CManager_Entry *found = find_alias(group->subgroups, word, depth + 1))
            return found;
    }
    return nullptr;
}

// The page of "Goto bookmarks": a private file of its own in T:, removed
// when the next one is made and at shut-down.
std::string g_shownExport;

void forget_shown_export()
{
    if (!g_shownExport.empty())
        (void)unlink(g_shownExport.c_str());
    g_shownExport.clear();
}

// Exports all bookmarks to a fresh temporary file and shows it in the active window. The previous
// page's file is given up only after the new export succeeded, so a failure on the way leaves
// g_shownExport and its file as they were.
void goto_bookmarks()
{
    std::string dir;
    if (!Bookmarks_CreateWindow())
        return;
    std::string name;
    int fd = -1;
    if (Dos_TempDir(dir)) {
        name = dir + "/TTempBookmarks.XXXXXX.html";
        // mkstemps writes the unique name over the six X characters in place, hence the writable
        // data(). The 5 is the length of ".html", which must stay behind them. The file then
        // exists under a name of its own, and the manager writes to it by that name.
        fd = mkstemps(name.data(), 5);
    }
    if (fd < 0) {
        App_Beep();
        return;
    }
    (void)close(fd);
    if (!DoMethod(g_manager, MUIM_CManager_Export, CMANAGER_EXPORT_ALL, name.c_str(), 0)) {
        (void)unlink(name.c_str());
        App_Beep();
        return;
    }
    forget_shown_export();
    g_shownExport = name;
    std::string url = "file://" + name;
    DoMethod(App_Object, MM_App_ToActiveWindowTarget, MM_Browser_GotoURL, url.c_str(), 0, 0,
             GOTOURL_RELOAD | GOTOURL_HISTORY);
}

void add_bookmark_hook(CONST_STRPTR url, CONST_STRPTR title) { Bookmarks_Add(url, title); }

BOOL alias_hook(CONST_STRPTR word, std::string *url) { return Bookmarks_FindAlias(word, url); }

}  // namespace

// Builds from the inside out: manager, group, window. Each step is tried only when the one before
// it worked, so a single test of the window at the end covers a failure of any of them.
BOOL Bookmarks_CreateWindow()
{
    if (g_window)
        return TRUE;
    if (!App_Object) {
        App_Beep();
        return FALSE;
    }
    Object *manager = MUI_NewObject("CManager.mcc", MUIA_CManager_Flag15, 1, MUIA_CManager_Flag18, 1,
                                    MUIA_CManager_DoubleClickHook, IPTR(&g_openEntryHook), TAG_DONE);
    Object *root = manager ? MUI_NewObject("Group.mui", MUIA_Group_Child, manager, TAG_DONE) : nullptr;
    Object *window = root ? MUI_NewObject("Window.mui", MUIA_Window_ID, BOOKMARKS_WINDOW_ID, MUIA_Window_Title,
                                          CatalogStrings[MSG_TREVANE_BOOKMARKS_215], MUIA_Window_RootObject, root,
                                          TAG_DONE)
                          : nullptr;
    if (!window) {
        // The group holds the manager as its child, so disposing of the group takes both; the
        // manager is disposed of by itself only when there is no group.
        MUI_DisposeObject(root ? root : manager);
        App_Beep();
        return FALSE;
    }
    // Must be set before load(), which reaches the manager through g_manager.
    g_window = window;
    g_manager = manager;
    DoMethod(App_Object, OM_ADDMEMBER, window);
    (void)load(nullptr);
    // Set up after the default bookmarks were read, so that reading them does not itself start a
    // save. The 3 counts what follows: the method and its two arguments. Mode 0 saves without
    // asking for a file.
    DoMethod(manager, MUIM_Notify, MUIA_CManager_Changed, TRUE, MUIV_Notify_Self, 3, MUIM_CManager_Save, 0, 0);
    // The close is pushed to the application and runs later from its main loop. The 6 counts the
    // pushed call with its window and its own count of 3. It does no more than set
    // MUIA_Window_Open to FALSE, so the manager and the loaded bookmarks stay.
    DoMethod(window, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Application, 6,
             MUIM_Application_PushMethod, window, 3, MUIM_Set, MUIA_Window_Open, FALSE);
    return TRUE;
}

BOOL Bookmarks_OpenWindow()
{
    if (!Bookmarks_CreateWindow())
        return FALSE;
    SetAttrs(g_window, MUIA_Window_Open, TRUE, TAG_DONE);
    // Setting the attribute does not prove that the window opened, so the state is read back.
    IPTR open = FALSE;
    GetAttr(MUIA_Window_Open, g_window, &open);
    return open ? TRUE : FALSE;
}

BOOL Bookmarks_Load(CONST_STRPTR path)
{
    // The lock serves as a test that the file can be read, and comes before Bookmarks_CreateWindow
    // so that a wrong path makes no window. When the manager is first made here, the default
    // bookmarks are read and then replaced by those of path.
    BPTR lock = path ? Lock(path, ACCESS_READ) : 0;
    if (!lock)
        return FALSE;
    UnLock(lock);
    if (!Bookmarks_CreateWindow())
        return FALSE;
    // The file read becomes the one saved to.
    SetAttrs(g_manager, MUIA_CManager_Path, path, TAG_DONE);
    return load(path) ? TRUE : FALSE;
}

void Bookmarks_Save(ULONG mode)
{
    if (mode == 1 && !Bookmarks_CreateWindow())
        return;
    if (g_manager)
        DoMethod(g_manager, MUIM_CManager_Save, mode, 0);
}

void Bookmarks_Exit()
{
    // Comes before the test of the manager, so the file goes in either case. The save below has to
    // precede the release.
    forget_shown_export();
    if (!g_manager)
        return;
    Bookmarks_Save(0);
    DoMethod(g_manager, MUIM_CManager_Release);
}

void Bookmarks_Add(CONST_STRPTR address, CONST_STRPTR name)
{
    if (!Bookmarks_CreateWindow())
        return;
    // Once passed to MUIM_CManager_Add the entry is the manager's concern: nothing here frees it.
    CManager_Entry *entry = CManager_AllocEntry(CMENTRY_WEB);
    if (!entry)
        return;
    copy_cut(entry->address, sizeof entry->address, address);
    copy_cut(entry->name, sizeof entry->name, name);
    DoMethod(g_manager, MUIM_CManager_Add, entry, 1);
}

BOOL Bookmarks_FindAlias(CONST_STRPTR word, std::string *url)
{
    // The arguments are tested first, so an empty word does not cause the window to be made. On
    // every FALSE return *url is left as it was.
    if (!word || !*word || !url || !Bookmarks_CreateWindow())
        return FALSE;
    // Prepare has to come before the data is read. The data pointer is fetched anew for each
    // search and not kept, as loading or editing may change what it leads to.
    DoMethod(g_manager, MUIM_CManager_Prepare);
    IPTR data = 0;
    GetAttr(MUIA_CManager_Data, g_manager, &data);
    auto *loaded = reinterpret_cast<const CManager_Data *>(data);
    const CManager_Entry *entry = loaded ? find_alias(loaded->root, word, 0) : nullptr;
    if (!entry)
        return FALSE;
    *url = entry->type == CMENTRY_FTP ? std::string("ftp://") + entry->address : std::string(entry->address);
    return TRUE;
}

Object *Bookmarks_Manager() { return g_manager; }
Object *Bookmarks_Window() { return g_window; }

void Bookmarks_Install()
{
    // Starts from a copy of the installed hooks, so those set by other parts survive; just the two
    // bookmark hooks are replaced.
    BrowserHooks hooks = *Browser_Hooks();
    hooks.addBookmark = add_bookmark_hook;
    hooks.findBookmarkAlias = alias_hook;
    Browser_SetHooks(&hooks);
}

void Bookmarks_Forget()
{
    g_window = nullptr;
    g_manager = nullptr;
}

BOOL Bookmarks_MenuCommand(LONG id)
{
    char path[GUI_PATH_SIZE] = "";
    // Fills path and tells whether a file was chosen. The commands below test it before they make
    // the window, so a cancelled request changes nothing, and they return TRUE all the same
    // because the id was theirs.
    auto choose = [&path](ULONG title, BOOL save, CONST_STRPTR pattern) {
        return GUI_FileRequest(CatalogStrings[title], save, path, pattern) != 0;
    };
    switch (id) {
    case BOOKMARKS_MENU_GOTO: goto_bookmarks(); return TRUE;
    case BOOKMARKS_MENU_SAVE: Bookmarks_Save(0); return TRUE;
    case BOOKMARKS_MENU_SAVEAS: Bookmarks_Save(1); return TRUE;
    case BOOKMARKS_MENU_LOAD:
        if (choose(MSG_LOAD_BOOKMARKS_445, FALSE, "#?.data"))
            (void)Bookmarks_Load(path);
        return TRUE;
    case BOOKMARKS_MENU_SEARCH:
        if (Bookmarks_OpenWindow())
            DoMethod(g_manager, MUIM_CManager_Search);
        return TRUE;
    case BOOKMARKS_MENU_IMPORT_HTML:
    case BOOKMARKS_MENU_IMPORT_HTML2:
    case BOOKMARKS_MENU_IMPORT_HOTLIST:
        // The kind of import is the distance from the first import id: 5055 gives 0, 5056 gives 1
        // and 5057 gives 2. The three ids must therefore stay consecutive and in this order.
        if (choose(MSG_SELECT_BOOKMARKS_FILE, FALSE, id == BOOKMARKS_MENU_IMPORT_HOTLIST ? "#?.hotlist" : "#?.html") &&
            Bookmarks_CreateWindow())
            DoMethod(g_manager, MUIM_CManager_Import, IPTR(id - BOOKMARKS_MENU_IMPORT_HTML), path, 1);
        return TRUE;
    case BOOKMARKS_MENU_EXPORT_WEB:
    case BOOKMARKS_MENU_EXPORT_FTP:
    case BOOKMARKS_MENU_EXPORT_ALL:
        if (choose(MSG_EXPORT_AS_HTML_FILE, TRUE, "#?.html") && Bookmarks_CreateWindow()) {
            IPTR which = id == BOOKMARKS_MENU_EXPORT_WEB   ? CMANAGER_EXPORT_WEB
                         : id == BOOKMARKS_MENU_EXPORT_FTP ? CMANAGER_EXPORT_FTP
                                                           : CMANAGER_EXPORT_ALL;
            DoMethod(g_manager, MUIM_CManager_Export, which, path, 0);
        }
        return TRUE;
    default: return FALSE;
    }
}
