// The transfer animation: frames cut from the picture strip (with and
// without a tool-type file), the frame steps while running and the rest on
// frame 0, the drag link and the menu item that hides it everywhere.

#include "ui/TransferAnimClass.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "WindowPartsFixture.h"
#include "core/App.h"
#include "core/GUI.h"
#include "include/AppIds.h"
#include "include/BrowserIds.h"
#include "include/PrefIds.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/ContextMenu.h"
#include "platform/mui/MenustripClass.h"

namespace {

namespace fs = std::filesystem;
using namespace winparts_test;

// Frame i of the strip is filled with colour i.
ULONG frame_colour(ULONG frame) { return (frame * 16) << 16 | 0x40 << 8 | (255 - frame * 16); }

// Builds a picture whose colour index rises by one with each frameWidth columns and wraps at 16.
// With frames of 10, column 25 has index 2, so a single pixel tells which frame was drawn.
std::string strip(UWORD width, UWORD height, UWORD frameWidth)
{
    std::vector<UBYTE> indices(size_t(width) * height);
    for (UWORD y = 0; y < height; ++y)
        for (UWORD x = 0; x < width; ++x)
            indices[size_t(y) * width + x] = UBYTE((x / frameWidth) % 16);
    std::string cmap;
    for (ULONG i = 0; i < 16; ++i) {
        // Each colour is stored as red, green and blue bytes; the casts to char keep only the low
        // eight bits of each shift.
        const ULONG c = frame_colour(i);
        cmap += std::string{char(c >> 16), char(c >> 8), char(c)};
    }
    // Four planes give the 16 indices that the colour map fills.
    return form("ILBM", bmhd(width, height, 4, 0) + chunk("CMAP", cmap) +
                            chunk("BODY", planar_body(width, height, 4, indices)));
}

std::vector<IPTR> g_broadcasts;

// Notes the first argument of a broadcast and answers it here, so no window is needed. Everything
// else goes on to the real application class.
IPTR recording_app(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == MM_App_BroadcastToWindows) {
        g_broadcasts.push_back(reinterpret_cast<IPTR *>(msg)[1]);
        return 0;
    }
    return DoSuperMethodA(cl, obj, msg);
}

// The objects made by a test are collected in anims and released in TearDown, so a test that stops
// early still leaves none behind.
struct TransferAnimTest : Offscreen {
    std::string dir;
    std::vector<Object *> anims;
    void SetUp() override
    {
        Offscreen::SetUp();
        char pattern[] = "/tmp/transferanim_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // Points the class at the temporary directory, which holds no picture until a test writes
        // one.
        TransferAnim_SetPicturePath((dir + "/TransferAnim").c_str());
        ASSERT_TRUE(TransferAnim_CreateClass());
    }
    void TearDown() override
    {
        // The objects have to go before their class. Some were already taken out of layout by the
        // test or never laid out, so this may be called on an object without a layout.
        for (Object *anim : anims) {
            MUI_Unlayout(anim);
            MUI_DisposeObject(anim);
        }
        TransferAnim_DeleteClass();
        TransferAnim_SetPicturePath(nullptr);
        fs::remove_all(dir);
        Offscreen::TearDown();
    }
    Object *shown_anim(LONG left = 0)
    {
        Object *anim = NewObject(TransferAnim_GetClass()->mcc_Class, nullptr, TAG_DONE);
        EXPECT_NE(anim, nullptr);
        if (anim) {
            // Noted before the layout is tried, so the object is disposed of even if that fails.
            anims.push_back(anim);
            EXPECT_TRUE(MUI_LayoutInto(anim, &ri, left, 0, 60, 40));
        }
        return anim;
    }
    // Without tool types, an .info file from an earlier call stays where it is; a caller that
    // wants none has to remove it first.
    void picture(UWORD width, UWORD height, UWORD frameWidth, const char *toolTypes = nullptr)
    {
        ASSERT_TRUE(write_file(dir + "/TransferAnim", strip(width, height, frameWidth)));
        if (toolTypes) {
            ASSERT_TRUE(write_file(dir + "/TransferAnim.info", toolTypes));
        }
    }
};

