// Sub-states CONN_LOOKUP-3 of the HTTP client: the status line, the header lines and
// what the header means (type, length, link, cookies, credentials).

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/CatalogStrings.h"
#include "core/Prefs.h"
#include "core/Time.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "net/Auth.h"
#include "net/ConnStart.h"
#include "net/Cookie.h"
#include "net/DiskCache.h"
#include "net/Http.h"
#include "net/NetServer.h"
#include "net/NetStatusBoard.h"
#include "net/URL.h"
#include "platform/base/Latin1.h"
#include "platform/bsdsocket/Socket.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"
#include "platform/toolkit/MimeType.h"

namespace {

CONST_STRPTR skip_blanks(CONST_STRPTR p)
{
    while (*p == ' ' || *p == '\t')
        p++;
    return p;
}

std::string cut(CONST_STRPTR text, size_t most)
{
    std::string out = text ? text : "";
    if (out.size() > most)
        out.resize(most);
    return out;
}

// A decimal length: digits only (blanks around allowed), below 2^31.
bool parse_length(CONST_STRPTR text, LONG *out)
{
    CONST_STRPTR p = skip_blanks(text);
    if (*p < '0' || *p > '9')
        return false;
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p++ - '0');
        if (value > 0x7fffffff)
            return false;
    }
    if (*skip_blanks(p))
        return false;
    *out = LONG(value);
    return true;
}

void release_copy(NetConnection *conn)
{
    if (!conn->nc_CacheLock)
        return;
    DiskCacheHit hit;
    hit.dch_Lock = conn->nc_CacheLock;
    DiskCache_ReleaseHit(&hit);
    conn->nc_CacheLock = 0;
}

// A new attempt on the same connection (credentials, fallback, resume).
void restart(NetConnection *conn)
{
    Http_Restart(conn);
    Conn_SetText(conn, "");
}

// The line the buffer cut gets its line end back (an HTTP/0.9 answer is
// the document from its first byte on).
void restore_line(LineBuffer *lb)
{
    ULONG length = lb->lb_LineLength;
    if (length == 0)
        return;
    lb->lb_Buffer[length - 1] = '\n';
    if (length >= 2 && std::strlen(lb->lb_Buffer) == length - 2)
        lb->lb_Buffer[length - 2] = '\r';
    lb->lb_Buffer[lb->lb_Fill] = 0;
}

// The value of a parameter (name=value or name="value") in a header.
std::string parameter(CONST_STRPTR header, CONST_STRPTR name, size_t most)
{
    size_t length = std::strlen(name);
    for (CONST_STRPTR p = header; *p; p++) {
        if (Strnicmp(p, name, LONG(length)) != 0 || (p != header && ToLower(UBYTE(p[-1])) >= 'a' &&
                                                     ToLower(UBYTE(p[-1])) <= 'z'))
            continue;
        CONST_STRPTR q = skip_blanks(p + length);
        if (*q != '=')
            continue;
        q = skip_blanks(q + 1);
        std::string value;
        if (*q == '"') {
            for (q++; *q && *q != '"'; q++)
                value += *q;
        } else {
            for (; *q && *q != ',' && *q != ';' && *q != ' '; q++)
                value += *q;
        }
        return cut(value.c_str(), most);
    }
    return "";
}

constexpr char HEADER_TOO_LONG[] = "The server's header is longer than 256 KiB";

// Counts the line returned last against the header's bound; FALSE (and the
// transfer failed) past it.
bool count_line(NetConnection *conn)
{
    conn->nc_HeaderBytes += conn->nc_Lines.lb_LineLength;
    if (conn->nc_HeaderBytes <= HTTP_HEADER_MAX)
        return true;
    Http_ProtocolError(conn, HEADER_TOO_LONG);
    return false;
}

// The link ended (or a line passed the line buffer's bound) inside the
// header.
void ended_in_header(NetConnection *conn)
{
    if (conn->nc_Lines.lb_Error == EMSGSIZE)
        Http_ProtocolError(conn, HEADER_TOO_LONG);
    else
        Http_LinkBroken(conn, conn->nc_Lines.lb_Error);
}

// A NUL byte would cut the line's text short: the header could mean
// something else than what was sent.
bool holds_nul(const LineBuffer *lb, CONST_STRPTR line)
{
    return std::strlen(line) != lb->lb_TextLength;
}

