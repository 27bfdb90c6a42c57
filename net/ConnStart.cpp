// Scheme dispatch of a new connection.

#include "net/ConnStart.h"

#include <cstdio>
#include <string>

#include "core/CatalogStrings.h"
#include "core/PluginHost.h"
#include "core/Prefs.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "core/Time.h"
#include "net/AboutPages.h"
#include "net/ConnConnect.h"
#include "net/DiskCache.h"
#include "net/FileProto.h"
#include "net/Ftp.h"
#include "net/Http.h"
#include "net/NetRequest.h"
#include "net/NetServer.h"
#include "net/Proxy.h"
#include "net/TransferStatus.h"
#include "net/TransferStatus.h"
#include "net/URL.h"
#include "platform/base/Latin1.h"

namespace {

// Conn_MarkFailed comes first, so that Conn_Fail works on a connection already marked with its
// text.
void fail(NetConnection *conn, CONST_STRPTR text)
{
    Conn_MarkFailed(conn, text);
    Conn_Fail(conn);
}

void unknown_method(NetConnection *conn, CONST_STRPTR scheme)
{
    char text[CONN_TEXT_MAX + 1];
    std::snprintf(text, sizeof text, CatalogStrings[MSG_UNKNOWN_URL_TRANSFER_METHOD], scheme);
    fail(conn, text);
}

// The comparison is exact; it relies on Conn_Start having put the scheme in lower case.
bool is_scheme(const std::string &scheme, CONST_STRPTR name)
{
    return scheme == name;
}

// A stored form body goes out only for a request the form code opened; an
// answer to a URL holding a password is kept in no cache.
void decide_form_body(NetConnection *conn)
{
    bool byForm = false;
    // Several requests can share one connection. One opened by a form is enough to keep the body,
    // and one with a secret is enough to bar caching, so the loop looks at each request and does
    // not stop early.
    for (const NetRequest *request : conn->nc_Requests) {
        byForm = byForm || (request->nr_Flags & NETREQF_FORM) != 0;
        if (request->nr_Flags & NETREQF_SECRET)
            conn->nc_NotCacheable = true;
    }
    // Clearing the body here also makes nc_PostBody false below, so the cache look-up treats the
    // request as one without a form body.
    if (!byForm)
        conn->nc_FormBody = 0;
    conn->nc_PostBody = conn->nc_FormBody != 0;
}

// http and https: the disk cache first (SERVE delivers the copy here).
bool consult_cache(NetConnection *conn, bool secure)
{
    DiskCacheHit hit;
    DiskCacheVerdict verdict = DiskCache_Consult(conn->nc_URLKey.c_str(), conn->nc_Reload ? TRUE : FALSE,
                                                 conn->nc_PostBody ? TRUE : FALSE, secure ? TRUE : FALSE,
                                                 Time_Now(), &hit);
    if (verdict == DISKCACHE_MISS)
        return false;
    // Any verdict but a miss leaves the lock and the dates of the stored copy on the connection.
    // If it is not served at once, FALSE sends the request on to the network with these still at
    // hand.
    conn->nc_CacheLock = hit.dch_Lock;
    conn->nc_CachedDate = hit.dch_Date;
    conn->nc_CachedExpiry = hit.dch_Expiry;
    if (verdict == DISKCACHE_SERVE) {
        Conn_DeliverFromCache(conn);
        return true;
    }
    return false;
}

// A scheme a page plug-in serves: its document, whole, as an HTML page.
bool plugin_document(NetConnection *conn)
{
    LONG length = 0;
    UBYTE *data = Plugin_FetchProtocolData(conn->nc_WorkingURL.c_str(), &length);
    // No data means that no plug-in serves the scheme, and Conn_Start goes on to report an unknown
    // method. TRUE means the connection is dealt with, even when it failed.
    if (!data)
        return false;
    conn->nc_Protocol = PROTO_INTERNAL;
    Conn_BeginPage(conn, "text/html");
    BOOL written = Conn_Write(conn, data, length);
    // Freed before the result is tested, so both outcomes give the plug-in's memory back.
    Plugin_FreeData(data);
    if (!written) {
        fail(conn, "Out of memory");
        return true;
    }
    // The document is complete at this point, so the expected size is simply what was written.
    conn->nc_Expected = LONG(conn->nc_Used);
    conn->nc_State = CONN_DONE;
    conn->nc_ReportNow = true;
    Transfer_NotifyEnd(Conn_Transfer(conn));
    return true;
}

// The order of the checks matters: cache, online switch, protocol machine, proxy. Each return
// before the end means the connection has been served, failed or handed to an opener.
void start_network(NetConnection *conn, const std::string &scheme)
{
    bool http = is_scheme(scheme, "http");
    bool https = is_scheme(scheme, "https");
    bool ftp = is_scheme(scheme, "ftp");
    if (!ftp)
        DiskCache_Count(DISKCACHE_TOTAL_HITS);
    if ((http || https) && consult_cache(conn, https))
        return;
    // Asked only after the cache, so that a stored copy can still be shown while the switch is set
    // to offline.
    if (!Net_IsOnline()) {
        fail(conn, "Not in the cache");
        return;
    }
    // All schemes here except ftp run on the HTTP machine. Ftp is let through because its machine
    // depends on whether a proxy is used, which is not known yet.
    if (!NetServer_ProtocolMachine(PROTO_HTTP) && !ftp) {
        unknown_method(conn, scheme.c_str());
        return;
    }
    std::string proxyHost;
    LONG proxyPort = 0;
    bool proxy = !is_scheme(scheme, "gopher") && !is_scheme(scheme, "wais") &&
                 Proxy_GetForURL(conn->nc_WorkingURL.c_str(), &conn->nc_Parts, proxyHost, &proxyPort);
    // A null host tells the opener to go direct; proxyPort is then still 0 unless the proxy
    // look-up changed it.
    if (https) {
        Http_OpenSecure(conn, proxy ? proxyHost.c_str() : nullptr, proxyPort);
        return;
    }
    if (ftp && !proxy) {
        if (NetServer_ProtocolMachine(PROTO_FTP)) {
            Ftp_Open(conn);
            return;
        }
        unknown_method(conn, scheme.c_str());
        return;
    }
    // Ftp gets here only with a proxy, which is spoken to over HTTP, so the HTTP check skipped
    // above is made up for now.
    if (ftp && !NetServer_ProtocolMachine(PROTO_HTTP)) {
        unknown_method(conn, scheme.c_str());
        return;
    }
    Http_Open(conn, proxy ? proxyHost.c_str() : nullptr, proxyPort);
}

}  // namespace

