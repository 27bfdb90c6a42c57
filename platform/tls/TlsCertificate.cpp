// Certificate descriptions: names, validity, fingerprint.

#include "platform/tls/TlsCertificate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "platform/dos/Path.h"
#include "platform/tls/TlsInternal.h"

namespace {

// Takes over the BIO. The data pointer leads into the BIO's own memory, so the text is copied
// before the BIO is freed.
std::string take_bio(BIO *bio)
{
  char *data = nullptr;
  long length = Tls_Lib().BIO_get_mem_data(bio, &data);
  std::string out = length > 0 ? std::string(data, static_cast<size_t>(length)) : std::string();
  Tls_Lib().BIO_free(bio);
  return out;
}

// One line: escapes control characters and everything beyond ASCII.
std::string name_text(const X509_NAME *name)
{
  BIO *bio = Tls_Lib().BIO_new(Tls_Lib().BIO_s_mem());
  if (!bio) return "";
  Tls_Lib().X509_NAME_print_ex(bio, name, 0, XN_FLAG_ONELINE);
  return take_bio(bio);
}

std::string time_text(const ASN1_TIME *time)
{
  BIO *bio = Tls_Lib().BIO_new(Tls_Lib().BIO_s_mem());
  if (!bio) return "";
  if (time) Tls_Lib().ASN1_TIME_print(bio, time);
  return take_bio(bio);
}

}  // namespace

// Turns each digest byte into two digits, high half first: 0xAB becomes "AB". The 32 bytes of
// SHA-256 with colons between them make 95 characters. No certificate or a failed digest gives "".
std::string Tls_Fingerprint(X509 *certificate)
{
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!certificate || Tls_Lib().X509_digest(certificate, Tls_Lib().EVP_sha256(), digest, &length) != 1) return "";
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(length * 3);
  for (unsigned int i = 0; i < length; ++i) {
    if (i) out += ':';
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

void Tls_DescribeCertificate(X509 *certificate, TlsCertificateInfo &info)
{
  // The names and times fetched here still belong to the certificate, so they are not freed.
  info.subject = name_text(Tls_Lib().X509_get_subject_name(certificate));
  info.issuer = name_text(Tls_Lib().X509_get_issuer_name(certificate));
  info.notBefore = time_text(Tls_Lib().X509_get0_notBefore(certificate));
  info.notAfter = time_text(Tls_Lib().X509_get0_notAfter(certificate));
  info.fingerprint = Tls_Fingerprint(certificate);
  info.reason.clear();
}

std::string Tls_CertificateText(const TlsCertificateInfo &info)
{
  std::string text;
  text.reserve(256 + info.subject.size() + info.issuer.size());
  text += "Subject: " + info.subject + "\n";
  text += "Issuer: " + info.issuer + "\n";
  text += "Valid from: " + info.notBefore + "\n";
  text += "Valid until: " + info.notAfter + "\n";
  text += "SHA-256 fingerprint: " + info.fingerprint;
  // The line end comes before the reason, so the text has none at its end either way.
  if (!info.reason.empty()) text += "\nReason: " + info.reason;
  return text;
}

bool Tls_ReadCertificateFile(CONST_STRPTR name, TlsCertificateInfo &info)
{
  std::string path;
  // The library has to be loaded before the first call through Tls_Lib().
  if (!name || !Dos_ResolvePath(name, path) || !TlsLibrary_Get()) return false;
  BIO *bio = Tls_Lib().BIO_new_file(path.c_str(), "rb");
  if (!bio) {
    Tls_Lib().ERR_clear_error();
    return false;
  }
  X509 *certificate = Tls_Lib().PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  // No PEM block was found, but looking for one has moved the BIO forward; it is rewound so that
  // the DER attempt starts at the first byte.
  if (!certificate) {
    (void)Tls_Lib().BIO_ctrl(bio, BIO_CTRL_RESET, 0, nullptr);
    certificate = Tls_Lib().d2i_X509_bio(bio, nullptr);
  }
  Tls_Lib().BIO_free(bio);
  // A failed PEM attempt leaves errors queued for this thread even when DER then works, and a
  // later TLS call could take them for its own.
  Tls_Lib().ERR_clear_error();
  if (!certificate) return false;
  Tls_DescribeCertificate(certificate, info);
  Tls_Lib().X509_free(certificate);
  return true;
}
