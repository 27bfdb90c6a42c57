#pragma once
// Proxy selection: which proxy server, if any, a URL goes through. In
// manual mode (PREF_PROXY_MODE 2) each scheme has its row of the proxy
// table (0 http, 1 ftp, 2 gopher, 3 wais, 6 https) with a host and a port
// setting; the no-proxy list names hosts and domains, each optionally with
// ":port", that are reached directly. Automatic mode selects no proxy: no
// configuration script is ever fetched or run.
//
// Threads: Proxy_ReadSettings and Proxy_Cleanup in the main task; the
// look-ups in any task (the network server). The mode and use switches are
// atomics copied by Proxy_ReadSettings; hosts, ports, the no-proxy list and
// the "Disable Proxies" state are copied from the settings at each look-up.

#include <string>

#include "net/URLParts.h"
#include "platform/base/Types.h"

// Values of PREF_PROXY_MODE.
constexpr LONG PROXY_MODE_NONE = 0;
constexpr LONG PROXY_MODE_AUTOMATIC = 1;
constexpr LONG PROXY_MODE_MANUAL = 2;

// Copies the mode and the use switches for the look-ups (network start-up
// and after the settings changed). Main task.
void Proxy_ReadSettings();

// Forgets the copied settings: no proxy until the next read (shut-down).
// Main task.
void Proxy_Cleanup();

// The proxy for a URL (url as text, parts as URL_Parse cut it; url is
// kept for a future automatic mode and may be NULL): TRUE with the proxy's
// host name in host and its port in *port (may be NULL), or FALSE (host and
// *port untouched) for a direct connection. A missing host setting reads as
// "localhost", a missing port as 80. Any task.
[[nodiscard]] BOOL Proxy_GetForURL(CONST_STRPTR url, const URLParts *parts, std::string &host, LONG *port);

// 1 when host (with the URL's port) is in the no-proxy list, or when host
// is NULL or empty; else 0. An entry matches a host equal to it or ending
// with "." and the entry (an entry beginning with "." matches any host
// ending with it), letters compared without regard to case; an entry with
// ":port" matches only that port. Entries are separated by blanks, ","
// and "|". Any task.
[[nodiscard]] LONG Proxy_IsExcluded(CONST_STRPTR host, LONG port);

// The same against a given list (NULL: empty). Any task.
[[nodiscard]] LONG Proxy_IsExcludedBy(CONST_STRPTR list, CONST_STRPTR host, LONG port);

// The answer of automatic mode: always FALSE (direct). Any task.
[[nodiscard]] BOOL Proxy_Automatic(CONST_STRPTR url, const URLParts *parts, std::string &host, LONG *port);
