// The HTTP client against peers that misbehave: bodies cut short, lengths
// that lie, bad chunk sizes, a header line of a megabyte, a slow drip, a
// reset in the middle of a body, links closed before any answer. Each ends
// as a failed transfer (or, where the answer is complete, a correct one),
// nothing of a failed one is cached, and nothing hangs. Also the client
// through a proxy.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Prefs.h"
#include "net/Base64.h"
#include "net/Http.h"
#include "net/Proxy.h"
#include "tests/net/HttpPeerTest.h"
#include "net/ConnConnect.h"
#include "net/NetConnection.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/NginxFixture.h"
#include "tests/support/ScriptedProxy.h"
#include "tests/support/ScriptedServer.h"

using namespace http_peer_test;
using namespace std::string_literals;

namespace {

std::string answer_with_length(size_t announced, const std::string &body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(announced) +
           "\r\n\r\n" + body;
}

std::string chunked_answer(const std::string &chunks)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks;
}

// A header whose Content-Length is the given text.
std::string bad_length(const std::string &length)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + length + "\r\n\r\n";
}

// The texts of links that ended: closed by the server, and a line past the
// line buffer's limit.
const char kClosed[] = "Link broken (104, Connection reset by peer)";
const char kTooLong[] = "The server's header is longer than 256 KiB";
const char kBadLength[] = "Server sent an invalid Content-Length";
const char kBadChunk[] = "Server sent an invalid chunk size";

class HttpHostileTest : public HttpPeerTest {
protected:
    // Every http and https transfer through the proxy on port.
    void UseProxy(int port)
    {
        ASSERT_TRUE(Prefs_SetInt(PREF_PROXY_MODE, PROXY_MODE_MANUAL));
        ASSERT_TRUE(Prefs_SetString(PREF_PROXY_HTTPHOST, "127.0.0.1"));
        ASSERT_TRUE(Prefs_SetInt(PREF_PROXY_HTTPPORT, port));
        ASSERT_TRUE(Prefs_SetInt(PREF_PROXY_USEHTTP, 1));
        ASSERT_TRUE(Prefs_SetString(PREF_PROXY_SSLHOST, "127.0.0.1"));
        ASSERT_TRUE(Prefs_SetInt(PREF_PROXY_SSLPORT, port));
        ASSERT_TRUE(Prefs_SetInt(PREF_PROXY_USESSL, 1));
        ASSERT_TRUE(Prefs_SetString(PREF_PROXY_NOPROXY, ""));
        Proxy_ReadSettings();
    }

    void TearDown() override
    {
        EXPECT_TRUE(DrainConnections());
        NetServer_Stop();
        Proxy_Cleanup();  // no proxy for later tests
        HttpPeerTest::TearDown();
    }

    // The transfer of url failed with the text error (with a trailing "*":
    // a text beginning so), and nothing of it is in the disk cache (which
    // held cachedBefore documents of earlier transfers).
    void ExpectFailed(Owner &owner, const std::string &url, std::string error, const char *what,
                      size_t cachedBefore = 0)
    {
        EXPECT_EQ(owner.doneState, -1) << what << ": " << owner.data.substr(0, 100);
        if (!error.empty() && error.back() == '*') {
            error.pop_back();
            EXPECT_EQ(owner.errorText.rfind(error, 0), 0u) << what << ": " << owner.errorText;
        } else {
            EXPECT_EQ(owner.errorText, error) << what;
        }
        EXPECT_FALSE(Cached(url)) << what;
        EXPECT_EQ(CachedFiles().size(), cachedBefore) << what;
    }

    // Two requests joined on one transfer of url, both answered and
    // waiting for their owners' decisions.
    struct Joined {
        Owner *first = nullptr, *second = nullptr;
        NetRequest *a = nullptr, *b = nullptr;
    };
    void OpenJoined(const std::string &url, Joined *joined)
    {
        joined->first = &NewOwner(Answer::Wait);
        joined->second = &NewOwner(Answer::Wait);
        joined->a = NetRequest_Open(url.c_str(), nullptr, joined->first->object, nullptr, nullptr, 0, NETREQF_RELOAD);
        joined->b = NetRequest_Open(url.c_str(), nullptr, joined->second->object, nullptr, nullptr, 0, 0);
        ASSERT_NE(joined->a, nullptr);
        ASSERT_NE(joined->b, nullptr);
        ASSERT_TRUE(Serve([&] { return !joined->first->events.empty() && !joined->second->events.empty(); }));
    }
};

