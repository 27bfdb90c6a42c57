// Colorfield, Pendisplay and Poppen: colours, pen specs round trip, the
// chooser window.

#include "platform/mui/PoppenClass.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/display/Display.h"
#include "platform/graphics/ColorMap.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MUIPen.h"
#include "platform/mui/NotifyClass.h"
#include "platform/mui/WindowClass.h"

namespace {

// Checks colours as they pass between 32-bit RGB components, pen spec texts and allocated pens.
// The spec conversions are tested alone; the objects are shown in a window, because they get a pen
// when they are set up there. The fixture keeps the application that owns the shown objects and
// disposes it before Intuition and the display close. The last test drives the chooser window
// through open, cancel and accept.
IPTR get(Object *obj, IPTR attr)
{
    IPTR value = 0;
    GetAttr(attr, obj, &value);
    return value;
}

// Copies the text, so a result stays valid when the object's spec changes later.
std::string spec(Object *obj) { return reinterpret_cast<CONST_STRPTR>(get(obj, MUIA_Pendisplay_Spec)); }

// app stays null in a test that fails before show, and TearDown then has nothing to dispose.
struct Pens : ::testing::Test {
    Object *app = nullptr;
    Object *window = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
    }
    void TearDown() override
    {
        if (app)
            MUI_DisposeObject(app);
        Intuition_Close();
        Display_Close();
    }
    // Wraps root in a window and an application and opens it. The tree belongs to app afterwards,
    // so tests must not dispose root themselves.
    void show(Object *root)
    {
        window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, root, TAG_DONE);
        app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
        ASSERT_NE(app, nullptr);
        SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    }
};

TEST(PenSpecs, RoundTripThroughColours)
{
    const ULONG colours[] = {0x000000, 0xFFFFFF, 0x123456, 0xFF0080};
    for (ULONG c : colours) {
        char text[MUI_PENSPEC_SIZE];
        MUI_PenSpecFromColor(c, text);
        // The text must be shorter than the buffer size, which leaves a byte for the terminator.
        EXPECT_LT(std::string(text).size(), MUI_PENSPEC_SIZE);
        ULONG back = 0;
        ASSERT_TRUE(MUI_PenSpecColor(text, &back)) << text;
        EXPECT_EQ(back, c) << text;
    }
    // Among the refused forms are an empty text, an unknown letter, too few components, a trailing
    // comma, a component that is not hexadecimal, an index of 8, a missing number and trailing
    // characters.
    const char *bad[] = {"", "x1", "r1,2", "r1,2,3,", "rg,0,0", "s8", "m8", "p", "s1x"};
    for (const char *b : bad) {
        ULONG out = 0;
        EXPECT_FALSE(MUI_PenSpecColor(b, &out)) << b;
    }
}

TEST_F(Pens, ColorfieldTakesAPenOfItsColour)
{
    // Components are 32 bits wide and the pen colour uses the top byte of each, so these three
    // give 0x112233.
    const ULONG rgb[3] = {0x11111111, 0x22222222, 0x33333333};
    Object *field = MUI_NewObject("Colorfield.mui", MUIA_Colorfield_RGB, rgb, MUIA_FixWidth, 10, MUIA_FixHeight, 10,
                                  TAG_DONE);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(static_cast<LONG>(get(field, MUIA_Colorfield_Pen)), -1);  // not set up
    show(field);
    LONG pen = static_cast<LONG>(get(field, MUIA_Colorfield_Pen));
    ASSERT_GE(pen, 0);
    EXPECT_EQ(Graphics_PenColor(pen), 0x112233u);
    SetAttrs(field, MUIA_Colorfield_Blue, 0xFFFFFFFF, TAG_DONE);
    EXPECT_EQ(get(field, MUIA_Colorfield_Blue), 0xFFFFFFFFu);
    // The pen is read again because a new colour may bring another pen number. Red and green keep
    // 0x11 and 0x22 while blue becomes 0xFF.
    EXPECT_EQ(Graphics_PenColor(static_cast<LONG>(get(field, MUIA_Colorfield_Pen))), 0x1122FFu);
    auto now = reinterpret_cast<const ULONG *>(get(field, MUIA_Colorfield_RGB));
    EXPECT_EQ(now[0], 0x11111111u);
}

