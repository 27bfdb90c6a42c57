#pragma once
// The TLS context: one per program (the network server makes it at start).
// It holds the trusted store (the system's certificate authorities plus every
// certificate file in the active certificate drawer), the protocol range,
// the session cache and the list of accepted certificate exceptions.
//
// Protocols: never below TLS 1.2. The settings' switches for SSL 2, SSL 3 and
// TLS 1 map to nothing (they stay in the settings file only); a minimum
// below 1.2 is raised to 1.2, a maximum below the minimum is raised to it.
//
// Threads: make and delete in one thread while no connection of the context
// is open; everything else of the context (opening connections, the session
// list, the exception list) may be called from any thread.

#include "platform/base/Types.h"

struct TlsContext;

struct TlsContextOptions {
  // Lowest and highest protocol version (TLS_VERSION_*); 0 = TLS 1.2 and the
  // newest the library has.
  LONG minimumVersion = 0;
  LONG maximumVersion = 0;
  // Dos name of the drawer of trusted certificate files (PEM, one or more
  // certificates a file, or DER, one a file); NULL = "PROGDIR:Certificates",
  // "" = no drawer. Sub-drawers (such as "Inactive") are not read.
  CONST_STRPTR certificateDrawer = nullptr;
  // Most sessions kept for resumption; 0 = 64.
  ULONG sessionCacheSize = 0;
};

// The default drawer of trusted certificate files, and the one of the
// inactive ones (never loaded).
constexpr CONST_STRPTR TLS_CERTIFICATE_DRAWER = "PROGDIR:Certificates";
constexpr CONST_STRPTR TLS_INACTIVE_CERTIFICATE_DRAWER = "PROGDIR:Certificates/Inactive";

// Makes a context; NULL options take every default. NULL when the TLS
// library cannot be loaded (the reason went to standard error) or cannot
// make one. A missing or unreadable drawer is no error (nothing is
// added from it); files in it that hold no certificate are skipped.
[[nodiscard]] TlsContext *Tls_CreateContext(const TlsContextOptions *options);

// Frees the context, its sessions and exceptions. NULL does nothing. Every
// connection made from it must be closed first.
void Tls_DeleteContext(TlsContext *context);

// How many certificates came from the drawer when the context was made.
ULONG Tls_DrawerCertificateCount(const TlsContext *context);

// The protocol range in force (TLS_VERSION_*; maximum 0 = newest).
LONG Tls_MinimumVersion(const TlsContext *context);
LONG Tls_MaximumVersion(const TlsContext *context);

// Frees what the crypto library keeps for the calling thread (its error
// queue among it), if the library has been loaded. A task that used TLS
// calls it last, before it ends.
void Tls_ThreadEnd();
