// The URL history: the hash, visits in the ring, the file layout against a
// fixture written by hand, round trips, expiry (times past 2038 included),
// completion, and damaged or cut files that are loaded only up to the damage.

#include "net/URLHistory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/ErrorLog.h"
#include "core/Prefs.h"
#include "core/PrefsGlobals.h"
#include "include/PrefIds.h"
#include "platform/base/BigEndian.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Program times of the fixture's records.
constexpr int64_t kTimeA = 0x5F5E1000;            // 13 Sep 2020
constexpr int64_t kTime2038 = 0x80000000;         // 19 Jan 2038, past 32-bit signed
// One below the largest 32-bit value, so that a later test can use kTime2106 + 1 as its clock and
// still be one second past this record.
constexpr int64_t kTime2106 = 0xFFFFFFFE;         // Feb 2106
constexpr int64_t kTimeExample = 0x5F5E1064;      // 100 s after kTimeA
constexpr int64_t kDay = 86400;

// A file that cannot be opened reads as an empty vector and not as an error, so tests that depend
// on the content also check its size or that the file exists.
Bytes read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

std::string fixture() { return std::string(TREVANE_FIXTURES) + "/history/URL-History.1"; }

// Copies the URLs in slot order, which is the order of age only as long as the ring has not
// wrapped. A freed ring gives an empty list, and the copies stay valid when a later load replaces
// the entries.
std::vector<std::string> ring_urls()
{
    std::vector<std::string> urls;
    const HistoryEntry *ring = URLHistory_Entries();
    for (ULONG i = 0; ring && i < URLHistory_Count(); i++)
        urls.push_back(ring[i].he_URL);
    return urls;
}

class URLHistoryTest : public ::testing::Test {
protected:
    // Each test gets its own directory and a ring that exists but holds nothing. Loading a file
    // that is not there is what makes the ring: the result is NO_FILE, yet visits can be added
    // afterwards.
    void SetUp() override
    {
        char pattern[] = "/tmp/url_history_test.XXXXXX";
        // mkdtemp writes the final name over the six X characters, so the pattern has to be a
        // writable array and is copied into dir_ only after the call.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/URL-History.1";
        // An empty ring to start from.
        ASSERT_EQ(URLHistory_LoadFile(path_.c_str(), 0, 30), URLHISTORY_LOAD_NO_FILE);
    }

    void TearDown() override
    {
        // Also runs after the test that has already freed the ring, so a second URLHistory_Free in
        // a row has to be harmless.
        URLHistory_Free();
        std::filesystem::remove_all(dir_);
    }

    std::string dir_, path_;
};

TEST(URLHistoryHash, KnownValues)
{
    // Each step shifts the hash left by three bits, so after 11 more characters nothing of an
    // earlier one is left in the 32 bits. The two example.com URLs share their last 12 characters
    // and therefore their hash. For "a" the rule gives 97 - 32 = 0x41, and 0x41 ^ 0x711D4309 =
    // 0x711D4348.
    struct Case {
        const char *url;
        ULONG hash;
    } cases[] = {
        {"", 0},
        {"a", 0x711D4348},
        {"http://a/", 0xD66B44C6},
        {"http://www.example.com/", 0xCD036CA6},
        // Early bytes are shifted out: a different URL with the same hash.
        {"http://example.com/", 0xCD036CA6},
        {"about:", 0xF1B8ED0B},
        {"\xE9t\xE9", 0},  // bytes above 127 count unsigned
    };
    // The last row's value by the rule, step by step.
    ULONG h = 0;
    // The unsigned type matters: \xE9 has to count as 233. The first step is then 233 - 32 = 0xC9
    // and gives 0x711D43C0; a signed char would put -23 into the sum.
    for (unsigned char c : std::string("\xE9t\xE9"))
        h = ((h << 3) + c - 32) ^ 0x711D4309u;
    // Fills the placeholder 0 in the seventh row. The index is fixed, so a row inserted before it
    // must move it too.
    cases[6].hash = h;
    EXPECT_NE(h, 0u);
    for (const Case &c : cases)
        EXPECT_EQ(URLHistory_Hash(c.url), c.hash) << c.url;
    EXPECT_EQ(URLHistory_Hash(nullptr), 0u);
}

