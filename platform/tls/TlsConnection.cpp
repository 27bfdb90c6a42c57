// A client connection: handshake, trust decision, reads and writes, the
// closing alert, all without blocking.

#include "platform/tls/TlsConnection.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstring>

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include "platform/tls/TlsInternal.h"

namespace {

constexpr size_t kMaxHost = 255;

// Handshake leads to Open or Untrusted, and Untrusted can still become Open once an exception is
// found. Closed means that the server's closing alert came. Failed is final: no function leads out
// of it.
enum class State { Handshake, Untrusted, Open, Closed, Failed };

}  // namespace

// Owns the SSL and the reference in trusted, both released by Tls_Close. The context is only
// borrowed and is used up to the end of the handshake, for sessions and exceptions.
struct TlsConnection {
  TlsContext *context = nullptr;
  SSL *ssl = nullptr;
  std::string host;
  // The SSL keeps a bare pointer to these characters, so the string must not change after
  // Tls_Open.
  std::string key;  // "host:port", also the SSL's app data for the session callback
  uint16_t port = 0;
  State state = State::Handshake;
  long verifyError = TLS_VERIFY_OK;
  long verifyDetail = 0;
  bool byException = false;
  bool offeredSession = false;
  std::string errorText;
  X509 *trusted = nullptr;  // the certificate judged when the link opened (a reference held)
};

