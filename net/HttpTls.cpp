// The secure link of https transfers: the TLS context, the handshake as a
// state of the connection, and the certificate question to the user.

#include <cstdio>
#include <mutex>

#include "core/CatalogStrings.h"
#include "include/CatalogIds.h"
#include "net/AboutPages.h"
#include "net/CertificateRequest.h"
#include "net/ConnConnect.h"
#include "net/GUIRequest.h"
#include "net/Http.h"
#include "platform/bsdsocket/Socket.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"
#include "platform/tls/TlsCertificate.h"
#include "platform/tls/TlsConnection.h"
#include "platform/tls/TlsContext.h"
#include "platform/tls/TlsExceptionList.h"

namespace {

// Runs the TLS handshake of a connection in resumable steps, around one context shared by all
// connections. Http_SendRequest calls Http_SecureStep before it builds the request and returns
// when the answer is FALSE, so the step must be called again until nc_TlsPhase is HTTP_TLS_READY.
// A certificate that fails verification moves the phase to HTTP_TLS_QUESTION; an accepting answer
// adds an exception to the context and the handshake resumes on the same nc_Tls. The context is
// created on first use or supplied through Http_SetTlsContext, and the lock guards both its
// pointer and its ownership flag.
std::mutex g_contextLock;
TlsContext *g_context = nullptr;
// True only for a context that Http_TlsContext created. One handed in through Http_SetTlsContext
// stays its caller's and is never deleted here.
bool g_contextOwned = false;

void handshake_failed(NetConnection *conn, CONST_STRPTR reason)
{
    // A long reason is cut to CONN_TEXT_MAX characters; a null or empty one leaves just the
    // catalog message.
    char text[CONN_TEXT_MAX + 1];
    if (reason && *reason)
        std::snprintf(text, sizeof text, "%s: %s", CatalogStrings[MSG_SSL_HANDSHAKE_FAILED], reason);
    else
        std::snprintf(text, sizeof text, "%s", CatalogStrings[MSG_SSL_HANDSHAKE_FAILED]);
    Http_Fail(conn, text);
}

CONST_STRPTR host_of(const NetConnection *conn)
{
    return conn->nc_Parts.host ? conn->nc_Parts.host : "";
}

UWORD port_of(const NetConnection *conn)
{
    // Port 0 means none was given, so 443 stands in, as in the CONNECT request.
    return UWORD(conn->nc_Parts.port ? conn->nc_Parts.port : 443);
}

// The certificate the layer could not verify goes to the user; the
// connection waits for the answer as a state of its own.
bool ask_user(NetConnection *conn)
{
    TlsCertificateInfo info;
    std::string text;
    if (Tls_GetPeerCertificate(conn->nc_Tls, info))
        text = Tls_CertificateText(info);
    else
        text = Tls_VerifyErrorText(Tls_GetVerifyError(conn->nc_Tls));
    CertificateRequest *request = CertificateRequest_New(host_of(conn), text.c_str());
    if (!request)
        return false;
    if (!GUIRequest_Post(&request->crq_Header, FindTask(nullptr), SIGBREAKF_CTRL_D)) {
        // nc_Question is not set yet, so a request that could not be posted has to be released
        // here.
        GUIRequest_Release(&request->crq_Header);
        return false;
    }
    conn->nc_Question = &request->crq_Header;
    conn->nc_TlsPhase = HTTP_TLS_QUESTION;
    // Progress now depends on the user and not on the socket, so neither direction is waited for.
    conn->nc_Interest &= ~(CONN_CONTROL_READ | CONN_CONTROL_WRITE);
    return true;
}

// The user's answer: TRUE when the certificate is let through (as an
// exception for this host, port and certificate).
bool collect_answer(NetConnection *conn, bool *pending)
{
    *pending = false;
    LONG state = GUIRequest_Poll(conn->nc_Question);
    if (state == GUIREQUEST_PENDING) {
        *pending = true;
        return false;
    }
    auto *request = reinterpret_cast<CertificateRequest *>(conn->nc_Question);
    // crq_Answer is read only in the answered state, and before the release below; any other
    // finished state counts as a rejection.
    LONG answer = state == GUIREQUEST_ANSWERED ? request->crq_Answer : CERTIFICATE_ANSWER_REJECT;
    GUIRequest_Release(conn->nc_Question);
    conn->nc_Question = nullptr;
    if (answer != CERTIFICATE_ANSWER_ONCE && answer != CERTIFICATE_ANSWER_SAVE)
        return false;
    TlsCertificateInfo info;
    if (!Tls_GetPeerCertificate(conn->nc_Tls, info))
        return false;
    // Host and port come from the same helpers that Tls_Open was given, so the exception names the
    // same endpoint as the connection.
    return Tls_AddException(Http_TlsContext(), host_of(conn), port_of(conn), info.fingerprint.c_str());
}

}  // namespace

