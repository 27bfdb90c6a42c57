// The kept face choices: used while the face file and fontconfig's setup
// are unchanged, looked up anew otherwise; a damaged file is only a miss.

#include "platform/graphics/FontFaceCache.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Gives each test a scratch directory with a stand-alone face file, and points the cache at a file
// in it through TREVANE_FONT_CACHE. Calling use() with another name in mid-test makes the cache
// load again.
class FontFaceCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's
        // directories.
        dir_ = fs::temp_directory_path() / ("fontfacecache_test." + std::to_string(getpid()));
        fs::create_directories(dir_);
        face_ = (dir_ / "Face.ttf").string();
        std::ofstream(face_) << "a face";
        // The "cache" directory is deliberately not created here, as storing a choice has to make
        // it.
        file_ = (dir_ / "cache" / "font-faces").string();
        use(file_);
    }
    void TearDown() override
    {
        unsetenv("TREVANE_FONT_CACHE");
        fs::remove_all(dir_);
    }
    static void use(const fs::path &file) { setenv("TREVANE_FONT_CACHE", file.c_str(), 1); }
    // Index, family and bold differ from the values a miss would leave in a fresh FaceChoice;
    // italic is left at its default.
    FaceChoice choice() const
    {
        FaceChoice c;
        c.file = face_;
        c.index = 2;
        c.family = "Test Serif";
        c.bold = true;
        return c;
    }

    fs::path dir_;
    std::string face_, file_;
};

TEST_F(FontFaceCacheTest, AStoredChoiceIsFoundAgainFromTheFile)
{
    FaceChoice out;
    EXPECT_FALSE(FontFaceCache_Find(FamilyKind::Serif, true, false, out));
    FontFaceCache_Store(FamilyKind::Serif, true, false, choice());
    ASSERT_TRUE(fs::exists(file_)) << "its drawer made";
    // Read back through another file name and back again: loaded from disk.
    use(dir_ / "other");
    // Nothing was stored under this name, so a hit would mean that choices loaded from the first
    // file had been carried over.
    EXPECT_FALSE(FontFaceCache_Find(FamilyKind::Serif, true, false, out));
    use(file_);
    ASSERT_TRUE(FontFaceCache_Find(FamilyKind::Serif, true, false, out));
    EXPECT_EQ(out.file, face_);
    EXPECT_EQ(out.index, 2);
    EXPECT_EQ(out.family, "Test Serif");
    EXPECT_TRUE(out.bold);
    EXPECT_FALSE(out.italic);
    EXPECT_FALSE(FontFaceCache_Find(FamilyKind::Serif, false, false, out)) << "another style";
    EXPECT_FALSE(FontFaceCache_Find(FamilyKind::Mono, true, false, out)) << "another kind";
}

TEST_F(FontFaceCacheTest, AChangedOrMissingFaceFileIsAMiss)
{
    FontFaceCache_Store(FamilyKind::Sans, false, true, choice());
    FaceChoice out;
    ASSERT_TRUE(FontFaceCache_Find(FamilyKind::Sans, false, true, out));
    // Appending takes the file from 6 to 12 bytes, a change that shows even if the modification
    // time is too coarse to differ. No other cache file is selected in between, so the face must
    // be checked at lookup and not just at loading.
    std::ofstream(face_, std::ios::app) << " grown";
    EXPECT_FALSE(FontFaceCache_Find(FamilyKind::Sans, false, true, out));
    // Storing again replaces the outdated entry with one for the grown file.
    FontFaceCache_Store(FamilyKind::Sans, false, true, choice());
    EXPECT_TRUE(FontFaceCache_Find(FamilyKind::Sans, false, true, out));
    fs::remove(face_);
    EXPECT_FALSE(FontFaceCache_Find(FamilyKind::Sans, false, true, out));
}

TEST_F(FontFaceCacheTest, AFileOfAnotherSetupOrDamagedIsIgnored)
{
    FontFaceCache_Store(FamilyKind::Serif, true, false, choice());
    std::string written;
    {
        // The inner block closes the stream before the loop below rewrites the same file.
        std::ifstream in(file_);
        written.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Row {
        const char *name;
        std::string text;
    } rows[] = {
        {"another setup", "other|stamp\n" + written.substr(written.find('\n') + 1)},
        {"cut short", written.substr(0, written.size() / 2)},
        {"bad kind", written.substr(0, written.find('\n') + 1) + "910\t" + face_ + "\t0\tX\t0\t0\t-\n"},
        {"empty", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::ofstream(file_, std::ios::trunc) << row.text;
        FaceChoice out;
        use(dir_ / "elsewhere");  // forget what was loaded
        (void)FontFaceCache_Find(FamilyKind::Serif, true, false, out);
        use(file_);
        EXPECT_FALSE(FontFaceCache_Find(FamilyKind::Serif, true, false, out));
    }
}

TEST_F(FontFaceCacheTest, NoFileNamedKeepsNothing)
{
    setenv("TREVANE_FONT_CACHE", "", 1);
    FontFaceCache_Store(FamilyKind::Serif, true, false, choice());
    FaceChoice out;
    // The lookup follows the store in the same process, so a miss shows that the choice was not
    // kept in memory either.
    EXPECT_FALSE(FontFaceCache_Find(FamilyKind::Serif, true, false, out));
}

}  // namespace
