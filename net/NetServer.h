#pragma once
// The network server: one task, "T's Network & File Server", runs every
// transfer. It owns every NetConnection (net/NetConnection.h), the
// connection list with its lock, the keep-alive pool and the request port
// that NetRequest_Open puts to. A pass: wait (sockets, request port,
// Ctrl-C abort-all, Ctrl-D a request changed; at most 5 seconds, at once
// when a notification is due), then under the connection-list lock step
// every connection, apply the memory-cache limit and attach new requests.
//
// Locks: the connection-list lock is held for a whole pass and by
// MemCache_Flush; nothing waits for the main task while holding it. The
// shared network lock (NetShared_Lock) is taken inside it, never around it.

#include <string>

#include "net/NetConnection.h"
#include "platform/base/Types.h"
#include "platform/exec/MsgPort.h"
#include "platform/exec/SignalSemaphore.h"

struct NetRequest;

/// Starts the four name resolvers (net/DnsServer.h; the host cache is made
/// by start-up with Dns_Init), then the server task, and waits until its
/// request port exists; makes the notification relay class. FALSE on any
/// failure (start-up stops). Main task, once (again after NetServer_Stop).
[[nodiscard]] BOOL NetServer_Start();

/// Stops the resolvers, then the server (Ctrl-C, waits for its end), frees
/// every connection and
/// the relay class. Requests still open are freed without notification.
/// Main task; nothing happens when the server is not running.
void NetServer_Stop();

/// TRUE while the server runs. Any task.
[[nodiscard]] BOOL NetServer_IsRunning();

/// TRUE when the calling task is the server task. Any task.
[[nodiscard]] BOOL NetServer_IsServerTask();

/// Puts a request to the server's port. FALSE when it is not running.
BOOL NetServer_PutRequest(NetRequest *request);

/// Wakes the server (Ctrl-D) after a client changed a request. Any task.
void NetServer_Wake();

/// Attaches a new request to a connection. Server task, list lock held.
void NetServer_HandleRequest(NetRequest *request);

/// One step of a connection plus its notifications; may free it. Server
/// task, list lock held.
void Conn_Step(NetConnection *conn);

/// The connection-list lock and the list's head (oldest first). Hold the
/// lock while walking. Any task (never while waiting for the main task).
SignalSemaphore *NetServer_ListLock();
[[nodiscard]] NetConnection *NetServer_FirstConnection();

/// Unlinks and frees a connection. List lock held.
void NetServer_FreeConnection(NetConnection *conn);

/// The number of connections and of open sockets (tests, about pages).
/// Any task (takes the list lock).
[[nodiscard]] ULONG NetServer_ConnectionCount();

/// The protocol machine of a kind (PROTO_HTTP, PROTO_FTP), run in states CONN_PROTOCOL
/// and 7; NULL removes it. A kind without a machine cannot be fetched (its
/// scheme fails as unknown). Set before NetServer_Start.
using NetProtocolMachine = void (*)(NetConnection *conn);
void NetServer_SetProtocolMachine(LONG protocol, NetProtocolMachine machine);
[[nodiscard]] NetProtocolMachine NetServer_ProtocolMachine(LONG protocol);

/// Open sockets (parked ones included): counted by whoever opens or closes
/// a control socket. Server task.
void NetServer_AddOpenSockets(LONG delta);
[[nodiscard]] LONG NetServer_OpenSockets();
/// The most sockets open at once (PREF_NET_MAXCONNECTIONS), read once a
/// pass: every connection waiting for a place asks it. Server task.
[[nodiscard]] LONG NetServer_ConnectionLimit();
/// Moves a connection that found no place under the limit (state
/// CONN_CONNECT) from the list to the tail of the queue of waiting ones;
/// the server steps it again, in queue order, once a place is free.
/// Waiting connections are not in the list NetServer_FirstConnection
/// starts. Server task, under the list lock.
void NetServer_WaitForPlace(NetConnection *conn);
/// A request of a waiting connection was closed or aborted: the queue is
/// looked through at the next pass. Any task.
void NetServer_NoteWaitingChange();

/// The port the resolvers reply look-ups to. Server task.
[[nodiscard]] MsgPort *NetServer_LookupPort();

/// Keep-alive pool: parks the connection's control socket for the host
/// (under the connection's login key, nc_LoginKey); takes a parked link
/// back (socket or -1) only for the same address, host, port, protocol and
/// login; closes the one parked longest ago (FALSE when none). Server task.
void KeepAlive_Park(NetConnection *conn, ULONG address, CONST_STRPTR host, LONG port, LONG protocol,
                    CONST_STRPTR directory);
[[nodiscard]] LONG KeepAlive_Take(ULONG address, CONST_STRPTR host, LONG port, LONG protocol,
                                  std::string *directory, const std::string &login = std::string(),
                                  LONG *statusSlot = nullptr);
BOOL KeepAlive_CloseOldest();

/// Status slots (the status board's rows and the lamps): every open
/// control link holds one. Take gives the first free slot from the one
/// tried last, cyclically below PREF_NET_MAXCONNECTIONS (-1 when all are
/// busy); Free gives it back. Server task.
[[nodiscard]] LONG NetServer_TakeStatusSlot();
void NetServer_FreeStatusSlot(LONG slot);
