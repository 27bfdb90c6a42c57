// The IPC port: its private drawer and socket, the peer check, answers
// before action, refusals, and the ipcsend tool as a real sender.

#include "app/IPCPort.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"

// Drives the IPC port from both ends inside one process: a test opens the port, connects to its
// socket as a client would, calls Ipc_Serve itself and then reads the reply byte. The fixture
// points XDG_RUNTIME_DIR at a new directory for the socket, and the handler it installs appends
// served messages to g_served, which the tests compare with what they sent. Two tests fork a
// child, one to own the port as another process and one to act under another user id. The last
// test spawns the ipcsend program and serves in a loop until its message arrives.
extern char **environ;

namespace {

std::vector<IpcMessage> g_served;

// Copies the message instead of keeping the pointer, so the tests can read it after the handler
// has returned.
void record(const IpcMessage *message)
{
    g_served.push_back(*message);
}

struct IpcPortTest : ::testing::Test {
    std::string runtime;
    void SetUp() override
    {
        (void)Exec_Init(nullptr);
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char dir[] = "/tmp/trevane-ipc-test-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        runtime = dir;
        // Goes through the environment, so forked children and the spawned ipcsend inherit it and
        // arrive at the same socket path.
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        g_served.clear();
        Ipc_SetHandler(record);
    }
    void TearDown() override
    {
        // Also runs after tests that closed the port themselves or never opened it, so Ipc_Close
        // has to cope with having nothing to close.
        Ipc_Close();
        Ipc_SetHandler(nullptr);
        std::filesystem::remove_all(runtime);
        unsetenv("XDG_RUNTIME_DIR");
    }
    // Serves until count messages were handled or the time is up.
    void serve_until(size_t count)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (g_served.size() < count && std::chrono::steady_clock::now() < end) {
            // Fetched again in each round, because the wait takes the mask by address and could
            // change it.
            ULONG signals = Ipc_SignalMask();
            (void)Exec_WaitSignalsAndFds(&signals, nullptr, 0, 100);
            Ipc_Serve();
        }
    }
};

