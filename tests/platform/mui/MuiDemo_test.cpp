// The demo windows on real SDL windows of a virtual X server: what the
// toolkit drew is what the X server shows, and screenshots are saved
// (muidemo.png and muidemo-outside.png in the working directory) for a
// person to look at.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>

#include "platform/display/Display.h"
#include "platform/display/DisplayPng.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/Window.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/GroupClass.h"
#include "tests/platform/display/XvfbServer.h"
#include "tools/muidemo/MuiDemoWindow.h"

// The X and SDL libraries keep some allocations until the process ends.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libX11\nleak:libSDL2\nleak:libdbus\nleak:libxcb\nleak:libXi\nleak:libXcursor\nleak:libfontconfig\n";
}

namespace {

// Libraries SDL opens at run time stay loaded, so what they keep is named
// in leak reports (and suppressed above).
void pin_runtime_libraries()
{
    for (const char *name : {"libXcursor.so.1", "libXext.so.6", "libXfixes.so.3", "libXi.so.6", "libXrandr.so.2",
                             "libXss.so.1", "libX11-xcb.so.1", "libudev.so.1", "libdbus-1.so.3"})
        dlopen(name, RTLD_LAZY | RTLD_NODELETE);
}

// Runs input rounds until a grid of points of the window reads back from
// the X server as drawn (at most 100 times 20 ms), then saves it; the
// picture has the window's size and many colours (it is not blank).
void expect_shown_and_saved(Object *app, Object *window, const char *file, size_t minColours)
{
    Window *w = nullptr;
    GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
    ASSERT_NE(w, nullptr);
    DisplayWindow *dw = Intuition_DisplayWindow(w);
    auto matches = [&]() {
        DisplaySurface s = Display_GetSurface(dw);
        for (LONG y = 4; y < s.height; y += s.height / 8)
            for (LONG x = 4; x < s.width; x += s.width / 8) {
                uint32_t rgb = 0;
                if (!Display_ReadBack(dw, x, y, &rgb) || rgb != (s.pixels[y * s.stride + x] & 0xFFFFFF))
                    return false;
            }
        return true;
    };
    bool shown = false;
    for (int attempt = 0; attempt < 100 && !shown; ++attempt) {
        ULONG signals = 0;
        DoMethod(app, MUIM_Application_NewInput, &signals);
        Intuition_WindowChanged(w, nullptr);
        Intuition_Flush();
        shown = matches();
        if (!shown) {
            timespec pause{0, 20000000};
            nanosleep(&pause, nullptr);
        }
    }
    EXPECT_TRUE(shown) << "the X server does not show what was drawn";
    // Written under a name of this process and then renamed, so a run
    // beside this one in the same drawer never reads a half-written file.
    const std::string own = std::string(file) + "." + std::to_string(getpid());
    ASSERT_TRUE(Display_SavePNG(dw, own.c_str()));
    std::vector<uint32_t> pixels;
    LONG width = 0, height = 0;
    EXPECT_TRUE(Display_ReadPNG(own.c_str(), &pixels, &width, &height));
    ASSERT_EQ(std::rename(own.c_str(), file), 0);
    EXPECT_EQ(width, w->Width);
    EXPECT_EQ(height, w->Height);
    std::set<uint32_t> colours(pixels.begin(), pixels.end());
    EXPECT_GE(colours.size(), minColours);
}

// A virtual X server for the test and the SDL back end on it.
struct MuiDemo : ::testing::Test {
    XvfbServer server;
    std::string saved;
    bool hadDisplay = false;
    void SetUp() override
    {
        pin_runtime_libraries();
        std::string why;
        ASSERT_TRUE(server.Start(&why)) << why;  // fails, never skips, without Xvfb
        const char *old = getenv("DISPLAY");
        hadDisplay = old != nullptr;
        saved = old ? old : "";
        setenv("DISPLAY", server.DisplayName().c_str(), 1);
        ASSERT_TRUE(Intuition_Open(DisplayBackendKind::Sdl));
        ASSERT_EQ(Display_Backend(), DisplayBackendKind::Sdl);
    }
    void TearDown() override
    {
        Intuition_Close();
        Display_Close();
        if (hadDisplay)
            setenv("DISPLAY", saved.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
};

TEST_F(MuiDemo, TheDemoWindowReachesTheXServerAndIsSaved)
{
    Object *window = nullptr;
    Object *app = muidemo::CreateApplication(&window);
    ASSERT_NE(app, nullptr);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    expect_shown_and_saved(app, window, "muidemo.png", 6);
    MUI_DisposeObject(app);
}

// The outside classes' window: the tool bar in its tear-off panel, the
// lists, the tree, the bookmarks and the pop-up gadgets are all there.
TEST_F(MuiDemo, TheOutsideClassesWindowReachesTheXServerAndIsSaved)
{
    Object *window = nullptr;
    Object *app = muidemo::CreateApplication(&window);
    ASSERT_NE(app, nullptr);
    Object *outside = muidemo::CreateOutsideWindow(app);
    ASSERT_NE(outside, nullptr);
    SetAttrs(outside, MUIA_Window_Open, TRUE, TAG_DONE);
    Object *root = nullptr;
    GetAttr(MUIA_Window_RootObject, outside, reinterpret_cast<IPTR *>(&root));
    ASSERT_NE(root, nullptr);
    // Every class of the window made an object that is shown.
    std::vector<Object *> shown;
    std::vector<Object *> todo{root};
    for (size_t i = 0; i < todo.size() && i < 2000; ++i) {
        Object *obj = todo[i];
        if (_flags(obj) & MADF_SHOWN)
            shown.push_back(obj);
        MinList *children = nullptr;
        if (GetAttr(MUIA_Group_ChildList, obj, reinterpret_cast<IPTR *>(&children)) && children)
            for (MinNode *node = children->mlh_Head; node->mln_Succ; node = node->mln_Succ)
                todo.push_back(MUI_LinkObject(node));
    }
    for (const char *name : {"TearOffBay.mcc", "TearOffPanel.mcc", "SpeedBar.mcc", "SpeedButton.mcc", "NListview.mcc",
                             "NList.mcc", "Listtree.mcc", "CManager.mcc", "Busy.mcc", "Popplaceholder.mcc",
                             "Pophotkey.mcc", "Numeric.mui", "Scale.mui", "Colorfield.mui", "Poppen.mui", "Popasl.mui",
                             "Poplist.mui", "Popobject.mui"}) {
        IClass *cl = MUI_GetClass(name);
        ASSERT_NE(cl, nullptr) << name;
        bool found = false;
        for (Object *obj : shown)
            found = found || MUI_IsKindOf(obj, cl);
        EXPECT_TRUE(found) << name;
    }
    expect_shown_and_saved(app, outside, "muidemo-outside.png", 8);
    MUI_DisposeObject(app);
}

}  // namespace
