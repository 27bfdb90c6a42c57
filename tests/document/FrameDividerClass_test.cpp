// The frame divider drawn headless and dragged with the mouse: the bar in
// the shine and shadow pens, the press that starts a drag only on the bar,
// the position kept between its minimum and maximum, and the moving line in
// complement mode that the release takes away again.
#include <gtest/gtest.h>

#include "ElementClasses.h"
#include "document/FrameDividerClass.h"
#include "platform/display/RawKey.h"
#include "platform/graphics/BitMap.h"
#include "platform/graphics/RastPort.h"
#include "platform/intuition/IntuiMessage.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MUIPen.h"
#include "platform/mui/WindowClass.h"

namespace {

using element_test::make;

// Each test gets a new fixture object with its own bitmap, rastport and divider, so neither a
// drawn line nor a drag position carries over to the next test.
class FrameDivider : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FrameDividerClass_Create());
        ASSERT_NE(bitmap_, nullptr);
        InitRastPort(&rp_);
        rp_.BitMap = bitmap_;
        ri_.mri_RastPort = &rp_;
        ri_.mri_Pens = MUI_DefaultPens();
        // The limits 20 and 80 are what the drag runs into; the 7 is only stored, to be read back
        // in BarAndKeptValues.
        divider_ = make(FrameDividerClass_Get(), MA_FrameDivider_Vertical, TRUE, MA_FrameDivider_Min, 20,
                        MA_FrameDivider_Max, 80, MA_Bar_Value2, 7);
        ASSERT_NE(divider_, nullptr);
        // The box is 6 wide from x 40, so the bar covers columns 40 to 45: a press at 42 hits it
        // and one at 10 misses.
        ASSERT_TRUE(MUI_LayoutInto(divider_, &ri_, 40, 0, 6, 50));
        MUI_Redraw(divider_, MADF_DRAWOBJECT);
    }
    void TearDown() override
    {
        // The layout is undone while the object still exists, and the bitmap goes last because rp_
        // refers to it.
        MUI_Unlayout(divider_);
        DisposeObject(divider_);
        FreeBitMap(bitmap_);
    }
    // Sends one input event straight to the divider, without a window, and returns its answer: 0
    // when the event was left alone, MUI_EventHandlerRC_Eat when the drag used it.
    IPTR event(ULONG cls, UWORD code, WORD x, WORD y)
    {
        IntuiMessage imsg{};
        imsg.Class = cls;
        imsg.Code = code;
        imsg.MouseX = x;
        imsg.MouseY = y;
        return DoMethod(divider_, MUIM_HandleEvent, &imsg, 0);
    }
    // The mask drops the top byte, so an untouched pixel of the cleared bitmap compares equal to
    // 0.
    ULONG pixel(LONG x, LONG y) { return Graphics_ReadRGB(&rp_, x, y) & 0xFFFFFF; }

    BitMap *bitmap_ = AllocBitMap(120, 60, 24, BMF_CLEAR, nullptr);
    RastPort rp_{};
    MUI_RenderInfo ri_{};
    Object *divider_ = nullptr;
};

TEST_F(FrameDivider, BarAndKeptValues)
{
    EXPECT_NE(pixel(41, 10), pixel(45, 10)) << "lit on the left, shaded on the right";
    EXPECT_EQ(pixel(30, 10), 0u) << "nothing outside the bar";
    IPTR value = 0;
    ASSERT_TRUE(GetAttr(MA_Bar_Value2, divider_, &value));
    EXPECT_EQ(value, 7u);
    MUI_MinMax mm{};
    DoMethod(divider_, MUIM_AskMinMax, &mm);
    EXPECT_GE(mm.MaxWidth, 10000);
    EXPECT_GE(mm.MaxHeight, 10000);
}

TEST_F(FrameDivider, DraggedWithinItsLimits)
{
    EXPECT_EQ(event(IDCMP_MOUSEMOVE, 0, 60, 10), 0u) << "no drag without a press";
    EXPECT_EQ(event(IDCMP_MOUSEBUTTONS, SELECTDOWN, 10, 10), 0u) << "a press beside the bar";
    EXPECT_EQ(FrameDivider_Position(divider_), -1);

    EXPECT_EQ(event(IDCMP_MOUSEBUTTONS, SELECTDOWN, 42, 10), MUI_EventHandlerRC_Eat);
    EXPECT_EQ(FrameDivider_Position(divider_), 42);
    // Read while the position is 42, so it is the pixel at 70 with no line over it.
    ULONG before = pixel(70, 30);
    EXPECT_EQ(event(IDCMP_MOUSEMOVE, 0, 70, 30), MUI_EventHandlerRC_Eat);
    EXPECT_EQ(FrameDivider_Position(divider_), 70);
    EXPECT_NE(pixel(70, 30), before) << "the moving line is shown in complement";
    // 115 still lies inside the 120 wide bitmap, so the limit of 80 stops the line, not the
    // bitmap's edge.
    EXPECT_EQ(event(IDCMP_MOUSEMOVE, 0, 115, 30), MUI_EventHandlerRC_Eat);
    EXPECT_EQ(FrameDivider_Position(divider_), 80) << "kept at the maximum";
    EXPECT_EQ(pixel(70, 30), before) << "the old line is gone";
    EXPECT_EQ(event(IDCMP_MOUSEMOVE, 0, 2, 30), MUI_EventHandlerRC_Eat);
    EXPECT_EQ(FrameDivider_Position(divider_), 20) << "kept at the minimum";
    // The release counts as a last move: the position goes from 20 to 30 before the drag ends.
    EXPECT_EQ(event(IDCMP_MOUSEBUTTONS, SELECTUP, 30, 30), MUI_EventHandlerRC_Eat);
    EXPECT_EQ(FrameDivider_Position(divider_), 30);
    EXPECT_EQ(pixel(30, 30), 0u) << "the release takes the line away";
    EXPECT_EQ(event(IDCMP_MOUSEMOVE, 0, 60, 10), 0u) << "the drag is over";
}

}  // namespace
