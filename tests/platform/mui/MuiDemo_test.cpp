// The demo window on a real SDL window of a virtual X server: what the
// toolkit drew is what the X server shows, and a screenshot of it is saved
// (muidemo.png in the working directory) for a person to look at.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <set>
#include <string>

#include "platform/display/Display.h"
#include "platform/display/DisplayPng.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/Window.h"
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

TEST(MuiDemo, TheDemoWindowReachesTheXServerAndIsSaved)
{
    pin_runtime_libraries();
    XvfbServer server;
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;  // fails, never skips, without Xvfb
    const char *old = getenv("DISPLAY");
    std::string saved = old ? old : "";
    setenv("DISPLAY", server.DisplayName().c_str(), 1);
    ASSERT_TRUE(Intuition_Open(DisplayBackendKind::Sdl));
    ASSERT_EQ(Display_Backend(), DisplayBackendKind::Sdl);

    Object *window = nullptr;
    Object *app = muidemo::CreateApplication(&window);
    ASSERT_NE(app, nullptr);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    Window *w = nullptr;
    GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
    ASSERT_NE(w, nullptr);
    DisplayWindow *dw = Intuition_DisplayWindow(w);

    // Mapping is asynchronous: run rounds until a grid of points reads back
    // as drawn, at most 100 times 20 ms.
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

    // The screenshot: the window's picture, with many colours (not blank).
    ASSERT_TRUE(Display_SavePNG(dw, "muidemo.png"));
    std::vector<uint32_t> pixels;
    LONG width = 0, height = 0;
    ASSERT_TRUE(Display_ReadPNG("muidemo.png", &pixels, &width, &height));
    EXPECT_EQ(width, w->Width);
    EXPECT_EQ(height, w->Height);
    std::set<uint32_t> colours(pixels.begin(), pixels.end());
    EXPECT_GE(colours.size(), 6u);

    MUI_DisposeObject(app);
    Intuition_Close();
    Display_Close();
    if (old)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

}  // namespace