// The status code: three digits behind the blank(s) after the version, then
// a blank or the end; -1 when there is no such number.
LONG status_code(CONST_STRPTR line)
{
    CONST_STRPTR p = skip_blanks(std::strchr(line, ' '));
    for (int i = 0; i < 3; i++)
        if (p[i] < '0' || p[i] > '9')
            return -1;
    if (p[3] && p[3] != ' ' && p[3] != '\t')
        return -1;
    return (p[0] - '0') * 100 + (p[1] - '0') * 10 + (p[2] - '0');
}

}  // namespace

void Http_ReadStatusLine(NetConnection *conn, STRPTR line)
{
    LineBuffer *lb = &conn->nc_Lines;
    if (!line) {
        LONG error = lb->lb_Error;
        if (error != EMSGSIZE && (conn->nc_Reused || conn->nc_HTTP11) && Http_Reconnect(conn))
            return;
        ended_in_header(conn);
        return;
    }
    bool interim = conn->nc_Status >= 100 && conn->nc_Status < 200;
    bool statusLine = Strnicmp(line, "HTTP", 4) == 0 && std::strchr(line, ' ');
    // The first line of an HTTP/0.9 answer is the document's, not header.
    if ((statusLine || interim) && !count_line(conn))
        return;
    if (!statusLine && interim) {
        // The header lines of a 100 Continue, up to its empty line.
        if (!*line)
            conn->nc_Status = 0;
        LineBuffer_ConsumeLine(lb);
        return;
    }
    if (!statusLine) {
        // No status line: an HTTP/0.9 answer, this line included.
        restore_line(lb);
        LineBuffer_Stop(lb);
        conn->nc_Headers.clear();
        conn->nc_Status = 0;
        conn->nc_ServerKeeps = false;
        release_copy(conn);
        conn->nc_SubState = HTTP_INTERPRET;
        return;
    }
    LONG code = status_code(line);
    if (code < 0 || holds_nul(lb, line)) {
        Http_ProtocolError(conn, "Server sent an invalid status line");
        return;
    }
    conn->nc_Status = code;
    if (code < 200) {
        LineBuffer_ConsumeLine(lb);
        return;
    }
    if (conn->nc_Secure == SECURE_TUNNEL) {
        // The proxy's answer to CONNECT: 200 opens the tunnel, 407 asks for
        // the proxy login (after its header), anything else fails.
        if (code != 200) {
            char text[CONN_TEXT_MAX + 1];
            std::snprintf(text, sizeof text, CatalogStrings[MSG_SERVER_RETURNED], line);
            if (code != 407) {
                Http_Fail(conn, text);
                return;
            }
            Conn_SetText(conn, text);
        }
        LineBuffer_ConsumeLine(lb);
        conn->nc_SubState = HTTP_HEADER;
        return;
    }
    bool hadCopy = conn->nc_CachedDate != 0 && conn->nc_CacheLock;
    if (code == 304 && hadCopy) {
        DiskCache_Count(DISKCACHE_VERIFIED_OK);
        DiskCache_AddVerified(conn->nc_URLKey.c_str());
        Conn_CloseSockets(conn);
        Conn_DeliverFromCache(conn);
        return;
    }
    if (code >= 300)
        conn->nc_NotCacheable = true;
    if (conn->nc_HTTP11 && std::strlen(line) >= 8 && line[7] <= '0' && code >= 400 && conn->nc_Host) {
        conn->nc_Host->dh_Http10Only = 1;
        conn->nc_HTTP11 = false;
        restart(conn);
        return;
    }
    if (hadCopy)
        DiskCache_Count(DISKCACHE_NOT_VERIFIED);
    release_copy(conn);
    if (code >= 400) {
        char text[CONN_TEXT_MAX + 1];
        std::snprintf(text, sizeof text, CatalogStrings[MSG_SERVER_RETURNED], line);
        Conn_SetText(conn, text);
    }
    LineBuffer_ConsumeLine(lb);
    conn->nc_SubState = HTTP_HEADER;
}

