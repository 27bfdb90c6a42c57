// Sending mail: to a real SMTP server (aiosmtpd, each message parsed back
// by Python's email library) and to scripted servers that refuse, stay
// silent or answer with escape codes.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Prefs.h"
#include "include/PrefIds.h"
#include "net/Mail.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"
#include "tests/support/AiosmtpdFixture.h"
#include "tests/support/LoopbackServer.h"

namespace {

// Sends messages to servers on the loopback address and checks what arrived, which lines were
// exchanged and which error text came back. settings_for builds the client settings for a given
// port. MailAiosmtpdTest keeps one real server for its whole suite and finds a test's message by
// counting. ScriptedSmtp answers from a list and records lines under a lock, because it runs
// beside the test that is sending. The job test polls from its own task while the sending goes on
// elsewhere, and the last test takes its settings from the preferences.
MailSettings settings_for(int port)
{
    MailSettings settings;
    settings.server = "127.0.0.1";
    settings.port = port;
    settings.heloName = "trevane.test";
    // The "a" is written \x61 because a hex escape goes on as long as hex digits follow: "\xe9al"
    // would be read as one escape, \xe9a.
    settings.sender = {"sender@example.org", "R\xe9\x61l N\xe2me", "Test Org"};
    settings.connectTimeoutMs = 5000;
    settings.readTimeoutMs = 5000;
    return settings;
}

std::string lf(std::string text)
{
    std::string out;
    // Only a CR directly before an LF is dropped; one elsewhere, or at the very end, stays.
    // "a\r\nb\r" gives "a\nb\r". The length check keeps text[i + 1] inside the string.
    for (size_t i = 0; i < text.size(); i++)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

class MailAiosmtpdTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        smtp_ = std::make_unique<AiosmtpdFixture>();
        // The result is kept and asserted in SetUp, so that a server that did not start fails each
        // test with its own error text.
        started_ = smtp_->Start();
    }
    static void TearDownTestSuite() { smtp_.reset(); }
    void SetUp() override { ASSERT_TRUE(started_) << smtp_->Error(); }

    // Sends the message and returns how the email library read it.
    AiosmtpdFixture::Message SendAndRead(const MailMessage &message)
    {
        // The server outlives the single test and keeps earlier messages, so the new one is
        // recognised by the count going up by one.
        size_t before = smtp_->Messages().size();
        std::string error;
        EXPECT_TRUE(Mail_Send(message, settings_for(smtp_->Port()), error)) << error;
        std::vector<AiosmtpdFixture::Message> messages = smtp_->Messages();
        EXPECT_EQ(messages.size(), before + 1);
        // The checks above do not stop this function, so an empty list is caught here before
        // back() is called on it.
        return messages.empty() ? AiosmtpdFixture::Message{} : messages.back();
    }

    static std::unique_ptr<AiosmtpdFixture> smtp_;
    static bool started_;
};
std::unique_ptr<AiosmtpdFixture> MailAiosmtpdTest::smtp_;
bool MailAiosmtpdTest::started_ = false;

