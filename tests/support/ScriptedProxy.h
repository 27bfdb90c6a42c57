#pragma once
// A minimal HTTP proxy on a loopback port for the proxy paths of the
// client: a request with an absolute http URI is sent on to its origin
// (as "METHOD /path HTTP/1.x", with "Connection: close") and the answer is
// relayed until the origin closes; CONNECT host:port opens a tunnel and
// copies bytes both ways. Only loopback origins are reached; anything else
// gets 403. It records every request line it saw. With RequireLogin set,
// requests without the right Proxy-Authorization get 407.
//
// Threads: make, Start, Stop and the accessors in one thread; the links
// are served in their own threads.

#include <mutex>
#include <string>
#include <vector>

#include "tests/support/LoopbackServer.h"

class ScriptedProxy {
public:
    static constexpr const char *REALM = "Test Proxy";

    ScriptedProxy() = default;
    ~ScriptedProxy() { Stop(); }

    // Asks for "Basic <base64>" before serving (set before Start); "" (the
    // default) serves everyone.
    void RequireLogin(const std::string &base64) { login_ = base64; }

    [[nodiscard]] bool Start();
    void Stop() { server_.Stop(); }

    int Port() const { return server_.Port(); }
    // The request lines seen, in the order they came ("GET http://... HTTP/1.1").
    std::vector<std::string> RequestLines() const;
    // The whole request headers seen.
    std::vector<std::string> Requests() const;

private:
    void serve(int &fd, int index);
    void forward(int &fd, const std::string &method, const std::string &target, const std::string &version,
                 const std::string &header, const std::string &pending);
    void tunnel(int &fd, const std::string &target, const std::string &pending);

    std::string login_;
    LoopbackServer server_;
    mutable std::mutex lock_;
    std::vector<std::string> lines_, requests_;
};
