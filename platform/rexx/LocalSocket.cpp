/*
 * Keeps work on a non-blocking Unix socket within one fixed end time: each wait in poll gets only
 * the time still left, so repeated waits never add up past it.
 */
#include "platform/rexx/LocalSocket.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

int LocalSocket_RemainingMs(std::chrono::steady_clock::time_point end)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    // The cast has dropped parts of a millisecond, so 0.9 ms left gives 0 and counts as run out.
    return left > 0 ? int(left) : 0;
}

bool LocalSocket_WriteAll(int fd, const char *data, size_t count, std::chrono::steady_clock::time_point end)
{
    size_t done = 0;
    while (done < count) {
        // MSG_NOSIGNAL turns a vanished peer into an EPIPE error; without it SIGPIPE could end the
        // program.
        ssize_t put = send(fd, data + done, count - done, MSG_NOSIGNAL);
        if (put > 0) {
            done += size_t(put);
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        pollfd p{fd, POLLOUT, 0};
        int wait = LocalSocket_RemainingMs(end);
        if (wait == 0 || poll(&p, 1, wait) <= 0)
            return false;
    }
    return true;
}

bool LocalSocket_AwaitRead(int fd, ssize_t got, std::chrono::steady_clock::time_point end)
{
    if (got == 0)
        return false;
    if (errno == EINTR)
        return true;
    if (errno != EAGAIN && errno != EWOULDBLOCK)
        return false;
    pollfd p{fd, POLLIN, 0};
    int wait = LocalSocket_RemainingMs(end);
    return wait > 0 && poll(&p, 1, wait) > 0;
}

bool LocalSocket_Address(const std::string &path, sockaddr_un *address)
{
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    // A path of exactly the array's size is refused too, as the copy below needs one more byte for
    // the closing zero.
    if (path.size() >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}
