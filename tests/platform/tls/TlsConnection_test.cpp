// Connections against a real `openssl s_server` on loopback: the handshake
// and data driven by poll, verification and its failures, protocol floor,
// server name indication, ends of the link, nothing sent before trust.

#include "platform/tls/TlsConnection.h"

#include <memory>

#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include "TlsTestPki.h"
#include "platform/tls/TlsContext.h"

using namespace tlstest;

namespace {

struct ContextDeleter {
  void operator()(TlsContext *c) const { Tls_DeleteContext(c); }
};
using ContextPtr = std::unique_ptr<TlsContext, ContextDeleter>;

class TlsConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pki().ok()); }

  void serve(const std::string &name, const std::vector<std::string> &extra = {})
  {
    ASSERT_TRUE(server.start(pki().dir(), pki().cert(name), pki().key(name), extra)) << server.error();
  }

  OpenSslServer server;
};

TEST_F(TlsConnectionTest, HandshakeAndEchoThroughPoll)
{
  serve("good");
  ContextPtr context(trusting_context());
  ASSERT_TRUE(context);
  Client client(context.get(), server.port(), "localhost");
  ASSERT_NE(client.tls, nullptr);
  EXPECT_STREQ(Tls_GetProtocol(client.tls), "");  // nothing known before the handshake
  ASSERT_EQ(client.handshake(), TLS_OK) << Tls_GetErrorText(client.tls);
  EXPECT_EQ(Tls_GetVerifyError(client.tls), TLS_VERIFY_OK);
  EXPECT_FALSE(Tls_AcceptedByException(client.tls));
  EXPECT_STREQ(Tls_GetProtocol(client.tls), "TLSv1.3");
  EXPECT_STRNE(Tls_GetCipher(client.tls), "");
  EXPECT_EQ(client.echo("hello, trevane"), reversed("hello, trevane") + "\n");

  // Many lines in one write, read back in pieces: every byte comes through,
  // including those the connection holds decrypted (Tls_Pending).
  std::string lines, expected;
  for (int i = 0; i < 200; ++i) {
    std::string line = "line " + std::to_string(i) + " " + std::string(static_cast<size_t>(i % 97), 'x');
    lines += line + "\n";
    expected += reversed(line) + "\n";
  }
  ASSERT_EQ(write_all(client.tls, client.fd, lines), TLS_OK);
  std::string back;
  ASSERT_EQ(read_bytes(client.tls, client.fd, expected.size(), back), TLS_OK);
  EXPECT_EQ(back, expected);

  // A small read leaves the rest of the record decrypted inside the
  // connection: Tls_Pending tells it, and it is read without waiting.
  const std::string line(1000, 'p');
  ASSERT_EQ(write_all(client.tls, client.fd, line + "\n"), TLS_OK);
  char small[10];
  ULONG got = 0;
  ASSERT_EQ(drive(client.fd, [&] { return Tls_Read(client.tls, small, sizeof small, &got); }), TLS_OK);
  ASSERT_EQ(got, sizeof small);
  ULONG pending = Tls_Pending(client.tls);
  EXPECT_GT(pending, 0u);
  std::string rest(pending, '\0');
  ASSERT_EQ(Tls_Read(client.tls, rest.data(), pending, &got), TLS_OK);
  EXPECT_EQ(got, pending);
  EXPECT_EQ(Tls_Pending(client.tls), 0u);
  std::string tail;
  ASSERT_EQ(read_bytes(client.tls, client.fd, line.size() + 1 - sizeof small - pending, tail), TLS_OK);
  EXPECT_EQ(std::string(small, sizeof small) + rest + tail, line + "\n");

  EXPECT_EQ(drive(client.fd, [&] { return Tls_Shutdown(client.tls); }), TLS_OK);
}

TEST_F(TlsConnectionTest, HostFormsThatMatchTheGoodCertificate)
{
  serve("good");
  ContextPtr context(trusting_context());
  // An address is checked against the address entries; a name in any case.
  for (const char *host : {"127.0.0.1", "LocalHost"}) {
    SCOPED_TRACE(host);
    Client client(context.get(), server.port(), host);
    ASSERT_EQ(client.handshake(), TLS_OK) << Tls_GetErrorText(client.tls);
    EXPECT_EQ(client.echo("by address"), reversed("by address") + "\n");
  }
}

