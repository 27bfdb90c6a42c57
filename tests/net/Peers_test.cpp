// The test peers themselves: nginx with its documents, redirects, login,
// cookies, SSI, ranges and https servers; the scripted server's steps; the
// scripted proxy's forwarding and tunnels. Spoken to over raw loopback
// sockets (and curl for TLS), so a fault in a peer is not taken for one of
// the client.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>

#include "net/Base64.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/NginxFixture.h"
#include "tests/support/ScriptedProxy.h"
#include "tests/support/ScriptedServer.h"

namespace {

// Plays the client by hand: requests are written as plain text to loopback sockets and the raw
// answers are taken apart by small string helpers. Most tests send through talk or get, which read
// until the peer closes; links that stay open are read by length instead. The nginx tests share
// one running instance, while the scripted server and proxy are built within the test that uses
// them, and then stopped so that their records of requests and links can be compared.
int connect_to(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads until the peer closes, an error (errno kept in *error) or 10 seconds.
std::string read_to_end(int fd, int *error = nullptr)
{
    std::string out;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The time is checked between polls of at most one second each, so the wait can pass the ten
    // seconds by about one. A poll that times out or fails just leads to another round.
    while (std::chrono::steady_clock::now() < end) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0)
            continue;
        char buffer[65536];
        ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        // errno is saved at once, before another call can change it. On an orderly end *error is
        // left untouched, so callers set it to 0 beforehand.
        if (got < 0 && error)
            *error = errno;
        if (got <= 0)
            break;
        // Text received before an error is kept and returned with it, so a caller can check both
        // the data and how the link ended.
        out.append(buffer, size_t(got));
    }
    return out;
}

// Reads exactly one answer of known length (Content-Length) off a kept link.
std::string read_answer(int fd)
{
    std::string out;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        // The length is looked up only when the whole head has arrived, since a header could
        // otherwise be cut off in the middle of its number.
        size_t head = out.find("\r\n\r\n");
        if (head != std::string::npos) {
            // The header name with colon and space is 16 characters, so the number starts at at +
            // 16. With the head ending at 100 and a length of 20, the answer is complete at 100 +
            // 4 + 20 = 124 bytes.
            size_t at = out.find("Content-Length: ");
            if (at != std::string::npos && at < head &&
                out.size() >= head + 4 + std::stoul(out.substr(at + 16)))
                return out;
        }
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0)
            continue;
        char buffer[4096];
        ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        // If the peer closes early, or the time runs out, the part received so far is returned and
        // the caller's comparison fails on it.
        if (got <= 0)
            break;
        out.append(buffer, size_t(got));
    }
    return out;
}

// One request, one link: connect, send, read to the end, close. The request must make the peer
// close, or the call lasts until read_to_end gives up. The result of send is ignored and
// MSG_NOSIGNAL keeps a closed link from raising SIGPIPE, because some peers stop reading early. A
// failed connect gives an empty answer.
std::string talk(int port, const std::string &request, int *error = nullptr)
{
    int fd = connect_to(port);
    if (fd < 0)
        return "";
    (void)!send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer = read_to_end(fd, error);
    close(fd);
    return answer;
}

// extra is pasted in between the headers, so each line in it needs its own line end. "Connection:
// close" makes the server end the link, which read_to_end relies on.
std::string get(int port, const std::string &path, const std::string &extra = "")
{
    return talk(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "Connection: close\r\n\r\n");
}

// Cuts after the first empty line only. An answer that holds two heads, as through a tunnel, needs
// two calls.
std::string body_of(const std::string &answer)
{
    size_t at = answer.find("\r\n\r\n");
    return at == std::string::npos ? "" : answer.substr(at + 4);
}

// The line end before the name is part of the search, so a name matches only at the start of a
// line, and with its exact case. The value starts after name.size() + 4 characters: two for the
// line end, two for colon and space. A match behind the head counts as absent, and of repeated
// headers the first is returned.
std::string header_value(const std::string &answer, const std::string &name)
{
    size_t at = answer.find("\r\n" + name + ": ");
    if (at == std::string::npos || at > answer.find("\r\n\r\n"))
        return "";
    at += name.size() + 4;
    return answer.substr(at, answer.find("\r\n", at) - at);
}

