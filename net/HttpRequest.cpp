// HTTP_SEND of the HTTP client: the request text and sending it.

#include <cstdio>
#include <cstring>

#include "core/CatalogStrings.h"
#include "core/Locale.h"
#include "core/Prefs.h"
#include "core/PrefsGlobals.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "net/ConnConnect.h"
#include "net/Cookie.h"
#include "net/Http.h"
#include "net/PostData.h"
#include "net/URL.h"
#include "platform/bsdsocket/Socket.h"

namespace {

// The boundary a multipart body's first line names ("--" and at most 70
// boundary characters): the form code changes it when a part holds the
// usual one (its boundaries never end in "--"). The usual one for a body
// that names none.
std::string body_boundary(const UBYTE *body, ULONG length)
{
    std::string boundary;
    if (length > 2 && body[0] == '-' && body[1] == '-')
        for (ULONG i = 2; i < length && i < 72 && body[i] != '\r'; ++i) {
            unsigned char c = body[i];
            if (c <= ' ' || c > '~' || c == '"')
                return HTTP_MULTIPART_BOUNDARY;
            boundary += char(c);
        }
    // A body of no parts begins with its closing line, the boundary and "--".
    if (boundary.size() > 2 && boundary.compare(boundary.size() - 2, 2, "--") == 0)
        boundary.resize(boundary.size() - 2);
    return boundary.empty() ? std::string(HTTP_MULTIPART_BOUNDARY) : boundary;
}

// Days since 1970-01-01 to the civil date (proleptic Gregorian).
void civil_from_days(int64_t days, int *year, int *month, int *day)
{
    days += 719468;
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    int64_t dayOfEra = days - era * 146097;
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t mp = (5 * dayOfYear + 2) / 153;
    *day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    *month = int(mp < 10 ? mp + 3 : mp - 9);
    *year = int(yearOfEra + era * 400 + (*month <= 2 ? 1 : 0));
}

void add_line(std::string &out, CONST_STRPTR name, const std::string &value)
{
    out += name;
    out += value;
    out += "\r\n";
}

// Host header: the name, and the port when it is not the scheme's own.
std::string host_value(const NetConnection *conn)
{
    std::string host = conn->nc_Parts.host ? conn->nc_Parts.host : "";
    LONG port = conn->nc_Parts.port;
    if (port && port != URL_DefaultPort(conn->nc_Parts.scheme ? conn->nc_Parts.scheme : "http"))
        host += ':' + std::to_string(port);
    return host;
}

// No blank, no control byte (up to end, or the end of the text).
bool is_token(CONST_STRPTR text, char end = 0)
{
    for (; *text && *text != end; text++)
        if (UBYTE(*text) <= ' ' || UBYTE(*text) == 0x7f)
            return false;
    return true;
}

// A header value from outside (referrer, settings) must not end the line.
bool is_single_line(const std::string &text)
{
    return text.find_first_of("\r\n") == std::string::npos;
}

// The URL a proxy is asked for: the working URL without user and password
// (they never travel in a request line).
std::string proxy_target(const NetConnection *conn)
{
    if (!conn->nc_Parts.user && !conn->nc_Parts.password)
        return conn->nc_WorkingURL;
    URLParts parts = conn->nc_Parts;
    parts.user = nullptr;
    parts.password = nullptr;
    parts.fragment = nullptr;
    return URL_Compose(&parts);
}

}  // namespace

