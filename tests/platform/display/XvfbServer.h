#pragma once
// A virtual X server for tests that open real windows: started on a free
// display number it picks itself (no TCP), waited for (at most 10 seconds),
// and stopped by its process id. Start() fails, never skips, when Xvfb is
// missing; the failure text says why.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char **environ;

class XvfbServer {
public:
    ~XvfbServer() { Stop(); }

    bool Start(std::string *why)
    {
        // Xvfb picks a free display itself and writes its number to the pipe
        // once it accepts links: two tests starting at once cannot both take
        // one number, and a lock left by a server killed hard is cleared by it.
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            *why = "no pipe for Xvfb";
            return false;
        }
        const char *argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                              "-noreset", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        pid_t pid;
        int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char **>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            *why = "cannot start Xvfb (is the package xvfb installed?)";
            return false;
        }
        // The number and its line end, within 10 s; end of file: it died.
        std::string number;
        bool complete = false;
        for (int i = 0; i < 200 && !complete; ++i) {
            pollfd ready{fds[0], POLLIN, 0};
            if (poll(&ready, 1, 50) <= 0)
                continue;
            char c = 0;
            if (read(fds[0], &c, 1) != 1)
                break;
            if (c == '\n')
                complete = !number.empty();
            else if (c >= '0' && c <= '9')
                number += c;
        }
        close(fds[0]);
        if (!complete) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            *why = "Xvfb did not come up within 10 s";
            return false;
        }
        m_pid = pid;
        m_display = ":" + number;
        return true;
    }

    void Stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        // Bounded: 5 s, then kill hard.
        for (int i = 0; i < 100; ++i) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return;
            }
            timespec pause{0, 50000000};
            nanosleep(&pause, nullptr);
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    const std::string &DisplayName() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};
