// The HTTP client against a scripted loopback peer: the request bytes it
// sends and what it makes of the answers.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/PrefsGlobals.h"
#include "core/System.h"
#include "fixtures/net/TransferOwner.h"
#include "net/Auth.h"
#include "net/DiskCache.h"
#include "net/Dns.h"
#include "net/GUIRequest.h"
#include "net/Http.h"
#include "net/PostData.h"
#include "net/Proxy.h"
#include "net/URL.h"
#include "tests/support/LoopbackServer.h"

using namespace transfer_test;

namespace {

// One scripted answer: the bytes sent after a request was read, then the
// link is closed unless keep is set.
struct Reply {
    // Goes out exactly as written, so a test supplies its own status line, header and framing. An
    // empty string sends nothing, which together with reset lets a request die unanswered.
    std::string bytes;
    // When set, the peer goes on reading the next request from the same link. When unset, it
    // closes after this reply even if the client meant to reuse the link.
    bool keep = false;
    size_t splitAt = 0;  // when set: the bytes before it, a pause, the rest
    // Counts only when splitAt is not 0.
    int pauseMs = 0;
    // Takes effect at the close after this reply, so it is used with keep unset.
    bool reset = false;  // end the link with a reset instead of a close
};

// A peer on 127.0.0.1:<free port> in a thread of its own: it reads each
// request whole (header and a Content-Length body), records it and sends
// the next reply. Every wait is bounded.
class ScriptedPeer {
public:
    // Port 0 lets the system pick a free port, and getsockname reads back which one. If a step
    // fails, port_ stays 0. The socket already listens when the constructor returns, so a client
    // may connect at once and waits in the backlog until run() accepts it.
    explicit ScriptedPeer(std::vector<Reply> replies) : replies_(replies.begin(), replies.end())
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && listen(listener_, 8) == 0 &&
            getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
        // Started in the body and not in the initializer list: stop_, lock_, replies_ and
        // requests_ are declared after thread_ and must be constructed before run() touches them.
        thread_ = std::thread([this] { run(); });
    }
    ~ScriptedPeer()
    {
        // The order matters: the flag ends every wait within about one slice, the join makes sure
        // run() has left, and only then is the listening socket it polls closed.
        stop_ = true;
        thread_.join();
        close(listener_);
    }
    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Returns a copy made under the lock, so a test can index it while the thread goes on
    // recording. A request is recorded before its reply is sent, so a client that holds an answer
    // finds its request in here.
    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return requests_;
    }
    // Counts accepted links, not requests: two requests on one kept link give 1.
    int connections() const { return connections_.load(); }

private:
    // Waits up to ms for fd; false on time-out or stop.
    bool wait(int fd, int ms)
    {
        // Polls in slices of 20 ms so that stop_ is noticed quickly; 100 ms is at most five
        // slices. A closed link also wakes poll, and the recv that follows then reports the end.
        for (int waited = 0; waited < ms && !stop_; waited += 20) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20) > 0)
                return true;
        }
        return false;
    }
    // One request, or "" when the link ended first.
    std::string read_request(int fd)
    {
        std::string data;
        char piece[4096];
        size_t end = std::string::npos;
        // Searches the whole of data again after each piece, because the blank line that ends the
        // header may be split between two recv calls.
        while ((end = data.find("\r\n\r\n")) == std::string::npos) {
            if (!wait(fd, 5000))
                return "";
            ssize_t got = recv(fd, piece, sizeof piece, 0);
            if (got <= 0)
                return "";
            data.append(piece, size_t(got));
        }
        // The full size is the header, its 4 closing bytes and the announced body. With the blank
        // line found at 100 and "Content-Length: 7", want is 100 + 4 + 7 = 111. The 16 skipped
        // below is the length of "Content-Length: ".
        size_t want = end + 4;
        size_t at = data.find("Content-Length: ");
        // A match behind the header's end belongs to the body and must not count as a length.
        if (at != std::string::npos && at < end)
            want += std::stoul(data.substr(at + 16));
        // If the body stops early, what came is still returned, so the test sees the short request
        // and not an empty one.
        while (data.size() < want) {
            if (!wait(fd, 5000))
                break;
            ssize_t got = recv(fd, piece, sizeof piece, 0);
            if (got <= 0)
                break;
            data.append(piece, size_t(got));
        }
        return data;
    }
    void run()
    {
        // Serves one link at a time: a second connection stays in the backlog until the current
        // one ends. A test that needs two transfers at once therefore needs two peers.
        while (!stop_) {
            if (!wait(listener_, 100))
                continue;
            int fd = accept(listener_, nullptr, nullptr);
            if (fd < 0)
                continue;
            connections_++;
            for (;;) {
                std::string request = read_request(fd);
                if (request.empty())
                    break;
                // The request is recorded before the script is looked at, so a request beyond the
                // last reply still shows up in requests(). The break then leaves the link loop,
                // and the link is closed without an answer.
                Reply reply;
                {
                    std::lock_guard<std::mutex> hold(lock_);
                    requests_.push_back(request);
                    if (replies_.empty())
                        break;
                    reply = replies_.front();
                    replies_.pop_front();
                }
                // Without a split the first send carries all the bytes and the second is skipped.
                size_t first = reply.splitAt ? reply.splitAt : reply.bytes.size();
                (void)send(fd, reply.bytes.data(), first, MSG_NOSIGNAL);
                if (reply.splitAt) {
                    // Sleeps in steps of 10 ms so that the destructor need not sit out a long
                    // pause.
                    for (int waited = 0; waited < reply.pauseMs && !stop_; waited += 10)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    (void)send(fd, reply.bytes.data() + first, reply.bytes.size() - first, MSG_NOSIGNAL);
                }
                if (reply.reset) {
                    // Gives the client time to read the bytes already sent, since a reset can
                    // discard data that the receiver has not picked up yet.
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    // Linger switched on with a time of 0 makes close() send a reset instead of
                    // the orderly end of stream.
                    linger hard{1, 0};
                    setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                }
                if (!reply.keep)
                    break;
            }
            close(fd);
        }
    }

    int listener_ = -1;
    // Written only before the thread starts, so it is read without a lock.
    int port_ = 0;
    std::thread thread_;
    // Atomic because the test's thread sets it while run() and its waits read it.
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    // Guards replies_ and requests_ once the thread runs.
    std::mutex lock_;
    // Used up from the front, one reply for each request, whichever link the request came in on.
    std::deque<Reply> replies_;
    std::vector<std::string> requests_;
};

