// List markers: sizes of bullets and numbers, the shapes of every depth as
// pixels (headless), the shared cache, and the parser's markers of nested
// lists.
#include "document/ListMarkerClass.h"
#include "document/RuleClass.h"

#include <gtest/gtest.h>

#include <string>

#include "ElementClasses.h"
#include "PageHost.h"
#include "document/Font.h"
#include "platform/graphics/BitMap.h"
#include "platform/graphics/RastPort.h"
#include "platform/graphics/TextFont.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

using element_test::make;

// Follows list markers from their bullet images to finished pixels. ListMarker_GetBullet supplies
// shared one-bit images. Marker elements are measured with Layout_MinMax, then sized with
// Layout_Place, and for drawing their group is laid out into a Canvas and redrawn so that single
// pixels can be read back. That order has to be kept, since each step uses the sizes of the one
// before. The last test goes in through the HTML parser instead and reads the element dump.
class ListMarker : public ::testing::Test {
protected:
    void SetUp() override
    {
        element_test::make_classes();
        ASSERT_TRUE(ListMarkerClass_Create());
    }
};

// A 120 x 40 true-colour drawing surface for a laid-out group.
struct Canvas {
    Canvas()
    {
        // InitRastPort resets the whole structure, so the bitmap can only be attached afterwards.
        InitRastPort(&rp);
        rp.BitMap = bitmap;
        ri.mri_RastPort = &rp;
        ri.mri_Pens = MUI_DefaultPens();
    }
    ~Canvas() { FreeBitMap(bitmap); }
    // A copy would free the same bitmap twice, and its render info would still point to the
    // RastPort of the original.
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    // Cleared on allocation, so a pixel that is never drawn reads as 0 rather than as leftover
    // memory.
    BitMap *bitmap = AllocBitMap(120, 40, 24, BMF_CLEAR, nullptr);
    RastPort rp{};
    MUI_RenderInfo ri{};
};

// The rows of a bullet as text: '#' set, '.' clear.
std::string picture(const BulletImage *image)
{
    std::string out;
    for (LONG y = 0; y < image->size; ++y) {
        // The leftmost pixel is the highest bit of a byte. For x = 10 this reads byte 1 with the
        // mask 0x80 >> 2 = 0x20. Rows are stepped by bytesPerRow and not by size, because they are
        // padded.
        for (LONG x = 0; x < image->size; ++x)
            out += (image->plane[y * image->bytesPerRow + x / 8] & (0x80 >> (x % 8))) ? '#' : '.';
        out += '\n';
    }
    return out;
}

TEST_F(ListMarker, BulletShapesOfEveryDepth)
{
    struct Case {
        LONG shape;
        const char *rows;
    } cases[] = {
        {0, ".###.\n#####\n#####\n#####\n.###.\n"},  // filled disc
        {1, "#....\n###..\n#####\n####.\n##...\n"},  // filled triangle pointing right
        {2, "#####\n#####\n#####\n#####\n#####\n"},  // filled square
        {3, ".###.\n#...#\n#...#\n#...#\n.###.\n"},  // circle
        {4, "#....\n###..\n#..##\n#.##.\n##...\n"},  // triangle outline
        {5, "#####\n#...#\n#...#\n#...#\n#####\n"},  // square outline
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("shape " + std::to_string(c.shape));
        const BulletImage *image = ListMarker_GetBullet(5, c.shape);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->size, 5);
        // Five pixels would fit into one byte, but a row fills whole 16-bit words, so it takes
        // two.
        EXPECT_EQ(image->bytesPerRow, 2);
        EXPECT_EQ(picture(image), c.rows);
    }
}

TEST_F(ListMarker, BulletsAreCachedBySizeAndShape)
{
    const BulletImage *a = ListMarker_GetBullet(7, 2);
    // Taken after the first request, so the entry is already counted and a second request for it
    // must not raise the number.
    ULONG count = ListMarker_CacheCount();
    EXPECT_EQ(ListMarker_GetBullet(7, 2), a) << "shared";
    EXPECT_EQ(ListMarker_CacheCount(), count);
    // Pointers are compared here: the limit on the shape is applied before the lookup, so 9 and 5
    // share one cache entry. The size is raised in the same way, from 1 to 4.
    EXPECT_EQ(ListMarker_GetBullet(7, 9), ListMarker_GetBullet(7, 5)) << "deeper lists take the last shape";
    EXPECT_EQ(ListMarker_GetBullet(1, 0), ListMarker_GetBullet(4, 0)) << "at least 4 pixels";
    EXPECT_EQ(ListMarker_GetBullet(4, 0)->size, 4);
    // 17 pixels need two 16-bit words, which makes 4 bytes.
    EXPECT_EQ(ListMarker_GetBullet(17, 0)->bytesPerRow, 4) << "rows padded to 16 pixels";
}

