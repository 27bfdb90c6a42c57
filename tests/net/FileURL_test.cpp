// file: documents and drawer listings, the local-file rule for pages from
// the network, the error page of schemes without a module, and a soak test.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "fixtures/net/TransferOwner.h"
#include "net/FileProto.h"
#include "platform/dos/Comment.h"
#include "platform/intuition/Object.h"

using namespace transfer_test;

namespace {

// Gives each test an empty directory of its own under /tmp, so files written by one test can't
// show up in the listings or totals of another. Tests put files there with Write, name them with
// URL and read them back through Fetch.
class FileURLTest : public TransferTest {
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        char pattern[] = "/tmp/fileurl-XXXXXX";
        // mkdtemp puts the chosen name into the array it is given, so pattern has to be a writable
        // local array and not a pointer to a literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        // The base fixture ends first, while the files its requests may have named still exist;
        // the directory goes afterwards with everything in it.
        TransferTest::TearDown();
        std::filesystem::remove_all(dir_);
    }
    void Write(const std::string &name, const std::string &text)
    {
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete when Write returns. An existing file of that name is replaced, and a
        // name such as "d/index.html" needs its drawer to be there already.
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    }
    std::string URL(const std::string &name) const { return "file://" + dir_ + "/" + name; }

    // Fetches url to the end and returns its owner.
    Owner &Fetch(const std::string &url, CONST_STRPTR referrer = nullptr)
    {
        Owner &owner = NewOwner();
        Open(owner, url, referrer);
        // A request that doesn't end is recorded as a failure with its URL, but the owner is still
        // returned, so the caller's own checks run and show how far it came.
        EXPECT_TRUE(Pump([&] { return owner.done(); })) << url;
        return owner;
    }

    std::string dir_;
};

// Builds the date a listing row should show from the file's own modification time in local time,
// so the test doesn't depend on the day or the zone it runs in. tm_mon counts from 0 and tm_year
// from 1900: 5 January 2024 is held as 0 and 124 and gives "[05.01.2024]".
std::string date_of(const std::string &path)
{
    struct stat st{};
    stat(path.c_str(), &st);
    struct tm parts{};
    localtime_r(&st.st_mtime, &parts);
    char text[48];
    std::snprintf(text, sizeof text, "[%02d.%02d.%04d]", parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900);
    return text;
}

// Counts the entries of /proc/self/fd. The result includes "." and ".." and the descriptor opendir
// itself holds, so it is useful only for comparing two calls, where these cancel out. It is 0 if
// the directory can't be opened.
int open_descriptors()
{
    int count = 0;
    if (DIR *dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            count++;
        closedir(dir);
    }
    return count;
}

