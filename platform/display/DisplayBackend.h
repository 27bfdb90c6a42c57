#pragma once
// What each back end of the display provides. The front (Display.cpp) keeps
// the window records, the event queue and the wait descriptor; a back end
// shows windows and turns its native events into DisplayEvents.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/Display.h"
#include "platform/display/DisplayWindow.h"

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    virtual DisplayBackendKind kind() const = 0;
    // A descriptor readable when native events arrive, or -1.
    virtual int nativeFd() const { return -1; }

    virtual bool createWindow(DisplayWindow *window) = 0;
    virtual void destroyWindow(DisplayWindow *window) = 0;
    virtual void moveWindow(DisplayWindow *window) = 0;    // left/top changed
    virtual void resizeWindow(DisplayWindow *window) = 0;  // width/height and pixels changed
    virtual void setTitle(DisplayWindow *window) = 0;
    virtual void showWindow(DisplayWindow *window) = 0;    // visible changed
    virtual void raiseWindow(DisplayWindow *window) = 0;
    virtual void lowerWindow(DisplayWindow *window) = 0;
    virtual void focusWindow(DisplayWindow *window) = 0;
    // The rectangle is already clipped to the surface and not empty.
    virtual void present(DisplayWindow *window, LONG x, LONG y, LONG width, LONG height) = 0;
    virtual bool readBack(DisplayWindow *window, LONG x, LONG y, uint32_t *rgb) = 0;
    virtual void setCursor(DisplayWindow *window) = 0;
    virtual bool setClipboard(const char *utf8) = 0;
    virtual bool getClipboard(std::string *utf8) = 0;
    virtual void beep() = 0;
    virtual void screenSize(LONG *width, LONG *height) = 0;
    // Reads native events and hands each to Display_Post (Display.cpp).
    virtual void pump() = 0;
};

// Queues an event from a back end (main task).
void Display_Post(const DisplayEvent &event);
// Makes the wait descriptor readable so the main task looks for events.
void Display_Wake();
// The window with this back-end number, or NULL.
DisplayWindow *Display_FindNative(uint32_t nativeId);
// Monotonic microseconds for event times.
uint64_t Display_Now();

std::unique_ptr<DisplayBackend> HeadlessBackend_Create();
// NULL when SDL cannot reach a display.
std::unique_ptr<DisplayBackend> SdlBackend_Create();
