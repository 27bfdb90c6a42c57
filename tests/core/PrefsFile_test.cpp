// The settings file: round trips, a fixture written from the layout by a
// script of its own, damaged files, and a writer that never leaves half a
// file behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/ErrorLog.h"
#include "core/Prefs.h"
#include "core/PrefsDefaults.h"
#include "core/PrefsFile.h"
#include "core/PrefsGlobals.h"
#include "core/PrefsHooks.h"
#include "platform/base/BigEndian.h"

namespace {

using Bytes = std::vector<UBYTE>;
using Snapshot = std::vector<std::pair<ULONG, Bytes>>;

// Saves settings to a file, reads them back and compares the store as a list of identifiers and
// bytes, order included. The file is a 12-byte header (magic, item count, seed), then items of
// identifier, length and scrambled data, then a version text. A read has to be attempted before a
// save writes anything, so tests that save first make a read, even one that fails. Other tests cut
// or alter files, or stop the writer through a hook, and check what is left on disk and in the
// store.
Snapshot snapshot()
{
    Snapshot items;
    for (const PrefsItem *item = Prefs_FirstItem(); item; item = Prefs_NextItem(item))
        items.emplace_back(item->pi_Id, Bytes(item->pi_Data, item->pi_Data + item->pi_Length));
    return items;
}

// A file that cannot be opened gives an empty vector, so a comparison with expected bytes fails
// instead of stopping the test.
Bytes read_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole content. The stream is closed when the function returns, so the bytes are
// there for the next reader.
void write_bytes(const std::string &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

bool exists(const std::string &path)
{
    return std::filesystem::exists(path);
}

// Gives each test a directory of its own and a store with the defaults in it. Tests call
// fresh_store again in mid-test to act as a new start of the program on the same files.
class PrefsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/prefs_file_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        path = dir + "/Trevane.prefs";
        fresh_store();
    }
    void TearDown() override
    {
        // Both hooks outlast the test that set them, so they are cleared here even if the test
        // stopped at a failed assertion.
        Prefs_SetWriteFaultHook(nullptr);
        Prefs_SetHooks(nullptr);
        Prefs_Cleanup();
        std::filesystem::remove_all(dir);
    }

    // A store as after start-up step 8: defaults only, no read yet.
    void fresh_store()
    {
        Prefs_Cleanup();
        ASSERT_NE(Prefs_Init(), nullptr);
        ASSERT_TRUE(Prefs_InitDefaults());
    }

    // Defaults plus a few changes, saved to path; returns what was saved.
    Snapshot save_sample()
    {
        // The file does not exist yet, so this read fails, but it counts as the attempt without
        // which Prefs_WriteFile would write nothing.
        EXPECT_EQ(Prefs_ReadFile(path.c_str()), PREFS_READ_CANNOT_OPEN);
        Prefs_SetString(PREF_NET_EMAIL, "user@example.org");
        Prefs_SetInt(PREF_NET_MAXCONNECTIONS, 16);
        // The longest item the file carries and, below, an item of no bytes, so that both ends of
        // the length range go through the round trips. The temporary string lives until the call
        // has returned.
        Prefs_SetData(PREF_PROXY_AUTOURL, PREFS_MAX_ITEM_LENGTH, std::string(1024, 'u').data());
        Prefs_SetData(PREF_PROXY_NOPROXY, 0, nullptr);
        EXPECT_EQ(Prefs_WriteFile(path.c_str()), 0);
        return snapshot();
    }

    std::string dir;
    std::string path;
};

// The offsets of the items in a file written by the program.
struct Layout {
    ULONG count;
    std::vector<size_t> itemOffsets;
    size_t trailer;
};

