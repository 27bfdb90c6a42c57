// The HTTP client against a real server (nginx): documents plain, large and
// chunked, kept links, redirects and their bound, cookies, conditional
// requests answered from the disk cache, resumed downloads, Basic logins
// and https with good and bad certificates.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "net/Base64.h"
#include "net/MemCache.h"
#include "tests/net/HttpPeerTest.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/NginxFixture.h"

using namespace http_peer_test;

namespace {

// One line of the peer's access log (fields as NginxFixture.h lists them;
// "-" where the request had none).
struct LogLine {
    // The link the request came on, kept as text because it is only compared for equality.
    std::string connection;
    // Place of the request on its link, counting from 1. It goes back to 1 when a new link is
    // opened, so it shows whether a link was reused.
    int number = 0;
    int status = 0;
    std::string request, authorization, range, modifiedSince, cookie;
};

// Turns access log text into one entry per line, in log order. The leading words are read with
// stream extraction, and the quoted fields are cut out by their quote marks because a request such
// as "GET /small.txt HTTP/1.1" has spaces in it. A line with too few fields still yields an entry,
// with the missing fields left at their defaults, so the number of entries equals the number of
// lines.
std::vector<LogLine> parse_log(const std::string &text)
{
    std::vector<LogLine> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        LogLine entry;
        std::istringstream words(line);
        // Read only to step over the fourth word; its value is not kept.
        std::string bytes;
        words >> entry.connection >> entry.number >> entry.status >> bytes;
        // The order here must match the order of the quoted fields in the log format, since they
        // are assigned by position alone.
        std::string *quoted[] = {&entry.request, &entry.authorization, &entry.range, &entry.modifiedSince,
                                 &entry.cookie};
        size_t at = 0;
        for (std::string *field : quoted) {
            size_t open = line.find('"', at);
            // When no opening quote is found, close takes the same npos, so the single test below
            // covers both a missing field and an unterminated one.
            size_t close = open == std::string::npos ? open : line.find('"', open + 1);
            if (close == std::string::npos)
                break;
            *field = line.substr(open + 1, close - open - 1);
            // The search resumes behind the closing quote. Starting on it would take that quote as
            // the opening of the next field.
            at = close + 1;
        }
        lines.push_back(entry);
    }
    return lines;
}

// Runs the tests of this suite against one shared nginx. The log therefore grows from test to
// test, and each test looks only at the part written after its own SetUp.
class HttpNginxTest : public HttpPeerTest {
protected:
    static void SetUpTestSuite()
    {
        nginx_ = std::make_unique<NginxFixture>();
        // The result is only stored here; SetUp asserts on it, so a server that did not start
        // fails each test with the server's own error text.
        started_ = nginx_->Start();
    }
    static void TearDownTestSuite() { nginx_.reset(); }
    void SetUp() override
    {
        ASSERT_TRUE(started_) << nginx_->Error();
        HttpPeerTest::SetUp();
        // Taken after the base SetUp, as the last step before the test body. Log() cuts the text
        // at this offset.
        logStart_ = nginx_->AccessLog().size();
    }
    void TearDown() override
    {
        // Links are drained before the base class takes down its state, so a test starts with no
        // link left over from the one before. The count of requests per link relies on that.
        EXPECT_TRUE(DrainConnections());
        HttpPeerTest::TearDown();
    }

    // The log lines of this test's requests.
    std::vector<LogLine> Log() const { return parse_log(nginx_->AccessLog().substr(logStart_)); }

    // Follows redirects as a browser object does: opens the final URL again
    // while the judgement says so. Returns the last owner; hops counts the
    // redirects followed, verdict the last judgement.
    Owner &Follow(const std::string &url, ULONG &hops, HttpRedirectVerdict &verdict)
    {
        hops = 0;
        verdict = HTTP_REDIRECT_FOLLOW;
        std::string current = url;
        for (;;) {
            // Reload makes each hop go to the server, so that each one shows up in the log.
            Owner &owner = Fetch(current, NETREQF_RELOAD);
            // A failed transfer ends the walk too. The verdict then keeps its last value, so
            // callers must look at the returned owner as well.
            if (owner.finalURL.empty() || owner.doneState != 1)  // no redirect
                return owner;
            // hops is the number of redirects already followed, not counting the one being judged.
            verdict = Http_JudgeRedirect(current.c_str(), owner.finalURL.c_str(), hops);
            // The second condition is a backstop: should the judgement never refuse, the loop
            // still ends and the test fails instead of hanging.
            if (verdict != HTTP_REDIRECT_FOLLOW || hops > 2 * HTTP_REDIRECT_MAX)
                return owner;
            hops++;
            current = owner.finalURL;
        }
    }

