// SpeedBar.mcc and SpeedButton.mcc: buttons made from records (spacers,
// the end mark, disabled flags, a replacement button class), styles handed
// on, the per-button method, notifications of the buttons, images drawn.

#include "platform/mui/SpeedBarClass.h"

#include <gtest/gtest.h>

#include "platform/graphics/BitMap.h"
#include "platform/graphics/ColorMap.h"
#include "platform/graphics/RastPort.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"

namespace {

IPTR get(Object *obj, Tag attr)
{
    // A getter that stores nothing leaves 0xdead here, so an unanswered attribute can't pass for
    // FALSE, zero or a null pointer.
    IPTR value = 0xdead;
    GetAttr(attr, obj, &value);
    return value;
}

int g_made;

// Counts objects made through the subclass and hands every method, OM_NEW included, to
// SpeedButton.mcc, so the buttons behave as usual. The count goes up before the superclass runs
// and is global, so a test has to reset it first.
IPTR counting_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == OM_NEW)
        ++g_made;
    return DoSuperMethodA(cl, obj, msg);
}

TEST(SpeedBar, RecordsMakeButtonsAndSpacersUpToTheEndMark)
{
    // Only the addresses of these ints matter: the test checks which pointer a button was given
    // and never draws the bar.
    int images[3] = {};
    APTR imageArray[] = {&images[0], &images[1], &images[2]};
    MUI_CustomClass *sub = MUI_CreateCustomClass(nullptr, "SpeedButton.mcc", nullptr, 0, counting_dispatch);
    ASSERT_NE(sub, nullptr);
    // The first field is an index into the image array or a marker. "Stop" sits at record 3 but
    // has index 2, so its button must carry &images[2]. The bar writes the buttons it makes back
    // into the object fields, which the checks below read.
    MUIS_SpeedBar_Button records[] = {
        {0, "Back", "Go back", MUIV_SpeedBar_Flag_Disabled, sub->mcc_Class, nullptr},
        {1, "Home", nullptr, 0, nullptr, nullptr},
        {MUIV_SpeedBar_Spacer, nullptr, nullptr, 0, nullptr, nullptr},
        {2, "Stop", nullptr, 0, nullptr, nullptr},
        {MUIV_SpeedBar_End, nullptr, nullptr, 0, nullptr, nullptr},
        {0, "after the end", nullptr, 0, nullptr, nullptr},
    };
    g_made = 0;
    Object *bar = MUI_NewObject("SpeedBar.mcc", MUIA_SpeedBar_Images, reinterpret_cast<IPTR>(imageArray),
                                MUIA_SpeedBar_Buttons, reinterpret_cast<IPTR>(records), MUIA_SpeedBar_Raised, TRUE,
                                MUIA_SpeedBar_Look, MUIV_SpeedButton_Look_Icons, MUIA_Group_Horiz, TRUE, TAG_DONE);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(g_made, 1);  // only the first record asked for the subclass
    ASSERT_NE(records[0].object, nullptr);
    ASSERT_NE(records[1].object, nullptr);
    // A spacer gets no button, so its object field stays null, as does that of the record behind
    // the end mark.
    EXPECT_EQ(records[2].object, nullptr);
    ASSERT_NE(records[3].object, nullptr);
    EXPECT_EQ(records[5].object, nullptr);
    EXPECT_EQ(get(records[0].object, MUIA_Disabled), TRUE);
    EXPECT_EQ(get(records[1].object, MUIA_Disabled), FALSE);
    EXPECT_STREQ(reinterpret_cast<const char *>(get(records[3].object, MUIA_SpeedButton_Label)), "Stop");
    EXPECT_EQ(get(records[3].object, MUIA_SpeedButton_Image), reinterpret_cast<IPTR>(&images[2]));
    EXPECT_EQ(get(records[1].object, MUIA_SpeedButton_Raised), TRUE);
    EXPECT_EQ(get(records[1].object, MUIA_SpeedButton_Borderless), FALSE);
    EXPECT_EQ(get(records[1].object, MUIA_SpeedButton_Look), MUIV_SpeedButton_Look_Icons);
    EXPECT_EQ(get(bar, MUIA_Group_Horiz), TRUE);
    // The bar goes first because its first button is an instance of the subclass, and a class can
    // be deleted only once it has no objects left.
    MUI_DisposeObject(bar);
    EXPECT_TRUE(MUI_DeleteCustomClass(sub));
}