// Builds a complete 200 answer with a matching length, so the client knows the end without a
// close. Each line in extra must bring its own CRLF, as the blank line that ends the header
// follows it directly.
std::string ok(const std::string &body, const std::string &extra = "")
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           extra + "\r\n" + body;
}

// Credentials for every question, counted.
std::atomic<int> g_questions{0};

// Runs when the fixture serves the GUI port. The answer, the result and the count are all set
// before GUIRequest_Reply, and the request is not touched after it.
BOOL answer_credentials(GUIRequest *request, APTR)
{
    auto *credentials = reinterpret_cast<CredentialRequest *>(request);
    std::strcpy(credentials->cr_Answer, "dXNlcjpwYXNz");  // user:pass
    credentials->cr_Result = 1;
    g_questions++;
    GUIRequest_Reply(request);
    return TRUE;
}

// Gives each test its own cache directory, a new cache pool and a question count of 0. Tests fetch
// through Fetch() when they only need the end result, and through NewOwner() and Open() when they
// must step in during the transfer.
class HttpTest : public TransferTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dns_Init());
        Http_Init();
        TransferTest::SetUp();
        // Must be a writable array: mkdtemp replaces the X's in place, and the result is the name
        // of the new directory.
        char pattern[] = "/tmp/http-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // The setting gets a trailing slash, while dir_ itself is kept without one for building
        // paths and for the removal in TearDown. The cache settings are stored before the pool is
        // created.
        ASSERT_TRUE(Prefs_SetString(PREF_CACHE_DIR, (dir_ + "/").c_str()));
        ASSERT_TRUE(Prefs_SetInt(PREF_CACHE_DISKSIZE, 8192));
        ASSERT_TRUE(Prefs_SetInt(PREF_CACHE_VERIFY, 0));
        Prefs_CacheGlobals();
        ASSERT_TRUE(DiskCache_CreatePool());
        ASSERT_TRUE(GUIRequest_Init());
        g_questions = 0;
    }
    void TearDown() override
    {
        // The base class goes first, while the cache and the GUI port that its transfers use still
        // exist.
        TransferTest::TearDown();
        // A test may register a handler that is a local of its body, gone by now, so the pointer
        // is cleared before the port is cleaned up.
        GUIRequest_SetHandler(GUIREQUEST_CREDENTIALS, nullptr);
        GUIRequest_Cleanup();
        DiskCache_ReleaseDirs();
        DiskCache_DeletePool();
        Proxy_Cleanup();
        // Clears the HTTP entry; SetUp calls Http_Init again for the next test.
        NetServer_SetProtocolMachine(PROTO_HTTP, nullptr);
        PostData_Init();  // frees the stored bodies
        // Comes after the pool has been deleted, so the cache no longer works in the directory
        // being removed.
        std::filesystem::remove_all(dir_);
    }
    // Fetches url into memory and waits for Done (the GUI port is served).
    Owner &Fetch(const std::string &url, ULONG flags = 0, CONST_STRPTR referrer = nullptr)
    {
        Owner &owner = NewOwner();
        Open(owner, url, referrer, flags);
        // The GUI port is served on each round because a transfer that asks for credentials cannot
        // finish before it is answered. EXPECT is used since a function returning a value cannot
        // use ASSERT; after a time-out the caller gets an owner that is not done.
        EXPECT_TRUE(Pump([&] {
            GUIRequest_Serve();
            return owner.done();
        })) << url;
        return owner;
    }
    std::string UserAgent() { return Http_UserAgent(); }
    std::string dir_;
};

// The fixed lines of every request, behind the Host line.
const std::string ACCEPTS = "Accept: text/html;level=3\r\nAccept: text/html;version=3.0\r\nAccept: */*\r\n";

// Compares the whole request byte for byte, so an added, missing or reordered header line fails
// here. The other tests look only at the lines they are about.
TEST_F(HttpTest, GetRequestLinesComeInOrderAndTheAnswerIsDelivered)
{
    ScriptedPeer peer({{ok("hello")}});
    Owner &owner = Fetch(peer.base() + "/dir/page.html?q=1", 0, "http://ref.example/from");
    ASSERT_EQ(peer.requests().size(), 1u) << owner.errorText;
    std::string host = "127.0.0.1:" + std::to_string(peer.port());
    // ACCEPTS ends with a CRLF of its own, so the last one here is the blank line that closes the
    // header.
    EXPECT_EQ(peer.requests()[0], "GET /dir/page.html?q=1 HTTP/1.1\r\n"
                                  "Referer: http://ref.example/from\r\n"
                                  "User-Agent: " + UserAgent() + "\r\nHost: " + host + "\r\n"
                                  "Accept-Language: en, *\r\n"
                                  "Connection: Keep-Alive\r\n" + ACCEPTS + "\r\n");
    // 1 stands for a transfer that ended well; the tests of failing transfers expect -1.
    EXPECT_EQ(owner.doneState, 1);
    EXPECT_EQ(owner.data, "hello");
    EXPECT_EQ(owner.mime, "text/plain");
}

