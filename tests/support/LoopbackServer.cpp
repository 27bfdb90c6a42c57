/*
 * Runs a scripted TCP peer: an acceptor thread hands each accepted socket to the handler in a
 * thread of its own, and the handler reads and writes through the helpers. Bytes read beyond what
 * a helper needed stay in the caller's pending string for the next call. The stop signal is an
 * eventfd polled beside the sockets; it is written but not read, so it stays readable and wakes
 * every waiter. Stop joins the acceptor before the link threads and closes the descriptors last,
 * when none of these threads can still poll them.
 */
#include "tests/support/LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Cut off at 0, because poll takes a negative time-out as a wait without end.
int remaining_ms(Clock::time_point end)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

size_t header_end(const std::string &text)
{
    size_t crlf = text.find("\r\n\r\n");
    size_t lf = text.find("\n\n");
    // The earlier of the two endings wins. "A\r\n\r\n" has crlf 1 and no lf, giving 5;
    // "A\n\nB\r\n\r\n" has lf 1 and crlf 4, and as 6 <= 1 fails it gives 3.
    if (crlf != std::string::npos && (lf == std::string::npos || crlf + 2 <= lf))
        return crlf + 4;
    return lf == std::string::npos ? std::string::npos : lf + 2;
}

}  // namespace

bool LoopbackServer::Start(Handler handler)
{
    if (listener_ >= 0)
        return false;
    handler_ = std::move(handler);
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (wake_ < 0 || listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(listener_, 64) != 0 || getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        // Stop closes whichever descriptor was made and sets both back to -1, so Start can be
        // tried again.
        Stop();
        return false;
    }
    port_ = ntohs(address.sin_port);
    // An earlier Stop leaves the flag set; it must be cleared before the acceptor thread starts,
    // or its loop would end at once.
    stopping_ = false;
    acceptor_ = std::thread([this] { accept_loop(); });
    return true;
}

void LoopbackServer::Stop()
{
    stopping_ = true;
    if (wake_ >= 0) {
        uint64_t one = 1;
        (void)!write(wake_, &one, sizeof one);
    }
    if (acceptor_.joinable())
        acceptor_.join();
    // No thread is added any more, as the acceptor has been joined. The list is swapped out so
    // that the joins run without the lock.
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> guard(threadsLock_);
        threads.swap(threads_);
    }
    for (std::thread &thread : threads)
        thread.join();
    if (listener_ >= 0)
        close(listener_);
    if (wake_ >= 0)
        close(wake_);
    listener_ = wake_ = -1;
}

void LoopbackServer::accept_loop()
{
    while (!stopping_) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_, POLLIN, 0}};
        // A time-out or a wake goes back to the loop's test of stopping_, which Stop sets before
        // it writes to wake_.
        if (poll(fds, 2, 1000) <= 0 || (fds[1].revents & POLLIN))
            continue;
        // The listener does not block, so a link that vanished after poll gives an error here
        // instead of holding up the acceptor.
        int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        int index = links_++;
        std::lock_guard<std::mutex> guard(threadsLock_);
        // The lambda is mutable because the handler gets its fd by reference: a handler that
        // closed the socket leaves -1 there, and the close below is skipped. A finished thread
        // stays in threads_ until Stop joins it.
        threads_.emplace_back([this, fd, index]() mutable {
            handler_(fd, index);
            if (fd >= 0)
                close(fd);
        });
    }
}

bool LoopbackServer::WaitFor(int fd, bool forWrite, int timeoutMs) const
{
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (stopping_)
            return false;
        pollfd fds[2] = {{fd, short(forWrite ? POLLOUT : POLLIN), 0}, {wake_, POLLIN, 0}};
        int left = remaining_ms(end);
        // Even with 0 ms left poll looks once, so a socket that is ready now counts as ready with
        // a time-out of 0.
        int got = poll(fds, 2, left);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || (fds[1].revents & POLLIN))
            return false;
        if (fds[0].revents)
            return true;  // ready, or hung up: the read or write tells which
        if (left == 0)
            return false;
    }
}

bool LoopbackServer::Pause(int milliseconds) const
{
    pollfd wake = {wake_, POLLIN, 0};
    auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (!stopping_) {
        int left = remaining_ms(end);
        if (left == 0)
            return true;
        // Only wake_ is polled, so a positive result means the server stops; a time-out or a
        // signal goes round and counts the rest again.
        if (poll(&wake, 1, left) > 0)
            return false;
    }
    return false;
}

bool LoopbackServer::SendAll(int fd, const char *data, size_t size, int timeoutMs) const
{
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (size > 0) {
        // Sending is tried first and WaitFor is called only when the socket's buffer is full.
        // MSG_NOSIGNAL turns a gone peer into an error instead of a SIGPIPE that would end the
        // whole program.
        ssize_t sent = send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            data += sent;
            size -= size_t(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(fd, true, remaining_ms(end)))
                return false;
            continue;
        }
        return false;
    }
    return true;
}

bool LoopbackServer::ReadHeader(int fd, std::string &pending, std::string &header, int timeoutMs, size_t limit) const
{
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Looked for before any read: a header already in pending, left over from the last read,
        // is given without touching the socket.
        size_t at = header_end(pending);
        if (at != std::string::npos) {
            header = pending.substr(0, at);
            pending.erase(0, at);
            return true;
        }
        // The limit is tested between reads, so pending may pass it by up to one buffer: at 65536
        // bytes one more read can bring it to 69632, and a header end found there still counts.
        if (pending.size() > limit || !WaitFor(fd, false, remaining_ms(end)))
            return false;
        char buffer[4096];
        ssize_t got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            return false;
        if (got > 0)
            pending.append(buffer, size_t(got));
    }
}

bool LoopbackServer::ReadBytes(int fd, std::string &pending, size_t size, int timeoutMs) const
{
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The bytes are left in pending for the caller to take out, and there may be more than size of
    // them.
    while (pending.size() < size) {
        if (!WaitFor(fd, false, remaining_ms(end)))
            return false;
        char buffer[4096];
        ssize_t got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            return false;
        if (got > 0)
            pending.append(buffer, size_t(got));
    }
    return true;
}

void LoopbackServer::CloseGracefully(int &fd, int timeoutMs) const
{
    if (fd < 0)
        return;
    shutdown(fd, SHUT_WR);
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    // Closing a socket with unread input makes TCP send a reset, which can destroy data the peer
    // has not read yet, so the input is read and dropped until the peer closes or time runs out.
    while (WaitFor(fd, false, remaining_ms(end))) {
        ssize_t got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            break;
    }
    close(fd);
    fd = -1;
}

void LoopbackServer::Reset(int &fd)
{
    if (fd < 0)
        return;
    // Linger switched on with a time of 0 makes close drop unsent data and send a reset instead of
    // the normal ending.
    linger hard = {1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close(fd);
    fd = -1;
}
