#pragma once
// What the small dialogs made on demand share (find, print): a gadget's
// change that pushes the window's own method through the application (so
// it runs after the input event, when the window may go), and the close
// that keeps a cycle's position in a setting, closes the window, takes it
// out of App_Object and disposes of it. Main task only.

#include "platform/base/Types.h"
#include "platform/intuition/Object.h"

/// When gadget's attribute becomes value (MUIV_EveryTime: any), window
/// gets the method {method} pushed.
void DialogWindow_PushOn(Object *gadget, IPTR attribute, IPTR value, Object *window, IPTR method);

/// Stores cycle's active entry in setting, then closes and disposes of
/// window (which must not be touched afterwards).
void DialogWindow_CloseStoring(Object *window, Object *cycle, ULONG setting);

/// The window goes (its OM_DISPOSE): nothing pushed to it may run after.
void DialogWindow_Forget(Object *window);