// Steps from item to item by the lengths stored in the file: 8 bytes of identifier and length,
// then the data. An item of 4 data bytes at offset 12 puts the next one at 24. The lengths are not
// checked against the file's size, so the file must be a whole one.
Layout parse_layout(const Bytes &file)
{
    // The trailer field starts just behind the 12-byte header and serves as the running offset;
    // after the last item it is where the trailer begins.
    Layout layout = {BE_Read32(&file[4]), {}, 12};
    for (ULONG n = 0; n < layout.count; n++) {
        layout.itemOffsets.push_back(layout.trailer);
        layout.trailer += 8 + BE_Read32(&file[layout.trailer + 4]);
    }
    return layout;
}

} // namespace

TEST_F(PrefsFileTest, DefaultsWrittenAndReadBackGiveTheSameStoreInTheSameOrder)
{
    const Snapshot saved = save_sample();
    fresh_store();
    // fresh_store has put the defaults back, which could hide items missing from the file. With
    // the store emptied, whatever the snapshot shows came from the file.
    Prefs_RemoveRange(0, 0xFFFFFFFF);
    ASSERT_EQ(Prefs_ReadFile(path.c_str()), PREFS_READ_OK);
    EXPECT_EQ(snapshot(), saved);
}

TEST_F(PrefsFileTest, TheFileHasTheHeaderItemsAndTrailerOfTheLayout)
{
    const Snapshot saved = save_sample();
    const Bytes file = read_bytes(path);
    // 12 bytes of header and 38 characters of trailer are the size of a file without items; a
    // shorter one would make the reads below run past the end.
    ASSERT_GE(file.size(), 12u + 38u);
    EXPECT_EQ(BE_Read32(&file[0]), PREFS_FILE_MAGIC);
    const Layout layout = parse_layout(file);
    ASSERT_EQ(layout.count, saved.size());
    for (size_t n = 0; n < saved.size(); n++) {
        EXPECT_EQ(BE_Read32(&file[layout.itemOffsets[n]]), saved[n].first) << n;
        EXPECT_EQ(BE_Read32(&file[layout.itemOffsets[n] + 4]), saved[n].second.size()) << n;
    }
    // Takes everything behind the last item, so a closing zero byte or other extra bytes after the
    // version text would make the comparison fail.
    const std::string trailer(file.begin() + long(layout.trailer), file.end());
    EXPECT_EQ(trailer, "$VER: Trevane_Prefs 3.3.123 (2.4.2002)");
}

TEST_F(PrefsFileTest, TheDataBytesAreScrambledWithTheSeedOfTheHeader)
{
    save_sample();
    const Bytes file = read_bytes(path);
    const Layout layout = parse_layout(file);
    PrefsScrambler scrambler;
    // The scrambler is seeded once for the whole file. Its key stream runs on from one item's data
    // into the next and skips the identifiers and lengths, so the items must be visited in file
    // order.
    PrefsScrambler_Seed(&scrambler, BE_Read32(&file[8]));
    size_t plainEqual = 0, total = 0;
    const PrefsItem *item = Prefs_FirstItem();
    for (size_t n = 0; n < layout.count; n++, item = Prefs_NextItem(item)) {
        const size_t data = layout.itemOffsets[n] + 8;
        for (ULONG k = 0; k < item->pi_Length; k++, total++) {
            // Each data byte uses up one step of the scrambler, of which the low byte is the key.
            // Exclusive-or undoes itself, so the same step turns the stored byte back into the
            // plain one.
            const UBYTE key = UBYTE(PrefsScrambler_Next(&scrambler));
            ASSERT_EQ(UBYTE(file[data + k] ^ key), item->pi_Data[k]) << "item " << n << " byte " << k;
            plainEqual += file[data + k] == item->pi_Data[k];
        }
    }
    // With evenly spread keys about one byte in 256 is left unchanged by chance. The limit of an
    // eighth is far above that and still fails for data stored plain.
    EXPECT_LT(plainEqual, total / 8);  // the stored bytes are not the plain ones
}

