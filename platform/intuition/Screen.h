#pragma once
// Screens. There is one public screen, "Workbench", as large as the display,
// depth 24; windows are the window system's windows on it. Its RastPort
// draws into a small bitmap of its own that nobody sees: it serves for text
// measuring with the screen font and as the friend of off-screen bitmaps.
//
// Threads: the main task only, except LockPubScreenList/UnlockPubScreenList,
// which guard the list with a lock of their own.

#include "platform/base/List.h"
#include "platform/base/Types.h"
#include "platform/graphics/ColorMap.h"
#include "platform/graphics/RastPort.h"
#include "platform/graphics/TextFont.h"

struct BitMap;
struct Window;

struct ViewPort {
    struct ColorMap *ColorMap;  // the screen's pens (the one true-colour palette)
};

struct Screen {
    Screen *NextScreen;  // NULL: there is one screen
    Window *FirstWindow; // the windows on the screen, in opening order (NextWindow)
    LONG LeftEdge;
    LONG TopEdge;
    LONG Width;          // the display's size
    LONG Height;
    LONG MouseX;         // the pointer's last position on the screen
    LONG MouseY;
    ULONG Flags;
    CONST_STRPTR Title;  // ISO-8859-1, owned by the system
    CONST_STRPTR DefaultTitle;
    BYTE BarHeight;      // no screen title bar: 0
    BYTE WBorTop;        // window borders belong to the window system: all 0
    BYTE WBorLeft;
    BYTE WBorRight;
    BYTE WBorBottom;
    TextAttr *Font;      // the screen font
    struct ViewPort ViewPort;
    struct RastPort RastPort;
    struct BitMap *BitMap;  // a surface of depth 24 (see above)
    ULONG Depth;         // 24
};

struct PubScreenNode {
    Node psn_Node;       // ln_Name: "Workbench"
    Screen *psn_Screen;
    UWORD psn_Flags;
    WORD psn_VisitorCount;  // windows open on it plus locks held
};

// The public screen's name.
#define PUBSCREEN_WORKBENCH "Workbench"

// Locks the public screen by name: NULL and "Workbench" give the one
// screen (opening the display and the screen on first use); any other name
// NULL. Each successful lock needs one UnlockPubScreen.
[[nodiscard]] Screen *LockPubScreen(CONST_STRPTR name);
// name is ignored when screen is given; screen NULL: the screen by name.
void UnlockPubScreen(CONST_STRPTR name, Screen *screen);

// The list of PubScreenNodes, locked until UnlockPubScreenList; NULL when
// the screen cannot be opened.
[[nodiscard]] List *LockPubScreenList();
void UnlockPubScreenList();

// With one screen there is nothing to reorder; accepted.
void ScreenToFront(Screen *screen);
void ScreenToBack(Screen *screen);

// Beeps on the screen (NULL: all screens): the window system's bell.
void DisplayBeep(Screen *screen);

// The topmost of the screen's windows whose box holds the screen position,
// or NULL (used for "is this point inside one of our windows").
[[nodiscard]] Window *Intuition_WindowAt(Screen *screen, LONG x, LONG y);
