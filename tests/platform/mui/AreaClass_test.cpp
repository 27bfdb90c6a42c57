/*
 * Checks how areas and groups lay out and paint, by reading pixels back from a RastPort and by
 * recording the methods that reach an object. The fixture supplies two 64 by 64 bitmaps, a
 * RastPort on the first and a MUI_RenderInfo pointing at it. A test builds an object, gives it a
 * box with MUI_LayoutInto, calls MUI_Redraw and compares the result with the colours of the
 * default pens. Layout has to come first, since an object that is not shown does not draw.
 * Dispatchers defined here write into globals, which the tests reset before the step they want to
 * observe.
 */
#include "platform/mui/AreaClass.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "platform/graphics/BitMap.h"
#include "platform/graphics/ColorMap.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/MUIFrame.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Both logger classes append here, so the sequence of entries shows how parent and child calls
// interleave.
std::vector<std::string> g_log;

// Logs its backfills and draws under its user data's name.
IPTR logger_dispatch(IClass *cl, Object *obj, Msg msg)
{
    // The name is read as a C string, so objects of the logger classes need MUIA_UserData set
    // before they are drawn.
    IPTR name = 0;
    switch (msg->MethodID) {
    case MUIM_Backfill:
        GetAttr(MUIA_UserData, obj, &name);
        g_log.push_back(std::string("backfill ") + reinterpret_cast<const char *>(name));
        // Ends without the superclass, so the log entry is all that a backfill produces.
        return 0;
    case MUIM_Draw:
        GetAttr(MUIA_UserData, obj, &name);
        g_log.push_back(std::string("draw ") + reinterpret_cast<const char *>(name) +
                        ((reinterpret_cast<MUIP_Draw *>(msg)->flags & MADF_DRAWUPDATE) ? " update" : ""));
        // Goes on to the superclass after logging. A group's own entry therefore precedes the
        // backfill and the child draws that its superclass starts.
        break;
    }
    return DoSuperMethodA(cl, obj, msg);
}

struct Drawing : ::testing::Test {
    BitMap *first = AllocBitMap(64, 64, 24, BMF_CLEAR, nullptr);
    BitMap *second = AllocBitMap(64, 64, 24, BMF_CLEAR, nullptr);
    RastPort rp{};
    MUI_RenderInfo ri{};
    MUI_CustomClass *groupLogger = MUI_CreateCustomClass(nullptr, "Group.mui", nullptr, 0, logger_dispatch);
    MUI_CustomClass *areaLogger = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, 0, logger_dispatch);
    Drawing()
    {
        // InitRastPort puts defaults into the whole structure, so the bitmap must be set after it.
        InitRastPort(&rp);
        rp.BitMap = first;
        ri.mri_RastPort = &rp;
        ri.mri_Pens = MUI_DefaultPens();
        g_log.clear();
    }
    // Runs after the test body, which must have disposed its objects by then: a class can't be
    // deleted while objects of it exist.
    ~Drawing() override
    {
        MUI_DeleteCustomClass(groupLogger);
        MUI_DeleteCustomClass(areaLogger);
        FreeBitMap(first);
        FreeBitMap(second);
    }
};

