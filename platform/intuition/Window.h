#pragma once
// Windows: a window of the window system with a surface, drawn into through
// its RastPort (a layer covering the surface, so clip regions can be
// installed on WLayer), and a UserPort receiving IntuiMessages
// (IntuiMessage.h). The window system draws the borders, so the whole
// surface is the inner area: Border* are 0 and Width/Height are the inner
// size. Texts are ISO-8859-1.
//
// Drawing reaches the screen when it is presented: after drawing, tell the
// changed part with Intuition_WindowChanged, and call Intuition_Flush before
// waiting (the toolkit's event loop does both).
//
// Threads: the main task only.

#include "platform/base/TagItem.h"
#include "platform/base/Types.h"
#include "platform/display/Display.h"
#include "platform/exec/MsgPort.h"
#include "platform/graphics/Layer.h"
#include "platform/graphics/RastPort.h"
#include "platform/graphics/Rectangle.h"
#include "platform/graphics/TextFont.h"
#include "platform/intuition/IntuiMessage.h"
#include "platform/intuition/Object.h"
#include "platform/intuition/Screen.h"

struct WindowPrivate;

// Window flags (WA_Flags and Window.Flags; values of our own).
constexpr ULONG WFLG_SIZEGADGET = 0x00000001;
constexpr ULONG WFLG_DRAGBAR = 0x00000002;
constexpr ULONG WFLG_DEPTHGADGET = 0x00000004;
constexpr ULONG WFLG_CLOSEGADGET = 0x00000008;
constexpr ULONG WFLG_SIZEBRIGHT = 0x00000010;
constexpr ULONG WFLG_SIZEBBOTTOM = 0x00000020;
constexpr ULONG WFLG_SMART_REFRESH = 0x00000000;
constexpr ULONG WFLG_SIMPLE_REFRESH = 0x00000040;
constexpr ULONG WFLG_BACKDROP = 0x00000100;
constexpr ULONG WFLG_REPORTMOUSE = 0x00000200;
constexpr ULONG WFLG_GIMMEZEROZERO = 0x00000400;
constexpr ULONG WFLG_BORDERLESS = 0x00000800;
constexpr ULONG WFLG_ACTIVATE = 0x00001000;
constexpr ULONG WFLG_RMBTRAP = 0x00002000;
constexpr ULONG WFLG_NOCAREREFRESH = 0x00004000;
constexpr ULONG WFLG_HIDDEN = 0x00008000;        // opened without showing (WA_Hidden)
constexpr ULONG WFLG_WINDOWACTIVE = 0x00010000;  // state: has the keyboard

// Tags of OpenWindowTagList (values of our own).
constexpr Tag WA_Dummy = TAG_USER + 0x00E90000u;
constexpr Tag WA_Left = WA_Dummy + 1;           // LONG, screen position (default 0)
constexpr Tag WA_Top = WA_Dummy + 2;
constexpr Tag WA_Width = WA_Dummy + 3;          // LONG (default 640, or the inner width)
constexpr Tag WA_Height = WA_Dummy + 4;         // LONG (default 480)
constexpr Tag WA_InnerWidth = WA_Dummy + 5;     // the same as WA_Width here (no borders of ours)
constexpr Tag WA_InnerHeight = WA_Dummy + 6;
constexpr Tag WA_Title = WA_Dummy + 7;          // CONST_STRPTR, copied; NULL: no title
constexpr Tag WA_ScreenTitle = WA_Dummy + 8;    // CONST_STRPTR, copied
constexpr Tag WA_Flags = WA_Dummy + 9;          // WFLG_ bits
constexpr Tag WA_IDCMP = WA_Dummy + 10;         // IDCMP_ classes
constexpr Tag WA_Activate = WA_Dummy + 11;      // BOOL
constexpr Tag WA_Borderless = WA_Dummy + 12;    // BOOL
constexpr Tag WA_SizeGadget = WA_Dummy + 13;    // BOOL: the user may resize
constexpr Tag WA_DragBar = WA_Dummy + 14;       // BOOL
constexpr Tag WA_DepthGadget = WA_Dummy + 15;   // BOOL
constexpr Tag WA_CloseGadget = WA_Dummy + 16;   // BOOL
constexpr Tag WA_Backdrop = WA_Dummy + 17;      // BOOL
constexpr Tag WA_ReportMouse = WA_Dummy + 18;   // BOOL
constexpr Tag WA_RMBTrap = WA_Dummy + 19;       // BOOL
constexpr Tag WA_NoCareRefresh = WA_Dummy + 20; // BOOL
constexpr Tag WA_SimpleRefresh = WA_Dummy + 21; // BOOL
constexpr Tag WA_SmartRefresh = WA_Dummy + 22;  // BOOL
constexpr Tag WA_GimmeZeroZero = WA_Dummy + 23; // BOOL
constexpr Tag WA_MinWidth = WA_Dummy + 24;      // LONG limits of the user's resizing
constexpr Tag WA_MinHeight = WA_Dummy + 25;
constexpr Tag WA_MaxWidth = WA_Dummy + 26;
constexpr Tag WA_MaxHeight = WA_Dummy + 27;
constexpr Tag WA_CustomScreen = WA_Dummy + 28;  // Screen *: accepted (one screen)
constexpr Tag WA_PubScreen = WA_Dummy + 29;     // Screen *: accepted (one screen)
constexpr Tag WA_PubScreenName = WA_Dummy + 30; // CONST_STRPTR: must name "Workbench"
constexpr Tag WA_UserPort = WA_Dummy + 31;      // MsgPort *: share this port (it stays the caller's)
constexpr Tag WA_Hidden = WA_Dummy + 32;        // BOOL: open without showing
constexpr Tag WA_AutoAdjust = WA_Dummy + 33;    // BOOL: keep the box on the screen (default TRUE)
constexpr Tag WA_NoBackFill = WA_Dummy + 34;    // BOOL: do not clear the contents at opening (an owner
                                                // that draws all of them at once; default FALSE)

