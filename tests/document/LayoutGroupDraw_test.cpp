// Layout groups drawn headless: background colour, text, strike-through and
// link underlines (solid, dotted for visited links, none when switched
// off), the border; and links pressed and released through the group's
// events, with their onclick run once; the RastPort left plain after styled
// text.
#include <gtest/gtest.h>

#include <string>

#include "ElementClasses.h"
#include "PageHost.h"
#include "core/Prefs.h"
#include "document/Font.h"
#include "include/PrefIds.h"
#include "platform/display/RawKey.h"
#include "platform/graphics/BitMap.h"
#include "platform/graphics/RastPort.h"
#include "platform/graphics/TextFont.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/IntuiMessage.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/WindowClass.h"

namespace {

using element_test::make;

constexpr ULONG white = 0xFFFFFF, ink = 0x0000CC, visitedInk = 0x551A8B;

// Each test adds runs and objects to the one group, calls show() to lay it out and draw it into
// bitmap_, then finds text through piece() and compares pixels. Nothing reaches the bitmap before
// show(), and pieces exist only after it, so checks must follow that order.
class GroupDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        element_test::make_classes();
        pagehost::Start();
        font_ = Font_OpenFaceList("", 2, &widths_);
        ASSERT_NE(font_, nullptr);
        ASSERT_NE(bitmap_, nullptr);
        InitRastPort(&rp_);
        // InitRastPort resets the structure, so the bitmap has to be attached after it. The render
        // info then points at this RastPort, which sends the group's drawing into bitmap_.
        rp_.BitMap = bitmap_;
        ri_.mri_RastPort = &rp_;
        ri_.mri_Pens = MUI_DefaultPens();
        group_ = make(LayoutGroupClass_Get(), MA_Layout_BgColor, white, MA_Layout_LeftMargin, 4, MA_Layout_TopMargin,
                      4);
    }
    void TearDown() override
    {
        // The layout is undone while the group still exists, and the bitmap goes last because the
        // RastPort refers to it until then.
        MUI_Unlayout(group_);
        DisposeObject(group_);
        FreeBitMap(bitmap_);
        // The preference outlives the fixture. Without this reset, the test that switches
        // underlines off would change the tests that run after it.
        Prefs_SetInt(PREF_GENERAL_UNDERLINELINKS, 1);
    }
    void text(const std::string &run, ULONG colour, ULONG style = 0, Object *link = nullptr)
    {
        DoMethod(group_, MM_Layout_AddText, run.data(), SIPTR(run.size()), font_, widths_, colour, style, link);
    }
    void show()
    {
        // Measuring comes before placing, and both before the group is attached to the RastPort
        // and redrawn. The 300 by 100 area lies inside the 320 by 120 bitmap, so its right and
        // bottom edges can be read back.
        Layout_MinMax(group_, 300, 100, 300);
        Layout_Place(group_, 300, 100, 300);
        ASSERT_TRUE(MUI_LayoutInto(group_, &ri_, 0, 0, 300, 100));
        MUI_Redraw(group_, MADF_DRAWOBJECT);
    }
    // The mask keeps the low 24 bits, so results compare directly with 0xRRGGBB constants.
    ULONG pixel(LONG x, LONG y) { return Graphics_ReadRGB(&rp_, x, y) & 0xFFFFFF; }
    // The pieces in line order.
    const LineFragment *piece(int n)
    {
        // Walks n links from the first fragment and yields null when the group has fewer pieces.
        const LineFragment *f = LayoutGroup_FirstFragment(group_);
        while (f && n-- > 0)
            f = LayoutGroup_NextFragment(f);
        return f;
    }
    // One row of a piece's width as text: '#' in colour, '.' background.
    std::string row(const LineFragment *f, LONG dy, ULONG colour)
    {
        std::string out;
        // f->y is the baseline, so a positive dy reads below the letters and a negative one
        // through them. A '?' marks a pixel that is neither the colour nor white, which makes a
        // mismatch visible in the failure text.
        for (LONG x = f->x; x < f->x + f->width; ++x)
            out += pixel(x, f->y + dy) == colour ? '#' : pixel(x, f->y + dy) == white ? '.' : '?';
        return out;
    }

    const WidthTable *widths_ = nullptr;
    TextFont *font_ = nullptr;
    BitMap *bitmap_ = AllocBitMap(320, 120, 24, BMF_CLEAR, nullptr);
    RastPort rp_{};
    MUI_RenderInfo ri_{};
    Object *group_ = nullptr;
};

