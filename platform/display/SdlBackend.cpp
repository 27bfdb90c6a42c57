// The SDL2 back end: real windows. Each window shows the display's own
// surface, copied into SDL's window surface on Present. The wait descriptor
// is the X11 connection, so the main task sleeps until the server sends
// something; without X11 (another video driver) a 100 Hz timer stands in.

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include "platform/display/DisplayBackend.h"
#include "platform/display/RawKey.h"
#include "platform/display/SdlLibrary.h"

namespace {

// Set before the back end is made; stays valid for the process.
const SdlLibrary *g_lib = nullptr;

// One row of kKeys. keypad tells translate() to add IEQUALIFIER_NUMERICPAD, which is how the
// program can tell a keypad digit from one in the main block by qualifier as well as by code.
struct KeyMapping {
    SDL_Scancode scancode;
    UWORD code;
    bool keypad;
};

// Letters have no rows because raw_key() computes them. The digits need rows because SDL orders
// them 1 to 9 and then 0, while the raw codes start at 0, so one offset would not fit. A scancode
// missing from here and from the letter range produces no key event.
constexpr KeyMapping kKeys[] = {
    {SDL_SCANCODE_1, RAWKEY_0 + 1, false}, {SDL_SCANCODE_2, RAWKEY_0 + 2, false},
    {SDL_SCANCODE_3, RAWKEY_0 + 3, false}, {SDL_SCANCODE_4, RAWKEY_0 + 4, false},
    {SDL_SCANCODE_5, RAWKEY_0 + 5, false}, {SDL_SCANCODE_6, RAWKEY_0 + 6, false},
    {SDL_SCANCODE_7, RAWKEY_0 + 7, false}, {SDL_SCANCODE_8, RAWKEY_0 + 8, false},
    {SDL_SCANCODE_9, RAWKEY_0 + 9, false}, {SDL_SCANCODE_0, RAWKEY_0, false},
    {SDL_SCANCODE_KP_0, RAWKEY_KP_0, true}, {SDL_SCANCODE_KP_1, RAWKEY_KP_1, true},
    {SDL_SCANCODE_KP_2, RAWKEY_KP_2, true}, {SDL_SCANCODE_KP_3, RAWKEY_KP_3, true},
    {SDL_SCANCODE_KP_4, RAWKEY_KP_4, true}, {SDL_SCANCODE_KP_5, RAWKEY_KP_5, true},
    {SDL_SCANCODE_KP_6, RAWKEY_KP_6, true}, {SDL_SCANCODE_KP_7, RAWKEY_KP_7, true},
    {SDL_SCANCODE_KP_8, RAWKEY_KP_8, true}, {SDL_SCANCODE_KP_9, RAWKEY_KP_9, true},
    {SDL_SCANCODE_KP_PERIOD, RAWKEY_KP_DECIMAL, true}, {SDL_SCANCODE_KP_MULTIPLY, RAWKEY_KP_MULTIPLY, true},
    {SDL_SCANCODE_KP_DIVIDE, RAWKEY_KP_DIVIDE, true}, {SDL_SCANCODE_KP_ENTER, RAWKEY_KP_ENTER, true},
    {SDL_SCANCODE_KP_MINUS, RAWKEY_KP_MINUS, true}, {SDL_SCANCODE_KP_PLUS, RAWKEY_KP_PLUS, true},
    {SDL_SCANCODE_GRAVE, RAWKEY_GRAVE, false}, {SDL_SCANCODE_MINUS, RAWKEY_MINUS, false},
    {SDL_SCANCODE_EQUALS, RAWKEY_EQUALS, false}, {SDL_SCANCODE_LEFTBRACKET, RAWKEY_LBRACKET, false},
    {SDL_SCANCODE_RIGHTBRACKET, RAWKEY_RBRACKET, false}, {SDL_SCANCODE_BACKSLASH, RAWKEY_BACKSLASH, false},
    {SDL_SCANCODE_SEMICOLON, RAWKEY_SEMICOLON, false}, {SDL_SCANCODE_APOSTROPHE, RAWKEY_APOSTROPHE, false},
    {SDL_SCANCODE_COMMA, RAWKEY_COMMA, false}, {SDL_SCANCODE_PERIOD, RAWKEY_PERIOD, false},
    {SDL_SCANCODE_SLASH, RAWKEY_SLASH, false}, {SDL_SCANCODE_NONUSBACKSLASH, RAWKEY_LESSGREATER, false},
    {SDL_SCANCODE_SPACE, RAWKEY_SPACE, false}, {SDL_SCANCODE_BACKSPACE, RAWKEY_BACKSPACE, false},
    {SDL_SCANCODE_UP, RAWKEY_UP, false}, {SDL_SCANCODE_DOWN, RAWKEY_DOWN, false},
    {SDL_SCANCODE_LEFT, RAWKEY_LEFT, false}, {SDL_SCANCODE_RIGHT, RAWKEY_RIGHT, false},
    {SDL_SCANCODE_RETURN, RAWKEY_RETURN, false}, {SDL_SCANCODE_TAB, RAWKEY_TAB, false},
    {SDL_SCANCODE_ESCAPE, RAWKEY_ESCAPE, false}, {SDL_SCANCODE_DELETE, RAWKEY_DELETE, false},
    {SDL_SCANCODE_INSERT, RAWKEY_INSERT, false}, {SDL_SCANCODE_HOME, RAWKEY_HOME, false},
    {SDL_SCANCODE_END, RAWKEY_END, false}, {SDL_SCANCODE_PAGEUP, RAWKEY_PAGEUP, false},
    {SDL_SCANCODE_PAGEDOWN, RAWKEY_PAGEDOWN, false}, {SDL_SCANCODE_HELP, RAWKEY_HELP, false},
    {SDL_SCANCODE_PRINTSCREEN, RAWKEY_PRINTSCREEN, false}, {SDL_SCANCODE_PAUSE, RAWKEY_PAUSE, false},
    {SDL_SCANCODE_APPLICATION, RAWKEY_MENU, false}, {SDL_SCANCODE_SCROLLLOCK, RAWKEY_SCROLLLOCK, false},
    {SDL_SCANCODE_F1, RAWKEY_F1, false}, {SDL_SCANCODE_F2, RAWKEY_F1 + 1, false},
    {SDL_SCANCODE_F3, RAWKEY_F1 + 2, false}, {SDL_SCANCODE_F4, RAWKEY_F1 + 3, false},
    {SDL_SCANCODE_F5, RAWKEY_F1 + 4, false}, {SDL_SCANCODE_F6, RAWKEY_F1 + 5, false},
    {SDL_SCANCODE_F7, RAWKEY_F1 + 6, false}, {SDL_SCANCODE_F8, RAWKEY_F1 + 7, false},
    {SDL_SCANCODE_F9, RAWKEY_F1 + 8, false}, {SDL_SCANCODE_F10, RAWKEY_F10, false},
    {SDL_SCANCODE_F11, RAWKEY_F11, false}, {SDL_SCANCODE_F12, RAWKEY_F12, false},
    {SDL_SCANCODE_LSHIFT, RAWKEY_LSHIFT, false}, {SDL_SCANCODE_RSHIFT, RAWKEY_RSHIFT, false},
    {SDL_SCANCODE_CAPSLOCK, RAWKEY_CAPSLOCK, false}, {SDL_SCANCODE_LCTRL, RAWKEY_CONTROL, false},
    {SDL_SCANCODE_RCTRL, RAWKEY_RCONTROL, false}, {SDL_SCANCODE_LALT, RAWKEY_LALT, false},
    {SDL_SCANCODE_RALT, RAWKEY_RALT, false}, {SDL_SCANCODE_LGUI, RAWKEY_LCOMMAND, false},
    {SDL_SCANCODE_RGUI, RAWKEY_RCOMMAND, false}, {SDL_SCANCODE_NUMLOCKCLEAR, RAWKEY_NUMLOCK, false},
};

// The raw key of a scancode (0: none), and whether it is on the keypad.
UWORD raw_key(SDL_Scancode scancode, bool *keypad)
{
    *keypad = false;
    // Both ranges run from A to Z without gaps, so the distance from A carries over:
    // SDL_SCANCODE_C lies 2 past SDL_SCANCODE_A and gives 0x01 + 2 = 0x03.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<UWORD>(RAWKEY_A + (scancode - SDL_SCANCODE_A));
    for (const KeyMapping &k : kKeys) {
        if (k.scancode == scancode) {
            *keypad = k.keypad;
            return k.code;
        }
    }
    // No raw key has code 0, so translate() can take 0 as the sign to drop the event.
    return 0;
}

// Merges SDL's modifier mask and mouse button mask into one qualifier word. Left Shift with the
// left button held gives 0x0001 | 0x1000 = 0x1001. The keypad and repeat bits belong to a single
// key event, so translate() adds those itself.
UWORD qualifier_of(Uint16 mods, Uint32 buttons)
{
    UWORD q = 0;
    if (mods & KMOD_LSHIFT)
        q |= IEQUALIFIER_LSHIFT;
    if (mods & KMOD_RSHIFT)
        q |= IEQUALIFIER_RSHIFT;
    if (mods & KMOD_LALT)
        q |= IEQUALIFIER_LALT;
    if (mods & KMOD_RALT)
        q |= IEQUALIFIER_RALT;
    // KMOD_CTRL covers both Control keys and there is one qualifier bit for them. The raw codes
    // RAWKEY_CONTROL and RAWKEY_RCONTROL still tell them apart.
    if (mods & KMOD_CTRL)
        q |= IEQUALIFIER_CONTROL;
    if (mods & KMOD_CAPS)
        q |= IEQUALIFIER_CAPSLOCK;
    if (mods & KMOD_LGUI)
        q |= IEQUALIFIER_LCOMMAND;
    if (mods & KMOD_RGUI)
        q |= IEQUALIFIER_RCOMMAND;
    if (buttons & SDL_BUTTON_LMASK)
        q |= IEQUALIFIER_LEFTBUTTON;
    if (buttons & SDL_BUTTON_MMASK)
        q |= IEQUALIFIER_MIDBUTTON;
    if (buttons & SDL_BUTTON_RMASK)
        q |= IEQUALIFIER_RBUTTON;
    return q;
}

// The state at the time of translation, for events that carry no modifiers of their own. Key
// events take their modifiers from the event instead, and motion events their buttons.
UWORD current_qualifier() { return qualifier_of(g_lib->SDL_GetModState(), g_lib->SDL_GetMouseState(nullptr, nullptr)); }

// Set by the X error handler while a read-back runs.
bool g_xError = false;
// Xlib's default handler ends the process on a protocol error. This one just raises the flag, so
// that readBack() can return false; Xlib ignores the value returned here.
int note_x_error(::Display *, XErrorEvent *)
{
    g_xError = true;
    return 0;
}

// Extracts one colour channel of a pixel and scales it to 0..255, whatever its width. With mask
// 0xF800 and pixel 0x8000, shift is 11, max is 31 and the field is 16, so the result is 16 * 255 /
// 31 = 131.
int component(unsigned long pixel, unsigned long mask)
{
    // A zero mask has no lowest set bit for the loop below to find, and would make max zero, the
    // divisor.
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    unsigned long max = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
}

// Owns the SDL video session, the timer descriptor and the cursors. start() has to succeed before
// the other calls are used. Pixels go out through present(); input comes in through pump(), which
// hands each SDL event to translate(), and that posts display events. The SDL window itself is
// kept in DisplayWindow::native.
class SdlBackend final : public DisplayBackend {
public:
    // Also runs after a start() that failed half way, so it tests what was really made. The
    // cursors go before SDL_Quit, while the video driver that made them still exists. m_fd is not
    // closed by itself: it is either SDL's X11 connection or the same descriptor as m_timerFd.
    ~SdlBackend() override
    {
        for (SDL_Cursor *&c : m_cursors)
            if (c)
                g_lib->SDL_FreeCursor(c);
        if (m_timerFd >= 0)
            close(m_timerFd);
        g_lib->SDL_Quit();
    }