    static std::unique_ptr<NginxFixture> nginx_;
    static bool started_;
    size_t logStart_ = 0;
};
std::unique_ptr<NginxFixture> HttpNginxTest::nginx_;
bool HttpNginxTest::started_ = false;

TEST_F(HttpNginxTest, DocumentsArriveWholeWithTheirTypes)
{
    struct Case {
        std::string path, mime, body;
    } cases[] = {
        {"/small.txt", "text/plain", NginxFixture::SmallText()},
        {"/large.bin", "application/octet-stream", NginxFixture::LargeBody()},
        {"/ssi/page.shtml", "text/html", NginxFixture::SSIText()},  // chunked
        // The Host header names the port when it is not 80.
        {"/echo-host", "text/plain", "127.0.0.1:" + std::to_string(nginx_->Port()) + "\n"},
    };
    for (const Case &c : cases) {
        Owner &owner = Fetch(nginx_->URL(c.path));
        EXPECT_EQ(owner.doneState, 1) << c.path << ": " << owner.errorText;
        EXPECT_EQ(owner.mime, c.mime) << c.path;
        EXPECT_EQ(owner.data.size(), c.body.size()) << c.path;
        // Compared inside EXPECT_TRUE so that a mismatch in the large body does not print both
        // strings; the size check above gives the useful detail.
        EXPECT_TRUE(owner.data == c.body) << c.path;
    }
}

TEST_F(HttpNginxTest, ALinkIsKeptForTheNextTransferToTheSameServer)
{
    for (int i = 0; i < 3; i++) {
        // Without the reload flag a later round could be answered from the cache and leave no log
        // line.
        Owner &owner = Fetch(nginx_->URL("/small.txt"), NETREQF_RELOAD);
        EXPECT_EQ(owner.data, NginxFixture::SmallText());
    }
    std::vector<LogLine> log = Log();
    // Fatal on a mismatch, because the loop below indexes the entries.
    ASSERT_EQ(log.size(), 3u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(log[i].connection, log[0].connection) << "request " << i << " came on another link";
        // One kept link gives 1, 2, 3. A fresh link for each transfer would give 1 each time.
        EXPECT_EQ(log[i].number, i + 1);
    }
}

TEST_F(HttpNginxTest, RedirectsNameTheFinalURLAndAChainIsFollowedToItsEnd)
{
    Owner &one = Fetch(nginx_->URL("/redir1"));
    // The fetch itself stops at the redirect and only reports the target; the log below has no
    // request for the target between the first two entries.
    EXPECT_EQ(one.finalURL, nginx_->URL("/small.txt"));
    ULONG hops = 0;
    HttpRedirectVerdict verdict;
    Owner &chain = Follow(nginx_->URL("/chain1"), hops, verdict);
    // chain1 to chain2, chain2 to chain3 and chain3 to small.txt make three hops. The fourth fetch
    // reports no final URL, so Follow returns with the verdict of the third.
    EXPECT_EQ(hops, 3u);
    EXPECT_EQ(verdict, HTTP_REDIRECT_FOLLOW);
    EXPECT_EQ(chain.data, NginxFixture::SmallText());
    std::vector<std::string> requested;
    for (const LogLine &line : Log())
        requested.push_back(line.request);
    EXPECT_EQ(requested, (std::vector<std::string>{"GET /redir1 HTTP/1.1", "GET /chain1 HTTP/1.1",
                                                   "GET /chain2 HTTP/1.1", "GET /chain3 HTTP/1.1",
                                                   "GET /small.txt HTTP/1.1"}));
}

TEST_F(HttpNginxTest, ARedirectLoopStopsAfterTwentyHops)
{
    ULONG hops = 0;
    HttpRedirectVerdict verdict;
    Follow(nginx_->URL("/loop"), hops, verdict);
    EXPECT_EQ(verdict, HTTP_REDIRECT_TOO_MANY);
    // The refused redirect is not counted: the judgement made with hops at the maximum says no
    // before the increment.
    EXPECT_EQ(hops, HTTP_REDIRECT_MAX);
    EXPECT_EQ(Log().size(), size_t(HTTP_REDIRECT_MAX + 1));  // the first request and twenty more
}

TEST_F(HttpNginxTest, CookiesOfTheServerGoBackToIt)
{
    Owner &set = Fetch(nginx_->URL("/cookie"));
    EXPECT_EQ(set.data, "cookie set\n");
    Owner &echo = Fetch(nginx_->URL("/echo-cookie"));
    EXPECT_NE(echo.data.find(NginxFixture::COOKIE_FIRST), std::string::npos) << echo.data;
    EXPECT_NE(echo.data.find(NginxFixture::COOKIE_SECOND), std::string::npos) << echo.data;
}