// The port stands in the URL, so the test shows the request form and the Host line but not which
// default port these schemes would get.
TEST_F(HttpTest, GopherAndWaisURLsAreFetchedAsHttpFromTheirHost)
{
    for (const char *scheme : {"gopher", "wais"}) {
        ScriptedPeer peer({{ok("menu")}});
        std::string url = std::string(scheme) + "://127.0.0.1:" + std::to_string(peer.port()) + "/1/dir";
        Owner &owner = Fetch(url);
        EXPECT_EQ(owner.data, "menu") << scheme;
        ASSERT_EQ(peer.requests().size(), 1u) << scheme;
        EXPECT_EQ(peer.requests()[0].substr(0, peer.requests()[0].find("\r\n")), "GET /1/dir HTTP/1.1");
        EXPECT_NE(peer.requests()[0].find("\r\nHost: 127.0.0.1:" + std::to_string(peer.port()) + "\r\n"),
                  std::string::npos);
        ASSERT_TRUE(DrainConnections());
    }
}

// A stored body is sent only if the URL carries its marker and the request has NETREQF_FORM. Such
// a request goes out as HTTP/1.0 without Keep-Alive.
TEST_F(HttpTest, FormBodiesGoOutOnlyForTheFormCodesRequests)
{
    struct Case {
        const char *body;
        BOOL multipart;
        ULONG flags;
        // The bar separates the request line from the form lines, which are checked apart because
        // other header lines may stand between them.
        const char *expect;  // the request's first line and form lines
    } cases[] = {
        {"a=1&b=2", FALSE, NETREQF_FORM,
         "POST /form HTTP/1.0\r\n|Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 7\r\n"},
        {"--X-T3MultiPart2-X--\r\n", TRUE, NETREQF_FORM,
         "POST /form HTTP/1.0\r\n|Content-Type: multipart/form-data; boundary=X-T3MultiPart2-X\r\nContent-Length: 22\r\n"},
        // A link carrying the marker: a plain GET without the body.
        {"a=1&b=2", FALSE, 0, "GET /form HTTP/1.1\r\n|"},
    };
    for (const Case &c : cases) {
        ScriptedPeer peer({{ok("done")}});
        // The length is passed as -1, and the expected Content-Length values are those of the C
        // strings: 7 for "a=1&b=2" and 22 for the multipart end line with its CRLF.
        ULONG number = PostData_Store(c.body, -1, c.multipart);
        ASSERT_NE(number, 0u);
        Owner &owner = Fetch(PostData_MarkerURL((peer.base() + "/form").c_str(), number), c.flags);
        EXPECT_EQ(owner.data, "done");
        ASSERT_EQ(peer.requests().size(), 1u) << c.body;
        const std::string request = peer.requests()[0];
        std::string expect = c.expect;
        std::string first = expect.substr(0, expect.find('|'));
        std::string form = expect.substr(expect.find('|') + 1);
        EXPECT_EQ(request.substr(0, first.size()), first);
        if (c.flags & NETREQF_FORM) {
            EXPECT_NE(request.find(form), std::string::npos) << request;
            EXPECT_EQ(request.find("Connection: Keep-Alive"), std::string::npos);
            // The body must be the very last bytes; no CRLF may follow it.
            EXPECT_EQ(request.substr(request.size() - std::strlen(c.body)), c.body);
        } else {
            // Without the form flag, no Content- line may appear and the request must end with its
            // blank line.
            EXPECT_EQ(request.find("Content-"), std::string::npos) << request;
            EXPECT_EQ(request.substr(request.size() - 4), "\r\n\r\n");
        }
        ASSERT_TRUE(DrainConnections());
    }
}

// The identity number counts from 1: 2 reads the setting PREF_NET_SPOOFAGENT + 1. A chosen text is
// cut to 127 characters, an empty slot gives "(none)", and 0 or a number out of range gives the
// program's own name.
TEST_F(HttpTest, TheUserAgentNamesTheSystemOrTheChosenIdentity)
{
    std::string ownName = std::string("AmigaTrevane/3.3.123 (") + System_OSName() + "/" + System_ProcessorText() + ")";
    std::string longText(200, 'L');
    struct Case {
        LONG spoof;
        const char *setting;  // PREF_NET_SPOOFAGENT + spoof - 1, NULL: none stored
        std::string expect;
    } cases[] = {
        {0, nullptr, ownName},
        {2, "Mozilla/4.6 (i386; Win9x; D)", "Mozilla/4.6 (i386; Win9x; D)"},
        {3, nullptr, "(none)"},
        {1, longText.c_str(), std::string(127, 'L')},
        {7, nullptr, ownName},  // out of range: our own name
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(Prefs_SetInt(PREF_NET_SPOOF, c.spoof));
        // Skipped for 0, where spoof - 1 would name the setting before the first slot.
        if (c.setting) {
            ASSERT_TRUE(Prefs_SetString(ULONG(PREF_NET_SPOOFAGENT + c.spoof - 1), c.setting));
        }
        // The text is built once and then handed out by Http_UserAgent(), so a changed setting
        // shows only after this call.
        Http_BuildUserAgent();
        EXPECT_EQ(Http_UserAgent(), c.expect) << c.spoof;
    }
    // The built text is shared state; it is put back so that later tests send the program's own
    // name again.
    ASSERT_TRUE(Prefs_SetInt(PREF_NET_SPOOF, 0));
    Http_BuildUserAgent();
}

