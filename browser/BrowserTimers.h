#pragma once
// setTimeout and setInterval of the window object: the timer list and its
// 100 ms tick (an input handler of the application, added only while the
// list holds timers).
//
// A tick takes 100 ms off every timer; one that falls below 0 runs (its
// function with the arguments kept, or its text, compiled once), then waits
// its interval again or is done. A run stopped by the script time budget
// ends its timer, so an interval that never returns stops after one run.
// While a script's requester (alert, confirm) is up, ticks run nothing.
//
// Main task only.

#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/intuition/IClass.h"

struct BrowserData;
struct MP_JsCallMethod;

// One setTimeout or setInterval.
struct JSTimer {
    LONG countdown = 0;  // milliseconds left
    LONG interval = 0;
    LONG repeat = 0;     // 1 for setInterval
    LONG id = 0;
    LONG position = 0;   // a function's code, or 0 for code given as text
    LONG done = 0;
    ULONG type = 0;      // 5 for a function
    void *function = nullptr;       // a function timer's Function object (NULL: a function value)
    std::vector<void *> arguments;  // a function timer's extra arguments
    std::string text;               // a text timer's code
    LONG start = 0;                 // a text timer's code once compiled (0: not yet)
};

/// setTimeout (241) and setInterval (242): the call on the window.
IPTR BrowserTimers_Add(Object *obj, BrowserData *data, MP_JsCallMethod *msg);
/// clearTimeout and clearInterval.
IPTR BrowserTimers_Clear(BrowserData *data, MP_JsCallMethod *msg);

IPTR BrowserTimers_Start(IClass *cl, Object *obj);
IPTR BrowserTimers_Tick(IClass *cl, Object *obj);
IPTR BrowserTimers_Stop(IClass *cl, Object *obj);

/// Marks what the timers hold (their argument objects) for the collector.
void BrowserTimers_Mark(BrowserData *data, LONG generation);

/// Script requesters open now: ticks wait while there is one.
void BrowserTimers_HoldTicks(bool hold);
