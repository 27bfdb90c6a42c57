/*
 * Holds all cookies in one list ordered by path length and moves them to and from a text file of
 * seven lines per cookie. Changes run under the exclusive hold of one semaphore, and a record
 * leaving the list goes either to the listener, which then owns it, or straight to Cookie_Free.
 * Loading parses a group at a time and passes each record through the same add as a live cookie,
 * so order and uniqueness come from one place. A load must have run before the default save will
 * write, and freeing the store ends that permission again.
 */
#include "net/Cookies.h"

#include <cstring>
#include <string>

#include "core/DamagedFile.h"
#include "core/ErrorLog.h"
#include "core/PrefsGlobals.h"
#include "core/Time.h"
#include "net/Cookie.h"
#include "platform/base/Latin1.h"
#include "platform/dos/File.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"
#include "platform/toolkit/BufferedFile.h"

SignalSemaphore Cookies_Semaphore;

namespace {

struct Store {
    List list;
    bool loaded = false;
    CookieAddedFunction added = nullptr;
    CookieDroppedFunction dropped = nullptr;
    APTR userData = nullptr;

    Store()
    {
        // The semaphore is set up by the first call of store(), together with the list it guards.
        // Functions that obtain it before calling store() rely on g_ready having done this.
        InitSemaphore(&Cookies_Semaphore);
        NewList(&list);
    }
};

// Made before any other static code of the program can ask for it.
Store &store()
{
    static Store instance;
    return instance;
}

// The lock lives outside Store; make sure Store ran its constructor first.
[[maybe_unused]] const bool g_ready = (store(), true);

// The seventh line of a group.
constexpr int64_t FLAG_SECURE = 1;
constexpr int64_t FLAG_HOST_ONLY = 2;

Cookie *as_cookie(Node *node) { return reinterpret_cast<Cookie *>(node); }

// Takes cookie out (the lock held exclusively) and hands it to the listener
// or frees it.
void drop(Cookie *cookie, bool tell)
{
    Store &s = store();
    // Unlinking comes first, because after the next step the record may be freed or belong to the
    // listener, and its node must no longer be reachable from the list.
    Remove(&cookie->c_Node);
    if (tell && s.dropped)
        s.dropped(cookie, s.userData);
    else
        Cookie_Free(cookie);
}

// Needs the exclusive lock. The walk goes on after a match, so the three texts must not point into
// a stored cookie: drop may free that record while they are still being compared.
ULONG delete_locked(CONST_STRPTR name, CONST_STRPTR domain, CONST_STRPTR path)
{
    ULONG count = 0;
    Node *node = store().list.lh_Head;
    while (node->ln_Succ) {
        // The successor is fetched before drop, which may free the node the loop stands on.
        Node *next = node->ln_Succ;
        Cookie *cookie = as_cookie(node);
        if (std::strcmp(cookie->c_Name, name) == 0 && Stricmp(cookie->c_Domain, domain) == 0 &&
            std::strcmp(cookie->c_Path, path) == 0) {
            drop(cookie, true);
            count++;
        }
        node = next;
    }
    return count;
}

// Walks past every path at least as long as the new one and inserts behind the last of them. With
// stored lengths 9, 4, 4, 1 a new path of length 4 lands after the second 4. When pred stays null,
// because the list is empty or all its paths are shorter, Insert puts the cookie at the head.
void insert_locked(Cookie *cookie)
{
    size_t length = std::strlen(cookie->c_Path);
    List *list = &store().list;
    Node *pred = nullptr;
    for (Node *node = list->lh_Head; node->ln_Succ; node = node->ln_Succ) {
        if (std::strlen(as_cookie(node)->c_Path) < length)
            break;
        pred = node;
    }
    Insert(list, &cookie->c_Node, pred);
}

std::string cache_path(CONST_STRPTR name)
{
    std::string drawer;
    Prefs_CopyCacheDir(drawer);
    return Dos_AddPart(drawer, name);
}

// Accepts plain decimal digits only, so an empty line, a sign or a blank fails. out is written
// only on success.
bool parse_number(const std::string &line, int64_t &out)
{
    if (line.empty() || line.size() > 19)
        return false;
    int64_t n = 0;
    for (char c : line) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    out = n;
    return true;
}

// The cast to UBYTE matters where char is signed: a Latin-1 letter such as 0xE9 would otherwise be
// negative and count as below 0x20.
bool has_control(const std::string &text)
{
    for (char c : text)
        if (UBYTE(c) < 0x20 || UBYTE(c) == 0x7F)
            return true;
    return false;
}

// One group of seven lines. 1: a cookie, 0: the end of the file before
// the group, -1: damaged, -2: no memory.
int read_group(BufferedFile *file, Cookie *&out)
{
    std::string lines[7];
    for (int i = 0; i < 7; i++) {
        LONG got = BufferedFile_ReadLineBounded(file, lines[i], COOKIES_LINE_MAX);
        // The end of the file is clean only in front of a group's first line. A file that stops
        // after the fourth line of a group, say, is damaged.
        if (got != BUFFEREDFILE_LINE)
            return got == BUFFEREDFILE_LINE_END && i == 0 ? 0 : -1;
    }
    int64_t expiry = 0, created = 0, flags = 0;
    if (!parse_number(lines[4], expiry) || !parse_number(lines[5], created) ||
        !parse_number(lines[6], flags) || flags > (FLAG_SECURE | FLAG_HOST_ONLY))
        return -1;
    // The value, lines[1], is the one text that may be empty; a cookie without a name, domain or
    // path is refused.
    if (lines[0].empty() || lines[2].empty() || lines[3].empty())
        return -1;
    for (int i = 0; i < 4; i++)
        if (has_control(lines[i]))
            return -1;
    // Earlier versions kept a Domain attribute's leading "." in the file.
    if (lines[2][0] == '.')
        lines[2].erase(0, 1);
    // Checked again because a domain that was just "." is empty once its dot is gone.
    if (lines[2].empty())
        return -1;
    out = Cookie_New(lines[0].c_str(), lines[1].c_str(), lines[2].c_str(), lines[3].c_str(), expiry,
                     created, (flags & FLAG_SECURE) ? TRUE : FALSE, (flags & FLAG_HOST_ONLY) ? TRUE : FALSE);
    return out ? 1 : -2;
}

void append_number(std::string &out, int64_t n)
{
    // A negative number is written as 0, since parse_number refuses a minus sign and would call
    // the whole group damaged.
    out += std::to_string(n < 0 ? 0 : n);
    out += '\n';
}

}  // namespace

