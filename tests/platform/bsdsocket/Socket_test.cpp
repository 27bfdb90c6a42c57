// The socket calls over loopback: non-blocking connect with SO_ERROR,
// pending counts, urgent data, receive time-outs, errors and their texts.

#include "platform/bsdsocket/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include "platform/bsdsocket/BsdSocket.h"
#include "platform/library/Library.h"
#include "tests/platform/bsdsocket/SocketTestSupport.h"

using sockettest::Listener;
using sockettest::Pair;

namespace {

// Runs the socket calls against real loopback peers and checks the return value together with the
// error number or option they leave behind. Listener supplies a port picked by the system and Pair
// a connected client and server, both closing their descriptors at the end of a test. Tests that
// close such a descriptor themselves set the field to -1 first or right after, before the
// destructor runs. Connects are followed in a fixed order: make the socket non-blocking, connect,
// wait until it is writable, then read SO_ERROR for the outcome. The later tests cover error
// numbers per thread, address parsing and opening the library.
LONG so_error(LONG s)
{
    // The start value -1 cannot be mistaken for 0, which means no error. Reading SO_ERROR also
    // clears it, so a second call would not show the same failure.
    LONG error = -1;
    LONG length = sizeof error;
    EXPECT_EQ(bsdsocket::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length), 0);
    return error;
}

// Starts a non-blocking connect and waits until the socket is writable.
LONG connect_nonblocking(const Listener &to, UWORD port)
{
    LONG s = bsdsocket::socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_GE(s, 0);
    LONG on = 1;
    // This has to come before connect, which would otherwise block until the outcome is known.
    EXPECT_EQ(IoctlSocket(s, FIONBIO, reinterpret_cast<char *>(&on)), 0);
    sockaddr_storage storage;
    LONG length = HostLookup_ToSockaddr(to.address, port, &storage);
    LONG rc = bsdsocket::connect(s, reinterpret_cast<sockaddr *>(&storage), length);
    if (rc != 0) {
        // Loopback may refuse at once; anything else must be in progress.
        EXPECT_TRUE(Errno() == EINPROGRESS || Errno() == ECONNREFUSED) << Errno();
    }
    bsdsocket::fd_set writable;
    FD_ZERO(&writable);
    FD_SET(s, &writable);
    timeval limit = sockettest::seconds(10);
    // A refused connect makes the socket writable just as a completed one does, so the count is 1
    // in both cases and SO_ERROR has to tell them apart.
    EXPECT_EQ(WaitSelect(s + 1, nullptr, &writable, nullptr, &limit, nullptr), 1);
    EXPECT_TRUE(FD_ISSET(s, &writable));
    // The caller owns the socket and has to close it.
    return s;
}

}  // namespace

TEST(Socket, NonBlockingConnectReportsInProgressThenNoError)
{
    Listener listener;
    ASSERT_GE(listener.fd, 0);
    LONG s = bsdsocket::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    LONG on = 1;
    ASSERT_EQ(IoctlSocket(s, FIONBIO, reinterpret_cast<char *>(&on)), 0);
    EXPECT_TRUE(fcntl(s, F_GETFL) & O_NONBLOCK);
    sockaddr_storage storage;
    LONG length = listener.target(storage);
    // Clears any older number, so EINPROGRESS below can come from this connect alone.
    SetErrno(0);
    LONG rc = bsdsocket::connect(s, reinterpret_cast<sockaddr *>(&storage), length);
    // Loopback may also complete the connect at once and return 0, in which case there is no error
    // number to check.
    if (rc != 0) {
        EXPECT_EQ(Errno(), EINPROGRESS);
    }

    bsdsocket::fd_set writable;
    FD_ZERO(&writable);
    FD_SET(s, &writable);
    timeval limit = sockettest::seconds(10);
    ASSERT_EQ(WaitSelect(s + 1, nullptr, &writable, nullptr, &limit, nullptr), 1);
    EXPECT_TRUE(FD_ISSET(s, &writable));
    // Writable says that the attempt has ended; the 0 here says that it succeeded.
    EXPECT_EQ(so_error(s), 0);

    // FIONBIO reads its switch through the pointer, and 0 makes the socket blocking again. The
    // flag is checked with fcntl on the same number.
    LONG off = 0;
    ASSERT_EQ(IoctlSocket(s, FIONBIO, reinterpret_cast<char *>(&off)), 0);
    EXPECT_FALSE(fcntl(s, F_GETFL) & O_NONBLOCK);
    EXPECT_EQ(CloseSocket(s), 0);
}

