/*
 * Keeps logins in one list, matched by scheme, server, port and realm, and saves those marked for
 * remembering to a file with sealed passwords. g_ready tells whether the semaphore may be used;
 * until AuthCache_Init has run, look-ups and stores fail quietly. Reading the list takes the
 * semaphore shared, changing it takes it exclusively. AuthCache_LoadFile fills the list and sets
 * g_loaded, without which AuthCache_SaveFile leaves the disk alone. Saving writes a ".new" file
 * first and puts it in place only when it is complete.
 */
#include "net/AuthCache.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/DamagedFile.h"
#include "core/ErrorLog.h"
#include "core/PrefsGlobals.h"
#include "net/AuthKey.h"
#include "net/Base64.h"
#include "platform/base/Latin1.h"
#include "platform/dos/File.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"
#include "platform/toolkit/BufferedFile.h"

// Guards AuthCache_List and the contents of its entries.
SignalSemaphore AuthCache_Semaphore;
// Empty from the start, so a look-up or clean-up before AuthCache_Init
// finds nothing instead of a torn list.
MinList AuthCache_List = {reinterpret_cast<MinNode *>(&AuthCache_List.mlh_Tail), nullptr,
                          reinterpret_cast<MinNode *>(&AuthCache_List)};

namespace {

// Far longer than any line the file may hold (the longest is a sealed
// password); a longer one is damage and is never read whole.
constexpr size_t kLineMax = 4096;

// Main task only.
std::string g_keyPath = "PROGDIR:Trevane.key";
// Called by AuthCache_Store for a newly made entry, not for one it updates or one loaded from the
// file.
void (*g_addedHook)(AuthCacheEntry *) = nullptr;
bool g_loaded = false;  // a load ran: saving may replace the file
std::atomic<bool> g_ready{false};  // AuthCache_Init ran: the semaphore is usable

// The length must be below size to leave room for the final zero: for a size of 64, 63 characters
// pass and 64 do not.
bool fits(CONST_STRPTR text, ULONG size) { return text && strlen(text) < size; }

// Would cut a longer text silently, so callers test with fits first and refuse it instead.
void copy_field(char *field, CONST_STRPTR text, ULONG size)
{
    strncpy(field, text, size - 1);
    field[size - 1] = 0;
}

// The UBYTE cast keeps Latin-1 letters above 127 from reaching ToLower as negative values.
void lower_case(char *text)
{
    for (; *text; text++)
        *text = char(ToLower(UBYTE(*text)));
}

// Base64 of "user:password" into the entry.
void make_credentials(AuthCacheEntry *entry)
{
    std::string plain = std::string(entry->ace_User) + ":" + entry->ace_Password;
    Base64_Encode(plain.c_str(), entry->ace_Credentials);
    explicit_bzero(plain.data(), plain.size());
}

// The entry holds the password both plain and as Base64, so it is wiped before its memory goes
// back; explicit_bzero is not optimised away as a memset before free may be.
void free_entry(AuthCacheEntry *entry)
{
    explicit_bzero(entry, sizeof *entry);
    free(entry);
}

// The caller must hold the semaphore, and the entry found is only sure to exist while it does.
// Case is ignored in all three texts, so "Example.COM" finds an entry stored for "example.com".
AuthCacheEntry *find(CONST_STRPTR scheme, CONST_STRPTR server, LONG port, CONST_STRPTR realm)
{
    for (MinNode *node = MinListFirst(&AuthCache_List); node; node = MinListNext(node)) {
        auto *entry = reinterpret_cast<AuthCacheEntry *>(node);
        if (entry->ace_Port == port && Stricmp(entry->ace_Scheme, scheme) == 0 &&
            Stricmp(entry->ace_Server, server) == 0 && Stricmp(entry->ace_Realm, realm) == 0)
            return entry;
    }
    return nullptr;
}

// Returns an entry not yet in the list, owned by the caller, or NULL when a text is null or too
// long or memory runs out. calloc leaves ace_Remember at 0, so the caller must set it for an entry
// that is to be saved.
AuthCacheEntry *new_entry(CONST_STRPTR scheme, CONST_STRPTR server, LONG port, CONST_STRPTR realm,
                          CONST_STRPTR user, CONST_STRPTR password)
{
    if (!fits(scheme, AUTH_SCHEME_SIZE) || !fits(server, AUTH_SERVER_SIZE) || !fits(realm, AUTH_REALM_SIZE) ||
        !fits(user, AUTH_USER_SIZE) || !fits(password, AUTH_PASSWORD_SIZE))
        return nullptr;
    auto *entry = static_cast<AuthCacheEntry *>(calloc(1, sizeof(AuthCacheEntry)));
    if (!entry)
        return nullptr;
    copy_field(entry->ace_Scheme, scheme, AUTH_SCHEME_SIZE);
    lower_case(entry->ace_Scheme);
    copy_field(entry->ace_Server, server, AUTH_SERVER_SIZE);
    copy_field(entry->ace_Realm, realm, AUTH_REALM_SIZE);
    copy_field(entry->ace_User, user, AUTH_USER_SIZE);
    copy_field(entry->ace_Password, password, AUTH_PASSWORD_SIZE);
    entry->ace_Port = port;
    make_credentials(entry);
    return entry;
}

std::string origin_line(const AuthCacheEntry *entry)
{
    return std::string(entry->ace_Scheme) + "://" + entry->ace_Server + ":" + std::to_string(entry->ace_Port);
}

// What the password line is bound to.
std::string associated_data(const std::string &origin, const std::string &realm, const std::string &user)
{
    // Saving and loading must build exactly the same text here, or passwords sealed earlier no
    // longer open. Loading therefore passes the lines as read, not the parsed parts.
    return origin + "\n" + realm + "\n" + user;
}

// Splits an origin line; a bare host name is the earlier format.
bool parse_origin(const std::string &line, std::string &scheme, std::string &host, LONG &port)
{
    size_t mark = line.find("://");
    if (mark == std::string::npos) {
        scheme = "http";
        host = line;
        port = 80;
        return !line.empty();
    }
    scheme = line.substr(0, mark);
    size_t colon = line.rfind(':');
    if (colon <= mark + 2 || colon + 1 >= line.size())
        return false;
    host = line.substr(mark + 3, colon - mark - 3);
    port = 0;
    for (size_t i = colon + 1; i < line.size(); i++) {
        // Testing port before each further digit keeps it from overflowing on a long run of
        // digits. A value that passes the limit with its last digit, such as 70000, is caught by
        // the final test.
        if (line[i] < '0' || line[i] > '9' || port > 65535)
            return false;
        port = port * 10 + (line[i] - '0');
    }
    return !scheme.empty() && !host.empty() && port <= 65535;
}

std::string cache_path()
{
    std::string drawer;
    Prefs_CopyCacheDir(drawer);
    return Dos_AddPart(drawer, AUTHCACHE_FILE_NAME);
}

bool has_line_break(CONST_STRPTR text) { return strpbrk(text, "\r\n") != nullptr; }

// Writes the remembered entries to an open file; false on a failure.
bool write_entries(BufferedFile *file, const UBYTE key[AUTHKEY_SIZE])
{
    // Each entry becomes four lines: origin, realm, user and sealed password. The caller must hold
    // the semaphore, and a false return can leave part of the entries in the file.
    for (MinNode *node = MinListFirst(&AuthCache_List); node; node = MinListNext(node)) {
        auto *entry = reinterpret_cast<AuthCacheEntry *>(node);
        if (!entry->ace_Remember)
            continue;
        // A line break would split the group; such an entry stays unsaved.
        if (has_line_break(entry->ace_Server) || has_line_break(entry->ace_Realm) || has_line_break(entry->ace_User))
            continue;
        std::string origin = origin_line(entry);
        std::string sealed;
        if (!AuthKey_Seal(key, entry->ace_Password, associated_data(origin, entry->ace_Realm, entry->ace_User),
                          sealed))
            return false;
        std::string group = origin + "\n" + entry->ace_Realm + "\n" + entry->ace_User + "\n" + sealed + "\n";
        if (BufferedFile_Write(file, group.data(), LONG(group.size())) != LONG(group.size()))
            return false;
    }
    return true;
}

bool any_remembered()
{
    for (MinNode *node = MinListFirst(&AuthCache_List); node; node = MinListNext(node)) {
        if (reinterpret_cast<AuthCacheEntry *>(node)->ace_Remember)
            return true;
    }
    return false;
}

}  // namespace

