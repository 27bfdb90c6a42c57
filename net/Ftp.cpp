// The FTP client: opening a transfer, the login, the passive data link,
// files and listings, and parking the control link.

#include "net/Ftp.h"

#include <sys/socket.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "core/CatalogStrings.h"
#include "core/Prefs.h"
#include "core/Time.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "net/Auth.h"
#include "net/ConnConnect.h"
#include "net/Http.h"
#include "net/NetRequest.h"
#include "net/NetServer.h"
#include "net/NetStatusBoard.h"
#include "net/NetShared.h"
#include "net/URL.h"
#include "platform/bsdsocket/HostLookup.h"
#include "platform/bsdsocket/Socket.h"
#include "platform/dos/File.h"
#include "platform/exec/Pool.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"
#include "platform/toolkit/MimeType.h"

namespace {

// Set in nc_Error when a server's reply ended the transfer; failures found on this side use -1
// instead (fail_local).
constexpr LONG REPLY_ERROR = 42;
// The step between progress reports, in bytes received, not the size of a read. With 5000 bytes
// in, the next report is due once 7048 have arrived.
constexpr LONG PIECE = 2048;
// The most one receive call may ask for. Four full reads use up PASS_BUDGET.
constexpr LONG READ_SIZE = 256 * 1024;
// Bytes one connection reads in a pass before the others get their turn
// (the data link carries nothing else, so a fast one may take more).
constexpr LONG PASS_BUDGET = 1024 * 1024;
// Limits how often one transfer may replace a stale parked link by a fresh one, so that it cannot
// go on reconnecting for ever.
constexpr LONG RECONNECT_MAX = 3;
// A server that sent the whole file but never its final reply does not
// hold the transfer: after this many seconds the file counts as complete.
constexpr ULONG FINAL_REPLY_SECONDS = 10;
constexpr CONST_STRPTR FOOTER_ADDRESS = "<ADDRESS>Generated internally by Trevane/3.3.123</ADDRESS>\n";
constexpr CONST_STRPTR REFUSED_URL = "The FTP URL holds a line break or a zero byte, or a name too long";
constexpr CONST_STRPTR NO_PASSWORD = "No password was given for the FTP login";

// The read buffer of the calling thread, made at its first FTP read: as a
// thread_local array it would be cleared into every thread's stack at start.
char *read_piece()
{
    thread_local std::unique_ptr<char[]> piece;
    // A failed allocation leaves the pointer null, so callers must test the result; the thread's
    // next call tries again.
    if (!piece)
        piece.reset(new (std::nothrow) char[READ_SIZE]);
    return piece.get();
}
constexpr CONST_STRPTR ENDED_SHORT = "The file ended before its length";
// The login key of a password still to be asked: matches no parked link.
constexpr char ASKED_MARK = '\x01';

ULONG now_seconds()
{
    return ULONG(Time_SecondsSinceStart());
}

// Must be asked straight after the failed call, before anything else can change the error number.
// An interrupted call (EINTR) counts as "nothing there yet" and is simply tried again in a later
// pass.
bool would_block()
{
    LONG error = Errno();
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

// A decoded URL field; FALSE when it holds CR, LF or NUL or is too long.
bool decode_field(CONST_STRPTR text, size_t limit, std::string &out)
{
    // A missing field decodes to an empty string and is accepted, so a URL without a path or
    // password passes.
    out = text ? text : "";
    LONG length = URL_Unescape(out.data());
    // The decoded length may count bytes behind an embedded zero, while strlen stops at it:
    // "a%00b" decodes to 3 bytes but measures 1, and is refused.
    if (length < 0 || size_t(length) != std::strlen(out.c_str()))
        return false;  // "%00"
    out.resize(size_t(length));
    // CR and LF are refused because these fields go into command lines as they are: a line break
    // in a path would end RETR early and start a second command.
    return out.size() <= limit && out.find_first_of("\r\n") == std::string::npos;
}

// The text behind the reply code of a line ("230-Welcome" gives "Welcome").
std::string reply_text(CONST_STRPTR line)
{
    if (line[0] >= '0' && line[0] <= '9' && line[1] && line[2] && (line[3] == '-' || line[3] == ' '))
        return line + 4;
    if (line[0] >= '0' && line[0] <= '9' && std::strlen(line) == 3)
        return "";
    return line;
}

// Only "230-" style lines and lines that do not start with a digit continue a reply; "230 Done" or
// a bare "230" ends it. The tests run from left to right, so a line of one or two characters is
// not read past its terminating zero.
bool is_continuation(CONST_STRPTR line)
{
    return !(line[0] >= '0' && line[0] <= '9') || (line[1] && line[2] && line[3] == '-');
}

// Lines beyond the limit are dropped silently; the transfer goes on without them.
void keep_welcome(NetConnection *conn, const std::string &text)
{
    if (conn->nc_FtpWelcome.size() < FTP_WELCOME_LINES_MAX)
        conn->nc_FtpWelcome.push_back(text);
}

// Ends the transfer with the server's own line in the message. The text is cut to CONN_TEXT_MAX
// characters, whatever length the server sent.
void fail_reply(NetConnection *conn, CONST_STRPTR line)
{
    char text[CONN_TEXT_MAX + 1];
    std::snprintf(text, sizeof text, CatalogStrings[MSG_SERVER_RETURNED], line);
    conn->nc_Error = REPLY_ERROR;
    Http_Fail(conn, text);
}

void fail_local(NetConnection *conn, CONST_STRPTR text)
{
    conn->nc_Error = -1;
    Http_Fail(conn, text);
}

// Sends one complete command line; the format must bring its own "\r\n". When it returns false the
// transfer has already been ended through Http_LinkBroken, so callers only have to return.
bool send_command(NetConnection *conn, CONST_STRPTR format, ...) __attribute__((format(printf, 2, 3)));
bool send_command(NetConnection *conn, CONST_STRPTR format, ...)
{
    char command[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(command, sizeof command, format, args);
    va_end(args);
    bool sent = Conn_Send(conn, command, -1) > 0;
    explicit_bzero(command, sizeof command);  // it may have held the password
    if (!sent)
        Http_LinkBroken(conn, Errno());
    return sent;
}

// Sends a command and names the sub-state that will handle its reply. The sub-state changes only
// after a successful send, so a failed one leaves the state set by the failure handling alone.
bool command_then(NetConnection *conn, LONG next, CONST_STRPTR format, ...) __attribute__((format(printf, 3, 4)));
bool command_then(NetConnection *conn, LONG next, CONST_STRPTR format, ...)
{
    char command[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(command, sizeof command, format, args);
    va_end(args);
    // The finished text passes through "%s", because a path such as "100%done" would otherwise be
    // read as a format a second time.
    if (!send_command(conn, "%s", command))
        return false;
    conn->nc_SubState = next;
    return true;
}

// A reply that must carry one code; then the next command and sub-state.
void expect_then(NetConnection *conn, LONG code, LONG wanted, const std::string &line, LONG next, CONST_STRPTR command)
{
    if (code != wanted) {
        fail_reply(conn, line.c_str());
        return;
    }
    (void)command_then(conn, next, "%s", command);
}

// Ties the line reader to this connection: it shares the control socket and works directly on the
// connection's interest and ready bits. The pool is made only once, so a connection that comes
// here again after a reconnect uses the one it has. False means that the pool or the reader could
// not be set up.
bool start_lines(NetConnection *conn)
{
    if (!conn->nc_Pool && !(conn->nc_Pool = CreatePool(0, 2048, 1024)))
        return false;
    LineBuffer &lines = conn->nc_Lines;
    lines.lb_Pool = conn->nc_Pool;
    lines.lb_ControlSocket = conn->nc_ControlSocket;
    lines.lb_Interest = &conn->nc_Interest;
    lines.lb_Ready = &conn->nc_Ready;
    lines.lb_UserData = nullptr;
    lines.lb_Read = nullptr;
    lines.lb_Pending = nullptr;
    return LineBuffer_Init(&lines) != nullptr;
}

// The final line of the next reply into line: its code, 0 while it is
// not complete, -1 when the transfer ended (link broken, flood).
// Continuation lines are kept as welcome lines when asked.
LONG read_reply(NetConnection *conn, bool keep, std::string &line)
{
    for (;;) {
        STRPTR text = LineBuffer_ReadLine(&conn->nc_Lines);
        if (!text) {
            // No complete line yet. What was read of this reply so far is already consumed and
            // counted, so the next call carries on with the lines that follow.
            if (conn->nc_Lines.lb_State == LINEBUFFER_MORE)
                return 0;
            // Only a failure on the CWD that opens a reused link is taken for staleness. At any
            // other point the broken link ends the transfer, since the login or the file may be
            // half done.
            if (conn->nc_Reused && conn->nc_SubState == FTP_CWD_PARKED && conn->nc_Reconnects < RECONNECT_MAX) {
                // The parked link went stale: a fresh one, logged in anew.
                conn->nc_Reconnects++;
                Conn_CloseSockets(conn);
                // Without this, on_link would treat the new link as logged in and skip the
                // greeting, USER and PASS.
                conn->nc_Reused = false;
                conn->nc_State = CONN_CONNECT;
                return -1;
            }
            Http_LinkBroken(conn, conn->nc_Lines.lb_Error);
            return -1;
        }
        conn->nc_LastDataTime = now_seconds();  // a sign of life for the owner's time-out
        // Blanks go before the code is looked for, so an indented " 226 Done" still counts as a
        // final line.
        while (*text == ' ' || *text == '\t')
            text++;
        if (is_continuation(text)) {
            if (keep)
                keep_welcome(conn, reply_text(text));
            LineBuffer_ConsumeLine(&conn->nc_Lines);
            // The count lives in the connection because one reply can be spread over several
            // calls. It starts again at zero after a final line, so the limit holds for each reply
            // and not for the whole session.
            if (++conn->nc_FtpReplyLines > FTP_REPLY_LINES_MAX) {
                fail_reply(conn, "(a reply without end)");
                return -1;
            }
            continue;
        }
        // The text is copied before the line is consumed, because the pointer belongs to the line
        // buffer.
        line = text;
        LineBuffer_ConsumeLine(&conn->nc_Lines);
        conn->nc_FtpReplyLines = 0;
        LONG code = std::atol(line.c_str());
        // A final line whose number is zero gives 1, since 0 already means "not complete". No
        // handler here expects 1, so it is treated like any other unexpected code.
        return code > 0 ? code : 1;
    }
}

// ---- Login ----

void send_password(NetConnection *conn, CONST_STRPTR password)
{
    // The key is rebuilt with the password that really goes out, replacing the ASKED_MARK that
    // Ftp_Open put there for a password still to be asked. The line break is an unambiguous
    // separator, as neither part may contain one.
    conn->nc_FtpPassword = password;
    conn->nc_LoginKey = conn->nc_FtpUser + '\n' + conn->nc_FtpPassword;
    (void)command_then(conn, FTP_PASS, "PASS %s\r\n", password);
}

// Gives the user's mail address as the password, or the fixed FTP_ANONYMOUS_PASSWORD when the
// address is empty, too long, holds a line break or is not to be sent. Ftp_Open builds the login
// key from the same function, so key and login agree as long as the preferences do not change in
// between.
std::string anonymous_password()
{
    std::string email;
    Prefs_CopyString(PREF_NET_EMAIL, "", email);
    if (email.empty() || Prefs_GetInt(PREF_SECURITY_NOFTPEMAIL, 0) ||
        email.find_first_of("\r\n") != std::string::npos || email.size() > FTP_LOGIN_MAX)
        return FTP_ANONYMOUS_PASSWORD;
    return email;
}

// Puts the user name into the realm, so two users of one host get separate questions: for "bob" it
// reads FTP-Login "bob".
std::string login_realm(const NetConnection *conn)
{
    return "FTP-Login \"" + conn->nc_FtpUser + "\"";
}

// Runs in two phases. The first call posts the question and moves to FTP_ASK_PASSWORD; Ftp_Step
// then calls it again in later passes until an answer can be collected. nc_Question tells the
// phases apart.
void ask_password(NetConnection *conn)
{
    CONST_STRPTR host = conn->nc_Parts.host ? conn->nc_Parts.host : "";
    if (!conn->nc_Question) {
        std::string realm = login_realm(conn);
        conn->nc_Question = reinterpret_cast<GUIRequest *>(
            Auth_Ask("ftp", host, conn->nc_Parts.port, realm.c_str(), 0, TRUE, FindTask(nullptr), SIGBREAKF_CTRL_D));
        if (!conn->nc_Question) {
            fail_local(conn, NO_PASSWORD);
            return;
        }
        // Nothing is read from the link while the user answers.
        LineBuffer_Stop(&conn->nc_Lines);
        // The sub-state is set only once the question exists; without one the transfer has already
        // failed above.
        conn->nc_SubState = FTP_ASK_PASSWORD;
        return;
    }
    char answer[AUTH_CREDENTIALS_SIZE] = {};
    BOOL ok = FALSE;
    LONG state = Auth_Collect(reinterpret_cast<CredentialRequest *>(conn->nc_Question), answer, &ok);
    // Leaving the state as it was makes Ftp_Step see that nothing moved and return, instead of
    // asking again in the same pass.
    if (state == GUIREQUEST_PENDING)
        return;
    // The request is given back whatever the answer was, and the cleared pointer shows that no
    // question is open any more.
    GUIRequest_Release(conn->nc_Question);
    conn->nc_Question = nullptr;
    std::string password = answer;
    explicit_bzero(answer, sizeof answer);
    // A typed password has to meet the same limits as one from the URL, because it goes into the
    // PASS line unescaped. A cancelled question fails the transfer instead of trying an empty
    // password.
    if (state != GUIREQUEST_ANSWERED || !ok || password.size() > FTP_LOGIN_MAX ||
        password.find_first_of("\r\n") != std::string::npos) {
        fail_local(conn, NO_PASSWORD);
        return;
    }
    // Replies are read only while the line buffer is on, so it must run again before PASS asks for
    // one.
    LineBuffer_Terminate(&conn->nc_Lines);
    send_password(conn, password.c_str());
}

void on_greeting(NetConnection *conn, LONG code, const std::string &line)
{
    if (code != 220) {
        fail_reply(conn, line.c_str());
        return;
    }
    Transfer_SetStatus(Conn_Transfer(conn), CatalogStrings[MSG_FTP_CONNECTION_OK_SENDING]);
    (void)command_then(conn, FTP_USER, "USER %s\r\n", conn->nc_FtpUser.c_str());
}

void on_user(NetConnection *conn, LONG code, const std::string &line)
{
    // The server is content with the user name alone; PASS is left out and the session goes
    // straight on to TYPE.
    if (code == 230) {
        (void)command_then(conn, FTP_TYPE, "TYPE I\r\n");
        return;
    }
    if (code != 331) {
        fail_reply(conn, line.c_str());
        return;
    }
    Transfer_SetStatus(Conn_Transfer(conn), CatalogStrings[MSG_FTP_USERNAME_OK_SENDING]);
    // The order matters. A password already held, or one the URL gives even if it is empty, is
    // sent as it is; without a user name the login is anonymous; only a named user without a
    // password leads to a question.
    if (!conn->nc_FtpPassword.empty() || conn->nc_Parts.password) {
        // The temporary copy keeps the argument valid while send_password assigns to the very
        // field it came from.
        send_password(conn, std::string(conn->nc_FtpPassword).c_str());
    } else if (!conn->nc_Parts.user) {
        send_password(conn, anonymous_password().c_str());
    } else {
        ask_password(conn);
    }
}

void on_pass(NetConnection *conn, LONG code, const std::string &line)
{
    if (code != 230) {
        fail_reply(conn, line.c_str());
        return;
    }
    // read_reply keeps only the continuation lines of this reply, so the final line is added here.
    // The lines are shown above a directory listing.
    keep_welcome(conn, reply_text(line.c_str()));
    (void)command_then(conn, FTP_TYPE, "TYPE I\r\n");
}

// Remembers the directory the login starts in. A listing moves the link elsewhere with CWD, so a
// later transfer that reuses the parked link has to return here first. An answer that cannot be
// used is no error: PASV follows in any case.
void on_pwd(NetConnection *conn, LONG code, const std::string &line)
{
    if (code != 257) {
        fail_reply(conn, line.c_str());
        return;
    }
    std::string directory;
    // A directory that could not go back into a command is not kept.
    if (Ftp_ParseDirectory(line.c_str(), directory) && directory.size() <= FTP_PATH_MAX &&
        directory.find('\r') == std::string::npos)
        conn->nc_FtpDirectory = directory;
    (void)command_then(conn, FTP_PASV, "PASV\r\n");
}

// ---- The data link ----

void unable_to_connect(NetConnection *conn, LONG error)
{
    Conn_SocketError(conn, CatalogStrings[MSG_UNABLE_TO_CONNECT], error);
    conn->nc_NotCacheable = true;
    conn->nc_ReportNow = true;
    Conn_CloseSockets(conn);
    conn->nc_State = CONN_FAILED;
}

// The data link is up: the command that uses it.
void data_connected(NetConnection *conn)
{
    // Writability was wanted only to learn that the connect had ended. Left on, it could keep
    // waking the connection, as an idle socket is nearly always writable.
    conn->nc_Interest &= ~CONN_DATA_WRITE;
    conn->nc_Ready &= ~CONN_DATA_WRITE;
    LineBuffer_Terminate(&conn->nc_Lines);
    // An empty path lists the login directory. Otherwise a file is fetched, with REST first when
    // it starts at an offset: for offset 1000, "REST 1000" goes out here and RETR follows from
    // on_rest.
    if (conn->nc_FtpPath.empty()) {
        (void)command_then(conn, FTP_LIST, "LIST\r\n");
    } else if (conn->nc_RangeOffset != 0 && !conn->nc_FtpRestSent) {
        // Marks that the offset has been put to the server. on_decided uses it to tell an offset
        // already negotiated from one the owners asked for later.
        conn->nc_FtpRestSent = true;
        (void)command_then(conn, FTP_REST, "REST %lu\r\n", (unsigned long)conn->nc_RangeOffset);
    } else {
        (void)command_then(conn, FTP_RETR, "RETR %s\r\n", conn->nc_FtpPath.c_str());
    }
}

// The PASV answer: only its port is taken; the data link goes to the
// control link's own peer, so a server cannot send us elsewhere.
void on_pasv(NetConnection *conn, LONG code, const std::string &line)
{
    LONG port = 0;
    // Port 0 is refused along with an unreadable answer, as nothing can be connected to it.
    if (code != 227 || !Ftp_ParsePassive(line.c_str(), nullptr, &port) || port == 0) {
        fail_reply(conn, line.c_str());
        return;
    }
    Transfer_SetStatus(Conn_Transfer(conn), CatalogStrings[MSG_FTP_LOGIN_OK_ESTABLISHING]);
    struct sockaddr_storage peer{};
    LONG length = sizeof peer;
    // The peer address is taken whole, with its family and length, so IPv4 and IPv6 links both
    // work; only the port inside it is replaced before connecting.
    if (bsdsocket::getpeername(conn->nc_ControlSocket, reinterpret_cast<sockaddr *>(&peer), &length) < 0) {
        unable_to_connect(conn, Errno());
        return;
    }
    if (peer.ss_family == AF_INET)
        reinterpret_cast<sockaddr_in *>(&peer)->sin_port = htons(UWORD(port));
    else
        reinterpret_cast<sockaddr_in6 *>(&peer)->sin6_port = htons(UWORD(port));
    // A data socket left from an earlier PASV is closed first, or its descriptor would be lost
    // when the field is overwritten.
    if (conn->nc_DataSocket >= 0)
        CloseSocket(conn->nc_DataSocket);
    conn->nc_DataSocket = bsdsocket::socket(peer.ss_family, SOCK_STREAM, 0);
    if (conn->nc_DataSocket < 0) {
        unable_to_connect(conn, Errno());
        return;
    }
    // Must come before connect: on a blocking socket the call would hold up every connection this
    // task serves.
    Net_SetNonBlocking(conn->nc_DataSocket, TRUE);
    conn->nc_FtpDataPort = port;
    if (bsdsocket::connect(conn->nc_DataSocket, reinterpret_cast<sockaddr *>(&peer), length) == 0) {
        data_connected(conn);
        return;
    }
    // EINPROGRESS is the normal result on a non-blocking socket. The control link then rests, and
    // check_data_connect waits for the socket to become writable or for the deadline.
    if (Errno() != EINPROGRESS) {
        unable_to_connect(conn, Errno());
        return;
    }
    LineBuffer_Stop(&conn->nc_Lines);
    conn->nc_Interest |= CONN_DATA_WRITE;
    conn->nc_FtpDeadline = now_seconds() + FTP_DATA_CONNECT_SECONDS;
    conn->nc_SubState = FTP_DATA_CONNECT;
}

void check_data_connect(NetConnection *conn)
{
    if (!(conn->nc_Ready & CONN_DATA_WRITE)) {
        if (now_seconds() >= conn->nc_FtpDeadline)
            unable_to_connect(conn, ETIMEDOUT);
        return;
    }
    // Writable only means that the attempt is over. SO_ERROR tells how it ended: 0 for connected,
    // otherwise the reason it failed.
    LONG error = 0;
    LONG length = sizeof error;
    if (bsdsocket::getsockopt(conn->nc_DataSocket, SOL_SOCKET, SO_ERROR, &error, &length) < 0)
        error = Errno();
    if (error) {
        unable_to_connect(conn, error);
        return;
    }
    data_connected(conn);
}

// May be called again when the link is already closed. Clearing the ready bits as well keeps old
// readiness from being taken for that of the next data socket.
void close_data(NetConnection *conn)
{
    if (conn->nc_DataSocket >= 0)
        CloseSocket(conn->nc_DataSocket);
    conn->nc_DataSocket = -1;
    conn->nc_Interest &= ~(CONN_DATA_READ | CONN_DATA_WRITE);
    conn->nc_Ready &= ~(CONN_DATA_READ | CONN_DATA_WRITE);
}

// ---- Files ----

void on_rest(NetConnection *conn, LONG code, const std::string &)
{
    if (code == 350) {
        conn->nc_RangeState = RANGE_REQUESTED;
    } else {
        // Refused: the file comes from its first byte, and each save file
        // takes only the bytes from its own offset on.
        conn->nc_RangeOffset = 0;
        // RANGE_REFUSED outlives the offset: on_decided checks it to clear an offset that was set
        // again in the meantime.
        conn->nc_RangeState = RANGE_REFUSED;
    }
    (void)command_then(conn, FTP_RETR, "RETR %s\r\n", conn->nc_FtpPath.c_str());
}

void on_retr(NetConnection *conn, LONG code, const std::string &line)
{
    // A refused RETR is not yet a failure. The path is tried as a directory with CWD, and if that
    // gives 250, LIST follows on the data link that is already open.
    if (code != 150 && code != 125 && code != 350) {
        // Not a file: perhaps a directory.
        (void)command_then(conn, FTP_CWD_DIRECTORY, "CWD %s\r\n", conn->nc_FtpPath.c_str());
        return;
    }
    LONG expected = -1;
    // The size is looked for behind the last bracket, so one in the file name does no harm: "150
    // Opening a(1).zip (12345 bytes)" gives 12345.
    size_t open = line.rfind('(');
    if (open != std::string::npos && line[open + 1] >= '0' && line[open + 1] <= '9') {
        long long value = std::strtoll(line.c_str() + open + 1, nullptr, 10);
        // A length that does not fit a LONG stays -1, unknown, and the end of the file is then
        // found by the data link closing.
        if (value >= 0 && value <= 0x7fffffffLL)
            expected = LONG(value);
    }
    conn->nc_Expected = expected;
    // The length stands for the whole file, so only the part still to come is added: 10000 bytes
    // from offset 4000 add 6000.
    if (expected > 0 && uint64_t(expected) > conn->nc_RangeOffset)
        NetStatus_AddTotal(conn->nc_StatusSlot, ULONG(uint64_t(expected) - conn->nc_RangeOffset));
    LineBuffer_Stop(&conn->nc_Lines);
    std::string type;
    size_t slash = conn->nc_FtpPath.rfind('/');
    // Only the part behind the last slash is looked up, so a dot in a directory name cannot pass
    // for the file's extension.
    std::string name = slash == std::string::npos ? conn->nc_FtpPath : conn->nc_FtpPath.substr(slash + 1);
    conn->nc_MimeType = MimeType_Lookup(name.c_str(), type) ? type.substr(0, CONN_SHORT_MAX) : "text/plain";
    conn->nc_Received = 0;
    conn->nc_SubState = FTP_DECIDE;
    // Ftp_Step does nothing in this state. Once the state has changed back to one it handles, the
    // sub-state FTP_DECIDE leads to on_decided.
    conn->nc_State = CONN_DECIDE;
}

// The owners decided. A start offset asked for after RETR restarts the
// file: the data link is dropped, ABOR goes out as urgent data, and after
// its two replies a new PASV, REST and RETR follow.
void on_decided(NetConnection *conn)
{
    if (conn->nc_RangeOffset != 0 && !conn->nc_FtpRestSent) {
        close_data(conn);
        // These files were opened for the transfer being dropped. The second RETR passes through
        // on_retr and a new decision, so none may stay open from the first round.
        for (NetRequest *request : conn->nc_Requests)
            if (request->nr_SaveFile) {
                Close(request->nr_SaveFile);
                request->nr_SaveFile = 0;
            }
        static const char abort[] = "ABOR\r\n";
        // Six bytes, without the terminating zero. A partial send counts as a broken link, since
        // half a command would spoil the next one.
        if (bsdsocket::send(conn->nc_ControlSocket, abort, LONG(sizeof abort - 1), MSG_OOB) != LONG(sizeof abort - 1)) {
            Http_LinkBroken(conn, Errno());
            return;
        }
        LineBuffer_Terminate(&conn->nc_Lines);
        conn->nc_SubState = FTP_ABORT_FIRST;
        return;
    }
    // After a refused REST the delivery set the offset again.
    if (conn->nc_FtpRestSent && conn->nc_RangeState != RANGE_REQUESTED)
        conn->nc_RangeOffset = 0;
    conn->nc_Interest |= CONN_DATA_READ;
    conn->nc_SubState = FTP_FILE;
    conn->nc_StartTime = now_seconds();
    conn->nc_LastDataTime = now_seconds();
    conn->nc_Transfer.tc_StartTime = Transfer_Now();
    conn->nc_NextReport = conn->nc_Received.load() + PIECE;
    Transfer_SetLamp(Conn_Transfer(conn), TRANSFER_LAMP_RECEIVING);
    LONG expected = conn->nc_Expected.load();
    if (expected >= 0)
        Transfer_StatusPrintf(Conn_Transfer(conn), CatalogStrings[MSG_RECEIVING_PAGE_TOTAL_BYTES], unsigned(expected));
    else
        Transfer_SetStatus(Conn_Transfer(conn), CatalogStrings[MSG_RECEIVING_PAGE_UNKNOWN_SIZE]);
    Transfer_ReportProgress(Conn_Transfer(conn));
}

// Counts the skipped start as present: 10000 expected from offset 4000 is reached after 6000
// received bytes. An unknown length is never reached, a length of 0 at once.
bool length_reached(const NetConnection *conn)
{
    LONG expected = conn->nc_Expected.load();
    return expected >= 0 && uint64_t(conn->nc_Received.load()) + conn->nc_RangeOffset >= uint64_t(expected);
}

// A whole file kept in memory goes into the disk cache as well. Not a
// listing (it is made anew each time), not a resumed file (memory holds
// only its end), and nothing fetched with a login of the URL: its user
// and password would stand in the cache's records.
void store_in_disk_cache(NetConnection *conn)
{
    if (conn->nc_FtpListing || conn->nc_NotCacheable || !conn->nc_KeepInMemory || !conn->nc_Data ||
        conn->nc_RangeOffset != 0 || conn->nc_Parts.user || conn->nc_Parts.password)
        return;
    Conn_StoreInDiskCache(conn);
}

// Marks the transfer as complete. Each caller has closed or parked the links before, so nothing
// more is read afterwards.
void finish(NetConnection *conn)
{
    conn->nc_State = CONN_DONE;
    conn->nc_ReportNow = true;
    Transfer_NotifyEnd(Conn_Transfer(conn));
    store_in_disk_cache(conn);
}

void park_or_close(NetConnection *conn)
{
    close_data(conn);
    ULONG ipv4 = conn->nc_Host && conn->nc_Host->dh_AddressCount ? HostLookup_ToIPv4(conn->nc_Host->dh_Addresses[0]) : 0;
    // Unread bytes in the line buffer rule out parking: the next transfer on this link would take
    // them for the answer to its first command. An IPv4 address is needed too, as the link is
    // parked under it; without one the link is closed.
    if (Prefs_GetInt(PREF_NET_KEEPFTP, 1) && conn->nc_ControlSocket >= 0 && conn->nc_Lines.lb_Fill == 0 && ipv4) {
        LineBuffer_Stop(&conn->nc_Lines);
        Transfer_SetLamp(Conn_Transfer(conn), TRANSFER_LAMP_PARKED);
        KeepAlive_Park(conn, ipv4, conn->nc_HostName.c_str(), conn->nc_Port, PROTO_FTP,
                       conn->nc_FtpDirectory.c_str());
    } else {
        Conn_CloseSockets(conn);
    }
}

// The data link ended, or the known length arrived. Without a known length
// only the server's final reply says whether the file is whole.
void data_ended(NetConnection *conn)
{
    close_data(conn);
    conn->nc_FtpDataEnded = true;
    // With the whole file here and no wish to keep the link, the final reply has no more use, so
    // it is not waited for.
    if (length_reached(conn) && !Prefs_GetInt(PREF_NET_KEEPFTP, 1)) {
        Conn_CloseSockets(conn);
        finish(conn);
        return;
    }
    LineBuffer_Terminate(&conn->nc_Lines);
    conn->nc_FtpDeadline = now_seconds() + FINAL_REPLY_SECONDS;
    conn->nc_SubState = FTP_FINAL;
}

void on_final(NetConnection *conn, LONG code, const std::string &line)
{
    if (code == 226 || code == 250) {
        park_or_close(conn);
        // The order of these checks sets the link's fate: a good reply allows parking, while a bad
        // one after a complete file still counts as success but closes the link, whose condition
        // is then unclear.
        finish(conn);
    } else if (length_reached(conn)) {
        Conn_CloseSockets(conn);
        finish(conn);
    } else {
        fail_reply(conn, line.c_str());
    }
}

// Hands received bytes on and keeps the progress marks. False means the transfer has already been
// failed, so the caller must return at once.
bool take(NetConnection *conn, const char *bytes, LONG length)
{
    if (!Conn_Write(conn, bytes, length)) {
        fail_local(conn, "Out of memory");
        return false;
    }
    ULONG received = conn->nc_Received.load();
    if (received >= conn->nc_NextReport) {
        conn->nc_NextReport = received + PIECE;
        conn->nc_ReportNow = true;
    }
    // New data ends a stall, and the lamp goes back to receiving only on that change, not with
    // each piece.
    if (conn->nc_Stalled) {
        conn->nc_Stalled = false;
        conn->nc_Transfer.tc_Stalled = FALSE;
        Transfer_SetLamp(Conn_Transfer(conn), TRANSFER_LAMP_RECEIVING);
    }
    conn->nc_LastDataTime = now_seconds();
    return true;
}

// Only marks the transfer as stalled and shows it; it ends nothing. The first test makes the
// change happen once per stall, until take clears the flag.
void check_stall(NetConnection *conn)
{
    if (conn->nc_Stalled || now_seconds() - conn->nc_LastDataTime < FTP_STALL_SECONDS)
        return;
    conn->nc_Stalled = true;
    conn->nc_Transfer.tc_Stalled = TRUE;
    conn->nc_ReportNow = true;
    Transfer_SetLamp(Conn_Transfer(conn), TRANSFER_LAMP_STALLED);
    Transfer_ReportProgress(Conn_Transfer(conn));
}

void read_file(NetConnection *conn)
{
    char *piece = read_piece();
    if (!piece) {
        fail_local(conn, "Out of memory");
        return;
    }
    bool moved = false;
    for (LONG budget = PASS_BUDGET; budget > 0;) {
        LONG wanted = READ_SIZE;
        LONG expected = conn->nc_Expected.load();
        if (expected >= 0) {
            // Limits the read to what is left: of 10000 bytes from offset 4000, with 5000
            // received, 1000 are asked for. The sum is signed so that an offset beyond the end
            // gives a negative rest, which becomes 0.
            int64_t left = int64_t(expected) - int64_t(conn->nc_Received.load()) - int64_t(conn->nc_RangeOffset);
            wanted = left < READ_SIZE ? LONG(left > 0 ? left : 0) : READ_SIZE;
        }
        // With nothing left, no read is made and the 0 is handled like a closed link. An empty
        // file therefore ends here at once, without waiting for the server to close.
        LONG got = wanted > 0 ? Conn_RecvData(conn, piece, wanted) : 0;
        if (got < 0 && would_block())
            break;
        if (got < 0) {
            Http_LinkBroken(conn, Errno());
            return;
        }
        if (got == 0) {
            // A link closed too early is an error only when the length is known. Otherwise
            // data_ended goes on to the server's final reply, which decides.
            if (conn->nc_Expected.load() >= 0 && !length_reached(conn)) {
                close_data(conn);
                fail_local(conn, ENDED_SHORT);
                return;
            }
            data_ended(conn);
            return;
        }
        if (!take(conn, piece, got))
            return;
        moved = true;
        budget -= got;
        // Tested after each piece, because a server may keep the data link open after the last
        // byte.
        if (length_reached(conn)) {
            data_ended(conn);
            return;
        }
    }
    conn->nc_Ready &= ~CONN_DATA_READ;
    // A pass that moved any bytes reports them; only one that found nothing looks for a stall.
    if (moved)
        Transfer_ReportProgress(Conn_Transfer(conn));
    else
        check_stall(conn);
}

// ---- Directories ----

void on_list(NetConnection *conn, LONG code, const std::string &line)
{
    if (code != 150 && code != 125) {
        fail_reply(conn, line.c_str());
        return;
    }
    Transfer_SetStatus(Conn_Transfer(conn), CatalogStrings[MSG_RETRIEVING_FTP_DIRECTORY_LISTING]);
    Conn_BeginPage(conn, "text/html");
    conn->nc_FtpListing = true;
    // A listing has no known length, so length_reached stays false and only a 226 or 250 can
    // complete it.
    conn->nc_Expected = -1;
    // Path and host come from the URL and go into the page, so their markup characters are escaped
    // first.
    std::string path = Conn_EscapeHTML(conn->nc_FtpPath.c_str());
    std::string host = Conn_EscapeHTML(conn->nc_Parts.host ? conn->nc_Parts.host : "");
    bool written = Conn_Printf(conn,
                               "<HEAD><TITLE>FTP directory %s</TITLE><BODY><H2>FTP directory <B>%s</B> on "
                               "<B>%s</B></H2><HR><PRE>",
                               path.c_str(), path.c_str(), host.c_str());
    // Once a write has failed, the && chain skips the others, and one test at the end covers them
    // all.
    for (const std::string &welcome : conn->nc_FtpWelcome)
        written = written && Conn_WriteEscaped(conn, welcome.c_str()) && Conn_WriteString(conn, "\n");
    if (!conn->nc_FtpWelcome.empty())
        written = written && Conn_WriteString(conn, "<HR>");
    if (!written) {
        fail_local(conn, "Out of memory");
        return;
    }
    // The final reply waits in the control link until the listing ended.
    LineBuffer_Stop(&conn->nc_Lines);
    conn->nc_Interest |= CONN_DATA_READ;
    conn->nc_LastDataTime = now_seconds();
    conn->nc_ReportNow = true;
    conn->nc_SubState = FTP_LISTING;
    conn->nc_State = CONN_DATA;
}

// The URL the rows link to: the listing's own, without its password (no
// generated page shows one), so a named user's links keep the user.
std::string listing_base(const NetConnection *conn)
{
    // A copy of the parts: clearing pointers in it leaves the connection's own URL as it was.
    URLParts parts = conn->nc_Parts;
    parts.password = nullptr;
    parts.query = nullptr;
    parts.fragment = nullptr;
    return URL_Compose(&parts);
}

bool listing_line(NetConnection *conn, std::string line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    FtpListingRow row = Ftp_ListingRow(line.c_str(), listing_base(conn).c_str(), int64_t(Time_Now()));
    // A line that yields no HTML is skipped and counts as success; false is kept for a failed
    // write. It is not counted in the totals either.
    if (row.html.empty())
        return true;
    if (row.directory) {
        conn->nc_FtpDirectories++;
    } else {
        conn->nc_FtpFiles++;
        conn->nc_FtpTotal += row.size;
    }
    return Conn_WriteString(conn, row.html.c_str()) != FALSE;
}

// Splits arriving bytes into lines; an overlong line is dropped whole.
bool listing_bytes(NetConnection *conn, const char *bytes, LONG length)
{
    for (LONG i = 0; i < length; i++) {
        char c = bytes[i];
        if (c == '\n') {
            bool ok = conn->nc_FtpDropLine || listing_line(conn, conn->nc_FtpListingLine);
            conn->nc_FtpListingLine.clear();
            conn->nc_FtpDropLine = false;
            if (!ok)
                return false;
        } else if (!conn->nc_FtpDropLine) {
            conn->nc_FtpListingLine += c;
            // This bounds the memory a server can fill by never sending a line end. The rest of
            // such a line is ignored until the next "\n", where normal splitting resumes.
            if (conn->nc_FtpListingLine.size() > FTP_LISTING_LINE_MAX) {
                conn->nc_FtpListingLine.clear();
                conn->nc_FtpDropLine = true;
            }
        }
    }
    return true;
}

void end_listing(NetConnection *conn)
{
    // The last line may come without a line end and still gives a row, unless it was being
    // dropped.
    bool ok = conn->nc_FtpDropLine || conn->nc_FtpListingLine.empty() || listing_line(conn, conn->nc_FtpListingLine);
    conn->nc_FtpListingLine.clear();
    // The total is rounded up to whole kilobytes: 1 byte shows as 1K, 1024 as 1K and 1025 as 2K.
    ok = ok && Conn_Printf(conn,
                           "<HR></PRE><FONT SIZE=-1>Total %lu directories, %lu files (%lluK)<HR>\n%s</BODY>\n"
                           "</HTML>\n",
                           (unsigned long)conn->nc_FtpDirectories, (unsigned long)conn->nc_FtpFiles,
                           (unsigned long long)((conn->nc_FtpTotal + 1023) / 1024), FOOTER_ADDRESS);
    if (!ok) {
        fail_local(conn, "Out of memory");
        return;
    }
    conn->nc_ReportNow = true;
    close_data(conn);
    conn->nc_FtpDataEnded = true;
    LineBuffer_Terminate(&conn->nc_Lines);
    // The page is written, but the transfer is not done until on_final sees the server's reply.
    conn->nc_SubState = FTP_FINAL;
}

// Reads as read_file does, but without a length: only the closing of the data link ends a listing.
void read_listing(NetConnection *conn)
{
    char *piece = read_piece();
    if (!piece) {
        fail_local(conn, "Out of memory");
        return;
    }
    for (LONG budget = PASS_BUDGET; budget > 0;) {
        LONG got = Conn_RecvData(conn, piece, READ_SIZE);
        if (got < 0 && would_block())
            break;
        if (got < 0) {
            Http_LinkBroken(conn, Errno());
            return;
        }
        if (got == 0) {
            end_listing(conn);
            return;
        }
        conn->nc_LastDataTime = now_seconds();
        if (!listing_bytes(conn, piece, got)) {
            fail_local(conn, "Out of memory");
            return;
        }
        budget -= got;
    }
    conn->nc_Ready &= ~CONN_DATA_READ;
}

// ---- The step ----

void on_link(NetConnection *conn)
{
    if (!start_lines(conn)) {
        fail_local(conn, "Out of memory");
        return;
    }
    // A fresh link must hear the greeting first. A reused one is logged in already and sends no
    // greeting, so waiting for one would hang; it starts with CWD or PASV.
    if (!conn->nc_Reused) {
        conn->nc_SubState = FTP_GREETING;
        return;
    }
    if (conn->nc_FtpDirectory.empty())
        (void)command_then(conn, FTP_PASV, "PASV\r\n");
    else
        (void)command_then(conn, FTP_CWD_PARKED, "CWD %s\r\n", conn->nc_FtpDirectory.c_str());
}

// The sub-states in which the next event is a reply on the control link. A new one must be added
// both here and in on_reply: without the entry here, Ftp_Step returns without ever reading its
// reply.
bool is_reply_state(LONG sub)
{
    switch (sub) {
    case FTP_GREETING: case FTP_USER: case FTP_PASS: case FTP_TYPE: case FTP_PWD: case FTP_CWD_PARKED:
    case FTP_PASV: case FTP_REST: case FTP_RETR: case FTP_CWD_DIRECTORY: case FTP_LIST: case FTP_FINAL:
    case FTP_ABORT_FIRST: case FTP_ABORT_SECOND:
        return true;
    default:
        return false;
    }
}

// Hands a complete reply to the step that waits for it. TYPE and both CWD cases need just one
// code, so expect_then covers them.
void on_reply(NetConnection *conn, LONG sub, LONG code, const std::string &line)
{
    switch (sub) {
    case FTP_GREETING: on_greeting(conn, code, line); break;
    case FTP_USER: on_user(conn, code, line); break;
    case FTP_PASS: on_pass(conn, code, line); break;
    case FTP_TYPE: expect_then(conn, code, 200, line, FTP_PWD, "PWD\r\n"); break;
    case FTP_PWD: on_pwd(conn, code, line); break;
    case FTP_CWD_PARKED: expect_then(conn, code, 250, line, FTP_PASV, "PASV\r\n"); break;
    case FTP_PASV: on_pasv(conn, code, line); break;
    case FTP_REST: on_rest(conn, code, line); break;
    case FTP_RETR: on_retr(conn, code, line); break;
    case FTP_CWD_DIRECTORY: expect_then(conn, code, 250, line, FTP_LIST, "LIST\r\n"); break;
    case FTP_LIST: on_list(conn, code, line); break;
    case FTP_FINAL: on_final(conn, code, line); break;
    // The two replies after ABOR belong to the broken-off RETR and to ABOR itself. Their codes do
    // not matter, but both must be read, or the first would be taken for the answer to PASV.
    case FTP_ABORT_FIRST: conn->nc_SubState = FTP_ABORT_SECOND; break;
    case FTP_ABORT_SECOND: (void)command_then(conn, FTP_PASV, "PASV\r\n"); break;
    default: break;
    }
}

}  // namespace

void Ftp_Init()
{
    NetServer_SetProtocolMachine(PROTO_FTP, Ftp_Step);
}

// Prepares a connection from its URL parts and starts the host look-up. The fields are decoded and
// checked before anything goes out, so a refused URL never reaches the network.
void Ftp_Open(NetConnection *conn)
{
    conn->nc_Protocol = PROTO_FTP;
    conn->nc_SubState = FTP_LINK;
    bool named = conn->nc_Parts.user != nullptr;
    if (!decode_field(conn->nc_Parts.path, FTP_PATH_MAX, conn->nc_FtpPath) ||
        !decode_field(named ? conn->nc_Parts.user : "anonymous", FTP_LOGIN_MAX, conn->nc_FtpUser) ||
        !decode_field(conn->nc_Parts.password, FTP_LOGIN_MAX, conn->nc_FtpPassword)) {
        conn->nc_FtpPassword.clear();
        fail_local(conn, REFUSED_URL);
        return;
    }
    // The key a parked link must have been logged in with.
    std::string password = conn->nc_Parts.password ? conn->nc_FtpPassword
                           : named                 ? std::string(1, ASKED_MARK)
                                                   : anonymous_password();
    // For a user "bob" without a password the key is "bob", a line break and the mark; without a
    // user it is "anonymous", a line break and the anonymous password.
    conn->nc_LoginKey = conn->nc_FtpUser + '\n' + password;
    Transfer_NotifyStart(Conn_Transfer(conn));
    Conn_Lookup(conn, conn->nc_Parts.host ? conn->nc_Parts.host : "undefined", conn->nc_Parts.port);
}

void Ftp_Step(NetConnection *conn)
{
    // Every round handles one reply or one piece; the bound keeps one
    // connection from holding the pass.
    for (int round = 0; round < 64; round++) {
        // State and sub-state are noted before the handler runs, so that the end of the round can
        // tell whether it changed anything.
        LONG state = conn->nc_State;
        LONG sub = conn->nc_SubState;
        // Other states belong to the surrounding connection code. This also ends the loop as soon
        // as a handler has failed, finished or handed over the transfer.
        if (state != CONN_PROTOCOL && state != CONN_DATA)
            return;
        if (sub == FTP_LINK) {
            on_link(conn);
        } else if (sub == FTP_ASK_PASSWORD) {
            ask_password(conn);
        } else if (sub == FTP_DATA_CONNECT) {
            check_data_connect(conn);
        } else if (sub == FTP_DECIDE) {
            on_decided(conn);
        } else if (sub == FTP_FILE) {
            read_file(conn);
        } else if (sub == FTP_LISTING) {
            read_listing(conn);
        } else if (is_reply_state(sub) && conn->nc_Lines.lb_Mode != LINEBUFFER_OFF) {
            std::string line;
            // Continuation lines are kept for just two replies, the login's and that of the CWD
            // into a listed directory, as these carry the texts shown above a listing.
            LONG code = read_reply(conn, sub == FTP_PASS || sub == FTP_CWD_DIRECTORY, line);
            // Gives up on a final reply only when all the bytes are here. Without a known length
            // the wait goes on, since nothing else shows that the file is whole.
            if (code == 0 && sub == FTP_FINAL && length_reached(conn) && now_seconds() >= conn->nc_FtpDeadline) {
                Conn_CloseSockets(conn);
                finish(conn);
            }
            if (code <= 0)
                return;
            on_reply(conn, sub, code, line);
            // A reply was consumed, so the loop goes on even if the sub-state is the same; another
            // reply may already be in the buffer.
            continue;
        } else {
            return;
        }
        if (conn->nc_State == state && conn->nc_SubState == sub)
            return;  // nothing moved: wait
    }
}