TEST(Socket, RefusedConnectShowsInSoErrorWithItsText)
{
    UWORD closed_port;
    Listener probe;
    {
        ASSERT_GE(probe.fd, 0);
        closed_port = probe.port;
    }
    // Nobody listens on the port once the probe is closed.
    CloseSocket(probe.fd);
    // The number is free again and the next socket may get it, so the destructor must not close it
    // a second time.
    probe.fd = -1;
    // The probe still holds its loopback address after its socket is closed, and that is what the
    // helper connects to.
    LONG s = connect_nonblocking(probe, closed_port);
    EXPECT_EQ(so_error(s), ECONNREFUSED);
    EXPECT_STREQ(Socket_ErrorText(ECONNREFUSED), "Connection refused");

    // ti_Data works both ways: it carries the error number in and is overwritten with a pointer to
    // the text.
    TagItem query[] = {{SBTQ_ERRNOTEXT, ECONNREFUSED}, {TAG_DONE, 0}};
    EXPECT_EQ(SocketBaseTags(query), 0);
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(query[0].ti_Data), "Connection refused");
    CloseSocket(s);
}

TEST(Socket, ErrorTextsAndTagQueries)
{
    EXPECT_STREQ(Socket_ErrorText(0), "");
    EXPECT_STREQ(Socket_ErrorText(EPIPE), "Broken pipe");
    // Numbers above the known range and below zero both get the fallback text, not a null pointer.
    EXPECT_STREQ(Socket_ErrorText(100000), "Unknown error");
    EXPECT_STREQ(Socket_ErrorText(-3), "Unknown error");

    SetErrno(ETIMEDOUT);
    // TAG_IGNORE is passed over without ending the list, so the entry at index 2 is still
    // answered.
    TagItem query[] = {{SBTQ_ERRNO, 0}, {TAG_IGNORE, 0}, {SBTQ_ERRNOTEXT, ECONNRESET}, {TAG_DONE, 0}};
    EXPECT_EQ(SocketBaseTags(query), 0);
    EXPECT_EQ(query[0].ti_Data, static_cast<IPTR>(ETIMEDOUT));
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(query[2].ti_Data), "Connection reset by peer");

    TagItem unknown[] = {{SBTQ_ERRNO, 0}, {TAG_USER | 0x1234, 7}, {SBTQ_ERRNOTEXT, EPIPE}, {TAG_DONE, 0}};
    // The result is the position of the refused tag counted from 1: index 1 gives 2. That leaves 0
    // free to mean success.
    EXPECT_EQ(SocketBaseTags(unknown), 2);
    EXPECT_EQ(unknown[1].ti_Data, 7u);
    EXPECT_EQ(unknown[2].ti_Data, static_cast<IPTR>(EPIPE));  // after the unknown tag: left alone
    EXPECT_EQ(SocketBaseTags(nullptr), 0);
}

