#pragma once
// A hostile HTTP peer: a loopback server that runs a script of steps on
// each link it accepts (expect a request, send bytes, drip them slowly,
// pause, close, reset) and records every request header it read. It sends
// exactly what the script says, so a test can give the client truncated
// bodies, lying lengths, bad chunk sizes, huge header lines or a reset in
// the middle of a body.
//
// Every step is bounded in time; Stop (and the destructor) ends the steps
// still running at once.
//
// Threads: make, Start, Stop and the accessors in one thread; the scripts
// run in the links' own threads.

#include <mutex>
#include <string>
#include <vector>

#include "tests/support/LoopbackServer.h"

struct ScriptStep {
    enum Kind { Expect, Send, Drip, Pause, Close, Reset };
    Kind kind = Close;
    std::string bytes;   // Send, Drip
    int count = 0;       // Drip: bytes a step
    int intervalMs = 0;  // Drip: between steps; Pause: how long

    // Reads a request header (up to the empty line) and records it; with a
    // Content-Length, its body too. The script ends when none comes within
    // 10 seconds or the link ends first.
    static ScriptStep ExpectRequest() { return {Expect, "", 0, 0}; }
    static ScriptStep SendText(std::string bytes) { return {Send, std::move(bytes), 0, 0}; }
    // Sends count bytes, waits intervalMs, sends the next count bytes...
    static ScriptStep DripText(std::string bytes, int count, int intervalMs)
    {
        return {Drip, std::move(bytes), count, intervalMs};
    }
    static ScriptStep Wait(int milliseconds) { return {Pause, "", 0, milliseconds}; }
    // An orderly end (FIN); the end of a script closes the same way.
    static ScriptStep CloseLink() { return {Close, "", 0, 0}; }
    // An abortive end (RST).
    static ScriptStep ResetLink() { return {Reset, "", 0, 0}; }
};

using Script = std::vector<ScriptStep>;

// The usual script: read a request, send an answer, close.
Script Script_Answer(const std::string &answer);

class ScriptedServer {
public:
    // scripts[i] runs on the i-th link; links past the list run the last
    // script again.
    explicit ScriptedServer(std::vector<Script> scripts) : scripts_(std::move(scripts)) {}
    ~ScriptedServer() { Stop(); }

    [[nodiscard]] bool Start();
    void Stop() { server_.Stop(); }

    int Port() const { return server_.Port(); }
    // "http://127.0.0.1:<port>" + path.
    std::string URL(const std::string &path) const;
    // The links accepted so far.
    int Links() const { return server_.Links(); }
    // The request headers read so far, in the order they came.
    std::vector<std::string> Requests() const;
    // Scripts that ran to their end (a failed send or a missing request
    // ends a script early).
    int Finished() const;

private:
    void run(int &fd, int index);

    std::vector<Script> scripts_;
    LoopbackServer server_;
    mutable std::mutex lock_;
    std::vector<std::string> requests_;
    int finished_ = 0;
};
