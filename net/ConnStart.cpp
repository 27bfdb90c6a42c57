// Scheme dispatch of a new connection.

#include "net/ConnStart.h"

#include <cstdio>
#include <string>

#include "core/CatalogStrings.h"
#include "core/Prefs.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "net/AboutPages.h"
#include "net/ConnConnect.h"
#include "net/NetServer.h"
#include "net/FileProto.h"
#include "net/URL.h"
#include "platform/base/Latin1.h"

namespace {

void fail(NetConnection *conn, CONST_STRPTR text)
{
    Conn_SetText(conn, text);
    conn->nc_Error = -1;
    conn->nc_State = CONN_FAILED;
    conn->nc_NotCacheable = true;
    conn->nc_ReportNow = true;
    Conn_Fail(conn);
}

void unknown_method(NetConnection *conn, CONST_STRPTR scheme)
{
    char text[CONN_TEXT_MAX + 1];
    std::snprintf(text, sizeof text, CatalogStrings[MSG_UNKNOWN_URL_TRANSFER_METHOD], scheme);
    fail(conn, text);
}

bool is_scheme(const std::string &scheme, CONST_STRPTR name)
{
    return scheme == name;
}

}  // namespace

BOOL Net_IsOnline()
{
    // The system's own online state is not asked: the switch decides.
    return Prefs_GetInt(PREF_NET_OFFLINE, 0) ? FALSE : TRUE;
}

std::string Net_IPToString(ULONG address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%lu.%lu.%lu.%lu", (unsigned long)(address >> 24 & 0xff),
                  (unsigned long)(address >> 16 & 0xff), (unsigned long)(address >> 8 & 0xff),
                  (unsigned long)(address & 0xff));
    return text;
}

void Conn_Start(NetConnection *conn)
{
    conn->nc_ParseCopy = conn->nc_WorkingURL;
    URL_Parse(conn->nc_ParseCopy.data(), &conn->nc_Parts);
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
        if (!Net_IsOnline()) {
            fail(conn, "Not in the cache");
            return;
        }
        // http (and gopher, wais) and ftp go to their protocol machines once
        // those modules are part of the program; https, the disk cache and
        // proxies come with them. Until then the method is unknown here.
        LONG kind = is_scheme(scheme, "ftp") ? PROTO_FTP : PROTO_HTTP;
        if (!is_scheme(scheme, "https") && NetServer_ProtocolMachine(kind) && conn->nc_Parts.host) {
            conn->nc_Protocol = kind;
            Conn_Lookup(conn, conn->nc_Parts.host, conn->nc_Parts.port);
            return;
        }
        unknown_method(conn, scheme.c_str());
        return;
    }
    // mailto, news, telnet and the page plug-ins' schemes are handed over
    // by their modules; none is part of the program yet.
    unknown_method(conn, scheme.c_str());
}