// The day is written without a leading zero, "6 Nov" and not "06 Nov".
TEST_F(HttpTest, IfModifiedSinceIsTheCopysDateInGmt)
{
    // 784111777 is Sun, 06 Nov 1994 08:49:37 UTC; no locale is open here.
    EXPECT_EQ(Http_IfModifiedSince(784111777), "If-Modified-Since: Sun, 6 Nov 1994 08:49:37 GMT\r\n");
    // A leap day at exact midnight: 951782400 is 11016 whole days of 86400 seconds.
    EXPECT_EQ(Http_IfModifiedSince(951782400), "If-Modified-Since: Tue, 29 Feb 2000 00:00:00 GMT\r\n");
}

// Takes one URL through the life of a cached copy: stored, asked about with its date, served
// without a request, and replaced by a reload. The request count after each step tells whether the
// server was asked.
TEST_F(HttpTest, ACachedCopyIsRevalidatedAndA304ServesIt)
{
    ScriptedPeer peer({{ok("cached body")}, {"HTTP/1.1 304 Not Modified\r\n\r\n"}, {ok("fresh")}});
    std::string url = peer.base() + "/c";
    EXPECT_EQ(Fetch(url).data, "cached body");
    ASSERT_TRUE(DrainConnections());
    DiskCacheHit hit;
    ASSERT_TRUE(DiskCache_Lookup(url.c_str(), &hit));
    // The date is taken out before the hit is released.
    int64_t date = hit.dch_Date;
    DiskCache_ReleaseHit(&hit);

    // A new session: the copy is not verified yet, so the server is asked.
    DiskCache_DeletePool();
    ASSERT_TRUE(DiskCache_CreatePool());
    // Only the difference is checked, so the counter may start at any value.
    ULONG verifiedBefore = DiskCache_GetCounter(DISKCACHE_VERIFIED_OK);
    Owner &second = Fetch(url);
    ASSERT_EQ(peer.requests().size(), 2u);
    EXPECT_NE(peer.requests()[1].find(Http_IfModifiedSince(date)), std::string::npos) << peer.requests()[1];
    EXPECT_EQ(second.doneState, 1);
    EXPECT_EQ(second.data, "cached body");
    EXPECT_EQ(DiskCache_GetCounter(DISKCACHE_VERIFIED_OK), verifiedBefore + 1);
    EXPECT_TRUE(DiskCache_IsVerified(url.c_str()));
    ASSERT_TRUE(DrainConnections());

    // Verified now: served without asking.
    EXPECT_EQ(Fetch(url).data, "cached body");
    // Had the client asked again, the peer would have answered "fresh" and the count would be 3.
    EXPECT_EQ(peer.requests().size(), 2u);
    ASSERT_TRUE(DrainConnections());

    // A reload asks without a date and gets the new document.
    Owner &reload = Fetch(url, NETREQF_RELOAD);
    // A reload must fetch the document itself, so it sends no date that could bring a 304 without
    // a body.
    ASSERT_EQ(peer.requests().size(), 3u);
    EXPECT_NE(peer.requests()[2].find("Pragma: no-cache\r\n"), std::string::npos);
    EXPECT_EQ(peer.requests()[2].find("If-Modified-Since"), std::string::npos);
    EXPECT_EQ(reload.data, "fresh");
}

// A save from offset 5 of a file that holds "01234": whatever the server
// does with ranges, the file ends as the whole document.
TEST_F(HttpTest, ASaveFromAnOffsetEndsAsTheWholeDocument)
{
    // In the first case "01234" is kept and the 206 adds "56789". In the second the Range line is
    // answered with a 200, so the file must be written from its start and not become
    // "012340123456789". In the third the first answer's own body is the whole document, and no
    // second request is made.
    struct Case {
        const char *what;
        std::vector<std::string> answers;
        size_t requests;  // 2: asked again with a Range line
    } cases[] = {
        {"the rest as a range",
         {ok("0123456789", "Accept-Ranges: bytes\r\n"),
          "HTTP/1.1 206 Partial\r\nContent-Range: bytes 5-9/10\r\nContent-Length: 5\r\n\r\n56789"},
         2},
        {"a range answered with the whole document", {ok("0123456789", "Accept-Ranges: bytes\r\n"), ok("0123456789")}, 2},
        {"a server without ranges", {ok("0123456789", "Accept-Ranges: none\r\n")}, 1},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Reply> replies;
        for (const std::string &answer : c.answers)
            replies.push_back({answer});
        ScriptedPeer peer(replies);
        std::string path = dir_ + "/saved";
        // Opening the stream truncates the file, so each case starts with the same five bytes.
        std::ofstream(path) << "01234";
        Owner &owner = NewOwner(Answer::Wait);
        // Each case has its own URL, /big0 to /big2, so none can be served from a copy an earlier
        // case left in the cache.
        NetRequest *request = Open(owner, peer.base() + "/big" + std::to_string(n++));
        // This owner leaves the decision to the test, so the answer's header has arrived but
        // nothing has been chosen yet when the save is requested.
        ASSERT_TRUE(Pump([&] { return owner.count(MM_Transfer_Answered) == 1; }));
        NetRequest_SaveToFile(request, path.c_str(), 5);
        ASSERT_TRUE(Pump([&] { return owner.done(); }));
        EXPECT_EQ(owner.doneState, 1);
        ASSERT_EQ(peer.requests().size(), c.requests);
        // The offset is not known when the first request goes out, so only the second can carry a
        // range.
        EXPECT_EQ(peer.requests()[0].find("Range:"), std::string::npos);
        if (c.requests == 2) {
            EXPECT_NE(peer.requests()[1].find("Range: bytes=5-\r\n"), std::string::npos) << peer.requests()[1];
        }
        std::ifstream in(path);
        std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(saved, "0123456789");
    }
}