TEST_F(TransferAnimTest, AStripWithoutToolTypesIsSixteenFramesShownInTurn)
{
    // The picture has to be on disk before an object is laid out, as that is when it is wanted.
    picture(160, 4, 10);
    Object *anim = shown_anim();
    const TransferAnimPicture loaded = TransferAnim_Picture();
    // Without tool types the strip is cut into 16 equal frames: 160 pixels make 16 frames of 10.
    EXPECT_EQ(loaded.frames, 16u);
    EXPECT_EQ(loaded.frameWidth, 10u);
    EXPECT_EQ(loaded.frameHeight, 4u);
    EXPECT_EQ(loaded.frameTicks, 100u);
    // Equal minimum and maximum pin the object to the width of one frame.
    EXPECT_EQ(_minwidth(anim), 10);
    EXPECT_EQ(_maxwidth(anim), 10);
    EXPECT_EQ(_minheight(anim), 4);

    MUI_Redraw(anim, MADF_DRAWOBJECT);
    // The pixel at 9, 3 is the last of a 10 by 4 frame, so the frame has to be drawn to its far
    // corner.
    EXPECT_EQ(rgb(_mleft(anim) + 9, _mtop(anim) + 3), frame_colour(0));
    DoMethod(anim, MM_TransferAnim_NextFrame);
    EXPECT_EQ(TransferAnim_Frame(anim), 0);  // not running: nothing to do

    SetAttrs(anim, MA_TransferAnim_Running, TRUE, TAG_DONE);
    std::vector<LONG> shown;
    for (int tick = 0; tick < 16; ++tick) {
        DoMethod(anim, MM_TransferAnim_NextFrame);
        shown.push_back(TransferAnim_Frame(anim));
        EXPECT_EQ(rgb(_mleft(anim) + 5, _mtop(anim) + 1), frame_colour(ULONG(shown.back())));
    }
    // A tick steps first and then draws, so the list begins with 1. Running goes from frame 14
    // back to 0 without showing frame 15, which is why the sixteenth tick lands on 1 again.
    EXPECT_EQ(shown, (std::vector<LONG>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 1}));

    // Stopped, it comes to rest on frame 0 at the next tick and stays.
    SetAttrs(anim, MA_TransferAnim_Running, FALSE, TAG_DONE);
    // Clearing the attribute leaves the current frame standing; the return to 0 waits for the next
    // tick.
    EXPECT_EQ(TransferAnim_Frame(anim), 1);
    DoMethod(anim, MM_TransferAnim_NextFrame);
    EXPECT_EQ(TransferAnim_Frame(anim), 0);
    EXPECT_EQ(rgb(_mleft(anim) + 5, _mtop(anim) + 1), frame_colour(0));
    // Wipes the frame, so the fill colour still being there after another tick shows that nothing
    // was drawn.
    clear();
    DoMethod(anim, MM_TransferAnim_NextFrame);
    EXPECT_EQ(rgb(_mleft(anim) + 5, _mtop(anim) + 1), 0x123456u);  // no more drawing
}

