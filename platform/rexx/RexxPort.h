#pragma once
// The scripting port: other programs of the same user send the browser
// command lines and get a return code (RC) and a result text back. The port
// is a Unix socket "<private drawer>/<BASE>.<n>" (n = 1 for the first
// running copy, the lowest free number for the next ones); the private
// drawer is "<runtime dir>/trevane" of mode 0700 owned by the user (runtime
// dir: $XDG_RUNTIME_DIR, else /tmp/trevane-<uid>). Peers of another user id
// are refused: their connection is closed unanswered.
//
// Wire form (one connection per command): the sender writes one command
// line ending in "\n" (at most REXXPORT_MAX_LINE bytes); the port answers
// one line: the RC in decimal, then, when the command set a result, one
// blank and the result text (line ends in it become blanks), then "\n".
//
// A command line is the command word (matched without regard to ASCII
// case) and its arguments, parsed by ReadArgs against the command's
// template; a value with blanks or quotes is sent in double quotes with
// "*" escapes (Dos_QuoteWord), so it cannot end the string.
//
// Threads: RexxPort_Open, _Serve, _Close, _Dispatch and the hooks in the
// main task; RexxPort_Send and the path helpers from any thread or program.

#include <string>

#include "platform/base/Types.h"

// Command records, in alphabetical order, ended by a record whose name is
// NULL. The hook gets one slot per template item (a text pointer, a pointer
// to a LONG for /N, non-zero for /S, 0 when absent) and returns the RC.
typedef LONG (*RexxHook)(IPTR *args);
struct RexxCommand {
    CONST_STRPTR rc_Name;
    CONST_STRPTR rc_Template;
    ULONG rc_ArgCount;
    RexxHook rc_Hook;
    IPTR rc_Reserved[5];
};

constexpr size_t REXXPORT_MAX_LINE = 8192;
constexpr ULONG REXXPORT_MAX_ARGS = 16;
// RCs of the port itself: an unknown command word, arguments that do not
// fit the template.
constexpr LONG REXXPORT_RC_UNKNOWN = 30;
constexpr LONG REXXPORT_RC_BADARGS = 20;

// Opens the port "<baseName>.<n>" serving table (which must outlive the
// port). FALSE (no port) when the private drawer cannot be made or no
// number up to 99 is free. Main task.
BOOL RexxPort_Open(CONST_STRPTR baseName, const RexxCommand *table);
// Serves every command waiting, in arrival order. Main task.
void RexxPort_Serve();
// Stops listening and removes the socket. Main task.
void RexxPort_Close();
// The signal raised when a sender waits; 0 without a port.
[[nodiscard]] ULONG RexxPort_SignalMask();
// The port's name ("TREVANE.1"); "" without a port.
[[nodiscard]] CONST_STRPTR RexxPort_Name();

// Runs one command line against table as a served command is run; result
// receives the text the command set ("" for none). Main task.
LONG RexxPort_Dispatch(const RexxCommand *table, CONST_STRPTR line, std::string *result);
// Sets the result text of the command being run (RESULT).
void RexxPort_SetResult(CONST_STRPTR text);

// The user id whose connections are served (normally our own). Tests set
// another to see a foreign peer refused.
void RexxPort_SetAllowedUid(ULONG uid);

// The private drawer and the socket path of a port name; FALSE when the
// drawer cannot be made, belongs to another user or is open to others.
[[nodiscard]] BOOL RexxPort_PrivateDrawer(std::string *path);
[[nodiscard]] BOOL RexxPort_SocketPath(CONST_STRPTR portName, std::string *path);

// Results of RexxPort_Send.
constexpr LONG REXXPORT_SEND_OK = 0;       // answered: *rc and *result set
constexpr LONG REXXPORT_SEND_NOPORT = 1;   // no such port
constexpr LONG REXXPORT_SEND_REFUSED = 2;  // closed without an answer, before or after the line
constexpr LONG REXXPORT_SEND_FAILED = 3;   // line too long, no answer in time
// Sends one command line and waits at most timeoutMs for the answer.
LONG RexxPort_Send(CONST_STRPTR portName, CONST_STRPTR line, LONG *rc, std::string *result, int timeoutMs);