TEST_F(MailAiosmtpdTest, AMailtoMessageWithLatin1TextArrivesWithTheSameFields)
{
    MailMessage message;
    // Decoded, this holds Latin-1 letters, a line with a lone dot and a line ending in blanks,
    // three things that are easily damaged on the way.
    ASSERT_TRUE(MailMessage_ParseMailto("mailto:reader@example.org?subject=Gr%FC%DFe%20aus%20K%F6ln%2C%20"
                                        "a%20rather%20long%20subject%20that%20needs%20more%20than%20one%20word"
                                        "&cc=copy@example.org&body=Sch%F6ne%20Gr%FC%DFe!%0D%0A.%0D%0A"
                                        "a%20line%20ending%20in%20blanks%20%20%0D%0A",
                                        message));
    message.body += std::string(120, 'w') + "\n";  // longer than a quoted-printable line
    AiosmtpdFixture::Message got = SendAndRead(message);
    EXPECT_EQ(got["Subject"], message.subject);
    EXPECT_EQ(got["To"], "reader@example.org");
    EXPECT_EQ(got["Cc"], "copy@example.org");
    // The real name goes in a comment, as an encoded word outside ASCII.
    EXPECT_EQ(got["From"], "sender@example.org");
    // The parsed From field leaves the name out, so the encoded form is looked for in the raw
    // text.
    EXPECT_NE(got["Raw"].find("From: sender@example.org (=?ISO-8859-1?Q?R=E9al_N=E2me?=)\n"), std::string::npos);
    EXPECT_EQ(got["Organization"], "Test Org");
    EXPECT_EQ(got["X-MailFrom"], "sender@example.org");
    // The envelope names the copy's address as well: it got a RCPT command of its own, not just a
    // Cc line.
    EXPECT_EQ(got["X-RcptTo"], "reader@example.org, copy@example.org");
    EXPECT_EQ(got["Charset"], "iso-8859-1");
    EXPECT_EQ(got["Content-Transfer-Encoding"], "quoted-printable");
    // The body was built with both CR LF and LF, and the server hands it back with LF alone, so
    // the sent text is brought to that form first.
    EXPECT_EQ(got["Body"], lf(message.body));
    EXPECT_EQ(got["DateParsed"], "yes");
    EXPECT_EQ(got["Defects"], "0");
    EXPECT_EQ(got["X-Mailer"].rfind("Trevane/", 0), 0u) << got["X-Mailer"];
    std::string raw = got["Raw"];
    size_t at = 0, longest = 0;
    while (at < raw.size()) {
        size_t end = raw.find('\n', at);
        if (end == std::string::npos)
            end = raw.size();
        // The line's length is taken without its line end. The test for end > at protects raw[end
        // - 1] when the line is empty.
        longest = std::max(longest, end - at - (end > at && raw[end - 1] == '\r' ? 1 : 0));
        at = end + 1;
    }
    EXPECT_LE(longest, 78u);  // the X-Peer line aiosmtpd adds is the longest of its own
}

TEST_F(MailAiosmtpdTest, APlainBodyArrivesAsUsAsciiWithItsDotsAndEmptyLines)
{
    MailMessage message{"reader@example.org", "", "Plain", "line one\n.\n..two dots\n\n\nend"};
    AiosmtpdFixture::Message got = SendAndRead(message);
    EXPECT_EQ(got["Charset"], "us-ascii");
    EXPECT_EQ(got["Content-Transfer-Encoding"], "");
    // The dots arrive as they were written, since the doubling is undone by the server. The text
    // had no line end after "end" and gains one.
    EXPECT_EQ(got["Body"], "line one\n.\n..two dots\n\n\nend\n");
    EXPECT_EQ(got["Subject"], "Plain");
}

TEST_F(MailAiosmtpdTest, AJobSendsInATaskOfItsOwnAndWakesTheAsker)
{
    // Must come before FindTask(nullptr), whose result is the task the job is told to signal.
    Exec_Init("mail_tests");
    MailJob *job = Mail_Start({"reader@example.org", "", "From a job", "sent off the main task"},
                              settings_for(smtp_->Port()), FindTask(nullptr), SIGBREAKF_CTRL_F);
    ASSERT_NE(job, nullptr);
    // A limit for the whole wait, so a job that hangs fails the test after 20 seconds.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string error;
    // Mail_Poll decides whether the job is over; the signal merely ends a wait. The mask is passed
    // by address and therefore set anew on each turn.
    while (Mail_Poll(job, &error) == MAIL_RUNNING && std::chrono::steady_clock::now() < end) {
        ULONG signals = SIGBREAKF_CTRL_F;
        Exec_WaitSignalsAndFds(&signals, nullptr, 0, 100);
    }
    // Asked once more after the loop, because the loop may also have ended at its time limit, with
    // the job still running.
    EXPECT_EQ(Mail_Poll(job, &error), MAIL_SENT) << error;
    // The job is freed after its final state has been read, and it is not used again.
    Mail_Free(job);
    std::vector<AiosmtpdFixture::Message> messages = smtp_->Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back()["Subject"], "From a job");
}

