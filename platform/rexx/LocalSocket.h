#pragma once
// What the two local ports (the scripting port and the program's own IPC
// port) share on their Unix sockets: deadlines, whole writes on a
// non-blocking socket and the socket address of a path.
//
// Threads: none kept; any task.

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

// The address of the socket at path; false when the path does not fit.
[[nodiscard]] bool LocalSocket_Address(const std::string &path, sockaddr_un *address);