TEST_F(Drawing, CustomBackfillComesBeforeTheChildrenAndOnlyShownObjectsDraw)
{
    Object *child = NewObject(areaLogger->mcc_Class, nullptr, MUIA_UserData, "child", MUIA_FixWidth, 10,
                              MUIA_FixHeight, 10, TAG_DONE);
    // With MUIA_CustomBackfill set the group gets its background through MUIM_Backfill. The child
    // lacks the attribute, so it logs a draw but no backfill.
    Object *group = NewObject(groupLogger->mcc_Class, nullptr, MUIA_UserData, "group", MUIA_FillArea, FALSE,
                              MUIA_CustomBackfill, TRUE, MUIA_Group_Child, child, TAG_DONE);
    ASSERT_NE(group, nullptr);
    MUI_Redraw(group, MADF_DRAWOBJECT);
    EXPECT_TRUE(g_log.empty());  // not shown yet
    ASSERT_TRUE(MUI_LayoutInto(group, &ri, 0, 0, 64, 64));
    MUI_Redraw(group, MADF_DRAWOBJECT);
    EXPECT_EQ(g_log, (std::vector<std::string>{"draw group", "backfill group", "draw child"}));
    g_log.clear();
    // An update concerns the group alone: neither its backfill nor the child's draw may follow.
    MUI_Redraw(group, MADF_DRAWUPDATE);
    EXPECT_EQ(g_log, (std::vector<std::string>{"draw group update"}));
    // Taking the group out of the layout also ends the child's shown state, so even a direct full
    // redraw of the child logs nothing.
    MUI_Unlayout(group);
    g_log.clear();
    MUI_Redraw(child, MADF_DRAWOBJECT);
    EXPECT_TRUE(g_log.empty());
    DisposeObject(group);
}

TEST_F(Drawing, FramesAndBackgroundsGoThroughTheRenderInfosRastPort)
{
    ASSERT_TRUE(first && second);
    Object *button = MUI_NewObject("Area.mui", MUIA_Frame, MUIV_Frame_Button, MUIA_Background, MUII_ButtonBack,
                                   MUIA_FixWidth, 20, MUIA_FixHeight, 10, TAG_DONE);
    // The box starts at 4,4 and is 30 by 16, so its last pixel is 4 + 30 - 1 = 33 across and 4 +
    // 16 - 1 = 19 down.
    ASSERT_TRUE(MUI_LayoutInto(button, &ri, 4, 4, 30, 16));
    MUI_Redraw(button, MADF_DRAWOBJECT);
    const LONG *pens = MUI_DefaultPens();
    // The mask drops the top byte, leaving red, green and blue to compare.
    EXPECT_EQ(Graphics_ReadRGB(&rp, 4, 4) & 0xFFFFFF, Graphics_PenColor(pens[MPEN_SHINE]));
    EXPECT_EQ(Graphics_ReadRGB(&rp, 33, 19) & 0xFFFFFF, Graphics_PenColor(pens[MPEN_SHADOW]));
    EXPECT_EQ(Graphics_ReadRGB(&rp, 10, 10) & 0xFFFFFF, Graphics_PenColor(pens[MPEN_BACKGROUND]));
    // Selected buttons show the fill colour and a sunk frame.
    SetAttrs(button, MUIA_Selected, TRUE, TAG_DONE);
    // There is no MUI_Redraw before this: setting the attribute must repaint a shown button by
    // itself.
    EXPECT_EQ(Graphics_ReadRGB(&rp, 10, 10) & 0xFFFFFF, Graphics_PenColor(pens[MPEN_FILL]));
    EXPECT_EQ(Graphics_ReadRGB(&rp, 4, 4) & 0xFFFFFF, Graphics_PenColor(pens[MPEN_SHADOW]));

    // Swapping the RastPort (as an off-screen drawer does) sends the next
    // draw to the other bitmap only.
    RastPort offscreen{};
    InitRastPort(&offscreen);
    offscreen.BitMap = second;
    ri.mri_RastPort = &offscreen;
    SetAttrs(button, MUIA_Selected, FALSE, TAG_DONE);
    EXPECT_EQ(Graphics_ReadRGB(&offscreen, 10, 10) & 0xFFFFFF, Graphics_PenColor(pens[MPEN_BACKGROUND]));
    // The first bitmap still has the fill colour of the selected state, which proves the last draw
    // did not touch it.
    EXPECT_EQ(Graphics_ReadRGB(&rp, 10, 10) & 0xFFFFFF, Graphics_PenColor(pens[MPEN_FILL]));
    // The off-screen RastPort is local to this test, so the render info is pointed back before the
    // button goes.
    ri.mri_RastPort = &rp;
    MUI_DisposeObject(button);
}

