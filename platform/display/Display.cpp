// The display front: window records, the event queue and the wait
// descriptor, over whichever back end was opened.

#include "platform/display/Display.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <new>
#include <vector>

#include "platform/display/DisplayBackend.h"
#include "platform/display/DisplayWindow.h"
#include "platform/iff/Clipboard.h"

namespace {

// The one display of the process. The windows list owns its records: Display_CreateWindow
// allocates them and Display_DestroyWindow deletes them. queueLock does not cover backend and
// windows, so calls that use those must not run at the same time on different threads.
struct DisplayState {
    std::unique_ptr<DisplayBackend> backend;
    std::vector<DisplayWindow *> windows;
    // An epoll set over eventFd and the back end's own descriptor, so a caller has a single
    // descriptor to wait on.
    int epollFd = -1;
    int eventFd = -1;  // readable while the queue holds events
    std::mutex queueLock;  // guards queue and the eventfd's count
    std::deque<DisplayEvent> queue;
    ULONG beeps = 0;
};

DisplayState g_display;
// Display_SetReadBack; outside the state, so that it holds across a close.
bool g_readBack = false;

// Whether windows keep a copy of what they last presented.
bool keeps_shown()
{
    return g_readBack && g_display.backend && g_display.backend->kind() == DisplayBackendKind::Headless;
}

bool size_ok(LONG width, LONG height)
{
    return width >= 1 && height >= 1 && width <= kDisplayMaxSize && height <= kDisplayMaxSize;
}

// Only compares the pointer with the list and never follows it, so a pointer to a window already
// destroyed is simply refused.
bool is_open_window(DisplayWindow *window)
{
    return window && std::find(g_display.windows.begin(), g_display.windows.end(), window) != g_display.windows.end();
}

// The caller holds queueLock. With the display closed eventFd is -1: the event is still queued,
// but nobody is woken.
void post_locked(const DisplayEvent &event)
{
    g_display.queue.push_back(event);
    uint64_t one = 1;
    if (g_display.eventFd >= 0)
        (void)!write(g_display.eventFd, &one, sizeof one);
}

// One read takes the whole count, so three posts need a single drain. The caller holds queueLock,
// which keeps a post from slipping in between finding the queue empty and clearing the count.
void drain_eventfd_locked()
{
    uint64_t count;
    if (g_display.eventFd >= 0)
        (void)!read(g_display.eventFd, &count, sizeof count);
}

// The IFF clipboard's unit 0 goes to the window system's clipboard.
bool hook_set_text(void *, const char *utf8, size_t length)
{
    return Display_SetClipboardText(std::string(utf8, length).c_str()) != FALSE;
}

bool hook_get_text(void *, std::string *utf8) { return Display_GetClipboardText(utf8) != FALSE; }

// An explicit kind wins, then TREVANE_DISPLAY, then the session variables. An unknown value of
// TREVANE_DISPLAY is passed over as if it were unset.
std::unique_ptr<DisplayBackend> make_backend(DisplayBackendKind kind)
{
    if (kind == DisplayBackendKind::Headless)
        return HeadlessBackend_Create();
    if (kind == DisplayBackendKind::Sdl)
        return SdlBackend_Create();
    const char *choice = std::getenv("TREVANE_DISPLAY");
    if (choice && std::strcmp(choice, "headless") == 0)
        return HeadlessBackend_Create();
    // A forced choice has no fallback: if SDL cannot start, the null result makes Display_Open
    // fail. The automatic choice further down goes on to the headless back end instead.
    if (choice && std::strcmp(choice, "sdl") == 0)
        return SdlBackend_Create();
    const char *x = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x && *x) || (wayland && *wayland))
        if (auto sdl = SdlBackend_Create())
            return sdl;
    return HeadlessBackend_Create();
}

}  // namespace

// Keeps the upper left part that old and new size share and fills the rest with 0xFF000000. Going
// from 4x3 to 6x2 copies 4 pixels of 2 rows, the second from offset 4 to offset 6. The sizes are
// not checked here, so callers pass them through size_ok first. Pointers from an earlier
// Display_GetSurface are invalid afterwards.
void DisplayWindow_Reallocate(DisplayWindow *window, LONG width, LONG height)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0xFF000000u);
    LONG w = std::min(width, window->width), h = std::min(height, window->height);
    for (LONG y = 0; y < h; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * width], &window->pixels[static_cast<size_t>(y) * window->width],
                    static_cast<size_t>(w) * sizeof(uint32_t));
    window->pixels.swap(pixels);
    // Swapping with an empty vector frees the memory, which clear would keep. The copy then starts
    // blank, since nothing has been presented at the new size.
    std::vector<uint32_t>().swap(window->shown);
    if (keeps_shown())
        window->shown.assign(window->pixels.size(), 0xFF000000u);
    // The size changes last because the copying loop still needs the old width to find its rows.
    window->width = width;
    window->height = height;
}

