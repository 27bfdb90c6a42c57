// The font sample and the bevel box of the settings pages: the sample's
// text and guide lines where they belong and clipped to the inner area,
// nothing without a font; the bevel's edges and mitred corners by
// thickness; the drop string taking drops of its own owner only.

#include "ui/FontSampleClass.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

#include "WindowPartsFixture.h"
#include "platform/display/Display.h"
#include "platform/intuition/Window.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/WindowClass.h"
#include "platform/graphics/Text.h"
#include "platform/graphics/TextFont.h"
#include "ui/BevelBoxClass.h"
#include "ui/DropStringClass.h"

namespace {

// Runs the small widgets without a display where it can. Each test creates an object, usually lays
// it out with MUI_LayoutInto, fills the surface with clear(MARKER), draws, and then reads single
// pixels back with rgb(). The clear has to come after the layout and before the drawing, or old
// pixels would pass for new ones.
struct SmallClassesTest : winparts_test::Offscreen {
    // A pixel that still has this colour counts as not painted, so a widget drawing in exactly
    // this colour would go unnoticed by outside_changed().
    static constexpr ULONG MARKER = 0x123456;
    void SetUp() override
    {
        Offscreen::SetUp();
        ASSERT_TRUE(FontSample_CreateClass() && BevelBox_CreateClass() && DropString_CreateClass());
    }
    // The classes go in reverse order of their creation and before the base fixture's own
    // teardown. A test must have disposed of its objects by then, since a class cannot be freed
    // while it has instances.
    void TearDown() override
    {
        DropString_DeleteClass();
        BevelBox_DeleteClass();
        FontSample_DeleteClass();
        Offscreen::TearDown();
    }
    // The top byte is masked off so that the value compares directly with the 24-bit colours from
    // rgb() and MARKER.
    ULONG pen(ULONG which) { return Graphics_PenColor(MUI_DefaultPens()[which]) & 0xFFFFFF; }
    // Pixels outside the object's box that are no longer the marker.
    int outside_changed(Object *obj)
    {
        int changed = 0;
        for (LONG y = 0; y < HEIGHT; y++)
            for (LONG x = 0; x < WIDTH; x++) {
                // _right() and _bottom() are the last column and row of the box, not one past
                // them, hence <=. A box 20 wide at left 30 covers columns 30 to 49.
                bool inside = x >= _left(obj) && x <= _right(obj) && y >= _top(obj) && y <= _bottom(obj);
                if (!inside && rgb(x, y) != MARKER)
                    changed++;
            }
        return changed;
    }
};

TEST_F(SmallClassesTest, AFontSampleWithoutAFontDrawsOnlyItsBackground)
{
    Object *sample = NewObject(FontSample_GetClass()->mcc_Class, nullptr, TAG_DONE);
    ASSERT_NE(sample, nullptr);
    ASSERT_TRUE(MUI_LayoutInto(sample, &ri, 10, 10, 150, 40));
    EXPECT_GE(_minwidth(sample), 36);
    EXPECT_GE(_minheight(sample), 18);
    EXPECT_EQ(_maxwidth(sample), 10000);
    clear(MARKER);
    MUI_Redraw(sample, MADF_DRAWOBJECT);
    // The reference colour is read from the sample itself, so the test does not depend on which
    // background the class uses. It asks just that the whole box, frame area included, has one
    // colour.
    const ULONG background = rgb(_mleft(sample), _mtop(sample));
    int other = 0;
    for (LONG y = _top(sample); y <= _bottom(sample); y++)
        for (LONG x = _left(sample); x <= _right(sample); x++)
            other += rgb(x, y) != background;
    EXPECT_EQ(other, 0);
    MUI_DisposeObject(sample);
}

TEST_F(SmallClassesTest, TheSampleSitsOnItsGuideLines)
{
    TextAttr attr = {"DejaVu Sans.font", 14, 0, 0};
    TextFont *font = OpenFont(&attr);
    ASSERT_NE(font, nullptr);
    Object *sample = NewObject(FontSample_GetClass()->mcc_Class, nullptr, TAG_DONE);
    ASSERT_TRUE(MUI_LayoutInto(sample, &ri, 4, 4, 190, 40));
    clear(MARKER);
    // No MUI_Redraw follows, so the marker has to be in place before this call.
    DoMethod(sample, MM_FontSample_SetFont, font);  // redraws at once
    // A RastPort of the test's own measures the text, so the expected width does not come from the
    // object under test.
    RastPort scratch;
    InitRastPort(&scratch);
    SetFont(&scratch, font);
    const LONG width = TextLength(&scratch, FONTSAMPLE_TEXT, ULONG(std::strlen(FONTSAMPLE_TEXT)));
    const LONG x0 = _mleft(sample) + 2;
    // _mbottom() is the last inner row, so + 1 gives the row just below it; from there the part of
    // the cell under the baseline and a gap of 2 are taken off. With _mbottom() 40, tf_YSize 16
    // and tf_Baseline 12 the baseline is 41 - 4 - 2 = 35 and the cell's bottom line is 35 + 4 =
    // 39. For any font that line is _mbottom() - 1.
    const LONG baseline = _mbottom(sample) + 1 - (font->tf_YSize - font->tf_Baseline) - 2;
    // The cell's bottom line lies below every glyph: all fill pen, as long
    // as the text (clipped at the inner edge).
    const LONG bottom = baseline + font->tf_YSize - font->tf_Baseline;
    // The guide line includes column x0 + width, so it is one pixel longer than the measured text
    // unless the inner edge cuts it off.
    const LONG end = std::min(x0 + width, _mright(sample));
    for (LONG x = x0; x <= end; x++) {
        ASSERT_EQ(rgb(x, bottom), pen(MPEN_FILL)) << "x " << x;
    }
    // The pixel after the line's end can be tested only when it still lies in the inner area; a
    // clipped line ends at the edge itself.
    if (x0 + width < _mright(sample)) {
        EXPECT_NE(rgb(x0 + width + 1, bottom), pen(MPEN_FILL));
    }
    // The text starts two pixels in from _mleft(), so this column is still inside the sample and
    // shows that the line does not begin early.
    EXPECT_NE(rgb(x0 - 1, bottom), pen(MPEN_FILL));
    CloseFont(font);
    MUI_DisposeObject(sample);
}

// Clipping needs a window's layer: the sample in a headless window, with
// a font far taller than its box.
TEST_F(SmallClassesTest, ALargeFontIsClippedToTheSamplesInnerArea)
{
    // The fixed height of 24 is far less than the 72 asked for below, so unclipped glyphs would
    // have to run out of the box.
    Object *sample = NewObject(FontSample_GetClass()->mcc_Class, nullptr, MUIA_FixWidth, 120, MUIA_FixHeight, 24,
                               TAG_DONE);
    // The margins of 20 leave window area on all four sides of the sample, where overflow would
    // show up as changed pixels.
    Object *root = MUI_NewObject("Group.mui", MUIA_InnerLeft, 20, MUIA_InnerRight, 20, MUIA_InnerTop, 20,
                                 MUIA_InnerBottom, 20, MUIA_Group_Child, sample, TAG_DONE);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, root, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
    ASSERT_TRUE(sample && app);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    // MUI has an Intuition window to give only while the window object is open, so this is fetched
    // after the open and checked.
    auto *w = reinterpret_cast<Window *>(winparts_test::get(window, MUIA_Window_Window));
    ASSERT_NE(w, nullptr);
    // One pass through the application's input handling lets it finish work left pending before
    // the pixels are read.
    auto round = [&] {
        ULONG signals = 0;
        DoMethod(app, MUIM_Application_NewInput, &signals);
    };
    // Copies the picture, because the surface is drawn over by the next round. Rows are found by
    // stride, which may be larger than the width, and the top byte is dropped so that only colour
    // differences count.
    auto snapshot = [&] {
        round();
        DisplaySurface surface = Display_GetSurface(Intuition_DisplayWindow(w));
        std::vector<uint32_t> pixels;
        for (LONG y = 0; y < surface.height; y++)
            for (LONG x = 0; x < surface.width; x++)
                pixels.push_back(surface.pixels[y * surface.stride + x] & 0xFFFFFF);
        return std::make_pair(pixels, surface.width);
    };
    // Taken with the window open but no font set, so that what differs later comes from setting
    // the font.
    auto before = snapshot();
    TextAttr big = {"DejaVu Sans.font", 72, 0, 0};
    TextFont *font = OpenFont(&big);
    ASSERT_NE(font, nullptr);
    DoMethod(sample, MM_FontSample_SetFont, font);
    auto after = snapshot();
    ASSERT_EQ(before.first.size(), after.first.size());
    int outside = 0, inside = 0;
    for (size_t i = 0; i < before.first.size(); i++) {
        // Turns the flat index back into a position: with a width of 100, index 250 is column 50
        // of row 2.
        LONG x = LONG(i) % before.second, y = LONG(i) / before.second;
        bool in = x >= _mleft(sample) && x <= _mright(sample) && y >= _mtop(sample) && y <= _mbottom(sample);
        if (before.first[i] != after.first[i])
            (in ? inside : outside)++;
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 0) << "the sample was drawn";
    // Disposing of the application also takes down its window, the group and the sample, so
    // nothing can draw with the font once it is closed.
    MUI_DisposeObject(app);
    CloseFont(font);
}

// One bevel thickness with hand-picked pixels that pin down its edges and the diagonal joins at
// two corners.
struct BevelCase {
    LONG thickness;
    // Row, column (relative to the box) and which pen: 'S' shine, 'D' shadow.
    std::vector<std::tuple<LONG, LONG, char>> pixels;
};

TEST_F(SmallClassesTest, ABevelBoxHasShineTopLeftShadowBottomRightAndMitredCorners)
{
    const LONG shinePen = MUI_DefaultPens()[MPEN_SHINE], shadowPen = MUI_DefaultPens()[MPEN_SHADOW];
    const ULONG shine = pen(MPEN_SHINE), shadow = pen(MPEN_SHADOW);
    // With equal colours the pixel checks below could not tell shine from shadow.
    ASSERT_NE(shine, shadow);
    const BevelCase cases[] = {
        // 20 x 10: right column 19, bottom row 9.
        {1, {{0, 0, 'S'}, {0, 19, 'S'}, {5, 0, 'S'}, {9, 0, 'S'}, {1, 19, 'D'}, {9, 1, 'D'}, {9, 19, 'D'}}},
        {3,
         {{0, 19, 'S'}, {2, 10, 'S'}, {5, 2, 'S'},
          // top right: row i shine up to column 19 - i, shadow beyond
          {1, 17, 'S'}, {1, 18, 'S'}, {1, 19, 'D'}, {2, 17, 'S'}, {2, 18, 'D'},
          // bottom left: row 9 - i shine up to column i, shadow beyond
          {8, 1, 'S'}, {8, 2, 'D'}, {7, 2, 'S'}, {7, 3, 'D'}, {9, 1, 'D'}, {5, 18, 'D'}}},
    };
    for (const BevelCase &c : cases) {
        Object *box = NewObject(BevelBox_GetClass()->mcc_Class, nullptr, MA_BevelBox_Thickness, c.thickness,
                                MA_BevelBox_ShinePen, shinePen, MA_BevelBox_ShadowPen, shadowPen, TAG_DONE);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(MUI_LayoutInto(box, &ri, 30, 20, 20, 10));
        // With no minimum and a very large maximum the box takes whatever size its layout gives
        // it.
        EXPECT_EQ(_minwidth(box), 0);
        EXPECT_EQ(_maxheight(box), 10000);
        clear(MARKER);
        MUI_Redraw(box, MADF_DRAWOBJECT);
        // At thickness 1 there is no diagonal to see: row 0 is shine right up to column 19 and
        // column 0 is shine down to row 9, while shadow starts at row 1 on the right and column 1
        // at the bottom. At thickness 3 the split moves by one pixel for each row.
        for (auto [row, column, which] : c.pixels)
            EXPECT_EQ(rgb(_left(box) + column, _top(box) + row), which == 'S' ? shine : shadow)
                << "thickness " << c.thickness << " row " << row << " column " << column;
        EXPECT_EQ(outside_changed(box), 0);
        MUI_DisposeObject(box);
    }
}

TEST_F(SmallClassesTest, ADropStringTakesTheTextOfAFieldOfItsOwnOwnerOnly)
{
    auto field = [](IPTR owner, const char *text) {
        return NewObject(DropString_GetClass()->mcc_Class, nullptr, MA_DropString_Owner, owner,
                         MUIA_String_Contents, text, TAG_DONE);
    };
    Object *target = field(7, "old"), *same = field(7, "dropped"), *other = field(8, "other");
    Object *plain = MUI_NewObject("String.mui", MUIA_String_Contents, "plain", TAG_DONE);
    ASSERT_TRUE(target && same && other && plain);
    EXPECT_EQ(winparts_test::get(target, MA_DropString_Owner), 7u);
    EXPECT_EQ(DoMethod(target, MUIM_DragQuery, target), MUIV_DragQuery_Refuse) << "not onto itself";
    EXPECT_EQ(DoMethod(target, MUIM_DragQuery, other), MUIV_DragQuery_Refuse);
    EXPECT_EQ(DoMethod(target, MUIM_DragQuery, plain), MUIV_DragQuery_Refuse) << "no owner is owner 0";
    EXPECT_EQ(DoMethod(target, MUIM_DragQuery, same), MUIV_DragQuery_Accept);
    // The query merely answers; the text is taken over by the drop, which replaces "old" and does
    // not append to it.
    DoMethod(target, MUIM_DragDrop, same, 0, 0);
    EXPECT_STREQ(reinterpret_cast<const char *>(winparts_test::get(target, MUIA_String_Contents)), "dropped");
    // Owner 0 equals what a plain string gadget counts as, so the gadget refused by owner 7 is
    // accepted here.
    Object *ownerless = field(0, "");
    EXPECT_EQ(DoMethod(ownerless, MUIM_DragQuery, plain), MUIV_DragQuery_Accept);
    // None of these was added to a parent, so each has to be disposed of by itself.
    for (Object *obj : {target, same, other, plain, ownerless})
        MUI_DisposeObject(obj);
}

}  // namespace