// Each chunk is a hexadecimal size line, the data and a line end. For "5\r\nhello\r\n0\r\n\r\n"
// the data starts at 3, the next size line at 3 + 5 + 2 = 10, and the size 0 there ends the loop.
// The body must be well formed, as stoul throws where it finds no number.
std::string dechunk(const std::string &body)
{
    std::string out;
    size_t at = 0;
    for (int chunks = 0; chunks < 100000 && at < body.size(); chunks++) {
        size_t size = std::stoul(body.substr(at), nullptr, 16);
        at = body.find("\r\n", at) + 2;
        if (size == 0)
            break;
        out += body.substr(at, size);
        at += size + 2;
    }
    return out;
}

// One nginx for the whole group: starting it with its CA takes a moment.
class NginxPeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        nginx_ = std::make_unique<NginxFixture>();
        // The result is only stored here; SetUp asserts it, so every test of the group reports the
        // reason when nginx did not start.
        started_ = nginx_->Start();
    }
    static void TearDownTestSuite() { nginx_.reset(); }
    void SetUp() override { ASSERT_TRUE(started_) << nginx_->Error(); }

    // Static because gtest builds a new fixture object for each test, while the server has to
    // outlive them all.
    static std::unique_ptr<NginxFixture> nginx_;
    static bool started_;
};
std::unique_ptr<NginxFixture> NginxPeerTest::nginx_;
bool NginxPeerTest::started_ = false;

TEST_F(NginxPeerTest, ServesItsDocumentsLoginsRedirectsAndCookies)
{
    // 18 is the number of bytes encoded: 6 for the name, 1 for the colon and 11 for the password
    // with its space.
    std::string login = "Authorization: Basic " +
                        Base64_EncodeBytes("tester:open sesame", 18) + "\r\n";
    // One row per request. Only the start of the status line is compared, with the space after the
    // code, so the reason phrase is left open.
    struct Case {
        const char *path;
        std::string extra;
        const char *status;
        std::string body;       // "" = not compared
        const char *location;   // "" = none expected
    } cases[] = {
        {"/small.txt", "", "HTTP/1.1 200 ", NginxFixture::SmallText(), ""},
        {"/large.bin", "", "HTTP/1.1 200 ", NginxFixture::LargeBody(), ""},
        {"/auth/secret.txt", "", "HTTP/1.1 401 ", "", ""},
        {"/auth/secret.txt", login, "HTTP/1.1 200 ", NginxFixture::SecretText(), ""},
        {"/auth2/secret.txt", login, "HTTP/1.1 200 ", NginxFixture::SecretText(), ""},
        {"/redir1", "", "HTTP/1.1 302 ", "", ""},
        {"/chain1", "", "HTTP/1.1 302 ", "", "/chain2"},
        {"/chain2", "", "HTTP/1.1 301 ", "", "/chain3"},
        {"/chain3", "", "HTTP/1.1 302 ", "", "/small.txt"},
        {"/loop", "", "HTTP/1.1 302 ", "", "/loop"},
        {"/echo-cookie", "Cookie: a=b\r\n", "HTTP/1.1 200 ", "a=b\n", ""},
        {"/echo-host", "", "HTTP/1.1 200 ", "127.0.0.1\n", ""},
        {"/missing.txt", "", "HTTP/1.1 404 ", "", ""},
    };
    for (const Case &c : cases) {
        std::string answer = get(nginx_->Port(), c.path, c.extra);
        EXPECT_EQ(answer.rfind(c.status, 0), 0u) << c.path << ": " << answer.substr(0, 200);
        if (!c.body.empty()) {
            // Compared inside EXPECT_TRUE, so a mismatch reports the path and does not print the
            // whole of a large body.
            EXPECT_TRUE(body_of(answer) == c.body) << c.path;
        }
        if (*c.location) {
            EXPECT_EQ(header_value(answer, "Location"), c.location) << c.path;
        }
    }
    // This target is an absolute URL with the port of the running server, known only at run time,
    // so it is checked outside the table.
    EXPECT_EQ(header_value(get(nginx_->Port(), "/redir1"), "Location"), nginx_->URL("/small.txt"));
    EXPECT_EQ(header_value(get(nginx_->Port(), "/auth/secret.txt"), "WWW-Authenticate"),
              "Basic realm=\"Trevane Test\"");
    // Two headers have the same name and header_value finds only the first, so both are searched
    // for as whole lines.
    std::string cookies = get(nginx_->Port(), "/cookie");
    EXPECT_NE(cookies.find("\r\nSet-Cookie: trevane=peer; Path=/\r\n"), std::string::npos) << cookies;
    EXPECT_NE(cookies.find("\r\nSet-Cookie: second=two; Path=/; Max-Age=3600\r\n"), std::string::npos);
}

