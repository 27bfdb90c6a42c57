#pragma once
// Window.mui: a window of the window system showing one root object.
//
// Opening (MUIA_Window_Open TRUE, when the window belongs to an
// application) sets the root object up with the window's render info, asks
// its size range and opens a window of its default size (or the size asked
// for by MUIA_Window_Width/Height within the range; 0 is the minimum), at
// MUIA_Window_LeftEdge/TopEdge (-1: centred on the screen). The window
// cannot be made smaller or larger than the root allows. Closing hides and
// cleans the tree up and closes the window; the window object stays.
//
// Input (delivered by the application's MUIM_Application_NewInput):
// the close gadget sets MUIA_Window_CloseRequest TRUE (notify on it); a new
// size lays the root out again; event handlers added with
// MUIM_Window_AddEventHandler get MUIM_HandleEvent for the classes they ask
// for, highest priority first, until one eats the event; Tab and Shift-Tab
// move MUIA_Window_ActiveObject along the objects with MUIA_CycleChain.
//
// Menus: the window's MUIA_Window_Menustrip, else the application's (none
// with MUIA_Window_NoMenus), show as a bar across the top of the window
// (the root lies below it); a click on a title pulls its menu down, and
// Ctrl or Alt with an item's shortcut letter chooses it (MUI_MenuChoose).
//
// Full screen: MUIA_Window_FullScreen TRUE makes the window cover the
// screen (as far as the root allows) while it is open; FALSE gives it back
// the box it had before, which is also the box remembered when it closes.
//
// Main task only.

#include "platform/base/List.h"
#include "platform/intuition/IntuiMessage.h"
#include "platform/mui/AreaClass.h"

extern "C" {

// Placement values of MUIA_Window_LeftEdge/TopEdge and sizes of
// MUIA_Window_Width/Height.
constexpr IPTR MUIV_Window_LeftEdge_Centered = static_cast<IPTR>(-1);
constexpr IPTR MUIV_Window_TopEdge_Centered = static_cast<IPTR>(-1);
constexpr IPTR MUIV_Window_Width_MinMax = 0;   // the minimum the root allows
constexpr IPTR MUIV_Window_Height_MinMax = 0;
constexpr IPTR MUIV_Window_Width_Default = static_cast<IPTR>(-1);
constexpr IPTR MUIV_Window_Height_Default = static_cast<IPTR>(-1);

// MUIA_Window_ActiveObject values.
constexpr IPTR MUIV_Window_ActiveObject_None = 0;
constexpr IPTR MUIV_Window_ActiveObject_Next = static_cast<IPTR>(-1);
constexpr IPTR MUIV_Window_ActiveObject_Prev = static_cast<IPTR>(-2);

// Keys as the toolkit names them (MUIM_HandleEvent's muikey).
constexpr LONG MUIKEY_RELEASE = -2;
constexpr LONG MUIKEY_NONE = -1;
constexpr LONG MUIKEY_PRESS = 0;
constexpr LONG MUIKEY_TOGGLE = 1;
constexpr LONG MUIKEY_UP = 2;
constexpr LONG MUIKEY_DOWN = 3;
constexpr LONG MUIKEY_PAGEUP = 4;
constexpr LONG MUIKEY_PAGEDOWN = 5;
constexpr LONG MUIKEY_TOP = 6;
constexpr LONG MUIKEY_BOTTOM = 7;
constexpr LONG MUIKEY_LEFT = 8;
constexpr LONG MUIKEY_RIGHT = 9;
constexpr LONG MUIKEY_WORDLEFT = 10;
constexpr LONG MUIKEY_WORDRIGHT = 11;
constexpr LONG MUIKEY_LINESTART = 12;
constexpr LONG MUIKEY_LINEEND = 13;
constexpr LONG MUIKEY_GADGET_NEXT = 14;
constexpr LONG MUIKEY_GADGET_PREV = 15;
constexpr LONG MUIKEY_GADGET_OFF = 16;
constexpr LONG MUIKEY_WINDOW_CLOSE = 17;
constexpr LONG MUIKEY_WINDOW_NEXT = 18;
constexpr LONG MUIKEY_WINDOW_PREV = 19;
constexpr LONG MUIKEY_HELP = 20;
constexpr LONG MUIKEY_POPUP = 21;

// An event handler: the window sends ehn_Object (through ehn_Class when it
// is not NULL) MUIM_HandleEvent for the IDCMP classes in ehn_Events. The
// node is the caller's and stays added until MUIM_Window_RemEventHandler.
struct MUI_EventHandlerNode {
    MinNode ehn_Node;
    BYTE ehn_Reserved;
    BYTE ehn_Priority;  // higher first
    UWORD ehn_Flags;    // MUI_EHF_
    Object *ehn_Object;
    IClass *ehn_Class;
    ULONG ehn_Events;   // IDCMP_ classes
};
constexpr UWORD MUI_EHF_ALWAYSKEYS = 0x0001;  // keys even when the object is not active
constexpr UWORD MUI_EHF_GUIMODE = 0x0002;     // also while the application sleeps

struct MUIP_Window_AddEventHandler {
    IPTR MethodID;
    MUI_EventHandlerNode *ehnode;
};
using MUIP_Window_RemEventHandler = MUIP_Window_AddEventHandler;

// MUIM_HandleEvent: imsg is the input message (NULL when only a key code is
// forwarded), muikey the key it means (MUIKEY_NONE when none). Answer
// MUI_EventHandlerRC_Eat to keep the event from handlers after you.
struct MUIP_HandleEvent {
    IPTR MethodID;
    IntuiMessage *imsg;
    SIPTR muikey;
};
constexpr IPTR MUI_EventHandlerRC_Eat = 1;

// MUIM_Window_Input: one message from the window's UserPort (sent by the
// application, which replies the message afterwards).
struct MUIP_Window_Input {
    IPTR MethodID;
    IntuiMessage *imsg;
};

// The window's UserPort while it is open, or NULL.
struct MsgPort *MUI_WindowPort(Object *window);

// Shows what was drawn into the window since the last call (the
// application calls it after each round of input).
void MUI_WindowPresent(Object *window);

// The class (Window.mui); made by the registry.
MUI_CustomClass *WindowClass_Create(void);

}  // extern "C"