// Every certificate the layer must not trust, each with its code.
struct BadCase {
  const char *certificate;
  const char *host;
  LONG code;
  const char *word;  // in the error text and the certificate's reason
};

class TlsVerifyFailureTest : public TlsConnectionTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(TlsVerifyFailureTest, IsRefusedWithCodeTextAndCertificate)
{
  const BadCase &c = GetParam();
  serve(c.certificate);
  ContextPtr context(trusting_context());
  Client client(context.get(), server.port(), c.host);
  ASSERT_NE(client.tls, nullptr);
  ASSERT_EQ(client.handshake(), TLS_VERIFY_FAILED) << Tls_GetErrorText(client.tls);
  EXPECT_EQ(Tls_GetVerifyError(client.tls), c.code);
  EXPECT_NE(Tls_GetVerifyDetail(client.tls), 0);
  EXPECT_NE(std::string(Tls_GetErrorText(client.tls)).find(c.word), std::string::npos) << Tls_GetErrorText(client.tls);
  // It stays refused: calling again changes nothing without an exception.
  EXPECT_EQ(Tls_Handshake(client.tls), TLS_VERIFY_FAILED);

  // Nothing may be sent or read over an untrusted link.
  ULONG n = 99;
  EXPECT_EQ(Tls_Write(client.tls, "GET /", 5, &n), TLS_ERROR);
  EXPECT_EQ(n, 0u);
  char buffer[16];
  EXPECT_EQ(Tls_Read(client.tls, buffer, sizeof buffer, &n), TLS_ERROR);

