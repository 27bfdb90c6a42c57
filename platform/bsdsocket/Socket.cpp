/*
 * Wraps the system's socket calls so that failures end as -1 with the error number kept per
 * thread. Lengths arrive as signed LONGs and pass length_ok before they are cast to the system's
 * unsigned types; outcomes go through result or fail, which save errno. Errno reads the saved
 * number and SetErrno lets other code store one. accept, send and recv start again after a signal,
 * while connect and CloseSocket do not.
 */
#include "platform/bsdsocket/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

thread_local LONG t_errno = 0;

// Stores errno for Errno() and passes the failure on.
LONG fail()
{
    // This has to run straight after the failed call, before anything else can change errno.
    t_errno = errno;
    return -1;
}

LONG result(long value)
{
    return value < 0 ? fail() : static_cast<LONG>(value);
}

// A negative length would become a huge unsigned one in the casts that follow. No system call has
// run at this point, so the error number is set by hand.
bool length_ok(LONG length)
{
    if (length >= 0) return true;
    t_errno = EINVAL;
    return false;
}

}  // namespace

namespace bsdsocket {

LONG socket(LONG domain, LONG type, LONG protocol)
{
    // Passing the flag at creation leaves no gap in which another thread could fork and exec with
    // the descriptor still inheritable.
    return result(::socket(domain, type | SOCK_CLOEXEC, protocol));
}

LONG connect(LONG s, const struct sockaddr *name, LONG namelen)
{
    if (!length_ok(namelen)) return -1;
    // A signal during a blocking connect leaves it running in the
    // background; the caller then sees EINTR like the system call gives it.
    return result(::connect(s, name, static_cast<socklen_t>(namelen)));
}

LONG bind(LONG s, const struct sockaddr *name, LONG namelen)
{
    if (!length_ok(namelen)) return -1;
    return result(::bind(s, name, static_cast<socklen_t>(namelen)));
}

LONG listen(LONG s, LONG backlog)
{
    return result(::listen(s, backlog));
}

LONG accept(LONG s, struct sockaddr *addr, LONG *addrlen)
{
    socklen_t length = 0;
    if (addrlen) {
        if (!length_ok(*addrlen)) return -1;
        length = static_cast<socklen_t>(*addrlen);
    }
    int fd;
    do {
        // An accepted socket does not take close-on-exec from the listening one, so it is asked
        // for again here.
        fd = ::accept4(s, addr, addrlen ? &length : nullptr, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail();
    // The system reports the full address length, which can exceed the buffer size passed in when
    // the address was cut short.
    if (addrlen) *addrlen = static_cast<LONG>(length);
    return fd;
}

LONG getsockname(LONG s, struct sockaddr *name, LONG *namelen)
{
    // The null test comes first because length_ok is given the dereferenced value.
    if (!namelen || !length_ok(*namelen)) {
        t_errno = EINVAL;
        return -1;
    }
    socklen_t length = static_cast<socklen_t>(*namelen);
    if (::getsockname(s, name, &length) < 0) return fail();
    *namelen = static_cast<LONG>(length);
    return 0;
}

LONG getpeername(LONG s, struct sockaddr *name, LONG *namelen)
{
    if (!namelen || !length_ok(*namelen)) {
        t_errno = EINVAL;
        return -1;
    }
    socklen_t length = static_cast<socklen_t>(*namelen);
    if (::getpeername(s, name, &length) < 0) return fail();
    *namelen = static_cast<LONG>(length);
    return 0;
}

LONG getsockopt(LONG s, LONG level, LONG optname, void *optval, LONG *optlen)
{
    if (!optlen || !length_ok(*optlen)) {
        t_errno = EINVAL;
        return -1;
    }
    socklen_t length = static_cast<socklen_t>(*optlen);
    if (::getsockopt(s, level, optname, optval, &length) < 0) return fail();
    *optlen = static_cast<LONG>(length);
    return 0;
}

LONG setsockopt(LONG s, LONG level, LONG optname, const void *optval, LONG optlen)
{
    if (!length_ok(optlen)) return -1;
    return result(::setsockopt(s, level, optname, optval, static_cast<socklen_t>(optlen)));
}

LONG send(LONG s, const void *msg, LONG len, LONG flags)
{
    if (!length_ok(len)) return -1;
    ssize_t sent;
    do {
        // Repeating after EINTR cannot send data twice: a call interrupted after moving some bytes
        // returns their count, not -1.
        sent = ::send(s, msg, static_cast<size_t>(len), flags | MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return result(sent);
}

LONG recv(LONG s, void *buf, LONG len, LONG flags)
{
    if (!length_ok(len)) return -1;
    ssize_t got;
    do {
        got = ::recv(s, buf, static_cast<size_t>(len), flags);
    } while (got < 0 && errno == EINTR);
    return result(got);
}

ULONG inet_addr(CONST_STRPTR cp)
{
    if (!cp) return INADDR_NONE;
    struct in_addr address = {};
    // inet_aton takes the same forms as the classic call and keeps no state.
    if (!::inet_aton(cp, &address)) return INADDR_NONE;
    return address.s_addr;
}

}  // namespace bsdsocket

LONG IoctlSocket(LONG s, ULONG request, char *argp)
{
    if (!argp) {
        t_errno = EINVAL;
        return -1;
    }
    LONG *value = reinterpret_cast<LONG *>(argp);
    switch (request) {
    case FIONBIO: {
        int flags = ::fcntl(s, F_GETFL);
        if (flags < 0) return fail();
        // F_SETFL replaces all the status flags, so the current ones are read first and only
        // O_NONBLOCK is changed.
        flags = *value ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
        return ::fcntl(s, F_SETFL, flags) < 0 ? fail() : 0;
    }
    case FIONREAD: {
        int pending = 0;
        if (::ioctl(s, FIONREAD, &pending) < 0) return fail();
        *value = pending;
        return 0;
    }
    default:
        t_errno = EINVAL;
        return -1;
    }
}

LONG CloseSocket(LONG s)
{
    // Linux releases the descriptor even when close reports EINTR, so a
    // retry could close someone else's new descriptor.
    return ::close(s) < 0 ? fail() : 0;
}

LONG Errno(void)
{
    return t_errno;
}

void SetErrno(LONG error)
{
    t_errno = error;
}