    bool start()
    {
        // SDL would otherwise turn SIGINT and SIGTERM into quit events, which translate() ignores.
        // The hints are set before SDL_Init so that they are in place when the video driver
        // starts.
        g_lib->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // Without this, SDL asks the window manager to switch off compositing for its windows,
        // which suits full-screen games rather than ordinary desktop windows.
        g_lib->SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        // The window surface goes to the server as an image (shared memory
        // where it can); no GL driver is loaded for it.
        g_lib->SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // The failure returns need no clean-up of their own: SdlBackend_Create() then destroys the
        // object, and the destructor undoes what was done.
        if (g_lib->SDL_Init(SDL_INIT_VIDEO) != 0)
            return false;
        // A hidden probe window tells the X11 connection before any real
        // window exists; the connection outlives it.
        SDL_Window *probe = g_lib->SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
        if (!probe)
            return false;
        SDL_SysWMinfo info;
        // SDL_GetWindowWMInfo checks this version before it fills in the structure, and fails if
        // it was not set.
        SDL_VERSION(&info.version);
        if (g_lib->SDL_GetWindowWMInfo(probe, &info) && info.subsystem == SDL_SYSWM_X11) {
            m_x11 = info.info.x11.display;
            // The socket of the X11 connection. SDL owns it, so it is watched here but never
            // closed.
            m_fd = ConnectionNumber(m_x11);
        }
        g_lib->SDL_DestroyWindow(probe);
        // No X11 connection was found, so a timer has to wake the main task to poll SDL.
        if (m_fd < 0) {
            // Non-blocking, so that the read in pump() returns at once when pump() runs before the
            // timer has expired.
            m_timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
            // Interval and first expiry are both 10,000,000 ns, that is 10 ms or 100 wake-ups a
            // second. A first expiry of zero would leave the timer disarmed.
            itimerspec period{{0, 10000000}, {0, 10000000}};
            if (m_timerFd < 0 || timerfd_settime(m_timerFd, 0, &period, nullptr) != 0)
                return false;
            m_fd = m_timerFd;
        }
        // SDL sends SDL_TEXTINPUT events only while text input is on; translate() takes typed
        // characters from them.
        g_lib->SDL_StartTextInput();
        return true;
    }

