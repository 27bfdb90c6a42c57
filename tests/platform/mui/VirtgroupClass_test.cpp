/*
 * Tests scrolling and dragging in the virtual group, proportional gadget, scroll group, balance
 * and slider classes without opening a window. Objects are laid out with MUI_LayoutInto, and input
 * is sent straight to MUIM_HandleEvent as hand-made mouse messages or key codes. The results are
 * read back from attributes and child positions, and for clipping from pixels. Many steps start
 * from the state the previous one left, so their order matters. A small subclass records scroll
 * notifications to show when they are sent and who moves the children.
 */
#include "platform/mui/VirtgroupClass.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "MUITestClasses.h"
#include "platform/graphics/BitMap.h"
#include "platform/graphics/ColorMap.h"
#include "platform/graphics/Layer.h"
#include "platform/mui/MUIClipping.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

using mui_test::box;

// The start value shows through if GetAttr stores nothing, so an attribute the object does not
// know fails the comparison instead of passing for zero.
IPTR get(Object *obj, IPTR attr)
{
    IPTR value = 0xdead;
    GetAttr(attr, obj, &value);
    return value;
}

// Default pens are enough for layout and events. The render info has no RastPort or fonts here, so
// a test that draws or needs more sets that up itself and cleans it up as well.
struct Virtual : ::testing::Test {
    MUI_RenderInfo ri{};
    Virtual() { ri.mri_Pens = MUI_DefaultPens(); }
};

TEST_F(Virtual, OffsetsMoveTheChildrenWithinTheVirtualBox)
{
    Object *content = box(300, 200, MUI_MAXMAX, MUI_MAXMAX);
    // The inner offsets move the children's origin: a view at 10, 10 starts its contents at 12, 13
    // and leaves 98 by 47 of its 100 by 50.
    Object *view = MUI_NewObject("Virtgroup.mui", MUIA_InnerLeft, 2, MUIA_InnerTop, 3, MUIA_Group_Child, content,
                                 TAG_DONE);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(MUI_LayoutInto(view, &ri, 10, 10, 100, 50));
    // The group needs only its spacing; the children get the virtual box.
    EXPECT_EQ(_minwidth(view), 2);
    EXPECT_EQ(_maxwidth(view), MUI_MAXMAX);
    EXPECT_EQ(get(view, MUIA_Virtgroup_Width), 300u);
    EXPECT_EQ(get(view, MUIA_Virtgroup_Height), 200u);
    EXPECT_EQ(_left(content), 12);
    EXPECT_EQ(_width(content), 300);

    // The offsets are IPTR because they travel as tag values; the expected ones are signed, since
    // they are used to work out positions.
    struct Step {
        IPTR left, top;
        LONG expectLeft, expectTop;  // the offsets after clamping
    };
    // Inner box 98 x 47: offsets run 0..202 and 0..153.
    const Step steps[] = {{50, 20, 50, 20}, {1000, 1000, 202, 153}, {static_cast<IPTR>(-5), 0, 0, 0}};
    for (const Step &step : steps) {
        SetAttrs(view, MUIA_Virtgroup_Left, step.left, MUIA_Virtgroup_Top, step.top, TAG_DONE);
        EXPECT_EQ(static_cast<LONG>(get(view, MUIA_Virtgroup_Left)), step.expectLeft);
        EXPECT_EQ(static_cast<LONG>(get(view, MUIA_Virtgroup_Top)), step.expectTop);
        // Children move against the offset: 50 puts the left edge at 12 - 50 = -38.
        EXPECT_EQ(_left(content), 12 - step.expectLeft);
        EXPECT_EQ(_top(content), 13 - step.expectTop);
    }

    // Laid out again (a bigger room), the offsets stay inside the box.
    SetAttrs(view, MUIA_Virtgroup_Left, 150, TAG_DONE);
    // The inner box is now 250 wide, so the largest offset is 300 - 250 = 50 and the 150 set
    // before is pulled back to it.
    ASSERT_TRUE(MUI_LayoutInto(view, &ri, 10, 10, 252, 50));
    EXPECT_EQ(get(view, MUIA_Virtgroup_Left), 50u);
    EXPECT_EQ(_left(content), 12 - 50);
    // More room than the children need: the virtual box is the room.
    ASSERT_TRUE(MUI_LayoutInto(view, &ri, 0, 0, 500, 400));
    // 500 less the inner left of 2. With nothing left to scroll, the offset returns to 0.
    EXPECT_EQ(get(view, MUIA_Virtgroup_Width), 498u);
    EXPECT_EQ(get(view, MUIA_Virtgroup_Left), 0u);
    MUI_DisposeObject(view);

    // A plain group does not know the scroll attributes, so GetAttr reports failure.
    Object *plain = MUI_NewObject("Group.mui", TAG_DONE);
    IPTR left = 0;
    EXPECT_FALSE(GetAttr(MUIA_Virtgroup_Left, plain, &left));
    MUI_DisposeObject(plain);
}

