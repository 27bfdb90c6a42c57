/*
 * Gathers credential requests for the same origin and realm under one question and answers them
 * together. AuthQuestion_Serve queues a request on an open question or has the window hook show a
 * new one; AuthQuestion_Answer builds the reply text, offers the login to the cache and replies to
 * the whole queue. An answered question has left g_open, but its memory stays until
 * AuthQuestion_Dispose, so the window can still hold it. The list and the hooks are shared without
 * a lock.
 */
#include "net/AuthQuestion.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Prefs.h"
#include "include/PrefIds.h"
#include "net/Base64.h"
#include "platform/base/Latin1.h"

namespace {

// Main task only.
MinList g_open = {reinterpret_cast<MinNode *>(&g_open.mlh_Tail), nullptr, reinterpret_cast<MinNode *>(&g_open)};
AuthWindowHooks g_hooks{};

CredentialRequest *request_of(Node *node) { return reinterpret_cast<CredentialRequest *>(node); }

// strncpy also fills the rest of the field with zeros, so no old bytes remain. NULL gives an empty
// field; size must be at least 1.
void copy_field(char *field, CONST_STRPTR text, ULONG size)
{
    strncpy(field, text ? text : "", size - 1);
    field[size - 1] = 0;
}

// A closing question matches nothing: a request that joined it would be cancelled without the user
// having seen it. aq_FTP holds 0 or 1, so cr_FTP is brought to that form before the two are
// compared.
bool same_question(const AuthQuestion *q, const CredentialRequest *r)
{
    return !q->aq_Closing && q->aq_Port == r->cr_Port && q->aq_FTP == (r->cr_FTP ? 1u : 0u) &&
           Stricmp(q->aq_Scheme, r->cr_Scheme) == 0 && Stricmp(q->aq_Server, r->cr_Server) == 0 &&
           Stricmp(q->aq_Realm, r->cr_Realm) == 0;
}

void free_question(AuthQuestion *question)
{
    free(question);
}

}  // namespace

void AuthQuestion_SetWindowHooks(const AuthWindowHooks *hooks) { g_hooks = hooks ? *hooks : AuthWindowHooks{}; }

AuthQuestion *AuthQuestion_First() { return reinterpret_cast<AuthQuestion *>(MinListFirst(&g_open)); }

AuthQuestion *AuthQuestion_Next(AuthQuestion *question)
{
    return reinterpret_cast<AuthQuestion *>(MinListNext(&question->aq_Node));
}

BOOL AuthQuestion_Serve(GUIRequest *header, APTR userData)
{
    // A shorter message lacks some of the fields, and the zero bytes written below could land past
    // its end.
    if (header->gr_Message.mn_Length < sizeof(CredentialRequest))
        return FALSE;
    auto *request = reinterpret_cast<CredentialRequest *>(header);
    // The asker's texts are read as texts only within their fields.
    request->cr_Scheme[AUTH_SCHEME_SIZE - 1] = 0;
    request->cr_Server[AUTH_SERVER_SIZE - 1] = 0;
    request->cr_Realm[AUTH_REALM_SIZE - 1] = 0;
    for (AuthQuestion *q = AuthQuestion_First(); q; q = AuthQuestion_Next(q)) {
        if (same_question(q, request)) {
            // With TRUE the request stays linked here until AuthQuestion_Answer or
            // AuthQuestion_RejectAbandoned replies it.
            AddTail(&q->aq_Requests, &request->cr_Header.gr_Message.mn_Node);
            return TRUE;
        }
    }
    if (!g_hooks.open)
        return FALSE;
    auto *question = static_cast<AuthQuestion *>(calloc(1, sizeof(AuthQuestion)));
    if (!question)
        return FALSE;
    copy_field(question->aq_Scheme, request->cr_Scheme, AUTH_SCHEME_SIZE);
    copy_field(question->aq_Server, request->cr_Server, AUTH_SERVER_SIZE);
    copy_field(question->aq_Realm, request->cr_Realm, AUTH_REALM_SIZE);
    question->aq_Port = request->cr_Port;
    // Requests that join later do not change this count.
    question->aq_RetryCount = request->cr_RetryCount;
    question->aq_FTP = request->cr_FTP ? 1 : 0;
    NewList(&question->aq_Requests);
    AddTail(&question->aq_Requests, &request->cr_Header.gr_Message.mn_Node);
    // Listed before the hook runs, so AuthQuestion_First and AuthQuestion_Next already reach the
    // question from inside it.
    AddTailMinList(&g_open, &question->aq_Node);
    if (!g_hooks.open(question, g_hooks.userData)) {
        // The port replies the request itself.
        RemoveMinNode(&question->aq_Node);
        free_question(question);
        return FALSE;
    }
    return TRUE;
}