    DisplayBackendKind kind() const override { return DisplayBackendKind::Sdl; }
    int nativeFd() const override { return m_fd; }

    // Makes the SDL window from the fields of the DisplayWindow and stores its handle and id
    // there. On failure it returns false and leaves both fields as they were.
    bool createWindow(DisplayWindow *window) override
    {
        Uint32 flags = window->visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
        if (window->resizable)
            flags |= SDL_WINDOW_RESIZABLE;
        if (window->borderless)
            flags |= SDL_WINDOW_BORDERLESS;
        SDL_Window *native =
            g_lib->SDL_CreateWindow(window->title.c_str(), window->left, window->top, window->width, window->height, flags);
        if (!native)
            return false;
        window->native = native;
        // SDL events name their window by this id, and translate() passes it to
        // Display_FindNative.
        window->nativeId = g_lib->SDL_GetWindowID(native);
        // Has to come after native is set, because present() finds the SDL window through it.
        present(window, 0, 0, window->width, window->height);
        return true;
    }
    void destroyWindow(DisplayWindow *window) override { g_lib->SDL_DestroyWindow(sdl(window)); }
    void moveWindow(DisplayWindow *window) override { g_lib->SDL_SetWindowPosition(sdl(window), window->left, window->top); }
    // A change of size makes SDL replace its window surface, and the new one does not hold the old
    // picture, so the whole window is copied again. The pixels must already be laid out for the
    // new width and height.
    void resizeWindow(DisplayWindow *window) override
    {
        g_lib->SDL_SetWindowSize(sdl(window), window->width, window->height);
        present(window, 0, 0, window->width, window->height);
    }
    void setTitle(DisplayWindow *window) override { g_lib->SDL_SetWindowTitle(sdl(window), window->title.c_str()); }
    void showWindow(DisplayWindow *window) override
    {
        if (window->visible) {
            g_lib->SDL_ShowWindow(sdl(window));
            // Refills the window from the kept pixels, as what was presented while it was hidden
            // may not be on the screen.
            present(window, 0, 0, window->width, window->height);
        } else {
            g_lib->SDL_HideWindow(sdl(window));
        }
    }
    void raiseWindow(DisplayWindow *window) override { g_lib->SDL_RaiseWindow(sdl(window)); }
    // SDL2 has no call to lower a window, so this goes straight to Xlib. Without X11 it does
    // nothing.
    void lowerWindow(DisplayWindow *window) override
    {
        if (Window x = x11_window(window)) {
            g_lib->XLowerWindow(m_x11, x);
            // Xlib buffers requests. Without the flush this one could sit in the buffer until some
            // later call sends it.
            g_lib->XFlush(m_x11);
        }
    }
    void focusWindow(DisplayWindow *window) override
    {
        g_lib->SDL_RaiseWindow(sdl(window));
        g_lib->SDL_SetWindowInputFocus(sdl(window));
    }