TEST_F(HttpNginxTest, AnUnchangedDocumentComesFromTheDiskCacheAfterA304)
{
    std::string url = nginx_->URL("/large.bin");
    Owner &first = Fetch(url);
    ASSERT_EQ(first.doneState, 1) << first.errorText;
    EXPECT_TRUE(Cached(url));
    // A new session: the copy is no longer verified, so it is asked for
    // with its date.
    ASSERT_TRUE(DrainConnections());
    // The order matters: links are drained and the net server stopped before the cache pool goes,
    // and the new pool exists before the server starts again. The document survives on disk, but
    // its verified mark does not.
    NetServer_Stop();
    DiskCache_DeletePool();
    ASSERT_TRUE(DiskCache_CreatePool());
    ASSERT_TRUE(NetServer_Start());
    Owner &again = Fetch(url);
    EXPECT_EQ(again.doneState, 1) << again.errorText;
    // A 304 carries no body, so these bytes can only have come from the stored copy.
    EXPECT_TRUE(again.data == NginxFixture::LargeBody());
    EXPECT_TRUE(DiskCache_IsVerified(url.c_str()));
    std::vector<LogLine> log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].modifiedSince, "-");
    EXPECT_NE(log[1].modifiedSince, "-");
    EXPECT_EQ(log[1].status, 304);
}

TEST_F(HttpNginxTest, ASaveFromAnOffsetAsksForTheRestWithARange)
{
    std::string path = dir_ + "/resumed.bin";
    std::string body = NginxFixture::LargeBody();
    // Must be smaller than the large body, or no remainder would be left to ask for.
    const ULONG offset = 1000000;
    ASSERT_TRUE(ChildProcess_WriteFile(path, body.substr(0, offset)));
    Owner &owner = NewOwner(Answer::Wait);
    NetRequest *request = Open(owner, nginx_->URL("/large.bin"), nullptr, NETREQF_RELOAD);
    // Waits for the first event, so the request is already under way when the test decides to save
    // it to a file.
    ASSERT_TRUE(Serve([&] { return !owner.events.empty(); }));
    NetRequest_SaveToFile(request, path.c_str(), offset);
    ASSERT_TRUE(Serve([&] { return owner.done(); }));
    EXPECT_EQ(owner.doneState, 1) << owner.errorText;
    std::string saved = ChildProcess_ReadFile(path);
    EXPECT_EQ(saved.size(), body.size());
    // Comparing the whole file shows both that the first part was kept and that the rest was
    // joined on at the right byte.
    EXPECT_TRUE(saved == body);
    bool ranged = false;
    // One matching line is enough, since the opening request may be logged without a range. The
    // expected value is "bytes=1000000-", open at the end, answered with 206 for partial content.
    for (const LogLine &line : Log())
        ranged |= line.range == "bytes=" + std::to_string(offset) + "-" && line.status == 206;
    EXPECT_TRUE(ranged) << nginx_->AccessLog().substr(logStart_);
}

TEST_F(HttpNginxTest, ABasicLoginIsAskedOnceAndOfferedOnlyToItsRealmAndOrigin)
{
    answers_.user = NginxFixture::USER;
    answers_.password = NginxFixture::PASSWORD;
    // Needed for the https step further down, which would otherwise raise a certificate question.
    TrustAuthority(nginx_->CA().CAFile());
    (void)AuthCache_Load();  // saving is allowed only after a load (there is no file yet)

    Owner &first = Fetch(nginx_->URL("/auth/secret.txt"));
    EXPECT_EQ(first.doneState, 1) << first.errorText;
    EXPECT_EQ(first.data, NginxFixture::SecretText());
    ASSERT_EQ(answers_.passwords.size(), 1u);
    EXPECT_EQ(answers_.passwords[0].realm, NginxFixture::REALM);
    EXPECT_EQ(answers_.passwords[0].server, "127.0.0.1");
    EXPECT_EQ(answers_.passwords[0].port, nginx_->Port());

    Owner &again = Fetch(nginx_->URL("/auth/secret.txt"), NETREQF_RELOAD);
    EXPECT_EQ(again.data, NginxFixture::SecretText());
    EXPECT_EQ(answers_.passwords.size(), 1u);  // remembered: not asked again

    // Another realm on the same server, and the same realm over https on
    // another port: asked again each time.
    Owner &other = Fetch(nginx_->URL("/auth2/secret.txt"));
    EXPECT_EQ(other.data, NginxFixture::SecretText());
    ASSERT_EQ(answers_.passwords.size(), 2u);
    EXPECT_EQ(answers_.passwords[1].realm, NginxFixture::OTHER_REALM);
    Owner &secure = Fetch(nginx_->TlsURL(TestCA::Good, "/auth/secret.txt", "127.0.0.1"));
    EXPECT_EQ(secure.data, NginxFixture::SecretText()) << secure.errorText;
    ASSERT_EQ(answers_.passwords.size(), 3u);
    EXPECT_EQ(answers_.passwords[2].scheme, "https");
    // The same server by another name is another host.
    Owner &named = Fetch("http://localhost:" + std::to_string(nginx_->Port()) + "/auth/secret.txt");
    EXPECT_EQ(named.data, NginxFixture::SecretText()) << named.errorText;
    ASSERT_EQ(answers_.passwords.size(), 4u);
    EXPECT_EQ(answers_.passwords[3].server, "localhost");

    // No credentials went where they were not asked for: every request that
    // carried them came after a 401 of its own realm, on its own origin.
    std::string login = "Basic " + Base64_EncodeBytes("tester:open sesame", 18);
    std::vector<LogLine> log = Log();
    for (const LogLine &line : log) {
        if (line.authorization != "-") {
            EXPECT_EQ(line.authorization, login);
            EXPECT_NE(line.request.find("/secret.txt"), std::string::npos) << line.request;
        }
    }

    // The remembered logins on disk hold no password in the clear.
    ASSERT_TRUE(AuthCache_Save());
    std::string file = ChildProcess_ReadFile(dir_ + "/Cache/Authcache.1");
    // The searches for absent text below would all succeed on an empty file, so this has to hold
    // first.
    ASSERT_FALSE(file.empty());
    // Finding the user name shows that a login really was written.
    EXPECT_NE(file.find(NginxFixture::USER), std::string::npos);
    EXPECT_EQ(file.find(NginxFixture::PASSWORD), std::string::npos);
    // Base64 can be undone without a key, so the encoded forms must be absent too. The password is
    // looked for on its own as well: Base64 works on groups of three bytes, and in the pair the
    // password starts at byte 7, inside a group, so its encoding there differs from its encoding
    // alone.
    EXPECT_EQ(file.find(Base64_EncodeBytes("tester:open sesame", 18)), std::string::npos);
    EXPECT_EQ(file.find(Base64_EncodeBytes("open sesame", 11)), std::string::npos);
}

