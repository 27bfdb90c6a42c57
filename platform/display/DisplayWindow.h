#pragma once
// A window's record, shared by the display front and its back ends (not for
// users of the display, who hold DisplayWindow pointers only).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/Display.h"

struct DisplayWindow {
    std::vector<uint32_t> pixels;  // the surface, width * height, stride = width
    std::vector<uint32_t> shown;   // headless with read-back on: what was last presented
    LONG left = 0;
    LONG top = 0;
    LONG width = 0;
    LONG height = 0;
    std::string title;
    bool visible = true;
    bool borderless = false;
    bool resizable = true;
    DisplayCursor cursor = DisplayCursor::Normal;
    ULONG presentCount = 0;
    void *native = nullptr;  // the back end's window
    uint32_t nativeId = 0;   // the back end's window number
};

// Gives the window a surface of the new size, keeping the overlap.
void DisplayWindow_Reallocate(DisplayWindow *window, LONG width, LONG height);

// Sizes a surface may have.
constexpr LONG kDisplayMaxSize = 32767;