// May run again, as AuthCache_LoadFile calls it: the semaphore is set up only once, since other
// tasks may be using it, and entries already in the list stay. g_ready is set last, when both are
// usable.
void AuthCache_Init()
{
    if (!g_ready) {
        InitSemaphore(&AuthCache_Semaphore);
        NewMinList(&AuthCache_List);
    }
    g_loaded = false;
    g_ready = true;
}

// The semaphore stays usable, so later look-ups just find an empty list. Any save has to come
// before this: after a load, AuthCache_SaveFile takes an empty list as nothing to remember and
// deletes the file.
void AuthCache_Free()
{
    if (!g_ready)
        return;
    ObtainSemaphore(&AuthCache_Semaphore);
    while (MinNode *node = RemHeadMinList(&AuthCache_List))
        free_entry(reinterpret_cast<AuthCacheEntry *>(node));
    ReleaseSemaphore(&AuthCache_Semaphore);
}

// The entry is looked for by address before it is touched, so a pointer that is not in the list
// gives FALSE without being followed. After TRUE the caller's pointer is dead.
BOOL AuthCache_Remove(AuthCacheEntry *entry)
{
    if (!g_ready || !entry)
        return FALSE;
    ObtainSemaphore(&AuthCache_Semaphore);
    bool found = false;
    for (MinNode *node = MinListFirst(&AuthCache_List); node && !found; node = MinListNext(node))
        found = node == &entry->ace_Node;
    if (found) {
        RemoveMinNode(&entry->ace_Node);
        free_entry(entry);
    }
    ReleaseSemaphore(&AuthCache_Semaphore);
    return found ? TRUE : FALSE;
}

