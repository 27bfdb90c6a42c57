// Listing lines of FTP servers as rows of the listing page (EPLF and the
// Unix long form), and the PWD and PASV answers the client reads.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "net/Ftp.h"

namespace {

// 15 June 2026, noon UTC: dates without a year after it are last year's.
constexpr int64_t NOW = 1781524800;
// Has no slash at its end; the rows of Unix listings join it and the name with one. EPLF rows link
// by the name alone.
constexpr const char *BASE = "ftp://h/pub";

// Rows show dates in local time, so the tests run in UTC to have one fixed text for each date. The
// zone of the process is put back after each test, because the environment is shared with all
// other tests.
class FtpListingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *tz = std::getenv("TZ");
        // The value is copied, because the pointer from getenv may no longer be valid after
        // setenv. hadTZ_ is kept beside it since an unset TZ and an empty one are different
        // settings.
        oldTZ_ = tz ? tz : "";
        hadTZ_ = tz != nullptr;
        setenv("TZ", "UTC", 1);
        // The C library takes up the changed variable here; without it, localtime_r may go on
        // using the former zone.
        tzset();
    }
    void TearDown() override
    {
        if (hadTZ_)
            setenv("TZ", oldTZ_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::string oldTZ_;
    bool hadTZ_ = false;
};

// The filler that brings a name to 39 columns. The length must not exceed 39, or the unsigned
// subtraction wraps round to a huge count; the row with the long name therefore doesn't use it.
std::string dots(size_t nameLength)
{
    return std::string(39 - nameLength, '.');
}

const std::string DIR_ICON = "<IMG SRC=\"internal-gopher-menu\" WIDTH=\"13\" HEIGHT=\"17\" ALT=\"[DIR]\"> ";

// Builds the icon of a file row from the last part of its name. The ALT text is [DIR] for files as
// well.
std::string file_icon(const std::string &icon)
{
    return "<IMG SRC=\"internal-gopher-" + icon + "\" WIDTH=\"13\" HEIGHT=\"17\" ALT=\"[DIR]\"> ";
}

// One listing line and the row it should become. An empty html means that the line is dropped;
// such cases also expect directory false and size 0, even for ".." with its 4096 bytes. The name
// becomes part of the test's name, so it must be unique and without blanks.
struct RowCase {
    const char *name;
    std::string line, html;
    bool directory;
    uint64_t size;
};

class FtpListingRows : public FtpListingTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(FtpListingRows, LineBecomesItsRow)
{
    const RowCase &c = GetParam();
    FtpListingRow row = Ftp_ListingRow(c.line.c_str(), BASE, NOW);
    EXPECT_EQ(row.html, c.html);
    EXPECT_EQ(row.directory, c.directory);
    EXPECT_EQ(row.size, c.size);
}

// Sizes round up: 10376 bytes are 10.1K and show as 11K, 200000000 are 190.7M and show as 191M.
// The filler counts the characters of the name before escaping: R&D <x> "q".txt has 15, though its
// markup is much longer. The long name has 42 characters, over the 39 columns, and gets no dots.
// Directory rows end after the date, without a size.
INSTANTIATE_TEST_SUITE_P(
    Lines, FtpListingRows,
    ::testing::Values(
        RowCase{"EplfDirectory", "+i8388621.29609,m824255902,/,\tdev",
                DIR_ICON + "<A HREF=\"dev/\">dev</A>" + dots(3) + "  [Tue Feb 13 23:58:22 1996]\n", true, 0},
        RowCase{"EplfFile", "+i8388621.44468,m839956783,r,s10376,\tRFCEPLF",
                file_icon("unknown") + "<A HREF=\"RFCEPLF\">RFCEPLF</A>" + dots(7) +
                    "  [Tue Aug 13 17:19:43 1996]    11K\n",
                false, 10376},
        // A link shows its own name; a date without a year before today is this year's.
        RowCase{"UnixLinkShowsItsName", "lrwxrwxrwx   1 u  g      7 Jan  1 12:00 link -> target",
                file_icon("unknown") + "<A HREF=\"ftp://h/pub/link\">link</A>" + dots(4) + "  [01.01.2026]     1K\n",
                false, 7},
        RowCase{"UnixDirectoryWithYear", "drwxr-xr-x   2 u  g   4096 Mar  3  1999 sub",
                DIR_ICON + "<A HREF=\"ftp://h/pub/sub/\">sub</A>" + dots(3) + "  [03.03.1999]\n", true, 0},
        // Names keep their blanks; markup in them is escaped, HREFs percent-encoded;
        // a date after today is last year's.
        RowCase{"UnixNameWithBlanksAndMarkup",
                "-rw-r--r--    1 0        0              12 Dec 27 10:00 R&D <x> \"q\".txt",
                file_icon("text") + "<A HREF=\"ftp://h/pub/R%26D%20%3Cx%3E%20%22q%22.txt\">R&amp;D &lt;x&gt; &quot;q&quot;.txt</A>" +
                    dots(15) + "  [27.12.2025]     1K\n",
                false, 12},
        RowCase{"UnixLatin1Name", "-rw-r--r--    1 0        0            2048 Jun 15 08:00 caf\xe9.txt",
                file_icon("text") + "<A HREF=\"ftp://h/pub/caf%E9.txt\">caf\xe9.txt</A>" + dots(8) +
                    "  [15.06.2026]     2K\n",
                false, 2048},
        RowCase{"UnixLargeFileInMegabytes", "-rw-r--r--    1 0        0       200000000 Jan  5  2024 big.bin",
                file_icon("bin") + "<A HREF=\"ftp://h/pub/big.bin\">big.bin</A>" + dots(7) + "  [05.01.2024]   191M\n",
                false, 200000000},
        RowCase{"UnixLongNameHasNoFiller",
                "-rw-r--r--    1 0        0               1 Jan  5  2024 a-name-of-forty-characters-in-all-1234.txt",
                file_icon("text") +
                    "<A HREF=\"ftp://h/pub/a-name-of-forty-characters-in-all-1234.txt\">a-name-of-forty-characters-in-all-1234.txt</A>"
                    "  [05.01.2024]     1K\n",
                false, 1},
        RowCase{"DotEntriesDropped", "drwxr-xr-x    2 0        0            4096 Dec 27 10:00 ..", "", false, 0},
        RowCase{"TotalLineDropped", "total 12", "", false, 0},
        RowCase{"ShortLineDropped", "-rw-r--r-- 1 a b 1 x", "", false, 0},
        RowCase{"LineWithoutDateDropped", "-rw-r--r--    1 owner    group    notanumber Foo 27 10:00 x", "", false, 0}),
    [](const ::testing::TestParamInfo<RowCase> &info) { return std::string(info.param.name); });

TEST_F(FtpListingTest, EplfLinesAreTold)
{
    // Both signs are needed, a plus at the start and a tab before the name. The other two lines
    // have one of them each.
    EXPECT_TRUE(Ftp_IsEPLFLine("+/,\tname"));
    EXPECT_FALSE(Ftp_IsEPLFLine("+no tab here"));
    EXPECT_FALSE(Ftp_IsEPLFLine("-rw-r--r--\t1"));
}

TEST_F(FtpListingTest, DirectoryOfPwdAnswers)
{
    // The directory is what stands between the quotes, blanks included. A reply without a closing
    // quote gives none, so a cut-off answer is not taken for a shorter path.
    struct {
        const char *reply;
        bool found;
        std::string directory;
    } cases[] = {
        {"257 \"/a\"\"b\" is current", true, "/a\"b"},  // a doubled quote stands for one
        {"257 \"/\"", true, "/"},
        {"257 \"/pub dir\" created", true, "/pub dir"},
        {"257 no quotes at all", false, ""},
        {"257 \"unterminated", false, ""},
    };
    for (const auto &c : cases) {
        std::string directory;
        // The result is a number, so it is compared with FALSE to get a bool that can be matched
        // with found.
        EXPECT_EQ(Ftp_ParseDirectory(c.reply, directory) != FALSE, c.found) << c.reply;
        if (c.found) {
            EXPECT_EQ(directory, c.directory) << c.reply;
        }
    }
}

TEST_F(FtpListingTest, PortAndAddressOfPasvAnswers)
{
    // The first four numbers make the address, the first one in the highest byte: 10,1,2,3 gives
    // 0x0a010203. The last two make the port, high byte first: 4 * 256 + 1 = 1025 and 200 * 256 +
    // 10 = 51210. Blanks after the commas are allowed, and the third reply shows that the
    // parentheses may be missing.
    struct {
        const char *reply;
        bool found;
        ULONG address;
        LONG port;
    } cases[] = {
        {"227 Entering Passive Mode (127,0,0,1,4,1).", true, 0x7f000001, 1025},
        {"227 Entering Passive Mode (10, 1, 2, 3, 200, 10)", true, 0x0a010203, 51210},
        {"227 =192,168,0,1,0,21", true, 0xc0a80001, 21},
        {"227 (1,2,3,4,5)", false, 0, 0},        // five numbers
        {"227 (1,2,3,4,5,300)", false, 0, 0},    // not a byte
        {"227 Passive mode", false, 0, 0},
    };
    for (const auto &c : cases) {
        ULONG address = 0;
        LONG port = 0;
        EXPECT_EQ(Ftp_ParsePassive(c.reply, &address, &port) != FALSE, c.found) << c.reply;
        // Address and port are compared only after a success; what a refused reply leaves in them
        // is not tested.
        if (c.found) {
            EXPECT_EQ(address, c.address) << c.reply;
            EXPECT_EQ(port, c.port) << c.reply;
        }
    }
}

}  // namespace
