// A BIO over a socket descriptor. The library's own socket BIO writes with
// write(), which raises SIGPIPE when the server has gone; this one sends
// with MSG_NOSIGNAL so a closed peer is an error result, not a signal.

#include <sys/socket.h>

#include <cerrno>
#include <mutex>

#include <openssl/bio.h>

#include "platform/tls/TlsInternal.h"

namespace {

BIO_METHOD *socket_method = nullptr;
std::once_flag socket_method_once;

bool is_retry(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

int socket_write(BIO *bio, const char *data, size_t length, size_t *written)
{
  int fd = static_cast<int>(reinterpret_cast<intptr_t>(Tls_Lib().BIO_get_data(bio)));
  Tls_Lib().BIO_clear_retry_flags(bio);
  ssize_t n = send(fd, data, length, MSG_NOSIGNAL);
  if (n >= 0) {
    *written = static_cast<size_t>(n);
    return 1;
  }
  if (is_retry(errno)) Tls_Lib().BIO_set_retry_write(bio);
  *written = 0;
  return 0;
}

int socket_read(BIO *bio, char *data, size_t length, size_t *got)
{
  int fd = static_cast<int>(reinterpret_cast<intptr_t>(Tls_Lib().BIO_get_data(bio)));
  Tls_Lib().BIO_clear_retry_flags(bio);
  ssize_t n = recv(fd, data, length, 0);
  if (n > 0) {
    *got = static_cast<size_t>(n);
    return 1;
  }
  *got = 0;
  if (n < 0 && is_retry(errno)) Tls_Lib().BIO_set_retry_read(bio);
  // n == 0 is the end of the stream: no retry flag, so the library sees EOF.
  return 0;
}

long socket_ctrl(BIO *, int command, long, void *)
{
  switch (command) {
    case BIO_CTRL_FLUSH: return 1;
    default: return 0;
  }
}

int socket_create(BIO *bio)
{
  Tls_Lib().BIO_set_init(bio, 1);
  return 1;
}

int socket_destroy(BIO *) { return 1; }

void make_method()
{
  BIO_METHOD *method = Tls_Lib().BIO_meth_new(Tls_Lib().BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "trevane socket");
  if (!method) return;
  Tls_Lib().BIO_meth_set_write_ex(method, socket_write);
  Tls_Lib().BIO_meth_set_read_ex(method, socket_read);
  Tls_Lib().BIO_meth_set_ctrl(method, socket_ctrl);
  Tls_Lib().BIO_meth_set_create(method, socket_create);
  Tls_Lib().BIO_meth_set_destroy(method, socket_destroy);
  socket_method = method;
}

}  // namespace

BIO *TlsSocketBio_Create(int fd)
{
  std::call_once(socket_method_once, make_method);
  if (!socket_method) return nullptr;
  BIO *bio = Tls_Lib().BIO_new(socket_method);
  if (!bio) return nullptr;
  Tls_Lib().BIO_set_data(bio, reinterpret_cast<void *>(static_cast<intptr_t>(fd)));
  return bio;
}