// Takes queueLock itself, so it must not be called by code that already holds it.
void Display_Post(const DisplayEvent &event)
{
    std::lock_guard<std::mutex> lock(g_display.queueLock);
    post_locked(event);
}

// Raises the count without queuing an event: a waiter on Display_WaitFd returns, and the
// Display_NextEvent that finds the queue empty clears the count again.
void Display_Wake()
{
    std::lock_guard<std::mutex> lock(g_display.queueLock);
    uint64_t one = 1;
    if (g_display.eventFd >= 0)
        (void)!write(g_display.eventFd, &one, sizeof one);
}

DisplayWindow *Display_FindNative(uint32_t nativeId)
{
    for (DisplayWindow *window : g_display.windows)
        if (window->nativeId == nativeId)
            return window;
    return nullptr;
}

uint64_t Display_Now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Microseconds: 2 s and 500000 ns give 2000500. The clock is monotonic, so only differences
    // between two values mean anything.
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

BOOL Display_Open(DisplayBackendKind kind)
{
    // Opening again replaces the display: the old windows are destroyed even if the new back end
    // then fails to start.
    Display_Close();
    // Whatever can fail is held in locals until it has succeeded, so a failure leaves the display
    // plainly closed.
    auto backend = make_backend(kind);
    if (!backend)
        return FALSE;
    int epollFd = epoll_create1(EPOLL_CLOEXEC);
    // Non-blocking matters, because the drain may read a count of zero while holding queueLock and
    // would otherwise hang there.
    int eventFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (epollFd < 0 || eventFd < 0) {
        if (epollFd >= 0)
            close(epollFd);
        if (eventFd >= 0)
            close(eventFd);
        return FALSE;
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = eventFd;
    epoll_ctl(epollFd, EPOLL_CTL_ADD, eventFd, &ev);
    // A back end with no descriptor gives a negative number; waiters are then woken through the
    // eventfd alone.
    if (backend->nativeFd() >= 0) {
        ev.data.fd = backend->nativeFd();
        epoll_ctl(epollFd, EPOLL_CTL_ADD, backend->nativeFd(), &ev);
    }
    std::lock_guard<std::mutex> lock(g_display.queueLock);
    g_display.backend = std::move(backend);
    g_display.queue.clear();  // anything injected while closed
    g_display.epollFd = epollFd;
    g_display.eventFd = eventFd;
    g_display.beeps = 0;
    ClipboardSystemHooks hooks{hook_set_text, hook_get_text, nullptr};
    Clipboard_SetSystemHooks(&hooks);
    return TRUE;
}

void Display_Close()
{
    if (!g_display.backend)
        return;
    Clipboard_SetSystemHooks(nullptr);
    // Windows go while the back end still exists, because destroying one calls into it. queueLock
    // is taken only after this, since Display_DestroyWindow locks it too.
    while (!g_display.windows.empty())
        Display_DestroyWindow(g_display.windows.back());
    g_display.backend.reset();
    std::lock_guard<std::mutex> lock(g_display.queueLock);
    g_display.queue.clear();
    close(g_display.epollFd);
    close(g_display.eventFd);
    // With -1 stored, a late Display_Post or Display_Wake skips its write instead of hitting a
    // descriptor number that has been reused.
    g_display.epollFd = g_display.eventFd = -1;
}

BOOL Display_IsOpen() { return g_display.backend ? TRUE : FALSE; }

DisplayBackendKind Display_Backend()
{
    return g_display.backend ? g_display.backend->kind() : DisplayBackendKind::Auto;
}

int Display_WaitFd() { return g_display.epollFd; }

// Lets the back end pump, then takes events off the queue until one is worth returning. An event
// whose window is null or not open is dropped, so *event may be overwritten even when the result
// is FALSE. Callers repeat the call until FALSE, which also leaves the eventfd cleared.
BOOL Display_NextEvent(DisplayEvent *event)
{
    if (!g_display.backend)
        return FALSE;
    // Runs without queueLock, because Display_Post takes that lock and would deadlock if it were
    // called from inside pump.
    g_display.backend->pump();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(g_display.queueLock);
            if (g_display.queue.empty()) {
                drain_eventfd_locked();
                return FALSE;
            }
            *event = g_display.queue.front();
            g_display.queue.pop_front();
            if (g_display.queue.empty())
                drain_eventfd_locked();
        }
        // Events of windows closed meanwhile are dropped.
        if (!is_open_window(event->window))
            continue;
        // The pixel buffer is replaced when the event is read, not when it is posted, so a posting
        // thread never moves pixels under a drawing one.
        if (event->kind == DisplayEventKind::Resize) {
            DisplayWindow *window = event->window;
            if (!size_ok(event->width, event->height))
                continue;
            if (event->width == window->width && event->height == window->height)
                continue;  // the echo of our own resize
            DisplayWindow_Reallocate(window, event->width, event->height);
        } else if (event->kind == DisplayEventKind::Move) {
            // Only the record is updated; the event reports a move that has already happened, so
            // the back end is not asked to repeat it.
            event->window->left = event->x;
            event->window->top = event->y;
        }
        return TRUE;
    }
}

