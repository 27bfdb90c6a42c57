// Breaks, DIV, filler, rule and placeholder: their boxes in both passes
// and the attributes they answer.
#include <gtest/gtest.h>

#include <string>

#include "ElementClasses.h"
#include "platform/graphics/BitMap.h"
#include "platform/graphics/RastPort.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "script/JSObject.h"

namespace {

using element_test::get;
using element_test::make;

// Fixture for the tests that need boxes but no drawing. The element classes are made before every
// test, because the class getters and make build on them. There is no TearDown, so each test has
// to dispose the objects it makes.
class BlockElements : public ::testing::Test {
protected:
    void SetUp() override { element_test::make_classes(); }
};

TEST_F(BlockElements, BreaksCarryKindHeightAlignmentAndClears)
{
    // The -1 and -2 in height and align are marks of this table and never reach the class. The
    // height -50 does reach it and is expected to come out as 0, so a negative height adds no
    // space. An alignment that was not given reads back as -1.
    struct Case {
        const char *name;
        IPTR kind;
        SIPTR height;  // -1: not given
        SIPTR align;   // -2: not given
        LONG placedHeight;
        LONG expectAlign;
    } cases[] = {
        {"line end without height", 5, -1, -2, 0, -1},
        {"block start of 13", 3, 13, -2, 13, -1},
        {"own line, centred", 4, 20, 2, 20, 2},
        {"kind from the low byte", 0x104, 7, 1, 7, 1},
        {"negative height", 3, -50, -2, 0, -1},
    };
    for (const Case &c : cases) {
        // TAG_IGNORE makes the tag list skip an item, so a value marked as not given is really
        // absent at creation, not passed on as -1 or -2.
        TagItem tags[] = {{MA_Break_Kind, c.kind},
                          {c.height == -1 ? TAG_IGNORE : Tag(MA_Break_LineHeight), IPTR(c.height)},
                          {c.align == -2 ? TAG_IGNORE : Tag(MA_Layout_Align), IPTR(c.align)},
                          {TAG_DONE, 0}};
        Object *brk = NewObjectA(BreakClass_Get()->mcc_Class, nullptr, tags);
        ASSERT_NE(brk, nullptr) << c.name;
        LayoutBox *box = Layout_GetBox(brk);
        ASSERT_NE(box, nullptr);
        // Only the low byte of the kind counts: 0x104 is stored as 4, the same flow kind as in the
        // row for an own line.
        EXPECT_EQ(box->flowKind, UBYTE(c.kind)) << c.name;
        EXPECT_EQ(box->vAlign, LAYOUT_VALIGN_TOP) << c.name;
        // Both passes hand back the object's own box, so the pointer fetched before them stays
        // valid for the checks. The height must already be known after the first pass, as
        // minHeight, and placing must then give the same number.
        EXPECT_EQ(Layout_MinMax(brk, 300, 200, 300), box) << c.name;
        EXPECT_EQ(box->minHeight, c.placedHeight) << c.name;
        EXPECT_EQ(Layout_Place(brk, 300, 200, 300), box) << c.name;
        EXPECT_EQ(box->height, c.placedHeight) << c.name;
        EXPECT_EQ(box->width, 0) << c.name;
        EXPECT_EQ(get(brk, MA_Layout_Align), c.expectAlign) << c.name;
        EXPECT_EQ(get(brk, MA_Layout_LineAlign), -12345) << "a break leaves the line alignment to its superclass";
        DisposeObject(brk);
    }
}

TEST_F(BlockElements, BreakClearsAreSettable)
{
    // Only the left clear is given, so the 0 read for the right one shows that the two flags are
    // kept apart.
    Object *brk = make(BreakClass_Get(), MA_Break_Kind, 5, MA_Layout_ClearLeft, 1);
    ASSERT_NE(brk, nullptr);
    EXPECT_EQ(get(brk, MA_Layout_ClearLeft), 1);
    EXPECT_EQ(get(brk, MA_Layout_ClearRight), 0);
    // The line height is first set here, after creation. The placement below must pick up the 9
    // even though no MinMax pass ran in between.
    SetAttrs(brk, MA_Layout_ClearRight, 1, MA_Break_LineHeight, 9, TAG_DONE);
    EXPECT_EQ(get(brk, MA_Layout_ClearRight), 1);
    EXPECT_EQ(Layout_Place(brk, 10, 10, 10)->height, 9);
    DisposeObject(brk);
}

TEST_F(BlockElements, DivIsABreakWithAScriptClassName)
{
    // The DIV is made with the break's own attributes and must answer them as a break does. As no
    // line height is given, its placed height further down is 0.
    Object *div = make(DivClass_Get(), MA_Break_Kind, 3, MA_Layout_Align, 2);
    ASSERT_NE(div, nullptr);
    EXPECT_EQ(Layout_GetBox(div)->flowKind, LAYOUT_FLOW_BLOCKSTART);
    EXPECT_EQ(get(div, MA_Layout_Align), 2);
    IPTR name = 0;
    ASSERT_TRUE(GetAttr(MA_JsClassName, div, &name));
    EXPECT_STREQ(reinterpret_cast<const char *>(name), "Div");
    EXPECT_EQ(get(div, MA_JsArrayLike), 1);
    EXPECT_EQ(DoMethod(div, MM_JsGetContext), 0u) << "the page tree owns it, not the collector";
    EXPECT_EQ(Layout_Place(div, 10, 10, 10)->height, 0);
    DisposeObject(div);
}

TEST_F(BlockElements, RuleWidthsAgainstTheOfferedWidth)
{
    // Widths are offered 301 pixels, an odd number, to show the rounding: 50% is 150.5 and becomes
    // 150. A missing or unreadable text takes the full width, while "0" is a real width of
    // nothing. Negative widths end at 0 and large ones at 32767, which may exceed the offer.
    struct Case {
        const char *width;  // NULL: no WIDTH
        LONG placed;
    } cases[] = {
        {"50%", 150}, {"0", 0}, {"120", 120}, {nullptr, 301}, {"-5", 0}, {"100%", 301}, {"99999", 32767},
        {"abc", 301},
    };
    for (const Case &c : cases) {
        Object *rule = make(RuleClass_Get(), MA_Layout_Width, c.width, MA_Rule_Size, 2, MUIA_InnerTop, 3,
                            MUIA_InnerBottom, 3);
        ASSERT_NE(rule, nullptr);
        const char *label = c.width ? c.width : "(none)";
        LayoutBox *box = Layout_MinMax(rule, 301, 100, 301);
        ASSERT_NE(box, nullptr);
        // The minimum stays 1 whatever the text says, even for "0", where the maximum is 0. Code
        // that compares the two must not expect the minimum to be the smaller.
        EXPECT_EQ(box->minWidth, 1) << label;
        EXPECT_EQ(box->maxWidth, c.placed) << label;
        EXPECT_EQ(box->sumWidth, c.placed) << label;
        EXPECT_EQ(box->minHeight, 2) << label;
        Layout_Place(rule, 301, 100, 301);
        EXPECT_EQ(box->width, c.placed) << label;
        // The first pass reports the bar's size alone, 2. Placing adds 3 once, although top and
        // bottom are both given as 3, so the height is 5 and not 8.
        EXPECT_EQ(box->height, 2 + 3) << label;
        EXPECT_EQ(box->flowKind, LAYOUT_FLOW_OWNLINE);
        EXPECT_EQ(box->vAlign, LAYOUT_VALIGN_TOP);
        EXPECT_EQ(get(rule, MA_Layout_LineAlign), LAYOUT_ALIGN_CENTER);
        DisposeObject(rule);
    }
}

TEST_F(BlockElements, RuleWidthTextIsACopy)
{
    // The string is changed after the rule is made. A rule that kept the caller's pointer would no
    // longer read "40%", and the placement below would not give 40% of 200, which is 80.
    std::string text = "40%";
    Object *rule = make(RuleClass_Get(), MA_Layout_Width, text.c_str(), MA_Rule_NoShade, 1, MA_Rule_Color1, 0x123456);
    ASSERT_NE(rule, nullptr);
    text = "10";
    RuleInfo info{};
    ASSERT_TRUE(Rule_GetInfo(rule, &info));
    EXPECT_STREQ(info.widthText, "40%");
    EXPECT_EQ(info.noShade, 1);
    EXPECT_EQ(info.colour1, 0x123456);
    // An object of another class must be refused, so the call has to check the class before it
    // reads rule data.
    Object *holder = make(LayoutPlaceholderClass_Get());
    EXPECT_FALSE(Rule_GetInfo(holder, &info));
    DisposeObject(holder);
    EXPECT_EQ(Layout_Place(rule, 200, 10, 200)->width, 80);
    // A new width replaces the stored text and takes effect at the next placement, here as plain
    // pixels.
    SetAttrs(rule, MA_Layout_Width, "25", TAG_DONE);
    EXPECT_EQ(Layout_Place(rule, 200, 10, 200)->width, 25);
    DisposeObject(rule);
}

TEST_F(BlockElements, FillerAndPlaceholder)
{
    Object *filler = make(FillerClass_Get());
    ASSERT_NE(filler, nullptr);
    // The structure starts zeroed, so the limits checked below come from the method call alone.
    MUI_MinMax mm{};
    DoMethod(filler, MUIM_AskMinMax, &mm);
    EXPECT_EQ(mm.MaxWidth, 10000);
    EXPECT_EQ(mm.MaxHeight, 10000);
    EXPECT_EQ(Layout_GetBox(filler), nullptr) << "the filler takes no part in the layout";
    DisposeObject(filler);

    Object *holder = make(LayoutPlaceholderClass_Get(), MA_LayoutPlaceholder_Value1, 7, MA_LayoutPlaceholder_Value2, 9);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(get(holder, MA_LayoutPlaceholder_Value1), 7);
    SetAttrs(holder, MA_LayoutPlaceholder_Value2, 11, TAG_DONE);
    EXPECT_EQ(get(holder, MA_LayoutPlaceholder_Value2), 11);
    // Unlike the filler, the placeholder has a box and goes through both passes, yet it takes no
    // width from the 100 pixels offered.
    LayoutBox *box = Layout_GetBox(holder);
    EXPECT_EQ(Layout_MinMax(holder, 100, 100, 100), box);
    EXPECT_EQ(Layout_Place(holder, 100, 100, 100), box);
    EXPECT_EQ(box->width, 0);
    DisposeObject(holder);
}

}  // namespace

