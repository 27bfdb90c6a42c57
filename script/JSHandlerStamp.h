#pragma once
// The runtime a handler written on a page element belongs to. An element
// keeps a handler as a bare code position; the position means something
// only in the runtime whose code it indexes, which need not be the one of
// the element's window (a function of another window of the site written
// there) nor the one of a script reading it back. The stamp is recorded
// where a handler is written (by a script, or from the page's attributes)
// and dropped when the element is disposed.
//
// Main task only.

#include "platform/base/Types.h"
#include "script/JSValue.h"

// Records that the handler at `position` on the element belongs to the
// runtime of that serial.
void JSHandlerStamp_Set(JSObject *element, LONG position, ULONG serial);
// The serial recorded for the handler; 0 when none was.
ULONG JSHandlerStamp_Get(JSObject *element, LONG position);
// Drops the element's stamps (the element is being disposed).
void JSHandlerStamp_Forget(const void *element);
