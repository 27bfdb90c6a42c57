// SpeedBar.mcc and SpeedButton.mcc: buttons made from records (spacers,
// the end mark, disabled flags, a replacement button class), styles handed
// on, the per-button method, notifications of the buttons.

#include "platform/mui/SpeedBarClass.h"

#include <gtest/gtest.h>

#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"

namespace {

IPTR get(Object *obj, Tag attr)
{
    IPTR value = 0xdead;
    GetAttr(attr, obj, &value);
    return value;
}

int g_made;

IPTR counting_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == OM_NEW)
        ++g_made;
    return DoSuperMethodA(cl, obj, msg);
}

TEST(SpeedBar, RecordsMakeButtonsAndSpacersUpToTheEndMark)
{
    int images[3] = {};
    APTR imageArray[] = {&images[0], &images[1], &images[2]};
    MUI_CustomClass *sub = MUI_CreateCustomClass(nullptr, "SpeedButton.mcc", nullptr, 0, counting_dispatch);
    ASSERT_NE(sub, nullptr);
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
    MUI_DisposeObject(bar);
    EXPECT_TRUE(MUI_DeleteCustomClass(sub));
}

TEST(SpeedBar, PerButtonMethodByRecordIndex)
{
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
    DoMethod(button, MUIM_Notify, MUIA_Pressed, FALSE, target, 3, MUIM_Set, MUIA_UserData, 1);
    DoMethod(button, MUIM_Notify, MUIA_Selected, TRUE, target, 3, MUIM_Set, MUIA_UserData, 2);
    SetAttrs(button, MUIA_Pressed, FALSE, TAG_DONE);
    EXPECT_EQ(get(target, MUIA_UserData), 1u);
    SetAttrs(button, MUIA_Selected, TRUE, TAG_DONE);
    EXPECT_EQ(get(target, MUIA_UserData), 2u);
    EXPECT_EQ(get(button, MUIA_Selected), TRUE);
    EXPECT_EQ(get(button, MUIA_UserData), 7u);
    EXPECT_EQ(get(button, MUIA_InputMode), MUIV_InputMode_RelVerify);
    SetAttrs(button, MUIA_SpeedButton_Label, reinterpret_cast<IPTR>("Reload"), TAG_DONE);
    EXPECT_STREQ(reinterpret_cast<const char *>(get(button, MUIA_SpeedButton_Label)), "Reload");
    MUI_DisposeObject(target);
    MUI_DisposeObject(button);
}

}  // namespace
