/*
 * Handles one request for each accepted link: serve reads the header, notes it, checks the login
 * and then passes the link to tunnel for CONNECT or to forward for an absolute http target. Both
 * connect to a loopback origin and let relay copy bytes between the two sockets until one side
 * ends. Bytes that were read beyond the header travel along as pending and have to reach the
 * origin before relay starts, or they would be lost or out of order. forward and tunnel close the
 * origin's socket, while serve closes the client's. The recorded lines and headers are shared by
 * the link threads and guarded by the lock.
 */
#include "tests/support/ScriptedProxy.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <sstream>

namespace {

constexpr int WAIT_MS = 10000;
constexpr int IDLE_MS = 15000;

// Splits "host:port" (default port given); false when malformed.
bool split_host_port(const std::string &text, std::string &host, int &port, int defaultPort)
{
    // Without a colon the position is npos, so substr returns the whole text as host and the
    // default port stands. "localhost:8080" gives "localhost" and 8080.
    size_t colon = text.rfind(':');
    host = text.substr(0, colon);
    port = defaultPort;
    if (colon != std::string::npos) {
        char *end = nullptr;
        long value = std::strtol(text.c_str() + colon + 1, &end, 10);
        // strtol stops at the first character that is no digit, so "host:80x" is refused by *end.
        // "host:" has nothing to convert, yields 0 and is refused by the range.
        if (*end || value <= 0 || value > 65535)
            return false;
        port = int(value);
    }
    return !host.empty();
}

// A link to a loopback origin; -1 when the host is not loopback or refuses.
int connect_loopback(const std::string &host, int port)
{
    addrinfo hints{}, *found = nullptr;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return -1;
    sockaddr_in address = *reinterpret_cast<sockaddr_in *>(found->ai_addr);
    freeaddrinfo(found);
    if ((ntohl(address.sin_addr.s_addr) >> 24) != 127)
        return -1;
    address.sin_port = htons(uint16_t(port));
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        fd = -1;
    }
    return fd;
}

// The value of a header field (first one, name without regard to case).
std::string field(const std::string &header, const char *name)
{
    std::istringstream lines(header);
    std::string line;
    size_t length = strlen(name);
    while (std::getline(lines, line)) {
        // The colon must follow the name directly, so a search for "Host" does not match
        // "Hostname: x". The size test comes first to keep line[length] inside the string.
        if (line.size() > length && line[length] == ':' && strncasecmp(line.c_str(), name, length) == 0) {
            size_t start = line.find_first_not_of(' ', length + 1);
            // getline removes only the LF, so the CR that ends each header line has to be trimmed
            // here along with trailing spaces.
            size_t end = line.find_last_not_of("\r ");
            return start == std::string::npos ? "" : line.substr(start, end - start + 1);
        }
    }
    return "";
}

// Copies bytes both ways until one side closes, the link is idle too long
// or the server stops.
void relay(const LoopbackServer &server, int a, int b)
{
    char buffer[16384];
    for (;;) {
        if (server.Stopping())
            return;
        pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
        // The time limit starts anew on each round, so it bounds the silence on the link and not
        // the length of the transfer.
        int got = poll(fds, 2, IDLE_MS);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        for (int i = 0; i < 2; i++) {
            // poll also reports hang-ups and errors that were not asked for. They lead to recv as
            // well, which returns 0 or -1 and so ends the relay.
            if (!fds[i].revents)
                continue;
            ssize_t n = recv(fds[i].fd, buffer, sizeof buffer, 0);
            // Index 1 - i is the opposite socket. The first side to end stops both directions, so
            // a client that shuts down its sending half also gives up the rest of the answer.
            if (n <= 0 || !server.SendAll(fds[1 - i].fd, buffer, size_t(n), WAIT_MS))
                return;
        }
    }
}

bool send_text(const LoopbackServer &server, int fd, const std::string &text)
{
    return server.SendAll(fd, text.data(), text.size(), WAIT_MS);
}

}  // namespace