void AuthQuestion_RejectAbandoned(APTR userData)
{
    AuthQuestion *next = nullptr;
    for (AuthQuestion *q = AuthQuestion_First(); q; q = next) {
        // Fetched beforehand, because answering q takes it off the list.
        next = AuthQuestion_Next(q);
        Node *nextNode = nullptr;
        for (Node *node = ListFirst(&q->aq_Requests); node; node = nextNode) {
            nextNode = ListNext(node);
            if (GUIRequest_HasGivenUp(&request_of(node)->cr_Header)) {
                Remove(node);
                GUIRequest_Reply(&request_of(node)->cr_Header);  // only drops it
            }
        }
        if (!IsListEmpty(&q->aq_Requests) || q->aq_Closing)
            continue;
        // Also keeps later passes from calling the close hook again while the window has not
        // answered yet.
        q->aq_Closing = 1;
        if (g_hooks.close)
            g_hooks.close(q, g_hooks.userData);
        else
            AuthQuestion_Answer(q, FALSE, nullptr, nullptr, FALSE);
    }
}

void AuthQuestion_Answer(AuthQuestion *question, BOOL ok, CONST_STRPTR user, CONST_STRPTR password, BOOL remember)
{
    if (!question || question->aq_Answered)
        return;
    // Set first, so that a repeated call, such as the one from AuthQuestion_Dispose, stops at the
    // test above and does not unlink the node twice.
    question->aq_Answered = 1;
    RemoveMinNode(&question->aq_Node);
    char cutUser[AUTH_USER_SIZE];
    char cutPassword[AUTH_PASSWORD_SIZE];
    char answer[AUTH_CREDENTIALS_SIZE] = "";
    copy_field(cutUser, question->aq_FTP ? "" : user, AUTH_USER_SIZE);
    copy_field(cutPassword, password, AUTH_PASSWORD_SIZE);
    if (ok) {
        if (question->aq_FTP) {
            copy_field(answer, cutPassword, AUTH_CREDENTIALS_SIZE);
        } else {
            std::string plain = std::string(cutUser) + ":" + cutPassword;
            // The longest case fits: 127 + 1 + 127 = 255 bytes give 340 characters and a zero
            // byte, within the 344 of answer.
            Base64_Encode(plain.c_str(), answer);
            explicit_bzero(plain.data(), plain.size());
            (void)Prefs_SetInt(PREF_GENERAL_REMEMBERPASSWORD, remember ? 1 : 0);
        }
        // A failed entry keeps the answer but caches nothing.
        (void)AuthCache_Store(question->aq_Scheme, question->aq_Server, question->aq_Port, question->aq_Realm,
                              cutUser, cutPassword, remember, question->aq_FTP);
    }
    // Each request is unlinked before its reply, since the reply hands the message back and its
    // node must no longer be used here.
    while (Node *node = RemHead(&question->aq_Requests)) {
        CredentialRequest *request = request_of(node);
        if (!GUIRequest_HasGivenUp(&request->cr_Header)) {
            request->cr_Result = ok ? 1 : 0;
            if (ok)
                memcpy(request->cr_Answer, answer, AUTH_CREDENTIALS_SIZE);
        }
        GUIRequest_Reply(&request->cr_Header);
    }
    // Unlike a memset of buffers about to go out of scope, explicit_bzero is not optimised away.
    explicit_bzero(answer, sizeof answer);
    explicit_bzero(cutPassword, sizeof cutPassword);
}

void AuthQuestion_Dispose(AuthQuestion *question)
{
    if (!question)
        return;
    // Replies go out before the memory holding the request list is freed.
    AuthQuestion_Answer(question, FALSE, nullptr, nullptr, FALSE);
    free_question(question);
}

void AuthQuestion_CancelAll()
{
    // The loop ends because each answer unlinks the first question.
    while (AuthQuestion *q = AuthQuestion_First())
        AuthQuestion_Answer(q, FALSE, nullptr, nullptr, FALSE);
}