TEST_F(HttpHostileTest, BrokenBodiesFailAndAreNotCached)
{
    std::string body(3000, 'b');
    struct Case {
        const char *what;
        Script script;
        std::string error;  // as ExpectFailed takes it
    } cases[] = {
        {"body shorter than its length", Script_Answer(answer_with_length(5000, body)),
         "The link ended before the whole document arrived (3000 of 5000 bytes)"},
        {"reset in the middle of the body",
         {ScriptStep::ExpectRequest(), ScriptStep::SendText(answer_with_length(100000, body)), ScriptStep::Wait(50),
          ScriptStep::ResetLink()},
         kClosed},
        {"chunked body without its last chunk", Script_Answer(chunked_answer("bb8\r\n" + body + "\r\n")), kClosed},
        {"chunk shorter than its size", Script_Answer(chunked_answer("1000\r\n" + body)),
         "The link ended inside a chunk of the document (3000 bytes arrived)"},
        {"chunk size that is no number", Script_Answer(chunked_answer("zz\r\n" + body + "\r\n0\r\n\r\n")), kBadChunk},
        {"chunk size past any buffer",
         Script_Answer(chunked_answer("ffffffffffffffffff\r\n" + body + "\r\n0\r\n\r\n")), kBadChunk},
        {"negative chunk size", Script_Answer(chunked_answer("-5\r\nhello\r\n0\r\n\r\n")), kBadChunk},
        {"header line of a megabyte",
         Script_Answer("HTTP/1.1 200 OK\r\nX-Big: " + std::string(1 << 20, 'h') + "\r\nContent-Length: 5\r\n\r\nhello"),
         kTooLong},
        {"status line without end",
         {ScriptStep::ExpectRequest(), ScriptStep::SendText("HTTP/1.1 200 " + std::string(1 << 20, 's')),
          ScriptStep::CloseLink()},
         kTooLong},
        {"link closed before the whole header",
         Script_Answer("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nX-Half"), kClosed},
        // Whatever arrives before the close is no document of a known length.
        {"length that is no number", Script_Answer(bad_length("lots") + body), kBadLength},
        {"negative length", Script_Answer(bad_length("-20") + body), kBadLength},
        {"length past any size", Script_Answer(bad_length("99999999999999999999") + body), kBadLength},
        {"length with a tail", Script_Answer(bad_length("3000 bytes") + body), kBadLength},
    };
    for (Case &c : cases) {
        ScriptedServer server({c.script});
        ASSERT_TRUE(server.Start());
        std::string url = server.URL("/hostile");
        Owner &owner = Fetch(url, NETREQF_RELOAD);
        ExpectFailed(owner, url, c.error, c.what);
        server.Stop();
        EXPECT_TRUE(DrainConnections()) << c.what;
    }
}