TEST_F(URLHistoryTest, TheHandWrittenFixtureLoadsAsItsRecordsSay)
{
    // With the clock at the oldest record's own time no record has expired, so all four must
    // arrive.
    ASSERT_EQ(URLHistory_LoadFile(fixture().c_str(), kTimeA, 30), URLHISTORY_LOAD_OK);
    ASSERT_EQ(URLHistory_Count(), 4u);
    // The write position is the slot of the next visit. In a ring that is not yet full it equals
    // the count.
    EXPECT_EQ(URLHistory_WritePosition(), 4u);
    const HistoryEntry *ring = URLHistory_Entries();
    struct Want {
        const char *url;
        ULONG hash;
        int64_t time;
    } want[] = {
        {"http://a/", 0xD66B44C6, kTimeA},
        {"http://www.example.com/", 0xCD036CA6, kTime2038},
        {"about:", 0xF1B8ED0B, kTime2106},
        {"http://example.com/", 0xCD036CA6, kTimeExample},
    };
    // Slots follow the order of the file and not the visit times: the last record is dated 2020
    // and stands behind those of 2038 and 2106.
    for (ULONG i = 0; i < 4; i++) {
        EXPECT_STREQ(ring[i].he_URL, want[i].url);
        EXPECT_EQ(ring[i].he_Hash, want[i].hash);
        EXPECT_EQ(ring[i].he_Time, want[i].time);
    }
    // Two URLs of one hash stay apart.
    EXPECT_EQ(URLHistory_GetVisitTime("http://www.example.com/"), kTime2038);
    // Both URLs have the hash 0xCD036CA6, so a lookup that stopped at the first equal hash would
    // return the 2038 time here.
    EXPECT_EQ(URLHistory_GetVisitTime("http://example.com/"), kTimeExample);
    // Zero is the answer for a URL that is not in the ring.
    EXPECT_EQ(URLHistory_GetVisitTime("http://other/"), 0);
}

TEST_F(URLHistoryTest, SavingTheLoadedFixtureGivesItsBytesBackInAPrivateFile)
{
    ASSERT_EQ(URLHistory_LoadFile(fixture().c_str(), kTimeA, 30), URLHISTORY_LOAD_OK);
    ASSERT_TRUE(URLHistory_SaveFile(path_.c_str()));
    EXPECT_EQ(read_file(path_), read_file(fixture()));
    struct stat st {};
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    // The mask removes the file type bits that st_mode also carries. Owner read and write is all
    // that may remain, as the history is private.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A successful save must leave neither its temporary file nor its backup; a leftover backup
    // could be loaded later in place of a missing history file.
    EXPECT_FALSE(std::filesystem::exists(path_ + ".new"));
    EXPECT_FALSE(std::filesystem::exists(path_ + ".bak"));
}

TEST_F(URLHistoryTest, VisitsWrittenOutReadBackEqual)
{
    const char *urls[] = {"http://one/", "https://two/x?y=1", "file:///tmp/three", "\xE9l\xE9ment"};
    // The times count up by one per URL, so the third one gets kTime2038 + 7, which is checked
    // after the reload. None of them fits a signed 32-bit number.
    int64_t t = kTime2038 + 5;
    for (const char *url : urls)
        ASSERT_TRUE(URLHistory_AddAt(url, t++));
    ASSERT_TRUE(URLHistory_SaveFile(path_.c_str()));
    Bytes first = read_file(path_);
    // The clock is set a few seconds before the visits. Times in the future do not expire, so all
    // four come back.
    ASSERT_EQ(URLHistory_LoadFile(path_.c_str(), kTime2038, 30), URLHISTORY_LOAD_OK);
    EXPECT_EQ(ring_urls(), std::vector<std::string>(std::begin(urls), std::end(urls)));
    EXPECT_EQ(URLHistory_GetVisitTime("file:///tmp/three"), kTime2038 + 7);
    // A second save replaces the first one whole.
    ASSERT_TRUE(URLHistory_SaveFile(path_.c_str()));
    EXPECT_EQ(read_file(path_), first);
}