struct Window {
    Window *NextWindow;  // the next window on the screen
    LONG LeftEdge;       // screen position of the inner area
    LONG TopEdge;
    LONG Width;          // inner size = surface size
    LONG Height;
    LONG MouseX;         // the pointer relative to the window
    LONG MouseY;
    LONG MinWidth;
    LONG MinHeight;
    LONG MaxWidth;
    LONG MaxHeight;
    ULONG Flags;         // WFLG_
    STRPTR Title;        // owned by the window (NULL: none)
    STRPTR ScreenTitle;
    Screen *WScreen;
    RastPort *RPort;     // the layer's RastPort over the surface
    Layer *WLayer;
    BYTE BorderLeft;     // all 0 (see above)
    BYTE BorderTop;
    BYTE BorderRight;
    BYTE BorderBottom;
    LONG GZZWidth;       // the same as Width/Height
    LONG GZZHeight;
    TextFont *IFont;     // the screen font
    MsgPort *UserPort;   // NULL while no class is asked for
    ULONG IDCMPFlags;
    APTR UserData;       // free for the window's owner
    WindowPrivate *priv;
};

// Opens a window on the public screen (opened on first use). NULL when the
// display refuses or a size is out of range (1..32767). A window with
// IDCMP classes gets a UserPort of the calling task, or shares WA_UserPort.
[[nodiscard]] Window *OpenWindowTagList(const TagItem *tags);

template <typename... Words>
[[nodiscard]] inline Window *OpenWindowTags(Tag first, Words... words)
{
    const IPTR list[] = {first, intuition_detail::to_word(words)..., TAG_DONE, 0};
    return OpenWindowTagList(reinterpret_cast<const TagItem *>(list));
}

// Closes the window. Its messages still queued are taken off the port and
// freed; messages the program holds are freed once replied. A shared
// UserPort stays the caller's. NULL is ignored.
void CloseWindow(Window *window);

// Changes the IDCMP classes. 0 gives up a UserPort of the window's own
// (queued messages are freed); FALSE when a port cannot be made.
BOOL ModifyIDCMP(Window *window, ULONG flags);

// Moves and sizes the window (inner box); IDCMP_CHANGEWINDOW and, when the
// size changed, IDCMP_NEWSIZE follow. The RastPort and layer cover the new
// surface at once.
void ChangeWindowBox(Window *window, LONG left, LONG top, LONG width, LONG height);
// Sets the limits of the user's resizing (inner size); 0 keeps a limit as
// it is. FALSE, and nothing changed, when a limit is out of 1..32767 or a
// minimum exceeds its maximum. The window's size is not changed here.
BOOL WindowLimits(Window *window, LONG minWidth, LONG minHeight, LONG maxWidth, LONG maxHeight);
void MoveWindow(Window *window, LONG dx, LONG dy);
void SizeWindow(Window *window, LONG dx, LONG dy);

void WindowToFront(Window *window);
void WindowToBack(Window *window);
// Gives the window the keyboard; the activation messages follow.
void ActivateWindow(Window *window);

// New titles; (CONST_STRPTR)~0 keeps one, NULL clears it. Copied.
void SetWindowTitles(Window *window, CONST_STRPTR title, CONST_STRPTR screenTitle);
inline CONST_STRPTR WindowTitleUnchanged() { return reinterpret_cast<CONST_STRPTR>(~IPTR(0)); }

// The pointer's shape over the window (busy while the program sleeps, a
// hand over links, ...).
void Intuition_SetWindowCursor(Window *window, DisplayCursor cursor);

// Marks part of the window (NULL: all of it) as drawn into, to be shown at
// the next Intuition_Flush.
void Intuition_WindowChanged(Window *window, const Rectangle *rect);
// Shows what was marked changed, in every window.
void Intuition_Flush();

// The display's window behind a window (for snapshots and injected input
// in tests).
[[nodiscard]] DisplayWindow *Intuition_DisplayWindow(Window *window);