// Answers that a lenient reader would take in some sense of its own: each
// fails with its reason (nothing of them is cached), or, where the answer
// is sound, arrives exactly.
TEST_F(HttpHostileTest, AmbiguousAnswersFailWithTheirReason)
{
    const std::string ok = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
    // Header lines of 200 bytes, 2 000 of them (twice: far past the bound).
    std::string flood;
    for (int i = 0; i < 2000; i++)
        flood += "X-Flood-" + std::to_string(i) + ": " + std::string(186, 'f') + "\r\n";
    struct Case {
        const char *what;
        std::string answer;
        std::string error;  // as ExpectFailed takes it; "" with data: a success
        std::string data;
    } cases[] = {
        // Chunk framing.
        {"chunk size with a 0x prefix", chunked_answer("0x5\r\nhello\r\n0\r\n\r\n"), kBadChunk, ""},
        {"chunk size with junk behind it", chunked_answer("5zz\r\nhello\r\n0\r\n\r\n"), kBadChunk, ""},
        {"chunk size with a blank in front", chunked_answer(" 5\r\nhello\r\n0\r\n\r\n"), kBadChunk, ""},
        {"chunk size holding a NUL", chunked_answer("5\0 1\r\nhello\r\n0\r\n\r\n"s), kBadChunk, ""},
        {"junk after the chunk data", chunked_answer("5\r\nhelloXX\r\n0\r\n\r\n"),
         "Server sent more data than the chunk size said", ""},
        {"chunk size with blanks and an extension", chunked_answer("5 ; x=1\r\nhello\r\n0\r\n\r\n"), "", "hello"},
        {"gzip, chunked is framed in chunks",
         "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: gzip, chunked\r\n\r\n"
         "5\r\nhello\r\n0\r\n\r\n",
         "", "hello"},
        {"codings over two lines, chunked last",
         "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: gzip\r\nTransfer-Encoding: Chunked\r\n\r\n"
         "5\r\nhello\r\n0\r\n\r\n",
         "", "hello"},
        // The trailer has the header's bound.
        {"endless trailer", chunked_answer("5\r\nhello\r\n0\r\n" + flood + flood), "The server's trailer is longer than 256 KiB",
         ""},
        // Header floods.
        {"endless stream of header lines", ok + flood + flood, kTooLong, ""},
        {"header just under the bound",
         ok + "X-Big: " + std::string(HTTP_HEADER_MAX - 200, 'h') + "\r\nContent-Length: 2\r\n\r\nok", "", "ok"},
        // Lenient parsing.
        {"two different lengths", ok + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello!",
         "Server sent two different Content-Length values", ""},
        {"two different lengths on one line", ok + "Content-Length: 5, 6\r\n\r\nhello!",
         "Server sent two different Content-Length values", ""},
        {"the same length twice", ok + "Content-Length: 5\r\nContent-length: 5, 5\r\n\r\nhello", "", "hello"},
        {"continuation right after the status line",
         "HTTP/1.1 200 OK\r\n Content-Length: 5\r\nContent-Type: text/plain\r\n\r\nhello",
         "Server sent a continued header line with no header before it", ""},
        {"NUL in a header value",
         "HTTP/1.1 200 OK\r\nContent-Type: text/plain\0html\r\nContent-Length: 5\r\n\r\nhello"s,
         "Server sent a header line holding a NUL byte", ""},
        {"status that is no number", "HTTP/1.1 abc OK\r\nContent-Length: 5\r\n\r\nhello",
         "Server sent an invalid status line", ""},
        {"status of two digits", "HTTP/1.1 20 OK\r\nContent-Length: 5\r\n\r\nhello", "Server sent an invalid status line",
         ""},
        {"status with a tail", "HTTP/1.1 200x OK\r\nContent-Length: 5\r\n\r\nhello",
         "Server sent an invalid status line", ""},
        {"status without a reason", "HTTP/1.1 200\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\nhello", "",
         "hello"},
        // Redirect targets that would end a request line.
        {"Location with a bare CR", "HTTP/1.1 302 Found\r\nLocation: /echo\rX-Evil: 1\r\nContent-Length: 0\r\n\r\n",
         "Server sent a Location holding a line break", ""},
        {"Location with a NUL",
         "HTTP/1.1 302 Found\r\nLocation: /echo\0evil\r\nContent-Length: 0\r\n\r\n"s,
         "Server sent a header line holding a NUL byte", ""},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server({Script_Answer(c.answer)});
        ASSERT_TRUE(server.Start());
        std::string url = server.URL("/ambiguous");
        Owner &owner = Fetch(url, NETREQF_RELOAD);
        if (c.error.empty()) {
            EXPECT_EQ(owner.doneState, 1) << owner.errorText;
            EXPECT_EQ(owner.data, c.data);
        } else {
            ExpectFailed(owner, url, c.error, c.what, CachedFiles().size());
        }
        // Nothing failed is followed.
        EXPECT_EQ(server.Links(), 1);
        server.Stop();
        EXPECT_TRUE(DrainConnections());
    }
}

// Control bytes in a URL never reach the wire as they are: the request
// line and its header stay exactly the lines the client means.
TEST_F(HttpHostileTest, ControlBytesInAURLAreEscapedOnTheWire)
{
    ScriptedServer server({Script_Answer(answer_with_length(2, "ok"))});
    ASSERT_TRUE(server.Start());
    struct Case {
        const char *what;
        std::string path, line;
    } cases[] = {
        {"CR LF and a header", "/echo\r\nX-Evil: 1", "GET /echo%0D%0AX-Evil:%201 HTTP/1.1"},
        {"a TAB and a bare LF", "/a\tb\nc", "GET /a%09b%0Ac HTTP/1.1"},
        {"DEL and a bare CR in the query", "/q?x=\x7f\ry", "GET /q?x=%7F%0Dy HTTP/1.1"},
    };
    for (const Case &c : cases) {
        Owner &owner = Fetch(server.URL(c.path), NETREQF_RELOAD);
        EXPECT_EQ(owner.doneState, 1) << c.what << ": " << owner.errorText;
    }
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    for (size_t i = 0; i < requests.size(); i++) {
        EXPECT_EQ(requests[i].substr(0, requests[i].find("\r\n")), cases[i].line) << cases[i].what;
        EXPECT_EQ(requests[i].find("X-Evil: 1"), std::string::npos) << cases[i].what;
        // Every line of the header ends with CR LF, and no CR or LF is alone.
        for (size_t at = 0; (at = requests[i].find_first_of("\r\n", at)) != std::string::npos; at += 2)
            ASSERT_EQ(requests[i].compare(at, 2, "\r\n"), 0) << cases[i].what << " at " << at;
    }
}