TEST_F(URLHistoryTest, RecordsOlderThanTheExpiryAreNotLoadedNorSavedAgain)
{
    struct Case {
        int64_t now;
        LONG days;
        std::vector<std::string> kept;
    } cases[] = {
        // Everything is recent (a time in the future is kept).
        {kTimeA, 30, {"http://a/", "http://www.example.com/", "about:", "http://example.com/"}},
        // Exactly 30 days: not more than 30 days before now, kept.
        {kTimeA + 30 * kDay, 30, {"http://a/", "http://www.example.com/", "about:", "http://example.com/"}},
        {kTimeA + 30 * kDay + 1, 30, {"http://www.example.com/", "about:", "http://example.com/"}},
        // After 2038: the 2020 records are long gone.
        {kTime2038 + 10 * kDay, 30, {"http://www.example.com/", "about:"}},
        {kTime2038 + 31 * kDay, 30, {"about:"}},
        {kTime2038 + 31 * kDay, 60, {"http://www.example.com/", "about:"}},
        {kTime2106 + 1, 0, {}},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(URLHistory_LoadFile(fixture().c_str(), c.now, c.days), URLHISTORY_LOAD_OK);
        EXPECT_EQ(ring_urls(), c.kept) << c.now;
        // Expired records take no slot: the kept ones are packed from slot 0, and the next visit
        // goes directly behind them.
        EXPECT_EQ(URLHistory_WritePosition(), c.kept.size());
    }
    // Saved and loaded again (with an older "now"): the expired one is gone.
    ASSERT_EQ(URLHistory_LoadFile(fixture().c_str(), kTime2038 + 10 * kDay, 30), URLHISTORY_LOAD_OK);
    ASSERT_TRUE(URLHistory_SaveFile(path_.c_str()));
    // At this earlier clock the 2020 records would count as recent, so their absence shows that
    // the save left them out of the file.
    ASSERT_EQ(URLHistory_LoadFile(path_.c_str(), kTimeA, 30), URLHISTORY_LOAD_OK);
    EXPECT_EQ(ring_urls(), (std::vector<std::string>{"http://www.example.com/", "about:"}));
}

TEST_F(URLHistoryTest, TimesOutsideThe32BitFieldAreClampedOnSave)
{
    // Cutting off the upper bits would give wrong dates: 1 << 40 would become 0 and -5 would
    // become 0xFFFFFFFB. Clamping gives the nearest end of the range instead.
    ASSERT_TRUE(URLHistory_AddAt("http://far/", int64_t(1) << 40));
    ASSERT_TRUE(URLHistory_AddAt("http://before/", -5));
    ASSERT_TRUE(URLHistory_SaveFile(path_.c_str()));
    // A clock of 0 keeps the record whose time was clamped to 0 from expiring.
    ASSERT_EQ(URLHistory_LoadFile(path_.c_str(), 0, 30), URLHISTORY_LOAD_OK);
    EXPECT_EQ(URLHistory_GetVisitTime("http://far/"), int64_t(0xFFFFFFFF));
    EXPECT_EQ(URLHistory_GetVisitTime("http://before/"), 0);
    // A visit time of 0 is also the answer for an unknown URL, so the count is what proves that
    // the second record was loaded.
    EXPECT_EQ(URLHistory_Count(), 2u);
}

TEST_F(URLHistoryTest, AKnownURLOnlyGetsANewTime)
{
    ASSERT_TRUE(URLHistory_AddAt("http://a/", 100));
    ASSERT_TRUE(URLHistory_AddAt("http://b/", 200));
    ASSERT_TRUE(URLHistory_AddAt("http://a/", 300));
    // A repeated visit is written into the entry that already exists. It neither takes a slot nor
    // moves the write position, so frequent visits to one page do not push others out.
    EXPECT_EQ(URLHistory_Count(), 2u);
    EXPECT_EQ(URLHistory_WritePosition(), 2u);
    EXPECT_EQ(URLHistory_GetVisitTime("http://a/"), 300);
    EXPECT_EQ(URLHistory_GetVisitTime("http://b/"), 200);
    // Case matters.
    EXPECT_EQ(URLHistory_GetVisitTime("HTTP://a/"), 0);
}