TEST_F(Virtual, ChildrenAreClippedToTheInnerBox)
{
    BitMap *bitmap = AllocBitMap(64, 64, 24, BMF_CLEAR, nullptr);
    Layer_Info *info = NewLayerInfo();
    Layer *layer = CreateUpfrontLayer(info, bitmap, 0, 0, 63, 63, LAYERSIMPLE, nullptr);
    ASSERT_TRUE(bitmap && info && layer);
    // Drawing goes through the layer's own RastPort, because clipping works by a region installed
    // in the layer.
    ri.mri_RastPort = layer->rp;
    SetAPen(layer->rp, 0);
    RectFill(layer->rp, 0, 0, 63, 63);
    // Fixed at 100 by 100 inside a view of 20 by 20, so without clipping its fill would run far
    // past the view.
    Object *content = MUI_NewObject("Area.mui", MUIA_Background, MUII_Fill, MUIA_FixWidth, 100, MUIA_FixHeight, 100,
                                    TAG_DONE);
    Object *view = MUI_NewObject("Virtgroup.mui", MUIA_FillArea, FALSE, MUIA_Group_Child, content, TAG_DONE);
    ASSERT_TRUE(MUI_LayoutInto(view, &ri, 10, 10, 20, 20));
    MUI_Redraw(view, MADF_DRAWOBJECT);
    const LONG *pens = MUI_DefaultPens();
    // The view covers 10 to 29. Pixel 15, 15 is inside it. Pixel 40, 40 is outside but within the
    // child's area, so it stays pen 0 only if the child was clipped.
    EXPECT_EQ(Graphics_ReadRGB(layer->rp, 15, 15) & 0xFFFFFF, Graphics_PenColor(pens[MPEN_FILL]));
    EXPECT_EQ(Graphics_ReadRGB(layer->rp, 40, 40) & 0xFFFFFF, Graphics_PenColor(0));
    EXPECT_EQ(layer->ClipRegion, nullptr);  // given back after drawing

    // Nested clippings narrow each other.
    APTR outer = MUI_AddClipping(&ri, 0, 0, 32, 32);
    // The outer area covers 0 to 31 and the inner one 16 to 47, so 16 to 31 is left for drawing.
    // Of the pixels tested below, 20, 20 lies in both, 40, 20 in the inner one alone and 5, 5 in
    // the outer one alone.
    APTR inner = MUI_AddClipping(&ri, 16, 16, 32, 32);
    SetAPen(layer->rp, 4);
    RectFill(layer->rp, 0, 0, 63, 63);
    // Taken off in the reverse order of adding, as nested clippings have to be.
    MUI_RemoveClipping(&ri, inner);
    MUI_RemoveClipping(&ri, outer);
    EXPECT_EQ(Graphics_ReadRGB(layer->rp, 20, 20) & 0xFFFFFF, Graphics_PenColor(4));
    EXPECT_EQ(Graphics_ReadRGB(layer->rp, 40, 20) & 0xFFFFFF, Graphics_PenColor(0));
    EXPECT_NE(Graphics_ReadRGB(layer->rp, 5, 5) & 0xFFFFFF, Graphics_PenColor(4));
    MUI_DisposeObject(view);
    // Torn down from the top: the objects that draw, the layer, its layer info, and last the
    // bitmap the layer lies on.
    DeleteLayer(0, layer);
    DisposeLayerInfo(info);
    FreeBitMap(bitmap);
}

}  // namespace

