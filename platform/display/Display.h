#pragma once
// The window system: top-level windows with a 0xAARRGGBB surface each,
// input events, the mouse pointer's shape, the text clipboard, the beep and
// the screen's size. Two back ends sit behind these calls: SDL2 (real
// windows) and headless (surfaces in memory; tests inject events and save
// PNG snapshots).
//
// Threads: the main task only, except Display_WaitFd and
// Display_InjectEvent, which any thread may call while the display is open.

#include <cstdint>
#include <string>

#include "platform/base/Types.h"
#include "platform/display/DisplayEvent.h"

struct DisplayWindow;

enum class DisplayBackendKind : uint8_t {
    Auto,      // TREVANE_DISPLAY=headless or =sdl decides; else SDL when a display is reachable
    Headless,
    Sdl,
};

enum class DisplayCursor : uint8_t { Normal, Busy, Hand, Text, Size };

// A window's pixels: width x height, rows stride pixels apart. Valid until
// the window is resized (a Resize event or Display_ResizeWindow) or closed.
struct DisplaySurface {
    uint32_t *pixels = nullptr;
    LONG width = 0;
    LONG height = 0;
    LONG stride = 0;
};

struct DisplayWindowSpec {
    LONG left = 0;     // screen position of the inner area
    LONG top = 0;
    LONG width = 640;  // inner size, 1..32767
    LONG height = 480;
    const char *title = "";  // UTF-8, copied
    bool borderless = false;
    bool resizable = true;
    bool visible = true;
};

// Opens the display with the given back end. FALSE when that back end cannot
// start (SDL without a display); Auto falls back to headless and so always
// opens. Opening an open display first closes it.
[[nodiscard]] BOOL Display_Open(DisplayBackendKind kind = DisplayBackendKind::Auto);
// Closes every window and the back end; no effect when not open.
void Display_Close();
[[nodiscard]] BOOL Display_IsOpen();
// The back end in use: Headless or Sdl (Auto when closed).
[[nodiscard]] DisplayBackendKind Display_Backend();

// A descriptor that is readable while events may be waiting (poll it for
// POLLIN, e.g. through Exec_AddWaitFd). It stays the same while the display
// is open; -1 when closed. Never close it.
[[nodiscard]] int Display_WaitFd();

// Takes the next event; FALSE when none is waiting. A Resize event's window
// already has its new surface when it comes out.
[[nodiscard]] BOOL Display_NextEvent(DisplayEvent *event);
// Puts an event into the queue as if the window system had sent it (tests,
// and any back end). window must be open. Resize events take effect when the
// event is taken.
void Display_InjectEvent(const DisplayEvent &event);

// Windows. NULL when the size is out of range or the window system refused.
[[nodiscard]] DisplayWindow *Display_CreateWindow(const DisplayWindowSpec &spec);
void Display_DestroyWindow(DisplayWindow *window);  // NULL is ignored
void Display_MoveWindow(DisplayWindow *window, LONG left, LONG top);
// Gives the window a new surface of the size (the old pixels are kept where
// they overlap, the rest is black). No Resize event follows. FALSE (nothing
// changed) when the size is out of range.
BOOL Display_ResizeWindow(DisplayWindow *window, LONG width, LONG height);
void Display_SetTitle(DisplayWindow *window, const char *utf8);
void Display_ShowWindow(DisplayWindow *window, bool visible);
void Display_RaiseWindow(DisplayWindow *window);
void Display_LowerWindow(DisplayWindow *window);
void Display_FocusWindow(DisplayWindow *window);
void Display_GetWindowBox(DisplayWindow *window, LONG *left, LONG *top, LONG *width, LONG *height);
[[nodiscard]] DisplaySurface Display_GetSurface(DisplayWindow *window);
// The title as last set (UTF-8, owned by the window).
[[nodiscard]] const char *Display_GetTitle(DisplayWindow *window);
[[nodiscard]] bool Display_IsVisible(DisplayWindow *window);

// Shows the changed rectangle (clipped to the surface) on the screen.
void Display_Present(DisplayWindow *window, LONG x, LONG y, LONG width, LONG height);
// Headless windows keep a copy of what they last presented (a second
// surface) only while read-back is on; tests that read pixels back turn it
// on. A window open when it is turned on starts from its surface as it is
// then. It holds across Display_Close; off at start. The SDL back end reads
// the window system's pixels and needs no copy.
void Display_SetReadBack(BOOL on);
// Reads one pixel back as the window system shows it (0xRRGGBB in the low
// bits); FALSE when it cannot be read (window not mapped yet; headless, with
// read-back off). Headless: the last presented pixel.
[[nodiscard]] BOOL Display_ReadBack(DisplayWindow *window, LONG x, LONG y, uint32_t *rgb);
// How many Present calls the window had (headless bookkeeping for tests;
// counted by both back ends).
[[nodiscard]] ULONG Display_PresentCount(DisplayWindow *window);

void Display_SetCursor(DisplayWindow *window, DisplayCursor cursor);
[[nodiscard]] DisplayCursor Display_GetCursor(DisplayWindow *window);

// The clipboard's text, UTF-8. Get answers FALSE (text emptied) when the
// clipboard holds no text.
BOOL Display_SetClipboardText(const char *utf8);
BOOL Display_GetClipboardText(std::string *utf8);

// A short signal to the user (the system bell); counted for tests.
void Display_Beep();
[[nodiscard]] ULONG Display_BeepCount();

// The screen the windows live on: its size in pixels and its depth (24).
void Display_GetScreenSize(LONG *width, LONG *height, LONG *depth);
