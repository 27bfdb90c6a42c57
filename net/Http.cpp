// The HTTP client: opening a transfer, the step that
// runs the sub-states, and the endings every sub-state shares.

#include "net/Http.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/CatalogStrings.h"
#include "core/Time.h"
#include "include/CatalogIds.h"
#include "net/ConnConnect.h"
#include "net/NetServer.h"
#include "net/NetShared.h"
#include "platform/base/Latin1.h"
#include "platform/bsdsocket/HostLookup.h"
#include "platform/bsdsocket/Socket.h"
#include "platform/dos/File.h"
#include "platform/exec/Pool.h"

namespace {

// Proxy logins hold for the whole session, for every transfer.
std::mutex g_proxyLock;
std::string g_proxyCredentials;
ULONG g_proxyLogins = 0;

}  // namespace

std::string Http_ProxyCredentials()
{
    std::lock_guard<std::mutex> hold(g_proxyLock);
    return g_proxyCredentials;
}

ULONG Http_ProxyLogins()
{
    std::lock_guard<std::mutex> hold(g_proxyLock);
    return g_proxyLogins;
}

void Http_SetProxyCredentials(CONST_STRPTR base64)
{
    std::lock_guard<std::mutex> hold(g_proxyLock);
    g_proxyCredentials = base64 ? base64 : "";
    g_proxyLogins++;
}

void Http_ClearProxyCredentials()
{
    std::lock_guard<std::mutex> hold(g_proxyLock);
    g_proxyCredentials.clear();
    g_proxyLogins = 0;
}

void Http_Init()
{
    // The User-Agent text is built at the first request, when the settings
    // are in place, and again whenever the identity setting changes.
    NetServer_SetProtocolMachine(PROTO_HTTP, Http_Step);
}

namespace {

void open_common(NetConnection *conn, CONST_STRPTR proxyHost, LONG proxyPort)
{
    conn->nc_Protocol = PROTO_HTTP;
    conn->nc_SubState = HTTP_SEND;
    Transfer_NotifyStart(Conn_Transfer(conn));
    if (proxyHost) {
        conn->nc_ViaProxy = true;
        Conn_Lookup(conn, proxyHost, proxyPort);
        return;
    }
    Conn_Lookup(conn, conn->nc_Parts.host ? conn->nc_Parts.host : "undefined", conn->nc_Parts.port);
}

}  // namespace

void Http_Open(NetConnection *conn, CONST_STRPTR proxyHost, LONG proxyPort)
{
    open_common(conn, proxyHost, proxyPort);
}

void Http_OpenSecure(NetConnection *conn, CONST_STRPTR proxyHost, LONG proxyPort)
{
    // Through a proxy the first answer is the tunnel's.
    conn->nc_Secure = proxyHost ? SECURE_TUNNEL : SECURE_TLS;
    open_common(conn, proxyHost, proxyPort);
}

BOOL Http_StartLines(NetConnection *conn)
{
    if (!conn->nc_Pool && !(conn->nc_Pool = CreatePool(0, 2048, 1024)))
        return FALSE;
    LineBuffer &lines = conn->nc_Lines;
    lines.lb_Pool = conn->nc_Pool;
    lines.lb_ControlSocket = conn->nc_ControlSocket;
    lines.lb_Interest = &conn->nc_Interest;
    lines.lb_Ready = &conn->nc_Ready;
    if (conn->nc_Tls) {
        lines.lb_UserData = conn;
        lines.lb_Read = [](APTR data, LONG, UBYTE *buffer, LONG length) -> LONG {
            return Http_RecvRaw(static_cast<NetConnection *>(data), buffer, length);
        };
        lines.lb_Pending = [](APTR data, LONG) -> LONG {
            return LONG(Http_TlsPending(static_cast<NetConnection *>(data)));
        };
    } else {
        lines.lb_UserData = nullptr;
        lines.lb_Read = nullptr;
        lines.lb_Pending = nullptr;
    }
    return LineBuffer_Init(&lines) ? TRUE : FALSE;
}

void Http_Fail(NetConnection *conn, CONST_STRPTR text)
{
    Conn_MarkFailed(conn, text);
    Conn_CloseSockets(conn);
    Conn_Fail(conn);
}

void Http_ProtocolError(NetConnection *conn, CONST_STRPTR text)
{
    conn->nc_Error = EPROTO;
    Http_Fail(conn, text);
}

void Http_LinkBroken(NetConnection *conn, LONG error)
{
    Conn_SocketError(conn, CatalogStrings[MSG_LINK_BROKEN], error ? error : ECONNRESET);
    conn->nc_NotCacheable = true;
    conn->nc_ReportNow = true;
    Conn_CloseSockets(conn);
    conn->nc_State = CONN_FAILED;
}

BOOL Http_Reconnect(NetConnection *conn)
{
    if (conn->nc_Reconnects >= HTTP_RECONNECT_MAX)
        return FALSE;
    conn->nc_Reconnects++;
    Http_Restart(conn);
    return TRUE;
}

void Http_Restart(NetConnection *conn)
{
    Conn_CloseSockets(conn);
    conn->nc_Reused = false;
    conn->nc_Headers.clear();
    conn->nc_Chunked = false;
    conn->nc_SubState = HTTP_SEND;
    conn->nc_State = CONN_CONNECT;
    // A new link to the proxy is a new tunnel: CONNECT and its answer first.
    if (conn->nc_Secure && conn->nc_ViaProxy)
        conn->nc_Secure = SECURE_TUNNEL;
}