void Http_ReadHeaderLine(NetConnection *conn, STRPTR line)
{
    LineBuffer *lb = &conn->nc_Lines;
    if (!line) {
        ended_in_header(conn);
        return;
    }
    if (!count_line(conn))
        return;
    if (holds_nul(lb, line)) {
        Http_ProtocolError(conn, "Server sent a header line holding a NUL byte");
        return;
    }
    if (!*line) {
        LineBuffer_ConsumeLine(lb);
        if (conn->nc_Secure == SECURE_TUNNEL && conn->nc_Status == 407) {
            LineBuffer_Stop(lb);
            conn->nc_SubState = HTTP_INTERPRET;
            return;
        }
        if (conn->nc_Secure == SECURE_TUNNEL) {
            // The tunnel is open: the TLS link and the real request follow.
            // Anything the proxy sent behind its header is no part of it.
            if (lb->lb_Fill != 0) {
                Http_Fail(conn, CatalogStrings[MSG_SSL_HANDSHAKE_FAILED]);
                return;
            }
            LineBuffer_Stop(lb);
            conn->nc_Secure = SECURE_TLS;
            conn->nc_Headers.clear();
            conn->nc_Status = 0;
            conn->nc_SubState = HTTP_SEND;
            return;
        }
        LineBuffer_Stop(lb);
        conn->nc_SubState = HTTP_INTERPRET;
        return;
    }
    if ((*line == ' ' || *line == '\t')) {
        // A continuation with nothing to continue would be read as part of
        // the status line by some and dropped by others.
        if (conn->nc_Headers.empty()) {
            Http_ProtocolError(conn, "Server sent a continued header line with no header before it");
            return;
        }
        NetHeader &last = conn->nc_Headers.back();
        last.value += ' ';
        last.value += skip_blanks(line);
    } else if (STRPTR colon = std::strchr(line, ':')) {
        conn->nc_Headers.push_back({std::string(line, size_t(colon - line)), skip_blanks(colon + 1)});
    }
    LineBuffer_ConsumeLine(lb);
}