TEST_F(HttpHostileTest, ACacheCopyThatShrankBeforeItsDeliveryFailsTheTransfer)
{
    // Larger than any read buffer of the file, so the cut is seen.
    std::string body(300000, 'c');
    for (bool toFile : {false, true}) {
        SCOPED_TRACE(toFile ? "saved to a file" : "in memory");
        // The second transfer asks whether the copy is still good: it is.
        ScriptedServer server({Script_Answer("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                                             "Last-Modified: Mon, 01 Jun 2026 10:00:00 GMT\r\n"
                                             "Content-Length: 300000\r\n\r\n" + body),
                               Script_Answer("HTTP/1.1 304 Not Modified\r\n\r\n")});
        ASSERT_TRUE(server.Start());
        std::string url = server.URL(toFile ? "/shrinks-saved" : "/shrinks");
        Owner &first = Fetch(url);
        ASSERT_EQ(first.data, body);
        ASSERT_TRUE(DrainConnections());  // the disk copy, not the memory one
        std::vector<std::string> files = CachedFiles();
        ASSERT_EQ(files.size(), 1u);

        Owner &owner = NewOwner(Answer::Wait);
        owner.savePath = dir_ + "/saved.txt";
        NetRequest *request = NetRequest_Open(url.c_str(), nullptr, owner.object, nullptr, nullptr, 0, 0);
        ASSERT_NE(request, nullptr);
        ASSERT_TRUE(Serve([&] { return !owner.events.empty(); }));
        // The copy loses its second half between the answer and the delivery.
        std::filesystem::resize_file(files[0], std::filesystem::file_size(files[0]) - body.size() / 2);
        if (toFile)
            NetRequest_SaveToFile(request, owner.savePath.c_str(), 0);
        else
            NetRequest_Complete(request);
        ASSERT_TRUE(Serve([&] { return owner.done(); }));
        EXPECT_EQ(owner.doneState, -1) << owner.received;
        EXPECT_EQ(owner.errorText, "The file ended before its length");
        server.Stop();
        EXPECT_TRUE(DrainConnections());
        std::error_code ignored;
        std::filesystem::remove(files[0], ignored);
        std::filesystem::remove(owner.savePath, ignored);
    }
}

// A protocol machine that gives its header, then, after a first piece of
// data, asks for the delivery again (as a resumed transfer does) without
// closing the save files the first delivery opened.
void redelivering_machine(NetConnection *conn)
{
    if (conn->nc_State == CONN_PROTOCOL) {
        conn->nc_MimeType = "text/plain";
        conn->nc_Expected = -1;
        conn->nc_SubState = 0;
        conn->nc_State = CONN_DECIDE;
        return;
    }
    if (conn->nc_SubState == 0) {
        conn->nc_SubState = 1;
        conn->nc_State = CONN_DECIDE;
        return;
    }
    (void)Conn_Write(conn, "whole", 5);
    Conn_CloseSockets(conn);
    conn->nc_State = CONN_DONE;
    conn->nc_ReportNow = true;
}

int open_descriptors()
{
    return int(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator()));
}

TEST_F(HttpHostileTest, ADeliveryRepeatedForTheSameSaveFileLeavesNoFileOpen)
{
    NetServer_Stop();
    NetServer_SetProtocolMachine(PROTO_HTTP, redelivering_machine);
    ASSERT_TRUE(NetServer_Start());
    Settle(100);
    int before = open_descriptors();
    ScriptedServer server({{ScriptStep::ExpectRequest()}});
    ASSERT_TRUE(server.Start());
    for (int i = 0; i < 3; i++) {
        Owner &owner = NewOwner(Answer::Save);
        owner.savePath = dir_ + "/redelivered.txt";
        std::string url = server.URL("/again");
        ASSERT_NE(NetRequest_Open(url.c_str(), nullptr, owner.object, nullptr, nullptr, 0, NETREQF_RELOAD), nullptr);
        ASSERT_TRUE(Serve([&] { return owner.done(); }));
        EXPECT_EQ(owner.doneState, 1);
        ASSERT_TRUE(DrainConnections());
    }
    // The peer's side of each link closes in its own thread: counted once
    // the peer has ended them all.
    server.Stop();
    EXPECT_EQ(open_descriptors(), before);
    EXPECT_EQ(ChildProcess_ReadFile(dir_ + "/redelivered.txt"), "whole");
    NetServer_Stop();
    Http_Init();  // the client again for what follows
    ASSERT_TRUE(NetServer_Start());
}

