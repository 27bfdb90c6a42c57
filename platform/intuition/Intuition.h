#pragma once
// The link between the window system and the program's main task: opening
// the display and the public screen, the signal that tells the main task
// that input is waiting, and turning display events into IntuiMessages.
//
// A main loop waits for Intuition_InputSignals() together with its windows'
// UserPort signals; when an input signal comes it calls
// Intuition_HandleInput, which puts messages on the UserPorts. Before each
// wait it calls Intuition_Flush (Window.h).
//
// Threads: the main task only (the input signal and the wait descriptors
// belong to the task that opened intuition).

#include "platform/base/Types.h"
#include "platform/display/Display.h"
#include "platform/intuition/IntuiMessage.h"

struct Window;

// Opens the display (when it is not open yet, with the given back end) and
// the public screen, and registers the input wait with the calling task.
// TRUE when open (also when it already was); FALSE when the display cannot
// open or the caller is not the main task.
BOOL Intuition_Open(DisplayBackendKind kind = DisplayBackendKind::Auto);
// Closes the screen and stops the input wait; windows still open are closed
// first. The display stays open when it was open before Intuition_Open.
void Intuition_Close();
[[nodiscard]] BOOL Intuition_IsOpen();

// The signal mask of pending input (0 when not open).
[[nodiscard]] ULONG Intuition_InputSignals();

// Frees replied messages, turns waiting display events into IntuiMessages
// and sends the ticks that are due. Returns the number of messages sent.
ULONG Intuition_HandleInput();

// Sends a message of the class to the window's UserPort when the window
// asked for the class; the toolkit uses it for IDCMPUPDATE and gadget
// messages. FALSE when not sent.
BOOL Intuition_PostMessage(Window *window, ULONG cls, UWORD code, UWORD qualifier, APTR iaddress);

// The window that has the keyboard, or NULL.
[[nodiscard]] Window *Intuition_ActiveWindow();

// Sends one IDCMP_INTUITICKS round now (as the timer does), for tests.
void Intuition_Tick();
