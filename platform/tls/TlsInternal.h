#pragma once
// The layer's own records, for its files and tests only. Callers use the
// opaque handles of TlsContext.h and TlsConnection.h.

#include <openssl/ssl.h>

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/tls/TlsCertificate.h"
#include "platform/tls/TlsLibrary.h"
#include "platform/tls/TlsSessionCache.h"

// Sessions by "host:port"; every call takes the cache's own lock.
class TlsSessionCache {
 public:
  explicit TlsSessionCache(size_t capacity) : capacity_(capacity) {}
  ~TlsSessionCache();
  TlsSessionCache(const TlsSessionCache &) = delete;
  TlsSessionCache &operator=(const TlsSessionCache &) = delete;

  // The session of key with a reference for the caller, NULL when there is
  // none or it has expired (an expired one is dropped).
  SSL_SESSION *find(const std::string &key);
  // Stores the session under key, taking over the caller's reference.
  void store(const std::string &key, const std::string &host, uint16_t port, SSL_SESSION *session);
  void note_reuse(const std::string &key);
  void remove(const std::string &key);
  void list(std::vector<TlsSessionEntry> &out);
  void flush(const std::string *host, uint16_t port);

 private:
  struct Slot {
    SSL_SESSION *session = nullptr;
    TlsSessionEntry entry;
    uint64_t sequence = 0;
  };
  std::mutex lock_;
  std::unordered_map<std::string, Slot> slots_;
  size_t capacity_;
  uint64_t sequence_ = 0;
};

// Exceptions by host, port and fingerprint; every call takes its own lock.
class TlsExceptionList {
 public:
  bool add(const std::string &key);
  bool has(const std::string &key);
  bool remove(const std::string &key);
  void clear();

  // The key of an exception, "" when host or fingerprint is malformed.
  static std::string make_key(const char *host, uint16_t port, const char *fingerprint);

 private:
  std::mutex lock_;
  std::set<std::string> keys_;
};

struct TlsContext {
  SSL_CTX *ssl = nullptr;
  TlsSessionCache sessions;
  TlsExceptionList exceptions;
  unsigned drawerCertificates = 0;
  long minimumVersion = 0;
  long maximumVersion = 0;
  explicit TlsContext(size_t sessionCapacity) : sessions(sessionCapacity) {}
};

// The loaded library, for code reached through a context, a connection or
// a session: none of them exists before TlsLibrary_Get has loaded it.
inline const TlsLibrary &Tls_Lib() { return *TlsLibrary_IfLoaded(); }

// "host:port" as the session cache keys it.
std::string Tls_SessionKey(const std::string &host, uint16_t port);

// A BIO over a socket: send/recv without SIGPIPE, retry flags on EAGAIN. NULL when the library fails. The socket is not closed
// with the BIO.
BIO *TlsSocketBio_Create(int fd);

// Fills info from a certificate (reason left empty).
void Tls_DescribeCertificate(X509 *certificate, TlsCertificateInfo &info);

// SHA-256 of the certificate as "AB:CD:...", "" on failure.
std::string Tls_Fingerprint(X509 *certificate);

// Our code for a verify result of the library.
long Tls_MapVerifyResult(long result);

// Takes the library's error queue of this thread into one text ("" when
// empty) and clears it.
std::string Tls_TakeErrorQueue();
