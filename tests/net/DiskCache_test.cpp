// The disk cache: comment and name rules, the index and a cache file
// against fixtures written by hand, round trips, damaged indexes, foreign
// and cut files, rewriting, the store rules and the verify rules.

#include "net/DiskCache.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/Prefs.h"
#include "core/PrefsGlobals.h"
#include "include/PrefIds.h"
#include "platform/dos/Comment.h"
#include "platform/dos/Lock.h"
#include "platform/timer/Timer.h"

namespace {

namespace fs = std::filesystem;

// The lengths matter below: the URL has 33 characters, the MIME type 9 and the body 38 with its
// newline. A cache file is these three in a row, 80 bytes in all.
constexpr char kURL[] = "http://www.example.com/index.html";
constexpr char kMime[] = "text/html";
constexpr char kBody[] = "<HTML><BODY>Cached page</BODY></HTML>\n";
// Drawer and file name that belong to kURL. The Names test holds this constant and
// DiskCache_EntryName together, so a change of the naming rule shows up there first.
constexpr char kEntryName[] = "CIX_14/NNAPBFOJCGEHCPMDKJIMILJCBAPODH";
constexpr int64_t kExpiry = 0x65A0BC00;

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writing over an existing file keeps the file itself and replaces its bytes, so a comment kept
// with the file stays. ForeignURLIsNotServed depends on that.
void write_file(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string fixtures() { return std::string(TREVANE_FIXTURES) + "/diskcache"; }

// The comments of comments.txt by relative path.
std::string fixture_comment(const std::string &relative)
{
    // Each line holds a relative path, a tab and the comment. A path that is not listed gives an
    // empty string.
    std::istringstream lines(read_file(fixtures() + "/comments.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        size_t tab = line.find('\t');
        if (tab != std::string::npos && line.substr(0, tab) == relative)
            return line.substr(tab + 1);
    }
    return "";
}

std::string comment_of(const std::string &path)
{
    char buffer[DOS_COMMENT_MAX + 1];
    return GetComment(path.c_str(), buffer, sizeof buffer) >= 0 ? std::string(buffer) : std::string("<none>");
}

// A file that does not exist gives 0, which matches none of the expected modes. The mask also
// keeps the set-id and sticky bits, so a stray one would fail the comparison.
mode_t mode_of(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A document with its own texts, so the pointers stay good.
struct Doc {
    std::string url, mime, body;
    DiskCacheDocument d;
    bool data = true;
    Doc(std::string u, std::string m, std::string b, int64_t expires = 0)
        : url(std::move(u)), mime(std::move(m)), body(std::move(b))
    {
        // The announced length equals the body by default. StoreRules changes it to play a cut or
        // an unknown transfer.
        d.dcd_Expected = LONG(body.size());
        d.dcd_Expires = expires;
    }
    // The pointers are taken anew at each call, so call this after changing the texts or the data
    // flag. Fields it does not set, such as dcd_Expected, dcd_PostsForm and dcd_Secure, keep what
    // the test put there.
    DiskCacheDocument *get()
    {
        d.dcd_URL = url.c_str();
        d.dcd_MimeType = mime.c_str();
        d.dcd_Data = data ? body.data() : nullptr;
        d.dcd_Length = ULONG(body.size());
        return &d;
    }
};

// Reads a whole entry as delivery does; "<failed>" when it cannot.
std::string deliver(CONST_STRPTR url, std::string *mime = nullptr)
{
    // The look-up leaves a lock in the hit, opening takes it over, and closing ends it. The hit
    // therefore needs no release of its own after a successful open, which the check for a zero
    // lock confirms.
    DiskCacheHit hit;
    if (!DiskCache_Lookup(url, &hit))
        return "<miss>";
    DiskCacheFile file;
    if (!DiskCache_OpenEntry(&hit, url, &file))
        return "<failed>";
    EXPECT_EQ(hit.dch_Lock, BPTR(0));
    std::string body;
    char piece[7];  // small pieces: the body bound is kept across reads
    LONG got;
    // The 38 bytes of kBody arrive as five pieces of 7 and one of 3. The next call returns 0 at
    // the end; a negative result is a failed read.
    while ((got = DiskCache_ReadBody(&file, piece, sizeof piece)) > 0)
        body.append(piece, size_t(got));
    if (mime)
        *mime = file.dcf_MimeType;
    EXPECT_EQ(body.size(), file.dcf_BodySize);
    DiskCache_CloseEntry(&file);
    return got < 0 ? "<failed>" : body;
}

class DiskCacheTest : public ::testing::Test {
protected:
    // The settings are written first and then copied into the cached globals that the cache code
    // uses. Any disk size other than 0 turns the cache on. Counters, sizes and the pool are shared
    // by the process, so they are reset for each test.
    void SetUp() override
    {
        char pattern[] = "/tmp/diskcache_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_NE(Prefs_Init(), nullptr);
        Prefs_SetString(PREF_CACHE_DIR, (dir_ + "/").c_str());
        Prefs_SetInt(PREF_CACHE_DISKSIZE, 8192);
        Prefs_SetInt(PREF_CACHE_VERIFY, 0);
        Prefs_SetInt(PREF_NET_OFFLINE, 0);
        Prefs_SetInt(PREF_SECURITY_NOSSLCACHE, 0);
        Prefs_CacheGlobals();
        reset_values();
        ASSERT_TRUE(DiskCache_CreatePool());
    }

    void TearDown() override
    {
        // Directories and pool are released while the test directory still exists, and the
        // directory is deleted last.
        DiskCache_ReleaseDirs();
        DiskCache_DeletePool();
        reset_values();
        Prefs_Cleanup();
        Prefs_CacheGlobals();
        fs::remove_all(dir_);
    }

    static void reset_values()
    {
        for (ULONG i = 0; i < DISKCACHE_COUNTER_COUNT; i++)
            DiskCache_SetCounter(DiskCacheCounter(i), 0);
        DiskCache_SetTotalSize(0);
        DiskCache_SetPruneTime(0);
    }

    // Setting and refreshing go together, because a changed preference takes effect for the cache
    // only through the cached globals.
    void set(ULONG id, LONG value)
    {
        Prefs_SetInt(id, value);
        Prefs_CacheGlobals();
    }

    // Copies the fixture drawer in and gives its files their comments.
    void install_fixture()
    {
        fs::copy(fixtures() + "/drawer", dir_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // The comments are kept apart in comments.txt, since a plain copy of the drawer need not
        // carry them. Without its comment the entry would be a miss and the index would give a
        // total size of 0.
        for (const char *relative : {"Global.1", kEntryName})
            ASSERT_TRUE(SetComment((dir_ + "/" + relative).c_str(), fixture_comment(relative).c_str()));
    }

    std::string entry_path(CONST_STRPTR url) { return dir_ + "/" + DiskCache_EntryName(url); }

    std::string dir_;
};

// A comment is five numbers of eight hexadecimal digits: check, expiry, body size, URL length,
// MIME length. The check is the exclusive or of the other four, with the two lengths cut to 16
// bits. First case: 3E8 ^ 17 = 3FF, and 3FF ^ 9 = 3F6. Third case: 2345 ^ 0009 = 234C.
TEST(DiskCacheRules, CommentNumbers)
{
    struct Case {
        ULONG body, url, mime, expiry;
        const char *text;
    } cases[] = {
        {1000, 23, 9, 0, "000003F600000000000003E80000001700000009"},
        {0x26, 0x21, 9, 0x65A0BC00, "65A0BC0E65A0BC00000000260000002100000009"},
        // Only the low 16 bits of the two lengths enter the check.
        {0, 0x12345, 0x10009, 0, "0000234C000000000000000000012345" "00010009"},
        {0xFFFFFFFF, 0, 0, 0xFFFFFFFF, "00000000FFFFFFFFFFFFFFFF0000000000000000"},
    };
    for (const Case &c : cases) {
        // The check is passed in as 0 and the expected text holds the right one, so formatting
        // works it out itself and ignores the field given.
        DiskCacheComment numbers{0, c.expiry, c.body, c.url, c.mime};
        char text[DISKCACHE_COMMENT_LENGTH + 1];
        DiskCache_FormatComment(&numbers, text);
        EXPECT_STREQ(text, c.text);
        DiskCacheComment back;
        // The result is the number of fields read. Parsing alone does not prove the check right;
        // that is left to DiskCache_CommentValid.
        EXPECT_EQ(DiskCache_ParseComment(text, &back), 5u);
        EXPECT_EQ(back.dcc_Check, DiskCache_CheckNumber(c.body, c.url, c.mime, c.expiry));
        EXPECT_EQ(back.dcc_BodySize, c.body);
        EXPECT_EQ(back.dcc_URLLength, c.url);
    }
}

// Validity asks for exactly 40 hexadecimal digits, a matching check and a MIME length below 128.
// Each altered case changes one digit in one of the five numbers, so each number is shown to be
// covered by the check.
TEST(DiskCacheRules, CommentValidity)
{
    const std::string good = "000003F600000000000003E80000001700000009";
    struct Case {
        std::string text;
        bool valid;
    } cases[] = {
        {good, true},
        {"000003f600000000000003e80000001700000009", true},  // lower-case digits read as well
        {good.substr(0, 39), false},
        {good + "0", false},
        {"100003F600000000000003E80000001700000009", false},  // check altered
        {"000003F600000001000003E80000001700000009", false},  // expiry altered
        {"000003F600000000000003E90000001700000009", false},  // body size altered
        {"000003F600000000000003E80000001800000009", false},  // URL length altered
        {"000003F600000000000003E8000000170000000A", false},  // MIME length altered
        {"000003F6 0000000000003E80000001700000009", false},
        {"000003G600000000000003E80000001700000009", false},
        // MIME length 128 with a right check is still refused.
        {"0000037F00000000000003E80000001700000080", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DiskCache_CommentValid(c.text.c_str(), nullptr), c.valid ? TRUE : FALSE) << c.text;
}

// Bytes 1 to 15 of the digest give the 30 letters, two for each byte: high half first, then the
// low half, counted from A. So 01 becomes "AB", 0F becomes "AP" and F0 becomes "PA". Byte 0 does
// not appear in the name.
TEST(DiskCacheRules, Names)
{
    UBYTE digest[16];
    for (int i = 0; i < 16; i++)
        digest[i] = UBYTE(i);
    char name[DISKCACHE_NAME_LENGTH + 1];
    DiskCache_DigestToName(digest, name);
    EXPECT_STREQ(name, "ABACADAEAFAGAHAIAJAKALAMANAOAP");
    for (int i = 0; i < 16; i++)
        digest[i] = 0xF0;
    DiskCache_DigestToName(digest, name);
    EXPECT_STREQ(name, "PAPAPAPAPAPAPAPAPAPAPAPAPAPAPA");
    // Six characters and the closing zero. The drawer number is two hexadecimal digits in lower
    // case, unlike the digits of the comments.
    char dir[7];
    DiskCache_DirName(0, dir);
    EXPECT_STREQ(dir, "CIX_00");
    DiskCache_DirName(0xFF, dir);
    EXPECT_STREQ(dir, "CIX_ff");
    EXPECT_EQ(DiskCache_EntryName(kURL), kEntryName);
}

// The index file holds a version line, the prune time and six counters. The total size is not
// among them: it is the file's comment, which lets a store update it without rewriting the file.
TEST_F(DiskCacheTest, IndexWrittenAsTheFixture)
{
    DiskCache_SetPruneTime(0x65A00000);
    // The six numbers differ from each other, so two counters swapped in the file would be
    // noticed. 0xDEADBEEF also has its top bit set and must be written unsigned.
    const ULONG values[] = {100, 40, 10, 5, 0xDEADBEEF, 45};
    for (ULONG i = 0; i < DISKCACHE_COUNTER_COUNT; i++)
        DiskCache_SetCounter(DiskCacheCounter(i), values[i]);
    DiskCache_SetTotalSize(0x12345);
    ASSERT_TRUE(DiskCache_WriteIndex());
    const std::string path = dir_ + "/Global.1";
    EXPECT_EQ(read_file(path), read_file(fixtures() + "/drawer/Global.1"));
    EXPECT_EQ(comment_of(path), fixture_comment("Global.1"));
    EXPECT_EQ(mode_of(path), 0600u);
    // Written aside and moved into place: nothing else is left.
    ASSERT_TRUE(DiskCache_WriteIndex());
    // The second write finds an index already in place, which is the case where replacing it could
    // leave a backup behind.
    EXPECT_FALSE(fs::exists(path + ".new"));
    EXPECT_FALSE(fs::exists(path + ".bak"));
    EXPECT_EQ(read_file(path), read_file(fixtures() + "/drawer/Global.1"));

    // A store rewrites only the comment.
    std::string body(1000, 'x');
    // The URL has 17 characters, the MIME type 10 and the body 1000, together 1027 or 0x403. Added
    // to 0x12345 this makes 0x12748, so the comment must read "00012748".
    Doc doc("http://a.example/", "text/plain", body);
    ASSERT_TRUE(DiskCache_StoreEntry(doc.get(), nullptr));
    char expected[9];
    std::snprintf(expected, sizeof expected, "%08X", unsigned(0x12345 + 17 + 10 + 1000));
    EXPECT_EQ(comment_of(path), expected);
    // The store raised a counter in memory, but the file still shows the old one until the next
    // DiskCache_WriteIndex.
    EXPECT_EQ(read_file(path), read_file(fixtures() + "/drawer/Global.1"));
}

TEST_F(DiskCacheTest, IndexReadFromTheFixtureAndBack)
{
    install_fixture();
    ASSERT_TRUE(DiskCache_ReadIndex());
    EXPECT_EQ(DiskCache_PruneTime(), 0x65A00000);
    const ULONG values[] = {100, 40, 10, 5, 0xDEADBEEF, 45};
    for (ULONG i = 0; i < DISKCACHE_COUNTER_COUNT; i++)
        EXPECT_EQ(DiskCache_GetCounter(DiskCacheCounter(i)), values[i]) << i;
    EXPECT_EQ(DiskCache_TotalSize(), 0x12345);

    // Round trip: the carried counter comes back unchanged.
    fs::remove(dir_ + "/Global.1");
    // The old file was removed just before, so the equal bytes below can come only from the values
    // that were read and are now written again.
    ASSERT_TRUE(DiskCache_WriteIndex());
    EXPECT_EQ(read_file(dir_ + "/Global.1"), read_file(fixtures() + "/drawer/Global.1"));
    EXPECT_EQ(comment_of(dir_ + "/Global.1"), "00012345");
}

// Reading is all or nothing: a damaged index returns FALSE and leaves every value as it was. The
// values are 0 from the set-up, so a partly read index would show as a number other than 0.
TEST_F(DiskCacheTest, DamagedIndexLeavesTheValues)
{
    const std::string version = "$VER: TrevaneGlobalCache 2.0\n";
    // Six counters of eight digits: 64 is 100, 28 is 40, A is 10, and 2D is 45. Cutting at 40
    // leaves five whole counters; cutting at 44 leaves half of the sixth.
    const std::string counters = "00000064000000280000000A00000005DEADBEEF0000002D";
    struct Case {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"version only", version},
        {"no counters", version + "65A00000\n"},
        {"prune time not hexadecimal", version + "x5A00000\n" + counters},
        {"five counters", version + "65A00000\n" + counters.substr(0, 40)},
        {"a counter cut", version + "65A00000\n" + counters.substr(0, 44)},
        {"a bad digit", version + "65A00000\n" + "0000006400000028000Z000A00000005DEADBEEF0000002D"},
    };
    const std::string path = dir_ + "/Global.1";
    EXPECT_FALSE(DiskCache_ReadIndex()) << "missing file";
    for (const Case &c : cases) {
        write_file(path, c.bytes);
        // The comment is a good one, so the expected total size of 0 shows that it is not taken
        // from a file whose contents were refused.
        ASSERT_TRUE(SetComment(path.c_str(), "00012345"));
        EXPECT_FALSE(DiskCache_ReadIndex()) << c.what;
        EXPECT_EQ(DiskCache_PruneTime(), 0) << c.what;
        EXPECT_EQ(DiskCache_TotalSize(), 0) << c.what;
        for (ULONG i = 0; i < DISKCACHE_COUNTER_COUNT; i++)
            EXPECT_EQ(DiskCache_GetCounter(DiskCacheCounter(i)), 0u) << c.what;
    }
    // A whole file without its comment: the size is 0.
    write_file(path, version + "65A00000\n" + counters);
    // The comment may be lost without harm to the counters, so this is no damage: the read
    // succeeds and only the size starts again at 0.
    ASSERT_TRUE(SetComment(path.c_str(), ""));
    EXPECT_TRUE(DiskCache_ReadIndex());
    EXPECT_EQ(DiskCache_TotalSize(), 0);
    EXPECT_EQ(DiskCache_GetCounter(DISKCACHE_STORED), 45u);
}

TEST_F(DiskCacheTest, EntryStoredAsTheFixture)
{
    Doc doc(kURL, kMime, kBody, kExpiry);
    ASSERT_TRUE(DiskCache_StoreEntry(doc.get(), nullptr));
    const std::string path = dir_ + "/" + kEntryName;
    EXPECT_EQ(read_file(path), read_file(fixtures() + "/drawer/" + kEntryName));
    EXPECT_EQ(comment_of(path), fixture_comment(kEntryName));
    EXPECT_EQ(mode_of(path), 0600u);
    EXPECT_EQ(mode_of(dir_ + "/CIX_14"), 0700u);
    // The total counts the whole file, that is URL, MIME type and body: 33 + 9 + 38 = 80.
    EXPECT_EQ(DiskCache_TotalSize(), 33 + 9 + 38);
    EXPECT_EQ(DiskCache_GetCounter(DISKCACHE_STORED), 1u);
    // A document just stored came fresh from the server, so its URL counts as verified for this
    // session and needs no further question.
    EXPECT_TRUE(DiskCache_IsVerified(kURL));
}

// Reads an entry that this code did not write, so an error made alike in storing and reading
// cannot hide.
TEST_F(DiskCacheTest, FixtureEntryServed)
{
    install_fixture();
    DiskCacheHit hit;
    ASSERT_TRUE(DiskCache_Lookup(kURL, &hit));
    EXPECT_NE(hit.dch_Lock, BPTR(0));
    EXPECT_EQ(hit.dch_Expiry, kExpiry);
    struct stat st;
    ASSERT_EQ(stat((dir_ + "/" + kEntryName).c_str(), &st), 0);
    // The date in the hit is in local time while stat gives universal time, so the offset for that
    // moment is added before comparing. One second of tolerance covers rounding.
    EXPECT_NEAR(double(hit.dch_Date), double(st.st_mtime + Timer_LocalOffset(st.st_mtime)), 1.0);
    // This hit is not handed to DiskCache_OpenEntry, so its lock has to be released by hand.
    DiskCache_ReleaseHit(&hit);

    std::string mime;
    EXPECT_EQ(deliver(kURL, &mime), kBody);
    EXPECT_EQ(mime, kMime);
    EXPECT_EQ(deliver("http://www.example.com/other.html"), "<miss>");
}

TEST_F(DiskCacheTest, RoundTripOfDocuments)
{
    // Limits of the format: an empty body, a body with a zero byte, a URL past 3000 characters, a
    // body longer than 65535 bytes, and a MIME type of 127 characters, the longest that is
    // accepted. The binary text needs its length of 5 given, as it would otherwise end at its
    // first byte.
    struct Case {
        std::string url, mime, body;
    } cases[] = {
        {"http://host/", "text/html", ""},
        {"http://host/binary", "image/png", std::string("\0\x01\xff\r\n", 5)},
        {"http://host/" + std::string(3000, 'p'), "text/plain", std::string(70000, 'b')},  // long URL, not cut
        {"https://host/secure?q=1", std::string(127, 'm'), "x"},
    };
    int64_t total = 0;
    for (const Case &c : cases) {
        Doc doc(c.url.c_str(), c.mime.c_str(), c.body);
        ASSERT_TRUE(DiskCache_StoreEntry(doc.get(), nullptr)) << c.url;
        total += int64_t(c.url.size() + c.mime.size() + c.body.size());
    }
    // Stored under different URLs the sizes simply add up, since nothing is replaced.
    EXPECT_EQ(DiskCache_TotalSize(), total);
    for (const Case &c : cases) {
        std::string mime;
        EXPECT_EQ(deliver(c.url.c_str(), &mime), c.body) << c.url;
        EXPECT_EQ(mime, c.mime);
    }
}

TEST_F(DiskCacheTest, ForeignURLIsNotServed)
{
    // A file at this URL's name holding another URL of the same length.
    const char other[] = "http://www.example.com/indey.html";
    install_fixture();
    const std::string path = dir_ + "/" + kEntryName;
    std::string bytes = read_file(path);
    // The closing zero is left out of the count. Both URLs have 33 characters, so the file size
    // and all numbers of the comment stay right, and only comparing the URL itself can tell the
    // two apart.
    bytes.replace(0, sizeof other - 1, other);
    write_file(path, bytes);
    // The comment has survived the rewriting. Without this check the miss below could just as well
    // come from a lost comment.
    EXPECT_EQ(comment_of(path), fixture_comment(kEntryName));
    DiskCacheHit hit;
    EXPECT_FALSE(DiskCache_Lookup(kURL, &hit));
    EXPECT_EQ(hit.dch_Lock, BPTR(0));

    // Delivery checks again (the file may change between look-up and open).
    hit.dch_Lock = Lock(path.c_str(), SHARED_LOCK);
    // The lock is made by hand because the look-up has refused the file. It plays an entry that
    // was changed after a successful look-up.
    ASSERT_NE(hit.dch_Lock, BPTR(0));
    DiskCacheFile file;
    EXPECT_FALSE(DiskCache_OpenEntry(&hit, kURL, &file));
    EXPECT_EQ(file.dcf_File, BPTR(0));
    // The file was opened and read without a system error and refused for what it holds, so the
    // error stays 0 and the text shows "(0)".
    EXPECT_EQ(file.dcf_Error, 0);
    EXPECT_EQ(DiskCache_OpenErrorText(file.dcf_Error), "failed to open cache file (0)");
    // The lock went with the failed open: the file can be locked exclusively.
    BPTR exclusive = Lock(path.c_str(), EXCLUSIVE_LOCK);
    // An exclusive lock is granted only when no other lock is left on the file.
    EXPECT_NE(exclusive, BPTR(0));
    UnLock(exclusive);
}

TEST_F(DiskCacheTest, AlteredEntriesAreMisses)
{
    install_fixture();
    const std::string path = dir_ + "/" + kEntryName;
    const std::string good = fixture_comment(kEntryName);
    // Changes the last digit of each number in turn, at positions 7, 15, 23, 31 and 39. A 1
    // becomes 2 and any other digit becomes 1, so the text really differs each time.
    for (int number = 0; number < 5; number++) {
        std::string altered = good;
        char &digit = altered[size_t(number) * 8 + 7];
        digit = digit == '1' ? '2' : '1';
        ASSERT_TRUE(SetComment(path.c_str(), altered.c_str()));
        EXPECT_EQ(deliver(kURL), "<miss>") << altered;
    }
    ASSERT_TRUE(SetComment(path.c_str(), ""));
    EXPECT_EQ(deliver(kURL), "<miss>");
    ASSERT_TRUE(SetComment(path.c_str(), good.c_str()));
    EXPECT_EQ(deliver(kURL), kBody);

    // A file cut inside its body: found, but the delivery fails.
    DiskCacheHit hit;
    ASSERT_TRUE(DiskCache_Lookup(kURL, &hit));
    // Leaves URL and MIME type whole and ten bytes of the body. The look-up has to come before the
    // cut, because it compares the file's size with the comment and would already refuse the short
    // file.
    ASSERT_EQ(truncate(path.c_str(), 33 + 9 + 10), 0);
    DiskCacheFile file;
    ASSERT_TRUE(DiskCache_OpenEntry(&hit, kURL, &file));
    char buffer[64];
    EXPECT_EQ(DiskCache_ReadBody(&file, buffer, sizeof buffer), 10);
    // The comment promises 38 bytes and the file ended after ten. The missing 28 are reported as
    // an error, so a cut page is not taken for a complete one.
    EXPECT_EQ(DiskCache_ReadBody(&file, buffer, sizeof buffer), -1);
    DiskCache_CloseEntry(&file);
    // ...and a look-up no longer offers it.
    EXPECT_EQ(deliver(kURL), "<miss>");
}

// The file must shrink and the total must give back the old size. The first entry counts 33 + 10 +
// 5000 = 5043 bytes, the second 33 + 9 + 5 = 47, and 47 is what remains.
TEST_F(DiskCacheTest, RewrittenShorterEntryIsTruncated)
{
    const std::string longBody(5000, 'L'), shortBody = "short";
    Doc first(kURL, "text/plain", longBody);
    ASSERT_TRUE(DiskCache_StoreEntry(first.get(), nullptr));
    Doc second(kURL, kMime, shortBody);
    ASSERT_TRUE(DiskCache_StoreEntry(second.get(), nullptr));
    const std::string path = entry_path(kURL);
    // The three parts follow each other without separators. The lengths in the comment are what
    // tells them apart.
    EXPECT_EQ(read_file(path), std::string(kURL) + kMime + shortBody);
    EXPECT_EQ(DiskCache_TotalSize(), int64_t(fs::file_size(path)));
    EXPECT_EQ(deliver(kURL), shortBody);
}

TEST_F(DiskCacheTest, EntryBeingDeliveredIsNotReplaced)
{
    Doc first(kURL, kMime, kBody);
    ASSERT_TRUE(DiskCache_StoreEntry(first.get(), nullptr));
    DiskCacheHit hit;
    ASSERT_TRUE(DiskCache_Lookup(kURL, &hit));
    DiskCacheFile open;
    ASSERT_TRUE(DiskCache_OpenEntry(&hit, kURL, &open));

    Doc second(kURL, kMime, "new body");
    // The open entry still holds its shared lock, so the store cannot get the file for itself and
    // gives up. The old body must then be readable to its end.
    EXPECT_FALSE(DiskCache_StoreEntry(second.get(), nullptr));
    std::string body(open.dcf_BodySize, '\0');
    EXPECT_EQ(DiskCache_ReadBody(&open, body.data(), LONG(body.size())), LONG(body.size()));
    EXPECT_EQ(body, kBody);
    DiskCache_CloseEntry(&open);

    // The caller's own look-up is released by the store itself.
    ASSERT_TRUE(DiskCache_Lookup(kURL, &hit));
    // The hit's own lock would block the store in the same way, so the caller passes the hit along
    // and finds its lock cleared afterwards.
    EXPECT_TRUE(DiskCache_StoreEntry(second.get(), &hit));
    EXPECT_EQ(hit.dch_Lock, BPTR(0));
    EXPECT_EQ(deliver(kURL), "new body");
}

TEST_F(DiskCacheTest, StoreRules)
{
    // Each case departs from a storable document in at most one respect, so a refusal can be put
    // down to that one rule.
    enum Change { None, NoData, PostsForm, Secure, Short, Unknown };
    struct Case {
        const char *what;
        const char *url;
        std::string mime;
        Change change;
        LONG noSSLCache;
        bool stored;
    } cases[] = {
        {"plain", "http://h/1", "text/html", None, 0, true},
        {"no memory buffer", "http://h/2", "text/html", NoData, 0, false},
        {"posted form", "http://h/3", "text/html", PostsForm, 0, false},
        {"secure, setting off", "https://h/4", "text/html", Secure, 0, true},
        {"secure, NOSSLCACHE", "https://h/5", "text/html", Secure, 1, false},
        {"plain with NOSSLCACHE", "http://h/6", "text/html", None, 1, true},
        {"fewer bytes than announced", "http://h/7", "text/html", Short, 0, false},
        {"length unknown", "http://h/8", "text/html", Unknown, 0, true},
        {"MIME type of 128", "http://h/9", std::string(128, 'm'), None, 0, false},
    };
    for (const Case &c : cases) {
        set(PREF_SECURITY_NOSSLCACHE, c.noSSLCache);
        Doc doc(c.url, c.mime, "document");
        // The flag has to be set before get(), which turns it into a null data pointer.
        doc.data = c.change != NoData;
        DiskCacheDocument *d = doc.get();
        d->dcd_PostsForm = c.change == PostsForm;
        d->dcd_Secure = c.change == Secure;
        // "document" has eight bytes, so nine announced means that the transfer was cut. An
        // unknown length, -1 below, cannot be checked and is accepted.
        if (c.change == Short)
            d->dcd_Expected = 9;
        if (c.change == Unknown)
            d->dcd_Expected = -1;
        EXPECT_EQ(DiskCache_StoreEntry(d, nullptr), c.stored ? TRUE : FALSE) << c.what;
        EXPECT_EQ(fs::exists(entry_path(c.url)), c.stored) << c.what;
    }
}

// The entry is on disk before the cache is switched off, so the misses come from the setting and
// not from an empty drawer.
TEST_F(DiskCacheTest, OffMeansNothingLookedUpOrStored)
{
    Doc doc(kURL, kMime, kBody);
    ASSERT_TRUE(DiskCache_StoreEntry(doc.get(), nullptr));
    DiskCache_ReleaseDirs();
    set(PREF_CACHE_DISKSIZE, 0);
    DiskCacheHit hit;
    EXPECT_FALSE(DiskCache_Lookup(kURL, &hit));
    EXPECT_EQ(DiskCache_Consult(kURL, FALSE, FALSE, FALSE, 0, &hit), DISKCACHE_MISS);
    Doc other("http://other.example/", kMime, kBody);
    EXPECT_FALSE(DiskCache_StoreEntry(other.get(), nullptr));
    size_t drawers = 0;
    for (auto &entry : fs::directory_iterator(dir_))
        drawers += entry.is_directory();
    // The one drawer is that of the first document: the refused store did not even create a
    // directory.
    EXPECT_EQ(drawers, 1u);
    EXPECT_EQ(DiskCache_GetCounter(DISKCACHE_STORED), 1u);
}

// A copy that has not expired is served in each mode shown. After that mode 0 asks the server once
// in a session, mode 1 every time and mode 2 not at all. Offline the copy is served in any case,
// as there is nobody to ask. An expiry equal to now counts as expired: now + 1 is served, now is
// not.
TEST_F(DiskCacheTest, VerifyRules)
{
    const int64_t now = 0x60000000;
    struct Case {
        LONG mode;
        bool offline;
        int64_t expiry;
        bool verifiedBefore;  // AddVerified was called for the URL
        DiskCacheVerdict verdict;
    } cases[] = {
        {0, false, 0, false, DISKCACHE_REVALIDATE},      // first visit of the session
        {0, false, 0, true, DISKCACHE_SERVE},            // then from disk
        {0, false, now + 1, false, DISKCACHE_SERVE},     // not expired
        {0, false, now, false, DISKCACHE_REVALIDATE},    // expires now
        {0, false, now - 100, true, DISKCACHE_SERVE},
        {1, false, 0, true, DISKCACHE_REVALIDATE},       // every time: the list is not kept
        {1, false, now + 1, false, DISKCACHE_SERVE},
        {2, false, 0, false, DISKCACHE_SERVE},           // never
        {0, true, 0, false, DISKCACHE_SERVE},            // offline
        {1, true, 0, false, DISKCACHE_SERVE},
    };
    int n = 0;
    for (const Case &c : cases) {
        // A URL of its own for each case keeps entries and verified marks of earlier cases out of
        // the result.
        std::string url = "http://verify.example/" + std::to_string(n++);
        set(PREF_CACHE_VERIFY, c.mode);
        set(PREF_NET_OFFLINE, c.offline ? 1 : 0);
        Doc doc(url.c_str(), kMime, kBody, c.expiry);
        ASSERT_TRUE(DiskCache_StoreEntry(doc.get(), nullptr));
        // The verified list goes with the pool, so deleting and creating it acts like a new
        // session while the entry stays on disk.
        DiskCache_DeletePool();  // the store verified it; start the session afresh
        ASSERT_TRUE(DiskCache_CreatePool());
        if (c.verifiedBefore)
            DiskCache_AddVerified(url.c_str());
        DiskCacheHit hit;
        EXPECT_EQ(DiskCache_Consult(url.c_str(), FALSE, FALSE, FALSE, now, &hit), c.verdict) << n;
        // The hit is filled for DISKCACHE_REVALIDATE as well, since the copy may still be served
        // if the server confirms it. Either way the lock has to be released.
        EXPECT_EQ(hit.dch_Expiry, c.expiry);
        DiskCache_ReleaseHit(&hit);
    }
    set(PREF_NET_OFFLINE, 0);
    set(PREF_CACHE_VERIFY, 0);
}

// The expiry lies far ahead and now is 0, so the copy would be served by its age. Each miss must
// therefore come from the one argument that is TRUE.
TEST_F(DiskCacheTest, ConsultSkipsReloadsFormsAndSecureCopies)
{
    Doc doc(kURL, kMime, kBody, 0x7FFFFFFF);
    ASSERT_TRUE(DiskCache_StoreEntry(doc.get(), nullptr));
    DiskCacheHit hit;
    EXPECT_EQ(DiskCache_Consult(kURL, TRUE, FALSE, FALSE, 0, &hit), DISKCACHE_MISS);
    EXPECT_EQ(DiskCache_Consult(kURL, FALSE, TRUE, FALSE, 0, &hit), DISKCACHE_MISS);
    set(PREF_SECURITY_NOSSLCACHE, 1);
    EXPECT_EQ(DiskCache_Consult(kURL, FALSE, FALSE, TRUE, 0, &hit), DISKCACHE_MISS);
    EXPECT_EQ(hit.dch_Lock, BPTR(0));
    EXPECT_EQ(DiskCache_GetCounter(DISKCACHE_FROM_CACHE), 0u);
    // With the setting still on, the same URL is served once the secure argument is FALSE. Only
    // this call raises the counter, so it counts served copies and not questions.
    EXPECT_EQ(DiskCache_Consult(kURL, FALSE, FALSE, FALSE, 0, &hit), DISKCACHE_SERVE);
    EXPECT_EQ(DiskCache_GetCounter(DISKCACHE_FROM_CACHE), 1u);
    DiskCache_ReleaseHit(&hit);
}

TEST_F(DiskCacheTest, VerifiedListKeepsWholeURLs)
{
    // Longer than 65535 characters, so a 16-bit length or a fixed buffer would cut it. The look-up
    // with the last character missing shows that the whole text is compared.
    const std::string longURL = "http://long.example/" + std::string(70000, 'u');
    DiskCache_AddVerified("http://a/");
    DiskCache_AddVerified(longURL.c_str());
    DiskCache_AddVerified("http://a/");
    EXPECT_TRUE(DiskCache_IsVerified(longURL.c_str()));
    EXPECT_FALSE(DiskCache_IsVerified(longURL.substr(0, longURL.size() - 1).c_str()));
    EXPECT_FALSE(DiskCache_IsVerified("http://a"));
    EXPECT_EQ(DiskCache_VerifiedList("|"), longURL + "|http://a/|");
    EXPECT_EQ(DiskCache_VerifiedURLs(), (std::vector<std::string>{longURL, "http://a/"}));
    DiskCache_DeletePool();
    // Without a pool there is nowhere to keep the URL, so adding does nothing and each question is
    // answered as for an empty list. TearDown then deletes a pool that is already gone, which must
    // do no harm.
    DiskCache_AddVerified("http://b/");
    EXPECT_FALSE(DiskCache_IsVerified("http://b/"));
    EXPECT_TRUE(DiskCache_VerifiedURLs().empty());
}

}  // namespace

namespace {

// A start that broke off may not have read the index yet. Writing then would replace the good
// numbers on disk with those in memory, so the flag decides whether shut-down writes at all.
TEST_F(DiskCacheTest, ShutdownWritesTheIndexOnlyAfterACompleteStart)
{
    DiskCache_SetCounter(DISKCACHE_TOTAL_HITS, 7);
    DiskCache_SetStartupComplete(FALSE);
    DiskCache_Shutdown();
    EXPECT_FALSE(fs::exists(dir_ + "/Global.1"));
    DiskCache_SetStartupComplete(TRUE);
    DiskCache_Shutdown();
    DiskCache_SetStartupComplete(FALSE);
    ASSERT_TRUE(fs::exists(dir_ + "/Global.1"));
    // The counter is cleared in memory so that the 7 checked below can come only from the file.
    DiskCache_SetCounter(DISKCACHE_TOTAL_HITS, 0);
    ASSERT_TRUE(DiskCache_ReadIndex());
    EXPECT_EQ(DiskCache_GetCounter(DISKCACHE_TOTAL_HITS), 7u);
}

TEST_F(DiskCacheTest, EntriesWorkWithTheCommentStoreFile)
{
    // Where the file system refuses attributes the comments live in a store
    // file beside the entries; it must not disturb them.
    Dos_ForceCommentStore(TRUE);
    // The switch was thrown before this store, so the comment is written to and read from the
    // store file. The expected text is the same as with attributes.
    Doc doc(kURL, kMime, kBody, kExpiry);
    EXPECT_TRUE(DiskCache_StoreEntry(doc.get(), nullptr));
    EXPECT_EQ(comment_of(dir_ + "/" + kEntryName), fixture_comment(kEntryName));
    EXPECT_EQ(deliver(kURL), kBody);
    // The switch holds for the whole process and later tests expect it off. The checks above do
    // not end the test when they fail, so this line is still reached.
    Dos_ForceCommentStore(FALSE);
}

}  // namespace
