#pragma once
// Certificates the user let through after the certificate question. An
// exception holds for one host, one port and one certificate (its SHA-256
// fingerprint); any other certificate for the host, or the same certificate
// for another host or port, is still checked and refused. The caller fills
// the list after the user answers; the layer only reads it. Nothing is
// written to disk here.
//
// Threads: any; the list has a lock of its own.

#include "platform/base/Types.h"

struct TlsContext;

// Adds an exception (host compared without regard to ASCII case, fingerprint
// as Tls_GetPeerCertificate gives it, case ignored). FALSE for an empty host
// or a fingerprint that is not 32 hexadecimal pairs. Adding it twice is no
// error.
[[nodiscard]] bool Tls_AddException(TlsContext *context, CONST_STRPTR host, UWORD port,
                                    CONST_STRPTR fingerprint);

// TRUE when the list holds that exception.
bool Tls_HasException(TlsContext *context, CONST_STRPTR host, UWORD port, CONST_STRPTR fingerprint);

// Removes one exception (FALSE when there was none), or all of them.
bool Tls_RemoveException(TlsContext *context, CONST_STRPTR host, UWORD port, CONST_STRPTR fingerprint);
void Tls_ClearExceptions(TlsContext *context);
