// The network server's memory cache limit and flush, and its keep-alive
// pool over loopback links.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <atomic>
#include <thread>

#include "fixtures/net/TransferOwner.h"
#include "net/ConnConnect.h"
#include "net/Dns.h"
#include "net/DnsServer.h"
#include "platform/exec/MemHandler.h"

using namespace transfer_test;

namespace {

// Drives the network server through whole transfers and, with the server stopped, calls its
// keep-alive pool directly. The fixture gives a test its own temporary directory, whose files are
// fetched by file URL; the link fixture below it puts a small protocol machine and a failing host
// lookup in place of the real ones. Owners record the events they are sent, and a test pumps until
// a condition on those records or on the connection count holds. Settings and protocol machines
// are changed between a stop and a start of the server, and such tests start it again before they
// end.
class NetServerTest : public TransferTest {
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        // A writable array, since mkdtemp puts the chosen name over the X characters in place.
        char pattern[] = "/tmp/netserver-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    // The base fixture ends its part first, and then the files that the transfers read are
    // removed: the reverse of SetUp.
    void TearDown() override
    {
        TransferTest::TearDown();
        std::filesystem::remove_all(dir_);
    }
    std::string File(const std::string &name, size_t size)
    {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << std::string(size, 'm');
        return "file://" + dir_ + "/" + name;
    }
    std::string dir_;
};

// The limit is 8 * 1024 = 8192 bytes. One buffer of 5001 bytes fits, two take 10002 and do not, so
// each newly finished entry pushes out the one before it.
TEST_F(NetServerTest, TheMemoryCacheLimitFreesIdleEntriesOldestFirst)
{
    ASSERT_TRUE(Prefs_SetInt(PREF_CACHE_MEMSIZE, 8));  // KB
    std::string urls[3] = {File("1", 5000), File("2", 5000), File("3", 5000)};
    // One transfer is finished before the next is opened, which fixes the age order of the
    // entries: 1, 2, 3.
    for (const std::string &url : urls) {
        Owner &owner = NewOwner();
        Open(owner, url);
        ASSERT_TRUE(Pump([&] { return owner.done(); }));
    }
    // Two 5001-byte buffers do not fit in 8 KB: only the newest is kept.
    ASSERT_TRUE(Pump([] { return NetServer_ConnectionCount() == 1; }));
    // This owner gives no decision, so the request stays open and holds its entry while the
    // connections are counted.
    Owner &again = NewOwner(Answer::Wait);
    NetRequest *cached = Open(again, urls[2]);
    ASSERT_TRUE(Pump([&] { return !again.events.empty(); }));
    EXPECT_EQ(NetServer_ConnectionCount(), 1u);  // joined the kept entry
    // A URL whose entry was freed needs a new connection, so the count goes from 1 to 2; had the
    // first entry survived, the request would have joined it as the one above did.
    Owner &oldest = NewOwner(Answer::Wait);
    NetRequest *fresh = Open(oldest, urls[0]);
    ASSERT_TRUE(Pump([&] { return !oldest.events.empty(); }));
    EXPECT_EQ(NetServer_ConnectionCount(), 2u);  // the first one was gone
    // Requests of waiting owners do not finish by themselves; both are closed here so that the
    // connections can drain.
    NetRequest_Close(cached);
    NetRequest_Close(fresh);
    EXPECT_TRUE(DrainConnections());
}

// Sets up two entries, one finished with no request left and one held by a waiting owner. The
// first flush frees the former and returns true; the second finds nothing it may free and returns
// false.
TEST_F(NetServerTest, FlushFreesFinishedEntriesWithoutRequestsOnly)
{
    std::string url = File("f", 100);
    Owner &done = NewOwner();
    Open(done, url);
    ASSERT_TRUE(Pump([&] { return done.done(); }));
    Owner &waiting = NewOwner(Answer::Wait);
    NetRequest *held = Open(waiting, File("g", 100));
    ASSERT_TRUE(Pump([&] { return !waiting.events.empty(); }));
    Settle(50);
    EXPECT_TRUE(MemCache_Flush());
    EXPECT_FALSE(MemCache_Flush());
    EXPECT_EQ(NetServer_ConnectionCount(), 1u);  // the one with a request stays
    NetRequest_Close(held);
    EXPECT_TRUE(DrainConnections());
}

TEST_F(NetServerTest, TheLowMemoryHandlerFreesIdleEntriesWhenTheLockIsFree)
{
    std::string url = File("low", 3000);
    Owner &owner = NewOwner();
    Open(owner, url);
    ASSERT_TRUE(Pump([&] { return owner.done(); }));
    Settle(50);
    ASSERT_EQ(NetServer_ConnectionCount(), 1u);  // kept as the memory cache
    // The handler is added after the entry has become idle, so the first run has something to
    // free. The checks that follow are EXPECTs, which do not leave the test, so the handler is
    // removed even if one of them fails.
    ASSERT_TRUE(MemCache_AddLowMemHandler());
    EXPECT_EQ(Exec_RunMemHandlers(4096, 0), 1);  // it freed something
    EXPECT_EQ(NetServer_ConnectionCount(), 0u);
    EXPECT_EQ(Exec_RunMemHandlers(4096, 0), 0);  // nothing left to free
    MemCache_RemLowMemHandler();
}

// Both ends of one loopback TCP link, owned by whoever called make_link. A server end of 0 or more
// proves the client end too, since accept is reached only after connect has succeeded.
struct Link {
    int client = -1, server = -1;
};

// Binds to port 0, so that the kernel picks a free port, and reads the port back with getsockname
// for the connect. On failure the server end stays -1, which the callers check.
Link make_link()
{
    Link link;
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        close(listener);
        return link;
    }
    link.client = socket(AF_INET, SOCK_STREAM, 0);
    // One thread can do both halves: the kernel completes the handshake into the listen queue, so
    // connect returns before accept is called.
    if (connect(link.client, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        link.server = accept(listener, nullptr, nullptr);
    // The listener was needed for the handshake only; closing it leaves the accepted link
    // standing.
    close(listener);
    return link;
}

// F_GETFD fails on a closed descriptor and changes nothing on an open one. The answer concerns the
// number, so it holds only while nothing else has opened a descriptor under that number.
bool is_open(int fd)
{
    return fcntl(fd, F_GETFD) != -1;
}

TEST_F(NetServerTest, KeepAlivePoolTakesOnlyMatchingLinksAndClosesTheOldestFirst)
{
    NetServer_Stop();  // the pool is the server task's; nothing else runs now
    Link a = make_link(), b = make_link();
    ASSERT_GE(a.server, 0);
    ASSERT_GE(b.server, 0);
    NetConnection conn;
    // The connection object just carries the socket into the pool. Parking moves ownership: the
    // field becomes -1 while the descriptor itself stays open.
    conn.nc_ControlSocket = a.client;
    NetServer_AddOpenSockets(2);  // counted as the connect would count them
    KeepAlive_Park(&conn, 0x7f000001, "localhost", 80, PROTO_HTTP, nullptr);
    EXPECT_EQ(conn.nc_ControlSocket, -1);
    EXPECT_TRUE(is_open(a.client));

    // Each row differs from the parked link in a single field: address, host, port or protocol.
    // The second one shows that the host name is compared with its case.
    struct Miss {
        ULONG address;
        const char *host;
        LONG port, protocol;
    } misses[] = {{0x7f000002, "localhost", 80, PROTO_HTTP},
                  {0x7f000001, "LOCALHOST", 80, PROTO_HTTP},
                  {0x7f000001, "localhost", 81, PROTO_HTTP},
                  {0x7f000001, "localhost", 80, PROTO_FTP}};
    for (const Miss &m : misses)
        EXPECT_EQ(KeepAlive_Take(m.address, m.host, m.port, m.protocol, nullptr), -1) << m.host << m.port;
    // The misses above must not have used up the link, so the exact key still gets it. The take
    // hands the descriptor back to the caller and empties the place, hence -1 on the next try.
    EXPECT_EQ(KeepAlive_Take(0x7f000001, "localhost", 80, PROTO_HTTP, nullptr), a.client);
    EXPECT_EQ(KeepAlive_Take(0x7f000001, "localhost", 80, PROTO_HTTP, nullptr), -1);  // taken once

    // The same link goes back into the pool, now as the older of two. The socket count stays at 2,
    // as nothing has been closed yet.
    conn.nc_ControlSocket = a.client;
    KeepAlive_Park(&conn, 0x7f000001, "localhost", 80, PROTO_HTTP, nullptr);
    // With times kept in whole seconds, two links parked within one second could look equally old;
    // 1100 ms puts at least one second between them.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // park times are in seconds
    conn.nc_ControlSocket = b.client;
    std::string directory;
    // An FTP link is parked together with its current directory, which the take below returns
    // through its last argument.
    KeepAlive_Park(&conn, 0x7f000001, "ftp.local", 21, PROTO_FTP, "/pub");
    // Closes the link parked first and lowers the socket count from 2 to 1. The other one must
    // stay open and can still be taken.
    EXPECT_TRUE(KeepAlive_CloseOldest());
    EXPECT_FALSE(is_open(a.client));
    EXPECT_TRUE(is_open(b.client));
    EXPECT_EQ(KeepAlive_Take(0x7f000001, "ftp.local", 21, PROTO_FTP, &directory), b.client);
    EXPECT_EQ(directory, "/pub");
    // A taken link belongs to the caller, so the test closes it and corrects the count itself,
    // from 1 to 0.
    close(b.client);
    NetServer_AddOpenSockets(-1);
    // An empty pool has nothing to close, which is reported as false.
    EXPECT_FALSE(KeepAlive_CloseOldest());
    EXPECT_EQ(NetServer_OpenSockets(), 0);
    close(a.server);
    close(b.server);
    ASSERT_TRUE(NetServer_Start());
}

TEST_F(NetServerTest, AParkedLinkThatItsServerClosesIsReleased)
{
    NetServer_Stop();
    Link link = make_link();
    ASSERT_GE(link.server, 0);
    NetConnection conn;
    conn.nc_ControlSocket = link.client;
    // Parked while the server is stopped, because the pool is used by the server task once that
    // runs. The started server then finds the link already in its pool.
    KeepAlive_Park(&conn, 0x7f000001, "localhost", 80, PROTO_HTTP, nullptr);
    ASSERT_TRUE(NetServer_Start());
    // The end of the peer makes the parked socket readable with nothing to read. The server has to
    // notice this without any transfer asking for the link.
    close(link.server);
    // Looks every 10 ms and stops as soon as the descriptor is closed; 15 seconds is the longest
    // wait. The check after the loop tells success from a deadline that ran out.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (is_open(link.client) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(is_open(link.client));
}

// A protocol machine of the test: the header is known at once; the data
// phase reads until the peer closes the link.
void test_machine(NetConnection *conn)
{
    // The first call reads nothing: it names the type and moves on to the decision, so the owner
    // can be asked before a byte has arrived.
    if (conn->nc_State == CONN_PROTOCOL) {
        conn->nc_MimeType = "text/plain";
        conn->nc_State = CONN_DECIDE;
        return;
    }
    // The first call of the data phase only registers for reading and returns; the bytes are
    // fetched in a later call, once the ready bit is set.
    if (!(conn->nc_Interest & CONN_CONTROL_READ)) {
        conn->nc_Interest = CONN_CONTROL_READ;
        return;
    }
    if (!(conn->nc_Ready & CONN_CONTROL_READ))
        return;
    // The bit is cleared before the read, so a later call without fresh readiness returns above
    // instead of reading from a link that has no data.
    conn->nc_Ready &= ~CONN_CONTROL_READ;
    char buffer[2048];
    LONG got = Conn_Recv(conn, buffer, sizeof buffer);
    if (got > 0) {
        Conn_Write(conn, buffer, got);
        conn->nc_ReportNow = true;
        return;
    }
    // Reached at the end of the stream (0) and on an error (negative). Both close the link, but
    // only the orderly end counts as a complete document.
    Conn_CloseSockets(conn);
    conn->nc_State = got == 0 ? CONN_DONE : CONN_FAILED;
}

// Answers each lookup it is given with "not found", so results do not depend on the resolver of
// the machine. The tests expect localhost to be reached even with this function in place.
LONG no_such_host(CONST_STRPTR, HostLookupResult &)
{
    return HOSTLOOKUP_NOT_FOUND;
}

// For tests over real loopback sockets: http transfers run test_machine instead of the real
// protocol, so a peer needs no HTTP.
class NetServerLinkTest : public NetServerTest {
protected:
    void SetUp() override
    {
        NetServerTest::SetUp();
        ASSERT_TRUE(Dns_Init());
        Dns_SetLookupFunction(no_such_host);
        // The server is stopped before its machine is exchanged, so no running transfer can meet
        // the change halfway.
        NetServer_Stop();
        NetServer_SetProtocolMachine(PROTO_HTTP, test_machine);
        ASSERT_TRUE(NetServer_Start());
    }
    void TearDown() override
    {
        // The base fixture is torn down first, while machine and lookup are still in place; then
        // these are undone in the reverse order of SetUp.
        NetServerTest::TearDown();
        NetServer_SetProtocolMachine(PROTO_HTTP, nullptr);
        Dns_SetLookupFunction(nullptr);
        Dns_Cleanup();
    }
};

TEST_F(NetServerLinkTest, AHostIsLookedUpConnectedAndReadToTheEnd)
{
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
    int port = ntohs(address.sin_port);
    // The peer sends its text and closes. The close matters: test_machine takes the end of the
    // stream as the end of the document.
    std::thread peer([listener] {
        int link = accept(listener, nullptr, nullptr);
        if (link >= 0) {
            // The array holds 20 bytes with its final zero; sizeof reply - 1 sends the 19 of the
            // text.
            const char reply[] = "hello from the peer";
            (void)!write(link, reply, sizeof reply - 1);
            close(link);
        }
    });
    Owner &owner = NewOwner();
    Open(owner, "http://localhost:" + std::to_string(port) + "/x");
    // The result is kept instead of asserted at once: an ASSERT that left the test here would
    // destroy a thread not yet joined, and that terminates the program.
    bool done = Pump([&] { return owner.done(); });
    peer.join();
    close(listener);
    ASSERT_TRUE(done);
    EXPECT_EQ(owner.doneState, 1);
    EXPECT_EQ(owner.sequence(), "A P D");
    EXPECT_EQ(owner.data, "hello from the peer");
    EXPECT_TRUE(DrainConnections());
}

TEST_F(NetServerLinkTest, UnknownHostsAndRefusedLinksFailWithTheirTexts)
{
    Owner &unknown = NewOwner();
    // The top-level name "invalid" is reserved and never resolves, and no_such_host refuses it as
    // well.
    Open(unknown, "http://no-such-host.invalid/");
    ASSERT_TRUE(Pump([&] { return unknown.done(); }));
    EXPECT_EQ(unknown.doneState, -1);
    EXPECT_EQ(unknown.errorText, "Unable to find host name \"no-such-host.invalid\".");

    // A port that nothing listens on: take one and close it again.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length), 0);
    // The port was bound but never listened on. Once it is closed again, a connect to its number
    // is refused straight away.
    close(probe);
    Owner &refused = NewOwner();
    Open(refused, "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/");
    ASSERT_TRUE(Pump([&] { return refused.done(); }));
    EXPECT_EQ(refused.doneState, -1);
    // 111 is ECONNREFUSED on Linux. Searching backwards from position 0 can match at the start
    // only, so this compares the prefix and leaves the system's wording after the number open.
    EXPECT_EQ(refused.errorText.rfind("Unable to connect (111, ", 0), 0u) << refused.errorText;
    EXPECT_TRUE(DrainConnections());
}

// A peer that accepts one link and says nothing until the link is closed.
struct SilentPeer {
    int listener = -1;
    int port = 0;
    std::thread thread;
    // On any failure the port stays 0 and no thread is started; tests check the port before they
    // use the peer.
    SilentPeer()
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(listener, 4) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
        thread = std::thread([this] {
            int link = accept(listener, nullptr, nullptr);
            if (link < 0)
                return;
            char byte;
            // Bytes from the client are read and dropped. The loop ends when the client closes or
            // the link fails, so the thread lives as long as the transfer's link.
            while (read(link, &byte, 1) > 0) {
            }
            close(link);
        });
    }
    // The shutdown wakes a thread that still waits in accept, which the join would otherwise wait
    // on for ever. A thread that has a link ends when the client closes it, so the transfer must
    // be over before the peer is destroyed.
    ~SilentPeer()
    {
        shutdown(listener, SHUT_RDWR);
        if (thread.joinable())
            thread.join();
        close(listener);
    }
};

TEST_F(NetServerLinkTest, AnAbortInTheDataPhaseEndsTheTransferWithTheBanner)
{
    SilentPeer peer;
    ASSERT_GT(peer.port, 0);
    Owner &owner = NewOwner();
    NetRequest *request = Open(owner, "http://127.0.0.1:" + std::to_string(peer.port) + "/slow");
    // The peer sends nothing, so the first progress event is the sign that the data phase has
    // begun and the abort will fall into it.
    ASSERT_TRUE(Pump([&] { return owner.count(MM_Transfer_Progress) > 0; }));
    EXPECT_FALSE(owner.done());
    NetRequest_Abort(request);
    ASSERT_TRUE(Pump([&] { return owner.done(); }));
    EXPECT_EQ(owner.doneState, -1);
    // No byte came from the peer, so the owner's data is the banner alone. The transfer counts as
    // failed although data was delivered.
    EXPECT_EQ(owner.data, "></TABLE></TABLE></TABLE></TABLE><CENTER><HR><FONT SIZE=4><B>*** TRANSFER ABORTED ***");
    EXPECT_TRUE(DrainConnections());
}

TEST_F(NetServerLinkTest, TheOwnersReceiveTimeOutEndsASilentLink)
{
    SilentPeer peer;
    ASSERT_GT(peer.port, 0);
    Owner &owner = NewOwner();
    std::string url = "http://127.0.0.1:" + std::to_string(peer.port) + "/silent";
    // Calls the request function directly, where the other tests go through the fixture's Open, so
    // that the time-out can be given as an argument.
    ASSERT_NE(NetRequest_Open(url.c_str(), nullptr, owner.object, nullptr, nullptr, 1, 0), nullptr);
    ASSERT_TRUE(Pump([&] { return owner.done(); }, 20000));
    EXPECT_EQ(owner.doneState, -1);
    // 110 is ETIMEDOUT on Linux; again only the start of the text is compared.
    EXPECT_EQ(owner.errorText.rfind("Link broken (110, ", 0), 0u) << owner.errorText;
    EXPECT_TRUE(DrainConnections());
}

TEST_F(NetServerLinkTest, AtTheConnectionLimitASecondTransferWaitsForAFreePlace)
{
    NetServer_Stop();
    ASSERT_TRUE(Prefs_SetInt(PREF_NET_MAXCONNECTIONS, 1));
    ASSERT_TRUE(NetServer_Start());
    SilentPeer first, second;
    ASSERT_GT(first.port, 0);
    ASSERT_GT(second.port, 0);
    // A waiting owner keeps its transfer open, so the first one holds the only place until its
    // request is closed.
    Owner &a = NewOwner(Answer::Wait);
    Owner &b = NewOwner(Answer::Wait);
    NetRequest *ra = Open(a, "http://127.0.0.1:" + std::to_string(first.port) + "/");
    ASSERT_TRUE(Pump([&] { return !a.events.empty(); }));
    NetRequest *rb = Open(b, "http://127.0.0.1:" + std::to_string(second.port) + "/");
    // That nothing happens cannot be waited for as a condition, so a fixed time is given in which
    // a wrong start would show.
    Settle(300);
    EXPECT_TRUE(b.events.empty());  // still waiting for a place
    NetRequest_Close(ra);           // the first link closes: the second goes on
    ASSERT_TRUE(Pump([&] { return !b.events.empty(); }));
    NetRequest_Close(rb);
    EXPECT_TRUE(DrainConnections());
    // The limit is raised to 8 in the same order as it was lowered: stop, set, start.
    NetServer_Stop();
    ASSERT_TRUE(Prefs_SetInt(PREF_NET_MAXCONNECTIONS, 8));
    ASSERT_TRUE(NetServer_Start());
}

// Transfers that wait for a place go on in the order they came; one closed
// while it waits goes away unheard, one aborted while it waits fails at
// once, and neither holds up the others.
TEST_F(NetServerLinkTest, TransfersWaitingForAPlaceGoInTurnAndMayBeClosedOrAbortedMeanwhile)
{
    NetServer_Stop();
    ASSERT_TRUE(Prefs_SetInt(PREF_NET_MAXCONNECTIONS, 1));
    ASSERT_TRUE(NetServer_Start());
    SilentPeer peers[5];
    for (SilentPeer &peer : peers)
        ASSERT_GT(peer.port, 0);
    auto url = [&](int i) { return "http://127.0.0.1:" + std::to_string(peers[i].port) + "/"; };
    Owner *owners[5];
    NetRequest *requests[5];
    for (int i = 0; i < 5; i++) {
        owners[i] = &NewOwner(Answer::Wait);
        requests[i] = Open(*owners[i], url(i));
        // The first transfer must hold the place before the others are opened; these then queue in
        // the order 1, 2, 3, 4.
        if (i == 0) {
            ASSERT_TRUE(Pump([&] { return !owners[0]->events.empty(); }));
        }
    }
    Settle(200);
    // Waiting transfers count as connections too, so there are five although a single link is
    // allowed.
    EXPECT_EQ(NetServer_ConnectionCount(), 5u);
    for (int i = 1; i < 5; i++)
        EXPECT_TRUE(owners[i]->events.empty()) << i;  // all wait
    // The closed request takes its connection with it, while the aborted one keeps its own because
    // its owner has not decided. So the count falls from 5 to 4, not to 3.
    NetRequest_Close(requests[1]);
    NetRequest_Abort(requests[2]);
    // Answered at once, failed (Done follows its owner's decision).
    ASSERT_TRUE(Pump([&] { return !owners[2]->events.empty(); }));
    EXPECT_EQ(NetRequest_GetState(requests[2]), -1);
    ASSERT_TRUE(Pump([&] { return NetServer_ConnectionCount() == 4; }));
    EXPECT_TRUE(owners[1]->events.empty());
    EXPECT_TRUE(owners[3]->events.empty());  // the place is still taken
    // The first link goes: the oldest waiting one takes the place, then the next.
    NetRequest_Close(requests[0]);
    // Number 1 is gone and number 2 has failed, so 3 is the oldest still waiting. Number 4 has to
    // stay silent until 3 is closed in turn.
    ASSERT_TRUE(Pump([&] { return !owners[3]->events.empty(); }));
    Settle(200);
    EXPECT_TRUE(owners[4]->events.empty());
    NetRequest_Close(requests[3]);
    ASSERT_TRUE(Pump([&] { return !owners[4]->events.empty(); }));
    // The aborted request is still open and has to be closed like the others before the
    // connections can drain.
    NetRequest_Close(requests[2]);
    NetRequest_Close(requests[4]);
    EXPECT_TRUE(DrainConnections());
    NetServer_Stop();
    ASSERT_TRUE(Prefs_SetInt(PREF_NET_MAXCONNECTIONS, 8));
    ASSERT_TRUE(NetServer_Start());
}

// A machine that asks with one line and takes one line as the document,
// then parks the link for the next transfer to the same host.
void line_machine(NetConnection *conn)
{
    if (conn->nc_State == CONN_PROTOCOL) {
        Conn_Send(conn, "GET\n", -1);
        conn->nc_MimeType = "text/plain";
        conn->nc_State = CONN_DECIDE;
        return;
    }
    if (!(conn->nc_Interest & CONN_CONTROL_READ)) {
        conn->nc_Interest = CONN_CONTROL_READ;
        return;
    }
    if (!(conn->nc_Ready & CONN_CONTROL_READ))
        return;
    conn->nc_Ready &= ~CONN_CONTROL_READ;
    char buffer[256];
    LONG got = Conn_Recv(conn, buffer, sizeof buffer);
    // Unlike in test_machine, the end of the stream is a failure here: the document ends with a
    // newline, and a peer that closes earlier has cut it short.
    if (got <= 0) {
        Conn_CloseSockets(conn);
        conn->nc_State = CONN_FAILED;
        return;
    }
    Conn_Write(conn, buffer, got);
    // got is at least 1 here, so the index is valid. Without a newline at the end the state stays
    // as it is, and the next call goes on reading.
    if (buffer[got - 1] == '\n') {
        // Reading is no longer wanted, as parking takes the socket away from the connection. The
        // link is stored under address, host, port and protocol, the values a later transfer must
        // match to get it.
        conn->nc_Interest = 0;
        KeepAlive_Park(conn, HostLookup_ToIPv4(conn->nc_Host->dh_Addresses[0]), conn->nc_HostName.c_str(),
                       conn->nc_Port, conn->nc_Protocol, nullptr);
        conn->nc_State = CONN_DONE;
    }
}

TEST_F(NetServerLinkTest, AParkedLinkServesTheNextTransferToTheSameHost)
{
    NetServer_Stop();
    NetServer_SetProtocolMachine(PROTO_HTTP, line_machine);
    ASSERT_TRUE(NetServer_Start());
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
    // Written by the peer's thread and read by the test, hence atomic.
    std::atomic<int> accepted{0};
    std::thread peer([&] {
        for (;;) {
            int link = accept(listener, nullptr, nullptr);
            if (link < 0)
                return;
            accepted++;
            std::string line;
            char byte;
            // Counted anew for each link. A second transfer over a new link would read "answer 1"
            // again, so "answer 2" proves that the link was reused.
            int answers = 0;
            while (read(link, &byte, 1) == 1) {
                if (byte != '\n')
                    continue;
                std::string reply = "answer " + std::to_string(++answers) + "\n";
                (void)!write(link, reply.data(), reply.size());
            }
            close(link);
        }
    });
    std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
    Owner &first = NewOwner();
    // Both transfers ask for a reload, so the second one goes to the peer instead of joining the
    // finished entry of the first.
    Open(first, url, nullptr, NETREQF_RELOAD);
    ASSERT_TRUE(Pump([&] { return first.done(); }));
    Owner &second = NewOwner();
    Open(second, url, nullptr, NETREQF_RELOAD);
    ASSERT_TRUE(Pump([&] { return second.done(); }));
    EXPECT_EQ(first.data, "answer 1\n");
    EXPECT_EQ(second.data, "answer 2\n");  // the same link answered again
    EXPECT_EQ(accepted.load(), 1);
    EXPECT_TRUE(DrainConnections());
    NetServer_Stop();  // closes the parked link: the peer's read ends
    // The peer is back in accept once its link has ended, and the shutdown makes that accept fail,
    // which ends the thread. Joining before either step would never return.
    shutdown(listener, SHUT_RDWR);
    peer.join();
    close(listener);
    ASSERT_TRUE(NetServer_Start());
}

}  // namespace