TEST_F(TransferAnimTest, ToolTypesSetTheFrameWidthAndInterval)
{
    struct Case {
        const char *what;
        UWORD width;
        const char *toolTypes;
        ULONG frameWidth, frames, ticks;
    };
    // The frame count is the picture's width divided by the frame width, and at least 1: 160 by 32
    // gives 5, and 160 by 500 gives 1 where the division gives 0. A strip of 10 pixels can't be
    // cut in 16, so its frames become 1 pixel wide. Key names may be in lower case.
    const Case cases[] = {
        {"frame width", 160, "FRAMEWIDTH=20\n", 20, 8, 100},
        {"width when no frame width", 160, "WIDTH=40\nFRAMETICKS=250\n", 40, 4, 250},
        {"frame width before width", 160, "WIDTH=40\nFRAMEWIDTH=32\n", 32, 5, 100},
        {"a frame width of 0 keeps the strip's", 160, "FRAMEWIDTH=0\n", 10, 16, 100},
        {"no busy loop", 160, "FRAMETICKS=0\n", 10, 16, 10},
        {"not a number", 160, "FRAMEWIDTH=abc\nframeticks=50\n", 10, 16, 50},
        {"wider than the picture", 160, "FRAMEWIDTH=500\n", 500, 1, 100},
        {"a strip narrower than 16 pixels", 10, nullptr, 1, 10, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Rows without tool types would otherwise inherit the file of the row before.
        fs::remove(dir + "/TransferAnim.info");
        picture(c.width, 4, 10, c.toolTypes);
        Object *anim = shown_anim();
        const TransferAnimPicture loaded = TransferAnim_Picture();
        EXPECT_EQ(loaded.frameWidth, c.frameWidth);
        EXPECT_EQ(loaded.frames, c.frames);
        EXPECT_EQ(loaded.frameTicks, c.ticks);
        SetAttrs(anim, MA_TransferAnim_Running, TRUE, TAG_DONE);
        for (int tick = 0; tick < 3; ++tick)
            DoMethod(anim, MM_TransferAnim_NextFrame);
        MUI_Redraw(anim, MADF_DRAWOBJECT);  // a frame past the picture's end draws what there is
        // Ends the use of the picture within the round, so the next row loads its own; the object
        // itself lives until TearDown.
        MUI_Unlayout(anim);
        EXPECT_EQ(TransferAnim_Picture().frames, 0u);  // freed after the last user
    }
}

TEST_F(TransferAnimTest, ThePictureIsSharedAndAMissingOneShowsNothing)
{
    Object *lone = shown_anim();
    EXPECT_EQ(TransferAnim_Picture().frames, 0u);
    // With no picture to measure, the object falls back to a fixed size.
    EXPECT_EQ(_minwidth(lone), LONG(TRANSFERANIM_FRAME_WIDTH));
    EXPECT_EQ(_minheight(lone), LONG(TRANSFERANIM_FRAME_HEIGHT));
    // Running without a picture must not move the frame on, since there are no frames to count
    // through.
    SetAttrs(lone, MA_TransferAnim_Running, TRUE, TAG_DONE);
    DoMethod(lone, MM_TransferAnim_NextFrame);
    clear();
    MUI_Redraw(lone, MADF_DRAWOBJECT);
    EXPECT_EQ(TransferAnim_Frame(lone), 0);
    MUI_Unlayout(lone);

    picture(160, 4, 10);
    Object *first = shown_anim(0);
    // Placed at 80, clear of the first object's 60 columns, so each can be checked by its own
    // pixels.
    Object *second = shown_anim(80);
    EXPECT_EQ(TransferAnim_Picture().frames, 16u);
    MUI_Unlayout(first);
    EXPECT_EQ(TransferAnim_Picture().frames, 16u);  // the second still uses it
    // Drawing after the first user has left shows that the shared picture is still usable, not
    // just counted.
    MUI_Redraw(second, MADF_DRAWOBJECT);
    EXPECT_EQ(rgb(_mleft(second) + 2, _mtop(second) + 2), frame_colour(0));
    MUI_Unlayout(second);
    EXPECT_EQ(TransferAnim_Picture().frames, 0u);
}

TEST_F(TransferAnimTest, DraggedItIsTheAboutPageAndItsMenuHidesItEverywhere)
{
    // Not laid out, because the drag attributes and the menu work without a window or picture.
    Object *anim = NewObject(TransferAnim_GetClass()->mcc_Class, nullptr, TAG_DONE);
    ASSERT_NE(anim, nullptr);
    anims.push_back(anim);
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(anim, MA_Drag_URL)), "About:");
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(anim, MA_Drag_Title)), "About T\xb3");
    EXPECT_TRUE(GUI_GetAttr(anim, MUIA_Draggable));

    MUI_CustomClass *appClass = MUI_CreateCustomClass(nullptr, "Application.mui", nullptr, 0, recording_app);
    ASSERT_NE(appClass, nullptr);
    // The class reaches the application through this global, so the recording one has to be in
    // place before a menu choice is made.
    App_Object = NewObject(appClass->mcc_Class, nullptr, TAG_DONE);
    ASSERT_NE(App_Object, nullptr);
    g_broadcasts.clear();
    // Set to 0 first, so the 1 found later can only come from the chosen item.
    Prefs_SetInt(PREF_GENERAL_HIDEANIMATION, 0);

    auto strip = reinterpret_cast<Object *>(DoMethod(anim, MUIM_ContextMenuBuild, 0, 0));
    ASSERT_NE(strip, nullptr);
    // The hiding item is found by its user data of 1.
    Object *item = reinterpret_cast<Object *>(DoMethod(strip, MUIM_FindUData, 1));
    ASSERT_NE(item, nullptr);
    // Another item of the strip changes nothing.
    DoMethod(anim, MUIM_ContextMenuChoice, strip);
    EXPECT_EQ(Prefs_GetInt(PREF_GENERAL_HIDEANIMATION, 0), 0);
    DoMethod(anim, MUIM_ContextMenuChoice, item);
    EXPECT_EQ(Prefs_GetInt(PREF_GENERAL_HIDEANIMATION, 0), 1);
    EXPECT_TRUE(g_broadcasts.empty());  // pushed: the rebuild disposes of the logo itself
    ULONG signals = 0;
    // The pushed call runs only in this input pass, after the menu choice has returned.
    DoMethod(App_Object, MUIM_Application_NewInput, &signals);
    EXPECT_EQ(g_broadcasts, (std::vector<IPTR>{MM_Browser_BuildLogoButton}));

    MUI_DisposeObject(App_Object);
    // The global outlives the test, so it must not keep pointing at the disposed application.
    App_Object = nullptr;
    MUI_DeleteCustomClass(appClass);
}

}  // namespace
