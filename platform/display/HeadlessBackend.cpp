// The headless back end: windows are their surfaces in memory. Presenting
// copies the rectangle into the "shown" pixels, which Display_ReadBack reads,
// while read-back is on (without it a window keeps no copy); input comes
// only from Display_InjectEvent.

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/display/DisplayBackend.h"

namespace {

// Keeps only the focus, the last window number and the clipboard; pixels stay in the DisplayWindow
// records, so many calls have nothing to do.
class HeadlessBackend final : public DisplayBackend {
public:
    DisplayBackendKind kind() const override { return DisplayBackendKind::Headless; }
    bool createWindow(DisplayWindow *window) override
    {
        // Numbers start at 1, which keeps them apart from the record's initial 0.
        window->nativeId = ++m_lastId;
        return true;
    }
    void destroyWindow(DisplayWindow *window) override
    {
        // Forgets the focus without posting Deactivate; otherwise the next focusWindow would post
        // an event to a window that is gone.
        if (m_focused == window)
            m_focused = nullptr;
    }
    void moveWindow(DisplayWindow *) override {}
    void resizeWindow(DisplayWindow *) override {}
    void setTitle(DisplayWindow *) override {}
    void showWindow(DisplayWindow *) override {}
    void raiseWindow(DisplayWindow *) override {}
    void lowerWindow(DisplayWindow *) override {}
    // As a window manager would: the old window loses the keyboard, the new
    // one gets it.
    void focusWindow(DisplayWindow *window) override
    {
        // Focusing the same window again posts nothing, so Activate is not repeated.
        if (m_focused == window)
            return;
        if (m_focused)
            post(m_focused, DisplayEventKind::Deactivate);
        m_focused = window;
        post(window, DisplayEventKind::Activate);
    }
    void present(DisplayWindow *window, LONG x, LONG y, LONG width, LONG height) override
    {
        // An empty copy means there is nothing to update, as with read-back off.
        if (window->shown.empty())
            return;
        for (LONG row = y; row < y + height; ++row) {
            // One offset serves both vectors, so shown must have the same dimensions as pixels.
            // With a width of 640, x 10 and y 2 give 1290. The rectangle arrives already clipped,
            // so no bounds are checked here.
            size_t at = static_cast<size_t>(row) * window->width + x;
            std::memcpy(&window->shown[at], &window->pixels[at], static_cast<size_t>(width) * sizeof(uint32_t));
        }
    }
    bool readBack(DisplayWindow *window, LONG x, LONG y, uint32_t *rgb) override
    {
        if (window->shown.empty())
            return false;
        *rgb = window->shown[static_cast<size_t>(y) * window->width + x] & 0xFFFFFFu;
        return true;
    }
    void setCursor(DisplayWindow *) override {}
    bool setClipboard(const char *utf8) override
    {
        m_clipboard = utf8;
        m_hasClipboard = true;
        return true;
    }
    bool getClipboard(std::string *utf8) override
    {
        *utf8 = m_clipboard;
        // Before the first setClipboard the text is empty and the answer false; the separate flag
        // lets a stored empty string still count as text.
        return m_hasClipboard;
    }
    void beep() override {}
    void screenSize(LONG *width, LONG *height) override
    {
        *width = 1920;
        *height = 1080;
    }
    void pump() override {}

private:
    static void post(DisplayWindow *window, DisplayEventKind kind)
    {
        DisplayEvent e;
        e.kind = kind;
        e.window = window;
        e.micros = Display_Now();
        // The event is queued, not handled here, so Deactivate and Activate come out in the order
        // posted.
        Display_Post(e);
    }

    DisplayWindow *m_focused = nullptr;
    uint32_t m_lastId = 0;
    std::string m_clipboard;
    bool m_hasClipboard = false;
};

}  // namespace

std::unique_ptr<DisplayBackend> HeadlessBackend_Create() { return std::make_unique<HeadlessBackend>(); }
