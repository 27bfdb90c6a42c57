#pragma once
// The first step of every connection: the scheme decides who produces the
// document. file: and about: are answered here; http and https ask the
// disk cache first; http, https, gopher and wais (and ftp through a proxy)
// go to the HTTP client (net/Http.h), ftp to its machine when there is one.
// A scheme without a module fails with the error page.

#include "net/NetConnection.h"
#include "platform/base/Types.h"

/// State CONN_NEW of a connection: parses the working URL and dispatches. Leaves
/// the connection in state CONN_DECIDE, CONN_FAILED or CONN_DONE here. Server task.
void Conn_Start(NetConnection *conn);

/// Delivers the disk-cache copy whose lock the connection holds
/// (nc_CacheLock, taken over here): protocol kind "local file" from the
/// disk cache, state CONN_DECIDE, the body read at delivery; or "failed to open cache
/// file (%d)" and state CONN_FAILED. Server task.
void Conn_DeliverFromCache(NetConnection *conn);

/// FALSE while offline browsing is switched on (PREF_NET_OFFLINE), TRUE
/// otherwise. Any task.
[[nodiscard]] BOOL Net_IsOnline();

/// "a.b.c.d" of a 32-bit IPv4 address in host order (most significant byte
/// first). Returns a new string, so no buffer is shared. Any task.
[[nodiscard]] std::string Net_IPToString(ULONG address);