TEST_F(PrefsFileTest, TwoSavesUseDifferentSeedsAndBothReadBackTheSame)
{
    const Snapshot saved = save_sample();
    const Bytes first = read_bytes(path);
    ASSERT_EQ(Prefs_WriteFile(path.c_str()), 0);
    const Bytes second = read_bytes(path);
    ASSERT_EQ(first.size(), second.size());
    // The seed is at offset 8. The settings did not change between the saves, so the new seed and
    // the data scrambled with it make the files differ while their sizes agree.
    EXPECT_NE(BE_Read32(&first[8]), BE_Read32(&second[8]));
    EXPECT_NE(first, second);
    // The file that was in place before the second save has become the backup, byte for byte.
    EXPECT_EQ(read_bytes(path + ".bak"), first);
    for (const std::string &file : {path + ".bak", path}) {
        // Emptied before each file, so neither read can pass on items left by the one before.
        Prefs_RemoveRange(0, 0xFFFFFFFF);
        ASSERT_EQ(Prefs_ReadFile(file.c_str()), PREFS_READ_OK) << file;
        EXPECT_EQ(snapshot(), saved) << file;
    }
}

TEST_F(PrefsFileTest, NothingIsWrittenBeforeAReadWasAttempted)
{
    // The store is full of defaults but no read was attempted. The call reports success and leaves
    // the disk alone, so a result of 0 does not prove that a file exists.
    EXPECT_EQ(Prefs_WriteFile(path.c_str()), 0);
    EXPECT_FALSE(exists(path));
}

TEST_F(PrefsFileTest, SavingToAPathThatDidNotExistCreatesAPrivateFileAndNoBak)
{
    save_sample();
    EXPECT_TRUE(exists(path));
    EXPECT_FALSE(exists(path + ".bak"));
    EXPECT_FALSE(exists(path + ".new"));
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits. What is left must be read and write for the owner and
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PrefsFileTest, AFirstSaveAfterAMissingFileLeavesAnOldBakAlone)
{
    // The backup stands here without a settings file beside it. The save has no previous file to
    // keep, so it must not touch this one.
    write_bytes(path + ".bak", Bytes{'o', 'l', 'd'});
    save_sample();
    EXPECT_EQ(read_bytes(path + ".bak"), (Bytes{'o', 'l', 'd'}));
}

