#pragma once
// The password question on the main task's side: the open questions, one
// per origin and realm, each holding every credential request that waits
// for it, and what an answer does (the cache entry, the setting, the
// replies). The window that shows a question (AuthWindowClass, built on the
// toolkit) registers its hooks here; without them every question is
// answered at once with "no credentials".
//
// The window's part: `open` makes and opens a window for the question
// (server, realm, the failure line when the retry count is not 0, only the
// password field for FTP; texts from the server shown literally) and keeps
// the question; OK or Cancel call AuthQuestion_Answer; when the window is
// disposed it calls AuthQuestion_Dispose. `close` asks the window to answer
// "cancel" (through the application, as its Cancel button would).
//
// Threads: main task only.

#include "net/Auth.h"
#include "platform/base/List.h"
#include "platform/base/Types.h"

struct AuthQuestion {
    MinNode aq_Node;                     // in the list of open questions
    char aq_Scheme[AUTH_SCHEME_SIZE];
    LONG aq_Port;
    char aq_Server[AUTH_SERVER_SIZE];
    char aq_Realm[AUTH_REALM_SIZE];
    ULONG aq_RetryCount;                 // of the first request
    ULONG aq_FTP;
    List aq_Requests;                    // the waiting requests (their message nodes), first first
    ULONG aq_Answered;                   // set once answered: replies went out
    ULONG aq_Closing;                    // a "cancel" was asked for: no more requests join
    APTR aq_Window;                      // the window's own
};

struct AuthWindowHooks {
    BOOL (*open)(AuthQuestion *question, APTR userData);
    void (*close)(AuthQuestion *question, APTR userData);
    APTR userData;
};

// Sets the window hooks (a copy), or with NULL removes them.
void AuthQuestion_SetWindowHooks(const AuthWindowHooks *hooks);

// The GUI request handler of kind GUIREQUEST_CREDENTIALS: joins the open
// question of the same origin, realm and FTP flag, or opens a new one.
// FALSE when no window could be made (the port replies with result 0).
BOOL AuthQuestion_Serve(GUIRequest *request, APTR userData);

// After each serve: drops the requests whose askers gave up; a question
// left without requests is closed (the `close` hook, or answered "cancel"
// at once without one).
void AuthQuestion_RejectAbandoned(APTR userData);

// The answer (the window's OK or Cancel). OK: for FTP the answer is the
// password itself, otherwise Base64 of "user:password"; the remember state
// goes to PREF_GENERAL_REMEMBERPASSWORD (not for FTP) and the cache gets
// the credentials (AuthCache_Store; texts past 127 characters are cut, as
// the fields would). Then every waiting request whose asker did not give
// up is replied (result 1 for OK, 0 for Cancel). The question leaves the
// list of open questions; its record stays until AuthQuestion_Dispose. A
// second answer does nothing.
void AuthQuestion_Answer(AuthQuestion *question, BOOL ok, CONST_STRPTR user, CONST_STRPTR password, BOOL remember);

// Frees the question (answered "cancel" first when it was not answered).
// NULL is ignored.
void AuthQuestion_Dispose(AuthQuestion *question);

// Answers every open question "cancel" (shut-down); the windows still
// dispose of their questions.
void AuthQuestion_CancelAll();

// The first open question, and the one after (tests, the window list).
[[nodiscard]] AuthQuestion *AuthQuestion_First();
[[nodiscard]] AuthQuestion *AuthQuestion_Next(AuthQuestion *question);
