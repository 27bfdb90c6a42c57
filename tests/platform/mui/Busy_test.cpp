// Busy.mcc: the block bounces along the bar step by step; the timer runs
// only while the bar is shown in an open window, and the application's
// timer moves it.

#include "platform/mui/BusyClass.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/display/Display.h"
#include "platform/exec/Signal.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/WindowClass.h"

namespace {

IPTR get(Object *obj, Tag attr)
{
    // Stays in place if the object stores nothing, so an unanswered attribute can't pass for a 0.
    IPTR value = 0xdead;
    GetAttr(attr, obj, &value);
    return value;
}

TEST(Busy, MoveBouncesBetweenTheEnds)
{
    Object *busy = MUI_NewObject("Busy.mcc", TAG_DONE);
    ASSERT_NE(busy, nullptr);
    std::vector<IPTR> seen;
    // The position is read before each move, so seen[i] is the place after i moves. With 5 steps
    // the run would be 0 1 2 3 4 3 2 1 0 1: each end is visited once per turn, not twice.
    for (LONG i = 0; i < 2 * kBusySteps; ++i) {
        seen.push_back(get(busy, MUIA_Busy_Position));
        DoMethod(busy, MUIM_Busy_Move);
    }
    EXPECT_EQ(seen[0], 0u);
    EXPECT_EQ(seen[kBusySteps - 1], static_cast<IPTR>(kBusySteps - 1));  // the far end
    EXPECT_EQ(seen[kBusySteps], static_cast<IPTR>(kBusySteps - 2));      // and back
    EXPECT_EQ(seen[2 * kBusySteps - 2], 0u);
    EXPECT_EQ(seen[2 * kBusySteps - 1], 1u);
    EXPECT_EQ(get(busy, MUIA_Busy_Moving), FALSE);  // not shown
    MUI_DisposeObject(busy);
}

TEST(Busy, SpeedHasAFloorAndOffStops)
{
    struct Case {
        IPTR given;
        IPTR expected;
    };
    // 0 means off and is kept as it is, while 1 is raised to the floor of 10.
    const Case cases[] = {{0, 0}, {1, 10}, {10, 10}, {100, 100}};
    Object *busy = MUI_NewObject("Busy.mcc", TAG_DONE);
    ASSERT_NE(busy, nullptr);
    EXPECT_EQ(get(busy, MUIA_Busy_Speed), 40u);
    for (const Case &c : cases) {
        SetAttrs(busy, MUIA_Busy_Speed, c.given, TAG_DONE);
        EXPECT_EQ(get(busy, MUIA_Busy_Speed), c.expected) << c.given;
    }
    MUI_DisposeObject(busy);
}

struct BusyWindow : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
    }
    void TearDown() override
    {
        // Closes in the reverse order of SetUp, as Intuition was opened on top of the display.
        Intuition_Close();
        Display_Close();
    }
};

TEST_F(BusyWindow, TimerMovesTheBarWhileShown)
{
    Object *busy = MUI_NewObject("Busy.mcc", MUIA_Busy_Speed, 10, MUIA_FixWidth, 80, MUIA_FixHeight, 8, TAG_DONE);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, busy, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
    ASSERT_NE(app, nullptr);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    EXPECT_EQ(get(busy, MUIA_Busy_Moving), TRUE);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Ends as soon as the bar has moved twice. The round and time limits are checked between
    // rounds and turn a dead timer into a failed expectation.
    for (int round = 0; round < 500 && get(busy, MUIA_Busy_Position) < 2 && std::chrono::steady_clock::now() < until;
         ++round) {
        // Each NewInput call handles what has arrived and stores the signals to wait for. If it
        // stores none, the loop calls it again at once.
        ULONG signals = 0;
        DoMethod(app, MUIM_Application_NewInput, &signals);
        if (signals)
            Wait(signals);  // the timer's signal among them
    }
    EXPECT_GE(get(busy, MUIA_Busy_Position), 2u);
    // Switching the speed off stops the timer although the bar is still shown, and a new speed
    // starts it again.
    SetAttrs(busy, MUIA_Busy_Speed, MUIV_Busy_Speed_Off, TAG_DONE);
    EXPECT_EQ(get(busy, MUIA_Busy_Moving), FALSE);
    SetAttrs(busy, MUIA_Busy_Speed, 20, TAG_DONE);
    EXPECT_EQ(get(busy, MUIA_Busy_Moving), TRUE);
    SetAttrs(window, MUIA_Window_Open, FALSE, TAG_DONE);
    EXPECT_EQ(get(busy, MUIA_Busy_Moving), FALSE);
    // The application owns the window, and the window the bar, so this disposes of all three.
    MUI_DisposeObject(app);
}

}  // namespace