TEST_F(PrefsFileTest, AFileWrittenFromTheLayoutByHandIsReadAndUpgraded)
{
    ASSERT_EQ(Prefs_ReadFile(TREVANE_FIXTURES "/prefs/older.prefs"), PREFS_READ_OK);
    EXPECT_STREQ(Prefs_GetString(PREF_NET_REALNAME, ""), "Hand Written");
    EXPECT_EQ(Prefs_GetInt(PREF_NET_MAXCONNECTIONS, 0), 12);
    EXPECT_EQ(Prefs_GetItem(PREF_PROXY_NOPROXY)->pi_Length, 0u);
    EXPECT_EQ(Prefs_GetItem(PREF_PROXY_AUTOURL)->pi_Length, 1024u);
    EXPECT_EQ(std::string(Prefs_GetString(PREF_PROXY_AUTOURL, "")).substr(0, 21), "http://proxy.example/");
    // Compares 27 characters and the closing zero, 28 bytes in all, as raw data.
    EXPECT_EQ(std::memcmp(Prefs_GetData(PREF_COLOUR_TEXT), "r11111111,22222222,33333333\0", 28), 0);

    // Font classes built from the sizes, in the older order 2, 1, 0, 3...
    EXPECT_EQ(Prefs_GetInt(PREF_FONT_FACECOUNT, 0), 3);
    EXPECT_STREQ(Prefs_GetString(PrefId_FontClassName(0), ""), "(Default)");
    EXPECT_STREQ(Prefs_GetString(PrefId_FontClassName(2), ""), "(Template)");
    // Sizes are counted from 1 and this array from 0, hence s - 1 below. The older entries 2, 1
    // and 0 become sizes 1, 2 and 3; the later ones keep their order.
    const char *want[7] = {"size2/12", "size1/11", "size0/10", "size3/13", "size4/14", "size5/15", "size6/16"};
    for (ULONG s = 1; s <= 7; s++) {
        EXPECT_STREQ(Prefs_GetString(PrefId_FontClassSize(0, s), ""), want[s - 1]) << s;
        EXPECT_STREQ(Prefs_GetString(PrefId_FontClassSize(2, s), ""), want[s - 1]) << s;
        // Class 1 has a single older font, which is repeated for each of its seven sizes.
        EXPECT_STREQ(Prefs_GetString(PrefId_FontClassSize(1, s), ""), "fixed/11") << s;
    }

    // Toolbar buttons of the file (no count stored: the labels are counted).
    EXPECT_EQ(Prefs_GetInt(PREF_BUTTON_ACTION + 0, 0), 11);
    EXPECT_STREQ(Prefs_GetString(PREF_BUTTON_COMMAND + 0, ""), "LoadURL URL=search:");
    EXPECT_EQ(Prefs_GetInt(PREF_BUTTON_ACTION + 1, 0), 16);
    EXPECT_EQ(Prefs_GetInt(PREF_BUTTON_ACTION + 2, 0), 15);
    EXPECT_STREQ(Prefs_GetString(PREF_BUTTON_COMMAND + 2, ""), "s.js");

    // Command names, also after a separator and written in lower case.
    EXPECT_STREQ(Prefs_GetString(PREF_PAGEMENU_COMMAND + 0, ""), "LoadURL");
    EXPECT_STREQ(Prefs_GetString(PREF_PAGEMENU_COMMAND + 2, ""), "LoadURL NEW");

    // Cached copies follow the file.
    Prefs_CacheGlobals();
    // The setting is in kilobytes and the cached copy in bytes: 2048 * 1024 = 2097152.
    EXPECT_EQ(Prefs_Globals.memCacheBytes.load(), 2048 * 1024);
    EXPECT_EQ(Prefs_Globals.maxConnections.load(), 12);
    std::string language;
    Prefs_CopyAcceptLanguage(language);
    EXPECT_EQ(language, "de, en;q=0.5");
}

TEST_F(PrefsFileTest, AFileOfThisVersionKeepsItsFontClasses)
{
    save_sample();
    // A font upgrade would rebuild the class sizes from the older entries such as this one. The
    // faces checked below show that none took place for a file of this version.
    Prefs_SetString(PREF_FONT_LEGACYSIZE, "stale/9");  // as if left from long ago
    ASSERT_EQ(Prefs_WriteFile(path.c_str()), 0);
    ASSERT_EQ(Prefs_ReadFile(path.c_str()), PREFS_READ_OK);
    EXPECT_STREQ(Prefs_GetString(PrefId_FontClassSize(0, 1), ""), "helvetica/9");
    EXPECT_STREQ(Prefs_GetString(PrefId_FontClassSize(2, 1), ""), "ttftemplate/11");
}

