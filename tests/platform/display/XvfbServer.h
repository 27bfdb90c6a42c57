#pragma once
// A virtual X server for tests that open real windows: started on the first
// free display number of :90..:99 (no TCP), waited for (at most 10 seconds
// a try), and stopped by its process id. Start() fails, never skips, when
// Xvfb is missing; the failure text says why.

#include <fcntl.h>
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
        for (int n = 90; n <= 99; ++n) {
            std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            struct stat st;
            if (stat(lock.c_str(), &st) == 0 || stat(socket.c_str(), &st) == 0)
                continue;
            std::string display = ":" + std::to_string(n);
            const char *argv[] = {"Xvfb", display.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                                  "-noreset", nullptr};
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            pid_t pid;
            int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char **>(argv), environ);
            posix_spawn_file_actions_destroy(&actions);
            if (rc != 0) {
                *why = "cannot start Xvfb (is the package xvfb installed?)";
                return false;
            }
            // Up to 10 s for the socket; a server that died (number taken
            // meanwhile) makes us try the next number.
            for (int i = 0; i < 200; ++i) {
                int status;
                if (waitpid(pid, &status, WNOHANG) == pid) {
                    pid = -1;
                    break;
                }
                if (stat(socket.c_str(), &st) == 0) {
                    m_pid = pid;
                    m_display = display;
                    return true;
                }
                timespec pause{0, 50000000};
                nanosleep(&pause, nullptr);
            }
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
        *why = "no Xvfb came up on :90..:99";
        return false;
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
