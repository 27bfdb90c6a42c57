#pragma once
// The FTP client: the protocol machine of connections of kind PROTO_FTP
// (ftp: URLs without a proxy). It logs in (anonymously or as the URL's
// user), takes every data link in passive mode, retrieves files (resuming
// with REST when the owner asks for a start offset), turns directory
// listings (EPLF and the Unix long form) into HTML pages and parks the
// logged-in control link for the next transfer when "Keep FTP connections"
// is on.
//
// Safety: CR, LF and NUL in the path, user or password refuse the URL (no
// second command can ride on one); the data link goes to the control
// link's own peer, whatever address the PASV answer names; a refused REST
// starts the file from its first byte; parked links are taken again only
// for the same host, port, user and password. The data connect does not
// block the server: it is a sub-state with a time limit.
//
// Threads: Ftp_Init in the main task before NetServer_Start; the rest in
// the network server task, under the connection-list lock. A password
// question is posted and collected later; nothing here waits for the user.

#include <string>

#include "net/NetConnection.h"
#include "platform/base/Types.h"

// Sub-states (nc_SubState in CONN_PROTOCOL and CONN_DATA); about:memcache
// shows the numbers.
enum FtpSubState : LONG {
    FTP_LINK = 0,           // the control link is up: log in, or CWD on a parked link
    FTP_GREETING = 1,       // 220
    FTP_USER = 2,           // reply to USER
    FTP_PASS = 3,           // reply to PASS
    FTP_PWD = 4,            // reply to PWD
    FTP_ABORT_FIRST = 5,    // the two replies to ABOR
    FTP_ABORT_SECOND = 6,
    FTP_PASV_AGAIN = 7,     // PASV after ABOR
    FTP_PASV = 8,           // reply to PASV
    FTP_REST = 9,           // reply to REST
    FTP_RETR = 10,          // reply to RETR
    FTP_LIST = 11,          // reply to LIST
    FTP_LISTING = 12,       // listing lines on the data link
    FTP_CWD_DIRECTORY = 13, // reply to the CWD after a refused RETR
    FTP_DECIDE = 14,        // the owners decided
    FTP_FILE = 15,          // file data on the data link
    FTP_TYPE = 16,          // reply to TYPE I
    FTP_CWD_PARKED = 17,    // reply to the CWD on a parked link
    FTP_FINAL = 18,         // the transfer's final reply (226)
    FTP_ASK_PASSWORD = 19,  // the password question is with the user
    FTP_DATA_CONNECT = 20,  // the data link's connect is under way
};

// The longest path, user and password taken (longer ones refuse the URL
// rather than fetch a different, cut name).
constexpr size_t FTP_PATH_MAX = 240;
constexpr size_t FTP_LOGIN_MAX = 220;
// A data link that is not connected after this many seconds fails.
constexpr ULONG FTP_DATA_CONNECT_SECONDS = 20;
// Nothing on the data link for this long shows the transfer as stalled.
constexpr ULONG FTP_STALL_SECONDS = 5;
// Lines of one reply, and welcome lines kept for a listing page; a reply
// longer than that fails the transfer.
constexpr ULONG FTP_REPLY_LINES_MAX = 1000;
constexpr ULONG FTP_WELCOME_LINES_MAX = 200;
// A listing line longer than this is dropped whole.
constexpr size_t FTP_LISTING_LINE_MAX = 4096;

// The anonymous password when no e-mail address may be sent.
constexpr CONST_STRPTR FTP_ANONYMOUS_PASSWORD = "trevane@";

/// Registers the machine with the network server. Main task, before
/// NetServer_Start.
void Ftp_Init();

/// Starts an ftp: transfer: decodes the path, refuses line breaks and zero
/// bytes in path, user and password (state CONN_FAILED), sets protocol kind
/// PROTO_FTP, tells the displays the start and looks the host up. Server
/// task.
void Ftp_Open(NetConnection *conn);

/// The protocol machine (states CONN_PROTOCOL and CONN_DATA). Server task.
void Ftp_Step(NetConnection *conn);

// ---- Parts the tests reach directly ----

/// TRUE when the listing line is an EPLF line: it begins with "+" and holds
/// a tab. Any thread.
[[nodiscard]] BOOL Ftp_IsEPLFLine(CONST_STRPTR line);

/// The directory of a PWD answer ("257 "/a""b" is current" gives /a"b);
/// FALSE when the answer holds no quoted name. Any thread.
[[nodiscard]] BOOL Ftp_ParseDirectory(CONST_STRPTR reply, std::string &directory);

/// The port of a PASV answer: the six numbers behind the first "(" (or "="
/// when there is none), each 0-255; the port is the fifth x 256 + the
/// sixth. FALSE when there are fewer than six. Any thread.
[[nodiscard]] BOOL Ftp_ParsePassive(CONST_STRPTR reply, ULONG *address, LONG *port);

/// What a listing line becomes.
struct FtpListingRow {
    std::string html;       // the row, "" when the line is dropped
    bool directory = false; // counted as a directory
    uint64_t size = 0;      // a file's size (added to the total)
};

/// One listing line as a row of the listing page: EPLF, or the Unix long
/// form (links cut before "->", "." and ".." dropped); every name escaped,
/// HREFs percent-encoded. baseURL is the listing's URL (Unix rows link to
/// it plus "/" and the name); now is the current time (seconds since 1970)
/// for Unix dates without a year. Any thread.
[[nodiscard]] FtpListingRow Ftp_ListingRow(CONST_STRPTR line, CONST_STRPTR baseURL, int64_t now);