TlsContext *Http_TlsContext()
{
    std::lock_guard<std::mutex> hold(g_contextLock);
    if (!g_context) {
        g_context = Tls_CreateContext(nullptr);
        // A failed creation leaves the pointer null and unowned, so the next call tries again.
        g_contextOwned = g_context != nullptr;
        AboutPages_SetTlsContext(g_context);
    }
    return g_context;
}

void Http_SetTlsContext(TlsContext *context)
{
    std::lock_guard<std::mutex> hold(g_contextLock);
    if (g_contextOwned)
        Tls_DeleteContext(g_context);
    g_context = context;
    g_contextOwned = false;
    AboutPages_SetTlsContext(context);
}

void Http_Cleanup()
{
    std::lock_guard<std::mutex> hold(g_contextLock);
    // The about pages lose their pointer before the context is deleted, so they are not left
    // holding a dead one.
    AboutPages_SetTlsContext(nullptr);
    if (g_contextOwned)
        Tls_DeleteContext(g_context);
    g_context = nullptr;
    g_contextOwned = false;
}

// TRUE means the link is ready for the request. FALSE means either still waiting or already
// failed, with the failure recorded on the connection, so the caller just returns.
BOOL Http_SecureStep(NetConnection *conn)
{
    if (conn->nc_TlsPhase == HTTP_TLS_READY && conn->nc_Tls)
        return TRUE;
    if (conn->nc_TlsPhase == HTTP_TLS_NONE) {
        TlsContext *context = Http_TlsContext();
        if (!context) {
            conn->nc_SubState = HTTP_NO_TLS;
            return FALSE;
        }
        // The socket stays non-blocking: the handshake runs with the wait.
        (void)Net_SetNonBlocking(conn->nc_ControlSocket, TRUE);
        conn->nc_Tls = Tls_Open(context, int(conn->nc_ControlSocket), host_of(conn), port_of(conn));
        if (!conn->nc_Tls) {
            handshake_failed(conn, nullptr);
            return FALSE;
        }
        Transfer_SetStatus(Conn_Transfer(conn), CatalogStrings[MSG_NEGOTIATING_SSL_ENCRYPTION_WITH]);
        conn->nc_TlsPhase = HTTP_TLS_HANDSHAKE;
    }
    if (conn->nc_TlsPhase == HTTP_TLS_QUESTION) {
        bool pending = false;
        if (!collect_answer(conn, &pending)) {
            if (!pending)
                handshake_failed(conn, Tls_VerifyErrorText(Tls_GetVerifyError(conn->nc_Tls)));
            return FALSE;
        }
        // The exception is in place, so control falls through and the handshake is tried again in
        // this same call.
        conn->nc_TlsPhase = HTTP_TLS_HANDSHAKE;
    }
    // Readiness noted earlier is dropped before the handshake uses the socket; a further step
    // needs a fresh report.
    conn->nc_Ready &= ~(CONN_CONTROL_READ | CONN_CONTROL_WRITE);
    switch (Tls_Handshake(conn->nc_Tls)) {
    case TLS_OK:
        conn->nc_TlsPhase = HTTP_TLS_READY;
        conn->nc_Interest &= ~(CONN_CONTROL_READ | CONN_CONTROL_WRITE);
        Transfer_StatusPrintf(Conn_Transfer(conn), CatalogStrings[MSG_SECURE_CONNECTION_ESTABLISHED_SENDING_484],
                              Tls_GetProtocol(conn->nc_Tls));
        return TRUE;
    case TLS_WANT_READ:
        // Only the direction the handshake asked for stays set. Keeping write interest while
        // waiting to read would wake the loop at once, since an idle socket is usually writable.
        conn->nc_Interest = (conn->nc_Interest & ~CONN_CONTROL_WRITE) | CONN_CONTROL_READ;
        return FALSE;
    case TLS_WANT_WRITE:
        conn->nc_Interest = (conn->nc_Interest & ~CONN_CONTROL_READ) | CONN_CONTROL_WRITE;
        return FALSE;
    case TLS_VERIFY_FAILED:
        // No answer, or a question that cannot be shown, rejects.
        if (!ask_user(conn))
            handshake_failed(conn, Tls_VerifyErrorText(Tls_GetVerifyError(conn->nc_Tls)));
        return FALSE;
    default:
        handshake_failed(conn, Tls_GetErrorText(conn->nc_Tls));
        return FALSE;
    }
}

LONG Http_RecvRaw(NetConnection *conn, APTR buffer, LONG length)
{
    return Conn_Recv(conn, buffer, length);
}

ULONG Http_TlsPending(const NetConnection *conn)
{
    // A connection without a TLS object has no such layer to hold data back, so it reports 0.
    return conn->nc_Tls ? Tls_Pending(conn->nc_Tls) : 0;
}
