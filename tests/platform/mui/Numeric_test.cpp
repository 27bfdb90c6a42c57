// Numeric.mui: range, format, stepping and notification; Scale.mui sizes.

#include "platform/mui/NumericClass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/Display.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/WindowClass.h"

namespace {

// Creates numeric objects, changes them through attributes and methods, and reads the value back
// to see what the object kept. Intuition needs the display, so the fixture opens the headless
// display first and closes in reverse order. Two tests work on objects outside a window; the last
// builds an application tree, because sizes and redrawing need an open window.
IPTR get(Object *obj, IPTR attr)
{
    IPTR value = 0;
    GetAttr(attr, obj, &value);
    return value;
}

struct Numerics : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
    }
    void TearDown() override
    {
        Intuition_Close();
        Display_Close();
    }
};

TEST_F(Numerics, ValueStaysInRangeAndSteps)
{
    // The rows run in order on one object, so a row starts from the value the row before left: 10
    // - 4 = 6, then 6 - 100 stops at the minimum -5, and -5 + 1 = -4. The largest LONG added to -4
    // gives 2147483643, which is cut to 10.
    struct Step {
        IPTR method;
        LONG amount;
        LONG expected;
    };
    Object *n = MUI_NewObject("Numeric.mui", MUIA_Numeric_Min, -5, MUIA_Numeric_Max, 10, MUIA_Numeric_Value, 50,
                              MUIA_Numeric_Default, 3, TAG_DONE);
    ASSERT_NE(n, nullptr);
    // IPTR is unsigned, so values go through LONG before they are compared with negative numbers.
    EXPECT_EQ(static_cast<LONG>(get(n, MUIA_Numeric_Value)), 10);  // kept in range at creation
    const Step steps[] = {
        {MUIM_Numeric_Decrease, 4, 6},  {MUIM_Numeric_Decrease, 100, -5}, {MUIM_Numeric_Increase, 1, -4},
        {MUIM_Numeric_Increase, 0x7FFFFFFF, 10}, {MUIM_Numeric_SetDefault, 0, 3},
    };
    for (const Step &s : steps) {
        DoMethod(n, s.method, s.amount);
        EXPECT_EQ(static_cast<LONG>(get(n, MUIA_Numeric_Value)), s.expected) << s.method << " " << s.amount;
    }
    // Setting the attribute is cut like stepping. The -5 it leaves lies outside the range set
    // next.
    SetAttrs(n, MUIA_Numeric_Value, -100, TAG_DONE);
    EXPECT_EQ(static_cast<LONG>(get(n, MUIA_Numeric_Value)), -5);
    // A narrower range pulls the value in.
    SetAttrs(n, MUIA_Numeric_Min, 0, TAG_DONE);
    EXPECT_EQ(static_cast<LONG>(get(n, MUIA_Numeric_Value)), 0);
    MUI_DisposeObject(n);
}

TEST_F(Numerics, FormatAndNotificationOfTheKeptValue)
{
    Object *n = MUI_NewObject("Numeric.mui", MUIA_Numeric_Max, 100, MUIA_Numeric_Format, "%ld %%", TAG_DONE);
    // The limit of 1000 leaves room for 500, so the target would show 500 if the requested value
    // were passed on.
    Object *target = MUI_NewObject("Numeric.mui", MUIA_Numeric_Max, 1000, TAG_DONE);
    ASSERT_NE(n, nullptr);
    // The number to format comes as the argument; n itself is not at 42. In the format, %% prints
    // a single percent sign.
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(DoMethod(n, MUIM_Numeric_Stringify, 42)), "42 %");
    // The 3 counts the parameters that follow it: the method, the attribute and the placeholder
    // for the new value.
    DoMethod(n, MUIM_Notify, MUIA_Numeric_Value, MUIV_EveryTime, target, 3, MUIM_Set, MUIA_Numeric_Value,
             MUIV_TriggerValue);
    SetAttrs(n, MUIA_Numeric_Value, 500, TAG_DONE);
    EXPECT_EQ(get(target, MUIA_Numeric_Value), 100u);  // the kept value, not the asked one
    // n moves to 7 silently, so the target stays at 100.
    SetAttrs(n, MUIA_Numeric_Value, 7, MUIA_NoNotify, TRUE, TAG_DONE);
    EXPECT_EQ(get(target, MUIA_Numeric_Value), 100u);
    SetAttrs(n, MUIA_Numeric_Format, "Level %ld", TAG_DONE);
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(DoMethod(n, MUIM_Numeric_Stringify, 7)), "Level 7");
    MUI_DisposeObject(target);
    MUI_DisposeObject(n);
}

TEST_F(Numerics, ShownInAWindowWithAScale)
{
    Object *n = MUI_NewObject("Numeric.mui", MUIA_Numeric_Max, 99999, TAG_DONE);
    Object *horiz = MUI_NewObject("Scale.mui", TAG_DONE);
    Object *vert = MUI_NewObject("Scale.mui", MUIA_Scale_Horiz, FALSE, TAG_DONE);
    Object *root = MUI_NewObject("Group.mui", MUIA_Group_Child, n, MUIA_Group_Child, horiz, MUIA_Group_Child, vert,
                                 TAG_DONE);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, root, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
    ASSERT_NE(app, nullptr);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    // The size macros below read the layout, which exists once the window is open.
    ASSERT_TRUE(get(window, MUIA_Window_Open));
    EXPECT_GT(_minwidth(n), 0);  // wide enough for "99999"
    EXPECT_GT(_minheight(horiz), 0);
    EXPECT_FALSE(get(vert, MUIA_Scale_Horiz));
    // A vertical scale may stretch in height, a horizontal one far less.
    EXPECT_GT(_maxheight(vert), _maxheight(horiz));
    SetAttrs(n, MUIA_Numeric_Value, 12345, TAG_DONE);  // redraws while shown
    // The application owns the window, and through it the group and its three children.
    MUI_DisposeObject(app);
}

}  // namespace