void Cookies_Init() { (void)store(); }

List *Cookies_List() { return &store().list; }

ULONG Cookies_Count()
{
    ObtainSemaphoreShared(&Cookies_Semaphore);
    ULONG count = 0;
    for (Node *node = store().list.lh_Head; node->ln_Succ; node = node->ln_Succ)
        count++;
    ReleaseSemaphore(&Cookies_Semaphore);
    return count;
}

void Cookies_Add(Cookie *cookie)
{
    if (!cookie)
        return;
    Store &s = store();
    ObtainSemaphore(&Cookies_Semaphore);
    // Removing the old namesake first keeps each name, domain and path unique in the list. The new
    // cookie must not be in the list already, because it would match itself here and be dropped.
    delete_locked(cookie->c_Name, cookie->c_Domain, cookie->c_Path);
    insert_locked(cookie);
    if (s.added)
        s.added(cookie, s.userData);
    ReleaseSemaphore(&Cookies_Semaphore);
}

ULONG Cookies_Delete(CONST_STRPTR name, CONST_STRPTR domain, CONST_STRPTR path)
{
    if (!name || !domain || !path)
        return 0;
    ObtainSemaphore(&Cookies_Semaphore);
    ULONG count = delete_locked(name, domain, path);
    ReleaseSemaphore(&Cookies_Semaphore);
    return count;
}

// The pointer is only compared with the nodes until one matches, so a record that has already left
// the list is not read through it.
BOOL Cookies_Remove(Cookie *cookie)
{
    if (!cookie)
        return FALSE;
    BOOL found = FALSE;
    ObtainSemaphore(&Cookies_Semaphore);
    for (Node *node = store().list.lh_Head; node->ln_Succ; node = node->ln_Succ)
        if (as_cookie(node) == cookie) {
            drop(cookie, false);
            found = TRUE;
            break;
        }
    ReleaseSemaphore(&Cookies_Semaphore);
    return found;
}

void Cookies_Clear()
{
    ObtainSemaphore(&Cookies_Semaphore);
    List *list = &store().list;
    while (!IsListEmpty(list))
        drop(as_cookie(list->lh_Head), false);
    ReleaseSemaphore(&Cookies_Semaphore);
}

void Cookies_SetListener(CookieAddedFunction added, CookieDroppedFunction dropped, APTR userData)
{
    Store &s = store();
    // The three fields change under the exclusive lock, so a running add or delete cannot pair one
    // listener's function with another's userData.
    ObtainSemaphore(&Cookies_Semaphore);
    s.added = added;
    s.dropped = dropped;
    s.userData = userData;
    ReleaseSemaphore(&Cookies_Semaphore);
}

CookiesLoadResult Cookies_Load()
{
    std::string path = cache_path(COOKIES_FILE_NAME);
    return Cookies_LoadFile(path.c_str());
}

