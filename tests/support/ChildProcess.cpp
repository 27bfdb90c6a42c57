/*
 * Starts programs with posix_spawn and reaps them with waitpid. ChildProcess_Run joins spawn() and
 * wait_for() for a program that is to run to its end, while ChildProcess keeps the pid between
 * Start, Running and Stop. A pid_ above 0 stands for a child not yet known to have ended; it goes
 * back to -1 afterwards, so that no signal reaches a pid the system has given to another process.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char **environ;

namespace {

pid_t spawn(const std::vector<std::string> &argv, const std::string &logPath)
{
    if (argv.empty())
        return -1;
    // The pointers lead into the strings of argv, which outlive the call, and the array must end
    // with a null pointer.
    std::vector<char *> args;
    args.reserve(argv.size() + 1);
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const char *log = logPath.empty() ? "/dev/null" : logPath.c_str();
    int flags = logPath.empty() ? O_WRONLY : O_WRONLY | O_CREAT | O_APPEND;
    // The child carries these out in the order added: descriptor 1 has to be open on the log
    // before 2 is made a copy of it.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log, flags, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // Its own process group, so a Ctrl-C meant for the test run reaches the
    // test first and the test stops its peers in order.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    // A child inherits the caller's signal mask. The empty set keeps a SIGTERM blocked in the test
    // from being blocked in the child too, where Stop would then have to wait out its grace time.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);

    pid_t pid = -1;
    // posix_spawn does not search PATH, and it returns its error number instead of setting errno.
    int rc = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Waits for pid at most timeoutMs; true with its status when it ended.
bool wait_for(pid_t pid, int timeoutMs, int &status)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // With WNOHANG a result of 0 means still running. The deadline is tested after this call,
        // so even a timeout of 0 looks at the child once.
        pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid)
            return true;
        if (got < 0 && errno != EINTR)
            return true;  // not our child any more: nothing to wait for
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

int ChildProcess_Run(const std::vector<std::string> &argv, int timeoutMs, const std::string &logPath)
{
    pid_t pid = spawn(argv, logPath);
    if (pid < 0)
        return -1;
    int status = 0;
    if (!wait_for(pid, timeoutMs, status)) {
        kill(pid, SIGKILL);
        // SIGKILL cannot be caught, so this blocking wait is for a child that is already ending;
        // without it a zombie would stay.
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ChildProcess_Find(const std::string &name)
{
    for (const char *dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
        std::string path = std::string(dir) + "/" + name;
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return "";
}

std::string ChildProcess_ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "";
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool ChildProcess_WriteFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), std::streamsize(text.size()));
    // Flushing before the stream is tested brings out write errors that would otherwise appear
    // only in the destructor. A failed open also ends up as false here.
    return bool(out.flush());
}

bool ChildProcess::Start(const std::vector<std::string> &argv, const std::string &logPath)
{
    // Overwriting the pid of a running child would lose the only means to stop and reap it.
    if (pid_ > 0)
        return false;
    pid_ = spawn(argv, logPath);
    return pid_ > 0;
}

bool ChildProcess::Running()
{
    if (pid_ <= 0)
        return false;
    int status = 0;
    pid_t got = waitpid(pid_, &status, WNOHANG);
    if (got == 0)
        return true;
    pid_ = -1;
    return false;
}

void ChildProcess::Stop(int graceMs)
{
    if (pid_ <= 0)
        return;
    int status = 0;
    // SIGTERM goes to the child alone, which can then end its own workers. The group id used below
    // equals the pid because spawn() asked for process group 0.
    kill(pid_, SIGTERM);
    if (!wait_for(pid_, graceMs, status)) {
        kill(-pid_, SIGKILL);  // its group: workers it started end too
        waitpid(pid_, &status, 0);
    }
    pid_ = -1;
}
