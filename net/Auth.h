#pragma once
// Credentials for servers and proxies: Basic credentials from the URL, the
// credential cache (net/AuthCache.h) or the user. Asking the user goes
// through the GUI request port (net/GUIRequest.h) as a CredentialRequest;
// the password question itself is net/AuthQuestion.h.
//
// Threads: Auth_Init and Auth_Cleanup in the main task. Auth_GetCredentials
// blocks until the user answered and is for tasks that may block (an FTP
// login); the network server uses the asynchronous pair Auth_Ask /
// Auth_Collect, so that it never waits for the user, least of all while
// holding the connection-list lock.

#include "net/AuthCache.h"
#include "net/GUIRequest.h"
#include "net/URLParts.h"
#include "platform/base/Types.h"

// The realm of proxy logins.
constexpr CONST_STRPTR AUTH_PROXY_REALM = "Proxy-Login";

// A question for credentials (GUIREQUEST_CREDENTIALS), zero-filled when
// made. The asker fills the question fields; the answer fields are valid
// once GUIRequest_Poll says GUIREQUEST_ANSWERED.
struct CredentialRequest {
    GUIRequest cr_Header;
    char cr_Scheme[AUTH_SCHEME_SIZE];  // of the server asked for ("http", "https", "ftp")
    LONG cr_Port;
    char cr_Realm[AUTH_REALM_SIZE];    // the server's realm, AUTH_PROXY_REALM, or for FTP
                                       // FTP-Login, a blank and the user name in double quotes
    char cr_Server[AUTH_SERVER_SIZE];  // host name
    char cr_Answer[AUTH_CREDENTIALS_SIZE];  // Base64 credentials, or for FTP the password
    ULONG cr_RetryCount;               // tries already made for this connection (0 first)
    ULONG cr_Result;                   // 1 when cr_Answer holds credentials
    ULONG cr_FTP;                      // an FTP login: only a password, nothing cached for reuse
};

// Creates the GUI request port, the credential cache and registers the
// password question with the port. FALSE when the port cannot be made
// (start-up stops). Main task.
[[nodiscard]] BOOL Auth_Init();

// Closes the open questions (answered "cancel"), frees the cache and
// deletes the port. Safe without a successful Auth_Init. Main task.
void Auth_Cleanup();

// Credentials found without asking (retry count 0 only): the URL's user and
// password (each cut to 63 characters) as Base64 of "user:password", or
// for FTP the URL's password itself; else the cache's entry for scheme,
// server, port and realm. TRUE with the answer in output
// (AUTH_CREDENTIALS_SIZE bytes). urlParts may be NULL. Any task.
[[nodiscard]] BOOL Auth_FindCredentials(const URLParts *urlParts, CONST_STRPTR scheme, CONST_STRPTR server,
                                        LONG port, CONST_STRPTR realm, ULONG retryCount, STRPTR output, BOOL ftp);

// Posts a question to the user (asynchronous form). A proxy login asks
// with scheme "http", the proxy's host and port and AUTH_PROXY_REALM. wakeTask gets
// wakeSignals when it is answered. Returns the request (the caller's
// reference: collect it with Auth_Collect or give up with
// GUIRequest_GiveUp, then GUIRequest_Release), or NULL when it could not be
// posted (no port, no memory, texts too long). Any task.
[[nodiscard]] CredentialRequest *Auth_Ask(CONST_STRPTR scheme, CONST_STRPTR server, LONG port, CONST_STRPTR realm,
                                          ULONG retryCount, BOOL ftp, Task *wakeTask, ULONG wakeSignals);

// The answer of a question: GUIREQUEST_PENDING while the user has not
// answered; GUIREQUEST_ANSWERED with *ok TRUE and the answer in output
// when credentials were given (*ok FALSE for "cancel"); GUIREQUEST_DROPPED
// when it was given up. Any task.
[[nodiscard]] LONG Auth_Collect(CredentialRequest *request, STRPTR output, BOOL *ok);

// The blocking form: Auth_FindCredentials, else asks and waits for the
// answer or Ctrl-C (which gives up). TRUE with the answer in output. Never
// call it holding a lock the main task may wait for. Any task but the main
// task.
[[nodiscard]] BOOL Auth_GetCredentials(const URLParts *urlParts, CONST_STRPTR scheme, CONST_STRPTR server,
                                       LONG port, CONST_STRPTR realm, ULONG retryCount, STRPTR output, BOOL ftp);
