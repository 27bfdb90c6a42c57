#pragma once
// AppClass: the program's application class, a subclass of Application.mui.
// Its one object, App_Object, owns every window and is the switchboard that
// menus, toolbar buttons, the scripting and IPC ports and plug-ins send
// their commands through: a forwarding method wraps the inner method message
// and passes it on to the active browser object, a numbered window or every
// registered window. It also opens the single-instance tool windows,
// flushes the memory cache on request, removes a fastlink button dropped
// outside the program's windows and keeps the identity menu items in step.
//
// Main task only. Other tasks reach App_Object through MethodQueue_Push and
// MethodQueue_PushSync.

#include "core/App.h"
#include "include/AppIds.h"
#include "platform/base/Types.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

// App_Object and App_MenuStrip, the program-wide values this class makes,
// are in core/App.h.

// ---------------------------------------------------------------------------
// The class.

// Makes the class on Application.mui. FALSE when it cannot be made (start-up
// stops). Calling it while the class exists answers TRUE.
[[nodiscard]] BOOL App_CreateClass();

// Frees the class (after App_Object was disposed); also forgets the
// remembered tool windows and the active browser. Safe when it was never
// made.
void App_DeleteClass();

// The class, or NULL before App_CreateClass / after App_DeleteClass.
[[nodiscard]] MUI_CustomClass *App_GetClass();

// The dispatcher (for the class record; nothing else calls it).
IPTR App_Dispatcher(IClass *cl, Object *obj, Msg msg);

// ---------------------------------------------------------------------------
// Method messages. Every word is pointer-sized (DoMethod builds them).

// MM_App_BroadcastToWindows, MM_App_ToActiveWindow,
// MM_App_ToActiveWindowTarget, MM_App_ToActiveTopWindow,
// MM_App_ToActiveTopWindowAlt: the inner method message follows inline,
// its identifier first:
//   DoMethod(App_Object, MM_App_ToActiveWindow, MM_Browser_Reload, 0);
struct MP_App_Forward {
    IPTR MethodID;
    IPTR inner[1];   // inner method id, then its arguments
};

// MM_App_ToWindowNumber {id, number, inner...}; MM_App_ToWindow {id,
// number or 0 for the active window, inner...}.
struct MP_App_ToWindowNumber {
    IPTR MethodID;
    IPTR number;
    IPTR inner[1];
};
using MP_App_ToWindow = MP_App_ToWindowNumber;

// MM_App_FlushCache {id, which}: 1 the memory cache (asks first), 2 the
// cache pruner window.
struct MP_App_FlushCache {
    IPTR MethodID;
    IPTR which;
};
constexpr IPTR APP_FLUSH_MEMORY = 1;
constexpr IPTR APP_FLUSH_PRUNER = 2;

// MM_App_MarkWindowClosing {id, registered object}.
struct MP_App_MarkWindowClosing {
    IPTR MethodID;
    Object *window;
};

// Answers:
// - forwarding to the active browser (ToActiveWindow, ToActiveWindowTarget,
//   ToActiveTopWindow(Alt)): the inner method's answer, 0 when there is no
//   active browser object (nothing is sent);
// - MM_App_ToWindowNumber / MM_App_ToWindow with a number: the inner
//   method's answer, APP_RC_NOWINDOW when no registered window has it;
// - MM_App_BroadcastToWindows: 0;
// - MM_App_GetErrorWindow: a new error window, not added to the
//   application (the caller keeps it), NULL when none can be made;
// - MM_App_GetActiveWindowNumber: 0 while iconified, else the number of the
//   active browser's window (0 when it has none);
// - the openers: 1 when the window is open, 0 when not (after a beep).
constexpr IPTR APP_RC_NOWINDOW = 10;

// ---------------------------------------------------------------------------
// State the forwarding methods read.

// The active browser object and the object it designates as its current
// frame (MM_App_ToActiveTopWindow sends there). The browser class sets them
// on MM_Browser_Activated; either may be NULL. Main task.
void App_SetActiveBrowser(Object *browser, Object *frame);
[[nodiscard]] Object *App_ActiveBrowser();
[[nodiscard]] Object *App_ActiveFrame();

// Clears the active browser and frame when they are obj (a browser object
// calls it when it is disposed). Main task.
void App_ForgetBrowser(Object *obj);

// The internal-action flag: TRUE while an internal command of a toolbar
// button runs, so forwarded commands go straight to the browser object;
// FALSE (the start) sends them through MM_Browser_ForwardCommand so that a
// pending context-menu target gets them. Main task.
void App_SetInternalAction(BOOL internal);
[[nodiscard]] BOOL App_InternalAction();

// ---------------------------------------------------------------------------
// The single-instance tool windows.

enum AppToolWindow : ULONG {
    APP_WINDOW_PREFS = 0,       // MM_App_OpenPrefs
    APP_WINDOW_PLUGINS = 1,     // MM_App_OpenPlugins
    APP_WINDOW_NETSTATUS = 2,   // MM_App_OpenNetworkStatus
    APP_WINDOW_ERROR = 3,       // MM_App_OpenErrorWindow / MM_App_GetErrorWindow
    APP_WINDOW_COOKIES = 4,     // the cookie browser (App_OpenToolWindow)
    APP_WINDOW_PASSWORDS = 5,   // the password manager (App_OpenToolWindow)
    APP_WINDOW_COUNT = 6
};

// Makes a new (closed) window object of one kind, or NULL when it cannot.
using AppWindowMaker = Object *(*)(void);

// The module of a tool window installs its maker here (NULL removes it).
// Without a maker the opener beeps and answers 0, as for a window that
// cannot be made. Main task.
void App_SetWindowMaker(ULONG kind, AppWindowMaker maker);

// Opens the remembered window of a kind, making it with its maker and
// adding it to App_Object first; without one (or when it cannot be made) a
// beep. 1 when the window is open. Main task.
IPTR App_OpenToolWindow(ULONG kind);

// The remembered instance of a kind (added to App_Object, disposed with
// it), or NULL before the first successful open. Main task.
[[nodiscard]] Object *App_ToolWindow(ULONG kind);

// A window that disposes of itself on close (the settings window) clears
// its slot here, after it left the application; the next open makes a new
// one. Nothing happens when the slot holds another window. Main task.
void App_ForgetToolWindow(ULONG kind, Object *window);