namespace {

void interpret_ranges(NetConnection *conn)
{
    if (conn->nc_RangeState == RANGE_REQUESTED) {
        CONST_STRPTR range = Conn_GetHeader(conn, "CONTENT-RANGE");
        unsigned long first = 0, last = 0, total = 0;
        char unit[16];
        LONG length = -1;
        CONST_STRPTR lengthText = Conn_GetHeader(conn, "CONTENT-LENGTH");
        if (range && std::sscanf(range, "%15s %lu-%lu/%lu", unit, &first, &last, &total) >= 3 &&
            first == conn->nc_RangeOffset && lengthText && parse_length(lengthText, &length) &&
            uint64_t(first) + ULONG(length) <= 0x7fffffff) {
            conn->nc_Expected = LONG(first + ULONG(length));
        } else {
            // The answer carries the document from its start.
            conn->nc_RangeOffset = 0;
            LONG whole = -1;
            conn->nc_Expected = lengthText && parse_length(lengthText, &whole) ? whole : -1;
        }
        return;
    }
    CONST_STRPTR accept = Conn_GetHeader(conn, "ACCEPT-RANGES");
    conn->nc_RangeState = !accept || Stricmp(skip_blanks(accept), "bytes") == 0 ? RANGE_ACCEPTED : RANGE_REFUSED;
}

enum class LengthFound { None, One, Invalid, Conflicting };

// Every Content-Length of the header (a line may hold a list): all the
// same value, or none.
LengthFound content_length(const NetConnection *conn, LONG *out)
{
    LengthFound found = LengthFound::None;
    for (const NetHeader &header : conn->nc_Headers) {
        if (Stricmp(header.name.c_str(), "CONTENT-LENGTH") != 0)
            continue;
        size_t from = 0;
        for (;;) {
            size_t comma = header.value.find(',', from);
            std::string item = header.value.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            LONG value = -1;
            if (!parse_length(item.c_str(), &value))
                return LengthFound::Invalid;
            if (found == LengthFound::One && value != *out)
                return LengthFound::Conflicting;
            found = LengthFound::One;
            *out = value;
            if (comma == std::string::npos)
                break;
            from = comma + 1;
        }
    }
    return found;
}

// TRUE when the last transfer coding named (over every Transfer-Encoding
// line) is chunked: "gzip, chunked" is framed in chunks.
bool chunked_last(const NetConnection *conn)
{
    std::string last;
    for (const NetHeader &header : conn->nc_Headers) {
        if (Stricmp(header.name.c_str(), "TRANSFER-ENCODING") != 0)
            continue;
        size_t comma = header.value.rfind(',');
        last = comma == std::string::npos ? header.value : header.value.substr(comma + 1);
    }
    size_t start = last.find_first_not_of(" \t");
    size_t end = last.find_last_not_of(" \t");
    return start != std::string::npos && Strnicmp(last.c_str() + start, "CHUNKED", 7) == 0 && end - start == 6;
}

// Asks for credentials (401: the server's; 407: the proxy's). TRUE when
// the request goes out again now; FALSE to deliver the answer; the
// connection stays in HTTP_INTERPRET while a question is out.
bool want_credentials(NetConnection *conn, bool proxy)
{
    char answer[AUTH_CREDENTIALS_SIZE] = {};
    std::string realm;
    if (!proxy) {
        CONST_STRPTR header = Conn_GetHeader(conn, "WWW-AUTHENTICATE");
        realm = parameter(header ? header : "", "REALM", 126);
        conn->nc_Realm = realm;
    } else {
        realm = AUTH_PROXY_REALM;
    }
    ULONG retries = proxy ? Http_ProxyLogins() : ULONG(conn->nc_AuthTries);
    std::string scheme = conn->nc_Parts.scheme ? conn->nc_Parts.scheme : "http";
    for (char &c : scheme)
        c = char(ToLower(UBYTE(c)));
    CONST_STRPTR server = proxy ? conn->nc_HostName.c_str() : (conn->nc_Parts.host ? conn->nc_Parts.host : "");
    LONG port = proxy ? conn->nc_Port : conn->nc_Parts.port;
    if (proxy)
        scheme = "http";

    BOOL ok = FALSE;
    if (conn->nc_Question) {
        LONG state = Auth_Collect(reinterpret_cast<CredentialRequest *>(conn->nc_Question), answer, &ok);
        if (state == GUIREQUEST_PENDING)
            return false;
        GUIRequest_Release(conn->nc_Question);
        conn->nc_Question = nullptr;
        if (state != GUIREQUEST_ANSWERED)
            ok = FALSE;
    } else if (Auth_FindCredentials(proxy ? nullptr : &conn->nc_Parts, scheme.c_str(), server, port,
                                    realm.c_str(), retries, answer, FALSE)) {
        ok = TRUE;
    } else {
        // The server task is woken when the user answered.
        conn->nc_Question = reinterpret_cast<GUIRequest *>(Auth_Ask(scheme.c_str(), server, port, realm.c_str(),
                                                                    retries, FALSE, FindTask(nullptr),
                                                                    SIGBREAKF_CTRL_D));
        if (conn->nc_Question)
            return false;
    }
    if (!ok)
        return false;
    if (proxy) {
        Http_SetProxyCredentials(answer);
    } else {
        conn->nc_Credentials = answer;
        conn->nc_AuthTries++;
    }
    restart(conn);
    return true;
}

}  // namespace

