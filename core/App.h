#pragma once
// The program-wide application values every layer may read, and the two
// reports every layer may make: a beep and an internal fault. The
// application class (ui/AppClass.h) makes App_Object and App_MenuStrip;
// start-up sets them and shut-down clears them.
//
// Threads: App_Object and App_MenuStrip are set and used in the main task
// only; App_Beep in the main task; App_InternalError from any task.

#include "platform/base/Types.h"
#include "platform/intuition/Object.h"

// The application object; NULL before it exists and after it was disposed.
extern Object *App_Object;

// The menu strip of the application, or NULL when there is none. The
// registry and GUI_IsMenuChecked look menus up in it.
extern Object *App_MenuStrip;

// A beep on every screen.
void App_Beep();

// Reports an internal fault on standard error: "INTERNAL ERROR: ", BEL,
// the message (formatted, cut to 2047 characters), and
// " [Free Mem: <free>/<largest>]\r\n" in hexadecimal. Nothing is shown to
// the user. Any task.
void App_InternalError(const char *format, ...) __attribute__((format(printf, 1, 2)));