// The range request goes out on the kept link, which the server resets
// unanswered: sent again on a new link, it still asks for the rest only.
TEST_F(HttpTest, ARangeRequestSentAgainAfterAKeptLinkDiesKeepsItsRange)
{
    // Three requests are scripted: the first answer keeps the link, the second request arrives on
    // it and is recorded but gets only a reset, and the third is the same request on a new link.
    Reply first{ok("0123456789", "Accept-Ranges: bytes\r\n")};
    first.keep = true;
    Reply dies{""};
    dies.reset = true;
    ScriptedPeer peer({first, dies,
                       {"HTTP/1.1 206 Partial\r\nContent-Range: bytes 5-9/10\r\nContent-Length: 5\r\n\r\n56789"}});
    std::string path = dir_ + "/saved";
    std::ofstream(path) << "01234";
    Owner &owner = NewOwner(Answer::Wait);
    NetRequest *request = Open(owner, peer.base() + "/resumed");
    ASSERT_TRUE(Pump([&] { return owner.count(MM_Transfer_Answered) == 1; }));
    NetRequest_SaveToFile(request, path.c_str(), 5);
    ASSERT_TRUE(Pump([&] { return owner.done(); }));
    EXPECT_EQ(owner.doneState, 1) << owner.errorText;
    ASSERT_EQ(peer.requests().size(), 3u);
    // Requests 1 and 2 are the lost one and its repeat. If the repeat dropped its Range line, the
    // scripted 206 would not fit what was asked.
    for (size_t i = 1; i < 3; i++)
        EXPECT_NE(peer.requests()[i].find("Range: bytes=5-\r\n"), std::string::npos) << i << ": " << peer.requests()[i];
    std::ifstream in(path);
    std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, "0123456789");
}

// The target host is never contacted: the scripted peer plays the proxy and answers in its place.
TEST_F(HttpTest, AProxyGetsTheWholeURL)
{
    ScriptedPeer proxy({{ok("via proxy")}});
    ASSERT_TRUE(Prefs_SetInt(PREF_PROXY_MODE, PROXY_MODE_MANUAL));
    ASSERT_TRUE(Prefs_SetInt(PREF_PROXY_USEHTTP, 1));
    ASSERT_TRUE(Prefs_SetString(PrefId_ProxyHost(0), "127.0.0.1"));
    ASSERT_TRUE(Prefs_SetInt(PrefId_ProxyPort(0), proxy.port()));
    // Read after the four settings are stored, as the proxy code works from what it picks up here.
    Proxy_ReadSettings();
    Owner &owner = Fetch("http://user:pw@far.example:8080/a/b?c");
    EXPECT_EQ(owner.data, "via proxy");
    ASSERT_EQ(proxy.requests().size(), 1u);
    // The login part of the URL never travels in the request line.
    EXPECT_EQ(proxy.requests()[0].substr(0, proxy.requests()[0].find("\r\n")),
              "GET http://far.example:8080/a/b?c HTTP/1.1");
    // Host names the target with its port, not the proxy's address.
    EXPECT_NE(proxy.requests()[0].find("\r\nHost: far.example:8080\r\n"), std::string::npos);
}

// An HTTP/1.0 status line on a failed request makes the client ask once more in HTTP/1.0 form. The
// first answer, with the body "first", is dropped, and only the second reaches the owner.
TEST_F(HttpTest, AnHttp10ServerFailingTheRequestGetsItAgainAsHttp10)
{
    ScriptedPeer peer({{"HTTP/1.0 404 Not Found\r\n\r\nfirst"},
                       {"HTTP/1.0 404 Not Found\r\nContent-Type: text/plain\r\n\r\nmissing"},
                       {ok("other")}});
    Owner &owner = Fetch(peer.base() + "/missing");
    auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The 26 characters are the request line of 21, its CRLF and "Use", the start of the
    // User-Agent line, which comes next because no referrer was given.
    EXPECT_EQ(requests[0].substr(0, 26), "GET /missing HTTP/1.1\r\nUse");
    EXPECT_EQ(requests[1].substr(0, 26), "GET /missing HTTP/1.0\r\nUse");
    EXPECT_EQ(requests[1].find("Keep-Alive"), std::string::npos);
    EXPECT_EQ(owner.data, "missing");
    EXPECT_EQ(owner.mime, "text/html");  // an error answer's type is not taken
    EXPECT_EQ(owner.errorText, "Server returned: HTTP/1.0 404 Not Found");
    // The host stays HTTP/1.0-only.
    Fetch(peer.base() + "/other");
    ASSERT_EQ(peer.requests().size(), 3u);
    EXPECT_EQ(peer.requests()[2].substr(0, 24), "GET /other HTTP/1.0\r\nUse");
    if (DnsHostEntry *entry = Dns_FindHost("127.0.0.1"))
        entry->dh_Http10Only = 0;  // the host cache outlives the test
}

// Covers the ways a body's end is found: by length, by chunks or by the close of the link. The
// chunk size 1a is hexadecimal for 26, the letters a to z; 3 more bytes follow, and neither the
// extension nor the trailer line reaches the data. Where no Content-Type comes, text/html is
// expected.
TEST_F(HttpTest, AnswerFormsAreRead)
{
    struct Case {
        const char *name;
        std::string reply;
        std::string data;
        std::string mime;
    } cases[] = {
        {"100 Continue first", "HTTP/1.1 100 Continue\r\nX-Note: wait\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
         "ok", "text/html"},
        {"chunk size with an extension",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Type: text/plain\r\n\r\n"
         "1a;name=value\r\nabcdefghijklmnopqrstuvwxyz\r\n3\r\n123\r\n0\r\nX-Trailer: t\r\n\r\n",
         "abcdefghijklmnopqrstuvwxyz123", "text/plain"},
        {"no status line (HTTP/0.9)", "<HTML>old\r\nserver</HTML>", "<HTML>old\r\nserver</HTML>", "text/html"},
        {"length unknown: to the end", "HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\n\r\nGIF89a", "GIF89a",
         "image/gif"},
    };
    for (const Case &c : cases) {
        ScriptedPeer peer({{c.reply}});
        Owner &owner = Fetch(peer.base() + "/x");
        EXPECT_EQ(owner.doneState, 1) << c.name;
        EXPECT_EQ(owner.data, c.data) << c.name;
        EXPECT_EQ(owner.mime, c.mime) << c.name;
        ASSERT_TRUE(DrainConnections());
    }
}

