// The FTP client against a real server (vsftpd): files text and binary,
// anonymous and named logins, the password question, directory listings
// with names that need escaping, parked control links and resumed
// downloads.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/Prefs.h"
#include "include/PrefIds.h"
#include "tests/net/FtpPeerTest.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/VsftpdFixture.h"

using namespace ftp_peer_test;

namespace {

// One server runs for the whole suite while the client side is set up anew for each test, so the
// server's logs grow from test to test. Tests therefore judge only what they added themselves:
// commandStart_ marks where the log stood at the start, and Commands() reads on from there.
class FtpVsftpdTest : public FtpPeerTest {
protected:
    static void SetUpTestSuite()
    {
        vsftpd_ = std::make_unique<VsftpdFixture>();
        // The result is only kept here. SetUp turns it into a failure of each test, with the
        // server's error text.
        started_ = vsftpd_->Start();
    }
    // Without the reset the server would live on until static objects are destroyed, after main
    // has returned.
    static void TearDownTestSuite() { vsftpd_.reset(); }
    void SetUp() override
    {
        // Checked first, because a fatal failure in SetUp keeps the test body from running without
        // a server.
        ASSERT_TRUE(started_) << vsftpd_->Error();
        FtpPeerTest::SetUp();
        commandStart_ = vsftpd_->Commands().size();
    }

    // The commands of this test's sessions, without their session numbers,
    // and the sessions they came on.
    std::vector<std::string> Commands(std::vector<std::string> *sessions = nullptr) const
    {
        // The log is fetched anew on each call, so a later call in the same test also returns the
        // earlier commands. An entry "7 RETR small.txt" gives the session "7" and the command
        // "RETR small.txt". An entry without a blank is taken whole for both, as npos + 1 wraps to
        // 0.
        std::vector<std::string> all = vsftpd_->Commands(), commands;
        for (size_t i = commandStart_; i < all.size(); i++) {
            size_t blank = all[i].find(' ');
            commands.push_back(all[i].substr(blank + 1));
            // Each session is listed once, in the order of its first command. The vector is not
            // emptied first, so a caller that wants a count passes an empty one.
            if (sessions && std::find(sessions->begin(), sessions->end(), all[i].substr(0, blank)) == sessions->end())
                sessions->push_back(all[i].substr(0, blank));
        }
        return commands;
    }

    static std::unique_ptr<VsftpdFixture> vsftpd_;
    static bool started_;
    size_t commandStart_ = 0;
};
std::unique_ptr<VsftpdFixture> FtpVsftpdTest::vsftpd_;
bool FtpVsftpdTest::started_ = false;

TEST_F(FtpVsftpdTest, FilesArriveWholeWithTheirTypesAfterAnAnonymousLogin)
{
    (void)Prefs_SetInt(PREF_NET_KEEPFTP, 0);
    struct Case {
        std::string path, mime, body;
    } cases[] = {
        {"small.txt", "text/plain", VsftpdFixture::SmallText()},  // CR LF and LF kept as they are
        {"binary.bin", "application/octet-stream", VsftpdFixture::BinaryBody()},
        {"names/two%20words.txt", "text/plain", "file two words.txt\n"},
    };
    for (const Case &c : cases) {
        Owner &owner = Fetch(vsftpd_->URL(c.path), NETREQF_RELOAD);
        EXPECT_EQ(owner.doneState, 1) << c.path << ": " << owner.errorText;
        EXPECT_EQ(owner.mime, c.mime) << c.path;
        EXPECT_EQ(owner.data.size(), c.body.size()) << c.path;
        // Compared inside EXPECT_TRUE so that a difference does not print a binary body; the size
        // check above gives the useful hint.
        EXPECT_TRUE(owner.data == c.body) << c.path;
    }
    std::vector<std::string> commands = Commands();
    // Fatal, because the next check forms begin() + 6, which is invalid on a shorter list.
    ASSERT_GE(commands.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + 6),
              (std::vector<std::string>{"USER anonymous", "PASS <password>", "TYPE I", "PWD", "PASV",
                                        "RETR small.txt"}));
    // The URL's %20 has to reach the server as a real blank.
    EXPECT_NE(std::find(commands.begin(), commands.end(), "RETR names/two words.txt"), commands.end());
}