TEST_F(URLHistoryTest, TheRingReplacesTheOldestAndAReloadGoesOnWithTheOldest)
{
    char url[32];
    // The loop runs to URLHISTORY_SIZE inclusive, one visit more than there are slots. The last
    // one, h/2048, therefore lands on slot 0 and replaces h/0.
    for (ULONG i = 0; i <= URLHISTORY_SIZE; i++) {
        snprintf(url, sizeof url, "http://h/%lu", static_cast<unsigned long>(i));
        ASSERT_TRUE(URLHistory_AddAt(url, kTime2038 + i));
    }
    EXPECT_EQ(URLHistory_Count(), URLHISTORY_SIZE);
    EXPECT_EQ(URLHistory_WritePosition(), 1u);
    EXPECT_EQ(URLHistory_GetVisitTime("http://h/0"), 0);
    EXPECT_EQ(URLHistory_GetVisitTime("http://h/1"), kTime2038 + 1);
    EXPECT_STREQ(URLHistory_Entries()[0].he_URL, "http://h/2048");

    // Saved oldest first, so after a reload the next visit replaces the
    // oldest URL (h/1), not the newest.
    ASSERT_TRUE(URLHistory_SaveFile(path_.c_str()));
    ASSERT_EQ(URLHistory_LoadFile(path_.c_str(), kTime2038, 30), URLHISTORY_LOAD_OK);
    EXPECT_EQ(URLHistory_Count(), URLHISTORY_SIZE);
    // All 2048 slots are filled by the load, so the position wraps from 2048 to 0, where the
    // oldest record now lies.
    EXPECT_EQ(URLHistory_WritePosition(), 0u);
    EXPECT_STREQ(URLHistory_Entries()[0].he_URL, "http://h/1");
    ASSERT_TRUE(URLHistory_AddAt("http://new/", kTime2038 + 5000));
    EXPECT_EQ(URLHistory_GetVisitTime("http://h/1"), 0);
    EXPECT_EQ(URLHistory_GetVisitTime("http://h/2048"), kTime2038 + 2048);
    EXPECT_EQ(URLHistory_GetVisitTime("http://new/"), kTime2038 + 5000);
}

TEST_F(URLHistoryTest, CompletionFindsTheShortestURLWithExactlyThosePrefixBytes)
{
    for (const char *url : {"http://example.com/a", "http://ex.org/", "http://example.com/", "http://ex.net/",
                            "ftp://ex.org/"})
        ASSERT_TRUE(URLHistory_AddAt(url, 1000));
    struct Case {
        const char *typed;
        const char *want;  // NULL: none
    } cases[] = {
        {"http://ex", "http://ex.org/"},  // ties with ex.net: the first stays
        {"http://exa", "http://example.com/"},
        {"http://example.com/a", "http://example.com/a"},
        {"http://example.com/ab", nullptr},
        {"HTTP://ex", nullptr},
        {"ftp", "ftp://ex.org/"},
        {"", "ftp://ex.org/"},  // every URL begins with ""
        {"gopher://", nullptr},
    };
    for (const Case &c : cases) {
        CONST_STRPTR got = URLHistory_Complete(c.typed);
        if (c.want)
            EXPECT_STREQ(got, c.want) << c.typed;
        else
            EXPECT_EQ(got, nullptr) << c.typed;
    }
    EXPECT_EQ(URLHistory_Complete(nullptr), nullptr);
    // Clearing removes the entries but keeps the ring itself, so the visit added below is stored,
    // in slot 0. After URLHistory_Free it would not be.
    URLHistory_Clear();
    EXPECT_EQ(URLHistory_Complete("http"), nullptr);
    EXPECT_EQ(URLHistory_Count(), 0u);
    EXPECT_EQ(URLHistory_WritePosition(), 0u);
    ASSERT_TRUE(URLHistory_AddAt("http://after/", 1));
    EXPECT_STREQ(URLHistory_Entries()[0].he_URL, "http://after/");
}

