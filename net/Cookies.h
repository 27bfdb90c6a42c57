#pragma once
// The cookie store: one list of Cookie records (net/Cookie.h) shared by the
// network server (headers), the script document object (document.cookie)
// and the cookie browser window, and its file "Cookies.1" in the cache
// drawer.
//
// "Cookies.1" is text, seven lines per cookie, each ended by "\n":
//     name, value, domain, path,
//     expiry, creation time, flags
// the numbers in decimal (program time, seconds since 1970). The flags are
// 1 for a secure cookie plus 2 for a host-only one; files of earlier
// versions hold only 0 or 1 there, and their cookies are read as domain
// cookies, which is what those versions made of them. Only cookies
// whose expiry lies after the time of saving are written; the file is
// private (mode 0600) and replaced only by a complete new one.
//
// Threads and locks: every list access holds Cookies_Semaphore (shared for
// reading, exclusive for changes). Any task may call the functions here
// unless a function says otherwise.

#include <cstdint>
#include <cstddef>

#include "platform/base/List.h"
#include "platform/base/Types.h"
#include "platform/exec/SignalSemaphore.h"

struct Cookie;

// The file's name in the cache drawer.
constexpr const char COOKIES_FILE_NAME[] = "Cookies.1";

// The longest line of the file (without its "\n"); a longer one is damage,
// and a cookie with a longer text is not saved.
constexpr size_t COOKIES_LINE_MAX = 1 << 20;

// How a load went.
enum CookiesLoadResult : LONG {
    COOKIES_LOAD_OK = 0,        // the file was read to its end
    COOKIES_LOAD_NO_FILE = 1,   // there was none
    COOKIES_LOAD_DAMAGED = 2,   // a group was cut short, malformed or had a line
                                // past COOKIES_LINE_MAX: the groups before it were
                                // taken, nothing after it; the file was kept aside
                                // (DamagedFile_KeepAside) and reported
    COOKIES_LOAD_NO_MEMORY = 3, // a record could not be made; the ones before it were taken
};

// The lock of the list. Holders of it may walk Cookies_List() and read the
// records; only the functions below change it.
extern SignalSemaphore Cookies_Semaphore;

// Start-up: makes the lock and the list ready (they are also ready before,
// so calling it again does nothing).
void Cookies_Init();

// The list, longest path first (cookies of equal path length in the order
// they came). Read only while holding Cookies_Semaphore.
[[nodiscard]] List *Cookies_List();

// The number of stored cookies (locks for itself).
[[nodiscard]] ULONG Cookies_Count();

// Takes cookie into the store: a stored cookie of the same name, domain
// and path is dropped first, then it goes in before the first cookie with
// a shorter path. The store owns it from now on. NULL does nothing.
void Cookies_Add(Cookie *cookie);

// Drops the cookie of exactly this name and path whose domain equals
// domain (without regard to case). Returns how many went.
ULONG Cookies_Delete(CONST_STRPTR name, CONST_STRPTR domain, CONST_STRPTR path);

// Takes cookie out of the store and frees it (the cookie browser's own
// removal: no listener is told). FALSE when it was not in the store.
BOOL Cookies_Remove(Cookie *cookie);

// Drops and frees every cookie (no listener is told).
void Cookies_Clear();

// Who hears of changes to the list (the cookie browser window): added is
// called for a cookie that went in, dropped for one the store took out
// because it was replaced or deleted by its server. Both run in the task
// that changed the store, while it holds Cookies_Semaphore exclusively, so
// they may only queue work (MethodQueue_Push). dropped takes the cookie
// over: it stays valid until the listener frees it (Cookie_Free, for
// example in the main task once its row is gone). With no dropped function
// the store frees it at once. Set from the main task; NULL functions
// remove the listener.
using CookieAddedFunction = void (*)(Cookie *cookie, APTR userData);
using CookieDroppedFunction = void (*)(Cookie *cookie, APTR userData);
void Cookies_SetListener(CookieAddedFunction added, CookieDroppedFunction dropped, APTR userData);

// Start-up: reads "Cookies.1" from the cache drawer into the store (after
// which saving is allowed). A damaged file is kept aside as
// "Cookies.1.damaged" and reported once (error log and standard error).
CookiesLoadResult Cookies_Load();

// The same from a given file. When path is missing but path + ".bak" (left
// by a save that stopped between its renames) exists, that one is read.
CookiesLoadResult Cookies_LoadFile(CONST_STRPTR path);

// TRUE once a load ran (with or without a file).
[[nodiscard]] BOOL Cookies_Loaded();

// Shut-down: writes "Cookies.1" in the cache drawer, only after a load ran.
// FALSE when no load ran or the file could not be written (the old file
// then stays as it was).
BOOL Cookies_Save();

// The same to a given file against a given time (cookies whose expiry lies
// after now): written as path + ".new", then renamed into place (the old
// one is kept as path + ".bak" until that succeeded). FALSE as above.
BOOL Cookies_SaveFile(CONST_STRPTR path, int64_t now);

// Shut-down, after saving: frees every cookie and forgets the load.
void Cookies_Free();
