// https through the TLS layer against `openssl s_server -www`: a trusted
// server, a certificate the user is asked about (rejected, accepted), and
// the tunnel through a proxy that only ever sees CONNECT in the clear.

#include <gtest/gtest.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "core/PrefsGlobals.h"
#include "fixtures/net/TransferOwner.h"
#include "net/Auth.h"
#include "net/Base64.h"
#include "net/CertificateRequest.h"
#include "net/DiskCache.h"
#include "net/Dns.h"
#include "net/GUIRequest.h"
#include "net/Http.h"
#include "net/Proxy.h"
#include "platform/tls/TlsContext.h"
#include "platform/tls/TlsExceptionList.h"
#include "support/ChildProcess.h"
#include "support/ScriptedProxy.h"
#include "support/TestCA.h"
#include "tests/support/LoopbackPort.h"

using namespace transfer_test;

namespace {

int connect_to(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// openssl s_server with one certificate, answering GET with its status page.
class TlsPeer {
public:
    // Runs the server as a child process on a port that was free a moment ago, and returns true
    // only once a connection to it has succeeded. A test may therefore use Port() right after a
    // successful Start, with no waiting of its own.
    bool Start(const TestCA::Pair &pair)
    {
        port_ = LoopbackPort_Free();
        std::string openssl = ChildProcess_Find("openssl");
        if (openssl.empty() ||
            !process_.Start({openssl, "s_server", "-quiet", "-accept", "127.0.0.1:" + std::to_string(port_), "-cert",
                             pair.certificate, "-key", pair.key, "-www"}))
            return false;
        for (int i = 0; i < 250; i++) {  // up to 5 s for it to listen
            // The probe connects and closes without a TLS handshake, so the server has already
            // seen one empty connection before the client's first.
            int fd = connect_to(port_);
            if (fd >= 0) {
                close(fd);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    int Port() const { return port_; }

private:
    ChildProcess process_;
    int port_ = 0;
};

// A proxy that answers CONNECT with 200 and relays bytes to the target,
// keeping everything it saw from the client.
class TunnelProxy {
public:
    // Binds with port 0, so the kernel picks a free port and getsockname reads it back. The socket
    // listens before the constructor returns, so a client may connect before the thread gets to
    // accept. The thread is started in the body and not in the initialiser list: run() uses stop_,
    // lock_ and seen_, which are declared after thread_ and would not be built yet.
    explicit TunnelProxy(int target) : target_(target)
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && listen(listener_, 4) == 0 &&
            getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    // run() looks at stop_ between waits of 20 ms, so the join is short even with the tunnel still
    // open. The listener is closed only after the join, because the thread polls and accepts on
    // it.
    ~TunnelProxy()
    {
        stop_ = true;
        thread_.join();
        close(listener_);
    }
    int Port() const { return port_; }
    // Returns a copy made under the lock, since the relay may still be appending while the test
    // looks at the text.
    std::string Seen()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return seen_;
    }

private:
    // Serves a single client on the proxy's thread: wait for the connection, collect the CONNECT
    // header, answer it, then copy bytes both ways until one end closes, the time is up or the
    // destructor sets stop_.
    void run()
    {
        pollfd p{listener_, POLLIN, 0};
        for (int i = 0; i < 500 && !stop_; i++)  // up to 10 s for the client
            if (poll(&p, 1, 20) > 0)
                break;
        // revents starts at 0 and stays so when no poll reported anything, so running out of time
        // ends here instead of blocking in accept.
        if (stop_ || !(p.revents & POLLIN))
            return;
        int client = accept(listener_, nullptr, nullptr);
        std::string head;
        char piece[4096];
        for (int i = 0; i < 250 && head.find("\r\n\r\n") == std::string::npos && !stop_; i++) {
            pollfd c{client, POLLIN, 0};
            if (poll(&c, 1, 20) <= 0)
                continue;
            // Byte by byte: nothing behind the CONNECT header is taken here.
            ssize_t got = recv(client, piece, 1, 0);
            if (got <= 0)
                break;
            head.append(piece, 1);
        }
        {
            // The header is stored before the 200 is sent, so what the client sends through the
            // tunnel is always appended behind it.
            std::lock_guard<std::mutex> hold(lock_);
            seen_ = head;
        }
        // When the target cannot be reached server is -1: the relay loop below is then skipped and
        // the client finds its link closed right after the 200.
        int server = connect_to(target_);
        const char *answer = "HTTP/1.0 200 Connection established\r\n\r\n";
        send(client, answer, std::strlen(answer), MSG_NOSIGNAL);
        for (int i = 0; i < 500 && !stop_ && server >= 0; i++) {  // relay for up to 10 s
            pollfd both[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (poll(both, 2, 20) <= 0)
                continue;
            bool ended = false;
            for (int side = 0; side < 2; side++) {
                // POLLHUP counts as readable so that a side that has gone away reaches recv, whose
                // result of 0 or less ends the relay.
                if (!(both[side].revents & (POLLIN | POLLHUP)))
                    continue;
                ssize_t got = recv(both[side].fd, piece, sizeof piece, 0);
                if (got <= 0) {
                    ended = true;
                    break;
                }
                // Only side 0, the client, is recorded. Searching Seen() for a text thus tells
                // what the client gave away, not what the server sent back.
                if (side == 0) {
                    std::lock_guard<std::mutex> hold(lock_);
                    seen_.append(piece, size_t(got));
                }
                // 1 - side is the opposite end: bytes from the client (0) go to the server (1) and
                // the reverse. MSG_NOSIGNAL keeps a receiver that has already closed from killing
                // the test program with SIGPIPE.
                send(both[1 - side].fd, piece, size_t(got), MSG_NOSIGNAL);
            }
            if (ended)
                break;
        }
        if (server >= 0)
            close(server);
        close(client);
    }

    int listener_ = -1, port_ = 0, target_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::string seen_;
};

// A TLS server of our own for answers s_server cannot give: it reads one
// request and writes the scripted answer in one piece (one record), then
// keeps the link open until the test ends.
class TlsScriptedServer {
public:
    // With renegotiateTo, the server speaks TLS 1.2 and, after the request,
    // renegotiates to that certificate; it answers only once that is done.
    TlsScriptedServer(const TestCA::Pair &pair, std::string reply, const TestCA::Pair *renegotiateTo = nullptr)
        : reply_(std::move(reply))
    {
        context_ = SSL_CTX_new(TLS_server_method());
        ok_ = context_ && SSL_CTX_use_certificate_chain_file(context_, pair.certificate.c_str()) == 1 &&
              SSL_CTX_use_PrivateKey_file(context_, pair.key.c_str(), SSL_FILETYPE_PEM) == 1;
        // The pair is copied, as the thread reads it long after the constructor's pointer argument
        // was given.
        if (ok_ && renegotiateTo) {
            renegotiateTo_ = *renegotiateTo;
            renegotiating_ = true;
            // A full second handshake, so the other certificate is really sent.
            SSL_CTX_set_options(context_, SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
            // TLS 1.3 has no renegotiation, so without this ceiling both sides would agree on it
            // and SSL_renegotiate would fail.
            ok_ = SSL_CTX_set_max_proto_version(context_, TLS1_2_VERSION) == 1;
            signal(SIGPIPE, SIG_IGN);  // the client may have gone when the server writes
        }
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ok_ = ok_ && bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
              listen(listener_, 4) == 0 && getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) == 0;
        port_ = ntohs(address.sin_port);
        // The thread runs only when the certificate, the key and the socket are all in place.
        // Otherwise nobody accepts, which is why a test asserts Ok() before it fetches and why the
        // destructor asks joinable().
        if (ok_)
            thread_ = std::thread([this] { run(); });
    }
    // The thread uses both the listener and the context, so they are released after the join. A
    // read in progress does not look at stop_; the join then waits for the socket's receive
    // timeout.
    ~TlsScriptedServer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        close(listener_);
        SSL_CTX_free(context_);
    }
    bool Ok() const { return ok_; }
    int Port() const { return port_; }
    // Whether the client went through with the renegotiation.
    bool Renegotiated() const { return renegotiated_; }

private:
    // The renegotiation; TRUE once it has ended (the client took part).
    bool renegotiate(SSL *ssl)
    {
        // The new certificate and key go into this one connection, not into the context.
        // SSL_do_handshake here only sends the request to renegotiate; the client's part is still
        // to come.
        if (SSL_use_certificate_file(ssl, renegotiateTo_.certificate.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_use_PrivateKey_file(ssl, renegotiateTo_.key.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_renegotiate(ssl) != 1 || SSL_do_handshake(ssl) != 1)
            return false;
        // The server works through the client's handshake messages inside SSL_read, so it has to
        // read although it wants no data. A read may complete the handshake and then time out
        // waiting for data, so the result is taken from the pending state and not from how the
        // loop ended.
        for (int i = 0; i < 20 && SSL_renegotiate_pending(ssl); i++) {
            char ignored[16];
            if (SSL_read(ssl, ignored, sizeof ignored) <= 0)
                break;
        }
        return !SSL_renegotiate_pending(ssl);
    }

    void run()
    {
        pollfd p{listener_, POLLIN, 0};
        for (int i = 0; i < 500 && !stop_; i++)
            if (poll(&p, 1, 20) > 0)
                break;
        if (stop_ || !(p.revents & POLLIN))
            return;
        int fd = accept(listener_, nullptr, nullptr);
        // SSL_accept and SSL_read block without looking at stop_. This limit of 5 s on each
        // receive keeps a silent client from holding up the thread, and with it the destructor,
        // for good.
        timeval limit{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        SSL *ssl = SSL_new(context_);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1) {
            std::string request;
            char piece[2048];
            while (request.find("\r\n\r\n") == std::string::npos) {
                int got = SSL_read(ssl, piece, sizeof piece);
                if (got <= 0)
                    break;
                request.append(piece, size_t(got));
            }
            if (renegotiating_)
                renegotiated_ = renegotiate(ssl);
            // With a renegotiation the reply is written only after the client has accepted the new
            // certificate, so any of it in the client's data would show that the client went
            // along.
            if (!renegotiating_ || renegotiated_)
                SSL_write(ssl, reply_.data(), int(reply_.size()));
            // Holds the link for up to 500 times 10 ms, 5 s, so that the client cannot take a
            // closed connection for the end of the answer. After a failed renegotiation there is
            // nothing to hold and the loop ends at once.
            for (int i = 0; i < 500 && !stop_ && !(renegotiating_ && !renegotiated_); i++)  // the link stays open
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
        close(fd);
    }

    SSL_CTX *context_ = nullptr;
    std::string reply_;
    TestCA::Pair renegotiateTo_;
    bool renegotiating_ = false;
    std::atomic<bool> renegotiated_{false};
    bool ok_ = false;
    int listener_ = -1, port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

// SetUp resets the count but not the answer, which stays as the last test left it. A test that
// expects a question therefore sets the answer itself.
std::atomic<LONG> g_certificateAnswer{CERTIFICATE_ANSWER_REJECT};
std::atomic<int> g_certificateQuestions{0};

// Stands in for the user. The answer and the count are written before GUIRequest_Reply, because
// the reply lets the asker go on and read them. TRUE says that the question was taken.
BOOL answer_certificate(GUIRequest *request, APTR)
{
    reinterpret_cast<CertificateRequest *>(request)->crq_Answer = g_certificateAnswer.load();
    g_certificateQuestions++;
    GUIRequest_Reply(request);
    return TRUE;
}

std::atomic<int> g_loginQuestions{0};

// Answers the proxy's login question with the ready Base64 form of "user:password", as Basic
// authentication sends it: the 10 bytes of "proxy:word" become 16 characters. As in
// answer_certificate, everything is filled in before the reply.
BOOL answer_login(GUIRequest *request, APTR)
{
    auto *credentials = reinterpret_cast<CredentialRequest *>(request);
    std::string login = Base64_EncodeBytes("proxy:word", 10);
    std::strncpy(credentials->cr_Answer, login.c_str(), sizeof credentials->cr_Answer - 1);
    credentials->cr_Result = 1;
    g_loginQuestions++;
    GUIRequest_Reply(request);
    return TRUE;
}

// Gives each test the real client with a TLS context that trusts only a freshly made authority, no
// disk cache, no remembered proxy login and a scripted answer to certificate questions. A proxy
// and an answer to login questions are added by the tests that need them.
class HttpSecureTest : public TransferTest {
protected:
    void SetUp() override
    {
        // The resolver and the client are set up before the base fixture; TearDown runs the base
        // first, so the context and the handlers go only after it.
        ASSERT_TRUE(Dns_Init());
        Http_Init();
        TransferTest::SetUp();
        ASSERT_TRUE(ca_.Make()) << ca_.Error();
        // The authority's certificate is the only file in the drawer. A server certificate it
        // signed is accepted without a question, while a self-signed one has to be asked about.
        drawer_ = ca_.Directory() + "/drawer";
        std::filesystem::create_directory(drawer_);
        std::filesystem::copy_file(ca_.CAFile(), drawer_ + "/ca.pem");
        TlsContextOptions options;
        options.certificateDrawer = drawer_.c_str();
        context_ = Tls_CreateContext(&options);
        ASSERT_NE(context_, nullptr);
        Http_SetTlsContext(context_);
        // A cached document could answer a fetch without any TLS link. The client works from
        // copies of the settings, so the new value counts only once Prefs_CacheGlobals has run.
        ASSERT_TRUE(Prefs_SetInt(PREF_CACHE_DISKSIZE, 0));
        Prefs_CacheGlobals();
        ASSERT_TRUE(GUIRequest_Init());
        GUIRequestHandler handler{answer_certificate, nullptr, nullptr};
        GUIRequest_SetHandler(GUIREQUEST_CERTIFICATE, &handler);
        g_certificateQuestions = 0;
        // The proxy login holds for the whole session. One left by an earlier test would go out
        // with the first CONNECT, and the login tests would see no refusal.
        Http_ClearProxyCredentials();
    }
    // Called after the proxy has started, since its port is known only then. Proxy_ReadSettings
    // comes last, to pick up the values just stored. A failed ASSERT leaves only this helper; the
    // test itself goes on.
    void UseSecureProxy(int port)
    {
        ASSERT_TRUE(Prefs_SetInt(PREF_PROXY_MODE, PROXY_MODE_MANUAL));
        ASSERT_TRUE(Prefs_SetInt(PREF_PROXY_USESSL, 1));
        ASSERT_TRUE(Prefs_SetString(PrefId_ProxyHost(6), "127.0.0.1"));
        ASSERT_TRUE(Prefs_SetInt(PrefId_ProxyPort(6), port));
        Proxy_ReadSettings();
    }
    void TearDown() override
    {
        TransferTest::TearDown();
        GUIRequest_SetHandler(GUIREQUEST_CERTIFICATE, nullptr);
        // Only the login test installs this handler. Removing it after every test keeps the
        // refused tunnel test without an answer, whatever the order of the tests.
        GUIRequest_SetHandler(GUIREQUEST_CREDENTIALS, nullptr);
        GUIRequest_Cleanup();
        Http_ClearProxyCredentials();
        // The client must let go of the context before it is deleted, or it would keep a pointer
        // to freed memory.
        Http_SetTlsContext(nullptr);
        Tls_DeleteContext(context_);
        Proxy_Cleanup();
        NetServer_SetProtocolMachine(PROTO_HTTP, nullptr);
    }
    // Opens the URL and pumps until the owner is done. Questions are served inside the condition,
    // on every round: a transfer that waits for an answer about a certificate or a login would
    // otherwise never end.
    Owner &Fetch(const std::string &url)
    {
        Owner &owner = NewOwner();
        Open(owner, url);
        EXPECT_TRUE(Pump([&] {
            GUIRequest_Serve();
            return owner.done();
        })) << url;
        return owner;
    }
    TestCA ca_;
    std::string drawer_;
    TlsContext *context_ = nullptr;
};

TEST_F(HttpSecureTest, ATrustedServerAnswersOverTls)
{
    TlsPeer peer;
    ASSERT_TRUE(peer.Start(ca_.Server(TestCA::Good)));
    Owner &owner = Fetch("https://localhost:" + std::to_string(peer.Port()) + "/");
    EXPECT_EQ(owner.doneState, 1) << owner.errorText;
    // The name of the server program appears in its status page, so finding it shows that the
    // decrypted body arrived, not just that the handshake went well.
    EXPECT_NE(owner.data.find("s_server"), std::string::npos) << owner.data;
    EXPECT_EQ(g_certificateQuestions.load(), 0);
}

TEST_F(HttpSecureTest, AnUnverifiedCertificateIsPutToTheUser)
{
    struct Case {
        const char *name;
        LONG answer;
        LONG doneState;
    } cases[] = {
        {"rejected", CERTIFICATE_ANSWER_REJECT, -1},
        {"accepted once", CERTIFICATE_ANSWER_ONCE, 1},
    };
    // Each case gets a server of its own. The rejection comes first because an acceptance leaves
    // an exception behind, which could keep a later case from being asked at all.
    for (const Case &c : cases) {
        TlsPeer peer;
        ASSERT_TRUE(peer.Start(ca_.Server(TestCA::SelfSigned)));
        g_certificateAnswer = c.answer;
        g_certificateQuestions = 0;
        Owner &owner = Fetch("https://localhost:" + std::to_string(peer.Port()) + "/");
        EXPECT_EQ(g_certificateQuestions.load(), 1) << c.name;
        EXPECT_EQ(owner.doneState, c.doneState) << c.name << " " << owner.errorText;
        if (c.doneState == 1) {
            EXPECT_NE(owner.data.find("s_server"), std::string::npos) << c.name;
            // The answer holds as an exception: the next link is not asked about.
            ASSERT_TRUE(DrainConnections());
            // The earlier link has been drained, so this fetch needs a new handshake. The count
            // staying at 1 then shows the exception at work and not a reused connection.
            EXPECT_EQ(Fetch("https://localhost:" + std::to_string(peer.Port()) + "/again").doneState, 1);
            EXPECT_EQ(g_certificateQuestions.load(), 1);
        }
        else
            EXPECT_EQ(owner.errorText.rfind("SSL handshake failed", 0), 0u) << owner.errorText;
        ASSERT_TRUE(DrainConnections());
    }
}

TEST_F(HttpSecureTest, ThroughAProxyOnlyTheConnectRequestIsInTheClear)
{
    TlsPeer peer;
    ASSERT_TRUE(peer.Start(ca_.Server(TestCA::Good)));
    // Declared after the peer, so it is destroyed first: its relay thread has ended before the
    // server behind it goes away.
    TunnelProxy proxy(peer.Port());
    UseSecureProxy(proxy.Port());
    Owner &owner = Fetch("https://localhost:" + std::to_string(peer.Port()) + "/secret?q=1");
    EXPECT_EQ(owner.doneState, 1) << owner.errorText;
    EXPECT_NE(owner.data.find("s_server"), std::string::npos);
    std::string seen = proxy.Seen();
    // rfind with position 0 can match only at the start, so a result of 0 means that the text
    // begins with this line. The CONNECT names host and port, but the path and the query must not
    // show up anywhere in the recorded bytes.
    EXPECT_EQ(seen.rfind("CONNECT localhost:" + std::to_string(peer.Port()) + " HTTP/1.0\r\n", 0), 0u) << seen;
    EXPECT_EQ(seen.find("secret"), std::string::npos);
    EXPECT_EQ(seen.find("GET "), std::string::npos);
}

TEST_F(HttpSecureTest, AProxyThatWantsALoginGetsItWithTheNextConnect)
{
    TlsPeer peer;
    ASSERT_TRUE(peer.Start(ca_.Server(TestCA::Good)));
    ScriptedProxy proxy;
    std::string login = Base64_EncodeBytes("proxy:word", 10);
    proxy.RequireLogin(login);
    ASSERT_TRUE(proxy.Start());
    UseSecureProxy(proxy.Port());
    GUIRequestHandler handler{answer_login, nullptr, nullptr};
    GUIRequest_SetHandler(GUIREQUEST_CREDENTIALS, &handler);
    g_loginQuestions = 0;
    Owner &owner = Fetch("https://localhost:" + std::to_string(peer.Port()) + "/");
    EXPECT_EQ(owner.doneState, 1) << owner.errorText;
    EXPECT_NE(owner.data.find("s_server"), std::string::npos);
    EXPECT_EQ(g_loginQuestions.load(), 1);
    auto requests = proxy.Requests();
    // Exactly two requests: the first CONNECT without a login, which the proxy refuses, and the
    // second with the answer to the one question. The closing line break in the last check makes
    // sure that nothing follows the login in its header.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].find("Proxy-Authorization"), std::string::npos);
    EXPECT_NE(requests[1].find("Proxy-Authorization: Basic " + login + "\r\n"), std::string::npos) << requests[1];
}

TEST_F(HttpSecureTest, ATunnelTheProxyRefusesFailsWithoutItsPage)
{
    TlsPeer peer;
    ASSERT_TRUE(peer.Start(ca_.Server(TestCA::Good)));
    ScriptedProxy proxy;
    proxy.RequireLogin(Base64_EncodeBytes("proxy:word", 10));
    ASSERT_TRUE(proxy.Start());
    UseSecureProxy(proxy.Port());
    // Nobody answers the login question: the transfer fails.
    Owner &owner = Fetch("https://localhost:" + std::to_string(peer.Port()) + "/");
    EXPECT_EQ(owner.doneState, -1);
    // The error carries the proxy's own status line, so the transfer ended on the refused CONNECT
    // and not on a failed TLS handshake.
    EXPECT_EQ(owner.errorText.rfind("Server returned: HTTP/1.1 407", 0), 0u) << owner.errorText;
}

// A trusted server that renegotiates to a self-signed certificate after
// the request: the transfer fails with its reason, and nothing the server
// would send under the new certificate is delivered.
TEST_F(HttpSecureTest, AServerThatRenegotiatesToAnUntrustedCertificateGetsNothingThrough)
{
    // The reply is complete, with a length of 6 for "secret". A client that accepted the second
    // certificate would end with state 1 and this text, so the checks below cannot pass by way of
    // a broken answer.
    TlsScriptedServer server(ca_.Server(TestCA::Good),
                             "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 6\r\n\r\nsecret",
                             &ca_.Server(TestCA::SelfSigned));
    ASSERT_TRUE(server.Ok());
    Owner &owner = Fetch("https://localhost:" + std::to_string(server.Port()) + "/renegotiates");
    EXPECT_EQ(owner.doneState, -1);
    EXPECT_NE(owner.errorText, "");
    EXPECT_EQ(owner.data.find("secret"), std::string::npos) << owner.data;
    EXPECT_FALSE(server.Renegotiated());
    EXPECT_EQ(g_certificateQuestions.load(), 0);  // refused, not put to the user
}

TEST_F(HttpSecureTest, AChunkedAnswerInOneRecordEndsWithItsLastChunk)
{
    // The first chunk is longer than the line buffer takes at once.
    std::string big(5000, 'b');
    // Chunk sizes are hexadecimal: 1388 is 5000, the length of big. Then come 5 bytes "hello" and
    // 6 bytes " world" with its leading space, whose size line carries an extension (";x=y") to be
    // skipped. The 0 ends the body, which is 5011 bytes long. The whole reply stays below the
    // 16384 bytes a TLS record can hold, so one write makes one record.
    TlsScriptedServer server(ca_.Server(TestCA::Good),
                             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Type: text/plain\r\n\r\n"
                             "1388\r\n" + big + "\r\n5\r\nhello\r\n6;x=y\r\n world\r\n0\r\n\r\n");
    ASSERT_TRUE(server.Ok());
    // Opened and pumped by hand instead of with Fetch, to set a shorter limit. It has to stay
    // below the 5 s for which the server holds the link, or the server's close could end the
    // transfer instead of the last chunk.
    Owner &owner = NewOwner();
    Open(owner, "https://localhost:" + std::to_string(server.Port()) + "/chunks");
    // All of it sits decrypted in the TLS link at once; the server keeps
    // the link open, so only reading what is held ends the transfer.
    ASSERT_TRUE(Pump([&] { return owner.done(); }, 3000));
    EXPECT_EQ(owner.doneState, 1) << owner.errorText;
    EXPECT_EQ(owner.data, big + "hello world");
    EXPECT_EQ(owner.mime, "text/plain");
}

}  // namespace