TEST(Socket, FionreadCountsPendingBytes)
{
    Listener listener;
    Pair pair(listener);
    ASSERT_TRUE(pair.ok());
    LONG pending = -1;
    ASSERT_EQ(IoctlSocket(pair.server, FIONREAD, reinterpret_cast<char *>(&pending)), 0);
    EXPECT_EQ(pending, 0);

    ASSERT_EQ(bsdsocket::send(pair.client, "hello", 5, 0), 5);
    bsdsocket::fd_set readable;
    FD_ZERO(&readable);
    FD_SET(pair.server, &readable);
    timeval limit = sockettest::seconds(10);
    // A finished send does not prove arrival at the other end, so the count is read after the
    // socket has become readable.
    ASSERT_EQ(WaitSelect(pair.server + 1, &readable, nullptr, nullptr, &limit, nullptr), 1);
    ASSERT_EQ(IoctlSocket(pair.server, FIONREAD, reinterpret_cast<char *>(&pending)), 0);
    EXPECT_EQ(pending, 5);
    char buffer[16];
    // Taking 3 of the 5 bytes must leave a count of 2.
    EXPECT_EQ(bsdsocket::recv(pair.server, buffer, 3, 0), 3);
    ASSERT_EQ(IoctlSocket(pair.server, FIONREAD, reinterpret_cast<char *>(&pending)), 0);
    EXPECT_EQ(pending, 2);
}

TEST(Socket, UrgentByteArrivesAsExceptionAndReadsWithMsgOob)
{
    Listener listener;
    Pair pair(listener);
    ASSERT_TRUE(pair.ok());
    // Ordinary bytes go first, so the test can show that the urgent byte does not end up among
    // them.
    ASSERT_EQ(bsdsocket::send(pair.client, "ABOR\r\n", 6, 0), 6);
    ASSERT_EQ(bsdsocket::send(pair.client, "!", 1, MSG_OOB), 1);

    bsdsocket::fd_set urgent;
    FD_ZERO(&urgent);
    FD_SET(pair.server, &urgent);
    timeval limit = sockettest::seconds(10);
    // The descriptor is in the third set alone, so a result of 1 means urgent data and not plain
    // readability.
    ASSERT_EQ(WaitSelect(pair.server + 1, nullptr, nullptr, &urgent, &limit, nullptr), 1);
    EXPECT_TRUE(FD_ISSET(pair.server, &urgent));
    char byte = 0;
    ASSERT_EQ(bsdsocket::recv(pair.server, &byte, 1, MSG_OOB), 1);
    EXPECT_EQ(byte, '!');
    char line[16] = {};
    // The buffer has room for 16 bytes, yet 6 come back, because the urgent byte is kept out of
    // the normal stream.
    EXPECT_EQ(bsdsocket::recv(pair.server, line, sizeof line, 0), 6);
    EXPECT_STREQ(line, "ABOR\r\n");
}

TEST(Socket, ReceiveTimeoutEndsABlockingRead)
{
    Listener listener;
    Pair pair(listener);
    ASSERT_TRUE(pair.ok());
    // 100000 microseconds are 0.1 s. The server end sends nothing, so the limit is what ends the
    // read.
    timeval limit = {0, 100000};
    ASSERT_EQ(bsdsocket::setsockopt(pair.client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit), 0);
    char buffer[8];
    EXPECT_EQ(bsdsocket::recv(pair.client, buffer, sizeof buffer, 0), -1);
    EXPECT_TRUE(Errno() == EAGAIN || Errno() == EWOULDBLOCK) << Errno();
}

TEST(Socket, PeerCloseGivesEndThenBrokenPipeWithoutSignal)
{
    Listener listener;
    Pair pair(listener);
    ASSERT_TRUE(pair.ok());
    CloseSocket(pair.server);
    // Keeps the destructor of Pair from closing the same number again.
    pair.server = -1;
    char buffer[8];
    EXPECT_EQ(bsdsocket::recv(pair.client, buffer, sizeof buffer, 0), 0);
    // The first send may still be taken; a later one must fail with EPIPE
    // (or a reset) and must not kill the process with SIGPIPE.
    LONG rc = 0;
    // The peer's reset may take a few sends to show, so the loop goes on until the first failure,
    // at most 20 times.
    for (int i = 0; i < 20 && rc >= 0; ++i) rc = bsdsocket::send(pair.client, "x", 1, 0);
    EXPECT_EQ(rc, -1);
    EXPECT_TRUE(Errno() == EPIPE || Errno() == ECONNRESET) << Errno();
}