namespace {

// Rules drawn headless inside a layout group, as the page shows them: the
// group's layout hook puts each child where its box says.
class RuleDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        element_test::make_classes();
        ASSERT_NE(bitmap_, nullptr);
        // InitRastPort resets the whole structure, so the bitmap must be attached after it. The
        // bitmap itself was already allocated by the member initialiser.
        InitRastPort(&rp_);
        rp_.BitMap = bitmap_;
        ri_.mri_RastPort = &rp_;
        ri_.mri_Pens = MUI_DefaultPens();
    }
    void TearDown() override { FreeBitMap(bitmap_); }
    // The mask drops the top byte, so results compare directly with 24-bit colours such as
    // 0x202020.
    ULONG pixel(LONG x, LONG y) { return Graphics_ReadRGB(&rp_, x, y) & 0xFFFFFF; }
    // Lays the group out at 220 x 100 in window coordinates 0,0.
    void show(Object *group)
    {
        // The order matters: the boxes must be measured and placed before MUI_LayoutInto carries
        // them over to the toolkit, and drawing comes last.
        Layout_MinMax(group, 220, 100, 220);
        Layout_Place(group, 220, 100, 220);
        ASSERT_TRUE(MUI_LayoutInto(group, &ri_, 0, 0, 220, 100));
        MUI_Redraw(group, MADF_DRAWOBJECT);
        // The sample point lies inside the group but well below the bars, which end above y 15 in
        // this test, so it reads plain background.
        background_ = pixel(200, 90);
    }
    BitMap *bitmap_ = AllocBitMap(240, 120, 24, BMF_CLEAR, nullptr);
    RastPort rp_{};
    MUI_RenderInfo ri_{};
    ULONG background_ = 0;
};