TEST(FileProtoTest, SizesScaleWithUnitsRoundedUp)
{
    // The pairs sit on both sides of each unit's limit: 1024 bytes are exactly 1K, one more byte
    // makes 2K. The last value is 5 * 1073741824 + 1, one byte over 5G, and needs more than 32
    // bits.
    struct Case {
        uint64_t bytes;
        const char *text;
    } cases[] = {
        {0, "0b"},          {1023, "1023b"},      {1024, "1K"},
        {1025, "2K"},       {1048576, "1M"},      {1048577, "2M"},
        {1073741824, "1G"}, {5368709121ull, "6G"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FileProto_FormatSize(c.bytes, 0), c.text) << c.bytes;
    // The width covers the digits alone and the unit letter follows: 1500 bytes round up to 2,
    // padded to five places, then K, six characters in all.
    EXPECT_EQ(FileProto_FormatSize(1500, 5), "    2K");
}

TEST_F(FileURLTest, ADocumentComesWholeWithItsTypeAndLength)
{
    Write("page.html", "<P>hello</P>");
    Owner &owner = Fetch(URL("page.html"));
    EXPECT_EQ(owner.doneState, 1);
    EXPECT_EQ(owner.data, "<P>hello</P>");
    EXPECT_EQ(owner.mime, "text/html");
    Write("noextension", "x");
    // Without an extension to go by, the one-letter document is expected as plain text.
    EXPECT_EQ(Fetch(URL("noextension")).mime, "text/plain");
    EXPECT_TRUE(DrainConnections());
}

TEST_F(FileURLTest, ADrawerWithoutSlashGetsAFinalURLAndWithItsIndexOrAListing)
{
    std::filesystem::create_directory(dir_ + "/d");
    // The slash matters for the links of the page: "abc" resolved against ".../d" would point
    // beside the drawer, against ".../d/" it points into it.
    Owner &redirect = Fetch(URL("d"));
    EXPECT_EQ(redirect.finalURL, URL("d") + "/");
    EXPECT_EQ(redirect.doneState, 1);

    // The drawer has to be empty at this point. With an index in it the generated listing would
    // not appear, so index.html is written only after this fetch.
    Owner &listing = Fetch(URL("d/"));
    EXPECT_NE(listing.data.find("Local directory"), std::string::npos);
    EXPECT_NE(listing.data.find("Total 0 directories, 0 files (0b)"), std::string::npos);

    Write("d/index.html", "<P>index</P>");
    Owner &index = Fetch(URL("d/"), nullptr);
    // The listing connection of "d/" is still the memory cache entry: a
    // reload reads the drawer again.
    Owner &fresh = NewOwner();
    Open(fresh, URL("d/"), nullptr, NETREQF_RELOAD);
    ASSERT_TRUE(Pump([&] { return fresh.done(); }));
    EXPECT_EQ(fresh.data, "<P>index</P>");
    (void)index;
    EXPECT_TRUE(DrainConnections());
}

TEST_F(FileURLTest, AListingEscapesNamesAndShowsEachRowInItsFormat)
{
    std::filesystem::create_directory(dir_ + "/list");
    // 1500 bytes are chosen to need rounding: the row below has to say 2K.
    std::ofstream(dir_ + "/list/abc", std::ios::binary) << std::string(1500, 'x');
    std::ofstream(dir_ + "/list/<b>&\"x\"", std::ios::binary) << "y";
    std::filesystem::create_directory(dir_ + "/list/sub");
    Owner &owner = Fetch(URL("list/"));
    const std::string &page = owner.data;
    EXPECT_EQ(owner.mime, "text/html");

    // The name and its dots fill 39 columns together: 3 letters of "abc" and 36 dots. The date
    // comes from the file itself, and the ALT text is [DIR] for a plain file too.
    std::string abcRow = "<IMG SRC=internal-gopher-unknown WIDTH=13 HEIGHT=17 ALT=[DIR]> <A HREF=\"abc\">abc</A>" +
                         std::string(36, '.') + "  " + date_of(dir_ + "/list/abc") + "     2K \n";
    EXPECT_NE(page.find(abcRow), std::string::npos) << page;
    // One name is written in two ways: percent-encoded inside the HREF, where a quote would end
    // the attribute, and with entities in the visible text.
    EXPECT_NE(page.find("<A HREF=\"%3Cb%3E%26%22x%22\">&lt;b&gt;&amp;&quot;x&quot;</A>"), std::string::npos) << page;
    EXPECT_EQ(page.find("<b>&\"x\""), std::string::npos);
    EXPECT_NE(page.find("<A HREF=\"sub/\">sub</A>"), std::string::npos);
    EXPECT_NE(page.find("[Parent Directory]"), std::string::npos);
    // The total is rounded once, from the sum: 1500 + 1 = 1501 bytes give 2K. Rounding each row
    // first would give 3K. The word is "directory" when there is just one.
    EXPECT_NE(page.find("Total 1 directory, 2 files (2K)"), std::string::npos) << page;
    EXPECT_TRUE(DrainConnections());
}

TEST_F(FileURLTest, PagesFromTheNetworkMayNotLoadLocalFilesNotEvenByJoining)
{
    Write("secret.txt", "secret");
    // A missing referrer and a local page may load the file, a network page may not. The capital
    // letters of "HTTPS" check that the scheme is compared without regard to case.
    struct Case {
        const char *referrer;
        LONG state;
    } cases[] = {{nullptr, 1}, {"file:///tmp/page.html", 1}, {"http://example.org/", -1}, {"HTTPS://x/", -1}};
    // The order counts: the allowed fetches come first, so the refused ones ask for a URL that has
    // already been delivered in full. A check made only when a new transfer starts could let them
    // join the earlier one.
    for (const Case &c : cases) {
        Owner &owner = Fetch(URL("secret.txt"), c.referrer);
        EXPECT_EQ(owner.doneState, c.state) << (c.referrer ? c.referrer : "(none)");
        if (c.state < 0) {
            EXPECT_EQ(owner.errorText, "Access to file denied");
            // The body is searched as well as the state, since a refusal that still passed on the
            // text would be no refusal.
            EXPECT_EQ(owner.data.find("secret"), std::string::npos);
        } else {
            EXPECT_EQ(owner.data, "secret");
        }
    }
    // The same check holds with referrers switched off.
    ASSERT_TRUE(Prefs_SetInt(PREF_SECURITY_NOREFERER, 1));
    EXPECT_EQ(Fetch(URL("secret.txt"), "http://example.org/").doneState, -1);
    EXPECT_TRUE(DrainConnections());
}

TEST_F(FileURLTest, MissingFilesBackslashesAndSpecialFiles)
{
    std::filesystem::create_directory(dir_ + "/w");
    Write("w/doc.txt", "win");
    // A path written with backslashes opens on the second try.
    Owner &back = Fetch("file://" + dir_ + "\\w\\doc.txt");
    EXPECT_EQ(back.data, "win");

    // The text in parentheses after the path is the reason, which is left out of the comparison.
    Owner &missing = Fetch(URL("nothing.txt"));
    EXPECT_EQ(missing.doneState, -1);
    EXPECT_NE(missing.errorText.find("Error: failed to open file '" + dir_ + "/nothing.txt' ("), std::string::npos)
        << missing.errorText;

    // Opening a FIFO for reading normally waits for a writer, and none ever comes here.
    ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
    EXPECT_EQ(Fetch(URL("fifo")).doneState, -1);  // refused, never blocks the server
    // %00 decodes to a zero byte, which would cut a C string short and open "a" instead of the
    // name asked for.
    EXPECT_EQ(Fetch(URL("a%00b")).doneState, -1);
    EXPECT_TRUE(DrainConnections());
}

TEST_F(FileURLTest, SchemesWithoutAModuleFailWithTheErrorPage)
{
    ASSERT_TRUE(Prefs_SetInt(PREF_GENERAL_ERRORREQUESTERS, 0));
    // A null text means that only the page and its escaping are checked, not the exact message;
    // the case "x<y>:z" puts markup into the scheme for that.
    struct Case {
        const char *url, *text;
    } cases[] = {
        {"foo:bar", "Unknown URL transfer method \"foo\"."},
        {"http://127.0.0.1/", "Unknown URL transfer method \"http\"."},
        {"mailto:someone@example.org", "Unknown URL transfer method \"mailto\"."},
        {"x<y>:z", nullptr},
    };
    for (const Case &c : cases) {
        Owner &owner = Fetch(c.url);
        EXPECT_EQ(owner.doneState, -1) << c.url;
        EXPECT_EQ(owner.mime, "text/html");
        EXPECT_NE(owner.data.find("Page retrieval failed!"), std::string::npos) << owner.data;
        EXPECT_NE(owner.data.find("A local error occured:"), std::string::npos);
        if (c.text) {
            EXPECT_EQ(owner.errorText, c.text);
            // The message has quotes around the scheme, so the page is searched for its escaped
            // form.
            EXPECT_NE(owner.data.find(Conn_EscapeHTML(c.text)), std::string::npos) << owner.data;
        }
        EXPECT_EQ(owner.data.find("<y>"), std::string::npos);
    }
    ASSERT_TRUE(Prefs_SetInt(PREF_NET_OFFLINE, 1));
    // The same URL gave "Unknown URL transfer method" above: when offline, the cache answer takes
    // precedence over the missing module.
    EXPECT_EQ(Fetch("http://127.0.0.1/").errorText, "Not in the cache");
    EXPECT_TRUE(DrainConnections());
}

// Reads the bytes unchanged, blanks and line ends included. A file that can't be opened gives an
// empty string, which fails the comparisons below.
std::string read_all(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(FileURLTest, SavingToAFileCopiesTheDocumentAndResumesAtTheStartOffset)
{
    Write("src.bin", "0123456789");
    Owner &whole = NewOwner(Answer::Save);
    // The path has to be set before Open, because the owner uses it when it answers the transfer.
    whole.savePath = dir_ + "/copy.bin";
    Open(whole, URL("src.bin"));
    ASSERT_TRUE(Pump([&] { return whole.done(); }));
    EXPECT_EQ(whole.doneState, 1);
    EXPECT_EQ(read_all(whole.savePath), "0123456789");
    char comment[80] = {};
    ASSERT_GE(GetComment(whole.savePath.c_str(), comment, sizeof comment), 0);
    // The buffer has room for 79 characters and the closing zero, so a longer URL is compared by
    // its first 79.
    EXPECT_EQ(std::string(comment), URL("src.bin").substr(0, 79));

    // A resumed download: the first five bytes are there already.
    Write("part.bin", "01234");
    // This owner gives no answer of its own, so the test can name the file and the offset itself
    // once the first event has come in.
    Owner &resumed = NewOwner(Answer::Wait);
    NetRequest *request = Open(resumed, URL("src.bin"), nullptr, NETREQF_RELOAD);
    ASSERT_TRUE(Pump([&] { return !resumed.events.empty(); }));
    NetRequest_SaveToFile(request, (dir_ + "/part.bin").c_str(), 5);
    ASSERT_TRUE(Pump([&] { return resumed.done(); }));
    EXPECT_EQ(resumed.doneState, 1);
    EXPECT_EQ(read_all(dir_ + "/part.bin"), "0123456789");
    EXPECT_EQ(resumed.events.back().position, IPTR(10));  // 5 received past the start offset of 5

    // A file that cannot be made fails the transfer.
    Owner &nowhere = NewOwner(Answer::Save);
    // The drawers in this path don't exist, and saving isn't expected to create them.
    nowhere.savePath = dir_ + "/no/such/drawer/x";
    Open(nowhere, URL("src.bin"), nullptr, NETREQF_RELOAD);
    ASSERT_TRUE(Pump([&] { return nowhere.done(); }));
    EXPECT_EQ(nowhere.doneState, -1);
    EXPECT_TRUE(DrainConnections());
}

TEST_F(FileURLTest, TheProgressDisplayHearsTheEndOfATransfer)
{
    Write("g.txt", "gauge");
    Owner &owner = NewOwner();
    Owner &gauge = NewOwner();
    // The gauge is a second Owner used as the progress object, so everything sent to it is
    // recorded. It should hear progress methods only: its events stay empty while the document
    // goes to the first owner.
    ASSERT_NE(NetRequest_Open(URL("g.txt").c_str(), nullptr, owner.object, gauge.object, nullptr, 0, 0), nullptr);
    ASSERT_TRUE(Pump([&] { return owner.done(); }));
    EXPECT_EQ(owner.data, "gauge");
    ASSERT_FALSE(gauge.otherMethods.empty());
    EXPECT_EQ(gauge.otherMethods.back(), MM_TransferGauge_Idle);
    EXPECT_TRUE(gauge.events.empty());
    EXPECT_TRUE(DrainConnections());
}

// 5000 requests from 4 owners, opened a few dozen at a time: some closed at
// once, some on Answered, the rest read to the end; afterwards no
// connection, shared block, relay object or descriptor is left.
TEST_F(FileURLTest, SoakOfFiveThousandRequestsLeavesNothingBehind)
{
    // The eight files have 100 to 5000 bytes in steps of 700, each filled with its own letter.
    for (int i = 0; i < 8; i++)
        Write("s" + std::to_string(i) + ".txt", std::string(100 + 700 * i, char('a' + i)));
    int fdsBefore = open_descriptors();
    ULONG objectsBefore = Intuition_ObjectCount();
    Owner *owners[4] = {&NewOwner(), &NewOwner(Answer::Close), &NewOwner(), &NewOwner()};
    // The count was taken before the four owners were made, and they still exist at the final
    // comparison.
    objectsBefore += 4;

    constexpr int TOTAL = 5000;
    int opened = 0;
    // Counts the requests that came to their end by message. The second owner closes on Answered
    // and never gets Done, so for it Answered is the end; for the others only Done counts.
    auto finished = [&] {
        size_t sum = 0;
        for (Owner *owner : owners)
            sum += owner->count(MM_Transfer_Done) + owner->count(MM_Transfer_Answered) * (owner->answer == Answer::Close);
        return sum;
    };
    size_t closedAtOnce = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while ((opened < TOTAL || finished() + closedAtOnce < size_t(TOTAL)) && std::chrono::steady_clock::now() < end) {
        // Keeps at most 64 requests open: with 100 opened, another one starts only when at least
        // 37 have ended. The limit of 32 a round lets the queue be served in between.
        for (int burst = 0; burst < 32 && opened < TOTAL && int(finished() + closedAtOnce) > opened - 64; burst++) {
            Owner &owner = *owners[opened % 4];
            NetRequest *request = Open(owner, URL("s" + std::to_string(opened % 8) + ".txt"), nullptr,
                                       opened % 97 == 0 ? NETREQF_RELOAD : 0);
            // Every fourth request is closed before it can report anything. If a message still
            // arrived for one of them, the sum at the end would exceed 5000.
            if (opened % 4 == 3) {
                NetRequest_Close(request);
                closedAtOnce++;
            }
            opened++;
        }
        MethodQueue_Dispatch();
        // Set again in each round, because the wait gets the address of the mask and may change
        // it.
        ULONG signals = SIGBREAKF_CTRL_E;
        Exec_WaitSignalsAndFds(&signals, nullptr, 0, 5);
    }
    ASSERT_EQ(opened, TOTAL);
    EXPECT_EQ(finished() + closedAtOnce, size_t(TOTAL));
    // The two reading owners have to get one Done for each Answered, neither lost nor doubled.
    for (Owner *owner : {owners[0], owners[2]}) {
        EXPECT_EQ(owner->count(MM_Transfer_Answered), owner->count(MM_Transfer_Done));
        EXPECT_EQ(owner->doneState, 1);
    }
    EXPECT_EQ(owners[1]->count(MM_Transfer_Done), 0u);
    // Requests closed early may still be winding down, so the counts of what is left are taken
    // only after this pause and the drain.
    Settle(100);
    EXPECT_TRUE(DrainConnections());
    EXPECT_EQ(NetMem_Outstanding(), 0u);
    EXPECT_EQ(Intuition_ObjectCount(), objectsBefore);
    EXPECT_EQ(open_descriptors(), fdsBefore);
}

}  // namespace
