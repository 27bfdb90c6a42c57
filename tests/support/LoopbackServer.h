#pragma once
// The common part of the scripted peers: a listening socket on a free
// 127.0.0.1 port, a thread that accepts, and one thread per accepted link
// running the peer's handler. Every wait of the helpers below is bounded
// and ends early when the server stops, so Stop never hangs on a client
// that went quiet.
//
// Threads: Start, Stop and the destructor in the thread that owns the
// server; the handler runs in the link's own thread; the helpers may be
// called from the handlers.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackServer {
public:
    // handler(link socket, number of the link from 0). The handler need not
    // close the socket: it is closed after it returns (unless it set it -1).
    using Handler = std::function<void(int &fd, int index)>;

    LoopbackServer() = default;
    ~LoopbackServer() { Stop(); }
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    // Listens and starts accepting; false when no socket could be made.
    [[nodiscard]] bool Start(Handler handler);
    // Stops accepting, wakes every waiting helper and joins every thread.
    void Stop();

    int Port() const { return port_; }
    int Links() const { return links_.load(); }
    bool Stopping() const { return stopping_.load(); }

    // Waits until fd is readable (or writable with forWrite) or the server
    // stops; false on time-out or stop.
    bool WaitFor(int fd, bool forWrite, int timeoutMs) const;
    // Sleeps; false when the server stopped meanwhile.
    bool Pause(int milliseconds) const;
    // Sends everything; false when the peer is gone, on time-out or stop.
    bool SendAll(int fd, const char *data, size_t size, int timeoutMs) const;
    // Reads into pending until it holds a header end (an empty line); moves
    // the header (with its empty line) out to header. False when the link
    // ended, more than limit bytes came without one, on time-out or stop.
    bool ReadHeader(int fd, std::string &pending, std::string &header, int timeoutMs, size_t limit = 65536) const;
    // Reads until pending holds at least size bytes.
    bool ReadBytes(int fd, std::string &pending, size_t size, int timeoutMs) const;
    // Half-closes and reads until the peer closes too (at most timeoutMs),
    // so the last bytes sent are not lost to a reset.
    void CloseGracefully(int &fd, int timeoutMs = 2000) const;
    // Closes with a reset (SO_LINGER 0).
    static void Reset(int &fd);

private:
    void accept_loop();

    Handler handler_;
    int listener_ = -1;
    int wake_ = -1;  // eventfd: readable once the server stops
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> links_{0};
    std::thread acceptor_;
    std::mutex threadsLock_;
    std::vector<std::thread> threads_;
};