TEST_F(Drawing, GroupFrameTitleTakesRoomAtTheTop)
{
    // The fixture's render info is filled in by hand with a RastPort and pens; a title also needs
    // fonts, which MUI_InitRenderInfo provides here.
    MUI_RenderInfo fonts{};
    ASSERT_TRUE(MUI_InitRenderInfo(&fonts, &rp));
    Object *child = MUI_NewObject("Rectangle.mui", TAG_DONE);
    Object *group = MUI_NewObject("Group.mui", MUIA_Frame, MUIV_Frame_Group, MUIA_FrameTitle, "Title",
                                  MUIA_Group_Child, child, TAG_DONE);
    ASSERT_TRUE(MUI_LayoutInto(group, &fonts, 0, 0, 64, 64));
    // The group lies at the top of the bitmap, so its inner top equals the room taken: a font 8
    // high would give 8 + 3 = 11.
    EXPECT_EQ(_mtop(group), fonts.mri_Fonts[1]->tf_YSize + 3);
    EXPECT_EQ(_top(child), _mtop(group));
    MUI_Redraw(group, MADF_DRAWOBJECT);
    MUI_DisposeObject(group);
    // Freed after the group, which was laid out with this render info.
    MUI_FreeRenderInfo(&fonts);
}

}  // namespace

namespace {

TEST_F(Drawing, DisabledObjectsAreGhosted)
{
    Object *area = MUI_NewObject("Area.mui", MUIA_Background, MUII_Fill, MUIA_FixWidth, 16, MUIA_FixHeight, 8, TAG_DONE);
    ASSERT_TRUE(MUI_LayoutInto(area, &ri, 0, 0, 16, 8));
    MUI_Redraw(area, MADF_DRAWOBJECT);
    ULONG fill = Graphics_PenColor(MUI_DefaultPens()[MPEN_FILL]);
    // Counts the pixels of the 16 by 8 box in the fill colour at the time of the call, so it can
    // be used before and after disabling.
    auto filled = [&]() {
        int count = 0;
        for (LONG y = 0; y < 8; ++y)
            for (LONG x = 0; x < 16; ++x)
                count += (Graphics_ReadRGB(&rp, x, y) & 0xFFFFFF) == fill;
        return count;
    };
    EXPECT_EQ(filled(), 16 * 8);
    SetAttrs(area, MUIA_Disabled, TRUE, TAG_DONE);
    // One dot in four is covered: most of the object still shows.
    EXPECT_EQ(filled(), 16 * 8 - 32);
    MUI_DisposeObject(area);
}

}  // namespace

namespace {

// Spec strings fill like the numbers they stand for, or with their colour;
// malformed ones give the plain background.
TEST_F(Drawing, BackgroundSpecStrings)
{
    const LONG *pens = MUI_DefaultPens();
    struct Case {
        const char *spec;
        ULONG rgb;  // expected colour
    };
    // Each colour part is a hexadecimal number of up to 32 bits whose top byte counts: 80000000
    // gives 80, 0000ffff gives 00 and 12ffffff gives 12. Among the malformed rows, one has two
    // parts instead of three and another a part of nine digits, which doesn't fit 32 bits.
    const Case cases[] = {
        {"2:ffffffff,80000000,00000000", 0xFF8000},
        {"2:00000000,0000ffff,12ffffff", 0x000012},
        {"0:28", Graphics_PenColor(pens[MPEN_FILL])},  // MUII_Fill
        {"2:ff,00", Graphics_PenColor(pens[MPEN_BACKGROUND])},
        {"2:1ffffffff,0,0", Graphics_PenColor(pens[MPEN_BACKGROUND])},
        {"9:x", Graphics_PenColor(pens[MPEN_BACKGROUND])},
        {"", Graphics_PenColor(pens[MPEN_BACKGROUND])},
    };
    // The table spells the number out as text, so a changed constant must stop the test here.
    ASSERT_EQ(MUII_Fill, 28u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.spec);
        // Several rows in a run expect the plain background. Without this wipe, an area that
        // painted nothing could pass on the pixels of the round before.
        SetRast(&rp, 1);
        Object *area = MUI_NewObject("Area.mui", MUIA_Background, c.spec, MUIA_FixWidth, 16, MUIA_FixHeight, 8,
                                     TAG_DONE);
        ASSERT_TRUE(MUI_LayoutInto(area, &ri, 0, 0, 16, 8));
        MUI_Redraw(area, MADF_DRAWOBJECT);
        EXPECT_EQ(Graphics_ReadRGB(&rp, 8, 4) & 0xFFFFFF, c.rgb);
        MUI_DisposeObject(area);
    }
}

