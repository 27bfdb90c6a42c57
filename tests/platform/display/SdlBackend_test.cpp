// A real SDL2 window on a virtual X server: what is drawn into the surface
// and presented is what the X server shows.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <iterator>
#include <string>
#include <vector>

#include "XvfbServer.h"
#include "platform/display/Display.h"
#include "platform/display/RawKey.h"

#include <SDL.h>

// The X and SDL libraries keep some allocations until the process ends.
extern "C" const char *__lsan_default_suppressions()
{
    // LeakSanitizer calls this hook by its fixed name. Each "leak:" entry drops the leaks whose
    // stack has a frame from a module, function or source file matching that text. In a build
    // without the sanitizer nothing calls it.
    return "leak:libX11\nleak:libSDL2\nleak:libdbus\nleak:libxcb\nleak:libXi\nleak:libXcursor\n";
}

namespace {

// Libraries SDL opens at run time are kept loaded, so what they keep until
// the end is named in leak reports (and suppressed above) instead of coming
// from an unloaded module.
void pin_runtime_libraries()
{
    // RTLD_NODELETE keeps a library mapped even after later dlclose calls, so the handles need not
    // be stored. A library that is not installed gives a null result, which is ignored.
    for (const char *name : {"libXcursor.so.1", "libXext.so.6", "libXfixes.so.3", "libXi.so.6", "libXrandr.so.2",
                             "libXss.so.1", "libX11-xcb.so.1", "libudev.so.1", "libdbus-1.so.3"})
        dlopen(name, RTLD_LAZY | RTLD_NODELETE);
}

// Puts one environment variable back when the scope ends, also when a failed ASSERT leaves the
// test early. It must be built before the variable is changed, and it tells an unset variable from
// an empty one.
struct EnvRestore {
    std::string name, value;
    bool had;
    explicit EnvRestore(const char *n) : name(n)
    {
        const char *v = getenv(n);
        had = v != nullptr;
        // The text is copied because a later setenv may invalidate the pointer from getenv. A null
        // pointer must not reach std::string, hence the empty text.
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
    // Declared after the server, so it is destroyed first: DISPLAY is restored before the server's
    // destructor runs.
    EnvRestore display("DISPLAY");
    setenv("DISPLAY", server.DisplayName().c_str(), 1);

    // DISPLAY has to name the virtual server by now, since SDL reads it when it connects.
    ASSERT_TRUE(Display_Open(DisplayBackendKind::Sdl));
    EXPECT_EQ(Display_Backend(), DisplayBackendKind::Sdl);
    EXPECT_GE(Display_WaitFd(), 0);
    LONG sw, sh, depth;
    Display_GetScreenSize(&sw, &sh, &depth);
    // The size comes from the "1024x768x24" screen argument in XvfbServer::Start; change both
    // together.
    EXPECT_EQ(sw, 1024);
    EXPECT_EQ(sh, 768);

    DisplayWindowSpec spec;
    spec.left = 20;
    spec.top = 20;
    spec.width = 64;
    spec.height = 48;
    spec.title = "sdl test";
    DisplayWindow *w = Display_CreateWindow(spec);
    ASSERT_NE(w, nullptr);
    DisplaySurface s = Display_GetSurface(w);
    // Left half red, right half green above row 24 and blue below. Rows start at y * stride,
    // counted in pixels, so a stride wider than the window works too.
    for (LONG y = 0; y < s.height; ++y)
        for (LONG x = 0; x < s.width; ++x)
            s.pixels[y * s.stride + x] = x < 32 ? 0xFFFF0000u : (y < 24 ? 0xFF00FF00u : 0xFF0000FFu);

    // One or more points for each colour area; (31, 47) is the last red column in the bottom row,
    // where an off-by-one would show. The values have no alpha byte: 0xFFFF0000 drawn is read back
    // as 0xFF0000.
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
    // The loop above keeps just a flag. This second pass reports which point is wrong and what was
    // read there.
    for (const Probe &p : probes) {
        uint32_t rgb = 0;
        EXPECT_TRUE(Display_ReadBack(w, p.x, p.y, &rgb));
        EXPECT_EQ(rgb, p.rgb) << p.x << "," << p.y;
    }
    EXPECT_TRUE(ok);

    // SDL's events become raw keys, buttons and wheel notches.
    Uint32 id = 0;
    // SDL numbers its windows from 1, and the test holds only the DisplayWindow, so it looks for
    // the first id in use.
    for (Uint32 i = 1; i < 16 && !id; ++i)
        if (SDL_GetWindowFromID(i))
            id = i;
    ASSERT_NE(id, 0u);
    struct KeyCase {
        SDL_Scancode scancode;
        Uint16 mod;
        UWORD code;
        UWORD qualifier;
    } keys[] = {
        {SDL_SCANCODE_UP, KMOD_NONE, 0x4C, 0},
        {SDL_SCANCODE_DOWN, KMOD_LSHIFT, 0x4D, IEQUALIFIER_LSHIFT},
        {SDL_SCANCODE_LEFT, KMOD_RALT, 0x4F, IEQUALIFIER_RALT},
        {SDL_SCANCODE_RIGHT, KMOD_LCTRL, 0x4E, IEQUALIFIER_CONTROL},
        {SDL_SCANCODE_SPACE, KMOD_NONE, 0x40, 0},
        {SDL_SCANCODE_BACKSPACE, KMOD_NONE, 0x41, 0},
        {SDL_SCANCODE_KP_1, KMOD_NONE, 0x1D, IEQUALIFIER_NUMERICPAD},
        {SDL_SCANCODE_KP_PLUS, KMOD_NONE, 0x5E, IEQUALIFIER_NUMERICPAD},
        {SDL_SCANCODE_F10, KMOD_NONE, RAWKEY_F10, 0},
        {SDL_SCANCODE_RETURN, KMOD_NONE, RAWKEY_RETURN, 0},
    };
    for (const KeyCase &k : keys) {
        SDL_Event ev{};
        ev.type = SDL_KEYDOWN;
        ev.key.windowID = id;
        ev.key.state = SDL_PRESSED;
        ev.key.keysym.scancode = k.scancode;
        ev.key.keysym.mod = k.mod;
        // A pushed event bypasses the keyboard, so the key symbol a real event would carry is
        // filled in from the current layout.
        ev.key.keysym.sym = SDL_GetKeyFromScancode(k.scancode);
        ASSERT_EQ(SDL_PushEvent(&ev), 1);
    }
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = id;
    // A negative y scrolls down. The value 2 must come out as two separate wheel events, which is
    // why the count below is the ten keys plus 2.
    wheel.wheel.y = -2;
    ASSERT_EQ(SDL_PushEvent(&wheel), 1);
    std::vector<DisplayEvent> got;
    DisplayEvent e;
    // Other kinds, such as window events, are skipped; the limit of 32 leaves room to notice
    // surplus events beyond the expected 12.
    while (got.size() < 32 && Display_NextEvent(&e))
        if (e.kind == DisplayEventKind::KeyDown || e.kind == DisplayEventKind::Wheel)
            got.push_back(e);
    ASSERT_EQ(got.size(), std::size(keys) + 2);
    for (size_t i = 0; i < std::size(keys); ++i) {
        EXPECT_EQ(got[i].code, keys[i].code) << i;
        // Mouse button bits are masked out because the key table says nothing about them.
        EXPECT_EQ(got[i].qualifier & ~(IEQUALIFIER_LEFTBUTTON | IEQUALIFIER_MIDBUTTON | IEQUALIFIER_RBUTTON),
                  keys[i].qualifier)
            << i;
        EXPECT_EQ(got[i].window, w);
    }
    // Index 4 is the space key, which yields a character; index 0 is cursor up, which has none and
    // reports 0.
    EXPECT_EQ(got[4].character, ' ');
    EXPECT_EQ(got[0].character, 0);
    EXPECT_EQ(got[std::size(keys)].code, NM_WHEEL_DOWN);
    EXPECT_EQ(got[std::size(keys) + 1].code, NM_WHEEL_DOWN);

    // The clipboard goes through the X server too.
    EXPECT_TRUE(Display_SetClipboardText("sdl clip"));
    std::string text;
    EXPECT_TRUE(Display_GetClipboardText(&text));
    EXPECT_EQ(text, "sdl clip");

    Display_DestroyWindow(w);
    Display_Close();
    // Stop() clears the process id, so the destructor's second call returns at once.
    server.Stop();
}

}  // namespace