TEST_F(URLHistoryTest, DamagedFilesAreReportedAndNothingPastTheDamageIsTaken)
{
    const Bytes good = read_file(fixture());
    // A record is a 12-byte header of hash, time and length, 4 bytes each with the highest byte
    // first, then the URL and its zero byte, which the length includes. The first takes 12 + 9 + 1
    // = 22 bytes. The offsets in the table depend on this size, so a changed fixture stops the
    // test here.
    ASSERT_EQ(good.size(), 109u);
    // Record starts: 0, 22, 58, 77; end 109.
    auto with = [&](size_t at, std::initializer_list<unsigned char> bytes) {
        // Works on a copy, so that the damage of one row does not reach the next.
        Bytes b = good;
        size_t i = at;
        for (unsigned char c : bytes)
            b[i++] = c;
        return b;
    };
    auto cut = [&](size_t length) { return Bytes(good.begin(), good.begin() + long(length)); };
    // A cut at byte 58 cannot be told from a complete file of two records and counts as OK. The
    // damaged rows at 22 hit the second record: its length is 24 (0x18), so 0x17 makes the text
    // end in "/" where the zero should be, and a zero within the text contradicts the length. One
    // record is kept in these cases.
    struct Case {
        const char *what;
        Bytes file;
        URLHistoryLoadResult result;
        size_t kept;  // records taken
    } cases[] = {
        {"empty file", {}, URLHISTORY_LOAD_OK, 0},
        {"whole file", good, URLHISTORY_LOAD_OK, 4},
        {"cut at a record boundary", cut(58), URLHISTORY_LOAD_OK, 2},
        {"cut inside the first header", cut(5), URLHISTORY_LOAD_DAMAGED, 0},
        {"cut inside the third header", cut(58 + 11), URLHISTORY_LOAD_DAMAGED, 2},
        {"cut inside the last URL", cut(108), URLHISTORY_LOAD_DAMAGED, 3},
        {"length beyond the file", with(22 + 8, {0xFF, 0xFF, 0xFF, 0xFF}), URLHISTORY_LOAD_DAMAGED, 1},
        {"length zero", with(22 + 8, {0, 0, 0, 0}), URLHISTORY_LOAD_DAMAGED, 1},
        {"URL without its zero", with(57, {'x'}), URLHISTORY_LOAD_DAMAGED, 1},
        {"zero inside the URL", with(22 + 12 + 4, {0}), URLHISTORY_LOAD_DAMAGED, 1},
        {"length one too short", with(22 + 11, {0x17}), URLHISTORY_LOAD_DAMAGED, 1},
    };
    for (const Case &c : cases) {
        // The file is written anew in each round because loading a damaged one moves it out of the
        // way.
        write_file(path_, c.file);
        EXPECT_EQ(URLHistory_LoadFile(path_.c_str(), kTimeA, 30), c.result) << c.what;
        EXPECT_EQ(URLHistory_Count(), c.kept) << c.what;
        EXPECT_EQ(URLHistory_WritePosition(), c.kept) << c.what;
    }
}