// A title takes room over every bordered frame kind and is drawn.
TEST_F(Drawing, FrameTitlesOnEveryBorderedKind)
{
    MUI_RenderInfo fonts{};
    ASSERT_TRUE(MUI_InitRenderInfo(&fonts, &rp));
    const IPTR kinds[] = {MUIV_Frame_Button, MUIV_Frame_Text, MUIV_Frame_String, MUIV_Frame_ReadList,
                          MUIV_Frame_Gauge, MUIV_Frame_Group};
    const ULONG text = Graphics_PenColor(MUI_DefaultPens()[MPEN_TEXT]);
    for (IPTR kind : kinds) {
        SCOPED_TRACE(kind);
        // Removes the previous title, whose ink would otherwise be counted again.
        SetRast(&rp, 0);
        Object *area = MUI_NewObject("Rectangle.mui", MUIA_Frame, kind, MUIA_FrameTitle, "WWW", TAG_DONE);
        ASSERT_TRUE(MUI_LayoutInto(area, &fonts, 0, 0, 64, 48));
        const MUI_FrameSpec *spec = MUI_FrameOf(kind);
        // The title shares the room of the top border, and the larger of the two counts. A border
        // of 2, a font 8 high and an innerTop of 1 would give 9, not 11.
        EXPECT_EQ(_mtop(area), std::max<LONG>(spec->border, fonts.mri_Fonts[1]->tf_YSize) + spec->innerTop);
        MUI_Redraw(area, MADF_DRAWOBJECT);
        int inked = 0;
        // Looks at the title's rows and the middle half of the 64 wide area, away from the frame's
        // sides.
        for (LONG y = 0; y < fonts.mri_Fonts[1]->tf_YSize; ++y)
            for (LONG x = 16; x < 48; ++x)
                inked += (Graphics_ReadRGB(&rp, x, y) & 0xFFFFFF) == text;
        EXPECT_GT(inked, 0);
        MUI_DisposeObject(area);
    }
    MUI_FreeRenderInfo(&fonts);
}

}  // namespace

