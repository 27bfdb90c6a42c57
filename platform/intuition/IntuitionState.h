#pragma once
// The state shared by the screen, window and input files (internal to
// platform/intuition). Main task only.

#include <mutex>
#include <string>
#include <vector>

#include "platform/display/Display.h"
#include "platform/exec/MsgPort.h"
#include "platform/exec/Task.h"
#include "platform/graphics/BitMap.h"
#include "platform/graphics/Layer.h"
#include "platform/graphics/TextFont.h"
#include "platform/intuition/Screen.h"
#include "platform/intuition/Window.h"

struct WindowPrivate {
    DisplayWindow *display = nullptr;
    Layer_Info *layerInfo = nullptr;
    BitMap *bitmap = nullptr;  // wraps the display surface
    bool ownPort = false;
    bool tickPending = false;  // an INTUITICKS not yet replied
    bool changed = false;
    Rectangle changedBox{0, 0, -1, -1};
};

struct IntuitionState {
    bool open = false;
    bool ownsDisplay = false;
    Screen screen{};
    PubScreenNode pubNode{};
    List pubList{};
    std::recursive_mutex pubLock;  // the public screen list
    TextAttr fontAttr{};
    TextFont *font = nullptr;
    Task *task = nullptr;
    BYTE inputSignal = -1;
    int displayFd = -1;
    int tickFd = -1;
    bool ticking = false;
    MsgPort *replyPort = nullptr;  // replied IntuiMessages come back here
    std::vector<Window *> windows;  // front to back
    Window *active = nullptr;
};

IntuitionState &Intuition_State();
// Opens intuition with the automatic back end when it is not open.
bool Intuition_EnsureOpen();
// Starts or stops the tick timer as the active window needs.
void Intuition_UpdateTicks();
// The window of a display window, or NULL.
Window *Intuition_FindWindow(DisplayWindow *display);
bool Intuition_IsWindow(Window *window);
// Points bitmap and layer at the window's current surface.
void Intuition_Rewrap(Window *window);
// Takes the window's messages off its port and frees them.
void Intuition_StripMessages(Window *window);
// Closes every window (Intuition_Close).
void Intuition_CloseAllWindows();
std::string Intuition_Latin1ToUtf8(CONST_STRPTR text);