void Display_InjectEvent(const DisplayEvent &event)
{
    DisplayEvent copy = event;
    if (!copy.micros)
        copy.micros = Display_Now();
    Display_Post(copy);
}

DisplayWindow *Display_CreateWindow(const DisplayWindowSpec &spec)
{
    if (!g_display.backend || !size_ok(spec.width, spec.height))
        return nullptr;
    auto window = new (std::nothrow) DisplayWindow;
    if (!window)
        return nullptr;
    window->left = spec.left;
    window->top = spec.top;
    window->title = spec.title ? spec.title : "";
    window->visible = spec.visible;
    window->borderless = spec.borderless;
    window->resizable = spec.resizable;
    // The pixels are set up before the back end sees the window, and the window joins the list
    // only once the back end has accepted it, so a refusal needs no more than the delete.
    DisplayWindow_Reallocate(window, spec.width, spec.height);
    if (!g_display.backend->createWindow(window)) {
        delete window;
        return nullptr;
    }
    g_display.windows.push_back(window);
    return window;
}

void Display_DestroyWindow(DisplayWindow *window)
{
    if (!is_open_window(window))
        return;
    // The back end is told first, while the record is still whole; the delete comes last.
    g_display.backend->destroyWindow(window);
    g_display.windows.erase(std::find(g_display.windows.begin(), g_display.windows.end(), window));
    {
        // Queued events of the window must not outlive it.
        std::lock_guard<std::mutex> lock(g_display.queueLock);
        // A later window may be allocated at the same address, and is_open_window would then
        // accept the old window's events as its own.
        auto &q = g_display.queue;
        q.erase(std::remove_if(q.begin(), q.end(), [window](const DisplayEvent &e) { return e.window == window; }),
                q.end());
    }
    delete window;
}

void Display_MoveWindow(DisplayWindow *window, LONG left, LONG top)
{
    if (!is_open_window(window))
        return;
    // The back end gets only the record, so the new values must be in it before the call. The
    // size, title, visibility and cursor calls follow the same order.
    window->left = left;
    window->top = top;
    g_display.backend->moveWindow(window);
}

BOOL Display_ResizeWindow(DisplayWindow *window, LONG width, LONG height)
{
    if (!is_open_window(window) || !size_ok(width, height))
        return FALSE;
    // An unchanged size keeps the pixels and any surface pointer as they are.
    if (width == window->width && height == window->height)
        return TRUE;
    DisplayWindow_Reallocate(window, width, height);
    g_display.backend->resizeWindow(window);
    return TRUE;
}

void Display_SetTitle(DisplayWindow *window, const char *utf8)
{
    if (!is_open_window(window))
        return;
    window->title = utf8 ? utf8 : "";
    g_display.backend->setTitle(window);
}

void Display_ShowWindow(DisplayWindow *window, bool visible)
{
    if (!is_open_window(window) || window->visible == visible)
        return;
    window->visible = visible;
    g_display.backend->showWindow(window);
}

void Display_RaiseWindow(DisplayWindow *window)
{
    if (is_open_window(window))
        g_display.backend->raiseWindow(window);
}