  TlsCertificateInfo info;
  ASSERT_TRUE(Tls_GetPeerCertificate(client.tls, info));
  TlsCertificateInfo file;
  ASSERT_TRUE(Tls_ReadCertificateFile(pki().cert(c.certificate).c_str(), file));
  EXPECT_EQ(info.fingerprint, file.fingerprint);
  EXPECT_NE(info.reason.find(c.word), std::string::npos) << info.reason;
  std::string text = Tls_CertificateText(info);
  EXPECT_NE(text.find("Subject: " + info.subject), std::string::npos);
  EXPECT_NE(text.find("SHA-256 fingerprint: " + info.fingerprint), std::string::npos);
  EXPECT_NE(text.find("Reason: " + info.reason), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, TlsVerifyFailureTest,
    ::testing::Values(BadCase{"expired", "localhost", TLS_VERIFY_EXPIRED, "expired"},
                      BadCase{"wronghost", "localhost", TLS_VERIFY_HOST_MISMATCH, "another host"},
                      BadCase{"wronghost", "127.0.0.1", TLS_VERIFY_HOST_MISMATCH, "another host"},
                      BadCase{"selfsigned", "localhost", TLS_VERIFY_SELF_SIGNED, "self-signed"},
                      BadCase{"stranger", "localhost", TLS_VERIFY_UNKNOWN_ISSUER, "unknown authority"}),
    [](const auto &info) { return std::string(info.param.certificate) + "_" + std::to_string(info.index); });

// Without the test authority in the drawer the good certificate is a stranger too.
TEST_F(TlsConnectionTest, GoodCertificateWithoutAuthorityIsUnknownIssuer)
{
  serve("good");
  TlsContextOptions options;
  options.certificateDrawer = "";
  ContextPtr context(Tls_CreateContext(&options));
  Client client(context.get(), server.port(), "localhost");
  ASSERT_EQ(client.handshake(), TLS_VERIFY_FAILED);
  EXPECT_EQ(Tls_GetVerifyError(client.tls), TLS_VERIFY_UNKNOWN_ISSUER);
}

// Servers that speak only protocols below TLS 1.2 are refused, even when the
// options ask for TLS 1.0; the peer really does speak them (checked with a
// client of the library that allows them).
TEST_F(TlsConnectionTest, OldProtocolOnlyServersAreRefused)
{
  for (const char *flag : {"-tls1", "-tls1_1"}) {
    SCOPED_TRACE(flag);
    OpenSslServer old;
    ASSERT_TRUE(old.start(pki().dir(), pki().cert("good"), pki().key("good"), {flag, "-cipher", "DEFAULT:@SECLEVEL=0"}))
        << old.error();

    {
      SSL_CTX *raw = SSL_CTX_new(TLS_client_method());
      ASSERT_NE(raw, nullptr);
      SSL_CTX_set_security_level(raw, 0);
      SSL_CTX_set_min_proto_version(raw, TLS1_VERSION);
      SSL_CTX_set_cipher_list(raw, "DEFAULT:@SECLEVEL=0");
      int fd = connect_loopback(old.port());
      ASSERT_GE(fd, 0);
      int flags = fcntl(fd, F_GETFL);
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
      SSL *ssl = SSL_new(raw);
      SSL_set_fd(ssl, fd);
      EXPECT_EQ(SSL_connect(ssl), 1) << "the old-protocol server must accept an old client";
      EXPECT_LT(SSL_version(ssl), TLS1_2_VERSION);
      SSL_free(ssl);
      SSL_CTX_free(raw);
      close(fd);
      ERR_clear_error();
    }

    TlsContextOptions options;
    options.minimumVersion = TLS_VERSION_1_0;
    options.maximumVersion = TLS_VERSION_1_1;
    ContextPtr context(trusting_context(options));
    ASSERT_TRUE(context);
    EXPECT_EQ(Tls_MinimumVersion(context.get()), TLS_VERSION_1_2);
    Client client(context.get(), old.port(), "localhost");
    ASSERT_NE(client.tls, nullptr);
    EXPECT_EQ(client.handshake(), TLS_ERROR);
    EXPECT_STRNE(Tls_GetErrorText(client.tls), "");
    ULONG n = 0;
    EXPECT_EQ(Tls_Write(client.tls, "x", 1, &n), TLS_ERROR);
  }
}

TEST_F(TlsConnectionTest, VersionRangeNarrowsAboveTheFloor)
{
  serve("good");
  TlsContextOptions options;
  options.maximumVersion = TLS_VERSION_1_2;
  ContextPtr context(trusting_context(options));
  Client client(context.get(), server.port(), "localhost");
  ASSERT_EQ(client.handshake(), TLS_OK) << Tls_GetErrorText(client.tls);
  EXPECT_STREQ(Tls_GetProtocol(client.tls), "TLSv1.2");
  EXPECT_EQ(client.echo("twelve"), reversed("twelve") + "\n");

  OpenSslServer modern;
  ASSERT_TRUE(modern.start(pki().dir(), pki().cert("good"), pki().key("good"), {"-tls1_3"})) << modern.error();
  Client refused(context.get(), modern.port(), "localhost");
  EXPECT_EQ(refused.handshake(), TLS_ERROR);
}

// The server answers with the good certificate only for the name
// "localhost" sent in the handshake; without it, it shows one for another host.
TEST_F(TlsConnectionTest, ServerNameIsSent)
{
  serve("wronghost", {"-servername", "localhost", "-cert2", pki().cert("good"), "-key2", pki().key("good")});
  ContextPtr context(trusting_context());
  Client client(context.get(), server.port(), "localhost");
  ASSERT_EQ(client.handshake(), TLS_OK) << Tls_GetErrorText(client.tls);
  EXPECT_EQ(client.echo("by name"), reversed("by name") + "\n");
}

TEST_F(TlsConnectionTest, ServerGoneWithoutClosingAlertIsEof)
{
  serve("good");
  ContextPtr context(trusting_context());
  Client client(context.get(), server.port(), "localhost");
  ASSERT_EQ(client.handshake(), TLS_OK);
  ASSERT_EQ(client.echo("before"), reversed("before") + "\n");
  server.kill_hard();
  std::string rest;
  EXPECT_EQ(read_bytes(client.tls, client.fd, 1, rest), TLS_EOF);
  EXPECT_STRNE(Tls_GetErrorText(client.tls), "");
  EXPECT_EQ(Tls_Shutdown(client.tls), TLS_OK);  // nothing left to say
}

// Writing to a server that has gone is an error result, never SIGPIPE
// (which would end the whole program).
TEST_F(TlsConnectionTest, WritingToAGoneServerIsAnError)
{
  serve("good");
  ContextPtr context(trusting_context());
  Client client(context.get(), server.port(), "localhost");
  ASSERT_EQ(client.handshake(), TLS_OK);
  ASSERT_EQ(client.echo("before"), reversed("before") + "\n");
  server.kill_hard();
  const std::string block(16384, 'z');
  TlsResult r = TLS_OK;
  for (int i = 0; i < 100 && r == TLS_OK; ++i) {
    r = write_all(client.tls, client.fd, block);
    if (r == TLS_OK) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(r, TLS_ERROR);
  EXPECT_NE(std::string(Tls_GetErrorText(client.tls)).find("Socket error"), std::string::npos)
      << Tls_GetErrorText(client.tls);
}

TEST_F(TlsConnectionTest, ServerClosingDuringHandshakeIsAnError)
{
  // A plain socket that accepts and closes at once, no TLS at all.
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr *>(&a), &length), 0);
  ContextPtr context(trusting_context());
  {
    Client client(context.get(), ntohs(a.sin_port), "localhost");
    int peer = accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    close(peer);
    EXPECT_EQ(client.handshake(), TLS_ERROR);
    EXPECT_STRNE(Tls_GetErrorText(client.tls), "");
  }
  close(listener);
}

