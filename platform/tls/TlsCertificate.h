#pragma once
// What the layer tells about a certificate: for the certificate question
// (the server's certificate that failed) and for a list of the files of a
// certificate drawer. All texts are plain ASCII: bytes outside it and
// control characters in names come escaped ("\UXXXX", "\XX"); they are
// still outside text and must be shown literally.
//
// Threads: any; the records are the caller's.

#include <string>

#include "platform/base/Types.h"

struct TlsCertificateInfo {
  std::string subject;      // "CN = localhost, O = Example"
  std::string issuer;       // the same form
  std::string notBefore;    // "Dec 21 06:00:00 2026 GMT"
  std::string notAfter;
  std::string fingerprint;  // SHA-256, "AB:01:...", 32 upper-case hexadecimal pairs
  std::string reason;       // why it failed; empty when it did not (or is unknown)
};

// The text shown under "Certificate information:": one line each for
// subject, issuer, validity, fingerprint and (when set) reason:
//   Subject: ...\nIssuer: ...\nValid from: ...\nValid until: ...\n
//   SHA-256 fingerprint: ...\nReason: ...
std::string Tls_CertificateText(const TlsCertificateInfo &info);

// Reads the first certificate of a file (PEM or DER; a dos name) into info
// (reason left empty). FALSE when the file cannot be read or holds none, or the TLS library
// cannot be loaded.
[[nodiscard]] bool Tls_ReadCertificateFile(CONST_STRPTR name, TlsCertificateInfo &info);