namespace {

// Tells literal addresses from names; 16 bytes hold the larger, IPv6, form.
bool is_address(const std::string &host)
{
  unsigned char buffer[16];
  return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

TlsResult fail(TlsConnection *c, std::string text)
{
  c->state = State::Failed;
  c->errorText = std::move(text);
  return TLS_ERROR;
}

// What a failed call of the library means; ends the connection unless it
// only has to wait.
TlsResult classify(TlsConnection *c, int ret, const char *during)
{
  // Taken first, since the calls below may change errno. Callers set errno to 0 before the library
  // call, so a 0 here means that the system reported no error.
  int saved = errno;
  int error = Tls_Lib().SSL_get_error(c->ssl, ret);
  switch (error) {
    case SSL_ERROR_WANT_READ: return TLS_WANT_READ;
    case SSL_ERROR_WANT_WRITE: return TLS_WANT_WRITE;
    case SSL_ERROR_ZERO_RETURN:
      Tls_Lib().ERR_clear_error();
      c->state = State::Closed;
      c->errorText = "The server closed the secure connection";
      return TLS_CLOSED;
    case SSL_ERROR_SSL: {
      // Peeks at the oldest error while it is still queued; its code is needed below to tell a cut
      // link from other failures.
      unsigned long first = Tls_Lib().ERR_peek_error();
      std::string queue = Tls_TakeErrorQueue();
      // The socket ended without a closing alert. This gets a result of its own, TLS_EOF, so a
      // reader can tell possibly cut-off data from a proper end.
      if (ERR_GET_LIB(first) == ERR_LIB_SSL && ERR_GET_REASON(first) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
        c->state = State::Failed;
        c->errorText = std::string("The server closed the socket ") + during + " without ending the secure link";
        return TLS_EOF;
      }
      return fail(c, std::string("Secure connection failed ") + during + ": " + (queue.empty() ? "unknown error" : queue));
    }
    case SSL_ERROR_SYSCALL: {
      std::string queue = Tls_TakeErrorQueue();
      // No system error behind the failed call means that the socket simply ended.
      if (saved == 0) {
        c->state = State::Failed;
        c->errorText = std::string("The server closed the socket ") + during;
        return TLS_EOF;
      }
      char buffer[128];
      const char *text = strerror_r(saved, buffer, sizeof buffer);  // the GNU form
      return fail(c, std::string("Socket error ") + during + ": " + text);
    }
    default: Tls_Lib().ERR_clear_error(); return fail(c, std::string("Secure connection failed ") + during);
  }
}

// The link opens on this certificate; data moves only while it stays.
TlsResult open_on(TlsConnection *c, X509 *peer)
{
  c->state = State::Open;
  // The peer pointer is borrowed from the SSL, so a reference is taken to keep the certificate for
  // later comparison. When it is already the one held, the count stays as it is.
  if (peer && peer != c->trusted) {
    Tls_Lib().X509_free(c->trusted);
    Tls_Lib().X509_up_ref(peer);
    c->trusted = peer;
  }
  return TLS_OK;
}

// A link whose server certificate is no longer the one judged at the
// handshake (a second handshake brought another) fails closed.
bool still_trusted(TlsConnection *c)
{
  X509 *peer = Tls_Lib().SSL_get0_peer_certificate(c->ssl);
  // Normally the pointer is the same and the test ends there. X509_cmp covers a second handshake
  // that brought the same certificate in a new object.
  if (peer == c->trusted || (peer && c->trusted && Tls_Lib().X509_cmp(peer, c->trusted) == 0)) return true;
  c->state = State::Failed;
  c->errorText = "The server changed its certificate on an open secure connection";
  return false;
}

// The handshake has ended: is the certificate trusted, or excepted?
TlsResult decide_trust(TlsConnection *c)
{
  X509 *peer = Tls_Lib().SSL_get0_peer_certificate(c->ssl);
  // Without a certificate the library's own verify result would still be X509_V_OK, so an absent
  // one is turned into an error here.
  long result = peer ? Tls_Lib().SSL_get_verify_result(c->ssl) : static_cast<long>(X509_V_ERR_UNSPECIFIED);
  c->verifyDetail = result;
  c->verifyError = peer ? Tls_MapVerifyResult(result) : static_cast<long>(TLS_VERIFY_NO_CERTIFICATE);
  if (c->verifyError == TLS_VERIFY_OK) {
    if (Tls_Lib().SSL_session_reused(c->ssl)) c->context->sessions.note_reuse(c->key);
    return open_on(c, peer);
  }
  if (peer) {
    // The key joins host, port and fingerprint, so an exception holds for this one certificate at
    // this one place. verifyError stays set, so the caller can still learn what was wrong.
    std::string key = TlsExceptionList::make_key(c->host.c_str(), c->port, Tls_Fingerprint(peer).c_str());
    if (!key.empty() && c->context->exceptions.has(key)) {
      c->byException = true;
      c->errorText.clear();
      return open_on(c, peer);
    }
  }
  c->state = State::Untrusted;
  c->errorText = Tls_VerifyErrorText(c->verifyError);
  if (peer && c->verifyError == TLS_VERIFY_OTHER) {
    c->errorText += " (";
    c->errorText += Tls_Lib().X509_verify_cert_error_string(result);
    c->errorText += ")";
  }
  return TLS_VERIFY_FAILED;
}

// Data moves only over a trusted, established link.
bool usable(TlsConnection *c)
{
  // Checked again at each read and write, since the certificate may have changed after the link
  // opened.
  if (c->state == State::Open) return still_trusted(c);
  c->errorText = "The secure connection is not established";
  return false;
}

}  // namespace

TlsConnection *Tls_Open(TlsContext *context, int fd, CONST_STRPTR host, UWORD port)
{
  if (!context || fd < 0 || !host) return nullptr;
  std::string h;
  // Lowers ASCII letters only, whatever the locale, so that "Example.ORG" and "example.org" share
  // sessions and exceptions. The brackets of an IPv6 address go next: "[::1]" becomes "::1".
  for (const char *p = host; *p; ++p) h += (*p >= 'A' && *p <= 'Z') ? static_cast<char>(*p - 'A' + 'a') : *p;
  if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  if (h.empty() || h.size() > kMaxHost) return nullptr;
  for (char ch : h)
    if (static_cast<unsigned char>(ch) <= ' ' || ch == '/') return nullptr;  // no such host name

  auto *c = new TlsConnection;
  c->context = context;
  c->host = h;
  c->port = port;
  c->key = Tls_SessionKey(h, port);
  c->ssl = Tls_Lib().SSL_new(context->ssl);
  BIO *bio = c->ssl ? TlsSocketBio_Create(fd) : nullptr;
  // Tls_Close copes with the half-built record: ssl and trusted may still be null, which the
  // library's free calls accept.
  if (!bio) {
    Tls_Close(c);
    Tls_Lib().ERR_clear_error();
    return nullptr;
  }
  // The SSL now owns the BIO, one reference serving both directions, and frees it with itself.
  Tls_Lib().SSL_set_bio(c->ssl, bio, bio);
  Tls_Lib().SSL_set_connect_state(c->ssl);
  Tls_Lib().SSL_set_ex_data(c->ssl, 0, const_cast<char *>(c->key.c_str()));  // its app data

  X509_VERIFY_PARAM *param = Tls_Lib().SSL_get0_param(c->ssl);
  bool ok;
  if (is_address(h)) {
    // Addresses are checked against the certificate's IP entries and are
    // never sent as a server name.
    ok = Tls_Lib().X509_VERIFY_PARAM_set1_ip_asc(param, h.c_str()) == 1;
  } else {
    // "*.example.org" may still match a host, but a wildcard for part of a label, as in
    // "w*.example.org", does not.
    Tls_Lib().X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    ok = Tls_Lib().X509_VERIFY_PARAM_set1_host(param, h.c_str(), h.size()) == 1 &&
         Tls_Lib().SSL_set_tlsext_host_name(c->ssl, h.c_str()) == 1;
  }
  if (!ok) {
    Tls_Close(c);
    Tls_Lib().ERR_clear_error();
    return nullptr;
  }
  if (SSL_SESSION *session = context->sessions.find(c->key)) {
    if (Tls_Lib().SSL_set_session(c->ssl, session) == 1) c->offeredSession = true;
    // SSL_set_session takes its own reference, so the one from find is given back whether or not
    // the session was accepted.
    Tls_Lib().SSL_SESSION_free(session);
    Tls_Lib().ERR_clear_error();
  }
  return c;
}

// Called again after each WANT result once the socket is ready. The state stays Handshake
// meanwhile, so the library resumes where it stopped.
TlsResult Tls_Handshake(TlsConnection *c)
{
  if (!c) return TLS_ERROR;
  switch (c->state) {
    case State::Open: return TLS_OK;
    case State::Untrusted: return decide_trust(c);  // an exception may have been added meanwhile
    case State::Closed:
    case State::Failed: return TLS_ERROR;
    case State::Handshake: break;
  }
  // SSL_get_error looks at the thread's error queue as well as the return value, so an old entry
  // would make a mere wait look like a failure.
  Tls_Lib().ERR_clear_error();
  errno = 0;
  int ret = Tls_Lib().SSL_do_handshake(c->ssl);
  if (ret == 1) return decide_trust(c);
  TlsResult result = classify(c, ret, "during the handshake");
  if (result == TLS_WANT_READ || result == TLS_WANT_WRITE) return result;
  // A session the server no longer takes must not spoil the next attempt.
  if (c->offeredSession) c->context->sessions.remove(c->key);
  // classify may have left Closed here. A link that never opened is Failed instead, and the caller
  // gets TLS_ERROR for every such ending.
  c->state = State::Failed;
  if (result != TLS_ERROR) c->errorText = "The server closed the connection during the handshake";
  return TLS_ERROR;
}

TlsResult Tls_Read(TlsConnection *c, APTR buffer, ULONG length, ULONG *got)
{
  if (got) *got = 0;
  if (!c || !got || (!buffer && length)) return TLS_ERROR;
  // Comes before usable, which would turn a proper end into an error and overwrite its text.
  if (c->state == State::Closed) return TLS_CLOSED;
  if (!usable(c)) return TLS_ERROR;
  if (length == 0) return TLS_OK;
  Tls_Lib().ERR_clear_error();
  errno = 0;
  size_t n = 0;
  int ret = Tls_Lib().SSL_read_ex(c->ssl, buffer, length, &n);
  // A read may run a handshake the server started; what it brought is
  // only delivered while the certificate is the judged one.
  if (ret == 1 && !still_trusted(c)) {
    // The library has already written into the caller's buffer, so those bytes are wiped, and *got
    // stays 0.
    std::memset(buffer, 0, n);
    return TLS_ERROR;
  }
  if (ret == 1) {
    *got = static_cast<ULONG>(n);
    return TLS_OK;
  }
  return classify(c, ret, "while reading");
}

TlsResult Tls_Write(TlsConnection *c, CONST_APTR buffer, ULONG length, ULONG *written)
{
  if (written) *written = 0;
  if (!c || !written || (!buffer && length)) return TLS_ERROR;
  // A link the server has closed fails here too, so after Closed a write gives TLS_ERROR where a
  // read gives TLS_CLOSED.
  if (!usable(c)) return TLS_ERROR;
  if (length == 0) return TLS_OK;
  Tls_Lib().ERR_clear_error();
  errno = 0;
  size_t n = 0;
  int ret = Tls_Lib().SSL_write_ex(c->ssl, buffer, length, &n);
  if (ret == 1) {
    *written = static_cast<ULONG>(n);
    return TLS_OK;
  }
  TlsResult result = classify(c, ret, "while writing");
  // The server's closing alert ends our sending too.
  return result == TLS_CLOSED ? TLS_ERROR : result;
}

// Counts bytes already decrypted inside the library. Waiting on the socket does not show them, so
// a caller should look here before it sleeps.
ULONG Tls_Pending(const TlsConnection *c)
{
  if (!c || c->state != State::Open) return 0;
  int n = Tls_Lib().SSL_pending(c->ssl);
  return n > 0 ? static_cast<ULONG>(n) : 0;
}

TlsResult Tls_Shutdown(TlsConnection *c)
{
  if (!c) return TLS_ERROR;
  // Without a finished handshake, or after a failure, there is no link to end, and the library
  // must not be asked for a shutdown after a fatal error. Untrusted is included because its
  // handshake did finish.
  if (c->state != State::Open && c->state != State::Closed && c->state != State::Untrusted) return TLS_OK;
  Tls_Lib().ERR_clear_error();
  errno = 0;
  int ret = Tls_Lib().SSL_shutdown(c->ssl);
  if (ret >= 0) return TLS_OK;  // 0: ours is out; the server's answer is not awaited
  int error = Tls_Lib().SSL_get_error(c->ssl, ret);
  if (error == SSL_ERROR_WANT_WRITE) return TLS_WANT_WRITE;
  if (error == SSL_ERROR_WANT_READ) return TLS_WANT_READ;
  Tls_Lib().ERR_clear_error();
  c->state = State::Failed;
  return TLS_OK;  // the socket is gone: nothing more can be said
}

// Frees without sending the closing alert; Tls_Shutdown has to come first for that. The SSL goes
// before the record because it points into the record's key.
void Tls_Close(TlsConnection *c)
{
  if (!c) return;
  Tls_Lib().X509_free(c->trusted);
  Tls_Lib().SSL_free(c->ssl);
  delete c;
}

CONST_STRPTR Tls_GetErrorText(const TlsConnection *c) { return c ? c->errorText.c_str() : ""; }

LONG Tls_GetVerifyError(const TlsConnection *c) { return c ? static_cast<LONG>(c->verifyError) : TLS_VERIFY_OK; }

LONG Tls_GetVerifyDetail(const TlsConnection *c) { return c ? static_cast<LONG>(c->verifyDetail) : 0; }

// True only when an exception opened the link; Tls_GetVerifyError then still gives the error that
// was excepted.
bool Tls_AcceptedByException(const TlsConnection *c) { return c && c->byException; }

bool Tls_GetPeerCertificate(const TlsConnection *c, TlsCertificateInfo &info)
{
  // Before the handshake ends no certificate has been judged. Afterwards the reason is filled in
  // even for a link opened by exception, as verifyError is kept.
  if (!c || c->state == State::Handshake) return false;
  X509 *peer = Tls_Lib().SSL_get0_peer_certificate(c->ssl);
  if (!peer) return false;
  Tls_DescribeCertificate(peer, info);
  if (c->verifyError != TLS_VERIFY_OK) {
    info.reason = Tls_VerifyErrorText(static_cast<LONG>(c->verifyError));
    if (c->verifyError == TLS_VERIFY_OTHER) {
      info.reason += " (";
      info.reason += Tls_Lib().X509_verify_cert_error_string(c->verifyDetail);
      info.reason += ")";
    }
  }
  return true;
}

CONST_STRPTR Tls_GetProtocol(const TlsConnection *c)
{
  // Untrusted and Closed links still answer, so the caller can show the protocol while asking
  // about the certificate.
  if (!c || c->state == State::Handshake || c->state == State::Failed) return "";
  return Tls_Lib().SSL_get_version(c->ssl);
}

CONST_STRPTR Tls_GetCipher(const TlsConnection *c)
{
  if (!c || c->state == State::Handshake || c->state == State::Failed) return "";
  const char *name = Tls_Lib().SSL_CIPHER_get_name(Tls_Lib().SSL_get_current_cipher(c->ssl));
  return name ? name : "";
}

bool Tls_SessionReused(const TlsConnection *c) { return c && c->ssl && Tls_Lib().SSL_session_reused(c->ssl) == 1; }

// The host as normalised by Tls_Open, in lower case and without brackets, which may differ from
// the text passed in.
CONST_STRPTR Tls_GetHost(const TlsConnection *c) { return c ? c->host.c_str() : ""; }

UWORD Tls_GetPort(const TlsConnection *c) { return c ? c->port : 0; }