// Damaged files: each is reported, the items before the damage are taken,
// nothing from the damage on is, and the store stays whole.
TEST_F(PrefsFileTest, DamagedFilesAreReportedAndNothingFromTheDamageOnIsStored)
{
    // A small file of four items, then the damage is made in a copy.
    Prefs_RemoveRange(0, 0xFFFFFFFF);
    // The failed read allows the save below and adds nothing to the emptied store, so the file
    // gets exactly the four items set next.
    ASSERT_EQ(Prefs_ReadFile(path.c_str()), PREFS_READ_CANNOT_OPEN);
    Prefs_SetString(1, "first");
    Prefs_SetString(2, "second");
    Prefs_SetString(3, "third");
    Prefs_SetInt(4, 4);
    ASSERT_EQ(Prefs_WriteFile(path.c_str()), 0);
    const Bytes good = read_bytes(path);
    // With their closing zeros the data are 6, 7, 6 and 4 bytes long, so the items begin at 12,
    // 26, 41 and 55, the trailer at 67, and the file ends at 105.
    const Layout layout = parse_layout(good);
    ASSERT_EQ(layout.count, 4u);

    struct Case {
        const char *what;
        Bytes file;
        LONG want;
        // Identifiers whose values must come from the damaged file; the others of 1 to 4 must be
        // as they were before the read.
        std::vector<ULONG> taken;
    };
    // Alters the length field alone and leaves the data as it is. A length of 1025 is over the
    // limit for an item; 1000 is within it but reaches beyond the file's 105 bytes.
    auto with_length = [&](size_t item, ULONG length) {
        Bytes file = good;
        BE_Write32(&file[layout.itemOffsets[item] + 4], length);
        return file;
    };
    // Alters the count alone. With 5 the version text stands where a fifth item should be, and its
    // second four characters make a huge length; with 3 the fourth item stands where the trailer
    // should be.
    auto with_count = [&](ULONG count) {
        Bytes file = good;
        BE_Write32(&file[4], count);
        return file;
    };
    // Keeps the first bytes up to the given size. The third item begins at 41, so a cut at 51
    // leaves its header and two data bytes, and a cut at 46 leaves its identifier and one byte of
    // its length.
    auto cut_at = [&](size_t size) { return Bytes(good.begin(), good.begin() + long(size)); };
    const Case cases[] = {
        {"zero length", {}, PREFS_READ_DAMAGED, {}},
        {"only the magic", cut_at(4), PREFS_READ_DAMAGED, {}},
        {"wrong magic", Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, PREFS_READ_NOT_PREFS, {}},
        {"cut in the third item's data", cut_at(layout.itemOffsets[2] + 10), PREFS_READ_DAMAGED, {1, 2}},
        {"cut in the third item's header", cut_at(layout.itemOffsets[2] + 5), PREFS_READ_DAMAGED, {1, 2}},
        {"cut before the trailer", cut_at(layout.trailer), PREFS_READ_DAMAGED, {1, 2, 3, 4}},
        {"second length 1025", with_length(1, 1025), PREFS_READ_DAMAGED, {1}},
        {"second length beyond the end", with_length(1, 1000), PREFS_READ_DAMAGED, {1}},
        {"count larger than the items", with_count(5), PREFS_READ_DAMAGED, {1, 2, 3, 4}},
        {"count smaller than the items", with_count(3), PREFS_READ_DAMAGED, {1, 2, 3}},
        {"the whole file", good, PREFS_READ_OK, {1, 2, 3, 4}},
    };
    const std::string damaged = dir + "/damaged.prefs";
    for (const Case &c : cases) {
        Prefs_RemoveRange(0, 0xFFFFFFFF);
        // Item 1 has a value before the read, so a replaced item can be told from one left alone.
        // Item 99 is in none of the files and must survive each read.
        Prefs_SetString(1, "kept");
        Prefs_SetString(99, "untouched");
        write_bytes(damaged, c.file);
        EXPECT_EQ(Prefs_ReadFile(damaged.c_str()), c.want) << c.what;
        for (ULONG id = 1; id <= 4; id++) {
            const bool taken = std::find(c.taken.begin(), c.taken.end(), id) != c.taken.end();
            const PrefsItem *item = Prefs_GetItem(id);
            // Item 1 exists in either case, so its presence proves nothing; its old text shows
            // that the file did not replace it.
            if (id == 1 && !taken) {
                EXPECT_STREQ(Prefs_GetString(1, ""), "kept") << c.what;
                continue;
            }
            EXPECT_EQ(item != nullptr, taken) << c.what << ", id " << id;
        }
        if (std::find(c.taken.begin(), c.taken.end(), 1u) != c.taken.end()) {
            EXPECT_STREQ(Prefs_GetString(1, ""), "first") << c.what;
        }
        EXPECT_STREQ(Prefs_GetString(99, ""), "untouched") << c.what;
    }
}