TEST_F(FtpVsftpdTest, TheAnonymousPasswordIsTheAddressUnlessItIsMissingOrWithheld)
{
    (void)Prefs_SetInt(PREF_NET_KEEPFTP, 0);
    struct Case {
        const char *email;
        LONG withhold;
        const char *password;
    } cases[] = {
        {"reader@example.org", 0, "reader@example.org"},
        {"", 0, FTP_ANONYMOUS_PASSWORD},
        {"reader@example.org", 1, FTP_ANONYMOUS_PASSWORD},
    };
    // The last row sets the address again and withholds it, which shows that the withholding
    // setting wins over an address that is present.
    for (const Case &c : cases) {
        (void)Prefs_SetString(PREF_NET_EMAIL, c.email);
        (void)Prefs_SetInt(PREF_SECURITY_NOFTPEMAIL, c.withhold);
        // The password log also holds the logins of earlier tests, so the row is judged by its
        // growth.
        size_t before = vsftpd_->AnonymousPasswords().size();
        Owner &owner = Fetch(vsftpd_->URL("small.txt"), NETREQF_RELOAD);
        EXPECT_EQ(owner.doneState, 1) << owner.errorText;
        std::vector<std::string> passwords = vsftpd_->AnonymousPasswords();
        // Exactly one new password proves that the row logged in itself. A reused link would send
        // no PASS, and back() would then show the previous row's password.
        ASSERT_EQ(passwords.size(), before + 1) << c.email;
        EXPECT_EQ(passwords.back(), c.password) << c.email << " " << c.withhold;
    }
}

TEST_F(FtpVsftpdTest, ADirectoryBecomesAListingPageWithItsWelcomeLinesAndEveryNameEscaped)
{
    Owner &owner = Fetch(vsftpd_->URL("names"));
    ASSERT_EQ(owner.doneState, 1) << owner.errorText;
    EXPECT_EQ(owner.mime, "text/html");
    const std::string &page = owner.data;
    // rfind with position 0 matches only at the very start of the page, so this is a test for a
    // prefix.
    EXPECT_EQ(page.rfind("<HEAD><TITLE>FTP directory names</TITLE><BODY><H2>FTP directory <B>names</B> on "
                         "<B>127.0.0.1</B></H2><HR><PRE>",
                         0),
              0u)
        << page;
    // The login's reply, then the drawer's message that came with the CWD reply.
    EXPECT_NE(page.find("<PRE>Login successful.\n" + std::string(VsftpdFixture::WELCOME_FIRST) +
                        "\nNames &lt;here&gt; &amp; there\n<HR>"),
              std::string::npos)
        << page;
    // Each name is escaped in two ways: with percent codes in the link and with HTML entities in
    // the visible text. "R&D notes.txt" becomes R%26D%20notes.txt in one and R&amp;D notes.txt in
    // the other. The byte E9 is escaped in the link but stays raw in the text.
    struct {
        const char *href, *text;
    } names[] = {
        {"two%20words.txt", "two words.txt"},
        {"quote%22d.txt", "quote&quot;d.txt"},
        {"%3Ctag%3E.html", "&lt;tag&gt;.html"},
        {"R%26D%20notes.txt", "R&amp;D notes.txt"},
        {"caf%E9.txt", "caf\xe9.txt"},
    };
    // The page was fetched as "names" without a slash, yet its links must contain "names/", or
    // they would point beside the directory.
    std::string base = vsftpd_->URL("names/");
    for (const auto &n : names)
        EXPECT_NE(page.find("<A HREF=\"" + base + n.href + "\">" + n.text + "</A>"), std::string::npos)
            << n.text << "\n" << page;
    // A directory's link ends in a slash, while its visible name does not.
    EXPECT_NE(page.find("<A HREF=\"" + base + "sub%20dir/\">sub dir</A>"), std::string::npos) << page;
    // No raw tag may slip through anywhere on the page, in the links or outside them.
    EXPECT_EQ(page.find("<tag>"), std::string::npos);
    // The five files are those of the table above, and the one directory is "sub dir".
    EXPECT_NE(page.find("Total 1 directories, 5 files (1K)<HR>\n<ADDRESS>Generated internally by "
                        "Trevane/3.3.123</ADDRESS>\n</BODY>\n</HTML>\n"),
              std::string::npos)
        << page;
    std::vector<std::string> commands = Commands();
    // The URL does not tell a directory from a file, so the client tries RETR and turns to CWD and
    // LIST when that is refused. Only the presence of the three commands is checked, not their
    // order.
    for (const char *expected : {"RETR names", "CWD names", "LIST"})
        EXPECT_NE(std::find(commands.begin(), commands.end(), expected), commands.end()) << expected;

    Owner &empty = Fetch(vsftpd_->URL("empty"));
    EXPECT_EQ(empty.doneState, 1) << empty.errorText;
    EXPECT_NE(empty.data.find("Total 0 directories, 0 files (0K)"), std::string::npos) << empty.data;
    // The login directory itself is listed at once.
    Owner &root = Fetch(vsftpd_->URL(""));
    EXPECT_EQ(root.doneState, 1) << root.errorText;
    EXPECT_NE(root.data.find(">small.txt</A>"), std::string::npos) << root.data;
}