// Both answers announce 12 bytes that never come. A client that believed the length would wait for
// them; the status alone must end the transfer.
TEST_F(HttpTest, AnswersWithoutABodyEndAtTheirHeaderOnAKeptLink)
{
    for (const char *status : {"204 No Content", "304 Not Modified"}) {
        // The peer keeps the link open: only the status tells that nothing follows.
        ScriptedPeer peer({{"HTTP/1.1 " + std::string(status) + "\r\nContent-Length: 12\r\n\r\n", true}});
        Owner &owner = NewOwner();
        Open(owner, peer.base() + "/empty");
        // The 3000 ms limit is shorter than the 5000 ms the peer waits for a next request before
        // closing, so the peer's close cannot be what ends the transfer in time.
        ASSERT_TRUE(Pump([&] { return owner.done(); }, 3000)) << status;
        EXPECT_EQ(owner.doneState, 1) << status;
        EXPECT_EQ(owner.data, "") << status;
        ASSERT_TRUE(DrainConnections());
    }
}

// A body that trickles in: 64 pieces of 1 KiB, 5 ms apart.
void trickle(const LoopbackServer &server, int &fd)
{
    std::string pending, header;
    if (!server.ReadHeader(fd, pending, header, 5000))
        return;
    std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 65536\r\nConnection: close\r\n\r\n";
    if (!server.SendAll(fd, head.data(), head.size(), 5000))
        return;
    // 64 pieces of 1024 bytes make the 65536 announced above, and the pauses stretch the body over
    // at least 320 ms. A failed pause or send gives up at once.
    std::string piece(1024, 'p');
    for (int i = 0; i < 64; i++)
        if (!server.Pause(5) || !server.SendAll(fd, piece.data(), piece.size(), 5000))
            return;
    server.CloseGracefully(fd);
}