TEST_F(HttpHostileTest, RequestsJoinedOnOneTransferEachGetTheWholeDocument)
{
    std::string body(200000, 'j');
    body.replace(0, 5, "start");
    // The first to decide saves to a file; the other saves to another file
    // or keeps the document in memory.
    for (bool secondSaves : {true, false}) {
        SCOPED_TRACE(secondSaves ? "both saved" : "one saved, one in memory");
        ScriptedServer server({Script_Answer(answer_with_length(body.size(), body))});
        ASSERT_TRUE(server.Start());
        Joined joined;
        ASSERT_NO_FATAL_FAILURE(OpenJoined(server.URL("/joined"), &joined));
        Owner &first = *joined.first, &second = *joined.second;
        NetRequest *a = joined.a, *b = joined.b;
        std::string firstPath = dir_ + "/joined-1", secondPath = dir_ + "/joined-2";
        NetRequest_SaveToFile(a, firstPath.c_str(), 0);
        if (secondSaves)
            NetRequest_SaveToFile(b, secondPath.c_str(), 0);
        else
            NetRequest_Complete(b);
        ASSERT_TRUE(Serve([&] { return first.done() && second.done(); }));
        EXPECT_EQ(first.doneState, 1);
        EXPECT_EQ(second.doneState, 1);
        EXPECT_EQ(server.Links(), 1);
        EXPECT_TRUE(ChildProcess_ReadFile(firstPath) == body) << ChildProcess_ReadFile(firstPath).size();
        if (secondSaves)
            EXPECT_TRUE(ChildProcess_ReadFile(secondPath) == body) << ChildProcess_ReadFile(secondPath).size();
        else
            EXPECT_TRUE(second.data == body) << second.data.size();
        server.Stop();
        EXPECT_TRUE(DrainConnections());
        std::filesystem::remove(firstPath);
        std::filesystem::remove(secondPath);
    }
}

