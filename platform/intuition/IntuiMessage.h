#pragma once
// The input messages a window's UserPort receives, and their classes. A
// window asks for classes with WA_IDCMP (or ModifyIDCMP); every message must
// be given back with ReplyMsg, after which the system frees it. Codes and
// qualifiers are those of platform/display/RawKey.h.
//
// What each class carries (Code; MouseX/MouseY are relative to the window's
// inner area, always filled with the pointer's last position):
// - IDCMP_RAWKEY: a raw key code, IECODE_UP_PREFIX added on release; the
//   wheel as NM_WHEEL_UP/DOWN/LEFT/RIGHT (one message a notch, no release).
// - IDCMP_VANILLAKEY: one ISO-8859-1 character typed (text input), and 13,
//   9, 8, 27 or 127 for Return/Enter, Tab, Backspace, Escape and Delete.
//   Characters outside ISO-8859-1 are dropped. A key may come both as
//   RAWKEY and VANILLAKEY when both are asked for.
// - IDCMP_MOUSEBUTTONS: SELECTDOWN/UP, MIDDLEDOWN/UP, MENUDOWN/UP. The
//   right button always comes to the window (the system has no menus of its
//   own; WFLG_RMBTRAP is accepted).
// - IDCMP_MOUSEMOVE: IECODE_NOBUTTON; only with WFLG_REPORTMOUSE or while a
//   button is held.
// - IDCMP_NEWSIZE, IDCMP_CHANGEWINDOW: after the size or place changed
//   (the fields of the Window already tell the new box).
// - IDCMP_REFRESHWINDOW: after a size change, unless WFLG_NOCAREREFRESH.
// - IDCMP_ACTIVEWINDOW / IDCMP_INACTIVEWINDOW, IDCMP_CLOSEWINDOW.
// - IDCMP_INTUITICKS: about ten a second to the active window; a new one
//   only after the last was replied.
// - IDCMP_IDCMPUPDATE: posted by the toolkit (Intuition_PostMessage) with a
//   tag list in IAddress.

#include "platform/base/Types.h"
#include "platform/exec/MsgPort.h"

struct Window;

// Classes (values of our own).
constexpr ULONG IDCMP_CLOSEWINDOW = 0x00000001;
constexpr ULONG IDCMP_RAWKEY = 0x00000002;
constexpr ULONG IDCMP_VANILLAKEY = 0x00000004;
constexpr ULONG IDCMP_MOUSEBUTTONS = 0x00000010;
constexpr ULONG IDCMP_MOUSEMOVE = 0x00000020;
constexpr ULONG IDCMP_NEWSIZE = 0x00000100;
constexpr ULONG IDCMP_CHANGEWINDOW = 0x00000200;
constexpr ULONG IDCMP_REFRESHWINDOW = 0x00000400;
constexpr ULONG IDCMP_ACTIVEWINDOW = 0x00001000;
constexpr ULONG IDCMP_INACTIVEWINDOW = 0x00002000;
constexpr ULONG IDCMP_INTUITICKS = 0x00010000;
constexpr ULONG IDCMP_IDCMPUPDATE = 0x00020000;
constexpr ULONG IDCMP_GADGETUP = 0x00100000;
constexpr ULONG IDCMP_GADGETDOWN = 0x00200000;
constexpr ULONG IDCMP_MENUPICK = 0x00400000;

struct IntuiMessage {
    Message ExecMessage;
    ULONG Class;
    UWORD Code;
    UWORD Qualifier;
    APTR IAddress;  // class-specific: NULL, or the IDCMPUPDATE tag list
    WORD MouseX;
    WORD MouseY;
    ULONG Seconds;  // system time of the event (GetSysTime)
    ULONG Micros;
    Window *IDCMPWindow;
    IntuiMessage *SpecialLink;  // unused, NULL
    // RAWKEY of a key (not the wheel): the character the key makes on the
    // keyboard's layout without modifiers, ISO-8859-1 (letters small); 0
    // when it makes none. For shortcuts, where no text is typed.
    UWORD KeyChar;
};
