// The scripting port over a private Unix socket.

#include "platform/rexx/RexxPort.h"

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

#include "platform/base/Latin1.h"
#include "platform/dos/ReadArgs.h"
#include "platform/exec/Signal.h"
#include "platform/rexx/LocalSocket.h"

namespace {

// A sender that stalls mid-line holds the main task this long at most.
constexpr int READ_BUDGET_MS = 1000;
constexpr int MAX_INSTANCE = 99;

using Clock = std::chrono::steady_clock;

// Everything one open port holds. listenFd tells whether there is a port (-1 for none), and the
// other functions test it before they use the rest.
struct PortState {
    int listenFd = -1;
    int lockFd = -1;
    BYTE signalBit = -1;
    std::string name;
    std::string path;
    // Identity of the socket file as bound, so that RexxPort_Close can tell it from a later file
    // at the same path.
    dev_t device = 0;
    ino_t inode = 0;
    const RexxCommand *table = nullptr;
};
PortState g_port;
// The hook of the running command leaves its result here. The separate flag tells an empty result
// from none, which the text alone cannot.
std::string g_result;
bool g_resultSet = false;
uid_t g_allowedUid = geteuid();

// Reads up to the first "\n" (not kept) before end; false at a line over
// the limit, the end of the stream first, or time out.
bool read_line(int fd, std::string *line, Clock::time_point end)
{
    line->clear();
    char c;
    // With 8192 bytes collected one more read is made for the "\n"; another byte there ends the
    // loop and the line is refused.
    while (line->size() <= REXXPORT_MAX_LINE) {
        // Reads single bytes, so nothing behind the "\n" is taken from the socket.
        ssize_t got = read(fd, &c, 1);
        if (got == 1) {
            if (c == '\n')
                return true;
            *line += c;
            continue;
        }
        if (!LocalSocket_AwaitRead(fd, got, end))
            return false;
    }
    return false;
}

// Makes the drawer or accepts one already there, then judges what is really at the path. lstat
// does not follow a symbolic link, so a link fails the directory test. Rights for group or others
// fail it as well: 0700 & 077 is 0 and passes, 0755 & 077 is 055 and does not.
bool private_drawer(const std::string &path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    return (st.st_mode & 077) == 0;
}

// Asks the kernel who made the connection, so nothing the peer sends plays a part. When the
// question fails the peer is refused.
bool peer_allowed(int fd)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return false;
    return credentials.uid == g_allowedUid;
}

const RexxCommand *find_command(const RexxCommand *table, const std::string &word)
{
    for (const RexxCommand *c = table; c && c->rc_Name; c++) {
        CONST_STRPTR name = c->rc_Name;
        // Only names of equal length are compared, so the index below stays inside both texts and
        // a mere beginning of a name never matches.
        if (std::strlen(name) != word.size())
            continue;
        size_t i = 0;
        while (i < word.size() && ToLower(UBYTE(name[i])) == ToLower(UBYTE(word[i])))
            i++;
        if (i == word.size())
            return c;
    }
    return nullptr;
}

// Binds a fresh socket for one port name: FALSE when another program owns
// the name (its lock is held).
bool bind_name(const std::string &path, PortState *state)
{
    sockaddr_un address;
    if (!LocalSocket_Address(path, &address))
        return false;
    int lockFd = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0)
        return false;
    // The kernel drops this lock when its holder ends, even by a crash. Holding it therefore
    // proves that a socket file still at the path is a stale one, and only then may it be
    // unlinked.
    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        close(lockFd);
        return false;
    }
    unlink(path.c_str());  // left by a program that ended without closing
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    struct stat st;
    // The mode is set before listen: until then connections are refused, so no one gets in while
    // the file still has the mode bind gave it.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        chmod(path.c_str(), 0600) != 0 || listen(fd, 16) != 0 || stat(path.c_str(), &st) != 0) {
        if (fd >= 0)
            close(fd);
        close(lockFd);
        return false;
    }
    state->listenFd = fd;
    state->lockFd = lockFd;
    state->path = path;
    state->device = st.st_dev;
    state->inode = st.st_ino;
    return true;
}

// Builds the wire answer. RC 0 with the result "a\nb" becomes "0 a b\n", and without a result
// "0\n"; a line end left in the text would cut the answer short for the reader.
std::string answer_line(LONG rc, const std::string &result, bool withResult)
{
    std::string line = std::to_string(rc);
    if (withResult) {
        line += ' ';
        for (char c : result)
            line += (c == '\n' || c == '\r') ? ' ' : c;
    }
    return line + "\n";
}

}  // namespace

