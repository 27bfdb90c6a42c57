#pragma once
// A TLS connection over a connected, non-blocking socket. The handshake and
// every transfer run step by step: a call that would block answers
// TLS_WANT_READ or TLS_WANT_WRITE, the caller waits for the socket
// (WaitSelect) and calls again. Nothing is sent before the handshake ends
// and the server's certificate is trusted, and nothing ever goes out in the
// clear: there is no plain fallback.
//
// Trust: the chain must lead to the context's trusted store and the
// certificate must be made out for the host (a name, or an IPv4/IPv6
// address, checked as an address). A handshake whose certificate fails
// answers TLS_VERIFY_FAILED with the reason in Tls_GetVerifyError and the
// certificate in Tls_GetPeerCertificate. The caller then asks the user; to go
// on it adds an exception (TlsExceptionList.h) and calls Tls_Handshake again,
// which then answers TLS_OK; otherwise it closes the connection. Without an
// exception the connection stays refused.
//
// Threads: a connection belongs to one thread at a time (the network server).
// The socket stays the caller's: Tls_Close does not close it.

#include <string>

#include "platform/base/Types.h"
#include "platform/tls/TlsCertificate.h"
#include "platform/tls/TlsResult.h"

struct TlsContext;
struct TlsConnection;

// Starts a client connection to host:port over the socket fd (connected,
// non-blocking). host is the name of the URL (an address may come in
// brackets: "[::1]"); names are sent for server name indication, addresses
// are not. The last session of host:port is offered for resumption. NULL
// for an empty or over-long (255) host, a negative fd or when the library
// fails.
[[nodiscard]] TlsConnection *Tls_Open(TlsContext *context, int fd, CONST_STRPTR host, UWORD port);

// Runs the handshake on. TLS_OK once it is done and the certificate is
// trusted (again TLS_OK on every later call); TLS_WANT_READ/WRITE;
// TLS_VERIFY_FAILED (until an exception lets the certificate through);
// TLS_ERROR (also for a server that offers no protocol from TLS 1.2 on, or
// that closes the socket during the handshake).
TlsResult Tls_Handshake(TlsConnection *connection);

// Reads up to length decrypted bytes; *got is the count (0 unless TLS_OK).
// TLS_CLOSED after the server's closing alert, TLS_EOF when the socket ended
// without one. TLS_ERROR before the handshake has succeeded.
TlsResult Tls_Read(TlsConnection *connection, APTR buffer, ULONG length, ULONG *got);

// Writes up to length bytes; *written is the count taken (0 unless TLS_OK;
// it may be less than length). After TLS_WANT_READ/WRITE call again with
// the same bytes (the buffer may have moved). TLS_ERROR before the
// handshake has succeeded.
TlsResult Tls_Write(TlsConnection *connection, CONST_APTR buffer, ULONG length, ULONG *written);

// Decrypted bytes held inside the connection that a read gets at once,
// without the socket becoming readable. A read loop treats > 0 as readable.
ULONG Tls_Pending(const TlsConnection *connection);

// Sends the closing alert (TLS_OK once it is out; the server's own alert is
// not waited for), or TLS_WANT_WRITE/READ. A connection that failed or never
// finished its handshake answers TLS_OK at once with nothing sent.
TlsResult Tls_Shutdown(TlsConnection *connection);

// Frees the connection (the socket stays open). NULL does nothing.
void Tls_Close(TlsConnection *connection);

// The text of the last TLS_ERROR/TLS_EOF/TLS_VERIFY_FAILED ("" when none);
// owned by the connection, valid until its next call.
CONST_STRPTR Tls_GetErrorText(const TlsConnection *connection);

// Why the certificate was not trusted (TLS_VERIFY_*), TLS_VERIFY_OK when it
// was verified or before the handshake ended. It keeps its value when an
// exception let the certificate through. Tls_GetVerifyDetail gives the
// library's own code (0 when none).
LONG Tls_GetVerifyError(const TlsConnection *connection);
LONG Tls_GetVerifyDetail(const TlsConnection *connection);

// TRUE when the connection goes on only because of an exception.
bool Tls_AcceptedByException(const TlsConnection *connection);

// The server's certificate (with the reason of a failed check) once the
// handshake has ended; FALSE before, or when the server sent none.
[[nodiscard]] bool Tls_GetPeerCertificate(const TlsConnection *connection, TlsCertificateInfo &info);

// Protocol and cipher names once the handshake has ended ("TLSv1.3",
// "TLS_AES_256_GCM_SHA384"); static texts, "" before.
CONST_STRPTR Tls_GetProtocol(const TlsConnection *connection);
CONST_STRPTR Tls_GetCipher(const TlsConnection *connection);

// TRUE when the handshake resumed a session from the cache.
bool Tls_SessionReused(const TlsConnection *connection);

// The host (lower case, without brackets) and port the connection was opened for.
CONST_STRPTR Tls_GetHost(const TlsConnection *connection);
UWORD Tls_GetPort(const TlsConnection *connection);