// Opens a client connection without Ipc_Send, so a test can send malformed bytes and choose when
// to read the reply. On a listening stream socket, connect succeeds before the server accepts,
// which lets a single thread connect, send and only then serve. Returns -1 on failure; otherwise
// the caller closes the descriptor.
int connect_raw(const std::string &path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Waits up to 5 seconds for one reply byte. A timeout, a connection closed without a reply and a
// read error all come back as 0.
char read_answer(int fd)
{
    pollfd p{fd, POLLIN, 0};
    char reply = 0;
    if (poll(&p, 1, 5000) == 1 && recv(fd, &reply, 1, 0) == 1)
        return reply;
    return 0;
}

TEST_F(IpcPortTest, SocketLivesInAPrivateDrawerAndIsRemovedAtClose)
{
    std::string path;
    ASSERT_TRUE(Ipc_SocketPath(&path));
    EXPECT_EQ(path, runtime + "/trevane/webbrowser_ipc");
    ASSERT_TRUE(Ipc_Open());
    EXPECT_NE(Ipc_SignalMask(), 0u);

    struct stat st;
    // lstat does not follow links, so a symbolic link in this place would fail the directory test
    // below.
    ASSERT_EQ(lstat((runtime + "/trevane").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);

    Ipc_Close();
    EXPECT_EQ(Ipc_SignalMask(), 0u);
    EXPECT_NE(lstat(path.c_str(), &st), 0);
}

TEST_F(IpcPortTest, DrawerOpenToOthersOrOfAnotherKindIsRefused)
{
    ASSERT_EQ(mkdir((runtime + "/trevane").c_str(), 0755), 0);
    // The umask can take bits away from mkdir's mode: under 077 the drawer would come out as 0700
    // and be accepted. chmod ignores the umask.
    ASSERT_EQ(chmod((runtime + "/trevane").c_str(), 0755), 0);
    std::string path;
    EXPECT_FALSE(Ipc_PrivateDrawer(&path));
    EXPECT_FALSE(Ipc_Open());
    EXPECT_EQ(Ipc_SignalMask(), 0u);
    Ipc_Serve();  // without a port: nothing

    std::filesystem::remove_all(runtime + "/trevane");
    ASSERT_EQ(symlink("/tmp", (runtime + "/trevane").c_str()), 0);
    EXPECT_FALSE(Ipc_PrivateDrawer(&path));
}

TEST_F(IpcPortTest, WithoutRuntimeDirTheDrawerIsPerUserUnderTmp)
{
    unsetenv("XDG_RUNTIME_DIR");
    std::string path;
    ASSERT_TRUE(Ipc_PrivateDrawer(&path));
    // For user id 1000 this is /tmp/trevane-1000/trevane. It lies outside the directory that
    // TearDown removes, so a drawer from an earlier run may already be there and must be accepted
    // too.
    EXPECT_EQ(path, "/tmp/trevane-" + std::to_string(geteuid()) + "/trevane");
    struct stat st;
    ASSERT_EQ(lstat(("/tmp/trevane-" + std::to_string(geteuid())).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(IpcPortTest, MessagesAreAnsweredInArrivalOrderBeforeTheyAreActedOn)
{
    ASSERT_TRUE(Ipc_Open());
    std::string path;
    ASSERT_TRUE(Ipc_SocketPath(&path));
    // The null URL must arrive as an empty string. The third case sets 0x10 beside the new-window
    // bit, so the checks below mask out that one bit instead of comparing whole values.
    struct Case {
        const char *url;
        ULONG flags;
    } cases[] = {{"http://first.example/", 0}, {nullptr, 0}, {"http://third.example/", IPC_FLAG_NEWWINDOW | 0x10}};
    std::vector<int> clients;
    for (const Case &c : cases) {
        int fd = connect_raw(path);
        ASSERT_GE(fd, 0);
        std::string bytes = Ipc_EncodeMessage(reinterpret_cast<CONST_STRPTR>(c.url), c.flags);
        ASSERT_EQ(send(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
        clients.push_back(fd);
    }
    // One call has to serve all three, since the complete messages are already waiting in their
    // connections.
    Ipc_Serve();
    ASSERT_EQ(g_served.size(), 3u);
    EXPECT_EQ(g_served[0].im_URL, "http://first.example/");
    EXPECT_EQ(g_served[1].im_URL, "");
    EXPECT_EQ(g_served[1].im_Flags & IPC_FLAG_NEWWINDOW, 0u);
    EXPECT_EQ(g_served[2].im_URL, "http://third.example/");
    EXPECT_NE(g_served[2].im_Flags & IPC_FLAG_NEWWINDOW, 0u);
    for (int fd : clients) {
        EXPECT_EQ(read_answer(fd), IPC_REPLY_SERVED);
        close(fd);
    }
}

TEST_F(IpcPortTest, MalformedAndLeftOverMessagesAreRefusedUnserved)
{
    ASSERT_TRUE(Ipc_Open());
    std::string path;
    ASSERT_TRUE(Ipc_SocketPath(&path));
    // The lengths are given because the strings contain zero bytes, at which a plain literal would
    // end. The third announces 0x10, that is 16 bytes, after its 12-byte header, but 21 - 12
    // leaves only 9.
    const std::string bad[] = {
        std::string("XXXX\0\0\0\0\0\0\0\0", 12),                      // wrong magic
        std::string("TIPC\0\0\0\0\xff\xff\xff\xff", 12),              // longer than allowed
        std::string("TIPC\0\0\0\0\0\0\0\x10http://sh", 21),           // shorter than it says
    };
    for (const std::string &bytes : bad) {
        int fd = connect_raw(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(send(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
        // Closes just the sending direction: the server then meets the end of the stream instead
        // of waiting for more bytes, and the reply can still come back.
        shutdown(fd, SHUT_WR);
        Ipc_Serve();
        EXPECT_EQ(read_answer(fd), IPC_REPLY_REFUSED);
        close(fd);
    }
    EXPECT_TRUE(g_served.empty());

    // Still waiting at shut-down: answered, never acted on.
    int fd = connect_raw(path);
    std::string bytes = Ipc_EncodeMessage(reinterpret_cast<CONST_STRPTR>("http://late/"), 0);
    ASSERT_EQ(send(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    // Ipc_Serve has not run since the send, so the refusal read below must come from closing the
    // port.
    Ipc_Close();
    EXPECT_EQ(read_answer(fd), IPC_REPLY_REFUSED);
    close(fd);
    EXPECT_TRUE(g_served.empty());
}

// The port of a running instance is left alone; a stale socket without an
// owner is replaced.
TEST_F(IpcPortTest, RunningInstanceKeepsItsPortAndStaleSocketsAreReplaced)
{
    std::string path;
    ASSERT_TRUE(Ipc_SocketPath(&path));
    // Two pipes keep the processes in step: the child reports on ready once its Ipc_Open has run,
    // then holds the port until a byte arrives on done.
    int done[2];
    int ready[2];
    ASSERT_EQ(pipe(done), 0);
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char byte = Ipc_Open() ? 'y' : 'n';
        (void)write(ready[1], &byte, 1);
        (void)read(done[0], &byte, 1);
        Ipc_Close();
        // Ends the child here, so it neither returns into the test runner nor flushes output
        // buffers copied from the parent.
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    EXPECT_FALSE(Ipc_Open());
    struct stat before;
    // The refused Ipc_Open must not have removed the socket of the running child.
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    (void)write(done[1], "x", 1);
    int status = 0;
    // The child closes its port before it exits. Waiting for that frees the path, since the bind
    // below fails while the name exists.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    for (int fd : {done[0], done[1], ready[0], ready[1]})
        close(fd);

    // A socket file nobody listens on (a program that died).
    int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // bind creates the socket file and closing the descriptor leaves it behind. As listen was
    // never called, a connection attempt is refused.
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    close(stale);
    ASSERT_TRUE(Ipc_Open());
    // This process owns the port and cannot serve it while it is inside Ipc_Send, so a port is
    // found but no reply comes: FAILED, not NOPORT.
    EXPECT_EQ(Ipc_Send(reinterpret_cast<CONST_STRPTR>("http://x/"), 0, 0), IPC_SEND_FAILED);  // no answer: nobody serves
}

TEST_F(IpcPortTest, SendReportsNoPortWhenNothingListens)
{
    EXPECT_EQ(Ipc_Send(reinterpret_cast<CONST_STRPTR>("http://x/"), 0, 1000), IPC_SEND_NOPORT);
}

TEST_F(IpcPortTest, PeerOfOurOwnUserIsAllowed)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(Ipc_PeerAllowed(pair[0]));
    close(pair[0]);
    close(pair[1]);
    // A descriptor whose peer cannot be looked up counts as refused.
    EXPECT_FALSE(Ipc_PeerAllowed(-1));
}

// A peer of another user: a child that became "nobody" makes a socket pair
// (its ends carry the child's user id) and hands one end over; the check
// refuses it. The same child cannot even reach the port's socket.
TEST_F(IpcPortTest, PeerOfAnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run a child under another user id";
    ASSERT_TRUE(Ipc_Open());
    int channel[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, channel), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(channel[0]);
        // The group goes first, because a process that has given up root may no longer change its
        // group. Each failing step has its own exit code, which the parent's status check then
        // shows.
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
            _exit(3);
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
            _exit(4);
        char byte = 'x';
        // The descriptor travels as control data, which a stream socket delivers only along with
        // at least one ordinary byte.
        iovec io{&byte, 1};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr *header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &pair[0], sizeof(int));
        if (sendmsg(channel[1], &message, 0) != 1)
            _exit(5);
        // The drawer of mode 0700 keeps this user away from the port.
        _exit(Ipc_Send(reinterpret_cast<CONST_STRPTR>("http://intruder/"), 0, 2000) == IPC_SEND_NOPORT ? 0 : 6);
    }
    // Leaves the child with the only copy of this end, so recvmsg returns 0 instead of blocking if
    // the child exits without sending.
    close(channel[1]);
    char byte = 0;
    iovec io{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ASSERT_EQ(recvmsg(channel[0], &message, 0), 1);
    cmsghdr *header = CMSG_FIRSTHDR(&message);
    ASSERT_NE(header, nullptr);
    // recvmsg installs a new descriptor in this process, which has to be closed here apart from
    // the child's own.
    int foreign = -1;
    std::memcpy(&foreign, CMSG_DATA(header), sizeof(int));
    EXPECT_FALSE(Ipc_PeerAllowed(foreign));
    close(foreign);
    close(channel[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    Ipc_Serve();
    EXPECT_TRUE(g_served.empty());
}

TEST_F(IpcPortTest, TheIpcsendToolDeliversAURLWithTheNewWindowFlag)
{
    ASSERT_TRUE(Ipc_Open());
    std::string tool = std::string(TREVANE_BINARY_DIR) + "/ipcsend";
    ASSERT_EQ(access(tool.c_str(), X_OK), 0) << "build the ipcsend target: " << tool;
    // No shell is involved, so the blank stays inside one argument and must arrive unchanged.
    const char *argv[] = {tool.c_str(), "http://tool.example/a b", "NEWWINDOW", nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, tool.c_str(), nullptr, nullptr, const_cast<char **>(argv), environ), 0);
    // The tool connects at a moment unknown here, so a single Ipc_Serve could come too early.
    // Serving comes before waitpid because the tool's answer has to come from this process.
    serve_until(1);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_EQ(g_served.size(), 1u);
    EXPECT_EQ(g_served[0].im_URL, "http://tool.example/a b");
    EXPECT_NE(g_served[0].im_Flags & IPC_FLAG_NEWWINDOW, 0u);
}

}  // namespace
