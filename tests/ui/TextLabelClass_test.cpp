// The text label and the fixed-size group: reserved widths, right-aligned
// text, a new text drawn at once, and default sizes inside the group's
// range.

#include "ui/TextLabelClass.h"

#include <algorithm>
#include <cstring>

#include "WindowPartsFixture.h"
#include "platform/mui/MUITestClasses.h"
#include "platform/graphics/Text.h"
#include "platform/graphics/TextFont.h"
#include "ui/FixedSizeGroupClass.h"

namespace {

// Both classes are created for each test on top of the offscreen drawing set-up, whose ri, rgb and
// clear the tests use to lay objects out without a window and look at the pixels they draw.
struct TextLabelTest : winparts_test::Offscreen {
    void SetUp() override
    {
        Offscreen::SetUp();
        ASSERT_TRUE(TextLabel_CreateClass());
        ASSERT_TRUE(FixedSizeGroup_CreateClass());
    }
    void TearDown() override
    {
        // The classes go in reverse order of creation and before the base fixture they were built
        // on.
        FixedSizeGroup_DeleteClass();
        TextLabel_DeleteClass();
        Offscreen::TearDown();
    }
    // Measures with the font in slot 1 of ri, the one whose height the label is also checked
    // against, so the expected widths hold for whatever font is loaded.
    LONG width_of(const char *text)
    {
        RastPort scratch;
        InitRastPort(&scratch);
        SetFont(&scratch, ri.mri_Fonts[1]);
        return TextLength(&scratch, text, ULONG(std::strlen(text)));
    }
    // The leftmost and rightmost columns where text was drawn over the
    // background (glyph edges are blended, so any other colour counts).
    std::pair<LONG, LONG> inked(Object *obj)
    {
        const ULONG background = Graphics_PenColor(MUI_DefaultPens()[MPEN_BACKGROUND]);
        // Both stay at -1 if no pixel differs from the background.
        LONG first = -1, last = -1;
        for (LONG x = _left(obj); x <= _right(obj); ++x)
            for (LONG y = _top(obj); y <= _bottom(obj); ++y)
                if (rgb(x, y) != background) {
                    // The first inked column is noted once, while the last moves along with each
                    // later one. One pixel is enough for a column, so the break ends only the
                    // inner loop.
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }
};

TEST_F(TextLabelTest, TheWidestTextSetsTheWidthAndTheTextIsDrawnFlushRight)
{
    // The ninth entry is by far the widest, so the label's width would give it away if it were
    // counted. The tenth is never passed.
    const char *sizeTexts[10] = {"666", "1", "22", "4444", "1", "1", "1", "1", "WWWWWWWWWWWWWWWWWWWW", "W"};
    Object *label = NewObject(TextLabel_GetClass()->mcc_Class, nullptr, MA_TextLabel_Text, " 1",
                              MA_TextLabel_SizeText, sizeTexts[0], MA_TextLabel_SizeText, sizeTexts[1],
                              MA_TextLabel_SizeText, sizeTexts[2], MA_TextLabel_SizeText, sizeTexts[3],
                              MA_TextLabel_SizeText, sizeTexts[4], MA_TextLabel_SizeText, sizeTexts[5],
                              MA_TextLabel_SizeText, sizeTexts[6], MA_TextLabel_SizeText, sizeTexts[7],
                              MA_TextLabel_SizeText, sizeTexts[8], TAG_DONE);  // the ninth is ignored
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(MUI_LayoutInto(label, &ri, 10, 10, 100, 30));
    // The widest of the first eight texts is "4444", and the shown text " 1" is narrower still.
    EXPECT_EQ(_minwidth(label), width_of("4444"));
    EXPECT_EQ(_defwidth(label), width_of("4444"));
    // The height may grow freely from one line of the font, whereas the width is reserved by the
    // size texts.
    EXPECT_EQ(_minheight(label), LONG(ri.mri_Fonts[1]->tf_YSize));
    EXPECT_GE(_maxheight(label), 10000);
    clear(Graphics_PenColor(MUI_DefaultPens()[MPEN_BACKGROUND]));
    MUI_Redraw(label, MADF_DRAWOBJECT);
    auto [first, last] = inked(label);
    // The box starts at column 10 and is 100 wide, so ink has to begin beyond column 50.
    EXPECT_GT(first, _left(label) + 40);  // " 1" sits at the right end of a 100-pixel box
    // Three columns of slack allow for the blank space a glyph may have at its right side.
    EXPECT_GE(last, _right(label) - 3);
    EXPECT_LE(last, _right(label));

    // A new text is measured and drawn at once, still flush right; outside
    // text is drawn as it is.
    clear(Graphics_PenColor(MUI_DefaultPens()[MPEN_BACKGROUND]));
    // The literal is split because b is a hex digit and would otherwise become part of the escape.
    // No redraw is asked for here, so the attribute change itself has to draw.
    SetAttrs(label, MA_TextLabel_Text, "\x1b" "bGoto:", TAG_DONE);
    auto [first2, last2] = inked(label);
    EXPECT_GE(last2, _right(label) - 3);
    // The longer text ends at the same edge, so it has to begin further left.
    EXPECT_LT(first2, first);
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(winparts_test::get(label, MA_TextLabel_Text)), "\x1b" "bGoto:");
    MUI_Unlayout(label);
    MUI_DisposeObject(label);
}

TEST_F(TextLabelTest, AFixedSizeGroupGivesItsDefaultWithinItsRange)
{
    using mui_test::box;
    using mui_test::size;
    // Makes a new child at each call, since a group owns its child and disposes of it.
    auto child = [] { return box(50, 20, 300, 200, mui_test::TA_Def, size(80, 30)); };
    // The same group without a size of its own.
    Object *plain = MUI_NewObject("Group.mui", MUIA_Group_Child, child(), TAG_DONE);
    ASSERT_TRUE(MUI_LayoutInto(plain, &ri, 0, 0, 100, 40));
    // Copied by value, because the group it is read from is disposed of before the cases run.
    const MUI_MinMax range = muiAreaData(plain)->mad_MinMax;
    MUI_Unlayout(plain);
    MUI_DisposeObject(plain);

    struct Case {
        LONG width, height;
    };
    // Zero and negative sizes leave the default alone, one axis can be set without the other, and
    // sizes outside the range are pulled to its nearer end.
    const Case cases[] = {{0, 0}, {120, 0}, {0, 150}, {10, 1000}, {-5, -5}, {2000, 2000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Object *group = NewObject(FixedSizeGroup_GetClass()->mcc_Class, nullptr, MA_FixedSizeGroup_Width, c.width,
                                  MA_FixedSizeGroup_Height, c.height, MUIA_Group_Child, child(), TAG_DONE);
        ASSERT_NE(group, nullptr);
        ASSERT_TRUE(MUI_LayoutInto(group, &ri, 0, 0, 100, 40));
        const LONG wantWidth = c.width > 0 ? std::clamp(c.width, range.MinWidth, range.MaxWidth) : range.DefWidth;
        const LONG wantHeight =
            c.height > 0 ? std::clamp(c.height, range.MinHeight, range.MaxHeight) : range.DefHeight;
        EXPECT_EQ(_defwidth(group), wantWidth);
        EXPECT_EQ(_defheight(group), wantHeight);
        // Only the default size moves; the range still comes from the child.
        EXPECT_EQ(_minwidth(group), range.MinWidth);
        EXPECT_EQ(_maxheight(group), range.MaxHeight);
        MUI_Unlayout(group);
        MUI_DisposeObject(group);
    }
}

}  // namespace
