#pragma once
// The public IPC port "webbrowser_ipc": other programs of the same user ask
// the running browser to open a URL. The port is a Unix socket
// "<runtime dir>/trevane/webbrowser_ipc" in a drawer of mode 0700 owned by
// the user (the runtime dir is $XDG_RUNTIME_DIR, else /tmp/trevane-<uid>);
// peers of another user id are refused.
//
// Wire form of one message (one connection each, all numbers big-endian):
//   4 bytes "TIPC", 4 bytes flags (bit 0: open in a new window; other bits
//   not read), 4 bytes URL length (at most IPC_MAX_URL), the URL bytes
//   (ISO-8859-1, no NUL; length 0 is the empty URL).
// The server copies the message, answers one byte (IPC_REPLY_SERVED, or
// IPC_REPLY_REFUSED for a message that was not served) and only then acts
// on it, so the sender may go as soon as the answer came.
//
// Threads: Ipc_Open, Ipc_Serve, Ipc_Close and the handler in the main task;
// Ipc_Send and the path helpers from any thread or program.

#include <string>

#include "platform/base/Types.h"

constexpr const char IPC_PORT_NAME[] = "webbrowser_ipc";
constexpr ULONG IPC_FLAG_NEWWINDOW = 0x1;
constexpr ULONG IPC_MAX_URL = 1u << 20;
constexpr char IPC_REPLY_SERVED = 'K';
constexpr char IPC_REPLY_REFUSED = 'N';

// One message as served: the URL is the server's own copy.
struct IpcMessage {
    ULONG im_Flags;
    std::string im_URL;
};

// What is done with a served message (the main loop sets it); NULL: the
// message is answered and dropped.
typedef void (*IpcHandler)(const IpcMessage *message);
void Ipc_SetHandler(IpcHandler handler);

// Creates the port and records its signal; the name is held through a lock
// file beside the socket while the port lives. A failure (no private
// drawer, another program holds the port, no signal free) is not an error:
// the program runs without the port and Ipc_SignalMask is 0. Main task.
BOOL Ipc_Open();
// Serves every message waiting, in arrival order. Does nothing without a
// port. Main task.
void Ipc_Serve();
// Answers every message still waiting with IPC_REPLY_REFUSED, stops
// listening and removes the socket (only the one this program made). Does
// nothing without a port. Main task.
void Ipc_Close();
// The signal the port raises in the main task when a sender waits; 0 without
// a port.
[[nodiscard]] ULONG Ipc_SignalMask();

// The private drawer "<runtime dir>/trevane", made mode 0700 when missing.
// FALSE when it cannot be made, is not a drawer, belongs to another user or
// is open to others (it is then left alone). Any thread.
[[nodiscard]] BOOL Ipc_PrivateDrawer(std::string *path);
// The socket path of the port inside the private drawer; FALSE as
// Ipc_PrivateDrawer. Any thread.
[[nodiscard]] BOOL Ipc_SocketPath(std::string *path);
// TRUE when the peer of the connected Unix socket fd runs under our own
// user id. Any thread.
[[nodiscard]] BOOL Ipc_PeerAllowed(int fd);

// Results of Ipc_Send.
constexpr LONG IPC_SEND_OK = 0;        // served
constexpr LONG IPC_SEND_NOPORT = 1;    // no browser listens
constexpr LONG IPC_SEND_REFUSED = 2;   // answered, but not served
constexpr LONG IPC_SEND_FAILED = 3;    // bad URL length, write or read failed, no answer in time
// Sends one message and waits (at most timeoutMs) for the answer. url NULL
// sends the empty URL. Any thread or program.
LONG Ipc_Send(CONST_STRPTR url, ULONG flags, int timeoutMs);
// The wire bytes of a message (for senders that do not wait).
[[nodiscard]] std::string Ipc_EncodeMessage(CONST_STRPTR url, ULONG flags);