    // Copies one rectangle of the window's ARGB pixels to SDL's window surface and shows it. x and
    // y must lie inside the window, since the clipping below trims just the right and bottom
    // edges.
    void present(DisplayWindow *window, LONG x, LONG y, LONG width, LONG height) override
    {
        // Fetched anew on each call, because SDL invalidates the surface when the window changes
        // size.
        SDL_Surface *surface = g_lib->SDL_GetWindowSurface(sdl(window));
        if (!surface)
            return;
        // The surface can be smaller than the window's own pixel buffer while a resize is under
        // way. With a surface 100 wide, x = 90 and width = 30, the width becomes 10; a rectangle
        // wholly outside ends at zero or less and is skipped.
        width = std::min<LONG>(width, surface->w - x);
        height = std::min<LONG>(height, surface->h - y);
        if (width <= 0 || height <= 0)
            return;
        if (SDL_MUSTLOCK(surface))
            g_lib->SDL_LockSurface(surface);
        // The source steps in pixels with window->width to a row, the target in bytes with SDL's
        // pitch to a row. In a window 100 wide, x = 5, y = 2 starts at pixel 205.
        const uint32_t *from = &window->pixels[static_cast<size_t>(y) * window->width + x];
        auto to = static_cast<uint8_t *>(surface->pixels) + static_cast<size_t>(y) * surface->pitch +
                  static_cast<size_t>(x) * surface->format->BytesPerPixel;
        Uint32 format = surface->format->format;
        // RGB888 differs from ARGB8888 only in that its top byte is unused, so both can take the
        // pixels unchanged, 4 bytes each. The copy goes row by row because the two row lengths may
        // differ.
        if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) {
            for (LONG row = 0; row < height; ++row)
                std::memcpy(to + static_cast<size_t>(row) * surface->pitch, from + static_cast<size_t>(row) * window->width,
                            static_cast<size_t>(width) * 4);
        } else {
            // Other surface formats, such as 16-bit ones, need each pixel converted. The two row
            // lengths are given in bytes, hence the width times 4.
            g_lib->SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, from, window->width * 4, format, to,
                              surface->pitch);
        }
        if (SDL_MUSTLOCK(surface))
            g_lib->SDL_UnlockSurface(surface);
        SDL_Rect rect{x, y, width, height};
        g_lib->SDL_UpdateWindowSurfaceRects(sdl(window), &rect, 1);
        // Talking to the server may have queued its events inside the
        // library, where the descriptor no longer shows them.
        g_lib->SDL_PumpEvents();
        // This looks at the queue without taking anything out; the wake-up makes the main task
        // call pump(), which does.
        if (g_lib->SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
            Display_Wake();
    }

