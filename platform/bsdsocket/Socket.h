#pragma once
// The socket calls, on the system's sockets. Descriptors are the system's
// own numbers (any size: WaitSelect has no FD_SETSIZE limit).
//
// The calls whose names the C library also uses (socket, connect, send,
// recv, ...) live in namespace bsdsocket: write bsdsocket::connect(...).
// Calling the C library's own versions bypasses Errno. The others
// (IoctlSocket, CloseSocket, Errno, SetErrno) are global.
//
// Errors: a failing call returns -1 (inet_addr: INADDR_NONE) and leaves
// its error number, a system errno value (EINPROGRESS, ECONNREFUSED, ...),
// for Errno(). The number belongs to the calling thread and stays until the
// thread's next failing call. Successful calls leave it alone.
//
// Differences from plain system calls, on purpose:
// - sockets are made close-on-exec, so programs the browser starts never
//   inherit a link;
// - send never raises SIGPIPE (a link the peer closed fails with EPIPE);
// - a non-blocking connect that is under way fails with EINPROGRESS; wait
//   for the socket to become writable, then read SO_ERROR.
//
// Threads: any thread may call everything.

#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>

#include "platform/base/Types.h"

namespace bsdsocket {

// A new socket (AF_INET or AF_INET6, SOCK_STREAM or SOCK_DGRAM, 0), or -1.
[[nodiscard]] LONG socket(LONG domain, LONG type, LONG protocol);

// Connects to the address (a sockaddr_in or sockaddr_in6 of namelen bytes).
// 0 when connected; -1 otherwise, Errno EINPROGRESS when the socket is
// non-blocking and the connect goes on in the background.
LONG connect(LONG s, const struct sockaddr *name, LONG namelen);

LONG bind(LONG s, const struct sockaddr *name, LONG namelen);
LONG listen(LONG s, LONG backlog);

// The next pending link as a new socket (close-on-exec), or -1. addr and
// addrlen may be NULL; *addrlen is in/out as with the system call.
LONG accept(LONG s, struct sockaddr *addr, LONG *addrlen);

// The local or peer address of a socket; *namelen in/out. 0 or -1.
LONG getsockname(LONG s, struct sockaddr *name, LONG *namelen);
LONG getpeername(LONG s, struct sockaddr *name, LONG *namelen);

// Socket options as the system has them (SOL_SOCKET with SO_ERROR,
// SO_RCVTIMEO with a struct timeval, SO_REUSEADDR, ...; IPPROTO_TCP ...).
// getsockopt: *optlen in/out. 0 or -1.
LONG getsockopt(LONG s, LONG level, LONG optname, void *optval, LONG *optlen);
LONG setsockopt(LONG s, LONG level, LONG optname, const void *optval, LONG optlen);

// Sends up to len bytes; flags 0 or MSG_OOB (urgent data). The number of
// bytes sent (perhaps fewer than len), or -1 (EAGAIN on a non-blocking
// socket that has no room, EPIPE when the peer closed).
LONG send(LONG s, const void *msg, LONG len, LONG flags);

// Reads up to len bytes; the number read, 0 at the end of the link, -1 on
// an error (EAGAIN on a non-blocking socket with nothing pending).
LONG recv(LONG s, void *buf, LONG len, LONG flags);

// The IPv4 address of a dotted text ("a.b.c.d", also the short forms
// "a.b.c", "a.b", "a" and hexadecimal or octal parts) in network byte
// order, or INADDR_NONE (0xFFFFFFFF) when the text is none. Note that
// "255.255.255.255" gives INADDR_NONE too.
[[nodiscard]] ULONG inet_addr(CONST_STRPTR cp);

}  // namespace bsdsocket

// Device controls of a socket; argp points at a LONG:
// - FIONBIO: *argp non-zero makes the socket non-blocking, 0 blocking;
// - FIONREAD: *argp receives the number of bytes ready to read.
// 0, or -1 (EBADF, EINVAL for another request).
LONG IoctlSocket(LONG s, ULONG request, char *argp);

// Closes a socket. 0, or -1 (EBADF). The descriptor is gone either way.
LONG CloseSocket(LONG s);

// The calling thread's last socket error number (0 when none failed yet).
[[nodiscard]] LONG Errno(void);

// Sets the calling thread's error number (for callers that report their
// own failures through Errno).
void SetErrno(LONG error);
