// Name look-up, connect and the socket helpers of a connection.

#include "net/ConnConnect.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cstdio>
#include <cstring>

#include "core/CatalogStrings.h"
#include "core/ErrorLog.h"
#include "core/Prefs.h"
#include "core/Time.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "net/NetServer.h"
#include "net/NetStatusBoard.h"
#include "platform/bsdsocket/HostLookup.h"
#include "platform/bsdsocket/Socket.h"
#include "platform/bsdsocket/SocketBaseTags.h"
#include "platform/tls/TlsConnection.h"

namespace {

// The common failure path of the steps below. Text, error code, state and flags are set first and
// the sockets closed before Conn_Fail runs, so Conn_Fail meets a connection that is already
// CONN_FAILED. A caller returns straight after it.
void fail(NetConnection *conn, LONG error, CONST_STRPTR text)
{
    Conn_SetText(conn, text);
    conn->nc_Error = error;
    conn->nc_State = CONN_FAILED;
    conn->nc_NotCacheable = true;
    conn->nc_ReportNow = true;
    Conn_CloseSockets(conn);
    Conn_Fail(conn);
}

// A secure send waits for the socket between TLS writes; a server that
// takes nothing for this long has failed the link.
constexpr int TLS_SEND_LIMIT_MS = 30000;

// Waits in slices of at most 100 ms and takes each slice off the caller's budget, so many short
// waits share one limit. The direction follows what TLS asked for, because a TLS write may first
// need to read from the peer.
bool wait_socket(LONG fd, TlsResult want, int *budget)
{
    if (*budget <= 0)
        return false;
    struct pollfd p{int(fd), short(want == TLS_WANT_READ ? POLLIN : POLLOUT), 0};
    int slice = *budget < 100 ? *budget : 100;
    *budget -= slice;
    // A slice that passes without an event gives 0 and still counts as success: the caller simply
    // tries its write again. Only a spent budget or a poll error other than EINTR ends the
    // waiting.
    int result = ::poll(&p, 1, slice);
    return result >= 0 || errno == EINTR;
}

LONG tls_send(NetConnection *conn, const char *data, LONG length)
{
    // One budget covers the whole send and is not renewed by progress: 30000 ms in slices of 100
    // ms allow 300 waits, however many pieces the data goes out in.
    int budget = TLS_SEND_LIMIT_MS;
    while (length > 0) {
        ULONG written = 0;
        TlsResult result = Tls_Write(conn->nc_Tls, data, ULONG(length), &written);
        // TLS may take only part of the data, so the pointer and the rest move on by what was
        // written. After a wait neither has moved, and the retry offers the same bytes again.
        if (result == TLS_OK) {
            data += written;
            length -= LONG(written);
            continue;
        }
        if ((result == TLS_WANT_READ || result == TLS_WANT_WRITE) && wait_socket(conn->nc_ControlSocket, result, &budget))
            continue;
        // Errno is set here by hand so that callers can read the reason as they do after a plain
        // send: ETIMEDOUT when TLS still wanted the socket but the wait gave up, ECONNRESET for
        // other TLS results.
        SetErrno(result == TLS_WANT_READ || result == TLS_WANT_WRITE ? ETIMEDOUT : ECONNRESET);
        return -1;
    }
    return 1;
}

// Reads decrypted bytes while the TLS link holds more and size allows.
LONG tls_recv(NetConnection *conn, char *data, LONG size)
{
    LONG total = 0;
    while (total < size) {
        ULONG got = 0;
        TlsResult result = Tls_Read(conn->nc_Tls, data + total, ULONG(size - total), &got);
        if (result == TLS_OK) {
            total += LONG(got);
            // Once no decrypted bytes are left, another read would have to go to the socket, so
            // the loop is content with what it has.
            if (Tls_Pending(conn->nc_Tls) == 0)
                break;
            continue;
        }
        // Bytes already read are handed over before an error or the end is reported; otherwise the
        // last part of an answer would be lost.
        if (total)
            return total;
        if (result == TLS_WANT_READ || result == TLS_WANT_WRITE) {
            SetErrno(EAGAIN);
            return -1;
        }
        if (result == TLS_CLOSED || result == TLS_EOF)
            return 0;
        SetErrno(ECONNRESET);
        return -1;
    }
    return total;
}

// A missing entry or one without addresses gives 0; otherwise only the first address counts, the
// same one Conn_Connect connects to.
ULONG ipv4_of(const DnsHostEntry *host)
{
    return host && host->dh_AddressCount ? HostLookup_ToIPv4(host->dh_Addresses[0]) : 0;
}

}  // namespace