#include "platform/display/RawKey.h"
#include "platform/mui/PropClass.h"
#include "platform/mui/ScrollgroupClass.h"
#include "platform/mui/WindowClass.h"

namespace {

// Fields other than class, code and position stay zero. The coordinates are cut to 16 bits, so
// they have to fit a WORD.
IntuiMessage mouse(ULONG cls, UWORD code, LONG x, LONG y)
{
    IntuiMessage imsg{};
    imsg.Class = cls;
    imsg.Code = code;
    imsg.MouseX = static_cast<WORD>(x);
    imsg.MouseY = static_cast<WORD>(y);
    return imsg;
}

TEST_F(Virtual, PropKeepsFirstInRangeAndFollowsTheKnob)
{
    // With 100 entries and 25 visible, the first one can be at most 75, so the 90 given here is
    // read back as 75.
    Object *prop = MUI_NewObject("Prop.mui", MUIA_Prop_Entries, 100, MUIA_Prop_Visible, 25, MUIA_Prop_First, 90,
                                 TAG_DONE);
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(get(prop, MUIA_Prop_First), 75u);
    ASSERT_TRUE(MUI_LayoutInto(prop, &ri, 0, 0, 14, 100));
    // A step larger than the way left stops at the end: 75 less 100 gives 0.
    DoMethod(prop, MUIM_Prop_Decrease, 100);
    EXPECT_EQ(get(prop, MUIA_Prop_First), 0u);
    DoMethod(prop, MUIM_Prop_Increase, 10);
    EXPECT_EQ(get(prop, MUIA_Prop_First), 10u);

    // The knob is a quarter of the track (25 rows), starting at 10/75 of the
    // rest. A click below it pages on; dragging it follows the pointer.
    SetAttrs(prop, MUIA_Prop_First, 0, TAG_DONE);
    // With the first entry at 0 the knob covers rows 0 to 24. Row 90 is below it, so the click
    // pages on by the 25 visible entries.
    IntuiMessage down = mouse(IDCMP_MOUSEBUTTONS, SELECTDOWN, 5, 90);
    DoMethod(prop, MUIM_HandleEvent, &down, MUIKEY_NONE);
    EXPECT_EQ(get(prop, MUIA_Prop_First), 25u);
    // The release ends this press, so that the next button press starts a new action.
    IntuiMessage up = mouse(IDCMP_MOUSEBUTTONS, SELECTUP, 5, 90);
    DoMethod(prop, MUIM_HandleEvent, &up, MUIKEY_NONE);
    // Knob now at rows 25..49: grab it at row 30 and move the pointer 15 down.
    IntuiMessage grab = mouse(IDCMP_MOUSEBUTTONS, SELECTDOWN, 5, 30);
    EXPECT_EQ(DoMethod(prop, MUIM_HandleEvent, &grab, MUIKEY_NONE), MUI_EventHandlerRC_Eat);
    // The knob has 75 free rows for 75 positions, so one row is one entry: 15 rows down from 25
    // gives 40. The drag counts from where the knob was grabbed and does not jump to the pointer.
    IntuiMessage move = mouse(IDCMP_MOUSEMOVE, IECODE_NOBUTTON, 5, 45);
    DoMethod(prop, MUIM_HandleEvent, &move, MUIKEY_NONE);
    EXPECT_EQ(get(prop, MUIA_Prop_First), 40u);
    // The release message still carries row 90, yet the value stays at 40, so letting go does not
    // move the knob. Later movement is not taken either and returns 0.
    DoMethod(prop, MUIM_HandleEvent, &up, MUIKEY_NONE);
    IntuiMessage elsewhere = mouse(IDCMP_MOUSEMOVE, IECODE_NOBUTTON, 5, 99);
    EXPECT_EQ(DoMethod(prop, MUIM_HandleEvent, &elsewhere, MUIKEY_NONE), 0u);
    EXPECT_EQ(get(prop, MUIA_Prop_First), 40u);
    MUI_DisposeObject(prop);
}

TEST_F(Virtual, ScrollBarsAndTheGroupMoveEachOther)
{
    Object *content = box(300, 400, MUI_MAXMAX, MUI_MAXMAX);
    Object *view = MUI_NewObject("Virtgroup.mui", MUIA_Group_Child, content, TAG_DONE);
    // The scroll group takes the view as its contents and makes both bars itself. Disposing it at
    // the end takes the view and the bars along.
    Object *scroll = MUI_NewObject("Scrollgroup.mui", MUIA_Scrollgroup_Contents, view, TAG_DONE);
    ASSERT_NE(scroll, nullptr);
    ASSERT_TRUE(MUI_LayoutInto(scroll, &ri, 0, 0, 114, 114));
    Object *vbar = reinterpret_cast<Object *>(get(scroll, MUIA_Scrollgroup_VertBar));
    Object *hbar = reinterpret_cast<Object *>(get(scroll, MUIA_Scrollgroup_HorizBar));
    ASSERT_TRUE(vbar && hbar);
    // The bars take their thickness (and frame); the view the rest.
    LONG barWidth = _width(vbar);
    EXPECT_EQ(_width(view), 114 - barWidth);
    // A bar's entries are the virtual size and its visible part is the view's inner size, both in
    // pixels, so a bar position is directly a scroll offset.
    EXPECT_EQ(get(vbar, MUIA_Prop_Entries), 400u);
    EXPECT_EQ(get(vbar, MUIA_Prop_Visible), static_cast<IPTR>(_mheight(view)));
    EXPECT_EQ(get(hbar, MUIA_Prop_Entries), 300u);

    // One direction: moving the bar scrolls the view and its child. The other follows, where
    // setting the view's offset moves the bar. A change must not bounce between the two for ever.
    SetAttrs(vbar, MUIA_Prop_First, 50, TAG_DONE);
    EXPECT_EQ(get(view, MUIA_Virtgroup_Top), 50u);
    EXPECT_EQ(_top(content), _mtop(view) - 50);
    SetAttrs(view, MUIA_Virtgroup_Left, 30, TAG_DONE);
    EXPECT_EQ(get(hbar, MUIA_Prop_First), 30u);

    struct Key {
        LONG key;
        IPTR top;
    };
    // A key step is an eighth of the visible height, at least one pixel.
    LONG step = std::max<LONG>(1, _mheight(view) / 8);
    LONG last = 400 - _mheight(view);
    // The keys build on each other, starting from offset 50. With a visible height of 100 the
    // offsets would be 62, 0, 300 and, a page back up, 200.
    const Key keys[] = {{MUIKEY_DOWN, static_cast<IPTR>(50 + step)}, {MUIKEY_TOP, 0}, {MUIKEY_BOTTOM, static_cast<IPTR>(last)},
                        {MUIKEY_PAGEUP, static_cast<IPTR>(last - _mheight(view))}};
    for (const Key &k : keys) {
        // Keys come as the second argument, so there is no mouse message and the pointer is null.
        EXPECT_EQ(DoMethod(scroll, MUIM_HandleEvent, nullptr, k.key), MUI_EventHandlerRC_Eat);
        EXPECT_EQ(get(view, MUIA_Virtgroup_Top), k.top);
        EXPECT_EQ(get(vbar, MUIA_Prop_First), k.top);
    }
    MUI_DisposeObject(scroll);
    // A scroll group without contents cannot be created.
    EXPECT_EQ(MUI_NewObject("Scrollgroup.mui", TAG_DONE), nullptr);
}

}  // namespace