// A save file that cannot be written whole fails its own request; the
// others joined on the transfer still get the document.
TEST_F(HttpHostileTest, ASaveThatCannotBeWrittenFailsOnlyItsRequest)
{
    std::string body(50000, 'w');
    struct Case {
        const char *what;
        std::string badPath;
    } cases[] = {
        {"a full device", "/dev/full"},
        {"a drawer that is not there", dir_ + "/no-such-drawer/file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server({Script_Answer(answer_with_length(body.size(), body))});
        ASSERT_TRUE(server.Start());
        Joined joined;
        ASSERT_NO_FATAL_FAILURE(OpenJoined(server.URL("/saved"), &joined));
        Owner &first = *joined.first, &second = *joined.second;
        NetRequest *a = joined.a, *b = joined.b;
        NetRequest_Complete(a);
        NetRequest_SaveToFile(b, c.badPath.c_str(), 0);
        ASSERT_TRUE(Serve([&] { return first.done() && second.done(); }));
        EXPECT_EQ(first.doneState, 1);
        EXPECT_TRUE(first.data == body) << first.data.size();
        EXPECT_EQ(second.doneState, -1);
        server.Stop();
        EXPECT_TRUE(DrainConnections());
    }
}

TEST_F(HttpHostileTest, OddButCompleteAnswersArriveWhole)
{
    struct Case {
        const char *what;
        std::string answer, mime, data;
    } cases[] = {
        {"chunk size with an extension", chunked_answer("1a;name=value\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\n\r\n"),
         "text/plain", "abcdefghijklmnopqrstuvwxyz"},
        {"trailer lines after the last chunk", chunked_answer("3\r\nabc\r\n0\r\nX-Trailer: yes\r\n\r\n"),
         "text/plain", "abc"},
        {"100 Continue first",
         "HTTP/1.1 100 Continue\r\n\r\n" + answer_with_length(4, "done"), "text/plain", "done"},
        {"no status line at all", "<html>old server</html>\n", "text/html", "<html>old server</html>\n"},
        {"no length: the body ends with the link",
         "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nuntil the end", "text/plain", "until the end"},
    };
    for (const Case &c : cases) {
        ScriptedServer server({Script_Answer(c.answer)});
        ASSERT_TRUE(server.Start());
        Owner &owner = Fetch(server.URL("/odd"), NETREQF_RELOAD);
        EXPECT_EQ(owner.doneState, 1) << c.what << ": " << owner.errorText;
        EXPECT_EQ(owner.mime, c.mime) << c.what;
        EXPECT_EQ(owner.data, c.data) << c.what;
        server.Stop();
        EXPECT_TRUE(DrainConnections()) << c.what;
    }
}

TEST_F(HttpHostileTest, AFoldedHeaderValueIsJoinedWithOneBlank)
{
    ScriptedServer server({Script_Answer("HTTP/1.1 200 OK\r\nX-Folded: first\r\n \t  second\r\n\tthird\r\n"
                                         "Content-Length: 2\r\n\r\nok")});
    ASSERT_TRUE(server.Start());
    Owner &owner = NewOwner();
    owner.closeOnDone = false;  // the header is read after the end
    NetRequest *request = Open(owner, server.URL("/folded"), nullptr, NETREQF_RELOAD);
    ASSERT_TRUE(Serve([&] { return owner.done(); }));
    CONST_STRPTR value = NetRequest_GetHeader(request, "x-folded");
    EXPECT_STREQ(value ? value : "(none)", "first second third");
    EXPECT_EQ(owner.data, "ok");
    NetRequest_Close(request);
}

TEST_F(HttpHostileTest, ALinkClosedBeforeAnyAnswerIsTriedAgainAFewTimesThenFails)
{
    ScriptedServer server({{ScriptStep::ExpectRequest(), ScriptStep::CloseLink()}});
    ASSERT_TRUE(server.Start());
    std::string url = server.URL("/nothing");
    Owner &owner = Fetch(url, NETREQF_RELOAD);
    ExpectFailed(owner, url, kClosed, "closed before the status line");
    // The first try and the silent reconnects, no more.
    EXPECT_GE(server.Links(), 2);
    EXPECT_LE(server.Links(), 1 + HTTP_RECONNECT_MAX);
}

TEST_F(HttpHostileTest, ASlowDripArrivesWholeAndASilentOneTimesOut)
{
    std::string answer = answer_with_length(40, std::string(40, 'd'));
    ScriptedServer dripping({{ScriptStep::ExpectRequest(), ScriptStep::DripText(answer, 3, 5)}});
    ASSERT_TRUE(dripping.Start());
    Owner &whole = Fetch(dripping.URL("/drip"), NETREQF_RELOAD);
    EXPECT_EQ(whole.doneState, 1) << whole.errorText;
    EXPECT_EQ(whole.data, std::string(40, 'd'));

    // Half the body, then a pause far past the owner's time-out of 1 second.
    ScriptedServer stalling({{ScriptStep::ExpectRequest(),
                              ScriptStep::SendText(answer_with_length(40, std::string(20, 'd'))),
                              ScriptStep::Wait(30000)}});
    ASSERT_TRUE(stalling.Start());
    std::string url = stalling.URL("/stall");
    Owner &owner = Fetch(url, NETREQF_RELOAD, 1);
    ExpectFailed(owner, url, "Link broken (110, *", "stalled body", 1);  // the dripped one was kept
}

TEST_F(HttpHostileTest, ALongerBodyThanAnnouncedDoesNotSpoilTheNextAnswerOnTheLink)
{
    // The first answer says 5 bytes and sends 11; the 6 extra bytes must not
    // be read as the start of the second answer on a kept link.
    // On a new link the second answer comes at once.
    ScriptedServer server({{ScriptStep::ExpectRequest(), ScriptStep::SendText(answer_with_length(5, "helloXXXXXX")),
                            ScriptStep::ExpectRequest(), ScriptStep::SendText(answer_with_length(6, "second")),
                            ScriptStep::Wait(2000)},
                           Script_Answer(answer_with_length(6, "second"))});
    ASSERT_TRUE(server.Start());
    Owner &first = Fetch(server.URL("/first"), NETREQF_RELOAD);
    EXPECT_EQ(first.doneState, 1) << first.errorText;
    EXPECT_EQ(first.data, "hello");
    Owner &second = Fetch(server.URL("/second"), NETREQF_RELOAD);
    EXPECT_EQ(second.doneState, 1) << second.errorText;
    EXPECT_EQ(second.data, "second");
}

// An answer whose whole body came with its header frees the link at once:
// the next transfer to the host goes over it while the first one's owner
// has not decided yet, and the first still gets its document.
TEST_F(HttpHostileTest, ALinkWhoseAnswerIsHeldWholeServesTheNextTransferBeforeTheOwnerDecides)
{
    ScriptedServer server({{ScriptStep::ExpectRequest(), ScriptStep::SendText(answer_with_length(5, "first")),
                            ScriptStep::ExpectRequest(), ScriptStep::SendText(answer_with_length(6, "second")),
                            ScriptStep::Wait(2000)}});
    ASSERT_TRUE(server.Start());
    Owner &first = NewOwner(Answer::Wait);
    NetRequest *request = Open(first, server.URL("/first"), nullptr, NETREQF_RELOAD);
    ASSERT_TRUE(Serve([&] { return !first.events.empty(); }));
    Owner &second = Fetch(server.URL("/second"), NETREQF_RELOAD);
    EXPECT_EQ(second.doneState, 1) << second.errorText;
    EXPECT_EQ(second.data, "second");
    EXPECT_FALSE(first.done());
    NetRequest_Complete(request);
    ASSERT_TRUE(Serve([&] { return first.done(); }));
    EXPECT_EQ(first.doneState, 1) << first.errorText;
    EXPECT_EQ(first.data, "first");
    EXPECT_EQ(server.Links(), 1);
}

// A redirect to the URL itself, its header known and its owner not yet
// decided: the next request for the URL goes to the server again instead of
// joining the transfer and getting the same redirect back (a redirect chain
// through one URL saw fewer requests than hops).
TEST_F(HttpHostileTest, ARedirectStillArrivingIsNotSharedWithTheNextRequestForItsURL)
{
    const std::string redirect = "HTTP/1.1 302 Found\r\nLocation: /self\r\nContent-Type: text/html\r\n"
                                 "Content-Length: 400\r\n\r\n";
    ScriptedServer server({{ScriptStep::ExpectRequest(), ScriptStep::SendText(redirect),
                            ScriptStep::DripText(std::string(400, 'r'), 40, 100)},
                           Script_Answer(answer_with_length(4, "done"))});
    ASSERT_TRUE(server.Start());
    Owner &first = NewOwner(Answer::Wait);
    NetRequest *request = Open(first, server.URL("/self"));
    ASSERT_TRUE(Serve([&] { return !first.events.empty(); }));
    ASSERT_NE(NetRequest_GetFinalURL(request), nullptr);
    Owner &second = Fetch(server.URL("/self"));
    EXPECT_EQ(second.doneState, 1) << second.errorText;
    EXPECT_EQ(second.data, "done");
    EXPECT_EQ(server.Links(), 2);
    NetRequest_Close(request);
}

TEST_F(HttpHostileTest, TheProxySeesAbsoluteRequestsAndTunnelsHttps)
{
    NginxFixture nginx;
    ASSERT_TRUE(nginx.Start()) << nginx.Error();
    TrustAuthority(nginx.CA().CAFile());
    ScriptedProxy proxy;
    ASSERT_TRUE(proxy.Start());
    UseProxy(proxy.Port());

    Owner &plain = Fetch(nginx.URL("/small.txt"), NETREQF_RELOAD);
    EXPECT_EQ(plain.doneState, 1) << plain.errorText;
    EXPECT_EQ(plain.data, NginxFixture::SmallText());
    Owner &secure = Fetch(nginx.TlsURL(TestCA::Good, "/small.txt"), NETREQF_RELOAD);
    EXPECT_EQ(secure.doneState, 1) << secure.errorText;
    EXPECT_EQ(secure.data, NginxFixture::SmallText());

    auto lines = proxy.RequestLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "GET " + nginx.URL("/small.txt") + " HTTP/1.1");
    EXPECT_EQ(lines[1].rfind("CONNECT localhost:" + std::to_string(nginx.TlsPort(TestCA::Good)) + " HTTP/1.", 0), 0u)
        << lines[1];
}