// A scripted SMTP peer: each line the client sends is recorded; replies
// are the script's answers to the commands in order.
class ScriptedSmtp {
public:
    // replies[0] is the greeting (empty: none, the peer stays silent);
    // then one reply a command; DATA's payload is read up to its "." line.
    explicit ScriptedSmtp(std::vector<std::string> replies) : replies_(std::move(replies))
    {
        // The replies are in place before the server starts, since run walks through them for each
        // link.
        started_ = server_.Start([this](int &fd, int) { run(fd); });
    }
    bool Started() const { return started_; }
    int Port() const { return server_.Port(); }
    int Links() const { return server_.Links(); }
    std::vector<std::string> Lines()
    {
        // Returns a copy made under the lock, as the server side may be adding a line at the same
        // moment.
        std::lock_guard<std::mutex> hold(lock_);
        return lines_;
    }

private:
    bool read_line(int fd, std::string &pending, std::string &line)
    {
        for (;;) {
            // One recv can bring several lines, as with a message's payload, so text left from the
            // last call is searched before more is read. The rest stays in pending for the next
            // call.
            size_t end = pending.find("\r\n");
            if (end != std::string::npos) {
                line = pending.substr(0, end);
                pending.erase(0, end + 2);
                // The lock covers the recording alone. Were it held during the wait, Lines() would
                // block until the client sent something.
                std::lock_guard<std::mutex> hold(lock_);
                lines_.push_back(line);
                return true;
            }
            if (!server_.WaitFor(fd, false, 10000))
                return false;
            char buffer[4096];
            ssize_t got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            // A closed link and a failed read both end the dialogue; an unfinished line is not
            // recorded.
            if (got <= 0)
                return false;
            pending.append(buffer, size_t(got));
        }
    }
    void run(int &fd)
    {
        std::string pending, line;
        for (size_t i = 0; i < replies_.size(); i++) {
            // The greeting goes out before the client has said anything, so the first reply waits
            // for no command.
            if (i > 0) {
                if (!read_line(fd, pending, line))
                    return;
                // What follows a 354 reply is payload. With "354 go on" as the previous reply,
                // lines are read until "." and then the next reply, "250 queued", answers the
                // whole payload. For the DATA command itself the previous reply is not a 354, so
                // the inner loop ends at once.
                if (line == "DATA" || replies_[i - 1].rfind("354", 0) == 0)
                    while (replies_[i - 1].rfind("354", 0) == 0 && line != "." && read_line(fd, pending, line)) {
                    }
            }
            // The link is held open without a word for a while, which leaves it to the client's
            // read limit to end the exchange.
            if (replies_[i].empty()) {
                server_.Pause(3000);
                return;
            }
            std::string reply = replies_[i] + "\r\n";
            if (!server_.SendAll(fd, reply.data(), reply.size(), 5000))
                return;
        }
        // Lines that come after the last reply are still recorded, until the client closes.
        while (read_line(fd, pending, line)) {
        }
    }

    std::vector<std::string> replies_;
    LoopbackServer server_;
    bool started_ = false;
    std::mutex lock_;
    std::vector<std::string> lines_;
};

TEST(MailScriptedTest, TheDialogueIsHeloMailRcptDataAndQuit)
{
    // The greeting has two lines; a client that took the first for the whole would be one reply
    // behind from there on. The second recipient's 251 must count as acceptance just like a 250.
    ScriptedSmtp peer({"220-first greeting line\r\n220 ready", "250 hello", "250 sender ok", "250 rcpt ok",
                       "251 will forward", "354 go on", "250 queued", "221 bye"});
    ASSERT_TRUE(peer.Started());
    std::string error;
    EXPECT_TRUE(Mail_Send({"a@example.org", "b@example.org", "S", ".start\nend"}, settings_for(peer.Port()), error))
        << error;
    std::vector<std::string> lines = peer.Lines();
    // The record also holds the header and the other body lines, so the commands and the dotted
    // lines are picked out. ".start" has to show up as "..start".
    std::vector<std::string> commands;
    for (const std::string &line : lines)
        if (line.rfind("HELO", 0) == 0 || line.rfind("MAIL", 0) == 0 || line.rfind("RCPT", 0) == 0 ||
            line == "DATA" || line == "QUIT" || line == "." || line == "..start")
            commands.push_back(line);
    EXPECT_EQ(commands, (std::vector<std::string>{"HELO trevane.test", "MAIL FROM:<sender@example.org>",
                                                  "RCPT TO:<a@example.org>", "RCPT TO:<b@example.org>", "DATA",
                                                  "..start", ".", "QUIT"}));
}

