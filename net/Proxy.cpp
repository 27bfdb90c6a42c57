/*
 * Decides whether a URL is fetched through a proxy and which one. Proxy_GetForURL checks the
 * disabled setting, then the mode, then the row of the URL's scheme; for http, ftp and https it
 * also asks the use switch and the no-proxy list. The mode and switches are copies that change
 * only through Proxy_ReadSettings and Proxy_Cleanup, so a changed setting has no effect on them
 * until the next read. Until the first read the mode is none and URLs go direct.
 */
#include "net/Proxy.h"

#include <atomic>
#include <cstring>

#include "core/Prefs.h"
#include "include/PrefIds.h"
#include "platform/base/Latin1.h"

namespace {

constexpr LONG kDefaultPort = 80;
constexpr CONST_STRPTR kDefaultHost = "localhost";

// Rows of the proxy table.
constexpr ULONG kRowHTTP = 0;
constexpr ULONG kRowFTP = 1;
constexpr ULONG kRowGopher = 2;
constexpr ULONG kRowWAIS = 3;
constexpr ULONG kRowHTTPS = 6;

std::atomic<LONG> g_mode{PROXY_MODE_NONE};
std::atomic<LONG> g_useHTTP{0};
std::atomic<LONG> g_useFTP{0};
std::atomic<LONG> g_useHTTPS{0};

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '|'; }

// TRUE when host lies under the entry name (length bytes at name).
bool name_matches(CONST_STRPTR host, size_t hostLength, const char *name, size_t length)
{
    // An empty name matches nothing, so an entry such as ":8080" excludes no host.
    if (length == 0 || length > hostLength)
        return false;
    CONST_STRPTR tail = host + hostLength - length;
    if (Strnicmp(tail, name, LONG(length)) != 0)
        return false;
    // The entry "lan" matches "lan" and "pc.lan" but not "vlan", where the byte before the tail is
    // "v". tail[-1] is read only when the host is longer than the name, so it lies inside the
    // host.
    return length == hostLength || name[0] == '.' || tail[-1] == '.';
}

// One entry of the list: the name and, after a last ":" followed by digits
// only, the port (an IPv6 address without brackets has no port).
bool entry_matches(const char *entry, size_t length, CONST_STRPTR host, size_t hostLength, LONG port)
{
    const char *colon = static_cast<const char *>(memrchr(entry, ':', length));
    size_t nameLength = length;
    LONG entryPort = -1;
    // The last colon starts a port only if it is the sole colon or follows a "]". "::1" therefore
    // stays a whole name, while "[::1]:80" splits into "[::1]" and 80.
    if (colon && (memchr(entry, ':', size_t(colon - entry)) == nullptr || (colon > entry && colon[-1] == ']'))) {
        LONG value = 0;
        bool digits = true;
        for (const char *p = colon + 1; p < entry + length && digits; p++) {
            digits = *p >= '0' && *p <= '9';
            // Further digits are ignored once the value reaches 100000, so a long number cannot
            // overflow: "lan:12345678" stops at 123456, above any real port.
            if (digits && value < 100000)
                value = value * 10 + (*p - '0');
        }
        // With a non-digit after the colon the whole entry, colon included, is taken as the name.
        if (digits) {
            nameLength = size_t(colon - entry);
            if (colon + 1 < entry + length)  // "host:" names no port
                entryPort = value;
        }
    }
    if (!name_matches(host, hostLength, entry, nameLength))
        return false;
    // An entryPort of -1 means the entry named no port and covers them all.
    return entryPort < 0 || entryPort == port;
}

BOOL row_proxy(ULONG row, std::string &host, LONG *port)
{
    Prefs_CopyString(PrefId_ProxyHost(row), kDefaultHost, host);
    if (port)
        *port = Prefs_GetInt(PrefId_ProxyPort(row), kDefaultPort);
    return TRUE;
}

}  // namespace

void Proxy_ReadSettings()
{
    g_mode = Prefs_GetInt(PREF_PROXY_MODE, PROXY_MODE_NONE);
    g_useHTTP = Prefs_GetInt(PREF_PROXY_USEHTTP, 0);
    g_useFTP = Prefs_GetInt(PREF_PROXY_USEFTP, 0);
    g_useHTTPS = Prefs_GetInt(PREF_PROXY_USESSL, 0);
}

void Proxy_Cleanup()
{
    g_mode = PROXY_MODE_NONE;
    g_useHTTP = 0;
    g_useFTP = 0;
    g_useHTTPS = 0;
}

LONG Proxy_IsExcludedBy(CONST_STRPTR list, CONST_STRPTR host, LONG port)
{
    if (!host || !*host)
        return 1;
    if (!list)
        return 0;
    size_t hostLength = strlen(host);
    const char *p = list;
    while (*p) {
        while (*p && is_separator(*p))
            p++;
        const char *start = p;
        while (*p && !is_separator(*p))
            p++;
        // Separators at the end of the list leave an empty stretch here, which is not an entry.
        if (p > start && entry_matches(start, size_t(p - start), host, hostLength, port))
            return 1;
    }
    return 0;
}

LONG Proxy_IsExcluded(CONST_STRPTR host, LONG port)
{
    // Tested before the settings are read; without a host name there is nothing to ask a proxy
    // for, so the answer is "direct".
    if (!host || !*host)
        return 1;
    std::string list;
    Prefs_CopyString(PREF_PROXY_NOPROXY, "", list);
    return Proxy_IsExcludedBy(list.c_str(), host, port);
}

BOOL Proxy_Automatic(CONST_STRPTR url, const URLParts *parts, std::string &host, LONG *port) { return FALSE; }

BOOL Proxy_GetForURL(CONST_STRPTR url, const URLParts *parts, std::string &host, LONG *port)
{
    if (!parts || !parts->scheme || Prefs_GetInt(PREF_PROXY_DISABLED, 0))
        return FALSE;
    // Read once, so both tests below see the same mode even if the main task changes it meanwhile.
    LONG mode = g_mode;
    if (mode == PROXY_MODE_AUTOMATIC)
        return Proxy_Automatic(url, parts, host, port);
    if (mode != PROXY_MODE_MANUAL)
        return FALSE;
    CONST_STRPTR scheme = parts->scheme;
    struct SchemeRow {
        CONST_STRPTR scheme;
        ULONG row;
        const std::atomic<LONG> *use;  // NULL: no use switch and no exclusion test
    };
    // The rows hold the addresses of the switches, not their values, so this table, built once,
    // still follows later changes.
    static const SchemeRow rows[] = {
        {"http", kRowHTTP, &g_useHTTP},   {"ftp", kRowFTP, &g_useFTP}, {"https", kRowHTTPS, &g_useHTTPS},
        {"gopher", kRowGopher, nullptr}, {"wais", kRowWAIS, nullptr},
    };
    for (const SchemeRow &r : rows) {
        // An exact comparison: a scheme in capitals finds no row and goes direct.
        if (strcmp(scheme, r.scheme) != 0)
            continue;
        // The switch comes first, so the no-proxy list is copied and searched only for a scheme
        // that uses its proxy. A URL without a host counts as excluded. Gopher and wais skip both
        // tests.
        if (r.use && (!r.use->load() || Proxy_IsExcluded(parts->host, parts->port)))
            return FALSE;
        return row_proxy(r.row, host, port);
    }
    return FALSE;
}
