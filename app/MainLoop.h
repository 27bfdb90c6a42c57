#pragma once
// The main task's event loop, from the end of start-up until the user quits:
// each turn lets the application object take input, runs the calls other
// tasks queued, serves the menu return ids no notification handles, and
// sleeps until the toolkit, the IPC port or a break signal wakes it
// (Ctrl-C quits, Ctrl-E only wakes, Ctrl-F leaves the iconified state).
// Also the URL test mode.
//
// Threads: everything here in the main task.

#include <cstdint>

#include "core/App.h"
#include "platform/base/Types.h"

// The state of the loop between turns.
struct MainLoopState {
    ULONG signals = 0;  // the toolkit's in/out signal word
    BOOL quit = FALSE;
};

// Runs the loop on App_Object until the quit id or Ctrl-C. Called once by
// start-up; returns at once when there is no application object.
void App_MainLoop();
// One turn of the loop; FALSE when the loop ends (quit id, Ctrl-C, or no
// application object).
BOOL App_MainLoopTurn(MainLoopState *state);

// Serves a return id that no notification handles (the quit id excepted,
// which the turn handles itself); other ids are ignored.
void App_ServeReturnID(IPTR id);

// Where URLs from the IPC port and the URL test file go: newWindow for an
// IPC message with the new-window flag. NULL (the start): they are
// dropped, since no window can show them yet.
typedef void (*AppURLHandler)(CONST_STRPTR url, BOOL newWindow);
void App_SetURLHandler(AppURLHandler handler);

// The IPC port's handler (Ipc_SetHandler): the message's URL to the URL
// handler, in a new window when its flag says so.
struct IpcMessage;
void App_ServeIpcMessage(const IpcMessage *message);

// One step of the URL test mode on App_Options.urlTestFile: at most one URL
// every 30 seconds (by Time_Now); the file is read line by line, rewound at its
// end, and closed (test mode ends) when a whole pass from its start gives no
// URL line. Does nothing when no test file is open.
void UrlTest_Step();
// The same with the time given (tests); UrlTest_Reset forgets the time of
// the last step.
void UrlTest_StepAt(int64_t now);
void UrlTest_Reset();

