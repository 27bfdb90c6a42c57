#pragma once
// An input event of the window system, already translated into raw key
// codes, button codes and qualifiers (RawKey.h). Positions are relative to
// the window's surface (its inner area), in pixels.

#include <cstdint>

#include "platform/base/Types.h"

struct DisplayWindow;

enum class DisplayEventKind : uint8_t {
    KeyDown,     // code: raw key; qualifier; repeat shown by IEQUALIFIER_REPEAT
    KeyUp,       // code: raw key with IECODE_UP_PREFIX
    Text,        // text: UTF-8 of one or more characters typed
    ButtonDown,  // code: SELECTDOWN, MIDDLEDOWN or MENUDOWN; x, y
    ButtonUp,    // code: SELECTUP, MIDDLEUP or MENUUP; x, y
    MouseMove,   // x, y; code IECODE_NOBUTTON
    Wheel,       // code: NM_WHEEL_UP/DOWN/LEFT/RIGHT, one event a notch; x, y
    Close,       // the user asked to close the window
    Activate,    // the window got the keyboard
    Deactivate,  // the window lost the keyboard
    Resize,      // width, height: the new inner size (the surface already has it)
    Move,        // x, y: the new position of the window on the screen
};

struct DisplayEvent {
    DisplayEventKind kind = DisplayEventKind::MouseMove;
    DisplayWindow *window = nullptr;
    UWORD code = 0;
    UWORD qualifier = 0;
    // KeyDown/KeyUp: the character the key makes on the keyboard's layout
    // without modifiers (ISO-8859-1), 0 when none or unknown.
    UWORD character = 0;
    LONG x = 0;
    LONG y = 0;
    LONG width = 0;
    LONG height = 0;
    char text[32] = {};    // Text: NUL-terminated UTF-8
    uint64_t micros = 0;   // monotonic time of the event, microseconds
};