TEST_F(GroupDrawing, BackgroundAndText)
{
    text("Hello", 0x000000);
    show();
    EXPECT_EQ(pixel(299, 99), white) << "the whole area takes the colour";
    const LineFragment *f = piece(0);
    ASSERT_NE(f, nullptr);
    // Counts every pixel that differs from white between the font's top and the baseline, not just
    // pure black, so the check does not depend on exact glyph shapes.
    LONG dark = 0;
    for (LONG y = f->y - font_->tf_Baseline; y <= f->y; ++y)
        for (LONG x = f->x; x < f->x + f->width; ++x)
            dark += pixel(x, y) != white;
    EXPECT_GT(dark, 10) << "the text is drawn at its piece";
    EXPECT_EQ(pixel(f->x + f->width + 2, f->y - 2), white);
}

TEST_F(GroupDrawing, StyledTextLeavesTheRastPortPlainForTheElementsDrawnAfterIt)
{
    // A form field beside a bold label drew its own text bold.
    text("Label:", 0x000000, LAYOUT_STYLE_BOLD | LAYOUT_STYLE_ITALIC | LAYOUT_STYLE_UNDERLINE);
    show();
    // These style bits stay in the RastPort between calls, so whatever draws next with the same
    // RastPort would inherit any that remain set.
    EXPECT_EQ(rp_.AlgoStyle & (FSF_BOLD | FSF_ITALIC | FSF_UNDERLINED), 0u);
}

TEST_F(GroupDrawing, LinkUnderlinesSolidDottedOrNone)
{
    Object *link = make(LinkAreaClass_Get(), MA_Link_Href, "a.html");
    Object *visited = make(LinkAreaClass_Get(), MA_Link_Href, "b.html", MA_Link_Visited, 1);
    Layout_Group_AddObject(group_, link);
    text("link", ink, 0, link);
    // The blank is a run of its own and becomes piece 1, which is why the visited link is piece 2
    // and the struck text piece 3.
    text(" ", 0x000000);
    Layout_Group_AddObject(group_, visited);
    text("seen", visitedInk, LAYOUT_STYLE_VISITED, visited);
    text(" gone", 0x000000, LAYOUT_STYLE_STRIKE);
    show();
    const LineFragment *plain = piece(0), *dotted = piece(2), *struck = piece(3);
    ASSERT_NE(struck, nullptr);
    EXPECT_EQ(row(plain, 2, ink), std::string(size_t(plain->width), '#')) << "solid";
    std::string dots;
    // The pattern is anchored to the absolute x, not to the start of the piece. 0xCCCC is 1100
    // repeated, read from the top bit: x = 4 tests bit 11, which is set, and x = 6 tests bit 9,
    // which is clear.
    for (LONG i = 0; i < dotted->width; ++i)
        dots += ((0xCCCC >> (15 - ((dotted->x + i) & 15))) & 1) ? '#' : '.';
    EXPECT_EQ(row(dotted, 2, visitedInk), dots) << "dotted by the pattern";
    EXPECT_EQ(row(struck, 2, 0x000000), std::string(size_t(struck->width), '.')) << "no underline without a link";
    // Negative means above the baseline, and the division truncates toward zero: a baseline of 10
    // gives -8 / 2 = -4, one of 7 gives -5 / 2 = -2.
    LONG strikeY = -(font_->tf_Baseline - 2) / 2;
    // The run begins with a blank, so at its start there is no glyph to supply the black pixels.
    EXPECT_EQ(row(struck, strikeY, 0x000000).substr(0, 3), "###") << "the strike-through line";

}