// The same slow body is fetched by two owners: one that leaves its queue alone while the data
// arrive, and one that serves it all the time.
TEST_F(HttpTest, ProgressNoticesAreCoalescedToWhatTheOwnerCanShow)
{
    LoopbackServer server;
    ASSERT_TRUE(server.Start([&](int &fd, int) { trickle(server, fd); }));
    std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/trickle";

    // An owner that does not get to its queue while the data arrives finds
    // one Progress notice waiting, with the position of its delivery.
    Owner &busy = NewOwner();
    Open(busy, url);
    ASSERT_TRUE(Pump([&] { return busy.count(MM_Transfer_Answered) == 1; }));
    size_t early = busy.count(MM_Transfer_Progress);  // the first may come with the decision
    // Sleeps without pumping, so no notice is delivered while the transfer runs to its end; it
    // gives up after 500 rounds of 5 ms, about 2.5 s.
    for (int i = 0; i < 500 && NetRequest_GetState(busy.events.front().request) != 1; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(Pump([&] { return busy.done(); }));
    EXPECT_EQ(busy.count(MM_Transfer_Progress), early + 1);
    EXPECT_EQ(busy.data.size(), 65536u);
    ASSERT_EQ(busy.sequence(), "A P D");
    // Queued with the first piece or so, delivered with (at least) the last
    // position marked before the end.
    EXPECT_GE(busy.events[busy.events.size() - 2].position, IPTR(65536 - 2048));

    // An owner that keeps up hears of the data, but never more often than
    // once an interval.
    Owner &keen = NewOwner();
    auto start = std::chrono::steady_clock::now();
    // The URL has just been fetched, so a reload is needed to make the data trickle in again
    // instead of coming from the cache.
    Open(keen, url, nullptr, NETREQF_RELOAD);
    ASSERT_TRUE(Pump([&] { return keen.done(); }));
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    size_t progress = keen.count(MM_Transfer_Progress);
    EXPECT_GE(progress, 2u);
    // One notice for each full interval and one for the first. If the interval were 100 ms, a
    // transfer of 330 ms could bring 330 / 100 + 1 = 4 at most.
    EXPECT_LE(progress, size_t(elapsed.count()) / NETREQ_PROGRESS_INTERVAL_MS + 1);
    EXPECT_EQ(keen.data.size(), 65536u);
    ASSERT_TRUE(DrainConnections());
}

TEST_F(HttpTest, ASlowPeerHoldsNoOtherTransfer)
{
    // The chunk's data arrive whole, the line that ends it only after a pause.
    std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2000\r\n" + std::string(0x2000, 'a');
    // The split falls right behind the 0x2000 data bytes, so all 8192 arrive at once while the
    // chunk's closing CRLF and the last chunk follow 1.5 s later.
    Reply slowReply{head + "\r\n0\r\n\r\n"};
    slowReply.splitAt = head.size();
    slowReply.pauseMs = 1500;
    ScriptedPeer slowPeer({slowReply});
    // A peer of its own, as one ScriptedPeer would not accept the second link before the first had
    // ended.
    ScriptedPeer quickPeer({{ok("quick")}});
    Owner &slow = NewOwner();
    Open(slow, slowPeer.base() + "/slow");
    // All the data are in but the end is not, so the slow transfer is in the middle of its wait
    // when the quick one starts.
    ASSERT_TRUE(Pump([&] { return slow.received >= 0x2000; }, 3000));
    Owner &quick = Fetch(quickPeer.base() + "/quick");
    EXPECT_EQ(quick.data, "quick");
    EXPECT_FALSE(slow.done());  // the quick one did not wait for the slow one
    ASSERT_TRUE(Pump([&] { return slow.done(); }, 5000));
    EXPECT_EQ(slow.data.size(), 0x2000u);
}

TEST_F(HttpTest, AContinuedHeaderLineJoinsWithOneBlank)
{
    ScriptedPeer peer({{"HTTP/1.1 200 OK\r\nX-Long: first part\r\n \t second part\r\nContent-Length: 1\r\n\r\n."}});
    Owner &owner = NewOwner();
    // The request has to outlive Done so that its header can still be read; the test therefore
    // closes it itself at the end.
    owner.closeOnDone = false;
    NetRequest *request = Open(owner, peer.base() + "/h");
    ASSERT_TRUE(Pump([&] { return owner.done(); }));
    // Asked for in lower case although the server sent "X-Long": header names match without regard
    // to case.
    CONST_STRPTR value = NetRequest_GetHeader(request, "x-long");
    ASSERT_NE(value, nullptr);
    // The CRLF and the blank, tab and blank that begin the next line together become a single
    // blank.
    EXPECT_STREQ(value, "first part second part");
    NetRequest_Close(request);
}

// URLs opened through the request API never hold a blank or a control
// byte (they are escaped there); the builder still refuses one that does,
// so nothing a caller passes can add a line to a request.
TEST_F(HttpTest, ARequestLineOrHostWithABlankOrControlByteIsNeverBuilt)
{
    const char *const badURL = "The URL holds a blank or a control character";
    const char *const badHost = "The host name holds a blank or a control character";
    struct Case {
        const char *url, *why;
    } cases[] = {
        {"http://h/a\r\nX-Evil: 1", badURL},
        {"http://h/a b", badURL},
        {"http://h/q?x=\x7f", badURL},
        {"http://h\tx/", badHost},
        {"http://h/fine", nullptr},
    };
    for (const Case &c : cases) {
        // The builder is called directly on a connection filled by hand; no link is opened and no
        // peer is needed.
        NetConnection conn;
        conn.nc_ParseCopy = c.url;
        // Parses in the writable buffer of nc_ParseCopy, which lives as long as conn and its
        // parts.
        URL_Parse(conn.nc_ParseCopy.data(), &conn.nc_Parts);
        std::string out;
        const UBYTE *body = nullptr;
        ULONG length = 0;
        CONST_STRPTR why = nullptr;
        BOOL built = Http_BuildRequest(&conn, out, &body, &length, &why);
        EXPECT_EQ(built, c.why ? FALSE : TRUE) << c.url;
        // Both sides turn null into "(none)", so a request that is built must also leave why
        // unset.
        EXPECT_STREQ(why ? why : "(none)", c.why ? c.why : "(none)") << c.url;
        if (built) {
            EXPECT_EQ(out.rfind("GET /fine HTTP/1.1\r\n", 0), 0u) << out;
        }
    }
}

// In each case the header is good and only the body breaks off or makes no sense. The transfer
// must then end as failed, and the cache must not offer the partial copy.
TEST_F(HttpTest, BrokenBodiesFailAndAreNotCached)
{
    struct Case {
        const char *name;
        std::string reply;
    } cases[] = {
        {"short of its length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten.."},
        {"chunked without its last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n"},
        {"a chunk size that is none", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabcde\r\n"},
        {"length unknown, ended by a reset", "HTTP/1.0 200 OK\r\n\r\nthe first part only"},
    };
    for (const Case &c : cases) {
        Reply reply{c.reply};
        // Taken from the case's name, so renaming the case changes the test. Only this one needs
        // it: with no length given, an orderly close is a valid end, and a reset is the one sign
        // that something is missing.
        reply.reset = std::strstr(c.name, "reset") != nullptr;
        ScriptedPeer peer({reply});
        std::string url = peer.base() + "/broken";
        Owner &owner = Fetch(url);
        EXPECT_EQ(owner.doneState, -1) << c.name;
        DiskCacheHit hit;
        EXPECT_FALSE(DiskCache_Lookup(url.c_str(), &hit)) << c.name;
        DiskCache_ReleaseHit(&hit);
        ASSERT_TRUE(DrainConnections());
    }
}

// The first request carries no credentials. Each of the first three 401 answers leads to a
// question and another try, which makes 1 + 3 = 4 requests and 3 questions. The fifth reply stays
// unused.
TEST_F(HttpTest, AuthorizationIsRetriedUntilTheTriesPassTwo)
{
    GUIRequestHandler handler{answer_credentials, nullptr, nullptr};
    GUIRequest_SetHandler(GUIREQUEST_CREDENTIALS, &handler);
    std::string denied = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"Inner \\ Room\"\r\n"
                         "Content-Length: 6\r\n\r\ndenied";
    ScriptedPeer peer({{denied}, {denied}, {denied}, {denied}, {ok("never")}});
    Owner &owner = Fetch(peer.base() + "/secret");
    auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].find("Authorization:"), std::string::npos);
    for (size_t i = 1; i < 4; i++)
        EXPECT_NE(requests[i].find("\r\nAuthorization: Basic dXNlcjpwYXNz\r\n"), std::string::npos) << i;
    EXPECT_EQ(g_questions.load(), 3);
    EXPECT_EQ(owner.data, "denied");  // the fourth 401 is the document
}