TEST_F(Pens, PendisplaySpecsAndColours)
{
    Object *display = MUI_NewObject("Pendisplay.mui", MUIA_Pendisplay_Spec, "r12000000,34000000,56000000", TAG_DONE);
    Object *watcher = MUI_NewObject("Pendisplay.mui", TAG_DONE);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(spec(watcher), "m5");  // default: the text pen
    // Both objects share one window, so both have pens when the colours are compared.
    show(MUI_NewObject("Group.mui", MUIA_Group_Child, display, MUIA_Group_Child, watcher, TAG_DONE));
    EXPECT_EQ(Graphics_PenColor(static_cast<LONG>(get(display, MUIA_Pendisplay_Pen))), 0x123456u);
    DoMethod(display, MUIM_Notify, MUIA_Pendisplay_Spec, MUIV_EveryTime, watcher, 3, MUIM_Set, MUIA_Pendisplay_Spec,
             MUIV_TriggerValue);
    // The top byte of a component is repeated through the spec: 0x80000000 is written as 80808080.
    const ULONG rgb[3] = {0xFF000000, 0x80000000, 0x00000000};
    SetAttrs(display, MUIA_Pendisplay_RGBcolor, rgb, TAG_DONE);
    EXPECT_EQ(spec(display), "rffffffff,80808080,00000000");
    EXPECT_EQ(spec(watcher), spec(display));  // notified as a spec
    EXPECT_EQ(Graphics_PenColor(static_cast<LONG>(get(watcher, MUIA_Pendisplay_Pen))), 0xFF8000u);
    auto back = reinterpret_cast<const ULONG *>(get(display, MUIA_Pendisplay_RGBcolor));
    // Compares the top byte alone, as the lower bytes may come back as repeats of it.
    EXPECT_EQ(back[1] >> 24, 0x80u);
    // A spec longer than the 32-byte buffer is cut, never overrun.
    std::string longSpec = "r" + std::string(60, 'f');
    SetAttrs(display, MUIA_Pendisplay_Spec, longSpec.c_str(), TAG_DONE);
    // The 61 characters are cut to 31, which leaves room for the terminator.
    EXPECT_EQ(spec(display).size(), MUI_PENSPEC_SIZE - 1);
    // System and palette forms round trip as text.
    for (const char *text : {"s2", "p4", "m0"}) {
        SetAttrs(display, MUIA_Pendisplay_Spec, text, TAG_DONE);
        EXPECT_EQ(spec(display), text);
    }
}

TEST_F(Pens, PoppenChooserOkAndCancel)
{
    Object *pop = MUI_NewObject("Poppen.mui", MUIA_Window_Title, "Text:", MUIA_Pendisplay_Spec,
                                "r10000000,20000000,30000000", TAG_DONE);
    ASSERT_NE(pop, nullptr);
    show(pop);
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(get(pop, MUIA_Window_Title)), "Text:");
    ASSERT_TRUE(DoMethod(pop, MUIM_Poppen_Open));
    auto chooser = reinterpret_cast<Object *>(get(pop, MUIA_Poppen_Window));
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(get(chooser, MUIA_Window_Open));
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(get(chooser, MUIA_Window_Title)), "Text:");
    // Find the sliders: the root's children 2..4.
    Object *root = reinterpret_cast<Object *>(get(chooser, MUIA_Window_RootObject));
    ASSERT_NE(root, nullptr);
    std::vector<Object *> sliders;
    auto children = reinterpret_cast<MinList *>(get(root, MUIA_Group_ChildList));
    ASSERT_NE(children, nullptr);
    // NextObject moves state along the list and returns null at its end, so the loop needs the
    // list head as its start.
    APTR state = children->mlh_Head;
    for (Object *child; (child = NextObject(&state)) != nullptr;)
        if (MUI_GetClass("Slider.mui") == OCLASS(child))
            sliders.push_back(child);
    // The sliders are picked by class and stay in child order: index 0 is red, 1 green and 2 blue,
    // with the top byte of the component as value.
    ASSERT_EQ(sliders.size(), 3u);
    EXPECT_EQ(get(sliders[0], MUIA_Numeric_Value), 0x10u);
    EXPECT_EQ(get(sliders[2], MUIA_Numeric_Value), 0x30u);
    // This change is dropped by the cancel below, so the spec keeps its original text.
    SetAttrs(sliders[0], MUIA_Numeric_Value, 0xAB, TAG_DONE);
    EXPECT_TRUE(DoMethod(pop, MUIM_Poppen_Close, FALSE));  // cancel
    EXPECT_EQ(spec(pop), "r10000000,20000000,30000000");
    EXPECT_EQ(get(pop, MUIA_Poppen_Window), 0u);
    ASSERT_TRUE(DoMethod(pop, MUIM_Poppen_Open));
    // The slider pointers come from the first opening. They still hold because the chooser's
    // objects outlive a close, even though MUIA_Poppen_Window reads 0 in between.
    EXPECT_EQ(get(sliders[0], MUIA_Numeric_Value), 0x10u);  // starts again at the spec
    SetAttrs(sliders[1], MUIA_Numeric_Value, 0xCD, TAG_DONE);
    EXPECT_TRUE(DoMethod(pop, MUIM_Poppen_Close, TRUE));
    // Accepting rebuilds the spec from the sliders, so the untouched red turns from 10000000 into
    // 10101010 as well.
    EXPECT_EQ(spec(pop), "r10101010,cdcdcdcd,30303030");
    EXPECT_FALSE(DoMethod(pop, MUIM_Poppen_Close, TRUE));  // not open
}

}  // namespace
