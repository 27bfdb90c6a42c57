// Window boxes remembered by identifier: the file under ENVARC:MUI is the
// user's own, written private whatever the umask and whatever mode an
// earlier file had, and replaced whole.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/Path.h"
#include "platform/mui/WindowGeometry.h"

namespace {

TEST(WindowGeometry, TheFileIsPrivateAndReplacedWhole)
{
    char pattern[] = "/tmp/window_geometry_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string drawer = pattern;
    std::string previous;
    (void)Dos_GetAssign("ENVARC", previous);
    ASSERT_TRUE(Dos_SetAssign("ENVARC", drawer.c_str()));
    mode_t oldMask = umask(022);

    // A file of an earlier version, readable by everyone.
    std::filesystem::create_directories(drawer + "/MUI");
    std::string file = drawer + "/MUI/TREVANE.windows";
    std::ofstream(file) << "00000001 1 2 3 4\n";
    chmod(file.c_str(), 0644);

    MUI_WindowBox box{10, 20, 300, 200};
    ASSERT_TRUE(MUI_SaveWindowBox("TREVANE", 0x434F4F4B, &box));
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists(file + ".new"));
    MUI_WindowBox back{};
    ASSERT_TRUE(MUI_LoadWindowBox("TREVANE", 0x434F4F4B, &back));
    EXPECT_EQ(back.width, 300);
    ASSERT_TRUE(MUI_LoadWindowBox("TREVANE", 1, &back));
    EXPECT_EQ(back.height, 4);

    umask(oldMask);
    Dos_SetAssign("ENVARC", previous.c_str());
    std::filesystem::remove_all(drawer);
}

}  // namespace
