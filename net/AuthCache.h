#pragma once
// The credential cache: one entry per origin (scheme, host, port) and
// realm with the Basic credentials the user gave, shared with the password
// manager window; and its file "Authcache.1" in the cache drawer.
//
// "Authcache.1" is text, four lines per remembered entry, each ended by
// "\n":
//   origin    "scheme://host:port" (a line without "://" is a bare host
//             name of the earlier format: http, port 80)
//   realm
//   user name
//   password  "{AES256GCM}" + Base64(nonce | ciphertext | tag), sealed with
//             the key of net/AuthKey.h and bound to the three lines before
//             it; a line without the tag is an earlier clear-text password
// A file holding clear-text passwords is read and at once written again
// protected. The file is written to "Authcache.1.new" (mode 0600), the old
// one kept as "Authcache.1.bak" until the new one is in place. Reading
// stops at the first damage (an incomplete group, an over-long line, a
// password that does not open): what came before it is kept, nothing after
// it, and the damage is reported on the error output (never a password).
//
// A stored login is offered only for the same scheme, host, port and realm
// (scheme, host and realm without regard to case), never for FTP logins.
//
// Threads and locks: AuthCache_Semaphore guards the list and every entry.
// Network tasks look up with shared access; the main task changes the list
// with exclusive access. Load and save run in the main task.

#include <string>

#include "platform/base/List.h"
#include "platform/base/Types.h"
#include "platform/exec/SignalSemaphore.h"

// Field sizes, zero byte included. Credentials: Base64 of a user name and a
// password of at most 127 characters each with ":" between (340), rounded up.
constexpr ULONG AUTH_SCHEME_SIZE = 16;
constexpr ULONG AUTH_SERVER_SIZE = 256;
constexpr ULONG AUTH_REALM_SIZE = 256;
constexpr ULONG AUTH_CREDENTIALS_SIZE = 344;
constexpr ULONG AUTH_USER_SIZE = 128;
constexpr ULONG AUTH_PASSWORD_SIZE = 128;

constexpr CONST_STRPTR AUTHCACHE_FILE_NAME = "Authcache.1";

struct AuthCacheEntry {
    MinNode ace_Node;                             // in AuthCache_List, in the order of storing
    char ace_Scheme[AUTH_SCHEME_SIZE];            // lower case
    LONG ace_Port;
    char ace_Server[AUTH_SERVER_SIZE];            // host name
    char ace_Realm[AUTH_REALM_SIZE];
    char ace_Credentials[AUTH_CREDENTIALS_SIZE];  // Base64 of user ":" password
    char ace_User[AUTH_USER_SIZE];
    char ace_Password[AUTH_PASSWORD_SIZE];
    ULONG ace_Remember;                           // written to "Authcache.1" when set
};

extern SignalSemaphore AuthCache_Semaphore;
extern MinList AuthCache_List;

// What AuthCache_LoadFile found.
enum AuthCacheLoadResult : LONG {
    AUTHCACHE_LOAD_OK = 0,         // read whole (also an empty file)
    AUTHCACHE_LOAD_NO_FILE = 1,    // no file: nothing loaded
    AUTHCACHE_LOAD_DAMAGED = 2,    // the entries before the damage were loaded; the
                                   // file was kept aside (DamagedFile_KeepAside) and
                                   // reported (a line too long, a bad entry, no key)
    AUTHCACHE_LOAD_NO_MEMORY = 3,  // the entries before it were loaded
};

// Makes the list and lock ready (Auth_Init calls it); a later call keeps
// the entries and only forgets that a load ran. Before it, look-ups find
// nothing and stores store nothing. Main task.
void AuthCache_Init();

// Frees every entry, clearing the passwords (shut-down, tests); nothing
// before AuthCache_Init. Main task.
void AuthCache_Free();

// Takes entry off the cache and frees it, its password cleared (the
// password manager's removal); FALSE when it is not in the cache. Main
// task.
BOOL AuthCache_Remove(AuthCacheEntry *entry);

// Where the key file is (a dos name); "PROGDIR:Trevane.key" until set.
// Start-up sets it beside the settings file. Main task.
void AuthCache_SetKeyFile(CONST_STRPTR path);

// Told about every new entry (the password manager window's list), or NULL.
// Called in the main task with the lock held exclusively.
void AuthCache_SetAddedHook(void (*hook)(AuthCacheEntry *entry));

// Copies the credentials of the first entry for scheme, server, port and
// realm into output (AUTH_CREDENTIALS_SIZE bytes) and returns 1; 0 (output
// untouched) when there is none, for FTP always. Any task.
[[nodiscard]] LONG AuthCache_Lookup(CONST_STRPTR scheme, CONST_STRPTR server, LONG port, CONST_STRPTR realm,
                                    STRPTR output, BOOL ftp);

// Stores what the user answered: an entry with the same origin and realm
// gets the new user, password and credentials (its remember flag stays);
// otherwise a new entry is appended with the remember flag given (FTP
// entries never remembered) and the added hook is told. Texts longer than
// their fields are refused. Returns the entry, or NULL (nothing stored).
// Main task.
AuthCacheEntry *AuthCache_Store(CONST_STRPTR scheme, CONST_STRPTR server, LONG port, CONST_STRPTR realm,
                                CONST_STRPTR user, CONST_STRPTR password, BOOL remember, BOOL ftp);

// Loads "Authcache.1" of the cache drawer (AuthCache_LoadFile). Main task.
AuthCacheLoadResult AuthCache_Load();
// Appends the entries of the file at path (remember set); rewrites it
// protected when it held clear-text passwords and was read whole. A damaged
// file is kept aside as path + ".damaged" and told once. Allows saving from
// then on. Main task.
AuthCacheLoadResult AuthCache_LoadFile(CONST_STRPTR path);

// Writes "Authcache.1" of the cache drawer (AuthCache_SaveFile). Main task.
BOOL AuthCache_Save();
// Writes every remembered entry, in list order, to path; with none, the
// file is removed (removed passwords do not come back). Does nothing and
// returns TRUE before a load ran (a start that failed early keeps the
// user's file). FALSE when the key or the file could not be written (the
// old file then stays).
BOOL AuthCache_SaveFile(CONST_STRPTR path);
