// Exceptions after the certificate question: they let one certificate
// through for one host and port, and nothing else.

#include "platform/tls/TlsExceptionList.h"

#include <gtest/gtest.h>

#include "TlsTestPki.h"
#include "platform/tls/TlsSessionCache.h"

using namespace tlstest;

namespace {

std::string peer_fingerprint(TlsConnection *c)
{
  TlsCertificateInfo info;
  return Tls_GetPeerCertificate(c, info) ? info.fingerprint : "";
}

TEST(TlsExceptionList, AcceptedCertificatePassesForThatHostAndPortOnly)
{
  ASSERT_TRUE(pki().ok());
  OpenSslServer server;
  ASSERT_TRUE(server.start(pki().dir(), pki().cert("selfsigned"), pki().key("selfsigned"))) << server.error();
  TlsContext *context = trusting_context();
  ASSERT_NE(context, nullptr);
  const UWORD port = static_cast<UWORD>(server.port());
  std::string fingerprint;
  {
    // The question: the handshake stops, the user says yes, the same
    // connection goes on.
    Client first(context, port, "localhost");
    ASSERT_EQ(first.handshake(), TLS_VERIFY_FAILED);
    fingerprint = peer_fingerprint(first.tls);
    ASSERT_FALSE(fingerprint.empty());
    ASSERT_TRUE(Tls_AddException(context, "localhost", port, fingerprint.c_str()));
    ASSERT_EQ(first.handshake(), TLS_OK);
    EXPECT_TRUE(Tls_AcceptedByException(first.tls));
    EXPECT_EQ(Tls_GetVerifyError(first.tls), TLS_VERIFY_SELF_SIGNED);  // still told
    EXPECT_EQ(first.echo("accepted"), reversed("accepted") + "\n");
  }
  {
    Client again(context, port, "LOCALHOST");
    ASSERT_EQ(again.handshake(), TLS_OK);
    EXPECT_TRUE(Tls_AcceptedByException(again.tls));
    EXPECT_EQ(again.echo("again"), reversed("again") + "\n");
  }
  {
    // The same certificate under another host name of the same server.
    Client other(context, port, "127.0.0.1");
    EXPECT_EQ(other.handshake(), TLS_VERIFY_FAILED);
  }
  // A certificate let through by an exception never shortens a later handshake.
  std::vector<TlsSessionEntry> sessions;
  Tls_ListSessions(context, sessions);
  EXPECT_TRUE(sessions.empty());

  // Another server on another port with the same certificate.
  OpenSslServer second;
  ASSERT_TRUE(second.start(pki().dir(), pki().cert("selfsigned"), pki().key("selfsigned"))) << second.error();
  {
    Client other(context, second.port(), "localhost");
    EXPECT_EQ(other.handshake(), TLS_VERIFY_FAILED);
  }

  // The server changes its certificate on the same port: asked again.
  server.stop();
  ASSERT_TRUE(server.start(pki().dir(), pki().cert("selfsigned2"), pki().key("selfsigned2"), {}, port)) << server.error();
  {
    Client swapped(context, port, "localhost");
    EXPECT_EQ(swapped.handshake(), TLS_VERIFY_FAILED);
    EXPECT_NE(peer_fingerprint(swapped.tls), fingerprint);
  }

  EXPECT_TRUE(Tls_RemoveException(context, "localhost", port, fingerprint.c_str()));
  EXPECT_FALSE(Tls_RemoveException(context, "localhost", port, fingerprint.c_str()));
  Tls_DeleteContext(context);
}

TEST(TlsExceptionList, KeysAreNormalisedAndChecked)
{
  TlsContext *context = Tls_CreateContext(nullptr);
  ASSERT_NE(context, nullptr);
  std::string fp;
  for (int i = 0; i < 32; ++i) fp += std::string(i ? ":" : "") + "a" + std::to_string(i % 10);
  EXPECT_TRUE(Tls_AddException(context, "Example.COM", 443, fp.c_str()));
  std::string upper = fp;
  for (char &c : upper) c = static_cast<char>(toupper(c));
  EXPECT_TRUE(Tls_HasException(context, "example.com", 443, upper.c_str()));
  EXPECT_FALSE(Tls_HasException(context, "example.com", 8443, upper.c_str()));
  EXPECT_FALSE(Tls_HasException(context, "www.example.com", 443, upper.c_str()));
  EXPECT_TRUE(Tls_AddException(context, "[::1]", 443, fp.c_str()));
  EXPECT_TRUE(Tls_HasException(context, "::1", 443, fp.c_str()));

  const char *bad[] = {"", "AA", "zz", nullptr};
  for (const char *b : bad) EXPECT_FALSE(Tls_AddException(context, "example.com", 443, b));
  std::string wrongSeparator = fp;
  wrongSeparator[2] = '-';
  EXPECT_FALSE(Tls_AddException(context, "example.com", 443, wrongSeparator.c_str()));
  EXPECT_FALSE(Tls_AddException(context, "", 443, fp.c_str()));
  EXPECT_FALSE(Tls_AddException(context, nullptr, 443, fp.c_str()));

  Tls_ClearExceptions(context);
  EXPECT_FALSE(Tls_HasException(context, "example.com", 443, fp.c_str()));
  Tls_DeleteContext(context);
}

}  // namespace