    // Reads one pixel of the window back from the X server as 0x00RRGGBB, with x and y relative to
    // the window. Returns false without X11 or when the server refuses, and then leaves rgb alone.
    bool readBack(DisplayWindow *window, LONG x, LONG y, uint32_t *rgb) override
    {
        Window xw = x11_window(window);
        if (!xw)
            return false;
        // Errors of earlier requests arrive during this sync and go to the previous handler, so
        // they are not mistaken for a failure of the read below.
        g_lib->XSync(m_x11, False);
        g_xError = false;
        auto old = g_lib->XSetErrorHandler(note_x_error);
        XImage *image = g_lib->XGetImage(m_x11, xw, x, y, 1, 1, AllPlanes, ZPixmap);
        // Makes sure that an error caused by XGetImage has arrived before the previous handler is
        // put back.
        g_lib->XSync(m_x11, False);
        g_lib->XSetErrorHandler(old);
        // The server refuses, for instance, a point outside the window or a window that is not
        // mapped.
        if (!image || g_xError) {
            if (image)
                XDestroyImage(image);
            return false;
        }
        // XGetPixel and XDestroyImage are macros that call through the image itself, which is why
        // neither is among the functions SdlLibrary looks up. The image's own masks say where each
        // channel lies.
        unsigned long pixel = XGetPixel(image, 0, 0);
        *rgb = static_cast<uint32_t>(component(pixel, image->red_mask) << 16 | component(pixel, image->green_mask) << 8 |
                                     component(pixel, image->blue_mask));
        XDestroyImage(image);
        return true;
    }