#include "platform/mui/BalanceClass.h"

namespace {

TEST_F(Virtual, BalanceMovesRoomBetweenItsNeighbours)
{
    Object *left = box(20, 10, MUI_MAXMAX, MUI_MAXMAX);
    Object *balance = MUI_NewObject("Balance.mui", TAG_DONE);
    // The maximum of 150 is what limits dragging to the left further down, before the left
    // neighbour's minimum of 20 is reached.
    Object *right = box(20, 10, 150, MUI_MAXMAX);
    Object *row = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Spacing, 0, MUIA_Group_Child, left,
                                MUIA_Group_Child, balance, MUIA_Group_Child, right, TAG_DONE);
    ASSERT_NE(row, nullptr);
    // Of the 206 pixels the handle takes MUI_BALANCE_THICKNESS. The other 200 are shared evenly at
    // first, 100 to each side.
    ASSERT_TRUE(MUI_LayoutInto(row, &ri, 0, 0, 206, 40));
    EXPECT_EQ(_width(balance), MUI_BALANCE_THICKNESS);
    EXPECT_EQ(_width(left), 100);
    struct Drag {
        LONG to;          // where the pointer goes (from the middle of the handle)
        LONG leftWidth;   // afterwards
    };
    // Dragging right grows the left one; the right one keeps its minimum and
    // its maximum of 150.
    const Drag drags[] = {{30, 130}, {1000, 180}, {-1000, 50}};
    for (const Drag &drag : drags) {
        // Taken anew for each drag, since the handle has moved with the one before.
        LONG grab = _left(balance) + 3;
        IntuiMessage down = mouse(IDCMP_MOUSEBUTTONS, SELECTDOWN, grab, 20);
        EXPECT_EQ(DoMethod(balance, MUIM_HandleEvent, &down, MUIKEY_NONE), MUI_EventHandlerRC_Eat);
        IntuiMessage move = mouse(IDCMP_MOUSEMOVE, IECODE_NOBUTTON, grab + drag.to, 20);
        DoMethod(balance, MUIM_HandleEvent, &move, MUIKEY_NONE);
        IntuiMessage up = mouse(IDCMP_MOUSEBUTTONS, SELECTUP, grab + drag.to, 20);
        DoMethod(balance, MUIM_HandleEvent, &up, MUIKEY_NONE);
        EXPECT_EQ(_width(left), drag.leftWidth) << drag.to;
        // Whatever one side gains the other loses, also when a limit cuts the drag short.
        EXPECT_EQ(_width(left) + _width(right), 200);
    }
    MUI_DisposeObject(row);
}

}  // namespace