TEST_F(FtpVsftpdTest, AMissingFileFailsWithTheServersReply)
{
    Owner &owner = Fetch(vsftpd_->URL("no-such-file.txt"));
    EXPECT_EQ(owner.doneState, -1);
    // This is the reply to CWD, not to RETR: a refused RETR makes the client try the name as a
    // directory, and the refusal of that attempt is what the owner gets to see.
    EXPECT_EQ(owner.errorText, "Server returned: 550 Failed to change directory.");
}

TEST_F(FtpVsftpdTest, AParkedLinkServesOnlyTheSameLoginAgain)
{
    (void)Prefs_SetInt(PREF_NET_KEEPFTP, 1);
    // The login is "user:password", or empty for an anonymous one. vsftpd treats the user "ftp" as
    // anonymous too and takes any password, so both "ftp:one" and "ftp:two" succeed and differ
    // only in the client's eyes.
    struct Step {
        std::string login, path;
        bool newSession;
    } steps[] = {
        {"", "small.txt", true},
        {"", "binary.bin", false},          // parked: CWD to the login directory, no login
        {"ftp:one", "small.txt", true},     // another user
        {"ftp:one", "binary.bin", false},
        {"ftp:two", "small.txt", true},     // the same user with another password
        {"", "small.txt", false},           // the anonymous link is still parked
    };
    size_t sessionsBefore = 0;
    for (const Step &step : steps) {
        Owner &owner = Fetch(vsftpd_->URL(step.path, step.login), NETREQF_RELOAD);
        EXPECT_EQ(owner.doneState, 1) << step.login << " " << step.path << ": " << owner.errorText;
        std::vector<std::string> sessions;
        std::vector<std::string> commands = Commands(&sessions);
        // Commands() starts from the beginning of the test each time, so the session count is a
        // running total: 1, 1, 2, 2, 3, 3 over the six steps.
        EXPECT_EQ(sessions.size(), sessionsBefore + (step.newSession ? 1 : 0)) << step.login << " " << step.path;
        sessionsBefore = sessions.size();
        if (!step.newSession) {
            EXPECT_NE(std::find(commands.begin(), commands.end(), "CWD " + vsftpd_->Root()), commands.end());
        }
    }
    std::vector<std::string> commands = Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "USER anonymous"), 1);
    // One login for each of the two passwords; the second fetch as "ftp:one" adds none.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "USER ftp"), 2);
}

TEST_F(FtpVsftpdTest, WholeFilesFetchedWithoutALoginOfTheURLGoIntoTheDiskCache)
{
    (void)Prefs_SetInt(PREF_NET_KEEPFTP, 0);
    struct Row {
        std::string url;
        bool cached;
    } rows[] = {
        {vsftpd_->URL("small.txt"), true},
        {vsftpd_->URL("binary.bin"), true},
        {vsftpd_->URL("names"), false},                // a listing is made anew each time
        {vsftpd_->URL("small.txt", "ftp:one"), false},  // no user or password in the cache's records
    };
    for (const Row &row : rows) {
        Owner &owner = Fetch(row.url, NETREQF_RELOAD);
        // Fatal, because a failed transfer would leave nothing in the cache either, and the rows
        // that expect no copy would pass for the wrong reason.
        ASSERT_EQ(owner.doneState, 1) << row.url << ": " << owner.errorText;
        EXPECT_EQ(Cached(row.url), row.cached) << row.url;
    }
}

