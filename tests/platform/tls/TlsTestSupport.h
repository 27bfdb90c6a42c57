#pragma once
// Test helpers for the TLS layer: a private directory, certificates made at
// test time with the library (an authority, server certificates good,
// expired, for another host, self-signed), a real `openssl s_server` peer on a
// free loopback port (stopped by its process id), a non-blocking loopback
// client socket, and a poll loop that drives a connection step by step.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "platform/tls/TlsConnection.h"
#include "platform/tls/TlsContext.h"

extern char **environ;

namespace tlstest {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A directory of its own under the system's temporary directory, removed at the end.
class TempDir {
 public:
  TempDir()
  {
    std::string pattern = (fs::temp_directory_path() / "trevane-tls-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) path_ = buffer.data();
  }
  ~TempDir()
  {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::string &path() const { return path_; }
  std::string file(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A key and its certificate.
struct Identity {
  EVP_PKEY *key = nullptr;
  X509 *certificate = nullptr;
  Identity() = default;
  Identity(const Identity &) = delete;
  Identity &operator=(const Identity &) = delete;
  Identity(Identity &&o) noexcept : key(o.key), certificate(o.certificate) { o.key = nullptr, o.certificate = nullptr; }
  ~Identity()
  {
    EVP_PKEY_free(key);
    X509_free(certificate);
  }
};

struct CertificateSpec {
  std::string commonName;
  std::string altNames;  // "DNS:localhost,IP:127.0.0.1"; "" for none
  long validFromDays = -1;
  long validUntilDays = 30;
  bool authority = false;
};

inline bool add_extension(X509 *certificate, X509 *issuer, int nid, const char *value)
{
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!extension) return false;
  bool ok = X509_add_ext(certificate, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return ok;
}

// Makes a certificate signed by issuer, or by itself when issuer is NULL.
inline Identity make_identity(const CertificateSpec &spec, const Identity *issuer)
{
  Identity id;
  id.key = EVP_EC_gen("P-256");
  id.certificate = X509_new();
  X509 *x = id.certificate;
  X509_set_version(x, 2);
  unsigned char serial[8];
  RAND_bytes(serial, sizeof serial);
  serial[0] &= 0x7f;
  BIGNUM *bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x));
  BN_free(bn);
  X509_gmtime_adj(X509_getm_notBefore(x), spec.validFromDays * 86400L);
  X509_gmtime_adj(X509_getm_notAfter(x), spec.validUntilDays * 86400L);
  X509_set_pubkey(x, id.key);
  X509_NAME *name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Trevane Tests"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char *>(spec.commonName.c_str()), -1, -1, 0);
  X509 *signer = issuer ? issuer->certificate : x;
  X509_set_issuer_name(x, X509_get_subject_name(signer));
  add_extension(x, signer, NID_subject_key_identifier, "hash");
  if (spec.authority) {
    add_extension(x, signer, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(x, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    add_extension(x, signer, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(x, signer, NID_ext_key_usage, "serverAuth");
    if (issuer) add_extension(x, signer, NID_authority_key_identifier, "keyid");
  }
  if (!spec.altNames.empty()) add_extension(x, signer, NID_subject_alt_name, spec.altNames.c_str());
  X509_sign(x, issuer ? issuer->key : id.key, EVP_sha256());
  return id;
}

inline bool write_pem(const std::string &path, X509 *certificate)
{
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = PEM_write_X509(f, certificate) == 1;
  return fclose(f) == 0 && ok;
}

inline bool write_der(const std::string &path, X509 *certificate)
{
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = i2d_X509_fp(f, certificate) == 1;
  return fclose(f) == 0 && ok;
}

inline bool write_key(const std::string &path, EVP_PKEY *key)
{
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  return fclose(f) == 0 && ok;
}

inline void write_text(const std::string &path, const std::string &text) { std::ofstream(path) << text; }

inline std::string read_text(const std::string &path)
{
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A port that was free a moment ago on 127.0.0.1.
inline int free_port()
{
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t length = sizeof a;
  int port = -1;
  if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr *>(&a), &length) == 0)
    port = ntohs(a.sin_port);
  close(fd);
  return port;
}

// `openssl s_server -rev` (answers each line reversed) on a loopback port.
class OpenSslServer {
 public:
  ~OpenSslServer() { stop(); }

  // Starts it with the certificate and key files and extra arguments
  // (protocol switches, a second certificate for a server name). The port
  // may be given (a restart on the same port); 0 takes a free one.
  bool start(const TempDir &dir, const std::string &cert, const std::string &key,
             const std::vector<std::string> &extra = {}, int port = 0)
  {
    for (int attempt = 0; attempt < 3; ++attempt) {
      port_ = port ? port : free_port();
      std::string out = dir.file("server-" + std::to_string(port_) + "-" + std::to_string(++starts_) + ".out");
      std::vector<std::string> args = {"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port_),
                                       "-cert",   cert,       "-key",    key,
                                       "-rev"};
      args.insert(args.end(), extra.begin(), extra.end());
      if (!spawn(args, out)) return false;
      if (wait_ready(out)) return true;
      stop();
      if (port) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }

  void stop()
  {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    reap(std::chrono::seconds(5));
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      reap(std::chrono::seconds(5));
    }
    pid_ = -1;
  }

  // Kills it at once (the kernel then ends its sockets without a closing alert).
  void kill_hard()
  {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    reap(std::chrono::seconds(5));
    pid_ = -1;
  }

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  const std::string &error() const { return error_; }

 private:
  bool spawn(const std::vector<std::string> &args, const std::string &out)
  {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char *> argv;
    for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      error_ = "cannot start openssl (install the package openssl): " + std::string(strerror(rc));
      return false;
    }
    pid_ = pid;
    return true;
  }

  // Waits (at most 10 s) for "ACCEPT" in its output.
  bool wait_ready(const std::string &out)
  {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      std::string text = read_text(out);
      if (text.find("ACCEPT") != std::string::npos) return true;
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        error_ = "openssl s_server ended: " + text;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error_ = "openssl s_server did not start in time";
    return false;
  }

  void reap(std::chrono::seconds limit)
  {
    auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      int status = 0;
      pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_ || (r < 0 && errno == ECHILD)) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  pid_t pid_ = -1;
  int port_ = 0;
  int starts_ = 0;
  std::string error_;
};

// A non-blocking socket connected to 127.0.0.1:port, -1 on failure (5 s at most).
inline int connect_loopback(int port)
{
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
    if (errno != EINPROGRESS) {
      close(fd);
      return -1;
    }
    pollfd p{fd, POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof error;
    if (poll(&p, 1, 5000) != 1 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
      close(fd);
      return -1;
    }
  }
  return fd;
}

// Calls step until it answers something other than WANT_READ/WANT_WRITE,
// waiting with poll for what it asks; at most 10 s and 100000 steps (a
// timeout answers TLS_ERROR and fails the test).
template <typename Step>
TlsResult drive(int fd, Step step, int limitMs = 10000)
{
  auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
  for (int i = 0; i < 100000; ++i) {
    TlsResult r = step();
    if (r != TLS_WANT_READ && r != TLS_WANT_WRITE) return r;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd, static_cast<short>(r == TLS_WANT_READ ? POLLIN : POLLOUT), 0};
    poll(&p, 1, static_cast<int>(left));
  }
  ADD_FAILURE() << "a TLS step did not finish in time";
  return TLS_ERROR;
}

inline TlsResult handshake(TlsConnection *c, int fd)
{
  return drive(fd, [&] { return Tls_Handshake(c); });
}

inline TlsResult write_all(TlsConnection *c, int fd, const std::string &data)
{
  size_t done = 0;
  while (done < data.size()) {
    ULONG n = 0;
    TlsResult r = drive(fd, [&] {
      return Tls_Write(c, data.data() + done, static_cast<ULONG>(data.size() - done), &n);
    });
    if (r != TLS_OK) return r;
    done += n;
  }
  return TLS_OK;
}

// Reads until want bytes have come (or the link ends); the result of the last read.
inline TlsResult read_bytes(TlsConnection *c, int fd, size_t want, std::string &out)
{
  char buffer[4096];
  while (out.size() < want) {
    ULONG got = 0;
    TlsResult r = drive(fd, [&] { return Tls_Read(c, buffer, sizeof buffer, &got); });
    if (r != TLS_OK) return r;
    out.append(buffer, got);
    // Bytes already decrypted are taken without waiting for the socket.
    while (Tls_Pending(c) > 0 && out.size() < want) {
      r = Tls_Read(c, buffer, sizeof buffer, &got);
      if (r != TLS_OK) return r;
      out.append(buffer, got);
    }
  }
  return TLS_OK;
}

// A connected socket and a TLS connection over it, both ended at the end.
struct Client {
  int fd = -1;
  TlsConnection *tls = nullptr;
  Client(TlsContext *context, int port, const char *host)
  {
    fd = connect_loopback(port);
    if (fd >= 0) tls = Tls_Open(context, fd, host, static_cast<UWORD>(port));
  }
  ~Client()
  {
    if (tls) {
      drive(fd, [&] { return Tls_Shutdown(tls); });
      Tls_Close(tls);
    }
    if (fd >= 0) close(fd);
  }
  Client(const Client &) = delete;
  Client &operator=(const Client &) = delete;
  TlsResult handshake() { return tlstest::handshake(tls, fd); }
  // Sends a line and reads back the server's reversed line.
  std::string echo(const std::string &line)
  {
    if (write_all(tls, fd, line + "\n") != TLS_OK) return "<write failed>";
    std::string back;
    if (read_bytes(tls, fd, line.size() + 1, back) != TLS_OK) return "<read failed: " + back + ">";
    return back;
  }
};

// A TLS 1.2 server in a thread of the test: one link, a handshake with the
// first certificate, then, after the client's first line, a renegotiation
// to the second certificate; only once that has finished does it send its
// answer. Every wait is bounded (5 s a socket call).
class RenegotiatingServer {
 public:
  ~RenegotiatingServer()
  {
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) close(listener_);
  }

  bool start(const std::string &cert, const std::string &key, const std::string &secondCert,
             const std::string &secondKey, const std::string &answer)
  {
    // The library writes with write(): a client that has gone must not end
    // the test program.
    signal(SIGPIPE, SIG_IGN);
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        listen(listener_, 1) != 0 || getsockname(listener_, reinterpret_cast<sockaddr *>(&a), &length) != 0)
      return false;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([=, this] { serve(cert, key, secondCert, secondKey, answer); });
    return true;
  }