void Display_LowerWindow(DisplayWindow *window)
{
    if (is_open_window(window))
        g_display.backend->lowerWindow(window);
}

void Display_FocusWindow(DisplayWindow *window)
{
    if (is_open_window(window))
        g_display.backend->focusWindow(window);
}

void Display_GetWindowBox(DisplayWindow *window, LONG *left, LONG *top, LONG *width, LONG *height)
{
    bool ok = is_open_window(window);
    if (left)
        *left = ok ? window->left : 0;
    if (top)
        *top = ok ? window->top : 0;
    if (width)
        *width = ok ? window->width : 0;
    if (height)
        *height = ok ? window->height : 0;
}

DisplaySurface Display_GetSurface(DisplayWindow *window)
{
    if (!is_open_window(window))
        return {};
    // Rows are packed without padding, so the last value, the row length in pixels, equals the
    // width. The pointer holds until the window is resized or destroyed, and reading a Resize
    // event counts as a resize.
    return {window->pixels.data(), window->width, window->height, window->width};
}

const char *Display_GetTitle(DisplayWindow *window)
{
    // The text belongs to the window and lasts until its title is set again or it is destroyed.
    return is_open_window(window) ? window->title.c_str() : "";
}

bool Display_IsVisible(DisplayWindow *window) { return is_open_window(window) && window->visible; }

void Display_Present(DisplayWindow *window, LONG x, LONG y, LONG width, LONG height)
{
    if (!is_open_window(window))
        return;
    // Cuts the area to the window: x -10 with width 30 becomes x 0 with width 20. An area wholly
    // outside is neither presented nor counted.
    LONG x0 = std::max<LONG>(x, 0), y0 = std::max<LONG>(y, 0);
    LONG x1 = std::min<LONG>(x + width, window->width), y1 = std::min<LONG>(y + height, window->height);
    if (x1 <= x0 || y1 <= y0)
        return;
    ++window->presentCount;
    g_display.backend->present(window, x0, y0, x1 - x0, y1 - y0);
}

void Display_SetReadBack(BOOL on)
{
    g_readBack = on != FALSE;
    // When copies are switched on, a window without one starts from its current pixels, and one
    // that has a copy keeps it. When they are not kept, the memory is freed.
    for (DisplayWindow *window : g_display.windows) {
        if (!keeps_shown())
            std::vector<uint32_t>().swap(window->shown);
        else if (window->shown.empty())
            window->shown = window->pixels;
    }
}

BOOL Display_ReadBack(DisplayWindow *window, LONG x, LONG y, uint32_t *rgb)
{
    // The bounds are checked here, so the back end is only asked for pixels inside the window.
    if (!is_open_window(window) || x < 0 || y < 0 || x >= window->width || y >= window->height)
        return FALSE;
    return g_display.backend->readBack(window, x, y, rgb) ? TRUE : FALSE;
}

ULONG Display_PresentCount(DisplayWindow *window) { return is_open_window(window) ? window->presentCount : 0; }

void Display_SetCursor(DisplayWindow *window, DisplayCursor cursor)
{
    if (!is_open_window(window) || window->cursor == cursor)
        return;
    window->cursor = cursor;
    g_display.backend->setCursor(window);
}

DisplayCursor Display_GetCursor(DisplayWindow *window)
{
    return is_open_window(window) ? window->cursor : DisplayCursor::Normal;
}

BOOL Display_SetClipboardText(const char *utf8)
{
    if (!g_display.backend)
        return FALSE;
    return g_display.backend->setClipboard(utf8 ? utf8 : "") ? TRUE : FALSE;
}

BOOL Display_GetClipboardText(std::string *utf8)
{
    // Cleared first, so a caller gets empty text, not its old contents, when no display is open.
    utf8->clear();
    if (!g_display.backend)
        return FALSE;
    return g_display.backend->getClipboard(utf8) ? TRUE : FALSE;
}

void Display_Beep()
{
    if (!g_display.backend)
        return;
    ++g_display.beeps;
    g_display.backend->beep();
}

// The count survives Display_Close and starts again from 0 at the next successful Display_Open.
ULONG Display_BeepCount() { return g_display.beeps; }

void Display_GetScreenSize(LONG *width, LONG *height, LONG *depth)
{
    // These values stand when no display is open; the depth is 24 in either case.
    LONG w = 1920, h = 1080;
    if (g_display.backend)
        g_display.backend->screenSize(&w, &h);
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (depth)
        *depth = 24;
}