// A login asked for inside a tunnel is sent on a new link to the proxy:
// that link needs its own CONNECT before the TLS handshake.
TEST_F(HttpHostileTest, ALoginAskedForInsideATunnelGoesThroughANewTunnel)
{
    NginxFixture nginx;
    ASSERT_TRUE(nginx.Start()) << nginx.Error();
    TrustAuthority(nginx.CA().CAFile());
    ScriptedProxy proxy;
    ASSERT_TRUE(proxy.Start());
    UseProxy(proxy.Port());
    answers_.user = NginxFixture::USER;
    answers_.password = NginxFixture::PASSWORD;

    Owner &secure = Fetch(nginx.TlsURL(TestCA::Good, "/auth/secret.txt"), NETREQF_RELOAD);
    EXPECT_EQ(secure.doneState, 1) << secure.errorText;
    EXPECT_EQ(secure.data, NginxFixture::SecretText());
    EXPECT_EQ(answers_.passwords.size(), 1u);
    auto lines = proxy.RequestLines();
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string &line : lines)
        EXPECT_EQ(line.rfind("CONNECT localhost:" + std::to_string(nginx.TlsPort(TestCA::Good)) + " HTTP/1.", 0), 0u)
            << line;
}

TEST_F(HttpHostileTest, AProxyLoginIsAskedForOnceAndSentToTheProxy)
{
    ScriptedServer origin({Script_Answer(answer_with_length(6, "origin"))});
    ASSERT_TRUE(origin.Start());
    ScriptedProxy proxy;
    std::string login = Base64_EncodeBytes("proxy:word", 10);
    proxy.RequireLogin(login);
    ASSERT_TRUE(proxy.Start());
    UseProxy(proxy.Port());
    answers_.user = "proxy";
    answers_.password = "word";
    Owner &first = Fetch(origin.URL("/a"), NETREQF_RELOAD);
    EXPECT_EQ(first.doneState, 1) << first.errorText;
    EXPECT_EQ(first.data, "origin");
    Owner &second = Fetch(origin.URL("/b"), NETREQF_RELOAD);
    EXPECT_EQ(second.data, "origin");
    ASSERT_EQ(answers_.passwords.size(), 1u);
    EXPECT_EQ(answers_.passwords[0].realm, AUTH_PROXY_REALM);
    EXPECT_EQ(answers_.passwords[0].port, proxy.Port());
    auto requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 3u);  // refused, then twice with the login
    EXPECT_EQ(requests[0].find("Proxy-Authorization"), std::string::npos);
    EXPECT_NE(requests[1].find("Proxy-Authorization: Basic " + login + "\r\n"), std::string::npos) << requests[1];
    EXPECT_NE(requests[2].find("Proxy-Authorization: Basic " + login + "\r\n"), std::string::npos) << requests[2];
    // The origin never sees the proxy's login.
    for (const std::string &request : origin.Requests())
        EXPECT_EQ(request.find("Proxy-Authorization"), std::string::npos);
}

