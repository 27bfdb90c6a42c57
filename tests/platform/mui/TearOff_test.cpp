// TearOffBay.mcc and TearOffPanel.mcc: bays know their sibling bays once
// each; a panel holds its contents, keeps its label, and its orientation
// notifies and lays the panel out the same way.

#include "platform/mui/TearOffBayClass.h"
#include "platform/mui/TearOffPanelClass.h"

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

TEST(TearOff, BaysLinkEachOtherOnce)
{
    Object *top = MUI_NewObject("TearOffBay.mcc", MUIA_VertWeight, 0, TAG_DONE);
    Object *left = MUI_NewObject("TearOffBay.mcc", TAG_DONE);
    Object *bottom = MUI_NewObject("TearOffBay.mcc", TAG_DONE);
    ASSERT_NE(top, nullptr);
    SetAttrs(top, MUIA_TearOffBay_LinkedBay, reinterpret_cast<IPTR>(left), TAG_DONE);
    SetAttrs(top, MUIA_TearOffBay_LinkedBay, reinterpret_cast<IPTR>(bottom), TAG_DONE);
    SetAttrs(top, MUIA_TearOffBay_LinkedBay, reinterpret_cast<IPTR>(left), TAG_DONE);
    EXPECT_EQ(get(top, MUIA_TearOffBay_Bays), 2u);
    EXPECT_EQ(get(left, MUIA_TearOffBay_Bays), 0u);
    MUI_DisposeObject(top);
    MUI_DisposeObject(left);
    MUI_DisposeObject(bottom);
}

TEST(TearOff, PanelOrientationNotifiesAndLaysOut)
{
    Object *contents = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, TAG_DONE);
    Object *panel = MUI_NewObject("TearOffPanel.mcc", MUIA_TearOffPanel_Label, reinterpret_cast<IPTR>("Navigation"),
                                  MUIA_TearOffPanel_Contents, reinterpret_cast<IPTR>(contents), MUIA_InnerTop, 1,
                                  MUIA_InnerBottom, 1, MUIA_TearOffPanel_Horizontal, TRUE, TAG_DONE);
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char *>(get(panel, MUIA_TearOffPanel_Label)), "Navigation");
    EXPECT_EQ(get(panel, MUIA_TearOffPanel_Horizontal), TRUE);
    EXPECT_EQ(get(panel, MUIA_Group_Horiz), TRUE);
    Object *bay = MUI_NewObject("TearOffBay.mcc", MUIA_Group_Child, panel, TAG_DONE);
    ASSERT_NE(bay, nullptr);
    // The browser's three notifications: the value, the group, a rebuild.
    DoMethod(panel, MUIM_Notify, MUIA_TearOffPanel_Horizontal, MUIV_EveryTime, contents, 3, MUIM_Set,
             MUIA_Group_Horiz, MUIV_TriggerValue);
    SetAttrs(panel, MUIA_TearOffPanel_Horizontal, FALSE, TAG_DONE);
    EXPECT_EQ(get(contents, MUIA_Group_Horiz), FALSE);
    EXPECT_EQ(get(panel, MUIA_Group_Horiz), FALSE);
    MUI_DisposeObject(bay);  // with the panel and its contents
}

}  // namespace