TEST(SpeedBar, PerButtonMethodByRecordIndex)
{
    // The per-button method counts records, not buttons: the spacer takes index 1, so "Forward" is
    // reached with 2 although it is the second button.
    MUIS_SpeedBar_Button records[] = {
        {0, "Back", nullptr, MUIV_SpeedBar_Flag_Disabled, nullptr, nullptr},
        {MUIV_SpeedBar_Spacer, nullptr, nullptr, 0, nullptr, nullptr},
        {1, "Forward", nullptr, 0, nullptr, nullptr},
        {MUIV_SpeedBar_End, nullptr, nullptr, 0, nullptr, nullptr},
    };
    Object *bar = MUI_NewObject("SpeedBar.mcc", MUIA_SpeedBar_Buttons, reinterpret_cast<IPTR>(records), TAG_DONE);
    ASSERT_NE(bar, nullptr);
    IPTR disabled = 0xdead;
    EXPECT_TRUE(DoMethod(bar, MUIM_SpeedBar_DoOnButton, 0, OM_GET, MUIA_Disabled, &disabled));
    EXPECT_EQ(disabled, TRUE);
    DoMethod(bar, MUIM_SpeedBar_DoOnButton, 2, MUIM_Set, MUIA_UserData, 4);
    EXPECT_EQ(get(records[2].object, MUIA_UserData), 4u);
    DoMethod(bar, MUIM_SpeedBar_DoOnButton, 0, MUIM_Set, MUIA_Disabled, FALSE);
    EXPECT_EQ(get(records[0].object, MUIA_Disabled), FALSE);
    // Zero tells the caller that no button took the method. The same OM_GET on record 0 returned
    // nonzero above, so the result separates the cases; index 9 lies past the four records.
    EXPECT_EQ(DoMethod(bar, MUIM_SpeedBar_DoOnButton, 1, OM_GET, MUIA_Disabled, &disabled), 0u);   // spacer
    EXPECT_EQ(DoMethod(bar, MUIM_SpeedBar_DoOnButton, 9, OM_GET, MUIA_Disabled, &disabled), 0u);   // none
    MUI_DisposeObject(bar);
}

TEST(SpeedBar, ButtonNotifiesPressedAndSelected)
{
    Object *button = MUI_NewObject("SpeedButton.mcc", MUIA_SpeedButton_Label, reinterpret_cast<IPTR>("- New -"),
                                   MUIA_UserData, 7, MUIA_Draggable, TRUE, TAG_DONE);
    ASSERT_NE(button, nullptr);
    Object *target = MUI_NewObject("Notify.mui", TAG_DONE);
    // Both notifications write to the same attribute of the target with different values, so 1 or
    // 2 there shows which fired last.
    DoMethod(button, MUIM_Notify, MUIA_Pressed, FALSE, target, 3, MUIM_Set, MUIA_UserData, 1);
    DoMethod(button, MUIM_Notify, MUIA_Selected, TRUE, target, 3, MUIM_Set, MUIA_UserData, 2);
    // The button was never set to pressed, yet setting FALSE has to trigger the notification.
    SetAttrs(button, MUIA_Pressed, FALSE, TAG_DONE);
    EXPECT_EQ(get(target, MUIA_UserData), 1u);
    SetAttrs(button, MUIA_Selected, TRUE, TAG_DONE);
    EXPECT_EQ(get(target, MUIA_UserData), 2u);
    EXPECT_EQ(get(button, MUIA_Selected), TRUE);
    // The button's own user data is still 7: the notifications wrote to the target only.
    EXPECT_EQ(get(button, MUIA_UserData), 7u);
    EXPECT_EQ(get(button, MUIA_InputMode), MUIV_InputMode_RelVerify);
    SetAttrs(button, MUIA_SpeedButton_Label, reinterpret_cast<IPTR>("Reload"), TAG_DONE);
    EXPECT_STREQ(reinterpret_cast<const char *>(get(button, MUIA_SpeedButton_Label)), "Reload");
    MUI_DisposeObject(target);
    MUI_DisposeObject(button);
}

}  // namespace

