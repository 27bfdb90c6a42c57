#pragma once
// Reaching a host: the name look-up through the resolvers (state CONN_LOOKUP), the
// non-blocking connect with the connection limit and parked links (states CONN_CONNECT
// and CONN_CONNECTING), and the socket helpers of the protocol machines. The machines
// themselves (HTTP, FTP) are modules of their own that register with
// NetServer_SetProtocolMachine; they run in states CONN_PROTOCOL and CONN_DATA.
//
// Threads: the network server task only.

#include <string>

#include "net/NetConnection.h"
#include "platform/base/Types.h"

/// Where the connection is to go: looks the host up (cache hit: state CONN_CONNECT at
/// once; else a look-up message to the resolvers and state CONN_LOOKUP).
void Conn_Lookup(NetConnection *conn, CONST_STRPTR host, LONG port);

/// State CONN_LOOKUP: once the look-up is replied, state CONN_CONNECT with the host entry, or
/// "Unable to find host name "%s"." (error -2) and state CONN_FAILED.
void Conn_DnsDone(NetConnection *conn);

/// State CONN_CONNECT: a parked link for the same address, host, port and protocol,
/// or a new non-blocking connect (state CONN_CONNECTING); stays in CONN_CONNECT at the connection
/// limit (PREF_NET_MAXCONNECTIONS) when no parked link can be closed.
void Conn_Connect(NetConnection *conn);

/// State CONN_CONNECTING: acts when the control socket is writable: state CONN_PROTOCOL, or "Unable
/// to connect (%u, %s)" and state CONN_FAILED.
void Conn_CheckConnect(NetConnection *conn);

/// The owner's receive time-out: a link that has carried no data for that
/// many seconds fails ("Link broken", ETIMEDOUT). Reads happen only after
/// the wait reported a socket readable, so the socket option alone would
/// never fire. TRUE when the connection failed now. Server task.
BOOL Conn_CheckTimeout(NetConnection *conn, ULONG now);

/// Switches a socket to non-blocking (on) or blocking.
BOOL Net_SetNonBlocking(LONG socket, BOOL on);

/// Sends all of bytes (length -1: a text) on the control socket, through
/// the TLS link when the connection has one (waiting for the socket at
/// most 30 seconds in all); 1, or the failing send's result (-1). A secure
/// connection without its TLS link sends nothing.
LONG Conn_Send(NetConnection *conn, CONST_APTR bytes, LONG length);

/// Reads from the control socket (through the TLS link when there is one)
/// while more is pending and size allows; the bytes read (0 at the end, -1
/// on an error, Errno() EAGAIN when nothing is there now).
LONG Conn_Recv(NetConnection *conn, APTR buffer, LONG size);

/// One read from the data socket.
LONG Conn_RecvData(NetConnection *conn, APTR buffer, LONG size);

/// Sets the error code and the text format filled with the number and the
/// socket library's text for it, logs it and tells the displays the end.
void Conn_SocketError(NetConnection *conn, CONST_STRPTR format, LONG error);