void Http_InterpretHeader(NetConnection *conn)
{
    LONG status = conn->nc_Status;
    if (conn->nc_Secure == SECURE_TUNNEL) {
        // The proxy refused the tunnel: with its login the CONNECT goes
        // again; its own page is never the https document.
        if (status == 407 && Http_ProxyLogins() <= ULONG(HTTP_AUTH_TRIES_MAX) &&
            (want_credentials(conn, true) || conn->nc_Question))
            return;
        Http_Fail(conn, nullptr);
        return;
    }
    bool authStatus = (status == 401 && conn->nc_AuthTries <= HTTP_AUTH_TRIES_MAX) ||
                      (status == 407 && conn->nc_ViaProxy && Http_ProxyLogins() <= ULONG(HTTP_AUTH_TRIES_MAX));
    if (conn->nc_Question && authStatus) {
        // Waiting for the user's credentials: nothing else to do now.
        if (!want_credentials(conn, status == 407) && conn->nc_Question)
            return;
        if (conn->nc_State == CONN_CONNECT)
            return;
        conn->nc_SubState = HTTP_START_BODY;
        conn->nc_State = CONN_DECIDE;
        return;
    }

    CONST_STRPTR server = Conn_GetHeader(conn, "SERVER");
    conn->nc_Server = server ? cut(server, CONN_SHORT_MAX) : "Unknown";
    CONST_STRPTR type = Conn_GetHeader(conn, "CONTENT-TYPE");
    conn->nc_MimeType = type && status < 400 ? cut(type, CONN_SHORT_MAX) : "text/html";
    if (Prefs_GetInt(PREF_NET_IGNOREMIME, 0)) {
        std::string path = conn->nc_Parts.path ? conn->nc_Parts.path : "";
        size_t slash = path.rfind('/');
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        std::string looked;
        conn->nc_MimeType = !name.empty() && MimeType_Lookup(name.c_str(), looked) ? cut(looked.c_str(), CONN_SHORT_MAX)
                                                                                  : "text/html";
    }
    CONST_STRPTR modified = Conn_GetHeader(conn, "LAST-MODIFIED");
    conn->nc_LastModified = modified ? Time_ParseHTTPDate(modified) : 0;
    CONST_STRPTR expires = Conn_GetHeader(conn, "EXPIRES");
    conn->nc_Expires = expires ? Time_ParseHTTPDate(expires) : 0;

    // A length that is no number (or too large) is no unknown length: what
    // came before the close could be any part of the document. Two lengths
    // that differ leave the document's end unknown just the same.
    LONG value = -1;
    switch (content_length(conn, &value)) {
    case LengthFound::Invalid:
        Http_ProtocolError(conn, "Server sent an invalid Content-Length");
        return;
    case LengthFound::Conflicting:
        Http_ProtocolError(conn, "Server sent two different Content-Length values");
        return;
    default:
        break;
    }
    if (conn->nc_RangeState != RANGE_REQUESTED)
        conn->nc_Expected = value;
    // These answers never carry a body, whatever their header says.
    if (status == 204 || status == 304)
        conn->nc_Expected = 0;
    conn->nc_Chunked = chunked_last(conn);
    if (conn->nc_Chunked && status != 204 && status != 304)
        conn->nc_Expected = -1;  // the chunks tell the length
    else
        conn->nc_Chunked = false;
    CONST_STRPTR connection = Conn_GetHeader(conn, "CONNECTION");
    conn->nc_ServerKeeps = conn->nc_HTTP11 && conn->nc_Status != 0 &&
                           !(connection && Stricmp(skip_blanks(connection), "CLOSE") == 0);

    if (CONST_STRPTR location = Conn_GetHeader(conn, "LOCATION")) {
        // A line end in the target would end the next request's line.
        if (std::strpbrk(location, "\r\n")) {
            Http_ProtocolError(conn, "Server sent a Location holding a line break");
            return;
        }
        std::string target = URL_Join(conn->nc_WorkingURL.c_str(), skip_blanks(location));
        // A network page may not lead to a local one.
        if (Http_JudgeRedirect(conn->nc_WorkingURL.c_str(), target.c_str(), 0) == HTTP_REDIRECT_FOLLOW)
            conn->nc_FinalURL = target;
    }
    interpret_ranges(conn);
    if (!conn->nc_Chunked && conn->nc_Expected > 0 && uint64_t(conn->nc_Expected.load()) > conn->nc_RangeOffset)
        NetStatus_AddTotal(conn->nc_StatusSlot, ULONG(uint64_t(conn->nc_Expected.load()) - conn->nc_RangeOffset));
    for (const NetHeader &header : conn->nc_Headers) {
        if (Stricmp(header.name.c_str(), "SET-COOKIE") == 0 && conn->nc_Parts.host)
            (void)Cookie_ParseSetCookie(header.value.c_str(), conn->nc_Parts.host);
        else if (Stricmp(header.name.c_str(), "PRAGMA") == 0 && Stricmp(skip_blanks(header.value.c_str()), "NO-CACHE") == 0)
            conn->nc_NotCacheable = true;
    }
    if (authStatus) {
        if (want_credentials(conn, status == 407) || conn->nc_Question)
            return;
    }
    Http_ParkWhenBodyHeld(conn);
    conn->nc_SubState = HTTP_START_BODY;
    conn->nc_State = CONN_DECIDE;
}