#include "platform/mui/MakeObject.h"
#include "platform/mui/SliderClass.h"

namespace {

TEST_F(Virtual, SlidersKeepTheirValueInRangeUnderBothNames)
{
    // Replaces the pens-only render info of the fixture with a full one. The fixture has no
    // destructor to free it, so the test does so at its end, after the slider is gone.
    MUI_InitRenderInfo(&ri, nullptr);
    Object *slider = MUI_MakeObject(MUIO_Slider, "_Level", 1, 9);
    ASSERT_NE(slider, nullptr);
    ULONG told = 0;
    // The 3 counts the words that follow it: the method, the trigger value and the address to
    // write to. The notification waits on the level attribute, while the test sets the numeric
    // value.
    DoMethod(slider, MUIM_Notify, MUIA_Slider_Level, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_WriteLong,
             MUIV_TriggerValue, &told);
    SetAttrs(slider, MUIA_Numeric_Value, 20, TAG_DONE);
    EXPECT_EQ(get(slider, MUIA_Slider_Level), 9u);
    EXPECT_EQ(told, 9u);  // the kept value, under the other name too
    ASSERT_TRUE(MUI_LayoutInto(slider, &ri, 0, 0, 200, 20));
    // A click left of the knob steps down; dragging to the far left gives
    // the minimum.
    IntuiMessage left = mouse(IDCMP_MOUSEBUTTONS, SELECTDOWN, _mleft(slider) + 2, 10);
    // At 9 the knob sits at the right end, so a press near the left edge is beside it and takes
    // one step, down to 8.
    DoMethod(slider, MUIM_HandleEvent, &left, MUIKEY_NONE);
    EXPECT_EQ(get(slider, MUIA_Numeric_Value), 8u);
    // 5 is the middle of 1 to 9, which puts the knob at the centre of the slider, where the next
    // press grabs it.
    SetAttrs(slider, MUIA_Numeric_Value, 5, TAG_DONE);
    LONG knobMiddle = _mleft(slider) + _mwidth(slider) / 2;
    IntuiMessage grab = mouse(IDCMP_MOUSEBUTTONS, SELECTDOWN, knobMiddle, 10);
    DoMethod(slider, MUIM_HandleEvent, &grab, MUIKEY_NONE);
    // The pointer ends 50 pixels outside the slider. The drag still counts, and the value stops at
    // the minimum of 1.
    IntuiMessage drag = mouse(IDCMP_MOUSEMOVE, IECODE_NOBUTTON, _mleft(slider) - 50, 10);
    DoMethod(slider, MUIM_HandleEvent, &drag, MUIKEY_NONE);
    EXPECT_EQ(get(slider, MUIA_Numeric_Value), 1u);
    EXPECT_EQ(told, 1u);
    MUI_DisposeObject(slider);
    MUI_FreeRenderInfo(&ri);
}

}  // namespace