BOOL RexxPort_PrivateDrawer(std::string *path)
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string base;
    if (runtime && runtime[0] == '/') {
        base = runtime;
    } else {
        // Under /tmp the parent needs the same test as the drawer in it, and it has to exist first
        // because mkdir makes one level only.
        base = "/tmp/trevane-" + std::to_string(geteuid());
        if (!private_drawer(base))
            return FALSE;
    }
    std::string drawer = base + "/trevane";
    if (!private_drawer(drawer))
        return FALSE;
    *path = drawer;
    return TRUE;
}

BOOL RexxPort_SocketPath(CONST_STRPTR portName, std::string *path)
{
    std::string drawer;
    if (!portName || !*portName || std::strchr(portName, '/') || !RexxPort_PrivateDrawer(&drawer))
        return FALSE;
    *path = drawer + "/" + portName;
    return TRUE;
}

void RexxPort_SetAllowedUid(ULONG uid)
{
    g_allowedUid = uid_t(uid);
}

// A NULL text becomes an empty result that still counts as set, so with RC 0 the sender gets "0
// \n" and not "0\n".
void RexxPort_SetResult(CONST_STRPTR text)
{
    g_result = text ? text : "";
    g_resultSet = true;
}

LONG RexxPort_Dispatch(const RexxCommand *table, CONST_STRPTR line, std::string *result)
{
    // Cleared before anything can return, so a command that is unknown or sets nothing does not
    // hand out the result of the one before.
    g_result.clear();
    g_resultSet = false;
    if (result)
        result->clear();
    std::string text = line ? line : "";
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return REXXPORT_RC_UNKNOWN;
    // Splits off the command word: "GO 5" gives the word "GO" and, with the line end added below,
    // the rest " 5\n" for ReadArgs.
    size_t stop = text.find_first_of(" \t\n", start);
    const RexxCommand *command = find_command(table, text.substr(start, stop - start));
    if (!command || !command->rc_Hook)
        return REXXPORT_RC_UNKNOWN;
    std::string rest = (stop == std::string::npos ? std::string() : text.substr(stop)) + "\n";
    IPTR args[REXXPORT_MAX_ARGS] = {};
    // args has REXXPORT_MAX_ARGS slots, one for each template item, so a record that claims more
    // is turned down before ReadArgs fills them.
    if (command->rc_ArgCount > REXXPORT_MAX_ARGS)
        return REXXPORT_RC_BADARGS;
    LONG rc = REXXPORT_RC_BADARGS;
    RDArgs rdargs{};
    rdargs.RDA_Source.CS_Buffer = rest.data();
    rdargs.RDA_Source.CS_Length = LONG(rest.size());
    rdargs.RDA_Flags = RDAF_NOPROMPT;
    if (ReadArgs(command->rc_Template, args, &rdargs))
        rc = command->rc_Hook(args);
    // Has to wait until the hook has returned, since the slots may point into storage that
    // FreeArgs releases.
    FreeArgs(&rdargs);
    if (result && g_resultSet)
        *result = g_result;
    return rc;
}

BOOL RexxPort_Open(CONST_STRPTR baseName, const RexxCommand *table)
{
    // A second call keeps the open port and ignores its own base name and table.
    if (g_port.listenFd >= 0)
        return TRUE;
    std::string drawer;
    if (!baseName || !*baseName || !RexxPort_PrivateDrawer(&drawer))
        return FALSE;
    PortState state;
    // Tries the numbers from 1 upwards until bind_name sets listenFd. When a running copy holds
    // the lock of ".1", this one becomes ".2".
    for (int n = 1; n <= MAX_INSTANCE && state.listenFd < 0; n++) {
        state.name = std::string(baseName) + "." + std::to_string(n);
        if (!bind_name(drawer + "/" + state.name, &state))
            state.name.clear();
    }
    if (state.listenFd < 0)
        return FALSE;
    BYTE bit = AllocSignal(-1);
    if (bit < 0 || !Exec_AddWaitFd(state.listenFd, POLLIN, 1u << bit)) {
        if (bit >= 0)
            FreeSignal(bit);
        close(state.listenFd);
        // The socket file goes while the lock is still held; after the lock is released another
        // program may already have bound a new one here.
        unlink(state.path.c_str());
        close(state.lockFd);
        return FALSE;
    }
    state.signalBit = bit;
    state.table = table;
    // Stored only when every step has worked, so the other functions see either a complete port or
    // none.
    g_port = state;
    return TRUE;
}