void AuthCache_SetKeyFile(CONST_STRPTR path) { g_keyPath = path ? path : ""; }

void AuthCache_SetAddedHook(void (*hook)(AuthCacheEntry *entry)) { g_addedHook = hook; }

LONG AuthCache_Lookup(CONST_STRPTR scheme, CONST_STRPTR server, LONG port, CONST_STRPTR realm, STRPTR output,
                      BOOL ftp)
{
    // FTP logins are never answered from the cache.
    if (ftp || !scheme || !server || !realm || !output || !g_ready)
        return 0;
    ObtainSemaphoreShared(&AuthCache_Semaphore);
    AuthCacheEntry *entry = find(scheme, server, port, realm);
    // Copied while the semaphore is held, because another task may free the entry right after;
    // below, the pointer is only tested for NULL.
    if (entry)
        memcpy(output, entry->ace_Credentials, AUTH_CREDENTIALS_SIZE);
    ReleaseSemaphore(&AuthCache_Semaphore);
    return entry ? 1 : 0;
}

// Updates the login of a matching entry or adds a new one. The remember flag and the hook concern
// new entries only, and the hook runs with the semaphore held exclusively. The pointer returned
// stays valid until the entry is removed or the cache is freed.
AuthCacheEntry *AuthCache_Store(CONST_STRPTR scheme, CONST_STRPTR server, LONG port, CONST_STRPTR realm,
                                CONST_STRPTR user, CONST_STRPTR password, BOOL remember, BOOL ftp)
{
    if (!g_ready || !fits(scheme, AUTH_SCHEME_SIZE) || !fits(server, AUTH_SERVER_SIZE) ||
        !fits(realm, AUTH_REALM_SIZE) || !fits(user, AUTH_USER_SIZE) || !fits(password, AUTH_PASSWORD_SIZE))
        return nullptr;
    ObtainSemaphore(&AuthCache_Semaphore);
    AuthCacheEntry *entry = find(scheme, server, port, realm);
    if (entry) {
        copy_field(entry->ace_User, user, AUTH_USER_SIZE);
        explicit_bzero(entry->ace_Password, AUTH_PASSWORD_SIZE);
        copy_field(entry->ace_Password, password, AUTH_PASSWORD_SIZE);
        make_credentials(entry);
    } else if ((entry = new_entry(scheme, server, port, realm, user, password))) {
        entry->ace_Remember = remember && !ftp ? 1 : 0;
        AddTailMinList(&AuthCache_List, &entry->ace_Node);
        if (g_addedHook)
            g_addedHook(entry);
    }
    ReleaseSemaphore(&AuthCache_Semaphore);
    return entry;
}