std::string Http_IfModifiedSince(int64_t programTime)
{
    int64_t utc = programTime - (Locale_IsOpen() ? Locale_TimeZoneOffset() : 0);
    int64_t days = utc >= 0 ? utc / 86400 : (utc - 86399) / 86400;
    int64_t seconds = utc - days * 86400;
    int year, month, day;
    civil_from_days(days, &year, &month, &day);
    static const char WEEKDAYS[] = "ThuFriSatSunMonTueWed";  // 1970-01-01 was a Thursday
    static const char MONTHS[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    int weekday = int(((days % 7) + 7) % 7);
    char text[96];
    std::snprintf(text, sizeof text, "If-Modified-Since: %3.3s, %u %3.3s %04d %02d:%02d:%02d GMT\r\n",
                  WEEKDAYS + 3 * weekday, unsigned(day), MONTHS + 3 * (month - 1), year, int(seconds / 3600),
                  int(seconds / 60 % 60), int(seconds % 60));
    return text;
}

BOOL Http_BuildRequest(NetConnection *conn, std::string &out, const UBYTE **body, ULONG *bodyLength,
                       CONST_STRPTR *why)
{
    *why = nullptr;
    *body = nullptr;
    *bodyLength = 0;
    BOOL multipart = FALSE;
    if (conn->nc_PostBody) {
        *body = PostData_Fetch(ULONG(conn->nc_FormBody), bodyLength, &multipart);
        if (!*body)
            conn->nc_PostBody = false;  // gone: a plain GET
    }
    bool posting = *body != nullptr;
    bool secure = conn->nc_Secure != SECURE_PLAIN;
    bool http11 = !(conn->nc_Host && conn->nc_Host->dh_Http10Only.load()) && !posting && !secure;
    conn->nc_HTTP11 = http11;
    // Only a plain request through a proxy names the whole URL; a tunnel
    // carries the request as to the server itself.
    bool wholeURL = conn->nc_ViaProxy && !secure;

    out.clear();
    out.reserve(1024);
    out += posting ? "POST " : "GET ";
    if (wholeURL) {
        out += proxy_target(conn);
    } else {
        out += '/';
        if (conn->nc_Parts.path)
            out += conn->nc_Parts.path;
        if (conn->nc_Parts.query) {
            out += '?';
            out += conn->nc_Parts.query;
        }
    }
    // URLs opened here are escaped; one that still holds a blank or a
    // control byte (a caller's own) could add lines to the request.
    if (!is_token(out.c_str() + (posting ? 5 : 4))) {
        *why = "The URL holds a blank or a control character";
        return FALSE;
    }
    out += http11 ? " HTTP/1.1\r\n" : " HTTP/1.0\r\n";
    if (!conn->nc_Referrer.empty() && is_single_line(conn->nc_Referrer))
        add_line(out, "Referer: ", conn->nc_Referrer);
    add_line(out, "User-Agent: ", Http_UserAgent());
    std::string host = host_value(conn);
    if (!is_token(host.c_str())) {
        *why = "The host name holds a blank or a control character";
        return FALSE;
    }
    add_line(out, "Host: ", host);
    std::string language;
    Prefs_CopyAcceptLanguage(language);
    if (!language.empty() && is_single_line(language))
        add_line(out, "Accept-Language: ", language);
    if (posting) {
        char line[160];
        if (multipart)
            std::snprintf(line, sizeof line,
                          "Content-Type: multipart/form-data; boundary=%s\r\nContent-Length: %u\r\n",
                          body_boundary(*body, *bodyLength).c_str(), unsigned(*bodyLength));
        else
            std::snprintf(line, sizeof line,
                          "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: %u\r\n",
                          unsigned(*bodyLength));
        out += line;
    }
    if (conn->nc_AuthTries > 0 && !conn->nc_Credentials.empty())
        add_line(out, "Authorization: Basic ", conn->nc_Credentials);
    if (wholeURL) {
        std::string proxy = Http_ProxyCredentials();
        if (!proxy.empty())
            add_line(out, "Proxy-Authorization: Basic ", proxy);
    }
    if (conn->nc_CachedDate && !conn->nc_Reload)
        out += Http_IfModifiedSince(conn->nc_CachedDate);
    else if (conn->nc_Reload)
        out += "Pragma: no-cache\r\n";
    if (http11)
        out += "Connection: Keep-Alive\r\n";
    // Sent again after a kept link died under it, a range request stays one.
    if (conn->nc_RangeOffset != 0 &&
        (conn->nc_RangeState == RANGE_ACCEPTED || conn->nc_RangeState == RANGE_REQUESTED)) {
        char line[48];
        std::snprintf(line, sizeof line, "Range: bytes=%lu-\r\n", (unsigned long)conn->nc_RangeOffset);
        out += line;
        conn->nc_RangeState = RANGE_REQUESTED;
    }
    out += "Accept: text/html;level=3\r\nAccept: text/html;version=3.0\r\nAccept: */*\r\n";
    (void)Cookie_BuildHeader(conn->nc_Parts.host, conn->nc_Parts.path ? conn->nc_Parts.path : "", out,
                             secure ? TRUE : FALSE);
    out += "\r\n";
    if (out.size() > HTTP_REQUEST_MAX) {
        *why = "The request is too long to be sent";
        return FALSE;
    }
    return TRUE;
}

namespace {

// The tunnel request to the proxy: CONNECT host:port, with the proxy login.
std::string connect_request(const NetConnection *conn)
{
    std::string target = conn->nc_Parts.host ? conn->nc_Parts.host : "";
    target += ':' + std::to_string(conn->nc_Parts.port ? conn->nc_Parts.port : 443);
    std::string out = "CONNECT " + target + " HTTP/1.0\r\n";
    add_line(out, "User-Agent: ", Http_UserAgent());
    add_line(out, "Host: ", target);
    std::string proxy = Http_ProxyCredentials();
    if (!proxy.empty())
        add_line(out, "Proxy-Authorization: Basic ", proxy);
    out += "\r\n";
    return out;
}

void send_failed(NetConnection *conn)
{
    LONG error = Errno();
    if ((conn->nc_Reused || conn->nc_HTTP11) && Http_Reconnect(conn))
        return;
    Http_LinkBroken(conn, error);
}

}  // namespace

void Http_SendRequest(NetConnection *conn)
{
    if (conn->nc_Secure == SECURE_TUNNEL) {
        // The proxy's tunnel: the CONNECT goes in the clear, nothing else.
        std::string request = connect_request(conn);
        if (!is_token(request.c_str() + 8, ' ')) {
            Http_Fail(conn, "The host name holds a blank or a control character");
            return;
        }
        if (Conn_Send(conn, request.data(), LONG(request.size())) != 1) {
            send_failed(conn);
            return;
        }
        Transfer_SetStatus(Conn_Transfer(conn), CatalogStrings[MSG_CONNECT_REQUEST_SENT_NOW]);
        conn->nc_SubState = HTTP_STATUS;
        conn->nc_Status = 0;
        conn->nc_HeaderBytes = 0;
        if (!Http_StartLines(conn))
            Http_Fail(conn, "Out of memory");
        return;
    }
    if (conn->nc_Secure && !Http_SecureStep(conn))
        return;

    std::string request;
    const UBYTE *body = nullptr;
    ULONG bodyLength = 0;
    CONST_STRPTR why = nullptr;
    if (!Http_BuildRequest(conn, request, &body, &bodyLength, &why)) {
        Http_Fail(conn, why);
        return;
    }
    if (!conn->nc_Secure) {
        Transfer_StatusPrintf(Conn_Transfer(conn), CatalogStrings[MSG_CONNECTION_ESTABLISHED_SENDING_REQUEST],
                              conn->nc_HTTP11 ? "HTTP/1.1" : "HTTP/1.0");
        (void)Net_SetNonBlocking(conn->nc_ControlSocket, FALSE);
    }
    if (Conn_Send(conn, request.data(), LONG(request.size())) != 1 ||
        (body && bodyLength && Conn_Send(conn, body, LONG(bodyLength)) != 1)) {
        send_failed(conn);
        return;
    }
    conn->nc_Headers.clear();
    conn->nc_Status = 0;
    conn->nc_HeaderBytes = 0;
    conn->nc_SubState = HTTP_STATUS;
    if (!Http_StartLines(conn))
        Http_Fail(conn, "Out of memory");
}