// Before the handshake has ended nothing reaches the socket, and no call
// falls back to sending the bytes as they are.
// A server trusted at the handshake that then renegotiates to a
// certificate nobody trusts: the client refuses, and nothing the server
// sends under the new certificate is ever read.
TEST_F(TlsConnectionTest, ARenegotiationToAnUntrustedCertificateDeliversNothing)
{
  RenegotiatingServer renegotiating;
  ASSERT_TRUE(renegotiating.start(pki().cert("good"), pki().key("good"), pki().cert("selfsigned"),
                                  pki().key("selfsigned"), "SECRET FROM AN UNTRUSTED PEER\n"));
  ContextPtr context(trusting_context());
  Client client(context.get(), renegotiating.port(), "localhost");
  ASSERT_NE(client.tls, nullptr);
  ASSERT_EQ(client.handshake(), TLS_OK) << Tls_GetErrorText(client.tls);
  EXPECT_STREQ(Tls_GetProtocol(client.tls), "TLSv1.2");
  ASSERT_EQ(write_all(client.tls, client.fd, "GET\n"), TLS_OK);
  std::string back;
  TlsResult result = read_bytes(client.tls, client.fd, 1, back);
  EXPECT_NE(result, TLS_OK);
  EXPECT_EQ(back, "");
  EXPECT_FALSE(renegotiating.renegotiated());
  EXPECT_STRNE(Tls_GetErrorText(client.tls), "");
}

TEST(TlsConnectionPlain, NothingIsSentBeforeTrust)
{
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair), 0);
  ContextPtr context(Tls_CreateContext(nullptr));
  ASSERT_TRUE(context);
  TlsConnection *c = Tls_Open(context.get(), pair[0], "localhost", 443);
  ASSERT_NE(c, nullptr);
  ULONG n = 7;
  EXPECT_EQ(Tls_Write(c, "secret", 6, &n), TLS_ERROR);
  EXPECT_EQ(n, 0u);
  char buffer[64];
  EXPECT_EQ(recv(pair[1], buffer, sizeof buffer, 0), -1);  // nothing at all on the wire
  EXPECT_EQ(errno, EAGAIN);

  // The first handshake step sends a hello, which holds no plain "secret".
  EXPECT_EQ(Tls_Handshake(c), TLS_WANT_READ);
  ssize_t got = recv(pair[1], buffer, sizeof buffer, 0);
  ASSERT_GT(got, 5);
  EXPECT_EQ(static_cast<unsigned char>(buffer[0]), 0x16);  // a handshake record
  Tls_Close(c);
  close(pair[0]);
  close(pair[1]);
}

TEST(TlsConnectionPlain, OpenRefusesBadArguments)
{
  ContextPtr context(Tls_CreateContext(nullptr));
  ASSERT_TRUE(context);
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair), 0);
  EXPECT_EQ(Tls_Open(context.get(), -1, "localhost", 443), nullptr);
  EXPECT_EQ(Tls_Open(context.get(), pair[0], "", 443), nullptr);
  EXPECT_EQ(Tls_Open(context.get(), pair[0], nullptr, 443), nullptr);
  EXPECT_EQ(Tls_Open(context.get(), pair[0], std::string(256, 'a').c_str(), 443), nullptr);
  EXPECT_EQ(Tls_Open(context.get(), pair[0], "a b", 443), nullptr);
  EXPECT_EQ(Tls_Open(nullptr, pair[0], "localhost", 443), nullptr);
  TlsConnection *c = Tls_Open(context.get(), pair[0], "[::1]", 443);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(Tls_GetHost(c), "::1");
  EXPECT_EQ(Tls_GetPort(c), 443);
  Tls_Close(c);
  close(pair[0]);
  close(pair[1]);
}

}  // namespace
