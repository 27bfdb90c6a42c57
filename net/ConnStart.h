#pragma once
// The first step of every connection: the scheme decides who produces the
// document. file: and about: are answered here; http, https, ftp, gopher,
// wais and mailto go to their protocol modules, and until such a module is
// part of the program the transfer fails with the error page.

#include "net/NetConnection.h"
#include "platform/base/Types.h"

/// State 0 of a connection: parses the working URL and dispatches. Leaves
/// the connection in state 5, 6 or 8 here. Server task.
void Conn_Start(NetConnection *conn);

/// FALSE while offline browsing is switched on (PREF_NET_OFFLINE), TRUE
/// otherwise. Any task.
[[nodiscard]] BOOL Net_IsOnline();

/// "a.b.c.d" of a 32-bit IPv4 address in host order (most significant byte
/// first). Returns a new string, so no buffer is shared. Any task.
[[nodiscard]] std::string Net_IPToString(ULONG address);
