// A real SDL2 window on a virtual X server: what is drawn into the surface
// and presented is what the X server shows.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "XvfbServer.h"
#include "platform/display/Display.h"

// The X and SDL libraries keep some allocations until the process ends.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libX11\nleak:libSDL2\nleak:libdbus\nleak:libxcb\nleak:libXi\nleak:libXcursor\n";
}

namespace {

// Libraries SDL opens at run time are kept loaded, so what they keep until
// the end is named in leak reports (and suppressed above) instead of coming
// from an unloaded module.
void pin_runtime_libraries()
{
    for (const char *name : {"libXcursor.so.1", "libXext.so.6", "libXfixes.so.3", "libXi.so.6", "libXrandr.so.2",
                             "libXss.so.1", "libX11-xcb.so.1", "libudev.so.1", "libdbus-1.so.3"})
        dlopen(name, RTLD_LAZY | RTLD_NODELETE);
}

struct EnvRestore {
    std::string name, value;
    bool had;
    explicit EnvRestore(const char *n) : name(n)
    {
        const char *v = getenv(n);
        had = v != nullptr;
        value = v ? v : "";
    }
    ~EnvRestore()
    {
        if (had)
            setenv(name.c_str(), value.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

TEST(SdlBackend, DrawnPixelsReachTheXServer)
{
    pin_runtime_libraries();
    XvfbServer server;
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    EnvRestore display("DISPLAY");
    setenv("DISPLAY", server.DisplayName().c_str(), 1);

    ASSERT_TRUE(Display_Open(DisplayBackendKind::Sdl));
    EXPECT_EQ(Display_Backend(), DisplayBackendKind::Sdl);
    EXPECT_GE(Display_WaitFd(), 0);
    LONG sw, sh, depth;
    Display_GetScreenSize(&sw, &sh, &depth);
    EXPECT_EQ(sw, 640);
    EXPECT_EQ(sh, 480);

    DisplayWindowSpec spec;
    spec.left = 20;
    spec.top = 20;
    spec.width = 64;
    spec.height = 48;
    spec.title = "sdl test";
    DisplayWindow *w = Display_CreateWindow(spec);
    ASSERT_NE(w, nullptr);
    DisplaySurface s = Display_GetSurface(w);
    for (LONG y = 0; y < s.height; ++y)
        for (LONG x = 0; x < s.width; ++x)
            s.pixels[y * s.stride + x] = x < 32 ? 0xFFFF0000u : (y < 24 ? 0xFF00FF00u : 0xFF0000FFu);

    struct Probe {
        LONG x, y;
        uint32_t rgb;
    } probes[] = {{5, 5, 0xFF0000}, {40, 5, 0x00FF00}, {40, 40, 0x0000FF}, {31, 47, 0xFF0000}};
    // Mapping the window is asynchronous: present and read again, at most
    // 100 times 20 ms.
    bool ok = false;
    for (int attempt = 0; attempt < 100 && !ok; ++attempt) {
        Display_Present(w, 0, 0, s.width, s.height);
        DisplayEvent e;
        while (Display_NextEvent(&e)) {
        }
        ok = true;
        for (const Probe &p : probes) {
            uint32_t rgb = 0;
            if (!Display_ReadBack(w, p.x, p.y, &rgb) || rgb != p.rgb)
                ok = false;
        }
        if (!ok) {
            timespec pause{0, 20000000};
            nanosleep(&pause, nullptr);
        }
    }
    for (const Probe &p : probes) {
        uint32_t rgb = 0;
        EXPECT_TRUE(Display_ReadBack(w, p.x, p.y, &rgb));
        EXPECT_EQ(rgb, p.rgb) << p.x << "," << p.y;
    }
    EXPECT_TRUE(ok);

    // The clipboard goes through the X server too.
    EXPECT_TRUE(Display_SetClipboardText("sdl clip"));
    std::string text;
    EXPECT_TRUE(Display_GetClipboardText(&text));
    EXPECT_EQ(text, "sdl clip");

    Display_DestroyWindow(w);
    Display_Close();
    server.Stop();
}

}  // namespace