ULONG RexxPort_SignalMask()
{
    return g_port.listenFd >= 0 ? 1u << g_port.signalBit : 0;
}

CONST_STRPTR RexxPort_Name()
{
    return g_port.name.c_str();
}

void RexxPort_Serve()
{
    if (g_port.listenFd < 0)
        return;
    // Limits one call to 64 accept attempts, interrupted ones included, so that a steady stream of
    // senders cannot keep the main task here.
    for (int served = 0; served < 64; served++) {
        int fd = accept4(g_port.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            break;
        }
        Clock::time_point end = Clock::now() + std::chrono::milliseconds(READ_BUDGET_MS);
        std::string line;
        // The peer is checked before a byte is read. One that is refused, or sends no whole line
        // in time, is closed without an answer.
        if (peer_allowed(fd) && read_line(fd, &line, end)) {
            std::string result;
            LONG rc = RexxPort_Dispatch(g_port.table, line.c_str(), &result);
            bool withResult = g_resultSet;
            const std::string reply = answer_line(rc, result, withResult);
            (void)LocalSocket_WriteAll(fd, reply.data(), reply.size(),
                                       Clock::now() + std::chrono::milliseconds(READ_BUDGET_MS));
        }
        close(fd);
    }
    (void)CheckSignal(RexxPort_SignalMask());
}

void RexxPort_Close()
{
    if (g_port.listenFd < 0)
        return;
    // The watch ends before the descriptor is closed, since its number can be given to another
    // file at once.
    Exec_RemWaitFd(g_port.listenFd);
    close(g_port.listenFd);
    FreeSignal(g_port.signalBit);
    struct stat st;
    // Removes the path only while it still names the socket bound here; a file put there since is
    // left alone.
    if (stat(g_port.path.c_str(), &st) == 0 && st.st_dev == g_port.device && st.st_ino == g_port.inode)
        unlink(g_port.path.c_str());
    // Released last, so the name becomes free only after our socket file has been dealt with.
    close(g_port.lockFd);
    g_port = PortState{};
}

LONG RexxPort_Send(CONST_STRPTR portName, CONST_STRPTR line, LONG *rc, std::string *result, int timeoutMs)
{
    std::string text = line ? line : "";
    // Leaves room for the "\n": 8191 bytes of text make the full 8192. A "\n" inside would end the
    // command early at the port.
    if (text.size() >= REXXPORT_MAX_LINE || text.find('\n') != std::string::npos)
        return REXXPORT_SEND_FAILED;
    std::string path;
    sockaddr_un address;
    if (!RexxPort_SocketPath(portName, &path) || !LocalSocket_Address(path, &address))
        return REXXPORT_SEND_NOPORT;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return REXXPORT_SEND_FAILED;
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return REXXPORT_SEND_NOPORT;
    }
    (void)fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string answer;
    LONG status = REXXPORT_SEND_FAILED;
    const std::string sent = text + "\n";
    // A port that refuses the sender closes at once: before the line went
    // out (the write fails) or after it (the read ends without an answer).
    if (!LocalSocket_WriteAll(fd, sent.data(), sent.size(), end)) {
        // With time left the write failed because the link ended, not because the port was slow.
        if (LocalSocket_RemainingMs(end) > 0)
            status = REXXPORT_SEND_REFUSED;
    } else if (read_line(fd, &answer, end)) {
        char *after = nullptr;
        long value = std::strtol(answer.c_str(), &after, 10);
        // Without digits the answer is no RC and the status stays FAILED. "5 done" gives RC 5 and
        // "done"; "5" alone gives an empty result.
        if (after != answer.c_str()) {
            if (rc)
                *rc = LONG(value);
            if (result)
                *result = *after == ' ' ? std::string(after + 1) : std::string();
            status = REXXPORT_SEND_OK;
        }
    } else if (answer.empty() && LocalSocket_RemainingMs(end) > 0) {
        // Only a link closed before its first answer byte counts as a refusal; a broken-off answer
        // stays FAILED.
        status = REXXPORT_SEND_REFUSED;
    }
    close(fd);
    return status;
}
