#pragma once
// The internal about: pages: views of the program's own tables in fixed
// HTML (every value from outside escaped), and the about text and logos of
// the about library "PROGDIR:Plugins/trevane_about.tlib".
//
// about:cache lists the files of the disk cache's drawers (those with a
// well-formed comment), about:cachestats its counters and about:verifylist
// the URLs verified in this session (net/DiskCache.h); URLs are shown
// without their login part. The SSL session page lists the sessions of the
// context set with AboutPages_SetTlsContext.

#include "net/NetConnection.h"
#include "platform/base/Types.h"

struct TlsContext;

/// The about library's name and the version it must have at least.
constexpr CONST_STRPTR ABOUT_LIBRARY_NAME = "PROGDIR:Plugins/trevane_about.tlib";
constexpr ULONG ABOUT_LIBRARY_VERSION = 3;

/// Builds the page the connection's URL names and sets state CONN_DONE. Server
/// task, list lock held (about:memcache walks the list).
void AboutPages_Start(NetConnection *conn);

/// The TLS context whose session cache about:sslcache lists (NULL: none).
/// Any task; the context must outlive its use here.
void AboutPages_SetTlsContext(TlsContext *context);

/// The URL without the user and password part (for pages and logs). Any thread.
[[nodiscard]] std::string AboutPages_HideLogin(const std::string &url);