  int port() const { return port_; }
  // Whether the second handshake finished (the client took it).
  bool renegotiated() const { return renegotiated_; }

 private:
  void serve(const std::string &cert, const std::string &key, const std::string &secondCert,
             const std::string &secondKey, const std::string &answer)
  {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, 5000) != 1) return;
    int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    timeval limit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
    SSL *ssl = nullptr;
    char line[256];
    // A full second handshake, so the new certificate is really sent.
    if (ctx) SSL_CTX_set_options(ctx, SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
    if (ctx && SSL_CTX_set_max_proto_version(ctx, TLS1_2_VERSION) == 1 &&
        SSL_CTX_use_certificate_file(ctx, cert.c_str(), SSL_FILETYPE_PEM) == 1 &&
        SSL_CTX_use_PrivateKey_file(ctx, key.c_str(), SSL_FILETYPE_PEM) == 1 && (ssl = SSL_new(ctx)) &&
        SSL_set_fd(ssl, fd) == 1 && SSL_accept(ssl) == 1 && SSL_read(ssl, line, sizeof line) > 0 &&
        SSL_use_certificate_file(ssl, secondCert.c_str(), SSL_FILETYPE_PEM) == 1 &&
        SSL_use_PrivateKey_file(ssl, secondKey.c_str(), SSL_FILETYPE_PEM) == 1 && SSL_renegotiate(ssl) == 1 &&
        SSL_do_handshake(ssl) == 1) {
      // The client's answer to the request arrives with the next read.
      for (int i = 0; i < 20 && SSL_renegotiate_pending(ssl); ++i) {
        char ignored[16];
        if (SSL_read(ssl, ignored, sizeof ignored) <= 0) break;
      }
      renegotiated_ = !SSL_renegotiate_pending(ssl);
      if (renegotiated_) SSL_write(ssl, answer.data(), static_cast<int>(answer.size()));
    }
    if (ssl) SSL_shutdown(ssl);
    SSL_free(ssl);
    SSL_CTX_free(ctx);
    close(fd);
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> renegotiated_{false};
  std::thread thread_;
};

inline std::string reversed(std::string s)
{
  return std::string(s.rbegin(), s.rend());
}

}  // namespace tlstest
