// Verify codes, their texts, and the library's error queue as text.

#include "platform/tls/TlsResult.h"

#include <openssl/err.h>
#include <openssl/x509_vfy.h>

#include "platform/tls/TlsInternal.h"

// Takes the codes made by Tls_MapVerifyResult, not the library's own X509_V_ numbers: the two
// ranges overlap, so a raw code would give the wrong text.
CONST_STRPTR Tls_VerifyErrorText(LONG code)
{
  switch (code) {
    case TLS_VERIFY_OK: return "The certificate is trusted";
    case TLS_VERIFY_EXPIRED: return "The certificate has expired";
    case TLS_VERIFY_NOT_YET_VALID: return "The certificate is not valid yet";
    case TLS_VERIFY_HOST_MISMATCH: return "The certificate is made out for another host";
    case TLS_VERIFY_SELF_SIGNED: return "The certificate is self-signed and not trusted";
    case TLS_VERIFY_UNKNOWN_ISSUER: return "The certificate is issued by an unknown authority";
    case TLS_VERIFY_NO_CERTIFICATE: return "The server sent no certificate";
    default: return "The certificate could not be verified";
  }
}

// TLS_VERIFY_NO_CERTIFICATE never comes out of this mapping; a caller has to detect that case
// itself.
long Tls_MapVerifyResult(long result)
{
  switch (result) {
    case X509_V_OK: return TLS_VERIFY_OK;
    case X509_V_ERR_CERT_HAS_EXPIRED: return TLS_VERIFY_EXPIRED;
    case X509_V_ERR_CERT_NOT_YET_VALID: return TLS_VERIFY_NOT_YET_VALID;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH: return TLS_VERIFY_HOST_MISMATCH;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT: return TLS_VERIFY_SELF_SIGNED;
    // Only a self-signed server certificate counts as self-signed; a chain that ends at an
    // untrusted self-signed root is an unknown issuer.
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE: return TLS_VERIFY_UNKNOWN_ISSUER;
    default: return TLS_VERIFY_OTHER;
  }
}

// Empties the calling thread's queue, oldest error first, so nothing is left to be mistaken for
// the error of a later call. Reasons A and B give "A; B".
std::string Tls_TakeErrorQueue()
{
  std::string text;
  while (unsigned long error = Tls_Lib().ERR_get_error()) {
    const char *reason = Tls_Lib().ERR_reason_error_string(error);
    char fallback[128];
    // Without a reason text the code itself is formatted; text copies it before fallback goes out
    // of scope.
    if (!reason) {
      Tls_Lib().ERR_error_string_n(error, fallback, sizeof fallback);
      reason = fallback;
    }
    if (!text.empty()) text += "; ";
    text += reason;
  }
  return text;
}