TEST_F(PrefsFileTest, LoadReportsADamagedFileAndStillPreparesTheCacheDrawer)
{
    // A lambda without captures can be stored as a plain function pointer, and it reaches these
    // counters because they are static. They are set to zero below for when the test is repeated
    // in one process.
    static int reports = 0;
    static int proxyReads = 0;
    reports = proxyReads = 0;
    // The braces set the hooks that are not assigned below to null.
    PrefsHooks hooks = {};
    hooks.reportDamagedFile = [](CONST_STRPTR) { reports++; };
    hooks.readProxySettings = [] { proxyReads++; };
    Prefs_SetHooks(&hooks);
    Prefs_SetString(PREF_CACHE_DIR, (dir + "/Cache").c_str());
    Prefs_CacheGlobals();

    // A missing file gives -1 just as a damaged one does, but it is not reported. The proxy
    // settings are read and the cache directory is made all the same.
    EXPECT_EQ(Prefs_Load((dir + "/missing.prefs").c_str()), -1);
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(proxyReads, 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/Cache"));

    // Six bytes end inside the 12-byte header, so the file counts as damaged.
    write_bytes(dir + "/short.prefs", Bytes{0x54, 0x52, 0xB2, 0x00, 0, 0});
    EXPECT_EQ(Prefs_Load((dir + "/short.prefs").c_str()), -1);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(proxyReads, 2);
}

// A damaged file is kept aside whole and told once; saving afterwards
// neither replaces it nor pushes the last good ".bak" out.
TEST_F(PrefsFileTest, ADamagedFileIsKeptAsideAndTheBackupSurvivesTheNextSave)
{
    save_sample();
    const Bytes good = read_bytes(path);
    // Setting the name again moves it to the tail of the store, so it is written at the end of the
    // file, in the half that is cut off below.
    Prefs_SetString(PREF_NET_REALNAME, "second save");
    ASSERT_EQ(Prefs_WriteFile(path.c_str()), 0);
    ASSERT_EQ(read_bytes(path + ".bak"), good);
    Bytes damaged = read_bytes(path);
    damaged.resize(damaged.size() / 2);
    write_bytes(path, damaged);

    // Stands for the next start of the program. No hooks are set in this test, so the damage is
    // expected as one line on stderr and one entry in the error log.
    fresh_store();
    ErrorLog_Clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Prefs_Load(path.c_str()), -1);
    std::string err = testing::internal::GetCapturedStderr();
    // The damaged file was moved aside under a new name, which leaves this one free. The next save
    // therefore finds no previous file to back up and the good backup stays.
    EXPECT_FALSE(exists(path));
    EXPECT_EQ(read_bytes(path + ".damaged"), damaged);
    EXPECT_EQ(ErrorLog_Count(), 1u);
    EXPECT_EQ(err, path + " is damaged: only the settings before the damage were applied; it was kept as " + path +
                       ".damaged\n");
    // Nothing after the damage was applied: the late changes are not there.
    EXPECT_STRNE(Prefs_GetString(PREF_NET_REALNAME, ""), "second save");

    ASSERT_EQ(Prefs_WriteFile(path.c_str()), 0);
    EXPECT_EQ(read_bytes(path + ".bak"), good);
    EXPECT_EQ(read_bytes(path + ".damaged"), damaged);
    fresh_store();
    EXPECT_EQ(Prefs_Load(path.c_str()), 0);
    // Loading the repaired file adds no entry; the one counted is still the report of the damage.
    EXPECT_EQ(ErrorLog_Count(), 1u);
    ErrorLog_Clear();
}