namespace {

// A virtual group that notes its scroll notifications and, when asked,
// handles them itself (children stay where they are).
struct ScrollLog {
    std::vector<std::pair<LONG, LONG>> offsets;  // at each notification
    bool handleItself = false;
};
// Global because a dispatcher is a plain function without room for test data. Each part of the
// test resets it before relying on it.
ScrollLog g_scrollLog;

IPTR noting_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == MUIM_Virtgroup_Scroll) {
        // Records the offsets as they stand when the notification arrives, which is after the new
        // values are stored.
        g_scrollLog.offsets.emplace_back(static_cast<LONG>(get(obj, MUIA_Virtgroup_Left)),
                                         static_cast<LONG>(get(obj, MUIA_Virtgroup_Top)));
        // Returning here keeps the method from the superclass, and with it the movement of the
        // children. Everything else is passed on.
        if (g_scrollLog.handleItself)
            return TRUE;
    }
    return DoSuperMethodA(cl, obj, msg);
}

TEST_F(Virtual, OffsetChangesSendTheScrollNotification)
{
    // A private subclass with no instance data of its own. It has no public name, so its objects
    // are made with NewObject and the class pointer.
    MUI_CustomClass *noting = MUI_CreateCustomClass(nullptr, "Virtgroup.mui", nullptr, 0, noting_dispatch);
    ASSERT_NE(noting, nullptr);
    g_scrollLog = {};
    Object *content = box(300, 400, MUI_MAXMAX, MUI_MAXMAX);
    Object *view = NewObject(noting->mcc_Class, nullptr, MUIA_Group_Child, content, TAG_DONE);
    ASSERT_TRUE(MUI_LayoutInto(view, &ri, 0, 0, 100, 100));
    SetAttrs(view, MUIA_Virtgroup_Top, 40, TAG_DONE);
    SetAttrs(view, MUIA_Virtgroup_Top, 40, TAG_DONE);  // no change, no notification
    EXPECT_EQ(g_scrollLog.offsets, (std::vector<std::pair<LONG, LONG>>{{0, 40}}));
    EXPECT_EQ(_top(content), -40);
    // Handled by the subclass: the group leaves the children alone; passed
    // on later, they move by the whole change since they last moved.
    g_scrollLog.handleItself = true;
    // Both offsets change, but the children stay at -40 because the subclass keeps the
    // notification to itself.
    SetAttrs(view, MUIA_Virtgroup_Top, 60, MUIA_Virtgroup_Left, 10, TAG_DONE);
    EXPECT_EQ(_top(content), -40);
    g_scrollLog.handleItself = false;
    // Passed on now, the method makes up for what was missed: from -40 to -60 vertically and from
    // 0 to -10 horizontally.
    DoMethod(view, MUIM_Virtgroup_Scroll, 0);
    EXPECT_EQ(_top(content), -60);
    EXPECT_EQ(_left(content), -10);
    // A nonzero word moves by the offsets themselves (children laid out at 0).
    MUI_Layout(content, 0, 0, 300, 400, 0);
    // The children were just placed at 0, and the offsets are still 10 and 60. The nonzero word
    // shifts by those in full, without regard to what was moved before.
    DoMethod(view, MUIM_Virtgroup_Scroll, 1);
    EXPECT_EQ(_top(content), -60);
    MUI_DisposeObject(view);

    // Smooth scrolling in a scroll group: the view passes through steps.
    g_scrollLog = {};
    content = box(300, 400, MUI_MAXMAX, MUI_MAXMAX);
    // The subclass is used again, so that the log shows each step of a smooth scroll.
    view = NewObject(noting->mcc_Class, nullptr, MUIA_Group_Child, content, MUIA_Virtgroup_Smooth, TRUE, TAG_DONE);
    Object *scroll = MUI_NewObject("Scrollgroup.mui", MUIA_Scrollgroup_Contents, view, TAG_DONE);
    ASSERT_TRUE(MUI_LayoutInto(scroll, &ri, 0, 0, 114, 114));
    EXPECT_EQ(get(view, MUIA_Virtgroup_Smooth), TRUE);
    EXPECT_EQ(DoMethod(scroll, MUIM_HandleEvent, nullptr, MUIKEY_BOTTOM), MUI_EventHandlerRC_Eat);
    LONG last = 400 - _mheight(view);
    // One key press gives four notifications, each further down than the last, and the final one
    // lands exactly on the largest offset with no rounding left over.
    ASSERT_EQ(g_scrollLog.offsets.size(), 4u);
    for (size_t i = 1; i < g_scrollLog.offsets.size(); ++i)
        EXPECT_GT(g_scrollLog.offsets[i].second, g_scrollLog.offsets[i - 1].second);
    EXPECT_EQ(g_scrollLog.offsets.back().second, last);
    // With smooth scrolling off, the way back to the top is one jump and one log entry.
    SetAttrs(view, MUIA_Virtgroup_Smooth, FALSE, TAG_DONE);
    g_scrollLog.offsets.clear();
    DoMethod(scroll, MUIM_HandleEvent, nullptr, MUIKEY_TOP);
    EXPECT_EQ(g_scrollLog.offsets, (std::vector<std::pair<LONG, LONG>>{{0, 0}}));
    MUI_DisposeObject(scroll);
    // The class goes last, as it must not be deleted while an object of it still exists.
    MUI_DeleteCustomClass(noting);
}

}  // namespace