TEST_F(NginxPeerTest, AnswersRangesConditionsAndChunkedIncludes)
{
    // Included pages are sent in chunks, so the body has to be put together again before it is
    // compared.
    std::string ssi = get(nginx_->Port(), "/ssi/page.shtml");
    EXPECT_EQ(header_value(ssi, "Transfer-Encoding"), "chunked");
    EXPECT_TRUE(dechunk(body_of(ssi)) == NginxFixture::SSIText());

    // A range without an end runs to the last byte. Byte positions count from 0 and the end is
    // inclusive, so the last one is size - 1 and the body lacks just the first 1000 bytes.
    std::string range = get(nginx_->Port(), "/large.bin", "Range: bytes=1000-\r\n");
    ASSERT_EQ(range.rfind("HTTP/1.1 206 ", 0), 0u) << range.substr(0, 200);
    size_t size = NginxFixture::LARGE_SIZE;
    EXPECT_EQ(header_value(range, "Content-Range"),
              "bytes 1000-" + std::to_string(size - 1) + "/" + std::to_string(size));
    EXPECT_TRUE(body_of(range) == NginxFixture::LargeBody().substr(1000));

    // The server's own date is sent back unchanged, which must give 304; a date older than the
    // file must give the full document.
    std::string modified = header_value(get(nginx_->Port(), "/small.txt"), "Last-Modified");
    ASSERT_FALSE(modified.empty());
    EXPECT_EQ(get(nginx_->Port(), "/small.txt", "If-Modified-Since: " + modified + "\r\n").rfind("HTTP/1.1 304 ", 0), 0u);
    EXPECT_EQ(get(nginx_->Port(), "/small.txt", "If-Modified-Since: Mon, 01 Jan 2001 00:00:00 GMT\r\n")
                  .rfind("HTTP/1.1 200 ", 0), 0u);
}

TEST_F(NginxPeerTest, KeepsALinkForTheNextRequestAndLogsIt)
{
    int fd = connect_to(nginx_->Port());
    ASSERT_GE(fd, 0);
    // HTTP/1.1 keeps a link open unless told otherwise. No close is asked for, so the answers are
    // read by their length, as read_to_end would wait in vain for the end.
    std::string request = "GET /small.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    for (int i = 0; i < 2; i++) {
        ASSERT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
        EXPECT_EQ(body_of(read_answer(fd)), NginxFixture::SmallText());
    }
    close(fd);
    // Two lines of one connection, numbered 1 and 2 on it.
    std::string log = nginx_->AccessLog();
    // Finds the newest log line of a second request with status 200. What stands before it on the
    // line names the connection: if that is "17", then "17 1 200 " must be in the log as well,
    // which proves that both requests used one link.
    size_t second = log.rfind(" 2 200 ");
    ASSERT_NE(second, std::string::npos) << log;
    size_t lineStart = log.rfind('\n', second);
    // Without a line end before the match it stands on the first line of the log, which starts at
    // 0.
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    std::string connection = log.substr(lineStart, second - lineStart);
    EXPECT_NE(log.find(connection + " 1 200 "), std::string::npos) << log;
}

TEST_F(NginxPeerTest, HttpsServesWithTheTestCAAndEachBadCertificateFailsVerification)
{
    std::string curl = ChildProcess_Find("curl");
    ASSERT_FALSE(curl.empty()) << "curl missing: install scripts/packages/peers.txt";
    std::string out = nginx_->Directory() + "/curl.out";
    struct Case {
        TestCA::Kind kind;
        const char *host;
        int status;  // curl's: 0 fetched, 60 certificate not verified
    } cases[] = {{TestCA::Good, "localhost", 0},     {TestCA::Good, "127.0.0.1", 0},
                 {TestCA::Expired, "localhost", 60}, {TestCA::WrongHost, "localhost", 60},
                 {TestCA::SelfSigned, "localhost", 60}};
    for (const Case &c : cases) {
        // The output of the case before is removed, so a fetch that writes nothing cannot pass
        // with an old file.
        std::remove(out.c_str());
        int status = ChildProcess_Run({curl, "-s", "--max-time", "10", "--cacert", nginx_->CA().CAFile(), "-o", out,
                                       nginx_->TlsURL(c.kind, "/small.txt", c.host)},
                                      20000);
        EXPECT_EQ(status, c.status) << c.kind << " " << c.host;
        if (c.status == 0) {
            EXPECT_EQ(ChildProcess_ReadFile(out), NginxFixture::SmallText());
        }
    }
    // Without the test CA even the good server is not trusted.
    EXPECT_EQ(ChildProcess_Run({curl, "-s", "--max-time", "10", "-o", "/dev/null",
                                nginx_->TlsURL(TestCA::Good, "/small.txt")},
                               20000),
              60);
}

