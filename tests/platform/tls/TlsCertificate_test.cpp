// Certificate descriptions: files in both encodings, names, fingerprints, the
// text of the certificate question.

#include "platform/tls/TlsCertificate.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>

#include "TlsTestPki.h"

using namespace tlstest;

namespace {

TEST(TlsCertificate, PemAndDerFilesDescribeTheSameCertificate)
{
  ASSERT_TRUE(pki().ok());
  TlsCertificateInfo pem, der;
  ASSERT_TRUE(Tls_ReadCertificateFile(pki().file("ca.pem").c_str(), pem));
  ASSERT_TRUE(Tls_ReadCertificateFile(pki().file("ca.der").c_str(), der));
  // The fingerprint covers the DER bytes, which PEM merely wraps in text, so the file's encoding
  // must not affect it.
  EXPECT_EQ(pem.fingerprint, der.fingerprint);
  EXPECT_EQ(pem.subject, der.subject);
  EXPECT_EQ(pem.subject, "O = Trevane Tests, CN = Trevane Test CA");
  // A root authority signs itself, so both names agree.
  EXPECT_EQ(pem.issuer, pem.subject);
  // Reading a file verifies nothing, so there is no reason for a refusal to report.
  EXPECT_TRUE(pem.reason.empty());
  EXPECT_NE(pem.notAfter.find("GMT"), std::string::npos);

  // The fingerprint is the SHA-256 of the DER bytes, as `openssl x509 -fingerprint -sha256` shows it.
  FILE *f = fopen(pki().file("ca.pem").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  X509 *x = PEM_read_X509(f, nullptr, nullptr, nullptr);
  fclose(f);
  ASSERT_NE(x, nullptr);
  unsigned char digest[32];
  unsigned int length = 0;
  ASSERT_EQ(X509_digest(x, EVP_sha256(), digest, &length), 1);
  X509_free(x);
  // Each byte takes two digits and a colon, the last one a terminating zero instead: 32 * 3 = 96.
  // The size 4 leaves room for snprintf's zero, which the next round overwrites.
  char expected[3 * 32] = {};
  for (unsigned i = 0; i < 32; ++i) snprintf(expected + 3 * i, 4, i == 31 ? "%02X" : "%02X:", digest[i]);
  EXPECT_EQ(pem.fingerprint, expected);
}

TEST(TlsCertificate, FilesWithoutCertificatesAreRefused)
{
  TempDir dir;
  write_text(dir.file("text"), "hello\n");
  write_text(dir.file("empty"), "");
  TlsCertificateInfo info;
  EXPECT_FALSE(Tls_ReadCertificateFile(dir.file("text").c_str(), info));
  EXPECT_FALSE(Tls_ReadCertificateFile(dir.file("empty").c_str(), info));
  // This name was never written in the fresh directory, so the file cannot be opened, unlike the
  // two before it, which open but hold no certificate.
  EXPECT_FALSE(Tls_ReadCertificateFile(dir.file("missing").c_str(), info));
  EXPECT_FALSE(Tls_ReadCertificateFile(nullptr, info));
}

// Names from outside come as plain ASCII: control characters and bytes
// beyond it are escaped, never passed on raw.
TEST(TlsCertificate, OutsideNamesAreEscaped)
{
  // The name carries an escape character (0x1b) and a two-byte UTF-8 letter (0xc3 0xa9), one
  // sample of each kind that must be escaped.
  CertificateSpec spec{"evil\x1b[1m\xc3\xa9name", "", -1, 1, false};
  Identity id = make_identity(spec, nullptr);
  TempDir dir;
  ASSERT_TRUE(write_pem(dir.file("evil.pem"), id.certificate));
  TlsCertificateInfo info;
  ASSERT_TRUE(Tls_ReadCertificateFile(dir.file("evil.pem").c_str(), info));
  for (char c : info.subject) {
    // Where char is signed, 0xc3 would compare as -61, so the cast keeps both bounds meaningful.
    EXPECT_GE(static_cast<unsigned char>(c), 0x20) << info.subject;
    EXPECT_LT(static_cast<unsigned char>(c), 0x7f) << info.subject;
  }
  // The plain text after the escaped bytes must survive, so cutting the name at the first odd byte
  // would fail here.
  EXPECT_NE(info.subject.find("name"), std::string::npos);
}

TEST(TlsCertificate, QuestionTextHasEveryField)
{
  TlsCertificateInfo info{"CN = a", "CN = b", "Jan  1 00:00:00 2026 GMT", "Feb  1 00:00:00 2026 GMT", "AA:BB", ""};
  // With an empty reason the text ends at the fingerprint, with neither a Reason line nor a final
  // newline.
  EXPECT_EQ(Tls_CertificateText(info),
            "Subject: CN = a\nIssuer: CN = b\nValid from: Jan  1 00:00:00 2026 GMT\n"
            "Valid until: Feb  1 00:00:00 2026 GMT\nSHA-256 fingerprint: AA:BB");
  info.reason = "The certificate has expired";
  // The leading newline in the search shows that the reason starts a line of its own.
  EXPECT_NE(Tls_CertificateText(info).find("\nReason: The certificate has expired"), std::string::npos);
}

}  // namespace
