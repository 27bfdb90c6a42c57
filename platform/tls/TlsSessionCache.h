#pragma once
// The session cache of a context: the last session of each server (host and
// port), offered again on the next connection to it so that the handshake can
// be shortened. Only sessions of connections whose certificate was verified
// are kept (a certificate let through by an exception never is). The about:
// page of SSL sessions lists them.
//
// Threads: any. The cache has a lock of its own; the network server stores
// sessions while the main task lists them.

#include <string>
#include <vector>

#include "platform/base/Types.h"

struct TlsContext;

struct TlsSessionEntry {
  std::string host;      // as given to Tls_Open (lower case)
  UWORD port = 0;
  std::string protocol;  // "TLSv1.3"
  std::string cipher;    // "TLS_AES_256_GCM_SHA384"
  int64_t time = 0;      // when the session was stored or last resumed, seconds since 1970 (UTC)
  ULONG reuses = 0;      // how many later handshakes resumed it
};

// Copies the entries, most recent first, into out (replacing its contents).
void Tls_ListSessions(TlsContext *context, std::vector<TlsSessionEntry> &out);

// Forgets every session (or, with a host, those of that host and port).
void Tls_FlushSessions(TlsContext *context, CONST_STRPTR host = nullptr, UWORD port = 0);