CookiesLoadResult Cookies_LoadFile(CONST_STRPTR path)
{
    // Set before the file is opened, so a first run without any file may still save at its end.
    store().loaded = true;
    std::string name = path;
    BufferedFile *file = BufferedFile_Open(name.c_str(), BUFFEREDFILE_READ, 0);
    if (!file) {
        // A save stopped between its two renames leaves only the old file.
        name += ".bak";
        file = BufferedFile_Open(name.c_str(), BUFFEREDFILE_READ, 0);
        if (!file)
            return COOKIES_LOAD_NO_FILE;
    }
    CookiesLoadResult result = COOKIES_LOAD_OK;
    ULONG loaded = 0, line = 1;
    for (;; line += 7) {
        Cookie *cookie = nullptr;
        int got = read_group(file, cookie);
        if (got == 0)
            break;
        if (got < 0) {
            result = got == -2 ? COOKIES_LOAD_NO_MEMORY : COOKIES_LOAD_DAMAGED;
            break;
        }
        // Each add takes the lock for itself, so the list is not locked during file reading. The
        // store is not emptied first, and a later group with the same name, domain and path
        // replaces an earlier one.
        Cookies_Add(cookie);
        loaded++;
    }
    BufferedFile_Close(file);
    // The next save writes only what was loaded: the file goes aside first,
    // so the cookies after the damage are not lost with it.
    if (result == COOKIES_LOAD_DAMAGED)
        (void)DamagedFile_KeepAside(name.c_str(), ERRORLOG_TYPE_CACHE,
                                    "the cookies from line " + std::to_string(line) + " on were not loaded (" +
                                        std::to_string(loaded) + " before it were)");
    return result;
}

BOOL Cookies_Loaded() { return store().loaded ? TRUE : FALSE; }

BOOL Cookies_Save()
{
    // Without a load the list may lack cookies the file still holds, and writing it would replace
    // them.
    if (!store().loaded)
        return FALSE;
    std::string path = cache_path(COOKIES_FILE_NAME);
    return Cookies_SaveFile(path.c_str(), Time_Now());
}

BOOL Cookies_SaveFile(CONST_STRPTR path, int64_t now)
{
    // The text is made under the lock and written after it, so no task
    // waits for the disk.
    std::string text;
    ObtainSemaphoreShared(&Cookies_Semaphore);
    for (Node *node = store().list.lh_Head; node->ln_Succ; node = node->ln_Succ) {
        const Cookie *cookie = as_cookie(node);
        // The comparison is strict: at now = 1000 an expiry of 1000 is left out and 1001 is
        // written.
        if (cookie->c_Expiry <= now)
            continue;  // session cookies (0) and expired ones
        // A line the reader would refuse is not written.
        if (std::strlen(cookie->c_Name) > COOKIES_LINE_MAX || std::strlen(cookie->c_Value) > COOKIES_LINE_MAX ||
            std::strlen(cookie->c_Domain) > COOKIES_LINE_MAX || std::strlen(cookie->c_Path) > COOKIES_LINE_MAX)
            continue;
        for (CONST_STRPTR field : {cookie->c_Name, cookie->c_Value, cookie->c_Domain, cookie->c_Path}) {
            text += field;
            text += '\n';
        }
        append_number(text, cookie->c_Expiry);
        append_number(text, cookie->c_Created);
        append_number(text, (cookie->c_Secure ? FLAG_SECURE : 0) | (cookie->c_HostOnly ? FLAG_HOST_ONLY : 0));
    }
    ReleaseSemaphore(&Cookies_Semaphore);

    std::string fresh = std::string(path) + ".new";
    std::string backup = std::string(path) + ".bak";
    // A left-over file would keep its own mode; a new one is made private.
    DeleteFile(fresh.c_str());
    BufferedFile *file = BufferedFile_Open(fresh.c_str(), BUFFEREDFILE_PRIVATE, 0);
    if (!file)
        return FALSE;
    // An empty text is still written as an empty file, so cookies that were deleted or have
    // expired do not come back from the old one.
    bool ok = text.empty() || BufferedFile_Write(file, text.data(), LONG(text.size())) == LONG(text.size());
    // Close stands first in the condition so that it runs even after a failed write, and its own
    // failure counts too.
    if (!BufferedFile_Close(file) || !ok) {
        DeleteFile(fresh.c_str());
        return FALSE;
    }
    return Dos_ReplaceFile(fresh.c_str(), path, backup.c_str(), FALSE);
}

void Cookies_Free()
{
    // With the load forgotten as well, a later Cookies_Save returns FALSE instead of replacing the
    // file with the now empty list.
    Cookies_Clear();
    store().loaded = false;
}
