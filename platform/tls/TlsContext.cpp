// The context: protocol range, trusted store, session cache, exceptions.

#include "platform/tls/TlsContext.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "platform/dos/Path.h"
#include "platform/tls/TlsInternal.h"
#include "platform/tls/TlsResult.h"

namespace {

constexpr size_t kDefaultSessions = 64;
// A certificate file larger than this is not a certificate file.
constexpr off_t kMaxCertificateFile = 1 << 20;

long clamp_minimum(long version)
{
  return version < TLS_VERSION_1_2 ? TLS_VERSION_1_2 : (version > TLS_VERSION_1_3 ? TLS_VERSION_1_3 : version);
}

// Every certificate of a PEM file, or the one of a DER file, into the store;
// answers how many were added.
unsigned add_file(X509_STORE *store, int dir, const char *name)
{
  int fd = openat(dir, name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return 0;
  struct stat st;
  std::string bytes;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kMaxCertificateFile) {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t have = 0;
    while (have < bytes.size()) {
      ssize_t n = read(fd, bytes.data() + have, bytes.size() - have);
      if (n <= 0) break;
      have += static_cast<size_t>(n);
    }
    bytes.resize(have);
  }
  close(fd);
  if (bytes.empty()) return 0;

  unsigned added = 0;
  BIO *bio = Tls_Lib().BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size()));
  if (!bio) return 0;
  while (X509 *certificate = Tls_Lib().PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    if (Tls_Lib().X509_STORE_add_cert(store, certificate) == 1) ++added;
    Tls_Lib().X509_free(certificate);
  }
  Tls_Lib().BIO_free(bio);
  if (added == 0) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes.data());
    if (X509 *certificate = Tls_Lib().d2i_X509(nullptr, &p, static_cast<long>(bytes.size()))) {
      if (Tls_Lib().X509_STORE_add_cert(store, certificate) == 1) ++added;
      Tls_Lib().X509_free(certificate);
    }
  }
  Tls_Lib().ERR_clear_error();  // files that are no certificates leave their errors behind
  return added;
}

unsigned add_drawer(X509_STORE *store, const char *drawer)
{
  std::string path;
  if (!Dos_ResolvePath(drawer, path)) return 0;
  int dir = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return 0;
  int scan = dup(dir);
  DIR *stream = scan >= 0 ? fdopendir(scan) : nullptr;
  if (!stream) {
    if (scan >= 0) close(scan);
    close(dir);
    return 0;
  }
  unsigned added = 0;
  while (struct dirent *entry = readdir(stream)) {
    if (entry->d_name[0] == '.') continue;  // ".", "..", and hidden files
    struct stat st;
    // Sub-drawers ("Inactive") are never read.
    if (fstatat(dir, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    added += add_file(store, dir, entry->d_name);
  }
  closedir(stream);
  close(dir);
  return added;
}

int on_new_session(SSL *ssl, SSL_SESSION *session);

}  // namespace

TlsContext *Tls_CreateContext(const TlsContextOptions *options)
{
  TlsContextOptions defaults;
  const TlsContextOptions &o = options ? *options : defaults;

  // The library is loaded, and its configuration read, at the first
  // context: a program that never speaks TLS never maps it.
  if (!TlsLibrary_Get()) return nullptr;
  (void)Tls_Lib().OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr);
  auto *context = new TlsContext(o.sessionCacheSize ? o.sessionCacheSize : kDefaultSessions);
  context->ssl = Tls_Lib().SSL_CTX_new(Tls_Lib().TLS_client_method());
  if (!context->ssl) {
    delete context;
    Tls_Lib().ERR_clear_error();
    return nullptr;
  }
  SSL_CTX *ssl = context->ssl;

  context->minimumVersion = clamp_minimum(o.minimumVersion ? o.minimumVersion : TLS_VERSION_1_2);
  context->maximumVersion = o.maximumVersion ? o.maximumVersion : 0;
  if (context->maximumVersion && context->maximumVersion < context->minimumVersion)
    context->maximumVersion = context->minimumVersion;
  if (context->maximumVersion > TLS_VERSION_1_3) context->maximumVersion = 0;
  Tls_Lib().SSL_CTX_set_min_proto_version(ssl, static_cast<int>(context->minimumVersion));
  Tls_Lib().SSL_CTX_set_max_proto_version(ssl, static_cast<int>(context->maximumVersion));

  // The chain is checked in the handshake, but a failure does not end it:
  // the connection looks at the result afterwards, so that it can show the
  // certificate and let an exception through.
  Tls_Lib().SSL_CTX_set_verify(ssl, SSL_VERIFY_NONE, nullptr);
  Tls_Lib().SSL_CTX_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  // Compression leaks secrets through lengths (CRIME).
  Tls_Lib().SSL_CTX_set_options(ssl, SSL_OP_NO_COMPRESSION);
  // A server's request to renegotiate is refused: the certificate was
  // judged once, after the first handshake, and a second one could bring
  // another (TLS 1.3 has no renegotiation at all).
  Tls_Lib().SSL_CTX_set_options(ssl, SSL_OP_NO_RENEGOTIATION);

  if (Tls_Lib().SSL_CTX_set_default_verify_paths(ssl) != 1) Tls_Lib().ERR_clear_error();
  const char *drawer = o.certificateDrawer ? o.certificateDrawer : TLS_CERTIFICATE_DRAWER;
  if (*drawer) context->drawerCertificates = add_drawer(Tls_Lib().SSL_CTX_get_cert_store(ssl), drawer);

  // Sessions live in our own cache (keyed by host and port), not in the
  // library's, which clients cannot look up by server.
  Tls_Lib().SSL_CTX_set_session_cache_mode(ssl, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
  Tls_Lib().SSL_CTX_sess_set_new_cb(ssl, on_new_session);
  Tls_Lib().SSL_CTX_set_ex_data(ssl, 0, context);  // its app data
  return context;
}

void Tls_DeleteContext(TlsContext *context)
{
  if (!context) return;
  Tls_Lib().SSL_CTX_free(context->ssl);
  delete context;
}

ULONG Tls_DrawerCertificateCount(const TlsContext *context) { return context ? context->drawerCertificates : 0; }

LONG Tls_MinimumVersion(const TlsContext *context) { return context ? static_cast<LONG>(context->minimumVersion) : 0; }

LONG Tls_MaximumVersion(const TlsContext *context) { return context ? static_cast<LONG>(context->maximumVersion) : 0; }

namespace {

int on_new_session(SSL *ssl, SSL_SESSION *session)
{
  const TlsLibrary &lib = Tls_Lib();
  auto *context = static_cast<TlsContext *>(lib.SSL_CTX_get_ex_data(lib.SSL_get_SSL_CTX(ssl), 0));
  const char *key = static_cast<const char *>(lib.SSL_get_ex_data(ssl, 0));
  // Only a verified server's session may shorten a later handshake: a
  // resumed session skips the certificate.
  if (!context || !key || lib.SSL_get_verify_result(ssl) != X509_V_OK || !lib.SSL_get0_peer_certificate(ssl)) return 0;
  std::string k(key);
  size_t colon = k.rfind(':');
  if (colon == std::string::npos) return 0;
  uint16_t port = static_cast<uint16_t>(strtoul(k.c_str() + colon + 1, nullptr, 10));
  context->sessions.store(k, k.substr(0, colon), port, session);
  return 1;  // the cache keeps the reference
}

}  // namespace

void Tls_ThreadEnd()
{
  if (const TlsLibrary *lib = TlsLibrary_IfLoaded()) lib->OPENSSL_thread_stop();
}
