#pragma once
// The raw key codes, mouse button codes and input qualifiers every window
// system is translated into. A raw key code names a key by its place, not by
// the character it makes (the character comes separately as text input).
// Codes are 7 bits; a key's release has the same code with IECODE_UP_PREFIX
// added. The codes the program's key tables name (the cursor keys, space,
// backspace, the keypad and the wheel) have the values those tables use;
// every other code is this system's own.

#include "platform/base/Types.h"

// A release: the key's code plus this bit.
constexpr UWORD IECODE_UP_PREFIX = 0x80;
// The mouse moved without a button change.
constexpr UWORD IECODE_NOBUTTON = 0xFF;

// Letters a..z: RAWKEY_A + 0..25.
constexpr UWORD RAWKEY_A = 0x01;
constexpr UWORD RAWKEY_Z = 0x1A;
constexpr UWORD RAWKEY_KP_0 = 0x1B;
constexpr UWORD RAWKEY_KP_5 = 0x1C;
constexpr UWORD RAWKEY_KP_1 = 0x1D;
constexpr UWORD RAWKEY_KP_2 = 0x1E;
constexpr UWORD RAWKEY_KP_3 = 0x1F;
// Digits 0..9 of the main block: RAWKEY_0 + 0..9.
constexpr UWORD RAWKEY_0 = 0x20;
constexpr UWORD RAWKEY_9 = 0x29;
constexpr UWORD RAWKEY_KP_DECIMAL = 0x2A;
constexpr UWORD RAWKEY_KP_MULTIPLY = 0x2B;
constexpr UWORD RAWKEY_KP_DIVIDE = 0x2C;
constexpr UWORD RAWKEY_KP_4 = 0x2D;
constexpr UWORD RAWKEY_KP_ENTER = 0x2E;
constexpr UWORD RAWKEY_KP_6 = 0x2F;
// The punctuation keys of a US layout, by place.
constexpr UWORD RAWKEY_GRAVE = 0x30;
constexpr UWORD RAWKEY_MINUS = 0x31;
constexpr UWORD RAWKEY_EQUALS = 0x32;
constexpr UWORD RAWKEY_LBRACKET = 0x33;
constexpr UWORD RAWKEY_RBRACKET = 0x34;
constexpr UWORD RAWKEY_BACKSLASH = 0x35;
constexpr UWORD RAWKEY_SEMICOLON = 0x36;
constexpr UWORD RAWKEY_APOSTROPHE = 0x37;
constexpr UWORD RAWKEY_COMMA = 0x38;
constexpr UWORD RAWKEY_PERIOD = 0x39;
constexpr UWORD RAWKEY_SLASH = 0x3A;
constexpr UWORD RAWKEY_LESSGREATER = 0x3B;  // the extra key of ISO keyboards
constexpr UWORD RAWKEY_KP_7 = 0x3D;
constexpr UWORD RAWKEY_KP_8 = 0x3E;
constexpr UWORD RAWKEY_KP_9 = 0x3F;
constexpr UWORD RAWKEY_SPACE = 0x40;
constexpr UWORD RAWKEY_BACKSPACE = 0x41;
constexpr UWORD RAWKEY_KP_MINUS = 0x4A;
constexpr UWORD RAWKEY_UP = 0x4C;
constexpr UWORD RAWKEY_DOWN = 0x4D;
constexpr UWORD RAWKEY_RIGHT = 0x4E;
constexpr UWORD RAWKEY_LEFT = 0x4F;
// The editing block.
constexpr UWORD RAWKEY_RETURN = 0x50;
constexpr UWORD RAWKEY_TAB = 0x51;
constexpr UWORD RAWKEY_ESCAPE = 0x52;
constexpr UWORD RAWKEY_DELETE = 0x53;
constexpr UWORD RAWKEY_INSERT = 0x54;
constexpr UWORD RAWKEY_HOME = 0x55;
constexpr UWORD RAWKEY_END = 0x56;
constexpr UWORD RAWKEY_PAGEUP = 0x57;
constexpr UWORD RAWKEY_PAGEDOWN = 0x58;
constexpr UWORD RAWKEY_HELP = 0x59;
constexpr UWORD RAWKEY_PRINTSCREEN = 0x5A;
constexpr UWORD RAWKEY_PAUSE = 0x5B;
constexpr UWORD RAWKEY_MENU = 0x5C;
constexpr UWORD RAWKEY_SCROLLLOCK = 0x5D;
constexpr UWORD RAWKEY_KP_PLUS = 0x5E;
// Function keys F1..F12: RAWKEY_F1 + 0..11.
constexpr UWORD RAWKEY_F1 = 0x60;
constexpr UWORD RAWKEY_F10 = 0x69;
constexpr UWORD RAWKEY_F11 = 0x6A;
constexpr UWORD RAWKEY_F12 = 0x6B;
// The modifier keys themselves (they also set qualifier bits).
constexpr UWORD RAWKEY_LSHIFT = 0x70;
constexpr UWORD RAWKEY_RSHIFT = 0x71;
constexpr UWORD RAWKEY_CAPSLOCK = 0x72;
constexpr UWORD RAWKEY_CONTROL = 0x73;
constexpr UWORD RAWKEY_RCONTROL = 0x74;
constexpr UWORD RAWKEY_LALT = 0x75;
constexpr UWORD RAWKEY_RALT = 0x76;
constexpr UWORD RAWKEY_LCOMMAND = 0x77;
constexpr UWORD RAWKEY_RCOMMAND = 0x78;
constexpr UWORD RAWKEY_NUMLOCK = 0x79;
// The wheel, reported as key presses (one a notch, no release).
constexpr UWORD NM_WHEEL_UP = 0x7A;
constexpr UWORD NM_WHEEL_DOWN = 0x7B;
constexpr UWORD NM_WHEEL_LEFT = 0x7C;
constexpr UWORD NM_WHEEL_RIGHT = 0x7D;