TEST(NginxFixtureTest, StopsByProcessIdAndFreesItsPort)
{
    NginxOptions options;
    options.https = false;
    int port = 0;
    {
        NginxFixture nginx(options);
        ASSERT_TRUE(nginx.Start()) << nginx.Error();
        port = nginx.Port();
        EXPECT_EQ(body_of(get(port, "/small.txt")), NginxFixture::SmallText());
        nginx.Stop();
        // Nothing may accept on the port any more, so the connect must fail. It is tried before
        // the fixture is destroyed, which shows that Stop itself did the work.
        EXPECT_LT(connect_to(port), 0);
    }
}

TEST(ScriptedServerTest, RunsEachLinksScriptAndRecordsTheRequests)
{
    // Each inner list is the script of one link, in the order the links arrive. The second has no
    // closing step, yet talk returns its text, so the end of a script must end the link too.
    ScriptedServer server({
        {ScriptStep::ExpectRequest(), ScriptStep::SendText("first "), ScriptStep::DripText("dripped", 2, 5),
         ScriptStep::CloseLink()},
        {ScriptStep::ExpectRequest(), ScriptStep::SendText("again")},
    });
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(talk(server.Port(), "GET /one HTTP/1.1\r\nHost: x\r\n\r\n"), "first dripped");
    EXPECT_EQ(talk(server.Port(), "POST /two HTTP/1.0\r\nContent-Length: 4\r\n\r\nbody"), "again");
    EXPECT_EQ(talk(server.Port(), "GET /three HTTP/1.0\r\n\r\n"), "again");  // the last script repeats
    server.Stop();
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0], "GET /one HTTP/1.1\r\nHost: x\r\n\r\n");
    // The record of a request includes its body, here the 4 bytes that Content-Length announces.
    EXPECT_EQ(requests[1], "POST /two HTTP/1.0\r\nContent-Length: 4\r\n\r\nbody");
    // Three links were served by two scripts, and the repeated one counts as finished each time.
    EXPECT_EQ(server.Links(), 3);
    EXPECT_EQ(server.Finished(), 3);
}

TEST(ScriptedServerTest, AResetEndsTheLinkWithAnErrorAndStopEndsLongPauses)
{
    // The pause of the first script gives "partial" time to reach the reader before the reset. The
    // second script waits so long that only Stop can end it.
    ScriptedServer server({{ScriptStep::ExpectRequest(), ScriptStep::SendText("partial"), ScriptStep::Wait(50),
                            ScriptStep::ResetLink()},
                           {ScriptStep::ExpectRequest(), ScriptStep::Wait(600000)}});
    ASSERT_TRUE(server.Start());
    int error = 0;
    std::string got = talk(server.Port(), "GET / HTTP/1.0\r\n\r\n", &error);
    EXPECT_EQ(error, ECONNRESET);
    EXPECT_EQ(got, "partial");
    int fd = connect_to(server.Port());
    ASSERT_GE(fd, 0);
    (void)!send(fd, "GET / HTTP/1.0\r\n\r\n", 18, MSG_NOSIGNAL);
    // Waits up to 500 * 10 ms = 5 seconds for the second request to be recorded, so that Stop
    // meets the script in its long pause and not before it.
    for (int i = 0; i < 500 && server.Requests().size() < 2; i++)
        usleep(10000);
    server.Stop();  // returns although the script would pause for ten minutes
    // The first script counts as finished although it ended in a reset; the second was broken off
    // and does not count.
    EXPECT_EQ(server.Finished(), 1);
    close(fd);
}