TEST_F(HttpHostileTest, AServerThatSaysCloseGetsANewLinkForTheNextTransfer)
{
    std::string closing = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nonce";
    // The peer would keep the link open: only the client's close ends it.
    ScriptedServer server({{ScriptStep::ExpectRequest(), ScriptStep::SendText(closing), ScriptStep::Wait(10000)}});
    ASSERT_TRUE(server.Start());
    for (int i = 0; i < 2; i++) {
        Owner &owner = Fetch(server.URL("/close"), NETREQF_RELOAD);
        EXPECT_EQ(owner.data, "once");
    }
    EXPECT_EQ(server.Links(), 2);
}

TEST_F(HttpHostileTest, AnHttp10ServerRefusingHttp11IsAskedAgainInHttp10FromThenOn)
{
    ScriptedServer server({Script_Answer("HTTP/1.0 404 Not Found\r\nContent-Length: 3\r\n\r\nno!"),
                           Script_Answer("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 3\r\n\r\nyes")});
    ASSERT_TRUE(server.Start());
    Owner &first = Fetch(server.URL("/old"), NETREQF_RELOAD);
    EXPECT_EQ(first.data, "yes");
    Owner &second = Fetch(server.URL("/again"), NETREQF_RELOAD);
    EXPECT_EQ(second.data, "yes");
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].rfind("GET /old HTTP/1.1\r\n", 0), 0u) << requests[0];
    EXPECT_EQ(requests[1].rfind("GET /old HTTP/1.0\r\n", 0), 0u) << requests[1];
    EXPECT_EQ(requests[2].rfind("GET /again HTTP/1.0\r\n", 0), 0u) << requests[2];
    EXPECT_EQ(requests[1].find("Connection: Keep-Alive"), std::string::npos);
}

TEST_F(HttpHostileTest, ALoginRefusedAgainAndAgainEndsAfterThreeQuestions)
{
    std::string refusal = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"Never\"\r\n"
                          "Content-Type: text/html\r\nContent-Length: 7\r\n\r\nrefused";
    ScriptedServer server({Script_Answer(refusal)});
    ASSERT_TRUE(server.Start());
    answers_.user = "someone";
    answers_.password = "wrong";
    answers_.remember = false;
    Owner &owner = Fetch(server.URL("/locked"), NETREQF_RELOAD);
    // The fourth refusal is the document, with the status line as its text.
    EXPECT_EQ(owner.data, "refused");
    EXPECT_EQ(owner.errorText, "Server returned: HTTP/1.1 401 Unauthorized");
    ASSERT_EQ(answers_.passwords.size(), 3u);
    for (ULONG i = 0; i < 3; i++) {
        EXPECT_EQ(answers_.passwords[i].retry, i);
        EXPECT_EQ(answers_.passwords[i].realm, "Never");
    }
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].find("Authorization:"), std::string::npos);
    for (size_t i = 1; i < 4; i++)
        EXPECT_NE(requests[i].find("Authorization: Basic " + Base64_EncodeBytes("someone:wrong", 13) + "\r\n"),
                  std::string::npos);
}

}  // namespace