// Mouse button codes (IDCMP_MOUSEBUTTONS); a release adds IECODE_UP_PREFIX.
constexpr UWORD SELECTDOWN = 0x68;  // the left button
constexpr UWORD SELECTUP = SELECTDOWN | IECODE_UP_PREFIX;
constexpr UWORD MIDDLEDOWN = 0x6C;
constexpr UWORD MIDDLEUP = MIDDLEDOWN | IECODE_UP_PREFIX;
constexpr UWORD MENUDOWN = 0x6D;  // the right button
constexpr UWORD MENUUP = MENUDOWN | IECODE_UP_PREFIX;

// Qualifier bits: the state of modifier keys and buttons with each event.
// The program reads bits 0-1 as "a Shift key" and 4-5 as "an Alt key".
constexpr UWORD IEQUALIFIER_LSHIFT = 0x0001;
constexpr UWORD IEQUALIFIER_RSHIFT = 0x0002;
constexpr UWORD IEQUALIFIER_LALT = 0x0010;
constexpr UWORD IEQUALIFIER_RALT = 0x0020;
constexpr UWORD IEQUALIFIER_CONTROL = 0x0040;
constexpr UWORD IEQUALIFIER_CAPSLOCK = 0x0080;
constexpr UWORD IEQUALIFIER_LCOMMAND = 0x0100;
constexpr UWORD IEQUALIFIER_RCOMMAND = 0x0200;
constexpr UWORD IEQUALIFIER_NUMERICPAD = 0x0400;  // the key is on the keypad
constexpr UWORD IEQUALIFIER_REPEAT = 0x0800;      // a key repeat
constexpr UWORD IEQUALIFIER_LEFTBUTTON = 0x1000;
constexpr UWORD IEQUALIFIER_MIDBUTTON = 0x2000;
constexpr UWORD IEQUALIFIER_RBUTTON = 0x4000;

constexpr UWORD IEQUALIFIER_SHIFT = IEQUALIFIER_LSHIFT | IEQUALIFIER_RSHIFT;
constexpr UWORD IEQUALIFIER_ALT = IEQUALIFIER_LALT | IEQUALIFIER_RALT;

// The character a key makes without modifiers on a US layout (letters
// small), 0 for keys that make none. For keys whose event did not say.
UWORD RawKey_DefaultChar(UWORD code);
