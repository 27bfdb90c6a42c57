// The tear-off layout store: where its file lies for a settings file, the
// file written and read back, the ENV: copy used when the settings drawer
// has none, and damaged or missing files.

#include "ui/TearOffStore.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "WindowPartsFixture.h"
#include "platform/dos/Path.h"
#include "platform/mui/DataspaceClass.h"

namespace {

namespace fs = std::filesystem;
using namespace winparts_test;

// Binary mode keeps every byte as it lies on disk. A file that can't be opened gives an empty
// string, which the size check in the caller then catches.
std::string read_all(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test gets a temporary directory that plays the settings drawer, with ENV: pointed at a
// subdirectory of it, so no real settings are read or written.
struct TearOffStoreTest : Offscreen {
    std::string dir, oldEnv;
    bool hadEnv = false;
    void SetUp() override
    {
        Offscreen::SetUp();
        char pattern[] = "/tmp/tearoff_test.XXXXXX";
        // mkdtemp writes the final name into the array it is given, so the pattern has to be
        // writable and is copied to dir only afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // The old target has to be fetched before ENV: is reassigned below. hadEnv records whether
        // there was one, so TearDown can pass null if not.
        hadEnv = Dos_GetAssign("ENV", oldEnv);
        fs::create_directories(dir + "/env/MUI");
        ASSERT_TRUE(Dos_SetAssign("ENV", (dir + "/env").c_str()));
    }
    void TearDown() override
    {
        // The store is global and would carry its blocks into the next test if it were not
        // disposed of here.
        TearOffStore_Dispose();
        (void)Dos_SetAssign("ENV", hadEnv ? oldEnv.c_str() : nullptr);
        fs::remove_all(dir);
        Offscreen::TearDown();
    }
    std::string settings() { return dir + "/Trevane.prefs"; }
    // Builds the string from pointer and size, so zero bytes inside a block survive. A missing
    // block gives "(none)", which keeps it apart from an empty one.
    std::string block(ULONG id)
    {
        auto data = reinterpret_cast<const char *>(DoMethod(TearOffStore_Get(), MUIM_Dataspace_Find, id));
        const LONG size = MUI_DataspaceSize(TearOffStore_Get(), id);
        return data && size >= 0 ? std::string(data, size_t(size)) : "(none)";
    }
    void add(ULONG id, const std::string &bytes)
    {
        DoMethod(TearOffStore_Get(), MUIM_Dataspace_Add, bytes.data(), bytes.size(), id);
    }
};

TEST(TearOffStorePath, TheFileLiesBesideTheSettingsFile)
{
    struct Case {
        const char *settings;
        const char *file;
    };
    // What follows the last slash or colon is replaced by the store's own file name; a bare name
    // stays bare, and null and empty both fall back to PROGDIR:.
    const Case cases[] = {
        {"PROGDIR:Trevane.prefs", "PROGDIR:Trevane.tearoff"},
        {"PROGDIR:Sub/My.prefs", "PROGDIR:Sub/Trevane.tearoff"},
        {"/home/user/settings/x.prefs", "/home/user/settings/Trevane.tearoff"},
        {"x.prefs", "Trevane.tearoff"},
        {nullptr, "PROGDIR:Trevane.tearoff"},
        {"", "PROGDIR:Trevane.tearoff"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TearOffStore_Path(c.settings), c.file) << (c.settings ? c.settings : "NULL");
}

TEST_F(TearOffStoreTest, WrittenAndReadBackWhole)
{
    ASSERT_TRUE(TearOffStore_Create(settings().c_str()));
    EXPECT_EQ(block(0x423101), "(none)");  // no file yet: empty
    // The explicit length 3 is needed because the data begin with a zero byte, where a plain C
    // string would end. Both blocks have an odd length, so record padding is exercised too.
    add(0x423101, std::string("\x00\x01\x02", 3));
    add(0x503101, "odd");
    ASSERT_TRUE(TearOffStore_Save(settings().c_str()));
    const std::string bytes = read_all(dir + "/Trevane.tearoff");
    // An IFF file has a 12-byte FORM header and an 8-byte chunk header, so 20 bytes is the least
    // that can hold one chunk.
    ASSERT_GE(bytes.size(), 20u);
    EXPECT_EQ(bytes.substr(0, 4), "FORM");
    // The FORM size leaves out its own first eight bytes: a file of 60 bytes would store 52.
    EXPECT_EQ(bytes.substr(4, 4), be32(ULONG(bytes.size() - 8)));
    EXPECT_EQ(bytes.substr(8, 8), "PREFTEAR");
    EXPECT_EQ(fs::status(dir + "/Trevane.tearoff").permissions() & fs::perms::others_read, fs::perms::none);

    // Emptied first, so the blocks found afterwards can only have come from the file.
    DoMethod(TearOffStore_Get(), MUIM_Dataspace_Clear);
    EXPECT_NE(TearOffStore_Load(settings().c_str()), 0);
    EXPECT_EQ(block(0x423101), std::string("\x00\x01\x02", 3));
    EXPECT_EQ(block(0x503101), "odd");

    // Saved again, the old file is replaced, not added to.
    DoMethod(TearOffStore_Get(), MUIM_Dataspace_Remove, 0x503101);
    ASSERT_TRUE(TearOffStore_Save(settings().c_str()));
    TearOffStore_Dispose();
    // No load call follows here: creating the store has to read the file by itself.
    ASSERT_TRUE(TearOffStore_Create(settings().c_str()));
    EXPECT_EQ(block(0x423101), std::string("\x00\x01\x02", 3));
    EXPECT_EQ(block(0x503101), "(none)");
}

TEST_F(TearOffStoreTest, TheEnvCopyServesWhenTheSettingsDrawerHasNone)
{
    ASSERT_TRUE(TearOffStore_Create(settings().c_str()));
    add(7, "from env");
    // Only the directory of the given path matters, so this writes Trevane.tearoff into env/MUI
    // and leaves the settings drawer without one.
    ASSERT_TRUE(TearOffStore_Save((dir + "/env/MUI/any.prefs").c_str()));
    DoMethod(TearOffStore_Get(), MUIM_Dataspace_Clear);
    EXPECT_NE(TearOffStore_Load(settings().c_str()), 0);
    EXPECT_EQ(block(7), "from env");

    // With neither file the store is left as it was.
    fs::remove(dir + "/env/MUI/Trevane.tearoff");
    // A return of 0 means no file was found, and the blocks stay. A damaged file, by contrast,
    // empties the store.
    EXPECT_EQ(TearOffStore_Load(settings().c_str()), 0);
    EXPECT_EQ(block(7), "from env");
}

TEST_F(TearOffStoreTest, ADamagedFileLeavesNoHalfLayout)
{
    ASSERT_TRUE(TearOffStore_Create(settings().c_str()));
    add(1, "kept before");
    // A record claiming more bytes than its chunk holds.
    const std::string records = be32(1) + be32(4) + "abcd" + be32(2) + be32(400) + "xy";
    // Record 1 is whole, with its 4 bytes "abcd", while record 2 claims 400 bytes and has 2.
    // Neither the good record nor the block held before may remain.
    ASSERT_TRUE(write_file(dir + "/Trevane.tearoff", form("PREF", chunk("TEAR", records))));
    (void)TearOffStore_Load(settings().c_str());
    EXPECT_EQ(block(1), "(none)");
    EXPECT_EQ(block(2), "(none)");

    ASSERT_TRUE(write_file(dir + "/Trevane.tearoff", "not a file of ours"));
    add(3, "x");
    (void)TearOffStore_Load(settings().c_str());
    EXPECT_EQ(block(3), "(none)");

    // Without a store, saving writes nothing.
    TearOffStore_Dispose();
    // The damaged file has to go first, or the check below would find it and not notice whether
    // the save wrote one.
    fs::remove(dir + "/Trevane.tearoff");
    // Having no store counts as success, because there is nothing to save.
    EXPECT_TRUE(TearOffStore_Save(settings().c_str()));
    EXPECT_FALSE(fs::exists(dir + "/Trevane.tearoff"));
    EXPECT_EQ(TearOffStore_Load(settings().c_str()), 0);
}

}  // namespace
