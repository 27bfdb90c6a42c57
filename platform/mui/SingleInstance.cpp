// The single-instance check over a private Unix socket.

#include "platform/mui/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr char kMessage[] = "DOUBLESTART\n";

bool plain_name(CONST_STRPTR base)
{
    if (!base || !*base || std::strlen(base) > 64)
        return false;
    for (CONST_STRPTR p = base; *p; ++p) {
        char c = *p;
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    }
    return true;
}

// A drawer of ours: made with mode 0700 when missing; one that exists must
// be ours and closed to others.
bool private_drawer(const std::string &path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 0077))
        return false;
    return true;
}

bool socket_path(CONST_STRPTR base, std::string &out)
{
    if (!plain_name(base))
        return false;
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string root;
    if (runtime && runtime[0] == '/') {
        root = runtime;
    } else {
        root = "/tmp/trevane-" + std::to_string(getuid());
        if (!private_drawer(root))
            return false;
    }
    std::string drawer = root + "/trevane";
    if (!private_drawer(drawer))
        return false;
    out = drawer + "/" + base + ".single";
    return out.size() < sizeof(sockaddr_un{}.sun_path);
}

sockaddr_un address_of(const std::string &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

bool same_user(int fd)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
}

// Tells a running instance; false when none listens.
bool tell_running(const std::string &path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un address = address_of(path);
    bool told = false;
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && same_user(fd))
        told = write(fd, kMessage, sizeof kMessage - 1) == static_cast<ssize_t>(sizeof kMessage - 1);
    close(fd);
    return told;
}

int listen_on(const std::string &path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address = address_of(path);
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(fd, 8) != 0) {
        int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace

extern "C" {

LONG MUI_ClaimInstance(CONST_STRPTR base, int *listenFd)
{
    *listenFd = -1;
    std::string path;
    if (!socket_path(base, path))
        return MUI_INSTANCE_UNUSED;
    // Two rounds: a socket left by an instance that died is removed once.
    for (int round = 0; round < 2; ++round) {
        if (tell_running(path))
            return MUI_INSTANCE_SECOND;
        int fd = listen_on(path);
        if (fd >= 0) {
            *listenFd = fd;
            return MUI_INSTANCE_FIRST;
        }
        if (errno != EADDRINUSE)
            return MUI_INSTANCE_UNUSED;
        // In use but nobody answered: stale, unless another start just
        // bound it (then the next round finds it).
        if (round == 0 && !tell_running(path))
            unlink(path.c_str());
    }
    return MUI_INSTANCE_UNUSED;
}

ULONG MUI_AcceptInstances(int listenFd)
{
    ULONG starts = 0;
    // Bounded: what is waiting now.
    for (int i = 0; i < 16; ++i) {
        int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            break;
        if (same_user(fd)) {
            // The message follows the connection at once; wait a little for it.
            pollfd wait{fd, POLLIN, 0};
            char buffer[32] = {};
            if (poll(&wait, 1, 200) == 1 && read(fd, buffer, sizeof buffer - 1) > 0 &&
                std::strncmp(buffer, kMessage, sizeof kMessage - 1) == 0)
                ++starts;
        }
        close(fd);
    }
    return starts;
}

void MUI_ReleaseInstance(CONST_STRPTR base, int listenFd)
{
    if (listenFd < 0)
        return;
    close(listenFd);
    std::string path;
    if (socket_path(base, path))
        unlink(path.c_str());
}

}  // extern "C"
