// The splash window: the seven start-up steps fill its gauge with each
// step's text, and opening it never takes the keyboard from the window
// that has it.

#include "ui/SplashWindowClass.h"

#include <gtest/gtest.h>

#include "core/CatalogStrings.h"
#include "include/CatalogIds.h"
#include "platform/display/Display.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/WindowClass.h"

namespace {

// Starts from 0, so a null object, or an attribute that GetAttr leaves unset, reads as 0 and not
// as stack garbage.
IPTR attr(Object *obj, IPTR attribute)
{
    IPTR value = 0;
    if (obj)
        GetAttr(attribute, obj, &value);
    return value;
}

TEST(SplashWindow, SevenStepsFillTheGaugeAndOpeningItTakesNoFocus)
{
    // Display, Intuition and the class are brought up in this order and taken down in reverse at
    // the end, since each needs the one before it.
    ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
    ASSERT_TRUE(Intuition_Open());
    ASSERT_TRUE(SplashWindow_CreateClass());
    Object *other = MUI_NewObject("Window.mui", MUIA_Window_Title, "Other", MUIA_Window_RootObject,
                                  MUI_NewObject("Rectangle.mui", MUIA_FixWidth, 50, MUIA_FixHeight, 50, TAG_DONE),
                                  TAG_DONE);
    Object *splash = NewObject(SplashWindow_GetClass()->mcc_Class, nullptr, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, other, MUIA_Application_Window, splash,
                                TAG_DONE);
    ASSERT_TRUE(splash && app);
    // The other window is opened and activated first, so there is an active window that opening
    // the splash could disturb.
    SetAttrs(other, MUIA_Window_Open, TRUE, MUIA_Window_Activate, TRUE, TAG_DONE);
    SetAttrs(splash, MUIA_Window_Open, TRUE, TAG_DONE);
    ULONG signals = 0;
    // One input pass lets the application handle what both openings left pending before the
    // activation state is read.
    DoMethod(app, MUIM_Application_NewInput, &signals);
    EXPECT_TRUE(attr(splash, MUIA_Window_Open));
    EXPECT_FALSE(attr(splash, MUIA_Window_Activate));
    EXPECT_TRUE(attr(other, MUIA_Window_Activate));

    Object *gauge = SplashWindow_Gauge(splash);
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(attr(gauge, MUIA_Gauge_Max), SPLASH_STEPS);
    EXPECT_EQ(attr(gauge, MUIA_Gauge_Current), 0u);
    const ULONG texts[] = {MSG_LOADING_COOKIES, MSG_LOADING_AUTHENTICATIONS, MSG_LOADING_IMAGE_DECODER,
                           MSG_LOADING_HISTORY, MSG_CHECKING_CACHE,          MSG_LOADING_PLUGINS,
                           MSG_DONE_STARTING_UP};
    // Counts the calls made: 0 before the loop, 1 after the first text and 7 after the last, which
    // must equal the gauge's maximum.
    IPTR step = 0;
    for (ULONG text : texts) {
        // A single call both moves the gauge on by one and replaces its text, so both are checked
        // after each step.
        DoMethod(splash, MM_Splash_Status, CatalogStrings[text]);
        EXPECT_EQ(attr(gauge, MUIA_Gauge_Current), ++step);
        EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(attr(gauge, MUIA_Gauge_InfoText)), CatalogStrings[text]);
    }
    EXPECT_EQ(attr(gauge, MUIA_Gauge_Current), attr(gauge, MUIA_Gauge_Max)) << "full after the seventh";
    // Disposes of both windows along with the application, which has to happen before their class
    // is deleted.
    MUI_DisposeObject(app);
    SplashWindow_DeleteClass();
    Intuition_Close();
    Display_Close();
}

}  // namespace
