#pragma once
// A hostile FTP peer: a loopback server that runs a test's script on each
// control link it accepts. The script is a function given an FtpSession:
// it reads the client's commands, sends replies (any bytes, floods
// included), opens passive data listeners on 127.0.0.1 and sends, closes
// or resets data links, so a test can give the client what real servers
// get wrong. Every command read is recorded.
//
// Every wait is bounded (10 seconds a step) and Stop ends them at once.
//
// Threads: make, Start, Stop and the accessors in one thread; the scripts
// run in the links' own threads.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/LoopbackServer.h"

class ScriptedFtpServer;

class FtpSession {
public:
    // Urgent data (the client's ABOR) stays in the stream of commands.
    FtpSession(ScriptedFtpServer &server, int &fd, int index);
    ~FtpSession();

    int Index() const { return index_; }
    // The next command line (without CR LF), "" when none came in time or
    // the link ended.
    std::string Command();
    // Reads a command and tells whether it begins with prefix.
    bool Expect(const std::string &prefix) { return Command().rfind(prefix, 0) == 0; }
    // Sends text followed by CR LF.
    bool Reply(const std::string &text) { return Send(text + "\r\n"); }
    bool Send(const std::string &bytes);
    // 220, USER -> 331, PASS -> 230, TYPE -> 200, PWD -> 257 "/".
    bool Login();
    // Listens for a data link on a free 127.0.0.1 port; returns the port
    // (0 on failure). PassiveReply is the 227 text naming it at address
    // (dotted, commas added here).
    int Listen();
    static std::string PassiveReply(int port, const std::string &address = "127.0.0.1");
    // Waits for the client's data link on the listener.
    bool AcceptData();
    bool SendData(const std::string &bytes);
    void CloseData();  // an orderly end
    void ResetData();  // a reset
    // Whether the client closed the control link (within timeoutMs).
    bool ClientClosed(int timeoutMs);

private:
    ScriptedFtpServer &server_;
    int &fd_;
    int index_;
    std::string pending_;
    int listener_ = -1;
    int data_ = -1;
};

class ScriptedFtpServer {
public:
    using Script = std::function<void(FtpSession &)>;

    // scripts[i] runs on the i-th link; links past the list run the last.
    explicit ScriptedFtpServer(std::vector<Script> scripts) : scripts_(std::move(scripts)) {}
    ~ScriptedFtpServer() { Stop(); }

    [[nodiscard]] bool Start();
    void Stop() { server_.Stop(); }

    int Port() const { return server_.Port(); }
    // "ftp://127.0.0.1:<port>/" + path.
    std::string URL(const std::string &path) const;
    int Links() const { return server_.Links(); }
    // Every command read so far, "<link> <command>", in arrival order.
    std::vector<std::string> Commands() const;

private:
    friend class FtpSession;
    void record(int index, const std::string &command);

    std::vector<Script> scripts_;
    LoopbackServer server_;
    mutable std::mutex lock_;
    std::vector<std::string> commands_;
};
