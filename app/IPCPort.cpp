// The public IPC port over a private Unix socket.

#include "app/IPCPort.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/exec/Signal.h"
#include "platform/rexx/LocalSocket.h"
#include "platform/rexx/RexxPort.h"

namespace {

constexpr char MAGIC[4] = {'T', 'I', 'P', 'C'};
constexpr size_t HEADER_SIZE = 12;
// A sender that stalls mid-message may hold the main task this long at most.
constexpr int READ_BUDGET_MS = 1000;

struct PortState {
    int listenFd = -1;
    int lockFd = -1;  // held while we own the socket name
    BYTE signalBit = -1;
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    IpcHandler handler = nullptr;
};
PortState g_port;

void put_be32(char *out, ULONG value)
{
    out[0] = char(value >> 24);
    out[1] = char(value >> 16);
    out[2] = char(value >> 8);
    out[3] = char(value);
}

ULONG get_be32(const char *in)
{
    auto b = [in](int i) { return ULONG(static_cast<unsigned char>(in[i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// Reads exactly count bytes from a non-blocking socket before end.
bool read_all(int fd, char *buffer, size_t count, std::chrono::steady_clock::time_point end)
{
    size_t done = 0;
    while (done < count) {
        ssize_t got = recv(fd, buffer + done, count - done, 0);
        if (got > 0) {
            done += size_t(got);
            continue;
        }
        if (!LocalSocket_AwaitRead(fd, got, end))
            return false;
    }
    return true;
}

void answer(int fd, char reply)
{
    (void)send(fd, &reply, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Reads one message of an accepted connection; false for a malformed,
// truncated or too slow one.
bool read_message(int fd, IpcMessage *message)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(READ_BUDGET_MS);
    char header[HEADER_SIZE];
    if (!read_all(fd, header, HEADER_SIZE, end) || std::memcmp(header, MAGIC, 4) != 0)
        return false;
    ULONG length = get_be32(header + 8);
    if (length > IPC_MAX_URL)
        return false;
    message->im_Flags = get_be32(header + 4);
    message->im_URL.assign(length, '\0');
    return length == 0 || read_all(fd, message->im_URL.data(), length, end);
}

// TRUE when something accepts connections at path (another instance).
bool someone_listens(const std::string &path)
{
    sockaddr_un address;
    if (!LocalSocket_Address(path, &address))
        return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool listening = connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    close(fd);
    return listening;
}


}  // namespace

void Ipc_SetHandler(IpcHandler handler)
{
    g_port.handler = handler;
}

BOOL Ipc_PrivateDrawer(std::string *path)
{
    // One private drawer serves both local ports.
    return RexxPort_PrivateDrawer(path);
}

BOOL Ipc_SocketPath(std::string *path)
{
    std::string drawer;
    if (!Ipc_PrivateDrawer(&drawer))
        return FALSE;
    *path = drawer + "/" + IPC_PORT_NAME;
    return TRUE;
}

BOOL Ipc_PeerAllowed(int fd)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return FALSE;
    return credentials.uid == geteuid();
}

BOOL Ipc_Open()
{
    if (g_port.listenFd >= 0)
        return TRUE;
    std::string path;
    sockaddr_un address;
    if (!Ipc_SocketPath(&path) || !LocalSocket_Address(path, &address))
        return FALSE;
    // The lock beside the socket says who owns the name: a program that
    // holds it (or a socket that still answers) is a running instance, whose
    // port stays; a socket left without owner is stale.
    int lockFd = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0)
        return FALSE;
    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0 || someone_listens(path)) {
        close(lockFd);
        return FALSE;
    }
    unlink(path.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        close(lockFd);
        return FALSE;
    }
    struct stat st;
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || chmod(path.c_str(), 0600) != 0 ||
        listen(fd, 16) != 0 || stat(path.c_str(), &st) != 0) {
        close(fd);
        close(lockFd);
        return FALSE;
    }
    BYTE bit = AllocSignal(-1);
    if (bit < 0 || !Exec_AddWaitFd(fd, POLLIN, 1u << bit)) {
        if (bit >= 0)
            FreeSignal(bit);
        close(fd);
        unlink(path.c_str());
        close(lockFd);
        return FALSE;
    }
    g_port.listenFd = fd;
    g_port.lockFd = lockFd;
    g_port.signalBit = bit;
    g_port.path = path;
    g_port.device = st.st_dev;
    g_port.inode = st.st_ino;
    return TRUE;
}

ULONG Ipc_SignalMask()
{
    return g_port.listenFd >= 0 ? 1u << g_port.signalBit : 0;
}

void Ipc_Serve()
{
    if (g_port.listenFd < 0)
        return;
    // The connections waiting now, in arrival order; each is answered
    // before its URL is acted on.
    std::vector<IpcMessage> served;
    for (;;) {
        int fd = accept4(g_port.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            break;
        }
        IpcMessage message;
        if (Ipc_PeerAllowed(fd) && read_message(fd, &message)) {
            answer(fd, IPC_REPLY_SERVED);
            served.push_back(std::move(message));
        } else {
            answer(fd, IPC_REPLY_REFUSED);
        }
        close(fd);
    }
    (void)CheckSignal(Ipc_SignalMask());
    for (const IpcMessage &message : served)
        if (g_port.handler)
            g_port.handler(&message);
}

void Ipc_Close()
{
    if (g_port.listenFd < 0)
        return;
    for (;;) {
        int fd = accept4(g_port.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            break;
        answer(fd, IPC_REPLY_REFUSED);
        close(fd);
    }
    Exec_RemWaitFd(g_port.listenFd);
    close(g_port.listenFd);
    FreeSignal(g_port.signalBit);
    // Remove the socket only when it is still the one we made.
    struct stat st;
    if (stat(g_port.path.c_str(), &st) == 0 && st.st_dev == g_port.device && st.st_ino == g_port.inode)
        unlink(g_port.path.c_str());
    close(g_port.lockFd);  // gives the name up
    IpcHandler handler = g_port.handler;
    g_port = PortState{};
    g_port.handler = handler;
}

std::string Ipc_EncodeMessage(CONST_STRPTR url, ULONG flags)
{
    const char *text = url ? reinterpret_cast<const char *>(url) : "";
    size_t length = std::strlen(text);
    std::string bytes(HEADER_SIZE, '\0');
    std::memcpy(bytes.data(), MAGIC, 4);
    put_be32(bytes.data() + 4, flags);
    put_be32(bytes.data() + 8, ULONG(length));
    bytes.append(text, length);
    return bytes;
}

LONG Ipc_Send(CONST_STRPTR url, ULONG flags, int timeoutMs)
{
    if (url && std::strlen(reinterpret_cast<const char *>(url)) > IPC_MAX_URL)
        return IPC_SEND_FAILED;
    std::string path;
    sockaddr_un address;
    if (!Ipc_SocketPath(&path) || !LocalSocket_Address(path, &address))
        return IPC_SEND_NOPORT;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return IPC_SEND_FAILED;
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return IPC_SEND_NOPORT;
    }
    // The listener must be one of our own user too.
    if (!Ipc_PeerAllowed(fd) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        close(fd);
        return IPC_SEND_FAILED;
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    std::string bytes = Ipc_EncodeMessage(url, flags);
    char reply = 0;
    LONG result = IPC_SEND_FAILED;
    if (LocalSocket_WriteAll(fd, bytes.data(), bytes.size(), end) && read_all(fd, &reply, 1, end))
        result = reply == IPC_REPLY_SERVED ? IPC_SEND_OK : IPC_SEND_REFUSED;
    close(fd);
    return result;
}