TEST_F(ListMarker, SizesOfBulletsAndNumbers)
{
    Object *bullet = make(ListMarkerClass_Get(), MA_ListMarker_LineHeight, 13);
    LayoutBox *box = Layout_MinMax(bullet, 100, 100, 100);
    EXPECT_EQ(box->flowKind, LAYOUT_FLOW_BLOCKSTART);
    EXPECT_EQ(box->vAlign, LAYOUT_VALIGN_MIDDLE);
    // A bullet's box is a square of the line height, and its smallest and largest width are equal,
    // so the 100 pixels on offer don't stretch it.
    EXPECT_EQ(box->minWidth, 13);
    EXPECT_EQ(box->maxWidth, 13);
    EXPECT_EQ(box->minHeight, 13);
    Layout_Place(bullet, 100, 100, 100);
    EXPECT_EQ(box->width, 13);
    EXPECT_EQ(box->height, 13);
    EXPECT_EQ(element_test::get(bullet, MA_Layout_LeftFloatBottom), 0) << "takes no room below its line";
    DisposeObject(bullet);

    // Numbers: the fallback font's characters are 8 pixels wide.
    struct Case {
        // The width is the wider of "888" and the number with its dot, plus 4. "1." needs 16
        // pixels, less than the 24 of "888", so the box gets 28. "888." has four characters and
        // gets 36. The number -1 is shown unsigned as "4294967295.", eleven characters, hence 92.
        LONG number;
        LONG width;
    } cases[] = {{1, 3 * 8 + 4}, {99, 3 * 8 + 4}, {888, 4 * 8 + 4}, {1000, 5 * 8 + 4}, {-1, 11 * 8 + 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        Object *number = make(ListMarkerClass_Get(), MA_ListMarker_Numbered, 1, MA_ListMarker_Number, c.number);
        LayoutBox *b = Layout_MinMax(number, 100, 100, 100);
        EXPECT_EQ(b->minWidth, c.width) << "the box holds the widest of 888 and the number";
        // The height comes from the fallback font too; no line height was given.
        EXPECT_EQ(b->minHeight, 8);
        Layout_Place(number, 100, 100, 100);
        EXPECT_EQ(b->width, c.width);
        ListMarkerInfo info{};
        ASSERT_TRUE(ListMarker_GetInfo(number, &info));
        // The cast repeats the unsigned reading of the number, without which the -1 row would
        // expect "-1.".
        EXPECT_EQ(std::string(info.text), std::to_string(ULONG(c.number)) + ".");
        DisposeObject(number);
    }
}

TEST_F(ListMarker, DrawsTheBulletAndTheNumberInItsColour)
{
    Canvas canvas;
    RastPort &rp = canvas.rp;
    MUI_RenderInfo &ri = canvas.ri;
    Object *group = make(LayoutGroupClass_Get());
    Object *bullet = make(ListMarkerClass_Get(), MA_ListMarker_LineHeight, 13, MA_ListMarker_Color, 0xFF0000,
                          MA_ListMarker_Shape, 2);
    pagehost::Start();
    const WidthTable *widths = nullptr;
    TextFont *font = Font_OpenFaceList("", 2, &widths);
    ASSERT_NE(font, nullptr);
    // 1000 is wider than the "888" a box holds at the least, so this also checks that the box
    // grows with its text.
    Object *number = make(ListMarkerClass_Get(), MA_ListMarker_Numbered, 1, MA_ListMarker_Number, 1000,
                          MA_ListMarker_Color, 0x0000FF, MUIA_Font, font);
    Layout_Group_AddObject(group, bullet);
    Layout_Group_AddObject(group, number);
    Layout_MinMax(group, 120, 40, 120);
    Layout_Place(group, 120, 40, 120);
    ASSERT_TRUE(MUI_LayoutInto(group, &ri, 0, 0, 120, 40));
    MUI_Redraw(group, MADF_DRAWOBJECT);
    // The top byte is masked off, which leaves plain RGB to compare with the colours given above.
    auto pixel = [&](LONG x, LONG y) { return Graphics_ReadRGB(&rp, x, y) & 0xFFFFFF; };
    // A 13-pixel line: a 5 x 5 square at (left + 1, top + 4).
    LONG left = _left(bullet), top = _top(bullet);
    // Two opposite corners of the square must be red. The three checks after them look one pixel
    // past its right, left and top edges, so a shifted or larger square fails.
    EXPECT_EQ(pixel(left + 1, top + 4), 0xFF0000u);
    EXPECT_EQ(pixel(left + 5, top + 8), 0xFF0000u);
    EXPECT_NE(pixel(left + 6, top + 8), 0xFF0000u);
    EXPECT_NE(pixel(left, top + 4), 0xFF0000u);
    EXPECT_NE(pixel(left + 1, top + 3), 0xFF0000u);
    // The number's text lies inside its own box.
    LONG blue = 0;
    // The whole canvas is searched, not just the marker's box, so text that spills out is found.
    // Only pixels with no red and no green count, which keeps the red bullet out.
    for (LONG y = 0; y < 40; ++y)
        for (LONG x = 0; x < 120; ++x)
            if (pixel(x, y) != 0 && (pixel(x, y) & 0xFFFF00) == 0) {  // blue, blended or not
                ++blue;
                EXPECT_GE(x, _left(number));
                EXPECT_LT(x, _left(number) + _width(number));
            }
    // Without this the loop would also pass if no text had been drawn at all.
    EXPECT_GT(blue, 0);
    // The group leaves its layout while the render info still exists; the canvas, declared first,
    // is destroyed last. Disposing of the group then takes both markers with it.
    MUI_Unlayout(group);
    DisposeObject(group);
}

// Around its mark a marker, like a rule, shows the page's colour, not the
// toolkit's grey.
TEST_F(ListMarker, MarkersAndRulesShowThePageColourAroundTheirMarks)
{
    constexpr ULONG page = 0xFFFFCC;
    Canvas canvas;
    RastPort &rp = canvas.rp;
    MUI_RenderInfo &ri = canvas.ri;
    Object *group = make(LayoutGroupClass_Get(), MA_Layout_BgColor, page);
    Object *bullet = make(ListMarkerClass_Get(), MA_ListMarker_LineHeight, 13, MA_ListMarker_Color, 0xFF0000);
    // A bar 2 pixels high with inner space below it, so the element has rows of its own that the
    // bar doesn't cover.
    Object *rule = make(RuleClass_Get(), MA_Rule_Size, 2, MA_Layout_Width, "50%", MUIA_InnerBottom, 4);
    Layout_Group_AddObject(group, bullet);
    Layout_Group_AddObject(group, rule);
    Layout_MinMax(group, 120, 40, 120);
    Layout_Place(group, 120, 40, 120);
    ASSERT_TRUE(MUI_LayoutInto(group, &ri, 0, 0, 120, 40));
    MUI_Redraw(group, MADF_DRAWOBJECT);
    auto pixel = [&](LONG x, LONG y) { return Graphics_ReadRGB(&rp, x, y) & 0xFFFFFF; };
    // The corner of the 13-pixel box lies outside the mark, which starts one pixel in and four
    // pixels down.
    EXPECT_EQ(pixel(_left(bullet), _top(bullet)), page) << "beside the bullet";
    // Makes sure that the bottom row read next belongs to the spacing; with a height of 2 it would
    // be the bar itself.
    ASSERT_GT(_height(rule), 2) << "the bar and the spacing below it";
    EXPECT_EQ(pixel(_left(rule) + 3, _bottom(rule)), page) << "below the rule's bar";
    EXPECT_EQ(pixel(_right(group), _bottom(group)), page);
    MUI_Unlayout(group);
    DisposeObject(group);
}

TEST_F(ListMarker, ParsedListsGetMarkersOfTheirDepthAndNumbers)
{
    // The outer list gives shape 0 and the list inside it shape 1. The ordered list at the third
    // level gets numbers instead of a bullet and counts from 1. The items are left unclosed, so
    // the parser has to end them itself.
    pagehost::Page page("<ul><li>a<ul><li>b<ol><li>c<li>d</ol></ul><li>e</ul>");
    std::string dump = page.Dump();
    // The dump is attached to each check, so a failure prints the whole element tree.
    EXPECT_NE(dump.find("marker bullet shape=0"), std::string::npos) << dump;
    EXPECT_NE(dump.find("marker bullet shape=1"), std::string::npos) << dump;
    EXPECT_NE(dump.find("marker number \"1.\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("marker number \"2.\""), std::string::npos) << dump;
}

}  // namespace