// The peer keeps the link in both cases, so the number of connections depends on the client alone:
// 1 if it reuses the link, 2 if it obeys the close line and connects anew.
TEST_F(HttpTest, LinksAreParkedUnlessTheServerSaysClose)
{
    struct Case {
        const char *name;
        std::string extra;
        int connections;
    } cases[] = {
        {"kept", "", 1},
        {"Connection: close", "Connection: close\r\n", 2},
    };
    for (const Case &c : cases) {
        ScriptedPeer peer({{ok("one", c.extra), true}, {ok("two", c.extra), true}});
        EXPECT_EQ(Fetch(peer.base() + "/1").data, "one") << c.name;
        EXPECT_EQ(Fetch(peer.base() + "/2").data, "two") << c.name;
        EXPECT_EQ(peer.requests().size(), 2u) << c.name;
        EXPECT_EQ(peer.connections(), c.connections) << c.name;
        ASSERT_TRUE(DrainConnections());
    }
}

// Nothing in the first answer announces a close, so the client parks a link that is already dead
// on the other side. The owner must see neither an error nor a delay in its result, only the
// second document.
TEST_F(HttpTest, AStaleParkedLinkIsReplacedSilently)
{
    // The first answer keeps the link on our side, but the peer closes it.
    ScriptedPeer peer({{ok("one"), false}, {ok("two")}});
    EXPECT_EQ(Fetch(peer.base() + "/1").data, "one");
    Owner &second = Fetch(peer.base() + "/2");
    EXPECT_EQ(second.doneState, 1);
    EXPECT_EQ(second.data, "two");
    // The attempt on the dead link does not count, as the peer no longer reads from it.
    EXPECT_EQ(peer.requests().size(), 2u);
}

// Checks the address reported to the owner first, then the rule that judges a redirect on its own.
TEST_F(HttpTest, RedirectsAreReportedAndJudged)
{
    ScriptedPeer peer({{"HTTP/1.1 302 Found\r\nLocation: next?step=2\r\nContent-Length: 0\r\n\r\n"},
                       {"HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 5\r\n\r\nmoved"}});
    Owner &first = Fetch(peer.base() + "/dir/start");
    // A relative Location is resolved against the page's directory: "next?step=2" seen from
    // /dir/start gives /dir/next?step=2.
    EXPECT_EQ(first.finalURL, peer.base() + "/dir/next?step=2");
    ASSERT_TRUE(DrainConnections());
    Owner &local = Fetch(peer.base() + "/dir/evil");
    EXPECT_EQ(local.finalURL, "");  // a network page may not lead to a local file
    EXPECT_EQ(local.data, "moved");

    // hops is the number already followed: with 19 one more is allowed, with 20 it is not. A
    // network page may lead neither to a file: nor to an about: address, while a local file may
    // lead to another one.
    struct Case {
        const char *from, *to;
        ULONG hops;
        HttpRedirectVerdict verdict;
    } cases[] = {
        {"http://a/", "http://b/", 0, HTTP_REDIRECT_FOLLOW},
        {"http://a/", "https://a/", 19, HTTP_REDIRECT_FOLLOW},
        {"http://a/", "http://b/", 20, HTTP_REDIRECT_TOO_MANY},
        {"https://a/", "file:///etc/passwd", 0, HTTP_REDIRECT_LOCAL},
        {"http://a/", "about:cache", 0, HTTP_REDIRECT_LOCAL},
        {"file:///a.html", "file:///b.html", 0, HTTP_REDIRECT_FOLLOW},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Http_JudgeRedirect(c.from, c.to, c.hops), c.verdict) << c.from << " " << c.to;
}

// The test plays the caller's part: it fetches, has the redirect judged, and follows it while
// counting the hops. The 30 replies are more than the loop may use up, so it is the verdict that
// ends it and not the script.
TEST_F(HttpTest, ARedirectLoopStopsAfterTwentyHops)
{
    std::vector<Reply> replies;
    for (int i = 0; i < 30; i++)
        replies.push_back({"HTTP/1.1 302 Found\r\nLocation: /" + std::string(i % 2 ? "a" : "b") +
                           "\r\nContent-Length: 0\r\n\r\n"});
    ScriptedPeer peer(replies);
    std::string url = peer.base() + "/a";
    ULONG hops = 0;
    HttpRedirectVerdict verdict = HTTP_REDIRECT_FOLLOW;
    // Ends the test after 40 rounds should the verdict never change.
    for (int guard = 0; guard < 40; guard++) {
        Owner &owner = Fetch(url);
        ASSERT_FALSE(owner.finalURL.empty());
        verdict = Http_JudgeRedirect(url.c_str(), owner.finalURL.c_str(), hops);
        if (verdict != HTTP_REDIRECT_FOLLOW)
            break;
        url = owner.finalURL;
        hops++;
        ASSERT_TRUE(DrainConnections());
    }
    EXPECT_EQ(verdict, HTTP_REDIRECT_TOO_MANY);
    EXPECT_EQ(hops, HTTP_REDIRECT_MAX);
    // Twenty hops are followed, and the answer to the request after them is the one judged too
    // many, hence one more request than hops.
    EXPECT_EQ(peer.requests().size(), size_t(HTTP_REDIRECT_MAX) + 1);
}

TEST_F(HttpTest, AnOverlongRequestFailsInsteadOfBeingCut)
{
    ScriptedPeer peer({{ok("never")}});
    // The path alone is longer than the limit, whatever the other header lines add.
    Owner &owner = Fetch(peer.base() + "/" + std::string(HTTP_REQUEST_MAX, 'x'));
    EXPECT_EQ(owner.doneState, -1);
    // The peer records a request only once its closing blank line has arrived, so an empty list
    // means that no complete request went out, not even a shortened one.
    EXPECT_TRUE(peer.requests().empty());
}

}  // namespace