// A damaged file goes aside whole, the user is told once, the good records
// are loaded and saved again without touching it; a record longer than the
// bound is damage and costs no allocation of its length.
TEST_F(URLHistoryTest, ADamagedFileIsKeptAsideAndToldOnce)
{
    const Bytes good = read_file(fixture());
    Bytes damaged = good;
    // The length is stored with its highest byte first, so 7 turns into 0x7F000007, about two
    // thousand million bytes and still positive as a signed number.
    damaged[58 + 8] = 0x7F;  // the third record's length, far past the file
    write_file(path_, damaged);
    // Messages left by earlier tests would spoil the count of one below.
    ErrorLog_Clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(URLHistory_LoadFile(path_.c_str(), kTimeA, 30), URLHISTORY_LOAD_DAMAGED);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(URLHistory_Count(), 2u);
    EXPECT_FALSE(std::filesystem::exists(path_));
    EXPECT_EQ(read_file(path_ + ".damaged"), damaged);
    EXPECT_EQ(ErrorLog_Count(), 1u);
    // Byte 58 is where the first bad record begins, not where the wrong byte stands, so the number
    // is also the size of the part that was loaded.
    EXPECT_EQ(err, path_ + " is damaged: the records from byte 58 on were not loaded (2 before it were); it was kept as " +
                       path_ + ".damaged\n");
    ASSERT_TRUE(URLHistory_SaveFile(path_.c_str()));
    // The ring holds the two good records, and writing them gives exactly the first 58 bytes of
    // the undamaged file.
    EXPECT_EQ(read_file(path_), Bytes(good.begin(), good.begin() + 58));
    EXPECT_EQ(read_file(path_ + ".damaged"), damaged);
    ErrorLog_Clear();
}

TEST_F(URLHistoryTest, RecordsAreReadWithABound)
{
    auto record = [](size_t urlLength) {
        std::string url = "http://x/" + std::string(urlLength - 9, 'p');
        Bytes b(12);
        BE_Write32(b.data(), URLHistory_Hash(url.c_str()));
        BE_Write32(b.data() + 4, ULONG(kTimeA));
        BE_Write32(b.data() + 8, ULONG(url.size() + 1));
        b.insert(b.end(), url.begin(), url.end());
        b.push_back(0);
        return b;
    };
    // These two lie on either side of the limit, and apart from its length the longer one is well
    // formed. Only the bound can reject it.
    Bytes fits = record(URLHISTORY_URL_MAX);
    Bytes over = record(URLHISTORY_URL_MAX + 1);
    Bytes file = fits;
    file.insert(file.end(), over.begin(), over.end());
    write_file(path_, file);
    // Capturing keeps the expected damage message out of the test output.
    testing::internal::CaptureStderr();
    EXPECT_EQ(URLHistory_LoadFile(path_.c_str(), kTimeA, 30), URLHISTORY_LOAD_DAMAGED);
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(URLHistory_Count(), 1u);
    // A URL too long to be read back is not written.
    std::string huge = "http://x/" + std::string(URLHISTORY_URL_MAX, 'h');
    // The ring accepts the long URL, and the save leaves it out and still succeeds. Written out,
    // it would be taken for damage at the next load, and every record behind it would be lost.
    ASSERT_TRUE(URLHistory_AddAt(huge.c_str(), kTimeA));
    ASSERT_TRUE(URLHistory_SaveFile(path_.c_str()));
    EXPECT_EQ(read_file(path_), fits);
    ErrorLog_Clear();
}

TEST_F(URLHistoryTest, AStaleStoredHashIsMadeAgain)
{
    Bytes b = read_file(fixture());
    // Flips the highest byte of the hash, 0xD6 to 0x29, and leaves the URL as it was. This must
    // not count as damage.
    b[0] ^= 0xFF;  // the first record's hash
    write_file(path_, b);
    ASSERT_EQ(URLHistory_LoadFile(path_.c_str(), kTimeA, 30), URLHISTORY_LOAD_OK);
    EXPECT_EQ(URLHistory_GetVisitTime("http://a/"), kTimeA);
    ASSERT_TRUE(URLHistory_AddAt("http://a/", kTimeA + 1));
    // Had the wrong hash been kept, the visit above could have missed the entry and added the same
    // URL as a fifth one.
    EXPECT_EQ(URLHistory_Count(), 4u);
}

