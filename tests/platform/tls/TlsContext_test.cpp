// The trusted store of a context: which files of the certificate drawer are
// read (PEM, bundles, DER, any file name; never the Inactive drawer), and
// that the store really decides a handshake with a real server.

#include "platform/tls/TlsContext.h"

#include <functional>

#include <gtest/gtest.h>
#include <openssl/pem.h>

#include "TlsTestPki.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"
#include "platform/tls/TlsInternal.h"

using namespace tlstest;

namespace {

// Creates contexts from different drawers and protocol limits, then checks what they loaded and
// whom they trust. Each DrawerCase fills a fresh temporary drawer, and the certificate count,
// handshake result and verify error against one running server must all match it. The other tests
// make no connection and look at the context directly. Contexts are raw pointers deleted by hand,
// after anything that still uses them has ended.
struct DrawerCase {
  const char *name;
  std::function<void(const std::string &drawer)> fill;
  // Certificates expected, not files: the single file of the bundle case counts as 2.
  ULONG count;
  LONG verify;  // the good server's certificate against this drawer
};

// Throws if the source is missing or the target already exists, so a badly prepared drawer cannot
// pass unnoticed.
void copy(const std::string &from, const std::string &to) { fs::copy_file(from, to); }

std::vector<DrawerCase> drawer_cases()
{
  return {
      {"pem", [](const std::string &d) { copy(pki().file("ca.pem"), d + "/ca.pem"); }, 1, TLS_VERIFY_OK},
      {"der", [](const std::string &d) { copy(pki().file("ca.der"), d + "/ca.der"); }, 1, TLS_VERIFY_OK},
      // A file moved back from the Inactive drawer is named "ca.0".
      {"numbered", [](const std::string &d) { copy(pki().file("ca.der"), d + "/ca.0"); }, 1, TLS_VERIFY_OK},
      {"bundle",
       [](const std::string &d) {
         // The authority comes second on purpose. A reader that stopped after the first block, or
         // at the text between them, would count 1 and fail the handshake with an unknown issuer.
         write_text(d + "/bundle.pem", read_text(pki().cert("stranger")) + "junk between\n" + read_text(pki().file("ca.pem")));
       },
       2, TLS_VERIFY_OK},
      {"inactive",
       [](const std::string &d) {
         fs::create_directory(d + "/Inactive");
         copy(pki().file("ca.pem"), d + "/Inactive/ca.pem");
       },
       0, TLS_VERIFY_UNKNOWN_ISSUER},
      {"junk",
       [](const std::string &d) {
         // Three files that yield nothing for different reasons: no PEM block, no content at all,
         // and correct markers around a body that is not a certificate. None of them may keep the
         // context from being created.
         write_text(d + "/notes.txt", "no certificate here\n");
         write_text(d + "/empty.pem", "");
         write_text(d + "/broken.pem", "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n");
         fs::create_directory(d + "/ca.pem");  // a drawer with a certificate's name
       },
       0, TLS_VERIFY_UNKNOWN_ISSUER},
      {"hidden", [](const std::string &d) { copy(pki().file("ca.pem"), d + "/.ca.pem"); }, 0, TLS_VERIFY_UNKNOWN_ISSUER},
  };
}

// One server with one certificate serves all the cases, so a different handshake result can only
// come from the drawer.
TEST(TlsContext, DrawerFilesDecideTrust)
{
  ASSERT_TRUE(pki().ok());
  OpenSslServer server;
  ASSERT_TRUE(server.start(pki().dir(), pki().cert("good"), pki().key("good"))) << server.error();
  for (const DrawerCase &c : drawer_cases()) {
    SCOPED_TRACE(c.name);
    TempDir drawer;
    c.fill(drawer.path());
    TlsContextOptions options;
    // The option is a bare pointer into the string owned by drawer, which outlives both the
    // options and the context in this iteration.
    options.certificateDrawer = drawer.path().c_str();
    TlsContext *context = Tls_CreateContext(&options);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(Tls_DrawerCertificateCount(context), c.count);
    {
      // The inner scope ends the connection before the context it was opened from is deleted.
      Client client(context, server.port(), "localhost");
      TlsResult r = client.handshake();
      // The result only says that verification failed; the verify error says why. The hidden case,
      // for example, must give TLS_VERIFY_FAILED here and TLS_VERIFY_UNKNOWN_ISSUER below.
      EXPECT_EQ(r, c.verify == TLS_VERIFY_OK ? TLS_OK : TLS_VERIFY_FAILED) << Tls_GetErrorText(client.tls);
      EXPECT_EQ(Tls_GetVerifyError(client.tls), c.verify);
    }
    Tls_DeleteContext(context);
  }
}

// The system's authorities (package ca-certificates) are trusted too: a root
// of the system bundle verifies against the context's store, with no drawer.
TEST(TlsContext, SystemAuthoritiesAreTrusted)
{
  FILE *f = fopen("/etc/ssl/certs/ca-certificates.crt", "rb");
  ASSERT_NE(f, nullptr) << "install the package ca-certificates";
  // Reads just the first certificate of the bundle; one root is enough to show that the system's
  // file reached the store.
  X509 *root = PEM_read_X509(f, nullptr, nullptr, nullptr);
  fclose(f);
  ASSERT_NE(root, nullptr);
  TlsContextOptions options;
  options.certificateDrawer = "";
  TlsContext *context = Tls_CreateContext(&options);
  ASSERT_NE(context, nullptr);
  // Checks the root against the context's own store without a connection. The check only borrows
  // the store and the root, so it is freed before either of them.
  X509_STORE_CTX *check = X509_STORE_CTX_new();
  ASSERT_EQ(X509_STORE_CTX_init(check, SSL_CTX_get_cert_store(context->ssl), root, nullptr), 1);
  EXPECT_EQ(X509_verify_cert(check), 1) << X509_verify_cert_error_string(X509_STORE_CTX_get_error(check));
  X509_STORE_CTX_free(check);
  X509_free(root);
  Tls_DeleteContext(context);
}

TEST(TlsContext, MissingDrawerIsNoError)
{
  TlsContextOptions options;
  options.certificateDrawer = "/nonexistent/trevane/certificates";
  TlsContext *context = Tls_CreateContext(&options);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(Tls_DrawerCertificateCount(context), 0u);
  Tls_DeleteContext(context);
  // An assign that does not exist must not stop creation either.
  options.certificateDrawer = "NOSUCHASSIGN:Certificates";
  context = Tls_CreateContext(&options);
  ASSERT_NE(context, nullptr);
  Tls_DeleteContext(context);
}

// With no drawer named, "PROGDIR:Certificates" is read, and not its Inactive drawer.
TEST(TlsContext, DefaultDrawerIsInTheProgramDrawer)
{
  ASSERT_TRUE(pki().ok());
  TempDir program;
  fs::create_directories(program.file("Certificates/Inactive"));
  copy(pki().file("ca.pem"), program.file("Certificates/ca.pem"));
  copy(pki().cert("stranger"), program.file("Certificates/Inactive/stranger.pem"));
  // PROGDIR: follows the program directory, so the temporary drawer takes its place just while the
  // context is created.
  BPTR lock = Lock(program.path().c_str(), ACCESS_READ);
  ASSERT_NE(lock, 0u);
  BPTR previous = SetProgramDir(lock);
  TlsContext *context = Tls_CreateContext(nullptr);
  // Restored before the lock is released, so the program directory never refers to a freed lock,
  // and before the assertion, whose early return would leave later tests with the wrong directory.
  SetProgramDir(previous);
  UnLock(lock);
  ASSERT_NE(context, nullptr);
  // A count of 2 would mean that the Inactive drawer was read as well.
  EXPECT_EQ(Tls_DrawerCertificateCount(context), 1u);
  Tls_DeleteContext(context);
}

TEST(TlsContext, ProtocolRangeNeverGoesBelowTlsOneTwo)
{
  struct Row {
    LONG minimum, maximum, wantMinimum, wantMaximum;
  };
  // A minimum that is unset or below TLS 1.2 is raised to 1.2, while a maximum of 0 stays 0. A
  // maximum below the resulting minimum is lifted to it: 1.1 to 1.1 becomes 1.2 to 1.2, and 1.3 to
  // 1.2 becomes 1.3 to 1.3.
  const Row rows[] = {
      {0, 0, TLS_VERSION_1_2, 0},
      {TLS_VERSION_1_0, 0, TLS_VERSION_1_2, 0},
      {TLS_VERSION_1_1, TLS_VERSION_1_1, TLS_VERSION_1_2, TLS_VERSION_1_2},
      {TLS_VERSION_1_3, 0, TLS_VERSION_1_3, 0},
      {TLS_VERSION_1_3, TLS_VERSION_1_2, TLS_VERSION_1_3, TLS_VERSION_1_3},
      {0x0200, 0, TLS_VERSION_1_2, 0},  // SSL 2 on the old switches
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.minimum);
    TlsContextOptions options;
    options.minimumVersion = row.minimum;
    options.maximumVersion = row.maximum;
    options.certificateDrawer = "";
    TlsContext *context = Tls_CreateContext(&options);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(Tls_MinimumVersion(context), row.wantMinimum);
    EXPECT_EQ(Tls_MaximumVersion(context), row.wantMaximum);
    Tls_DeleteContext(context);
  }
}

}  // namespace