bool ScriptedProxy::Start()
{
    return server_.Start([this](int &fd, int index) { serve(fd, index); });
}

std::vector<std::string> ScriptedProxy::RequestLines() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return lines_;
}

std::vector<std::string> ScriptedProxy::Requests() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

void ScriptedProxy::serve(int &fd, int)
{
    std::string pending, header;
    // A link that brings no complete header leaves no trace in the recorded lists.
    if (!server_.ReadHeader(fd, pending, header, WAIT_MS))
        return;
    std::string line = header.substr(0, header.find_first_of("\r\n"));
    {
        // Recording comes before the login check, so requests answered with 407 are in the lists
        // too. The block releases the lock before the slow network work begins.
        std::lock_guard<std::mutex> guard(lock_);
        lines_.push_back(line);
        requests_.push_back(header);
    }
    std::istringstream words(line);
    std::string method, target, version;
    words >> method >> target >> version;
    // The whole field value is compared, case included. A missing field reads as "" and therefore
    // fails as soon as a login is required.
    if (!login_.empty() && field(header, "Proxy-Authorization") != "Basic " + login_) {
        send_text(server_, fd,
                  std::string("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"") +
                      REALM + "\"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        server_.CloseGracefully(fd);
        return;
    }
    if (method == "CONNECT")
        tunnel(fd, target, pending);
    else if (target.rfind("http://", 0) == 0)
        forward(fd, method, target, version, header, pending);
    else
        send_text(server_, fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    if (fd >= 0)
        server_.CloseGracefully(fd);
}

void ScriptedProxy::forward(int &fd, const std::string &method, const std::string &target, const std::string &version,
                            const std::string &header, const std::string &pending)
{
    size_t slash = target.find('/', 7);
    std::string authority = target.substr(7, slash == std::string::npos ? std::string::npos : slash - 7);
    std::string path = slash == std::string::npos ? "/" : target.substr(slash);
    std::string host;
    int port = 0;
    // A malformed authority, a host outside loopback and a refused connection all end up as -1,
    // and the client sees the same 403 for each.
    int origin = split_host_port(authority, host, port, 80) ? connect_loopback(host, port) : -1;
    if (origin < 0) {
        send_text(server_, fd, "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    // The header again without the hop fields, and the link closed after
    // the answer, so the end of the answer is the end of the relay.
    std::string request = method + " " + path + " " + version + "\r\n";
    std::istringstream lines(header);
    std::string text;
    std::getline(lines, text);  // the request line
    while (std::getline(lines, text)) {
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (text.empty())
            break;
        // These fields concern only the link between client and proxy. Dropping everything that
        // starts with "Proxy-" also keeps the login from reaching the origin.
        if (strncasecmp(text.c_str(), "Proxy-", 6) == 0 || strncasecmp(text.c_str(), "Connection:", 11) == 0 ||
            strncasecmp(text.c_str(), "Keep-Alive:", 11) == 0)
            continue;
        request += text + "\r\n";
    }
    // pending holds whatever part of the request body came in with the header; relay copies the
    // rest of it.
    request += "Connection: close\r\n\r\n" + pending;
    if (send_text(server_, origin, request))
        relay(server_, fd, origin);
    close(origin);
}

void ScriptedProxy::tunnel(int &fd, const std::string &target, const std::string &pending)
{
    std::string host;
    int port = 0;
    int origin = split_host_port(target, host, port, 443) ? connect_loopback(host, port) : -1;
    if (origin < 0) {
        send_text(server_, fd, "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    // The client has to see the 200 before any byte from the origin. Whatever it sent right behind
    // its CONNECT header goes to the origin next, ahead of the bytes relay will copy.
    if (send_text(server_, fd, "HTTP/1.1 200 Connection established\r\n\r\n") &&
        (pending.empty() || send_text(server_, origin, pending)))
        relay(server_, fd, origin);
    close(origin);
}
