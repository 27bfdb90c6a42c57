#pragma once
// Result words of the TLS layer and the codes of a failed certificate check.
// Every call of a connection answers one TlsResult; the caller's WaitSelect
// waits for what it names (readable for TLS_WANT_READ, writable for
// TLS_WANT_WRITE) and calls again with the same arguments.

#include "platform/base/Types.h"

enum TlsResult : LONG {
  TLS_OK = 0,             // done (handshake finished and trusted, bytes moved, shut down)
  TLS_WANT_READ = 1,      // call again when the socket is readable
  TLS_WANT_WRITE = 2,     // call again when the socket is writable
  TLS_VERIFY_FAILED = 3,  // handshake done, the certificate is not trusted: nothing may be sent
  TLS_CLOSED = 4,         // the server closed the TLS link cleanly (closing alert)
  TLS_EOF = 5,            // the socket ended without a closing alert (the data may be cut)
  TLS_ERROR = 6,          // a fatal error; Tls_GetErrorText tells which
};

// Why a certificate was not trusted (Tls_GetVerifyError). Our own numbers;
// the library's own code is in Tls_GetVerifyDetail.
enum TlsVerifyError : LONG {
  TLS_VERIFY_OK = 0,
  TLS_VERIFY_EXPIRED = 1,         // its validity ended
  TLS_VERIFY_NOT_YET_VALID = 2,   // its validity has not begun
  TLS_VERIFY_HOST_MISMATCH = 3,   // made out for another host name or address
  TLS_VERIFY_SELF_SIGNED = 4,     // signed by itself and not in the trusted store
  TLS_VERIFY_UNKNOWN_ISSUER = 5,  // its chain ends at an authority that is not trusted
  TLS_VERIFY_NO_CERTIFICATE = 6,  // the server sent none
  TLS_VERIFY_OTHER = 7,           // any other failure (bad signature, revoked, ...)
};

// Protocol versions as they appear on the wire.
constexpr LONG TLS_VERSION_1_0 = 0x0301;
constexpr LONG TLS_VERSION_1_1 = 0x0302;
constexpr LONG TLS_VERSION_1_2 = 0x0303;
constexpr LONG TLS_VERSION_1_3 = 0x0304;

// The short English text of a verify error code ("The certificate has
// expired"); a static text, never NULL (an unknown code gives the text of
// TLS_VERIFY_OTHER). Any thread.
CONST_STRPTR Tls_VerifyErrorText(LONG code);