TEST_F(GroupDrawing, NoUnderlinesWhenSwitchedOff)
{
    // Must be set before show(), since the underline is decided no later than the drawing.
    ASSERT_TRUE(Prefs_SetInt(PREF_GENERAL_UNDERLINELINKS, 0));
    Object *link = make(LinkAreaClass_Get(), MA_Link_Href, "a.html");
    Layout_Group_AddObject(group_, link);
    text("link", ink, 0, link);
    show();
    const LineFragment *plain = piece(0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(row(plain, 2, ink), std::string(size_t(plain->width), '.'));
}

TEST_F(GroupDrawing, BorderLightTopLeftDarkBottomRight)
{
    SetAttrs(group_, MA_Layout_Border, 2, MA_Layout_LightBorderColor, 0xEEEEEE, MA_Layout_DarkBorderColor, 0x222222,
             TAG_DONE);
    text("x", 0);
    show();
    // With a border of 2, columns 0 and 1 are light and 298 and 299 dark, likewise for the rows.
    // Column 2 is the first to show the background again.
    EXPECT_EQ(pixel(0, 50), 0xEEEEEEu);
    EXPECT_EQ(pixel(1, 0), 0xEEEEEEu);
    EXPECT_EQ(pixel(299, 50), 0x222222u);
    EXPECT_EQ(pixel(150, 98), 0x222222u);
    EXPECT_EQ(pixel(2, 50), white);
}

TEST_F(GroupDrawing, ChildBackgroundsComeFromTheNearestColour)
{
    Object *inner = make(LayoutGroupClass_Get(), MA_Layout_FlowKind, LAYOUT_FLOW_OWNLINE);
    Object *tinted = make(LayoutGroupClass_Get(), MA_Layout_FlowKind, LAYOUT_FLOW_OWNLINE, MA_Layout_BgColor, 0x00FF00);
    Layout_Group_AddObject(group_, inner);
    Layout_Group_AddObject(group_, tinted);
    text("x", 0, 0, inner);
    text("y", 0, 0, tinted);
    show();
    SetRast(&rp_, 0);  // the palette's first pen, not white
    // A group without a colour hands the request to its parent.
    DoMethod(inner, MM_Layout_DrawBackground, SIPTR(10), SIPTR(10), SIPTR(20), SIPTR(12));
    EXPECT_EQ(pixel(10, 10), white);
    EXPECT_EQ(pixel(20, 12), white);
    EXPECT_NE(pixel(21, 12), white) << "only the rectangle";
    // Both corners are inclusive, so this paints a square of two by two pixels.
    DoMethod(tinted, MM_Layout_DrawBackground, SIPTR(30), SIPTR(30), SIPTR(31), SIPTR(31));
    EXPECT_EQ(pixel(30, 30), 0x00FF00u);
}

// A link that counts its click events and cancels them, so nothing is
// navigated to.
IPTR counting_link(IClass *cl, Object *obj, Msg msg)
{
    // Link events end here and never reach the superclass: a click is counted and answered with 1,
    // other kinds with 0. All remaining methods keep the normal link behaviour.
    if (msg->MethodID == MM_Link_FireEvent) {
        auto *fire = reinterpret_cast<MP_Link_FireEvent *>(msg);
        if (fire->kind == LINK_EVENT_CLICK) {
            ++*reinterpret_cast<int *>(INST_DATA(cl, obj));
            return 1;
        }
        return 0;
    }
    return DoSuperMethodA(cl, obj, msg);
}

TEST_F(GroupDrawing, ALinkClicksOnceOnReleaseOverIt)
{
    // Static, so the class is created once per process. Its instance data is the single int that
    // the dispatcher increments, and the test relies on it starting at zero.
    static MUI_CustomClass *counting =
        MUI_CreateCustomClass(nullptr, nullptr, LinkAreaClass_Get(), sizeof(int), counting_link);
    ASSERT_NE(counting, nullptr);
    Object *link = make(counting, MA_Link_Href, "a.html");
    Layout_Group_AddObject(group_, link);
    text("press here", ink, 0, link);
    text(" and not here", 0);
    show();
    const LineFragment *on = piece(0), *off = piece(1);
    int &clicks = *static_cast<int *>(INST_DATA(counting->mcc_Class, link));
    auto event = [&](ULONG cls, UWORD code, const LineFragment *f) {
        IntuiMessage imsg{};
        imsg.Class = cls;
        imsg.Code = code;
        // Two pixels right of the piece's start and two above its baseline lies inside the text.
        // The group sits at 0,0, so fragment coordinates serve as mouse coordinates.
        imsg.MouseX = WORD(f->x + 2);
        imsg.MouseY = WORD(f->y - 2);
        return DoMethod(group_, MUIM_HandleEvent, &imsg, 0);
    };
    EXPECT_EQ(event(IDCMP_MOUSEBUTTONS, SELECTDOWN, on), MUI_EventHandlerRC_Eat);
    EXPECT_EQ(event(IDCMP_MOUSEBUTTONS, SELECTUP, on), MUI_EventHandlerRC_Eat);
    EXPECT_EQ(clicks, 1) << "once, on release";
    EXPECT_EQ(event(IDCMP_MOUSEBUTTONS, SELECTDOWN, on), MUI_EventHandlerRC_Eat);
    // The release over other text drops the pressed link. That is why the later release over the
    // link, after a press on plain text, finds nothing to activate.
    EXPECT_EQ(event(IDCMP_MOUSEBUTTONS, SELECTUP, off), 0u);
    EXPECT_EQ(clicks, 1) << "a release elsewhere does not activate";
    EXPECT_EQ(event(IDCMP_MOUSEBUTTONS, SELECTDOWN, off), 0u) << "no link there";
    EXPECT_EQ(event(IDCMP_MOUSEBUTTONS, SELECTUP, on), 0u) << "nothing was pressed";
    EXPECT_EQ(clicks, 1);
}

}  // namespace