namespace {

// What a child finds under itself when its drawing starts: what its group
// left there.
ULONG g_under = 0;

IPTR peeking_dispatch(IClass *cl, Object *obj, Msg msg)
{
    // The pixel is read before the superclass runs, because the child's own background would then
    // cover it. Updates are passed over since they don't start a full drawing.
    if (msg->MethodID == MUIM_Draw && (reinterpret_cast<MUIP_Draw *>(msg)->flags & MADF_DRAWOBJECT))
        g_under = Graphics_ReadRGB(_rp(obj), _left(obj) + 2, _top(obj) + 2) & 0xFFFFFF;
    return DoSuperMethodA(cl, obj, msg);
}

// A group leaves its background fill out under a child that paints all of
// it (known from the child's last full drawing), and fills again as soon as
// the child would leave anything of it unpainted.
TEST_F(Drawing, GroupFillIsLeftOutUnderAChildThatPaintsItAll)
{
    MUI_CustomClass *peeker = MUI_CreateCustomClass(nullptr, "Rectangle.mui", nullptr, 0, peeking_dispatch);
    ASSERT_NE(peeker, nullptr);
    const LONG *pens = MUI_DefaultPens();
    const ULONG group_colour = Graphics_PenColor(pens[MPEN_FILL]), child_colour = Graphics_PenColor(pens[MPEN_SHINE]);
    const ULONG marker = Graphics_PenColor(pens[MPEN_TEXT]);
    // If both colours were equal, a fill that was left out would look the same as one that was
    // done.
    ASSERT_NE(group_colour, marker);
    struct Case {
        const char *name;
        IPTR tag, value;  // set on the child before the second drawing
        bool left_out;    // the group's fill is left out of that drawing
    };
    // TAG_IGNORE lets the plain row take the same SetAttrs call without changing the child.
    const Case cases[] = {
        {"plain child", TAG_IGNORE, 0, true},
        {"child fills nothing", MUIA_FillArea, FALSE, false},
        {"child with a custom backfill", MUIA_CustomBackfill, TRUE, false},
        {"child hidden", MUIA_ShowMe, FALSE, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Object *child = NewObject(peeker->mcc_Class, nullptr, MUIA_Background, MUII_Shine, TAG_DONE);
        // With no inner spacing the child covers the whole 32 by 32 group, the condition for
        // leaving the fill out.
        Object *group = MUI_NewObject("Group.mui", MUIA_Background, MUII_Fill, MUIA_InnerLeft, 0, MUIA_InnerRight, 0,
                                      MUIA_InnerTop, 0, MUIA_InnerBottom, 0, MUIA_Group_Child, child, TAG_DONE);
        ASSERT_TRUE(MUI_LayoutInto(group, &ri, 0, 0, 32, 32));
        ASSERT_EQ(_width(child), 32);
        MUI_Redraw(group, MADF_DRAWOBJECT);
        EXPECT_EQ(g_under, group_colour);  // nothing known of the child yet
        EXPECT_EQ(Graphics_ReadRGB(&rp, 20, 20) & 0xFFFFFF, child_colour);
        SetAttrs(child, c.tag, c.value, TAG_DONE);
        // Covers the first drawing with the marker, so a child whose group skips the fill finds
        // the marker under itself.
        SetRast(&rp, pens[MPEN_TEXT]);
        g_under = 0;
        MUI_Redraw(group, MADF_DRAWOBJECT);
        // A hidden child does not draw and so records nothing; the corner pixels below have to
        // show that the group filled.
        if (c.tag != MUIA_ShowMe) {
            EXPECT_EQ(g_under, c.left_out ? marker : group_colour);
        }
        // Whatever was left out, nothing of the marker shows.
        EXPECT_NE(Graphics_ReadRGB(&rp, 2, 2) & 0xFFFFFF, marker);
        EXPECT_NE(Graphics_ReadRGB(&rp, 31, 31) & 0xFFFFFF, marker);
        MUI_DisposeObject(group);
    }
    // A group with a frame or spacing around its child fills its own part.
    Object *child = NewObject(peeker->mcc_Class, nullptr, MUIA_Background, MUII_Shine, TAG_DONE);
    Object *group = MUI_NewObject("Group.mui", MUIA_Background, MUII_Fill, MUIA_InnerLeft, 3, MUIA_InnerTop, 3,
                                  MUIA_Group_Child, child, TAG_DONE);
    ASSERT_TRUE(MUI_LayoutInto(group, &ri, 0, 0, 32, 32));
    ASSERT_GT(_left(child), 0);
    // This drawing makes the child's painting known. The second one could therefore skip the fill
    // if the spacing didn't matter.
    MUI_Redraw(group, MADF_DRAWOBJECT);
    SetRast(&rp, pens[MPEN_TEXT]);
    MUI_Redraw(group, MADF_DRAWOBJECT);
    EXPECT_EQ(g_under, group_colour);
    // This corner lies in the spacing, where the child does not paint.
    EXPECT_EQ(Graphics_ReadRGB(&rp, 0, 0) & 0xFFFFFF, group_colour);
    MUI_DisposeObject(group);
    MUI_DeleteCustomClass(peeker);
}

}  // namespace