    void setCursor(DisplayWindow *window) override
    {
        // SDL has one current cursor, not one for each window. If the pointer is elsewhere, the
        // new shape waits until SDL_WINDOWEVENT_ENTER arrives for this window.
        if (g_lib->SDL_GetMouseFocus() == sdl(window))
            apply_cursor(window);
    }
    bool setClipboard(const char *utf8) override { return g_lib->SDL_SetClipboardText(utf8) == 0; }
    bool getClipboard(std::string *utf8) override
    {
        if (!g_lib->SDL_HasClipboardText())
            return false;
        char *text = g_lib->SDL_GetClipboardText();
        if (!text)
            return false;
        *utf8 = text;
        // SDL allocated the text, so SDL's own free has to release it.
        g_lib->SDL_free(text);
        return true;
    }
    void beep() override
    {
        if (m_x11) {
            // 0 rings at the user's normal bell volume. Without X11 the call is silent.
            g_lib->XBell(m_x11, 0);
            g_lib->XFlush(m_x11);
        }
    }
    void screenSize(LONG *width, LONG *height) override
    {
        SDL_DisplayMode mode;
        // Asks for the first display. On failure both outputs keep the values the caller gave
        // them.
        if (g_lib->SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            *width = mode.w;
            *height = mode.h;
        }
    }

    // Called when the descriptor is ready or after a wake-up. It empties SDL's queue completely,
    // because events already read into the library no longer make the X11 connection readable.
    void pump() override
    {
        if (m_timerFd >= 0) {
            // Reading resets the expiry count. Without it the descriptor would stay readable and
            // the wait would return at once, over and over. The count and the result do not
            // matter.
            uint64_t expirations;
            (void)!read(m_timerFd, &expirations, sizeof expirations);
        }
        SDL_Event e;
        while (g_lib->SDL_PollEvent(&e))
            translate(e);
    }

private:
    static SDL_Window *sdl(DisplayWindow *window) { return static_cast<SDL_Window *>(window->native); }

