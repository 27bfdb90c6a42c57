// The FTP client against a scripted hostile server: a PASV answer naming
// another host, a listing with a megabyte line, floods of reply lines, a
// reset in the middle of a file, a failure after 150, a refused REST, and
// URLs that try to smuggle a second command. Each transfer ends with its
// message and nothing holds the network server.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Prefs.h"
#include "include/PrefIds.h"
#include "tests/net/FtpPeerTest.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScriptedFtpServer.h"

using namespace ftp_peer_test;

namespace {

using FtpScript = ScriptedFtpServer::Script;

// Login, PASV answered with the data port at address, and the data link
// taken.
bool login_and_passive(FtpSession &s, const std::string &address = "127.0.0.1")
{
    // Each step returns false when it fails, and the chain stops there, so a script never sends
    // replies the client didn't ask for.
    if (!s.Login() || !s.Expect("PASV"))
        return false;
    // The port has to be listening before the answer names it, or the client's connection could be
    // refused. Port 0 means that no listener could be made. The address changes only what the
    // answer says.
    int port = s.Listen();
    return port && s.Reply(FtpSession::PassiveReply(port, address)) && s.AcceptData();
}

// Runs each test against a server that follows a script, one step at a time, while the client
// under test fetches from it. The server belongs to the fixture, so it is still there when a test
// asks for its port or its number of links.
class FtpHostileTest : public FtpPeerTest {
protected:
    void SetUp() override
    {
        FtpPeerTest::SetUp();
        (void)Prefs_SetInt(PREF_NET_KEEPFTP, 0);
    }

    // Runs the script as the server and fetches path from it.
    Owner &FetchFrom(std::vector<FtpScript> scripts, const std::string &path)
    {
        // The previous server, if there is one, is destroyed here, so a test can call this once
        // for each of its cases.
        server_ = std::make_unique<ScriptedFtpServer>(std::move(scripts));
        EXPECT_TRUE(server_->Start());
        // The reload flag makes the client go to the server even if an earlier fetch of the same
        // URL left an entry in the cache.
        return Fetch(server_->URL(path), NETREQF_RELOAD);
    }

