// The network lamps: where each lamp sits, what a lamp looks like, one
// state change drawn once by every lamp object, and states set from
// another task.

#include "ui/NetLampsClass.h"

#include <thread>
#include <vector>

#include "WindowPartsFixture.h"
#include "include/PrefIds.h"

namespace {

struct NetLampsTest : winparts_test::Offscreen {
    std::vector<Object *> lamps;
    void SetUp() override
    {
        Offscreen::SetUp();
        ASSERT_TRUE(NetLamps_CreateClass());
        for (LONG slot = 0; slot < LONG(NETLAMPS_SLOTS); ++slot)
            NetLamps_SetState(slot, 0);
    }
    void TearDown() override
    {
        for (Object *lamp : lamps) {
            MUI_Unlayout(lamp);
            MUI_DisposeObject(lamp);
        }
        NetLamps_DeleteClass();
        Offscreen::TearDown();
    }
    Object *lamp_at(LONG left, LONG top)
    {
        Object *lamp = NewObject(NetLamps_GetClass()->mcc_Class, nullptr, TAG_DONE);
        EXPECT_NE(lamp, nullptr);
        if (!lamp)
            return nullptr;
        lamps.push_back(lamp);
        EXPECT_TRUE(MUI_LayoutInto(lamp, &ri, left, top, 40, 15));
        return lamp;
    }
    // The colour at the middle of a slot's lamp body.
    ULONG lamp_colour(Object *lamp, ULONG count, ULONG slot)
    {
        const NetLampPlace place = NetLamps_Place(count, slot);
        return rgb(_mleft(lamp) + place.x + 3, _mtop(lamp) + place.y + 3);
    }
};

TEST(NetLampsPlace, TwoRowsTheLoneLampBetweenThem)
{
    struct Case {
        ULONG count, slot;
        LONG x, y;
    };
    const Case cases[] = {
        {7, 0, 0, 0},  {7, 2, 16, 0}, {7, 3, 24, 3}, {7, 4, 0, 8}, {7, 6, 16, 8},
        {8, 3, 24, 0}, {8, 4, 0, 8},  {8, 7, 24, 8}, {1, 0, 0, 3}, {32, 16, 0, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " lamps, slot " << c.slot);
        const NetLampPlace place = NetLamps_Place(c.count, c.slot);
        EXPECT_EQ(place.x, c.x);
        EXPECT_EQ(place.y, c.y);
    }
}

TEST_F(NetLampsTest, ALampIsARingABodyAndAHighlight)
{
    Prefs_SetInt(PREF_NET_MAXCONNECTIONS, 8);
    clear();
    Object *lamp = lamp_at(10, 10);
    NetLamps_SetState(0, 3);
    MUI_Redraw(lamp, MADF_DRAWOBJECT);
    const LONG *pens = MUI_DefaultPens();
    const ULONG shadow = Graphics_PenColor(pens[MPEN_SHADOW]), shine = Graphics_PenColor(pens[MPEN_SHINE]);
    const ULONG back = Graphics_PenColor(pens[MPEN_BACKGROUND]), body = NetLamps_Colour(3);
    // The 7 x 7 picture of slot 0, row by row: s shadow, h shine, b body,
    // w white, . background.
    const char *rows[] = {
        "..sss..", ".sbbbh.", "sbwbbbh", "sbbbbbh", "sbbbbbh", ".sbbbh.", "..hhh..",
    };
    const LONG left = _mleft(lamp), top = _mtop(lamp) + (_mheight(lamp) - 15) / 2;
    for (LONG y = 0; y < 7; ++y)
        for (LONG x = 0; x < 7; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            const char kind = rows[y][x];
            const ULONG want = kind == 's' ? shadow : kind == 'h' ? shine : kind == 'b' ? body
                               : kind == 'w' ? 0xffffff : back;
            EXPECT_EQ(rgb(left + x, top + y), want);
        }
    // Every state has its colour.
    for (LONG state = 0; state < LONG(NETLAMPS_STATES); ++state) {
        NetLamps_SetState(1, state);
        MUI_Redraw(lamp, MADF_DRAWOBJECT);
        EXPECT_EQ(lamp_colour(lamp, 8, 1), NetLamps_Colour(state)) << "state " << state;
    }
    EXPECT_EQ(NetLamps_Colour(4), 0x008f00u);
    EXPECT_EQ(NetLamps_Colour(5), 0x7f7689u);
}

TEST_F(NetLampsTest, TheCountComesFromTheSettingsAtSetupAndSetsTheWidth)
{
    struct Case {
        LONG setting;
        LONG width;
    };
    const Case cases[] = {{7, 31}, {8, 31}, {1, 7}, {32, 127}, {0, 7}, {40, 127}};
    for (const Case &c : cases) {
        Prefs_SetInt(PREF_NET_MAXCONNECTIONS, c.setting);
        Object *lamp = NewObject(NetLamps_GetClass()->mcc_Class, nullptr, TAG_DONE);
        ASSERT_NE(lamp, nullptr);
        ASSERT_TRUE(MUI_LayoutInto(lamp, &ri, 0, 0, 150, 20));
        EXPECT_EQ(_minwidth(lamp), c.width) << "setting " << c.setting;
        EXPECT_EQ(_minheight(lamp), 15);
        MUI_Unlayout(lamp);
        MUI_DisposeObject(lamp);
    }
}

TEST_F(NetLampsTest, OneChangeIsDrawnOnceByEveryLampObject)
{
    Prefs_SetInt(PREF_NET_MAXCONNECTIONS, 7);
    Object *first = lamp_at(0, 0);
    Object *second = lamp_at(100, 30);
    MUI_Redraw(first, MADF_DRAWOBJECT);
    MUI_Redraw(second, MADF_DRAWOBJECT);
    NetLamps_SetState(3, 1);
    EXPECT_EQ(lamp_colour(first, 7, 3), NetLamps_Colour(0));  // nothing before the queue runs
    MethodQueue_Dispatch();
    EXPECT_EQ(lamp_colour(first, 7, 3), NetLamps_Colour(1));
    EXPECT_EQ(lamp_colour(second, 7, 3), NetLamps_Colour(1));
    // Drawn by both, the change waits for nobody: an update draws nothing,
    // and the other lamps were not drawn again.
    clear();
    MUI_Redraw(first, MADF_DRAWUPDATE);
    MUI_Redraw(second, MADF_DRAWUPDATE);
    EXPECT_EQ(lamp_colour(first, 7, 3), 0x123456u);
    EXPECT_EQ(lamp_colour(second, 7, 3), 0x123456u);
    // An update after a change draws only the changed lamp.
    NetLamps_SetState(6, 2);
    MethodQueue_Dispatch();
    EXPECT_EQ(lamp_colour(first, 7, 6), NetLamps_Colour(2));
    EXPECT_EQ(lamp_colour(second, 7, 6), NetLamps_Colour(2));
    EXPECT_EQ(lamp_colour(first, 7, 0), 0x123456u);
    // A lamp object that goes is never drawn by calls queued for it, and
    // states out of range are ignored.
    NetLamps_SetState(0, 3);
    MUI_Unlayout(second);
    MethodQueue_Dispatch();
    NetLamps_SetState(-1, 2);
    NetLamps_SetState(32, 2);
    NetLamps_SetState(2, 6);
    EXPECT_EQ(NetLamps_State(2), 0);
    EXPECT_EQ(NetLamps_State(32), 0);
}

TEST_F(NetLampsTest, StatesFromAnotherTaskPersistForANewWindow)
{
    Prefs_SetInt(PREF_NET_MAXCONNECTIONS, 8);
    Object *lamp = lamp_at(0, 0);
    std::thread server([] {
        for (int round = 0; round < 200; ++round)
            for (LONG slot = 0; slot < 8; ++slot)
                NetLamps_SetState(slot, (round + slot) % 6);
        NetLamps_SetState(5, 4);
    });
    for (int i = 0; i < 50; ++i) {
        MethodQueue_Dispatch();
        MUI_Redraw(lamp, MADF_DRAWOBJECT);
    }
    server.join();
    MethodQueue_Dispatch();
    EXPECT_EQ(NetLamps_State(5), 4);
    // A lamp object set up later shows the states as they are.
    Object *later = lamp_at(100, 30);
    MUI_Redraw(later, MADF_DRAWOBJECT);
    EXPECT_EQ(lamp_colour(later, 8, 5), NetLamps_Colour(4));
    EXPECT_EQ(lamp_colour(lamp, 8, 5), NetLamps_Colour(4));
}

}  // namespace