TEST_F(RuleDrawing, ShadedSolidAndEmptyBars)
{
    constexpr ULONG dark = 0x202020, light = 0xE0E0E0;
    // A group paints only a colour of its own: give it the toolkit's
    // background, which the rules' areas are filled with too.
    Object *group = make(LayoutGroupClass_Get(), MA_Layout_LeftMargin, 10, MA_Layout_TopMargin, 5, MA_Layout_BgColor,
                         0xAAAAAA);
    Object *shaded = make(RuleClass_Get(), MA_Layout_Width, "100", MA_Rule_Size, 4, MA_Rule_Color1, dark,
                          MA_Rule_Color2, light);
    Object *solid = make(RuleClass_Get(), MA_Layout_Width, "50", MA_Rule_Size, 3, MA_Rule_NoShade, 1,
                         MA_Rule_Color1, dark, MA_Rule_Color2, light);
    Object *empty = make(RuleClass_Get(), MA_Layout_Width, "0", MA_Rule_Size, 3, MA_Rule_NoShade, 1,
                         MA_Rule_Color1, dark);
    // The order of adding is the order on the page, from top to bottom, and the expected top edges
    // below depend on it.
    for (Object *rule : {shaded, solid, empty})
        ASSERT_EQ(Layout_Group_AddObject(group, rule), 1u);
    // With a left margin of 10, the centred bars start at x1 = 10 + 55 = 65 and x2 = 10 + 80 = 90.
    // The empty rule sits at x3 = 115.
    show(group);
    // Rules centre their lines in the 210 pixels inside the margin.
    const LONG x1 = 10 + (210 - 100) / 2, x2 = 10 + (210 - 50) / 2, x3 = 10 + 210 / 2;
    // The toolkit's boxes are the layout boxes.
    EXPECT_EQ(_left(shaded), x1);
    EXPECT_EQ(_top(shaded), 5);
    EXPECT_EQ(_width(shaded), 100);
    EXPECT_EQ(_height(shaded), 4);
    EXPECT_EQ(_left(solid), x2);
    // The lines follow each other without a gap: the top margin of 5 plus the first bar's 4 gives
    // 9, and 3 more gives 12 for the empty rule.
    EXPECT_EQ(_top(solid), 9);
    // Shaded: first colour top and left, second bottom and right, inside untouched.
    EXPECT_EQ(pixel(x1, 5), dark);
    // The shaded bar covers x 65 to 164 and y 5 to 8. The probes hit its top row, left column,
    // bottom row (y 8) and last column (x 164), then its inside.
    EXPECT_EQ(pixel(x1 + 50, 5), dark);
    EXPECT_EQ(pixel(x1, 7), dark);
    EXPECT_EQ(pixel(x1 + 50, 8), light);
    EXPECT_EQ(pixel(x1 + 99, 6), light);
    EXPECT_EQ(pixel(x1 + 50, 6), background_);
    EXPECT_EQ(pixel(x1 + 100, 6), background_) << "nothing right of the bar";
    // Solid: filled with the first colour.
    EXPECT_EQ(pixel(x2, 9), dark);
    EXPECT_EQ(pixel(x2 + 49, 11), dark);
    EXPECT_EQ(pixel(x2 + 50, 10), background_);
    // Width 0: nothing, although the toolkit's box is one pixel wide.
    EXPECT_EQ(_top(empty), 12);
    // The probes sit at the centre, exactly where a one-pixel box would show if the rule painted
    // the toolkit's width instead of its own.
    EXPECT_EQ(pixel(x3, 12), background_);
    EXPECT_EQ(pixel(x3, 13), background_);
    MUI_Unlayout(group);
    // Only the group is disposed, as the rules were added to it. This happens before TearDown
    // frees the bitmap the group was drawn into.
    DisposeObject(group);
}

}  // namespace