TEST_F(FtpVsftpdTest, ANamedUserWithoutPasswordIsAskedForIt)
{
    (void)Prefs_SetInt(PREF_NET_KEEPFTP, 0);
    answers_.user = "ftp";
    answers_.password = "typed-secret";
    Owner &owner = Fetch(vsftpd_->URL("small.txt", "ftp"));
    EXPECT_EQ(owner.doneState, 1) << owner.errorText;
    EXPECT_EQ(owner.data, VsftpdFixture::SmallText());
    // Fatal, since the checks below index the first question.
    ASSERT_EQ(answers_.passwords.size(), 1u);
    EXPECT_EQ(answers_.passwords[0].scheme, "ftp");
    EXPECT_EQ(answers_.passwords[0].realm, "FTP-Login \"ftp\"");
    EXPECT_EQ(answers_.passwords[0].server, "127.0.0.1");
    // The server logs the password of the user "ftp" among the anonymous ones, so the typed text
    // can be checked at the receiving end.
    EXPECT_EQ(vsftpd_->AnonymousPasswords().back(), "typed-secret");

    // Cancelled: the transfer fails, nothing is sent as a password.
    answers_.user.clear();
    size_t before = vsftpd_->AnonymousPasswords().size();
    Owner &cancelled = Fetch(vsftpd_->URL("small.txt", "ftp"), NETREQF_RELOAD);
    EXPECT_EQ(cancelled.doneState, -1);
    EXPECT_EQ(cancelled.errorText, "No password was given for the FTP login");
    EXPECT_EQ(vsftpd_->AnonymousPasswords().size(), before);
}

// A peer of its own: only this test needs the big file.
TEST_F(FtpPeerTest, AResumedDownloadRestartsWithRestAndIsByteIdentical)
{
    // 100 MiB are 104857600 bytes, so with the offset below 74857599 bytes are left for the
    // resumed part.
    VsftpdFixture vsftpd(100ull * 1024 * 1024);
    ASSERT_TRUE(vsftpd.Start()) << vsftpd.Error();
    std::string expected = vsftpd.BigBody();
    ASSERT_EQ(expected.size(), vsftpd.BigSize());
    const ULONG offset = 30000001;  // odd: an end off by one shows
    std::string path = dir_ + "/resumed.bin";
    // The file must already hold exactly the first offset bytes, since the resumed transfer
    // delivers only what follows them.
    ASSERT_TRUE(ChildProcess_WriteFile(path, expected.substr(0, offset)));
    // The request is opened without an offset and learns it only once answered. The client has
    // therefore already begun a RETR from the start, which it must abort before it can restart.
    Owner &owner = SaveFrom(vsftpd.URL("big.bin"), path, offset);
    EXPECT_EQ(owner.doneState, 1) << owner.errorText;
    std::string saved = ChildProcess_ReadFile(path);
    EXPECT_EQ(saved.size(), expected.size());
    // EXPECT_TRUE keeps a mismatch from printing two bodies of 100 MiB.
    EXPECT_TRUE(saved == expected);
    std::vector<std::string> commands;
    for (const std::string &command : vsftpd.Commands())
        commands.push_back(command.substr(command.find(' ') + 1));
    auto rest = std::find(commands.begin(), commands.end(), "REST " + std::to_string(offset));
    // Fatal, because rest is used below as the end of a range and is stepped past.
    ASSERT_NE(rest, commands.end());
    // The search stops at REST, so a result equal to rest means not found, and a RETR after it
    // does not count.
    EXPECT_NE(std::find(commands.begin(), rest, "RETR big.bin"), rest);  // RETR before the decision
    EXPECT_NE(std::find(commands.begin(), rest, "ABOR"), rest);
    ASSERT_NE(rest + 1, commands.end());
    // REST applies to the command right after it, so nothing may come between the two.
    EXPECT_EQ(*(rest + 1), "RETR big.bin");
}

}  // namespace
