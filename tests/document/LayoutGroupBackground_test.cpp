// Background pictures of layout groups, decoded by the real plug-in: a
// small tile enlarged by repetition and laid from the group's top left, the
// colour under a transparent tile, a tile that covers the group in place
// of the colour, what a child gets painted under it, the switch that turns
// backgrounds off, and children with a background of their own cut out of
// the fill.
#include <gtest/gtest.h>

#include "ImageElement.h"
#include "core/Prefs.h"
#include "include/PrefIds.h"

namespace {

using namespace image_test;

class GroupBackground : public DecodedPage {
protected:
    // Sets the body's background picture and waits (at most ten seconds)
    // for its tile.
    bool Tile(const char *file, LayoutGroupInfo *info)
    {
        const std::string url = fixture_url(file);
        SetAttrs(body_, MA_Layout_BgImage, url.c_str(), TAG_DONE);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            MethodQueue_Dispatch();
            if (LayoutGroup_GetInfo(body_, info) && info->bgTileWidth > 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

TEST_F(GroupBackground, ASmallTileIsEnlargedAndRepeatedFromTheTopLeft)
{
    LayoutGroupInfo info{};
    ASSERT_TRUE(Tile("rgb.png", &info));
    EXPECT_EQ(info.bgTileWidth, 128);
    EXPECT_EQ(info.bgTileHeight, 192) << "4 x 3 doubled to at least 128 each way";
    Show(300, 220);
    // The picture's pixels, read back from its second copy (the group's
    // filler sits at the very corner).
    ULONG tile[3][4];
    for (LONG y = 0; y < 3; ++y)
        for (LONG x = 0; x < 4; ++x)
            tile[y][x] = Pixel(x + 4, y + 3);
    EXPECT_NE(tile[0][0], 0xFFFFFFu) << "the tile covers the colour";
    LONG wrong = 0;
    std::string first;
    for (LONG y = 1; y < 220; y += 7)
        for (LONG x = 1; x < 300; x += 5)
            if (Pixel(x, y) != tile[y % 3][x % 4] && wrong++ == 0)
                first = std::to_string(x) + "," + std::to_string(y);
    EXPECT_EQ(wrong, 0) << "first at " << first;
}

TEST_F(GroupBackground, ATransparentTileShowsTheColourUnderIt)
{
    LayoutGroupInfo info{};
    ASSERT_TRUE(Tile("transparent.gif", &info));
    Show(200, 100);
    bool white = false, other = false;
    for (LONG y = 0; y < 2; ++y)
        for (LONG x = 0; x < 2; ++x)
            (Pixel(x, y) == 0xFFFFFF ? white : other) = true;
    EXPECT_TRUE(white) << "the colour shows through";
    EXPECT_TRUE(other) << "the tile's own pixels";
    EXPECT_EQ(Pixel(150, 51), Pixel(150 % 2, 51 % 2));
}

TEST_F(GroupBackground, AChildGetsTheTileUnderItAndBackgroundsCanBeOff)
{
    LayoutGroupInfo info{};
    ASSERT_TRUE(Tile("rgb.png", &info));
    Show(200, 100);
    ULONG corner = Pixel(1, 1);
    SetRPAttrs(&rp_, RPTAG_APenColor, 0x123456, TAG_DONE);
    RectFill(&rp_, 0, 0, 20, 20);
    DoMethod(body_, MM_Layout_DrawBackground, SIPTR(0), SIPTR(0), SIPTR(20), SIPTR(20));
    EXPECT_EQ(Pixel(1, 1), corner);
    EXPECT_EQ(Pixel(5, 4), Pixel(1, 1)) << "the pattern from the group's corner";
    ASSERT_TRUE(Prefs_SetInt(PREF_GENERAL_NOBACKGROUNDS, 1));
    SetAttrs(body_, MA_Layout_BgImage, fixture_url("rgb.png").c_str(), TAG_DONE);
    MethodQueue_Dispatch();
    ASSERT_TRUE(LayoutGroup_GetInfo(body_, &info));
    EXPECT_EQ(info.bgTileWidth, 0);
    IPTR decode = 1;
    GetAttr(MA_Layout_BgImage, body_, &decode);
    EXPECT_EQ(decode, 0u) << "nothing is loaded";
    ASSERT_TRUE(Prefs_SetInt(PREF_GENERAL_NOBACKGROUNDS, 0));
    Show(200, 100);
    EXPECT_EQ(Pixel(1, 1), 0xFFFFFFu);
}

TEST_F(GroupBackground, ChildrenWithTheirOwnBackgroundAreCutOutWhenLarge)
{
    // Finished opaque pictures cover their boxes.
    Object *big = Image(MA_Element_WidthText, "100", MA_Element_HeightText, "80");
    Object *small = Image(MA_Element_WidthText, "40", MA_Element_HeightText, "40");
    Picture bigPicture(100, 80, {0x00FF00}), smallPicture(40, 40, {0x0000FF});
    bigPicture.Header(big);
    smallPicture.Header(small);
    DoMethod(big, MM_ImageDecoder_Done);
    DoMethod(small, MM_ImageDecoder_Done);
    ASSERT_TRUE(Layout_GetBox(big)->flags & LAYOUT_FLAG_OWNBACKGROUND);
    Show(300, 200);
    // The body's background alone: the large picture keeps what was
    // there, the small one is painted over.
    SetRPAttrs(&rp_, RPTAG_APenColor, 0x123456, TAG_DONE);
    RectFill(&rp_, 0, 0, 299, 199);
    MUIP_Backfill fill{MUIM_Backfill, 0, 0, 299, 199, 0, 0};
    DoMethodA(body_, reinterpret_cast<Msg>(&fill));
    EXPECT_EQ(Pixel(_left(big) + 50, _top(big) + 40), 0x123456u);
    EXPECT_EQ(Pixel(_left(small) + 20, _top(small) + 20), 0xFFFFFFu);
    EXPECT_EQ(Pixel(299, 199), 0xFFFFFFu);
}

}  // namespace