// The name is copied into the connection first because the look-up message points at that copy.
// nc_HostName must therefore stay unchanged until the message is replied.
void Conn_Lookup(NetConnection *conn, CONST_STRPTR host, LONG port)
{
    conn->nc_HostName = host ? host : "";
    conn->nc_Port = port;
    if ((conn->nc_Host = Dns_FindHost(conn->nc_HostName.c_str()))) {
        conn->nc_State = CONN_CONNECT;
        return;
    }
    Transfer_StatusPrintf(Conn_Transfer(conn), CatalogStrings[MSG_LOOKING_UP_HOST_NAME], conn->nc_HostName.c_str());
    // The message starts from a cleared state on each look-up, so no result or reply mark of an
    // earlier one can be taken for the new answer.
    conn->nc_Lookup = DnsLookupMsg{};
    conn->nc_Lookup.dl_Message.mn_ReplyPort = NetServer_LookupPort();
    conn->nc_Lookup.dl_Host = conn->nc_HostName.c_str();
    conn->nc_LookupOut = true;
    conn->nc_State = CONN_LOOKUP;
    Dns_SendRequest(&conn->nc_Lookup);
}

void Conn_DnsDone(NetConnection *conn)
{
    // The message still belongs to the resolver until it is replied, so dl_Result is not read
    // before that. The state stays CONN_LOOKUP and the step can be repeated.
    if (!Message_IsReplied(&conn->nc_Lookup.dl_Message))
        return;
    conn->nc_Host = conn->nc_Lookup.dl_Result;
    // An entry without addresses counts as a host not found, since Conn_Connect reads
    // dh_Addresses[0] without a check of its own.
    if (conn->nc_Host && conn->nc_Host->dh_AddressCount) {
        conn->nc_State = CONN_CONNECT;
        return;
    }
    char text[CONN_TEXT_MAX + 1];
    std::snprintf(text, sizeof text, CatalogStrings[MSG_UNABLE_TO_FIND_HOST], conn->nc_HostName.c_str());
    fail(conn, -2, text);
}