AuthCacheLoadResult AuthCache_Load()
{
    std::string path = cache_path();
    return AuthCache_LoadFile(path.c_str());
}

AuthCacheLoadResult AuthCache_LoadFile(CONST_STRPTR path)
{
    AuthCache_Init();
    // Has to follow AuthCache_Init, which clears the flag. It is set before the file is opened, so
    // that a first run without a file can still save one.
    g_loaded = true;
    // Holds the name of the file really opened, so that damage found in the ".bak" file puts that
    // one aside.
    std::string name = path;
    BufferedFile *file = BufferedFile_Open(name.c_str(), BUFFEREDFILE_READ, 0);
    if (!file) {
        // A save stopped between its two renames leaves only the old file.
        name += ".bak";
        file = BufferedFile_Open(name.c_str(), BUFFEREDFILE_READ, 0);
        if (!file)
            return AUTHCACHE_LOAD_NO_FILE;
    }
    UBYTE key[AUTHKEY_SIZE];
    int keyState = 0;  // 0 not read yet, 1 read, -1 missing
    bool clearText = false;
    AuthCacheLoadResult result = AUTHCACHE_LOAD_OK;
    std::string lines[4];
    std::string damage;
    ObtainSemaphore(&AuthCache_Semaphore);
    for (ULONG group = 0;; group++) {
        // Reads up to four lines for one entry. The end of the file before the first line is the
        // normal finish; after one to three lines the entry is incomplete.
        int got = 0;
        LONG line = BUFFEREDFILE_LINE;
        while (got < 4 && (line = BufferedFile_ReadLineBounded(file, lines[got], kLineMax)) == BUFFEREDFILE_LINE)
            got++;
        if (got == 0 && line == BUFFEREDFILE_LINE_END)
            break;
        CONST_STRPTR why = nullptr;
        std::string scheme, host, password;
        LONG port = 0;
        if (line == BUFFEREDFILE_LINE_TOO_LONG)
            why = "line too long";
        else if (got < 4)
            why = "incomplete";
        else if (lines[0].size() >= AUTH_SERVER_SIZE || lines[1].size() >= AUTH_REALM_SIZE ||
                 lines[2].size() >= AUTH_USER_SIZE)
            why = "line too long";
        else if (!parse_origin(lines[0], scheme, host, port))
            why = "bad server line";
        else if (AuthKey_IsSealed(lines[3].c_str())) {
            // The key is read at the first sealed password and then kept for the rest, so a file
            // with clear text only needs no key.
            if (keyState == 0)
                keyState = AuthKey_Load(g_keyPath.c_str(), FALSE, key) ? 1 : -1;
            if (keyState < 0)
                why = "no key";
            else if (!AuthKey_Open(key, lines[3].c_str(), associated_data(lines[0], lines[1], lines[2]), password))
                why = "password does not open";
        } else {
            password = lines[3];
            clearText = true;
        }
        if (!why && password.size() >= AUTH_PASSWORD_SIZE)
            why = "line too long";
        AuthCacheEntry *entry = nullptr;
        if (!why) {
            entry = new_entry(scheme.c_str(), host.c_str(), port, lines[1].c_str(), lines[2].c_str(), password.c_str());
            if (!entry)
                result = AUTHCACHE_LOAD_NO_MEMORY;
        }
        // Wiped on every round before the loop can be left below, whether or not the entry was
        // accepted.
        explicit_bzero(password.data(), password.size());
        explicit_bzero(lines[3].data(), lines[3].size());
        if (why) {
            // Damage in the third group (group is 2) is reported as "entry 3"; entries 1 and 2
            // stay loaded.
            damage = "entry " + std::to_string(group + 1) + " (" + why + ") and those after it were not loaded";
            result = AUTHCACHE_LOAD_DAMAGED;
        }
        if (!entry)
            break;
        entry->ace_Remember = 1;
        AddTailMinList(&AuthCache_List, &entry->ace_Node);
    }
    ReleaseSemaphore(&AuthCache_Semaphore);
    explicit_bzero(key, sizeof key);
    BufferedFile_Close(file);
    // The next save writes only what was loaded (or removes the file when
    // nothing was): the file goes aside first, so the entries after the
    // damage are not lost with it.
    if (result == AUTHCACHE_LOAD_DAMAGED)
        (void)DamagedFile_KeepAside(name.c_str(), ERRORLOG_TYPE_CACHE, damage);
    // Clear text does not stay on the disk longer than this.
    if (clearText && result == AUTHCACHE_LOAD_OK)
        (void)AuthCache_SaveFile(path);
    return result;
}