TEST_F(URLHistoryTest, AFailedSaveLeavesTheOldFileAsItWas)
{
    // This goes straight to the disk, so the ring stays empty and gets a single URL. Old and new
    // content differ, which makes an early overwrite visible.
    write_file(path_, read_file(fixture()));
    ASSERT_TRUE(URLHistory_AddAt("http://x/", 1));
    // The new file cannot be made: a drawer stands in its name.
    std::filesystem::create_directory(path_ + ".new");
    // A directory with something in it cannot be deleted by a plain remove, so the save fails even
    // if it first tries to clear away an old ".new".
    std::filesystem::create_directory(path_ + ".new/keep");
    EXPECT_FALSE(URLHistory_SaveFile(path_.c_str()));
    EXPECT_EQ(read_file(path_), read_file(fixture()));
    std::filesystem::remove_all(path_ + ".new");
    // The failed attempt must leave the ring intact, since the same entries are saved again here.
    EXPECT_TRUE(URLHistory_SaveFile(path_.c_str()));
    EXPECT_NE(read_file(path_), read_file(fixture()));
}

TEST_F(URLHistoryTest, ABackupLeftByAnInterruptedSaveIsLoaded)
{
    // Only the backup exists, as if the save had stopped after setting the old file aside and
    // before the new one took its name.
    write_file(path_ + ".bak", read_file(fixture()));
    EXPECT_EQ(URLHistory_LoadFile(path_.c_str(), kTimeA, 30), URLHISTORY_LOAD_OK);
    EXPECT_EQ(URLHistory_Count(), 4u);
}

TEST_F(URLHistoryTest, NothingHappensWithoutARing)
{
    URLHistory_Free();
    // A visit without a ring counts as success and is dropped, so callers need not treat it as an
    // error.
    EXPECT_TRUE(URLHistory_AddAt("http://a/", 1));
    EXPECT_EQ(URLHistory_GetVisitTime("http://a/"), 0);
    EXPECT_EQ(URLHistory_Complete("http"), nullptr);
    // Saving has to refuse here: writing an empty file would destroy the history on the disk.
    EXPECT_FALSE(URLHistory_SaveFile(path_.c_str()));
    EXPECT_FALSE(std::filesystem::exists(path_));
    URLHistory_Clear();
}

// The start-up and shut-down calls use the cache drawer and the expiry
// setting of the store.
TEST(URLHistoryCacheDrawer, LoadAndSaveUseTheCacheDrawerAndTheExpirySetting)
{
    char pattern[] = "/tmp/url_history_drawer.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string dir = pattern;
    ASSERT_NE(Prefs_Init(), nullptr);
    // The directory has to be set before the two calls below, which cache the settings and create
    // the drawer. The fixture can be copied in only after that.
    Prefs_SetString(PREF_CACHE_DIR, (dir + "/Cache").c_str());
    Prefs_CacheGlobals();
    Prefs_CreateCacheDir();

    // With one day of expiry only the fixture's records dated 2038 and 2106
    // are recent against the real clock.
    std::filesystem::copy_file(fixture(), dir + "/Cache/URL-History.1");
    Prefs_SetInt(PREF_NET_LINKEXPIRY, 1);
    EXPECT_EQ(URLHistory_Load(), URLHISTORY_LOAD_OK);
    EXPECT_EQ(ring_urls(), (std::vector<std::string>{"http://www.example.com/", "about:"}));
    ASSERT_TRUE(URLHistory_Add("http://visited/"));
    // URLHistory_Add takes the time from the real clock, so the exact value is unknown and the
    // test asks only for one after 2020.
    EXPECT_GT(URLHistory_GetVisitTime("http://visited/"), kTimeA);
    ASSERT_TRUE(URLHistory_Save());
    // Without this the second load could not prove that the entries came from the file.
    URLHistory_Free();

    Prefs_SetInt(PREF_NET_LINKEXPIRY, 30);
    EXPECT_EQ(URLHistory_Load(), URLHISTORY_LOAD_OK);
    // The longer expiry does not bring the 2020 records back: the first load dropped them, and the
    // save wrote what was left.
    EXPECT_EQ(ring_urls(), (std::vector<std::string>{"http://www.example.com/", "about:", "http://visited/"}));
    struct stat st {};
    ASSERT_EQ(stat((dir + "/Cache/URL-History.1").c_str(), &st), 0);
    // The file copied from the fixture may have had other permissions; the save has to replace
    // them.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    URLHistory_Free();
    Prefs_Cleanup();
    Prefs_CacheGlobals();
    std::filesystem::remove_all(dir);
}

}  // namespace