namespace {

// The link may go back to the pool once nothing more of this answer is
// to come on it (any byte more would be read as the next answer's).
bool may_park(const NetConnection *conn, ULONG held)
{
    return conn->nc_ServerKeeps && !conn->nc_Tls && conn->nc_ControlSocket >= 0 && conn->nc_Lines.lb_Fill == held &&
           conn->nc_Host && conn->nc_Host->dh_AddressCount;
}

void park(NetConnection *conn)
{
    LineBuffer_Stop(&conn->nc_Lines);
    Transfer_SetLamp(Conn_Transfer(conn), TRANSFER_LAMP_PARKED);
    KeepAlive_Park(conn, HostLookup_ToIPv4(conn->nc_Host->dh_Addresses[0]), conn->nc_HostName.c_str(), conn->nc_Port,
                   PROTO_HTTP, nullptr);
}

}  // namespace

void Http_ParkWhenBodyHeld(NetConnection *conn)
{
    LONG expected = conn->nc_Expected.load();
    if (conn->nc_Chunked || expected < 0 || conn->nc_RangeOffset != 0 || conn->nc_RangeState == RANGE_REQUESTED ||
        conn->nc_Tls || conn->nc_ControlSocket < 0)
        return;
    // A small body that a server sent behind its header in a write of its
    // own is mostly there by now: taken at once (never a byte past it).
    LineBuffer &lines = conn->nc_Lines;
    if (lines.lb_Buffer && ULONG(expected) > lines.lb_Fill && ULONG(expected) < lines.lb_Size - 1) {
        LONG got = bsdsocket::recv(conn->nc_ControlSocket, lines.lb_Buffer + lines.lb_Fill,
                                   LONG(ULONG(expected) - lines.lb_Fill), MSG_DONTWAIT);
        if (got > 0) {
            lines.lb_Fill += ULONG(got);
            lines.lb_Buffer[lines.lb_Fill] = 0;
        }
    }
    if (!may_park(conn, ULONG(expected)))
        return;
    // Closing the socket clears the sub-state; the body stays in the line buffer.
    LONG subState = conn->nc_SubState;
    park(conn);
    conn->nc_SubState = subState;
}

void Http_Complete(NetConnection *conn)
{
    if (may_park(conn, 0))
        park(conn);
    else
        Conn_CloseSockets(conn);
    conn->nc_State = CONN_DONE;
    conn->nc_ReportNow = true;
    Transfer_NotifyEnd(Conn_Transfer(conn));
    // Save files are closed and commented by the server's completion step.
    if (!conn->nc_NotCacheable && conn->nc_KeepInMemory && !conn->nc_PostBody)
        Conn_StoreInDiskCache(conn);
}

void Http_Step(NetConnection *conn)
{
    // Every sub-state reads at most one line or one piece per round; the
    // bound keeps one connection from holding the pass.
    for (int round = 0; round < 256; round++) {
        LONG state = conn->nc_State;
        LONG sub = conn->nc_SubState;
        if (state != CONN_PROTOCOL && state != CONN_DATA)
            return;
        if (sub == HTTP_NO_TLS) {
            Http_Fail(conn, CatalogStrings[MSG_UNABLE_TO_LOCATE_TREVANE]);
            return;
        }
        if (sub == HTTP_SEND) {
            Http_SendRequest(conn);
        } else if (sub == HTTP_INTERPRET) {
            Http_InterpretHeader(conn);
        } else if (sub == HTTP_START_BODY) {
            Http_StartBody(conn);
        } else if (sub == HTTP_BODY) {
            Http_ReadBody(conn);
        } else if (conn->nc_Lines.lb_Mode != LINEBUFFER_OFF) {
            // Decrypted bytes waiting in the TLS link count as readable.
            if (Http_TlsPending(conn) > 0)
                conn->nc_Ready |= CONN_CONTROL_READ;
            STRPTR line = LineBuffer_ReadLine(&conn->nc_Lines);
            if (!line && conn->nc_Lines.lb_State == LINEBUFFER_MORE)
                return;  // wait for the socket
            switch (sub) {
            case HTTP_STATUS: Http_ReadStatusLine(conn, line); break;
            case HTTP_HEADER: Http_ReadHeaderLine(conn, line); break;
            default: Http_ReadChunkLine(conn, line); break;
            }
        } else {
            return;
        }
        if (conn->nc_State == state && conn->nc_SubState == sub && sub != HTTP_STATUS && sub != HTTP_HEADER &&
            sub != HTTP_CHUNK_SIZE && sub != HTTP_CHUNK_END && sub != HTTP_TRAILER)
            return;  // nothing moved: wait
    }
}

namespace {

bool scheme_is(CONST_STRPTR url, CONST_STRPTR scheme)
{
    size_t length = std::strlen(scheme);
    return Strnicmp(url, scheme, LONG(length)) == 0 && url[length] == ':';
}

}  // namespace

BOOL Http_IsNetworkURL(CONST_STRPTR url)
{
    if (!url)
        return FALSE;
    for (CONST_STRPTR scheme : {"http", "https", "ftp", "gopher", "wais"})
        if (scheme_is(url, scheme))
            return TRUE;
    // No scheme at all (a letter run without ":" before "/") counts as http.
    CONST_STRPTR p = url;
    while (*p && *p != ':' && *p != '/' && *p != '?' && *p != '#')
        p++;
    return *p != ':' ? TRUE : FALSE;
}

HttpRedirectVerdict Http_JudgeRedirect(CONST_STRPTR url, CONST_STRPTR target, ULONG hops)
{
    if (hops >= HTTP_REDIRECT_MAX)
        return HTTP_REDIRECT_TOO_MANY;
    if (Http_IsNetworkURL(url) && !Http_IsNetworkURL(target))
        return HTTP_REDIRECT_LOCAL;
    return HTTP_REDIRECT_FOLLOW;
}
