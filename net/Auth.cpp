/*
 * Finds a login for a server or proxy by trying the URL's own user and password, then the
 * credential cache, then a question to the user. The question travels as a CredentialRequest
 * through the GUI request port. Auth_Ask and Auth_Collect split posting it from fetching the
 * answer, while Auth_GetCredentials does both and waits in between. Auth_Init has to succeed
 * before questions can be posted.
 */
#include "net/Auth.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "net/AuthQuestion.h"
#include "net/Base64.h"
#include "platform/exec/Signal.h"

namespace {

// Credentials from a URL are cut to this many characters each.
constexpr int kURLFieldMax = 63;

bool fits(CONST_STRPTR text, ULONG size) { return text && strlen(text) < size; }

}  // namespace

// The port comes first, so that its failure leaves nothing else set up; the handler comes last, so
// that no question is served before the cache is ready.
BOOL Auth_Init()
{
    if (!GUIRequest_Init())
        return FALSE;
    AuthCache_Init();
    GUIRequestHandler handler{AuthQuestion_Serve, AuthQuestion_RejectAbandoned, nullptr};
    GUIRequest_SetHandler(GUIREQUEST_CREDENTIALS, &handler);
    return TRUE;
}

// Open questions are cancelled while the port and its handler still exist.
void Auth_Cleanup()
{
    AuthQuestion_CancelAll();
    GUIRequest_SetHandler(GUIREQUEST_CREDENTIALS, nullptr);
    GUIRequest_Cleanup();
    AuthCache_Free();
}

BOOL Auth_FindCredentials(const URLParts *urlParts, CONST_STRPTR scheme, CONST_STRPTR server, LONG port,
                          CONST_STRPTR realm, ULONG retryCount, STRPTR output, BOOL ftp)
{
    // On a retry the login found here has already been tried, so the caller has to ask the user.
    if (retryCount != 0 || !output)
        return FALSE;
    // Both parts must be present: a URL with a user but a null password falls through to the
    // cache.
    if (urlParts && urlParts->user && urlParts->password) {
        if (ftp) {
            snprintf(output, AUTH_CREDENTIALS_SIZE, "%.*s", kURLFieldMax, urlParts->password);
            return TRUE;
        }
        // Room for both cut fields, the colon and the final zero: 63 + 1 + 63 + 1 = 128.
        char plain[2 * kURLFieldMax + 2];
        snprintf(plain, sizeof plain, "%.*s:%.*s", kURLFieldMax, urlParts->user, kURLFieldMax, urlParts->password);
        Base64_Encode(plain, output);
        explicit_bzero(plain, sizeof plain);
        return TRUE;
    }
    return AuthCache_Lookup(scheme, server, port, realm, output, ftp) ? TRUE : FALSE;
}

CredentialRequest *Auth_Ask(CONST_STRPTR scheme, CONST_STRPTR server, LONG port, CONST_STRPTR realm,
                            ULONG retryCount, BOOL ftp, Task *wakeTask, ULONG wakeSignals)
{
    // The strcpy calls below rely on this test, which also turns away null texts.
    if (!fits(scheme, AUTH_SCHEME_SIZE) || !fits(server, AUTH_SERVER_SIZE) || !fits(realm, AUTH_REALM_SIZE))
        return nullptr;
    auto *request = reinterpret_cast<CredentialRequest *>(
        GUIRequest_New(GUIREQUEST_CREDENTIALS, sizeof(CredentialRequest)));
    if (!request)
        return nullptr;
    strcpy(request->cr_Scheme, scheme);
    strcpy(request->cr_Server, server);
    strcpy(request->cr_Realm, realm);
    request->cr_Port = port;
    request->cr_RetryCount = retryCount;
    request->cr_FTP = ftp ? 1 : 0;
    if (!GUIRequest_Post(&request->cr_Header, wakeTask, wakeSignals)) {
        GUIRequest_Release(&request->cr_Header);
        return nullptr;
    }
    return request;
}

// *ok is written only when the question was answered, so a caller that ignores the state must
// preset it.
LONG Auth_Collect(CredentialRequest *request, STRPTR output, BOOL *ok)
{
    LONG state = GUIRequest_Poll(&request->cr_Header);
    if (state != GUIREQUEST_ANSWERED)
        return state;
    BOOL given = request->cr_Result == 1 ? TRUE : FALSE;
    // Copies the full field whatever the answer's length, so output must have
    // AUTH_CREDENTIALS_SIZE bytes.
    if (given && output)
        memcpy(output, request->cr_Answer, AUTH_CREDENTIALS_SIZE);
    if (ok)
        *ok = given;
    return state;
}

BOOL Auth_GetCredentials(const URLParts *urlParts, CONST_STRPTR scheme, CONST_STRPTR server, LONG port,
                         CONST_STRPTR realm, ULONG retryCount, STRPTR output, BOOL ftp)
{
    if (Auth_FindCredentials(urlParts, scheme, server, port, realm, retryCount, output, ftp))
        return TRUE;
    if (!fits(scheme, AUTH_SCHEME_SIZE) || !fits(server, AUTH_SERVER_SIZE) || !fits(realm, AUTH_REALM_SIZE))
        return FALSE;
    auto *request = reinterpret_cast<CredentialRequest *>(
        GUIRequest_New(GUIREQUEST_CREDENTIALS, sizeof(CredentialRequest)));
    if (!request)
        return FALSE;
    strcpy(request->cr_Scheme, scheme);
    strcpy(request->cr_Server, server);
    strcpy(request->cr_Realm, realm);
    request->cr_Port = port;
    request->cr_RetryCount = retryCount;
    request->cr_FTP = ftp ? 1 : 0;
    BOOL ok = FALSE;
    // Once given up the answer fields are the main task's until it lets go.
    if (GUIRequest_Ask(&request->cr_Header, SIGBREAKF_CTRL_C))
        (void)Auth_Collect(request, output, &ok);
    // Drops this task's reference in both cases, answered or given up with Ctrl-C; ok is still
    // FALSE in the second.
    GUIRequest_Release(&request->cr_Header);
    return ok;
}