TEST(Socket, SocketsAreCloseOnExec)
{
    Listener listener;
    Pair pair(listener);
    ASSERT_TRUE(pair.ok());
    // Without this flag a program started by exec would inherit the descriptors and could hold a
    // connection open.
    for (LONG fd : {listener.fd, pair.client, pair.server}) EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC) << fd;
}

TEST(Socket, FailuresSetErrnoOfTheCallingThreadOnly)
{
    SetErrno(0);
    char buffer[4];
    EXPECT_EQ(bsdsocket::recv(-1, buffer, sizeof buffer, 0), -1);
    EXPECT_EQ(Errno(), EBADF);
    LONG other = -1;
    // A new thread starts with its own number at 0, while this one holds EBADF. The join makes it
    // valid to read other afterwards.
    std::thread([&other] { other = Errno(); }).join();
    EXPECT_EQ(other, 0);
    EXPECT_EQ(Errno(), EBADF);

    // A successful call leaves the number alone.
    LONG s = bsdsocket::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    EXPECT_EQ(Errno(), EBADF);
    LONG pending = 0;
    // A request the call does not support must fail with EINVAL, replacing the older EBADF.
    EXPECT_EQ(IoctlSocket(s, 0x7fff, reinterpret_cast<char *>(&pending)), -1);
    EXPECT_EQ(Errno(), EINVAL);
    // This socket was never connected, which would also make a send fail, so EINVAL shows that the
    // negative length is what gets reported.
    EXPECT_EQ(bsdsocket::send(s, "x", -1, 0), -1);
    EXPECT_EQ(Errno(), EINVAL);
    EXPECT_EQ(CloseSocket(s), 0);
    // Nothing opens a descriptor between the two calls, so the second close meets a free number.
    EXPECT_EQ(CloseSocket(s), -1);
    EXPECT_EQ(Errno(), EBADF);
}

TEST(Socket, InetAddrTakesDottedForms)
{
    // The last part fills all bytes that remain: in "192.168.257" 257 is 0x0101, which gives
    // 192.168.1.1. A part may be hexadecimal, but 256 in a one-byte place or a fifth part is
    // refused.
    struct Case {
        const char *text;
        ULONG hostOrder;
    } cases[] = {
        {"127.0.0.1", 0x7f000001u}, {"10.1", 0x0a000001u},        {"192.168.257", 0xc0a80101u},
        {"0x7f.1", 0x7f000001u},    {"0.0.0.0", 0u},              {"256.1.1.1", INADDR_NONE},
        {"host", INADDR_NONE},      {"1.2.3.4.5", INADDR_NONE},   {"", INADDR_NONE},
    };
    for (const Case &c : cases) {
        ULONG got = bsdsocket::inet_addr(c.text);
        EXPECT_EQ(got, c.hostOrder == INADDR_NONE ? INADDR_NONE : htonl(c.hostOrder)) << c.text;
    }
    EXPECT_EQ(bsdsocket::inet_addr(nullptr), INADDR_NONE);
}

TEST(Socket, LibraryOpensByNameAtVersionThree)
{
    ASSERT_TRUE(BsdSocket_Install());
    // Installing again must succeed too, so callers need not keep track of it.
    EXPECT_TRUE(BsdSocket_Install());
    Library *base = OpenLibrary("bsdsocket.library", 3);
    ASSERT_NE(base, nullptr);
    // Both opens share one base, and each is paired with its own CloseLibrary.
    Library *second = OpenLibrary("bsdsocket.library", 3);
    EXPECT_EQ(second, base);
    CloseLibrary(second);
    CloseLibrary(base);
    EXPECT_EQ(OpenLibrary("bsdsocket.library", 99), nullptr);
}
