// The cached copies of settings and the cache drawer.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/Prefs.h"
#include "core/PrefsGlobals.h"

namespace {

// Checks the copies of settings that Prefs_CacheGlobals takes from the store, and the cache
// directory made from them. The tests change the store, refresh the copies, and then read them
// from Prefs_Globals or through cached_dir. The copies outlast the store, so TearDown refreshes
// them after Prefs_Cleanup; in the other order the values of one test would reach the next.
class PrefsGlobals : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/prefs_globals_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_NE(Prefs_Init(), nullptr);
    }
    void TearDown() override
    {
        Prefs_Cleanup();
        Prefs_CacheGlobals();  // back to the values of an empty store
        std::filesystem::remove_all(dir);
    }
    std::string dir;
};

std::string cached_dir()
{
    std::string out;
    Prefs_CopyCacheDir(out);
    return out;
}

} // namespace

TEST_F(PrefsGlobals, AnEmptyStoreGivesTheAbsentValues)
{
    Prefs_CacheGlobals();
    const PrefsCachedGlobals &g = Prefs_Globals;
    EXPECT_EQ(g.maxConnections.load(), 8);
    EXPECT_EQ(g.fontFace.load(), 0);
    EXPECT_EQ(g.flickerFree.load(), 1);
    EXPECT_EQ(g.cacheImages.load(), 1);
    EXPECT_EQ(g.jsEnable.load(), 1);
    EXPECT_EQ(g.diskCacheSize.load(), 8192);
    EXPECT_EQ(g.downloadTimeout.load(), 900);
    EXPECT_EQ(g.downloadRetries.load(), 3);
    EXPECT_EQ(g.memCacheBytes.load(), 0);
    EXPECT_EQ(cached_dir(), "PROGDIR:Cache/");
    std::string language;
    Prefs_CopyAcceptLanguage(language);
    EXPECT_EQ(language, "en, *");
}

TEST_F(PrefsGlobals, TheMemoryCacheSizeIsKeptInBytesWithoutOverflow)
{
    // 4 * 1024 * 1024 kilobytes are 4294967296 bytes, which is 2 to the power of 32. Multiplied in
    // 32 bits that would come out as 0, so the copy has to be a 64-bit one.
    Prefs_SetInt(PREF_CACHE_MEMSIZE, 4 * 1024 * 1024);  // 4 GB in KB
    Prefs_CacheGlobals();
    EXPECT_EQ(Prefs_Globals.memCacheBytes.load(), int64_t(4) * 1024 * 1024 * 1024);
}

TEST_F(PrefsGlobals, TheCacheDrawerIsMadeAndItsPathEndsInASlash)
{
    struct Case {
        std::string path;
        LONG diskSize;
        std::string wantPath;
        std::string wantDrawer;  // empty: none is made
    };
    // A slash is added where one is lacking, but not to an empty path, to one ending in a colon,
    // or when the disk size is 0. In those three cases no directory is expected. The last case
    // repeats the first to show that an existing directory does no harm.
    const Case cases[] = {
        {dir + "/Cache", 8192, dir + "/Cache/", dir + "/Cache"},
        {dir + "/Slash/", 8192, dir + "/Slash/", dir + "/Slash"},
        {dir + "/NoDisk", 0, dir + "/NoDisk", ""},
        {"", 8192, "", ""},
        {"NOSUCHVOLUME:", 8192, "NOSUCHVOLUME:", ""},
        {dir + "/Cache", 8192, dir + "/Cache/", dir + "/Cache"},  // already there
    };
    for (const Case &c : cases) {
        Prefs_SetString(PREF_CACHE_DIR, c.path.c_str());
        Prefs_SetInt(PREF_CACHE_DISKSIZE, c.diskSize);
        Prefs_CacheGlobals();
        Prefs_CreateCacheDir();
        EXPECT_EQ(cached_dir(), c.wantPath) << c.path;
        if (!c.wantDrawer.empty()) {
            EXPECT_TRUE(std::filesystem::is_directory(c.wantDrawer)) << c.path;
            auto perms = std::filesystem::status(c.wantDrawer).permissions();
            // The owner may do everything and others nothing, which is mode 0700.
            EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all) << c.path;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/NoDisk"));
}

TEST_F(PrefsGlobals, CachePathsAreJoinedOrRefusedWhenTheyDoNotFit)
{
    Prefs_SetString(PREF_CACHE_DIR, "PROGDIR:Cache/");
    Prefs_CacheGlobals();
    char buffer[256];
    ASSERT_TRUE(CacheDir_MakePath("Global.1", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "PROGDIR:Cache/Global.1");
    char small[16];
    std::strcpy(small, "unchanged");
    // The joined path has 22 characters and needs 23 bytes with its zero, more than the 16 given.
    // It is refused outright and the buffer keeps its old text; a shortened path would name
    // another file.
    EXPECT_FALSE(CacheDir_MakePath("Global.1", small, sizeof small));
    EXPECT_STREQ(small, "unchanged");
}