// Tries the ways to a link in order of cost: a parked link, then a new socket if a place is free,
// else waiting for a place. Needs nc_Host with at least one address.
void Conn_Connect(NetConnection *conn)
{
    const HostAddress &address = conn->nc_Host->dh_Addresses[0];
    ULONG ipv4 = ipv4_of(conn->nc_Host);
    std::string directory;
    LONG parkedSlot = -1;
    LONG parked = KeepAlive_Take(ipv4, conn->nc_HostName.c_str(), conn->nc_Port, conn->nc_Protocol, &directory,
                                 conn->nc_LoginKey, &parkedSlot);
    if (parked >= 0) {
        conn->nc_ControlSocket = parked;
        conn->nc_StatusSlot = parkedSlot;  // the parked link's row goes on with it
        NetStatus_SetURL(conn);
        conn->nc_FtpDirectory = directory;
        conn->nc_Reused = true;
        // The receive time-out starts anew here. Conn_CheckTimeout watches links in CONN_PROTOCOL
        // and would otherwise measure from an older stamp.
        conn->nc_LastDataTime = ULONG(Time_SecondsSinceStart());
        Transfer_SetLamp(Conn_Transfer(conn), TRANSFER_LAMP_CONNECTED);
        conn->nc_State = CONN_PROTOCOL;
        return;
    }
    // KeepAlive_CloseOldest is called only when the limit is reached, so parked links are kept
    // while places remain. If none can be closed, the state stays CONN_CONNECT and the next step
    // runs this method from its start, with another look for a parked link.
    if (NetServer_OpenSockets() >= NetServer_ConnectionLimit() && !KeepAlive_CloseOldest()) {
        NetServer_WaitForPlace(conn);  // stepped again once a place is free
        return;
    }

    // Taken after the limit check, so a connection that still waits for a place holds no status
    // row.
    conn->nc_StatusSlot = NetServer_TakeStatusSlot();
    LONG fd = bsdsocket::socket(address.family, SOCK_STREAM, 0);
    if (fd < 0) {
        fail(conn, 253, CatalogStrings[MSG_UNABLE_TO_OBTAIN_A]);
        return;
    }
    // Stored before anything else can fail, so that Conn_CloseSockets, called by fail, finds the
    // socket.
    conn->nc_ControlSocket = fd;
    NetServer_AddOpenSockets(1);
    // Must come before the connect: a blocking connect would hold up the server task, and with it
    // the other connections.
    Net_SetNonBlocking(fd, TRUE);
    Transfer_SetLamp(Conn_Transfer(conn), TRANSFER_LAMP_CONNECTING);
    NetStatus_SetURL(conn);
    std::string dotted = HostLookup_FormatAddress(address);
    if (conn->nc_Secure)
        Transfer_StatusPrintf(Conn_Transfer(conn),
                              CatalogStrings[conn->nc_ViaProxy ? MSG_MAKING_SSL_TUNNELING_CONNECTION
                                                               : MSG_MAKING_HTTP_SSL_CONNECTION],
                              conn->nc_Parts.host ? conn->nc_Parts.host : "", dotted.c_str(), unsigned(conn->nc_Port));
    else if (conn->nc_ViaProxy)
        Transfer_StatusPrintf(Conn_Transfer(conn), CatalogStrings[MSG_CONNECTING_VIA_PROXY_TO],
                              conn->nc_HostName.c_str(), dotted.c_str(), unsigned(conn->nc_Port),
                              conn->nc_Parts.host ? conn->nc_Parts.host : "");
    else
        Transfer_StatusPrintf(Conn_Transfer(conn), CatalogStrings[MSG_CONNECTING_TO], conn->nc_HostName.c_str(),
                              dotted.c_str(), unsigned(conn->nc_Port));
    if (conn->nc_Timeout) {
        struct timeval limit{time_t(conn->nc_Timeout), 0};
        bsdsocket::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    struct sockaddr_storage target{};
    LONG length = HostLookup_ToSockaddr(address, UWORD(conn->nc_Port), &target);
    // On a non-blocking socket EINPROGRESS is the normal answer and no failure. A connect that
    // succeeds at once takes the same path, as Conn_CheckConnect then finds the socket writable
    // and no error.
    if (bsdsocket::connect(fd, reinterpret_cast<sockaddr *>(&target), length) < 0 && Errno() != EINPROGRESS) {
        // Saved at once, because later calls may change Errno before the text is made.
        LONG error = Errno();
        char text[CONN_TEXT_MAX + 1];
        std::snprintf(text, sizeof text, CatalogStrings[MSG_UNABLE_TO_CONNECT], unsigned(error),
                      Socket_ErrorText(error));
        fail(conn, error, text);
        return;
    }
    conn->nc_Interest = CONN_CONTROL_WRITE;
    conn->nc_State = CONN_CONNECTING;
}

void Conn_CheckConnect(NetConnection *conn)
{
    if (!(conn->nc_Ready & CONN_CONTROL_WRITE))
        return;
    // The ready mark is used up and the interest dropped, so the protocol machine starts without a
    // leftover write event from the connect.
    conn->nc_Ready &= ~CONN_CONTROL_WRITE;
    conn->nc_Interest = 0;
    LONG error = 0;
    LONG length = sizeof error;
    // A socket turns writable when its connect fails too, so writable alone proves nothing.
    // SO_ERROR tells how the connect ended, 0 meaning success; if even that query fails, its own
    // error is used.
    if (bsdsocket::getsockopt(conn->nc_ControlSocket, SOL_SOCKET, SO_ERROR, &error, &length) < 0)
        error = Errno();
    if (error) {
        char text[CONN_TEXT_MAX + 1];
        std::snprintf(text, sizeof text, CatalogStrings[MSG_UNABLE_TO_CONNECT], unsigned(error),
                      Socket_ErrorText(error));
        ErrorLog_Add(ERRORLOG_TYPE_NET, ERRORLOG_LEVEL_ERROR, error, conn->nc_WorkingURL.c_str(), text);
        fail(conn, error, text);
        return;
    }
    Transfer_SetLamp(Conn_Transfer(conn), TRANSFER_LAMP_CONNECTED);
    conn->nc_LastDataTime = ULONG(Time_SecondsSinceStart());
    conn->nc_State = CONN_PROTOCOL;
}

// With nc_Timeout 60 and the last data at second 100, second 159 gives 59 and the link lives on;
// second 160 gives 60 and it fails. A time-out of 0 switches the check off, and look-ups and
// pending connects are not covered.
BOOL Conn_CheckTimeout(NetConnection *conn, ULONG now)
{
    if (!conn->nc_Timeout || conn->nc_ControlSocket < 0 ||
        (conn->nc_State != CONN_PROTOCOL && conn->nc_State != CONN_DATA) || now - conn->nc_LastDataTime < conn->nc_Timeout)
        return FALSE;
    // This already logs the error and notifies the displays, so only the state, the flags and the
    // sockets remain to be settled here.
    Conn_SocketError(conn, CatalogStrings[MSG_LINK_BROKEN], ETIMEDOUT);
    conn->nc_State = CONN_FAILED;
    conn->nc_NotCacheable = true;
    conn->nc_ReportNow = true;
    Conn_CloseSockets(conn);
    return TRUE;
}

BOOL Net_SetNonBlocking(LONG socket, BOOL on)
{
    LONG value = on ? 1 : 0;
    return IoctlSocket(socket, FIONBIO, reinterpret_cast<char *>(&value)) == 0 ? TRUE : FALSE;
}

LONG Conn_Send(NetConnection *conn, CONST_APTR bytes, LONG length)
{
    auto *data = static_cast<const char *>(bytes);
    // Any negative length means a zero-terminated text; binary data needs its real length. A
    // length of 0 sends nothing and gives 1.
    if (length < 0)
        length = LONG(std::strlen(data));
    // A secure link never sends in the clear.
    if (conn->nc_Tls)
        return tls_send(conn, data, length);
    if (conn->nc_Secure == SECURE_TLS) {
        SetErrno(ENOTCONN);
        return -1;
    }
    while (length > 0) {
        LONG sent = bsdsocket::send(conn->nc_ControlSocket, data, length, 0);
        // The result is passed on unchanged, so a caller must test for 1 and not just for a value
        // other than 0.
        if (sent <= 0)
            return sent;
        data += sent;
        length -= sent;
    }
    return 1;
}

LONG Conn_Recv(NetConnection *conn, APTR buffer, LONG size)
{
    auto *data = static_cast<char *>(buffer);
    if (conn->nc_Tls)
        return tls_recv(conn, data, size);
    LONG total = 0;
    while (total < size) {
        LONG got = bsdsocket::recv(conn->nc_ControlSocket, data + total, size - total, 0);
        // An error or the end after some bytes is held back: the caller gets the bytes now.
        if (got <= 0)
            return total ? total : got;
        total += got;
        if (total >= size)
            break;  // full: whether more waits is the caller's question
        // Asks how much is waiting before reading again, so the loop does not call recv on an
        // empty socket. With size 4096, a read of 1000 and nothing pending, the result is 1000.
        LONG pending = 0;
        if (IoctlSocket(conn->nc_ControlSocket, FIONREAD, reinterpret_cast<char *>(&pending)) != 0 || pending <= 0)
            break;
    }
    return total;
}

LONG Conn_RecvData(NetConnection *conn, APTR buffer, LONG size)
{
    return bsdsocket::recv(conn->nc_DataSocket, buffer, size, 0);
}

// The format must take an unsigned number and then a string. The state and the sockets are left
// alone, so a caller that ends the connection does that itself, as Conn_CheckTimeout does.
void Conn_SocketError(NetConnection *conn, CONST_STRPTR format, LONG error)
{
    conn->nc_Error = error;
    char text[CONN_TEXT_MAX + 1];
    std::snprintf(text, sizeof text, format, unsigned(error), Socket_ErrorText(error));
    Conn_SetText(conn, text);
    ErrorLog_Add(ERRORLOG_TYPE_NET, ERRORLOG_LEVEL_ERROR, error, conn->nc_WorkingURL.c_str(), text);
    Transfer_NotifyEnd(Conn_Transfer(conn));
}