    std::unique_ptr<ScriptedFtpServer> server_;
};

TEST_F(FtpHostileTest, APassiveAnswerNamingAnotherHostIsReachedAtTheControlPeer)
{
    Owner &owner = FetchFrom({[](FtpSession &s) {
                                  // 10.9.8.7 is never tried: the data link comes to us.
                                  if (login_and_passive(s, "10.9.8.7") && s.Expect("RETR f.txt") &&
                                      s.Reply("150 Opening (5 bytes)") && s.SendData("hello")) {
                                      // Closing the data link marks the end of the file, and the
                                      // 226 on the control link confirms it. The client needs both
                                      // to finish the transfer.
                                      s.CloseData();
                                      s.Reply("226 done");
                                  }
                              }},
                             "f.txt");
    EXPECT_EQ(owner.doneState, 1) << owner.errorText;
    EXPECT_EQ(owner.data, "hello");
}

TEST_F(FtpHostileTest, AListingWithAMegabyteLineDropsThatLineOnly)
{
    // A listing line without its name; each use adds the name and the line end.
    std::string good = "-rw-r--r--    1 0        0              12 Jan  5  2024 ";
    Owner &owner = FetchFrom({[&](FtpSession &s) {
                                  // The long line has 1048576 letters and stands between two good
                                  // ones, so the test also sees whether reading picks up again at
                                  // the right place after it.
                                  if (login_and_passive(s) && s.Expect("LIST") && s.Reply("150 listing") &&
                                      s.SendData(good + "first.txt\r\n" + std::string(1 << 20, 'x') + "\r\n" + good +
                                                 "second.txt\r\n")) {
                                      s.CloseData();
                                      s.Reply("226 done");
                                  }
                              }},
                             "");
    EXPECT_EQ(owner.doneState, 1) << owner.errorText;
    EXPECT_NE(owner.data.find(">first.txt</A>"), std::string::npos);
    EXPECT_NE(owner.data.find(">second.txt</A>"), std::string::npos);
    // Only the two good lines count: 12 + 12 = 24 bytes, rounded up to 1K.
    EXPECT_NE(owner.data.find("Total 0 directories, 2 files (1K)"), std::string::npos);
    // A page this small can't contain the long line, not even a large piece of it.
    EXPECT_LT(owner.data.size(), 4096u);
}

TEST_F(FtpHostileTest, AListingOfANamedUserLinksWithTheUserButNeverThePassword)
{
    std::string line = "-rw-r--r--    1 0        0              12 Jan  5  2024 f.txt\r\n";
    // The script keeps its own copies: its thread may still send after the test's locals are gone.
    server_ = std::make_unique<ScriptedFtpServer>(std::vector<FtpScript>{[&, line](FtpSession &s) {
        // The URL has no slash at its end, so the client first asks for a file. The 550 tells it
        // to try "dir" as a directory, and only then does it ask for the listing.
        if (login_and_passive(s) && s.Expect("RETR dir") && s.Reply("550 not a file") && s.Expect("CWD dir") &&
            s.Reply("250 ok") && s.Expect("LIST") && s.Reply("150 listing") && s.SendData(line)) {
            s.CloseData();
            s.Reply("226 done");
        }
    }});
    ASSERT_TRUE(server_->Start());
    std::string host = "127.0.0.1:" + std::to_string(server_->Port());
    Owner &owner = Fetch("ftp://reader:s3cret@" + host + "/dir", NETREQF_RELOAD);
    EXPECT_EQ(owner.doneState, 1) << owner.errorText;
    // The link repeats the user, since without it the next request would log in as somebody else.
    // The password stays out because the page can be saved or shown.
    EXPECT_NE(owner.data.find("<A HREF=\"ftp://reader@" + host + "/dir/f.txt\">f.txt</A>"), std::string::npos)
        << owner.data;
    EXPECT_EQ(owner.data.find("s3cret"), std::string::npos);
}

TEST_F(FtpHostileTest, FailuresEndTheTransferWithTheirMessage)
{
    // Each case pairs a script with the exact message the owner should get; what is only the label
    // printed on failure.
    struct Case {
        const char *what;
        FtpScript script;
        std::string path, error;
    } cases[] = {
        {"endless reply",
         [](FtpSession &s) {
             // A reply with a hyphen after its code goes on until a line has the same code and a
             // blank. None of these 5000 lines does, so the client has to give up by itself.
             std::string flood;
             for (int i = 0; i < 5000; i++)
                 flood += "220-still greeting you\r\n";
             s.Send(flood);
             // Waits for the client to hang up. If the script returned at once, the closing of its
             // link could be the reason for the failure instead of the client's own limit.
             s.ClientClosed(10000);
         },
         "f", "Server returned: (a reply without end)"},
        {"a line of two megabytes",
         [](FtpSession &s) {
             // 2097152 letters without a line end: here the single line is too long, where the
             // case above had too many lines.
             s.Send(std::string(2 << 20, 'y'));
             s.ClientClosed(10000);
         },
         "f", "Link broken (90, Message too long)"},
        {"wrong password",
         [](FtpSession &s) {
             // The 331 asks for the password, and the refusal comes only after it has been sent.
             // The message repeats the server's line unchanged.
             if (s.Reply("220 hi") && s.Expect("USER ") && s.Reply("331 pw") && s.Expect("PASS "))
                 s.Reply("530 Login incorrect.");
             s.ClientClosed(10000);
         },
         "f", "Server returned: 530 Login incorrect."},
        {"reset in the middle of a file",
         [](FtpSession &s) {
             // Half of the 100000 bytes arrive, then the link is reset and not closed. An orderly
             // close at this point would count as a file that ended too early, with another
             // message.
             if (login_and_passive(s) && s.Expect("RETR f") && s.Reply("150 Opening (100000 bytes)") &&
                 s.SendData(std::string(50000, 'z')))
                 s.ResetData();
             s.ClientClosed(10000);
         },
         "f", "Link broken (104, Connection reset by peer)"},
        {"550 after 150",
         [](FtpSession &s) {
             // This 150 names no size, so the short data looks complete. Only the reply after it
             // reveals the failure, and the client has to wait for it.
             if (login_and_passive(s) && s.Expect("RETR f") && s.Reply("150 Opening data connection") &&
                 s.SendData("partial")) {
                 s.CloseData();
                 s.Reply("550 Transfer failed");
             }
             s.ClientClosed(10000);
         },
         "f", "Server returned: 550 Transfer failed"},
        {"the data link ends before the size",
         [](FtpSession &s) {
             // The opposite case: the server reports success with 226, but 10 of 1000 announced
             // bytes arrived, and the count decides.
             if (login_and_passive(s) && s.Expect("RETR f") && s.Reply("150 Opening (1000 bytes)") &&
                 s.SendData("only ten b")) {
                 s.CloseData();
                 s.Reply("226 done");
             }
             s.ClientClosed(10000);
         },
         "f", "The file ended before its length"},
        {"nobody listens at the passive port",
         [](FtpSession &s) {
             // No Listen here: the answer names port 1, where nothing is expected to accept a
             // connection.
             if (s.Login() && s.Expect("PASV"))
                 s.Reply(FtpSession::PassiveReply(1));
             s.ClientClosed(10000);
         },
         "f", "Unable to connect (111, Connection refused)"},
        {"a passive answer without six numbers",
         [](FtpSession &s) {
             // Five numbers leave half of the port missing, so the answer can't be used and is
             // shown whole.
             if (s.Login() && s.Expect("PASV"))
                 s.Reply("227 Entering Passive Mode (127,0,0,1,4)");
             s.ClientClosed(10000);
         },
         "f", "Server returned: 227 Entering Passive Mode (127,0,0,1,4)"},
    };
    for (Case &c : cases) {
        Owner &owner = FetchFrom({c.script}, c.path);
        EXPECT_EQ(owner.doneState, -1) << c.what;
        EXPECT_EQ(owner.errorText, c.error) << c.what;
        // Checked while the server is still running, so the client has to let go of its links
        // without the server's end forcing it to.
        EXPECT_TRUE(DrainConnections()) << c.what;
        server_->Stop();
    }
}

TEST_F(FtpHostileTest, ARefusedRestStartsTheFileFromItsFirstByte)
{
    // The letters repeat every 26 bytes, and 7001 is 269 * 26 + 7, so the saved part ends in the
    // middle of the alphabet. Data joined at the wrong place would break the sequence.
    std::string body;
    for (int i = 0; i < 20000; i++)
        body += char('a' + i % 26);
    const ULONG offset = 7001;
    std::string path = dir_ + "/part.txt";
    // The file starts with the correct first 7001 bytes, as an interrupted download would leave
    // it.
    ASSERT_TRUE(ChildProcess_WriteFile(path, body.substr(0, offset)));
    std::string size = "150 Opening (" + std::to_string(body.size()) + " bytes)";
    // The script keeps its own copies: its thread may still send after the test's locals are gone.
    server_ = std::make_unique<ScriptedFtpServer>(std::vector<FtpScript>{[&, body, size](FtpSession &s) {
        // The first attempt asks for the whole file, because the client learns the offset only
        // when the owner answers. The script sends no data here, so nothing of this attempt can
        // end up in the file.
        if (!login_and_passive(s) || !s.Expect("RETR f.txt") || !s.Reply(size))
            return;
        // The owner wants the rest only: the client drops the link and aborts.
        if (!s.Expect("ABOR") || !s.Reply("426 aborted") || !s.Reply("226 abort done") || !s.Expect("PASV"))
            return;
        // The second attempt needs a data link of its own. REST is refused, and the RETR after it
        // sends all 20000 bytes, so the client has to write from position 0 and not behind the
        // part already there.
        int port = s.Listen();
        if (!port || !s.Reply(FtpSession::PassiveReply(port)) || !s.AcceptData() || !s.Expect("REST 7001") ||
            !s.Reply("502 REST not implemented") || !s.Expect("RETR f.txt") || !s.Reply(size) || !s.SendData(body))
            return;
        s.CloseData();
        s.Reply("226 done");
    }});
    ASSERT_TRUE(server_->Start());
    Owner &owner = SaveFrom(server_->URL("f.txt"), path, offset);
    EXPECT_EQ(owner.doneState, 1) << owner.errorText;
    std::string saved = ChildProcess_ReadFile(path);
    // Checked before the content, since the length alone tells one mistake: a body added behind
    // the old part would give 27001 bytes.
    EXPECT_EQ(saved.size(), body.size());
    // A plain comparison in EXPECT_TRUE keeps 20000 characters of each string out of the output
    // when they differ.
    EXPECT_TRUE(saved == body);
}

TEST_F(FtpHostileTest, LineBreaksAndZeroBytesInTheURLAreRefusedBeforeAnythingIsSent)
{
    server_ = std::make_unique<ScriptedFtpServer>(std::vector<FtpScript>{[](FtpSession &s) { s.Login(); }});
    ASSERT_TRUE(server_->Start());
    std::string host = "127.0.0.1:" + std::to_string(server_->Port());
    // Decoded, %0D%0A would end the command line and make "DELE b" a command of its own. The cases
    // put such bytes into the path, the user and the password. The last URL has none, but its name
    // of 241 characters is refused with the same message.
    for (const std::string &url : {"ftp://" + host + "/a%0D%0ADELE%20b", "ftp://" + host + "/a%0Ab",
                                   "ftp://" + host + "/a%00b", "ftp://x%0D%0APASS%20y@" + host + "/f",
                                   "ftp://u:p%0A@" + host + "/f", "ftp://" + host + "/" + std::string(241, 'n')}) {
        Owner &owner = Fetch(url, NETREQF_RELOAD);
        EXPECT_EQ(owner.doneState, -1) << url;
        EXPECT_EQ(owner.errorText, "The FTP URL holds a line break or a zero byte, or a name too long") << url;
    }
    // No link at all was made: the URL is refused before the client connects, not just before it
    // sends the command.
    EXPECT_EQ(server_->Links(), 0);
}

}  // namespace
