#pragma once
// What the two local ports (the scripting port and the program's own IPC
// port) share on their Unix sockets: deadlines, whole writes on a
// non-blocking socket and the socket address of a path.
//
// Threads: none kept; any task.

#include <sys/types.h>
#include <sys/un.h>

#include <chrono>
#include <cstddef>
#include <string>

// Milliseconds left until end, 0 once it has passed.
[[nodiscard]] int LocalSocket_RemainingMs(std::chrono::steady_clock::time_point end);

// Sends all count bytes before end, waiting while the socket is full;
// false when the link ends, fails or the time runs out.
[[nodiscard]] bool LocalSocket_WriteAll(int fd, const char *data, size_t count,
                                        std::chrono::steady_clock::time_point end);

// After a recv that gave nothing (got <= 0, errno as it left it): true to
// read again (interrupted, or data arrived before end), false when the link
// ended, failed or the time ran out.
[[nodiscard]] bool LocalSocket_AwaitRead(int fd, ssize_t got, std::chrono::steady_clock::time_point end);

// The address of the socket at path; false when the path does not fit.
[[nodiscard]] bool LocalSocket_Address(const std::string &path, sockaddr_un *address);
