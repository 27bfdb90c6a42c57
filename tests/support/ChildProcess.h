#pragma once
// Outside programs for the test peers (nginx, openssl, curl): started from
// an argument vector with posix_spawn, never through a shell, and stopped
// by their process id. Every wait is bounded.
//
// Threads: any; one ChildProcess belongs to the thread that made it.

#include <sys/types.h>

#include <string>
#include <vector>

// Runs argv (argv[0] a full path) to its end, at most timeoutMs; standard
// output and error go to logPath (appended; "" = /dev/null). Returns the
// exit status, or -1 when it could not start, was killed by a signal or ran
// past the time (it is then killed).
[[nodiscard]] int ChildProcess_Run(const std::vector<std::string> &argv, int timeoutMs, const std::string &logPath = "");

// The first of the directories /usr/sbin, /usr/bin, /sbin, /bin that holds
// an executable `name`, as a full path; "" when none does.
[[nodiscard]] std::string ChildProcess_Find(const std::string &name);

// Reads a whole file; "" when it cannot be read.
[[nodiscard]] std::string ChildProcess_ReadFile(const std::string &path);

// Writes a whole file (mode 0644, replaced); false on failure.
[[nodiscard]] bool ChildProcess_WriteFile(const std::string &path, const std::string &text);

// A program running in the background until Stop or the destructor.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Starts argv; output as for ChildProcess_Run. False when it could not
    // start (or one is already running).
    [[nodiscard]] bool Start(const std::vector<std::string> &argv, const std::string &logPath = "");
    // True while the program runs (reaps it when it has ended).
    [[nodiscard]] bool Running();
    // SIGTERM, up to graceMs for the end, then SIGKILL; always reaped.
    void Stop(int graceMs = 3000);
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};
