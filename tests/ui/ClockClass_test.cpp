// The status-bar clock with a hand-set time: the blinking colon, minutes
// and hours (also after a jump of whole hours), the seconds switched on and
// off by method, by its menu and by the setting, and its tick in a window.

#include "ui/ClockClass.h"

#include <chrono>
#include <string>
#include <thread>

#include "WindowPartsFixture.h"
#include "core/GUI.h"
#include "include/PrefIds.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/ContextMenu.h"
#include "platform/mui/WindowClass.h"

namespace {

struct tm g_now = {};
// Counts how often the time was asked for; the window test uses it to notice a tick without
// sending one.
int g_reads = 0;

void fake_time(struct tm *out)
{
    ++g_reads;
    *out = g_now;
}

void at(int hour, int minute, int second)
{
    g_now.tm_hour = hour;
    g_now.tm_min = minute;
    g_now.tm_sec = second;
}

// Offscreen provides the drawing surroundings, so its SetUp runs first and its TearDown last. The
// time source is in place before any clock is made, because a new clock shows the time at once.
struct ClockTest : winparts_test::Offscreen {
    Object *clock = nullptr;
    void SetUp() override
    {
        Offscreen::SetUp();
        Clock_SetTimeSource(fake_time);
        at(12, 5, 10);
        ASSERT_TRUE(Clock_CreateClass());
    }
    void TearDown() override
    {
        // A test that hands its clock to another owner sets this to null, which keeps the object
        // from being disposed of twice. The class is deleted after its object.
        if (clock)
            MUI_DisposeObject(clock);
        Clock_DeleteClass();
        Clock_SetTimeSource(nullptr);
        Offscreen::TearDown();
    }
    Object *make()
    {
        clock = NewObject(Clock_GetClass()->mcc_Class, nullptr, TAG_DONE);
        EXPECT_NE(clock, nullptr);
        return clock;
    }
    // Sets the time and sends one tick by hand, so the tests do not wait for real seconds to pass.
    std::string tick(int hour, int minute, int second)
    {
        at(hour, minute, second);
        DoMethod(clock, MM_Clock_Tick);
        return Clock_Shown(clock);
    }
};

TEST_F(ClockTest, TheColonBlinksAndTheHourFollowsEvenAJump)
{
    // Must come before make(), because a clock takes the setting when it is created.
    Prefs_SetInt(PREF_GENERAL_CLOCKSECONDS, 0);
    make();
    EXPECT_EQ(Clock_Shown(clock), "12:05");  // the time shows at once
    struct Step {
        int hour, minute, second;
        const char *shown;
    };
    // In these steps the colon shows on even seconds and gives way to a space on odd ones. The
    // 14:06 step keeps minute 6 from the step before, so a clock that looked at the hour only when
    // the minute changed would still show 12.
    const Step steps[] = {
        {12, 5, 11, "12 05"}, {12, 5, 12, "12:05"}, {12, 6, 13, "12 06"},
        {14, 6, 14, "14:06"},  // the hour jumped, the minute did not
        {23, 59, 59, "23 59"}, {0, 0, 0, "00:00"},
    };
    for (const Step &step : steps)
        EXPECT_EQ(tick(step.hour, step.minute, step.second), step.shown);
}

TEST_F(ClockTest, SecondsComeAndGoAndTheChoiceIsKept)
{
    Prefs_SetInt(PREF_GENERAL_CLOCKSECONDS, 0);
    make();
    // The minimum width is known only once the clock has been laid out, so it is measured in a
    // layout of its own before and after the seconds appear.
    ASSERT_TRUE(MUI_LayoutInto(clock, &ri, 0, 0, 120, 20));
    const LONG narrow = _minwidth(clock);
    MUI_Unlayout(clock);

    DoMethod(clock, MM_Clock_ShowSeconds, 1);
    EXPECT_EQ(Clock_Shown(clock), "12:05:10");
    // The fallback is the opposite of the expected value here and in the later checks, so a
    // setting that was never stored would fail the test.
    EXPECT_EQ(Prefs_GetInt(PREF_GENERAL_CLOCKSECONDS, 0), 1);
    EXPECT_EQ(tick(12, 5, 11), "12:05:11");  // no blinking with seconds
    ASSERT_TRUE(MUI_LayoutInto(clock, &ri, 0, 0, 120, 20));
    EXPECT_GT(_minwidth(clock), narrow);
    MUI_Unlayout(clock);
    DoMethod(clock, MM_Clock_ShowSeconds, 1);  // already shown: nothing more
    DoMethod(clock, MM_Clock_ShowSeconds, 2);  // not a choice
    EXPECT_EQ(Clock_Shown(clock), "12:05:11");

    // The context menu switches them the other way each time.
    auto strip = reinterpret_cast<Object *>(DoMethod(clock, MUIM_ContextMenuBuild, 0, 0));
    ASSERT_NE(strip, nullptr);
    // Finds the menu item by its user data, 1, and not by its label.
    Object *item = reinterpret_cast<Object *>(DoMethod(strip, MUIM_FindUData, 1));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(GUI_GetAttr(item, MUIA_Menuitem_Checked));
    DoMethod(clock, MUIM_ContextMenuChoice, item);
    // The choice redraws the clock without a tick. The time still stands at second 11, so the
    // colon is in its blank phase.
    EXPECT_EQ(Clock_Shown(clock), "12 05");
    EXPECT_FALSE(GUI_GetAttr(item, MUIA_Menuitem_Checked));
    EXPECT_EQ(Prefs_GetInt(PREF_GENERAL_CLOCKSECONDS, 1), 0);
    DoMethod(clock, MUIM_ContextMenuChoice, item);
    EXPECT_EQ(Clock_Shown(clock), "12:05:11");
    EXPECT_EQ(Prefs_GetInt(PREF_GENERAL_CLOCKSECONDS, 0), 1);

    // A new clock starts from the setting.
    MUI_DisposeObject(clock);
    // make() stores the new clock in the member, so TearDown disposes of this one. The menu is
    // asked for again below because the earlier strip came from the old clock.
    make();
    EXPECT_EQ(Clock_Shown(clock), "12:05:11");
    strip = reinterpret_cast<Object *>(DoMethod(clock, MUIM_ContextMenuBuild, 0, 0));
    EXPECT_TRUE(GUI_GetAttr(reinterpret_cast<Object *>(DoMethod(strip, MUIM_FindUData, 1)), MUIA_Menuitem_Checked));
}

TEST_F(ClockTest, ItTicksWhileItsWindowIsOpen)
{
    Prefs_SetInt(PREF_GENERAL_CLOCKSECONDS, 0);
    make();
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, clock, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
    ASSERT_NE(app, nullptr);
    // Keeps a pointer for reading only; it is valid until the application is disposed of at the
    // end.
    Object *owned = clock;
    clock = nullptr;  // the application has it now
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    at(12, 5, 11);
    // Taken after the window has opened, so reads made while creating or opening the clock do not
    // pass for a tick.
    const int reads = g_reads;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Ticks arrive only while the application handles its input, so the loop keeps calling it, for
    // at most 5 seconds.
    while (g_reads == reads && std::chrono::steady_clock::now() < until) {
        ULONG signals = 0;
        DoMethod(app, MUIM_Application_NewInput, &signals);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GT(g_reads, reads);
    EXPECT_EQ(Clock_Shown(owned), "12 05");
    // Closed, it ticks no more.
    SetAttrs(window, MUIA_Window_Open, FALSE, TAG_DONE);
    const int closedReads = g_reads;
    // Waits a little over a second so that a tick still pending would fall due, then handles input
    // three times to give it the chance to arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    for (int i = 0; i < 3; ++i) {
        ULONG signals = 0;
        DoMethod(app, MUIM_Application_NewInput, &signals);
    }
    EXPECT_EQ(g_reads, closedReads);
    // Disposes of the window and the clock along with the application.
    MUI_DisposeObject(app);
}

}  // namespace