TEST(MailScriptedTest, FailuresTellWhatWasSentAndWhatTheServerSaid)
{
    struct Case {
        const char *what;
        // One reply for the greeting and one for each command, so the last entry decides which
        // step fails: in the first case the fourth reply refuses the RCPT command.
        std::vector<std::string> replies;
        // The expected text is compared whole. The client frames both quotations with escape codes
        // of its own, so those inside a server's reply have their escape character replaced by
        // "*". When the payload is refused, no command is quoted and "(nothing)" stands there.
        std::string error;
    } cases[] = {
        {"a refused recipient",
         {"220 hi", "250 hello", "250 ok", "550 no such user"},
         "Conversation with mail server failed:\nWe sent \033bRCPT TO:<a@example.org>\033n\n"
         "Server responded \033b550 no such user\033n"},
        {"a silent server",
         {""},
         "Conversation with mail server failed:\nWe sent \033b(nothing)\033n\nServer responded \033b(closed link)\033n"},
        {"escape codes in the reply are neutralised",
         {"554 \033bno\033n \033cway"},
         "Conversation with mail server failed:\nWe sent \033b(nothing)\033n\nServer responded \033b554 *bno*n *cway\033n"},
        {"the message refused",
         {"220 hi", "250 hello", "250 ok", "250 ok", "354 go", "552 too big"},
         "Conversation with mail server failed:\nWe sent \033b(nothing)\033n\nServer responded \033b552 too big\033n"},
    };
    for (const Case &c : cases) {
        ScriptedSmtp peer(c.replies);
        ASSERT_TRUE(peer.Started());
        MailSettings settings = settings_for(peer.Port());
        // Keeps the silent server's case short; the other peers answer without delay.
        settings.readTimeoutMs = 500;
        std::string error;
        EXPECT_FALSE(Mail_Send({"a@example.org", "", "S", "b"}, settings, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST(MailScriptedTest, NothingIsSentWithoutASenderOrWithABadHeader)
{
    ScriptedSmtp peer({"220 hi"});
    ASSERT_TRUE(peer.Started());
    MailSettings settings = settings_for(peer.Port());
    std::string error;
    // The sender is still valid here and the subject is good in the next call, so each refusal has
    // a single cause.
    EXPECT_FALSE(Mail_Send({"a@example.org", "", "S\r\nBcc: spy@example.org", "b"}, settings, error));
    EXPECT_EQ(error, "A header field holds a line break");
    settings.sender.address.clear();
    EXPECT_FALSE(Mail_Send({"a@example.org", "", "S", "b"}, settings, error));
    EXPECT_EQ(error, MAIL_NO_SENDER);
    // No link was opened, which shows that both refusals come before the connect.
    EXPECT_EQ(peer.Links(), 0);

    // Nobody listens: the connect fails.
    int port = peer.Port();
    MailSettings closed = settings_for(port);
    // A server is started just to obtain a free port. The number has to be read before Stop;
    // afterwards no one listens there.
    LoopbackServer unused;
    ASSERT_TRUE(unused.Start([](int &, int) {}));
    closed.port = unused.Port();
    unused.Stop();
    EXPECT_FALSE(Mail_Send({"a@example.org", "", "S", "b"}, closed, error));
    EXPECT_EQ(error, MAIL_CANNOT_CONNECT);
}

TEST(MailScriptedTest, TheServerSettingMayNameAPort)
{
    ASSERT_NE(Prefs_Init(), nullptr);
    (void)Prefs_SetString(PREF_NET_SMTPSERVER, "smtp.example.org:2525");
    (void)Prefs_SetString(PREF_NET_EMAIL, "me@example.org");
    // The text is cut at the colon: the host is "smtp.example.org" and the port 2525. A name
    // without a colon gets port 25, the usual one for SMTP.
    MailSettings settings = Mail_Settings();
    EXPECT_EQ(settings.server, "smtp.example.org");
    EXPECT_EQ(settings.port, 2525);
    EXPECT_EQ(settings.sender.address, "me@example.org");
    (void)Prefs_SetString(PREF_NET_SMTPSERVER, "mail");
    // Asked for again, because settings already handed out do not follow a later change of the
    // preferences.
    settings = Mail_Settings();
    EXPECT_EQ(settings.server, "mail");
    EXPECT_EQ(settings.port, 25);
    Prefs_Cleanup();
}

}  // namespace