BOOL Net_IsOnline()
{
    // The system's own online state is not asked: the switch decides.
    return Prefs_GetInt(PREF_NET_OFFLINE, 0) ? FALSE : TRUE;
}

std::string Net_IPToString(ULONG address)
{
    // The longest result, four numbers of three digits with three dots, has 15 characters and
    // fills the buffer exactly with its zero. The top byte of the address is printed first.
    char text[16];
    std::snprintf(text, sizeof text, "%lu.%lu.%lu.%lu", (unsigned long)(address >> 24 & 0xff),
                  (unsigned long)(address >> 16 & 0xff), (unsigned long)(address >> 8 & 0xff),
                  (unsigned long)(address & 0xff));
    return text;
}

void Conn_Start(NetConnection *conn)
{
    // The parser gets a writable copy, which leaves nc_WorkingURL whole for the proxy and plug-in
    // look-ups that read it later.
    conn->nc_ParseCopy = conn->nc_WorkingURL;
    URL_Parse(conn->nc_ParseCopy.data(), &conn->nc_Parts);
    // A URL without a scheme is treated as http. Lower case follows because schemes are not
    // case-sensitive: "HTTP" must find the same branch as "http".
    std::string scheme = conn->nc_Parts.scheme ? conn->nc_Parts.scheme : "http";
    for (char &c : scheme)
        c = char(ToLower(UBYTE(c)));

    if (is_scheme(scheme, "about")) {
        AboutPages_Start(conn);
        return;
    }
    if (is_scheme(scheme, "file")) {
        FileProto_Start(conn);
        return;
    }
    bool network = is_scheme(scheme, "http") || is_scheme(scheme, "https") || is_scheme(scheme, "ftp") ||
                   is_scheme(scheme, "gopher") || is_scheme(scheme, "wais");
    if (network) {
        // Must run before start_network, whose cache look-up reads the nc_PostBody set here.
        decide_form_body(conn);
        start_network(conn, scheme);
        return;
    }
    // mailto, news and telnet are handed over before a request is made.
    if (plugin_document(conn))
        return;
    unknown_method(conn, scheme.c_str());
}

// Needs nc_CacheLock to hold the lock of the entry, as consult_cache leaves it. Only opens the
// file; the body is not read here, so the state becomes CONN_DECIDE and not CONN_DONE.
void Conn_DeliverFromCache(NetConnection *conn)
{
    DiskCacheHit hit;
    hit.dch_Lock = conn->nc_CacheLock;
    // The lock moves to the hit, and the field is cleared so that the connection no longer counts
    // as its holder, even if opening fails.
    conn->nc_CacheLock = 0;
    conn->nc_FromDiskCache = true;
    conn->nc_Protocol = PROTO_LOCAL;
    DiskCacheFile file;
    if (!DiskCache_OpenEntry(&hit, conn->nc_URLKey.c_str(), &file)) {
        std::string text = DiskCache_OpenErrorText(file.dcf_Error);
        fail(conn, text.c_str());
        return;
    }
    conn->nc_LocalFile = file.dcf_File;
    conn->nc_Expected = LONG(file.dcf_BodySize);
    conn->nc_MimeType = file.dcf_MimeType.substr(0, CONN_SHORT_MAX);
    // Headers and status of an earlier answer are dropped, as the stored copy brings only its type
    // and body size.
    conn->nc_Headers.clear();
    conn->nc_Status = 0;
    conn->nc_State = CONN_DECIDE;
}