TEST_F(HttpNginxTest, HttpsToTheGoodServerNeedsNoQuestion)
{
    TrustAuthority(nginx_->CA().CAFile());
    // The good certificate has to hold for the host name as well as for the numeric address.
    for (const char *host : {"localhost", "127.0.0.1"}) {
        Owner &owner = Fetch(nginx_->TlsURL(TestCA::Good, "/large.bin", host));
        EXPECT_EQ(owner.doneState, 1) << host << ": " << owner.errorText;
        EXPECT_TRUE(owner.data == NginxFixture::LargeBody()) << host;
    }
    EXPECT_TRUE(answers_.certificateServers.empty());
}

TEST_F(HttpNginxTest, EachBadCertificateIsAskedAboutAndRejectedWithoutAYes)
{
    TrustAuthority(nginx_->CA().CAFile());
    struct Case {
        TestCA::Kind kind;
        // True gives an explicit no; false leaves the question without an answer. Both must end in
        // a refused transfer.
        bool answered;
    } cases[] = {{TestCA::Expired, true},     {TestCA::Expired, false},    {TestCA::WrongHost, true},
                 {TestCA::WrongHost, false},  {TestCA::SelfSigned, true},  {TestCA::SelfSigned, false}};
    size_t asked = 0;
    for (const Case &c : cases) {
        answers_.answerCertificates = c.answered;
        answers_.certificateAnswer = CERTIFICATE_ANSWER_REJECT;
        std::string url = nginx_->TlsURL(c.kind, "/small.txt");
        Owner &owner = Fetch(url, NETREQF_RELOAD);
        EXPECT_EQ(owner.doneState, -1) << url;
        // Only the absence of the document is checked, not that the data is empty.
        EXPECT_EQ(owner.data.find(NginxFixture::SmallText()), std::string::npos) << url;
        // The total must grow by exactly one per case, from 1 to 6. Each kind comes up twice, so
        // this also shows that an earlier refusal does not silence the next question.
        EXPECT_EQ(answers_.certificateServers.size(), ++asked) << url;
        EXPECT_FALSE(Cached(url));
    }
    // A yes lets this one transfer through.
    answers_.answerCertificates = true;
    answers_.certificateAnswer = CERTIFICATE_ANSWER_ONCE;
    // The same kind of server was refused twice above, so those refusals do not block a later yes.
    Owner &accepted = Fetch(nginx_->TlsURL(TestCA::SelfSigned, "/small.txt"), NETREQF_RELOAD);
    EXPECT_EQ(accepted.doneState, 1) << accepted.errorText;
    EXPECT_EQ(accepted.data, NginxFixture::SmallText());
    // Nothing of the refused transfers reached the server.
    for (const LogLine &line : Log())
        EXPECT_EQ(line.status, 200) << line.request;
    // Seven transfers were tried, and only the accepted one left a line.
    EXPECT_EQ(Log().size(), 1u);
}

}  // namespace