namespace {

// Auto bars: shown only while the contents need them; a bar taken can make
// the other one needed.
TEST_F(Virtual, AutoBarsComeOnlyWhenTheContentsDoNotFit)
{
    Object *content = box(300, 400, MUI_MAXMAX, MUI_MAXMAX);
    Object *view = MUI_NewObject("Virtgroup.mui", MUIA_Group_Child, content, TAG_DONE);
    Object *scroll = MUI_NewObject("Scrollgroup.mui", MUIA_Scrollgroup_Contents, view, MUIA_Scrollgroup_AutoBars,
                                   TRUE, TAG_DONE);
    ASSERT_NE(scroll, nullptr);
    Object *vbar = reinterpret_cast<Object *>(get(scroll, MUIA_Scrollgroup_VertBar));
    Object *hbar = reinterpret_cast<Object *>(get(scroll, MUIA_Scrollgroup_HorizBar));
    ASSERT_TRUE(vbar && hbar);
    // A first layout too small in both directions, so that both bars are in use when their
    // thickness is read.
    ASSERT_TRUE(MUI_LayoutInto(scroll, &ri, 0, 0, 100, 100));
    const LONG barWidth = _minwidth(vbar), barHeight = _minheight(hbar);
    struct Case {
        LONG width, height;
        bool vert, horiz;
    };
    // The contents need 300 by 400. In the third case the height of 200 calls for the vertical
    // bar, which leaves 299 of the width, one pixel short, so the horizontal bar comes too. One
    // pass over the two directions on their own would miss that.
    const Case cases[] = {
        {400, 500, false, false},
        {400, 200, true, false},             // only too low
        {300 + barWidth - 1, 200, true, true},  // the vertical bar makes it too narrow
        {200, 450, false, true},
        {100, 100, true, true},
    };
    for (const Case &c : cases) {
        // Packs the size into one number for the failure message: 400200 is 400 by 200.
        SCOPED_TRACE(c.width * 1000 + c.height);
        ASSERT_TRUE(MUI_LayoutInto(scroll, &ri, 0, 0, c.width, c.height));
        EXPECT_EQ(get(vbar, MUIA_ShowMe) != 0, c.vert);
        EXPECT_EQ(get(hbar, MUIA_ShowMe) != 0, c.horiz);
        // A hidden bar gives its room back, so the view is reduced by the bars that are shown and
        // by nothing else.
        EXPECT_EQ(_width(view), c.width - (c.vert ? barWidth : 0));
        EXPECT_EQ(_height(view), c.height - (c.horiz ? barHeight : 0));
        if (c.vert) {
            // The vertical bar sits flush with the right edge, as the scroll group starts at 0.
            EXPECT_EQ(_left(vbar), c.width - barWidth);
        }
    }
    MUI_DisposeObject(scroll);
}

}  // namespace