namespace {

// A 16 x 2 image of two planes: row 0 colours 1, 2, 3, 0 in its first four
// pixels, row 1 all 0 (left undrawn).
struct TwoPlaneImage {
    // A pixel's colour takes bit 0 from plane 0 and bit 1 from plane 1, leftmost pixel in the top
    // bit. 0xA0 is 1010 and 0x60 is 0110 in the upper half, giving 1, 2, 3, 0.
    UBYTE plane0[4] = {0xA0, 0x00, 0x00, 0x00};  // pixels 0 and 2
    UBYTE plane1[4] = {0x60, 0x00, 0x00, 0x00};  // pixels 1 and 2
    // Three 32-bit values, red, green and blue, for each of the four colours. Colour 3 repeats its
    // bytes across the full width, so it comes out as 0x123456 at eight bits a channel.
    ULONG colours[12] = {0, 0, 0, 0xFFFFFFFF, 0, 0, 0, 0xFFFFFFFF, 0, 0x12121212, 0x34343434, 0x56565656};
    BitMap bitmap{};
    MUIS_SpeedButton_Image image{};
    // The bitmap and the image point into this same object, so it must not be copied or moved and
    // has to outlive the buttons that use it.
    TwoPlaneImage()
    {
        // Two bytes a row hold 16 pixels; two rows make the four bytes of each plane array.
        bitmap.BytesPerRow = 2;
        bitmap.Rows = 2;
        bitmap.Depth = 2;
        bitmap.Width = 16;
        bitmap.Planes[0] = plane0;
        bitmap.Planes[1] = plane1;
        image = {16, 2, &bitmap, colours};
    }
};

TEST(SpeedButton, TheImageIsDrawnAboveTheLabelInItsColours)
{
    TwoPlaneImage picture;
    // 24 bits deep, so the colours can be read back exactly instead of as the nearest pen.
    BitMap *target = AllocBitMap(80, 60, 24, BMF_CLEAR, nullptr);
    ASSERT_NE(target, nullptr);
    RastPort rp;
    InitRastPort(&rp);
    rp.BitMap = target;
    MUI_RenderInfo ri{};
    ASSERT_TRUE(MUI_InitRenderInfo(&ri, &rp));
    struct Case {
        IPTR look;
        bool drawn;
    };
    // Indexed by the look itself, so the three look values have to stay within 0 to 2.
    LONG heights[3] = {};
    for (const Case c : {Case{MUIV_SpeedButton_Look_IconsText, true}, Case{MUIV_SpeedButton_Look_Icons, true},
                         Case{MUIV_SpeedButton_Look_Text, false}}) {
        SCOPED_TRACE(c.look);
        Object *button = MUI_NewObject("SpeedButton.mcc", MUIA_SpeedButton_Label, "Go", MUIA_SpeedButton_Image,
                                       reinterpret_cast<IPTR>(&picture.image), MUIA_SpeedButton_Look, c.look,
                                       MUIA_SpeedButton_Borderless, TRUE, TAG_DONE);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(MUI_LayoutInto(button, &ri, 0, 0, 16, 40));
        heights[c.look] = _minheight(button);
        // Asked again (every relayout asks), the size stays.
        MUI_AskMinMax(button, nullptr);
        // A size that added the image's height to the previous result would grow with each call
        // and fail the next check.
        MUI_AskMinMax(button, nullptr);
        EXPECT_EQ(_minheight(button), heights[c.look]);
        ASSERT_TRUE(MUI_Layout(button, 0, 0, _width(button), _height(button), 0));
        EXPECT_GE(_minwidth(button), 16);
        // Grey over the whole 80 x 60 bitmap wipes the previous look's pixels, so a match below
        // can come only from this redraw.
        SetRPAttrs(&rp, RPTAG_APenColor, 0x808080, TAG_DONE);
        RectFill(&rp, 0, 0, 79, 59);
        MUI_Redraw(button, MADF_DRAWOBJECT);
        // The image lies above the inner area, in the space counted by _addtop. Icons alone need
        // its 2 rows; otherwise the test steps up 4, the 2 rows and 2 more. With _top 0 and
        // _addtop 6 that is row 4 or row 2.
        const LONG top = _top(button) + _addtop(button) - (c.look == MUIV_SpeedButton_Look_Icons ? 2 : 4);
        // The 16 pixel image is centred across the button: a width of 24 puts its left edge at 4.
        const LONG left = _left(button) + (_width(button) - 16) / 2;
        if (c.drawn) {
            // The mask drops the top byte, leaving only red, green and blue to compare.
            EXPECT_EQ(Graphics_ReadRGB(&rp, left + 0, top) & 0xFFFFFF, 0xFF0000u);
            EXPECT_EQ(Graphics_ReadRGB(&rp, left + 1, top) & 0xFFFFFF, 0x00FF00u);
            EXPECT_EQ(Graphics_ReadRGB(&rp, left + 2, top) & 0xFFFFFF, 0x123456u);
        }
        // Colour 0 lets the button's background show.
        EXPECT_NE(Graphics_ReadRGB(&rp, left + 3, top) & 0xFFFFFF, 0x123456u);
        // Undoes the layout while the render info still exists; the next look then starts with a
        // new button.
        MUI_Unlayout(button);
        MUI_DisposeObject(button);
    }
    // Icons alone take the image's height, not a line of text.
    EXPECT_LT(heights[MUIV_SpeedButton_Look_Icons], heights[MUIV_SpeedButton_Look_Text]);
    // With both shown, the image's rows add to the line of text.
    EXPECT_GT(heights[MUIV_SpeedButton_Look_IconsText], heights[MUIV_SpeedButton_Look_Text]);
    // The render info was set up on the rastport that draws into this bitmap, so it is released
    // before the bitmap.
    MUI_FreeRenderInfo(&ri);
    FreeBitMap(target);
}

}  // namespace