BOOL AuthCache_Save()
{
    std::string path = cache_path();
    return AuthCache_SaveFile(path.c_str());
}

BOOL AuthCache_SaveFile(CONST_STRPTR path)
{
    // Without a load the list says nothing about what the file holds, so the file is left as it is
    // and this counts as success.
    if (!g_loaded || !g_ready)
        return TRUE;
    std::string fresh = std::string(path) + ".new";
    std::string backup = std::string(path) + ".bak";
    ObtainSemaphoreShared(&AuthCache_Semaphore);
    // With nothing to remember, the backup goes too; otherwise the next load would fall back to it
    // and bring the old entries back.
    if (!any_remembered()) {
        ReleaseSemaphore(&AuthCache_Semaphore);
        DeleteFile(path);
        DeleteFile(backup.c_str());
        return TRUE;
    }
    UBYTE key[AUTHKEY_SIZE];
    if (!AuthKey_Load(g_keyPath.c_str(), TRUE, key)) {
        ReleaseSemaphore(&AuthCache_Semaphore);
        return FALSE;
    }
    // A left-over file would keep its own mode; a new one is made private.
    DeleteFile(fresh.c_str());
    BufferedFile *file = BufferedFile_Open(fresh.c_str(), BUFFEREDFILE_PRIVATE, 0);
    bool ok = file && write_entries(file, key);
    // The list is needed only until the entries are written; closing and renaming run without
    // blocking tasks that want to change it.
    ReleaseSemaphore(&AuthCache_Semaphore);
    explicit_bzero(key, sizeof key);
    if (!file)
        return FALSE;
    // A failed close counts like a failed write: the new file is deleted and the one at path has
    // not been touched.
    if (!BufferedFile_Close(file) || !ok) {
        DeleteFile(fresh.c_str());
        return FALSE;
    }
    // The old file may hold clear text: no backup of it is kept.
    return Dos_ReplaceFile(fresh.c_str(), path, backup.c_str(), FALSE);
}