    // The X11 id of a window, or 0, which is no valid window, when the video driver is not X11.
    Window x11_window(DisplayWindow *window)
    {
        if (!m_x11)
            return 0;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!g_lib->SDL_GetWindowWMInfo(sdl(window), &info) || info.subsystem != SDL_SYSWM_X11)
            return 0;
        return info.info.x11.window;
    }

    // Makes the window's cursor shape the current one. System cursors are created on first use and
    // then kept until the back end is destroyed.
    void apply_cursor(DisplayWindow *window)
    {
        // Indexed by the numeric value of window->cursor, so the order here must follow that
        // enumeration. A new shape needs an entry here and a larger m_cursors.
        static constexpr SDL_SystemCursor kinds[] = {SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_WAIT,
                                                     SDL_SYSTEM_CURSOR_HAND, SDL_SYSTEM_CURSOR_IBEAM,
                                                     SDL_SYSTEM_CURSOR_SIZENWSE};
        auto index = static_cast<size_t>(window->cursor);
        if (!m_cursors[index])
            m_cursors[index] = g_lib->SDL_CreateSystemCursor(kinds[index]);
        // If SDL could not make the cursor, the present one stays and the next call tries again.
        if (m_cursors[index])
            g_lib->SDL_SetCursor(m_cursors[index]);
    }

    // Posts an event that needs no more than a code, a qualifier and a position. Key, text and
    // resize events fill further fields and are built where they are translated.
    void post(DisplayWindow *window, DisplayEventKind kind, UWORD code, UWORD qualifier, LONG x, LONG y)
    {
        DisplayEvent ev;
        ev.kind = kind;
        ev.window = window;
        ev.code = code;
        ev.qualifier = qualifier;
        ev.x = x;
        ev.y = y;
        ev.micros = Display_Now();
        Display_Post(ev);
    }

    // Turns one SDL event into display events: none for a kind or window that is not known, one as
    // a rule, and several for a wheel that moved more than one notch.
    void translate(const SDL_Event &e)
    {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            DisplayWindow *window = Display_FindNative(e.key.windowID);
            bool keypad;
            UWORD code = raw_key(e.key.keysym.scancode, &keypad);
            if (!window || !code)
                return;
            // The modifiers come from the event, so they are right for the key even if events
            // queued up meanwhile. A key event carries no button state, so that is asked for.
            UWORD q = qualifier_of(e.key.keysym.mod, g_lib->SDL_GetMouseState(nullptr, nullptr));
            if (keypad)
                q |= IEQUALIFIER_NUMERICPAD;
            if (e.key.repeat)
                q |= IEQUALIFIER_REPEAT;
            bool down = e.type == SDL_KEYDOWN;
            DisplayEvent ev;
            ev.kind = down ? DisplayEventKind::KeyDown : DisplayEventKind::KeyUp;
            ev.window = window;
            // The release of Escape, for example, is 0x52 | 0x80 = 0xD2.
            ev.code = down ? code : UWORD(code | IECODE_UP_PREFIX);
            ev.qualifier = q;
            // Key symbols of printable ISO-8859-1 characters are the characters.
            SDL_Keycode sym = e.key.keysym.sym;
            // A key such as A has symbol 0x61 and passes. Return (0x0D) and the arrow keys, whose
            // symbols lie far above 0xFF, do not, and character keeps its initial value.
            if ((sym >= 0x20 && sym < 0x7F) || (sym >= 0xA0 && sym <= 0xFF))
                ev.character = static_cast<UWORD>(sym);
            ev.micros = Display_Now();
            Display_Post(ev);
            return;
        }
        // Text arrives apart from the key press, already composed by the keyboard layout or input
        // method, so it has no raw key code.
        case SDL_TEXTINPUT: {
            DisplayWindow *window = Display_FindNative(e.text.windowID);
            if (!window)
                return;
            DisplayEvent ev;
            ev.kind = DisplayEventKind::Text;
            ev.window = window;
            ev.qualifier = current_qualifier();
            ev.micros = Display_Now();
            std::strncpy(ev.text, e.text.text, sizeof ev.text - 1);
            Display_Post(ev);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            DisplayWindow *window = Display_FindNative(e.button.windowID);
            // Further buttons, such as the side buttons of a mouse, get 0 and are dropped below.
            UWORD code = e.button.button == SDL_BUTTON_LEFT     ? SELECTDOWN
                         : e.button.button == SDL_BUTTON_MIDDLE ? MIDDLEDOWN
                         : e.button.button == SDL_BUTTON_RIGHT  ? MENUDOWN
                                                                : 0;
            if (!window || !code)
                return;
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            post(window, down ? DisplayEventKind::ButtonDown : DisplayEventKind::ButtonUp,
                 down ? code : UWORD(code | IECODE_UP_PREFIX), current_qualifier(), e.button.x, e.button.y);
            return;
        }
        // The buttons come from the motion event itself, so a drag keeps the button state it had
        // when the pointer moved.
        case SDL_MOUSEMOTION:
            if (DisplayWindow *window = Display_FindNative(e.motion.windowID))
                post(window, DisplayEventKind::MouseMove, IECODE_NOBUTTON,
                     qualifier_of(g_lib->SDL_GetModState(), e.motion.state), e.motion.x, e.motion.y);
            return;
        case SDL_MOUSEWHEEL: {
            DisplayWindow *window = Display_FindNative(e.wheel.windowID);
            if (!window)
                return;
            int mx = 0, my = 0;
            // The pointer position is asked for separately and given with each notch.
            g_lib->SDL_GetMouseState(&mx, &my);
            UWORD q = current_qualifier();
            int dy = e.wheel.y, dx = e.wheel.x;
            // With reversed scrolling set on the desktop SDL delivers negated amounts and marks
            // them as flipped; this turns them back. A y of -3 that is not flipped then posts
            // three NM_WHEEL_DOWN events.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                dy = -dy;
                dx = -dx;
            }
            // One event a notch, at most 16 of a kind from one wheel event.
            for (int i = 0; i < std::min(16, std::abs(dy)); ++i)
                post(window, DisplayEventKind::Wheel, dy > 0 ? NM_WHEEL_UP : NM_WHEEL_DOWN, q, mx, my);
            for (int i = 0; i < std::min(16, std::abs(dx)); ++i)
                post(window, DisplayEventKind::Wheel, dx > 0 ? NM_WHEEL_RIGHT : NM_WHEEL_LEFT, q, mx, my);
            return;
        }
        case SDL_WINDOWEVENT:
            translate_window(e.window);
            return;
        default:
            return;
        }
    }

    void translate_window(const SDL_WindowEvent &w)
    {
        DisplayWindow *window = Display_FindNative(w.windowID);
        if (!window)
            return;
        switch (w.event) {
        case SDL_WINDOWEVENT_CLOSE:
            // The SDL window stays open; it goes when destroyWindow() is called.
            post(window, DisplayEventKind::Close, 0, current_qualifier(), 0, 0);
            return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            post(window, DisplayEventKind::Activate, 0, current_qualifier(), 0, 0);
            return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            post(window, DisplayEventKind::Deactivate, 0, current_qualifier(), 0, 0);
            return;
        // SDL sends this for changes made by the program as well as by the user, so a call to
        // resizeWindow() can also lead to a Resize event. data1 and data2 are the new width and
        // height.
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            DisplayEvent ev;
            ev.kind = DisplayEventKind::Resize;
            ev.window = window;
            ev.width = w.data1;
            ev.height = w.data2;
            ev.micros = Display_Now();
            Display_Post(ev);
            return;
        }
        case SDL_WINDOWEVENT_MOVED:
            post(window, DisplayEventKind::Move, 0, 0, w.data1, w.data2);
            return;
        case SDL_WINDOWEVENT_EXPOSED:
            // The whole surface is kept, so the window system's damage is
            // repaired here without asking the program.
            present(window, 0, 0, window->width, window->height);
            return;
        case SDL_WINDOWEVENT_ENTER:
            // Puts right the cursor left by another window and applies a shape that setCursor()
            // could not set while the pointer was outside.
            apply_cursor(window);
            return;
        default:
            return;
        }
    }

    ::Display *m_x11 = nullptr;
    // What the main task waits on: the X11 connection or the timer, and -1 until start() has found
    // one.
    int m_fd = -1;
    // Stays -1 when X11 is in use; pump() and the destructor go by that.
    int m_timerFd = -1;
    SDL_Cursor *m_cursors[5] = {};
};

}  // namespace

// Loads the libraries, then starts SDL. Returns null if either fails. g_lib has to be set before
// the object exists, since even its destructor calls through it.
std::unique_ptr<DisplayBackend> SdlBackend_Create()
{
    g_lib = SdlLibrary_Get();
    if (!g_lib)
        return nullptr;
    auto backend = std::make_unique<SdlBackend>();
    if (!backend->start())
        return nullptr;
    return backend;
}