// A write that fails at any point leaves the previous file readable under
// its own name and removes the unfinished one.
TEST_F(PrefsFileTest, AWriteThatFailsAnywhereKeepsThePreviousFile)
{
    const Snapshot saved = save_sample();
    const Bytes previous = read_bytes(path);
    struct Stage {
        PrefsWriteStage stage;
        ULONG index;
    };
    // Static because the hook is a plain function pointer and its lambda can capture nothing.
    static Stage failAt;
    // The first item, one further on, and the point after the items. The store must hold more than
    // 40 items, or the second write would not fail and the test would.
    const Stage stages[] = {
        {PREFS_WRITE_ITEM, 0}, {PREFS_WRITE_ITEM, 40}, {PREFS_WRITE_COMPLETE, 0},
    };
    Prefs_SetString(PREF_NET_REALNAME, "changed");
    for (const Stage &stage : stages) {
        failAt = stage;
        // Returning FALSE makes the write fail at that point; TRUE lets it go on.
        Prefs_SetWriteFaultHook([](PrefsWriteStage s, ULONG index) -> BOOL {
            return !(s == failAt.stage && index == failAt.index);
        });
        EXPECT_EQ(Prefs_WriteFile(path.c_str()), -1) << stage.stage << "/" << stage.index;
        EXPECT_EQ(read_bytes(path), previous) << stage.stage << "/" << stage.index;
        EXPECT_FALSE(exists(path + ".new")) << stage.stage << "/" << stage.index;
    }
    Prefs_SetWriteFaultHook(nullptr);
    // The store still has the changed name. It is emptied so that the comparison shows what the
    // file kept, which is the state before the change.
    Prefs_RemoveRange(0, 0xFFFFFFFF);
    ASSERT_EQ(Prefs_ReadFile(path.c_str()), PREFS_READ_OK);
    EXPECT_EQ(snapshot(), saved);
}

// A writer killed outright at each point: the previous settings survive
// under the file's name (the new file takes it in one step).
TEST_F(PrefsFileTest, AWriterKilledBetweenWritesNeverLeavesHalfAFileInPlace)
{
    const Snapshot saved = save_sample();
    const Bytes previous = read_bytes(path);
    Prefs_SetString(PREF_NET_REALNAME, "changed");
    static PrefsWriteStage killAt;
    static ULONG killIndex;
    // Item 100 has to exist: with fewer items the child would finish its save and the check for
    // SIGKILL below would fail.
    const std::pair<PrefsWriteStage, ULONG> stages[] = {
        {PREFS_WRITE_ITEM, 0}, {PREFS_WRITE_ITEM, 100}, {PREFS_WRITE_COMPLETE, 0},
    };
    for (const auto &[stage, index] : stages) {
        // The save at the end of each round replaced the file and left a backup, so both are put
        // back for the next round.
        std::filesystem::remove(path + ".bak");
        write_bytes(path, previous);
        killAt = stage;
        killIndex = index;
        // The child works on its own copy of the store, and the hook it sets does not reach the
        // parent. The directory is shared, so the parent sees the files as the killed writer left
        // them.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Prefs_SetWriteFaultHook([](PrefsWriteStage s, ULONG i) -> BOOL {
                // SIGKILL cannot be caught, so no cleanup runs in the child and an unfinished file
                // may stay behind.
                if (s == killAt && i == killIndex)
                    raise(SIGKILL);
                return TRUE;
            });
            Prefs_WriteFile(path.c_str());
            // Leaves at once. Returning from the test would run TearDown in the child and remove
            // the directory the parent still needs.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Death by this signal proves that the writer reached the chosen point; a child that ran
        // to _exit(0) would fail here.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << stage << "/" << index;
        EXPECT_EQ(read_bytes(path), previous) << stage << "/" << index;

        // The next save puts everything right.
        ASSERT_EQ(Prefs_WriteFile(path.c_str()), 0);
        EXPECT_FALSE(exists(path + ".new"));
        // The parent's store holds the changed name, so the file is compared with this state and
        // not with the one first saved.
        Snapshot now = snapshot();
        Prefs_RemoveRange(0, 0xFFFFFFFF);
        ASSERT_EQ(Prefs_ReadFile(path.c_str()), PREFS_READ_OK);
        EXPECT_EQ(snapshot(), now);
    }
    (void)saved;
}