TEST(ScriptedServerTest, ARequestThatNeverEndsEndsTheScript)
{
    // A header that never ends past the limit: the script stops instead of
    // reading for ever.
    ScriptedServer server({{ScriptStep::ExpectRequest(), ScriptStep::SendText("never")}});
    ASSERT_TRUE(server.Start());
    // No empty line ever ends this header, so the request never becomes complete. It is neither
    // answered nor recorded, and its script is not counted as finished.
    std::string endless = "GET / HTTP/1.0\r\nX: " + std::string(200000, 'a');
    EXPECT_EQ(talk(server.Port(), endless), "");
    server.Stop();
    EXPECT_EQ(server.Finished(), 0);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(NginxPeerTest, TheProxyForwardsTunnelsAndAsksForItsLogin)
{
    ScriptedProxy proxy;
    ASSERT_TRUE(proxy.Start());
    std::string through = talk(proxy.Port(), "GET " + nginx_->URL("/small.txt") +
                                                     " HTTP/1.1\r\nHost: 127.0.0.1\r\nProxy-Connection: keep-alive\r\n\r\n");
    EXPECT_EQ(through.rfind("HTTP/1.1 200 ", 0), 0u) << through;
    EXPECT_EQ(body_of(through), NginxFixture::SmallText());

    int fd = connect_to(proxy.Port());
    ASSERT_GE(fd, 0);
    // The inner request is sent in one piece with CONNECT, without waiting for the proxy's reply.
    // The proxy must therefore pass on the bytes it has already read beyond the first head.
    std::string connect = "CONNECT 127.0.0.1:" + std::to_string(nginx_->Port()) + " HTTP/1.1\r\n\r\n" +
                          "GET /small.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    (void)!send(fd, connect.data(), connect.size(), MSG_NOSIGNAL);
    std::string tunnelled = read_to_end(fd);
    close(fd);
    EXPECT_EQ(tunnelled.rfind("HTTP/1.1 200 Connection established\r\n\r\nHTTP/1.1 200 ", 0), 0u) << tunnelled;
    // The inner call strips the proxy's reply, the outer one the head of the nginx answer.
    EXPECT_EQ(body_of(body_of(tunnelled)), NginxFixture::SmallText());

    // The address is from a block reserved for documentation. The proxy has to refuse it by itself
    // with 403.
    EXPECT_EQ(talk(proxy.Port(), "GET http://192.0.2.1/ HTTP/1.0\r\n\r\n").rfind("HTTP/1.1 403 ", 0), 0u);
    std::string curl = ChildProcess_Find("curl");
    ASSERT_FALSE(curl.empty());
    std::string out = nginx_->Directory() + "/proxy.out";
    // For an https URL curl opens a tunnel through the proxy and checks the certificate inside it,
    // so the test CA is needed here as well.
    EXPECT_EQ(ChildProcess_Run({curl, "-s", "--max-time", "10", "--proxy", "http://127.0.0.1:" + std::to_string(proxy.Port()),
                                "--cacert", nginx_->CA().CAFile(), "-o", out, nginx_->TlsURL(TestCA::Good, "/small.txt")},
                               20000),
              0);
    EXPECT_EQ(ChildProcess_ReadFile(out), NginxFixture::SmallText());
    proxy.Stop();
    auto lines = proxy.RequestLines();
    // Forwarded, tunnelled, refused and curl's request: the refused one is recorded too. Of curl's
    // line only the start is compared, which leaves its HTTP version open.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "GET " + nginx_->URL("/small.txt") + " HTTP/1.1");
    EXPECT_EQ(lines[1], "CONNECT 127.0.0.1:" + std::to_string(nginx_->Port()) + " HTTP/1.1");
    EXPECT_EQ(lines[3].rfind("CONNECT localhost:" + std::to_string(nginx_->TlsPort(TestCA::Good)), 0), 0u);

    ScriptedProxy guarded;
    // The proxy is given the encoded form, the same text that the client later sends in its
    // header. 10 is the length of name, colon and word: 5 + 1 + 4.
    guarded.RequireLogin(Base64_EncodeBytes("proxy:word", 10));
    ASSERT_TRUE(guarded.Start());
    // Without a login the proxy answers 407 and names its realm; the same request with the
    // matching header is forwarded to nginx.
    std::string refused = talk(guarded.Port(), "GET " + nginx_->URL("/small.txt") + " HTTP/1.0\r\n\r\n");
    EXPECT_EQ(refused.rfind("HTTP/1.1 407 ", 0), 0u);
    EXPECT_EQ(header_value(refused, "Proxy-Authenticate"), "Basic realm=\"Test Proxy\"");
    std::string allowed = talk(guarded.Port(), "GET " + nginx_->URL("/small.txt") +
                                                       " HTTP/1.0\r\nProxy-Authorization: Basic " +
                                                       Base64_EncodeBytes("proxy:word", 10) + "\r\n\r\n");
    EXPECT_EQ(body_of(allowed), NginxFixture::SmallText());
}

}  // namespace
