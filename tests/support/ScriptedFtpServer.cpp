/*
 * Runs a test's function once for each control link that the LoopbackServer accepts, handing it an
 * FtpSession that wraps the link's descriptor and lives until the script returns. Command cuts
 * lines out of a buffer filled from the socket and records each one on the server under a lock,
 * since several links may be running. A data link goes through Listen, PassiveReply and AcceptData
 * in that order before SendData can work, and CloseData or ResetData ends it.
 */
#include "tests/support/ScriptedFtpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace {

constexpr int STEP_TIME_LIMIT_MS = 10000;
constexpr size_t COMMAND_MAX = 4096;

}  // namespace

FtpSession::FtpSession(ScriptedFtpServer &server, int &fd, int index) : server_(server), fd_(fd), index_(index)
{
    // Without this option recv would leave the byte marked urgent out of the stream, and a command
    // sent as urgent data would arrive incomplete.
    int on = 1;
    setsockopt(fd_, SOL_SOCKET, SO_OOBINLINE, &on, sizeof on);
}

FtpSession::~FtpSession()
{
    if (data_ >= 0)
        close(data_);
    if (listener_ >= 0)
        close(listener_);
}

std::string FtpSession::Command()
{
    // The buffer is searched before the socket is read, so two commands that arrive together are
    // returned by two calls and the second needs no wait.
    for (;;) {
        size_t end = pending_.find("\r\n");
        if (end != std::string::npos) {
            std::string command = pending_.substr(0, end);
            pending_.erase(0, end + 2);
            server_.record(index_, command);
            return command;
        }
        // The limit starts again with each wait for more bytes, not once for the whole line. More
        // than COMMAND_MAX buffered bytes without CR LF end the call.
        if (pending_.size() > COMMAND_MAX || !server_.server_.WaitFor(fd_, false, STEP_TIME_LIMIT_MS))
            return "";
        char buffer[4096];
        // A descriptor reported ready may still have nothing to read; MSG_DONTWAIT then gives
        // EAGAIN and the loop returns to the bounded wait instead of blocking.
        ssize_t got = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            return "";
        if (got > 0)
            pending_.append(buffer, size_t(got));
    }
}

bool FtpSession::Send(const std::string &bytes)
{
    return server_.server_.SendAll(fd_, bytes.data(), bytes.size(), STEP_TIME_LIMIT_MS);
}

bool FtpSession::Login()
{
    // The chain stops at the first step that fails. Expect has by then consumed the unexpected
    // command, so the script cannot read it again.
    return Reply("220 scripted peer") && Expect("USER ") && Reply("331 password") && Expect("PASS ") &&
           Reply("230 in") && Expect("TYPE I") && Reply("200 binary") && Expect("PWD") &&
           Reply("257 \"/\" is the current directory");
}

int FtpSession::Listen()
{
    if (listener_ >= 0)
        close(listener_);
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address has port 0, which lets the kernel choose a free one; getsockname reads back
    // which it was.
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(listener_, 4) != 0 || getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

std::string FtpSession::PassiveReply(int port, const std::string &address)
{
    std::string numbers = address;
    std::replace(numbers.begin(), numbers.end(), '.', ',');
    // The port travels as two decimal bytes, high one first: 50000 becomes 195,80, as 195 * 256 +
    // 80 = 50000.
    return "227 Entering Passive Mode (" + numbers + "," + std::to_string(port / 256) + "," +
           std::to_string(port % 256) + ").";
}

bool FtpSession::AcceptData()
{
    if (listener_ < 0 || !server_.server_.WaitFor(listener_, false, STEP_TIME_LIMIT_MS))
        return false;
    data_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return data_ >= 0;
}

bool FtpSession::SendData(const std::string &bytes)
{
    return data_ >= 0 && server_.server_.SendAll(data_, bytes.data(), bytes.size(), STEP_TIME_LIMIT_MS);
}

void FtpSession::CloseData()
{
    if (data_ >= 0)
        server_.server_.CloseGracefully(data_);
    // With -1 here SendData fails at once, and the destructor does not close the same number a
    // second time.
    data_ = -1;
}

void FtpSession::ResetData()
{
    if (data_ >= 0)
        LoopbackServer::Reset(data_);
    data_ = -1;
}

bool FtpSession::ClientClosed(int timeoutMs)
{
    if (!server_.server_.WaitFor(fd_, false, timeoutMs))
        return false;
    char byte;
    // Only an orderly end gives 0. A waiting byte means the link is still open, and it is taken
    // from the stream without reaching pending_.
    return recv(fd_, &byte, 1, MSG_DONTWAIT) == 0;
}

bool ScriptedFtpServer::Start()
{
    if (scripts_.empty())
        return false;
    return server_.Start([this](int &fd, int index) {
        FtpSession session(*this, fd, index);
        // With two scripts, link 0 runs the first and links 1, 2 and later run the second. The
        // empty list was refused above because size() - 1 would wrap around.
        scripts_[std::min(size_t(index), scripts_.size() - 1)](session);
    });
}

std::string ScriptedFtpServer::URL(const std::string &path) const
{
    return "ftp://127.0.0.1:" + std::to_string(Port()) + "/" + path;
}

std::vector<std::string> ScriptedFtpServer::Commands() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return commands_;
}

void ScriptedFtpServer::record(int index, const std::string &command)
{
    std::lock_guard<std::mutex> guard(lock_);
    commands_.push_back(std::to_string(index) + " " + command);
}
