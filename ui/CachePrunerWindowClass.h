#pragma once
// CachePrunerWindowClass (Window.mui): the window of the cache pruner. It
// shows the size of the disk cache in a gauge, lets the user choose the
// size to prune to with a slider, shows the pruner's status and starts or
// stops a run with its button. The pruner task (net/CachePruner.h) reaches
// it only through the method queue (MM_Pruner_*, whose messages are in
// net/CachePruner.h).
//
// The window is made on first use and kept until the program ends; it
// registers itself with CachePruner_SetWindow and leaves at its disposal.
//
// Main task only.

#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

// The window's identifier: the four characters PRUN.
constexpr IPTR CACHEPRUNERWINDOW_ID = 0x5052554E;

/// Makes and frees the class (start-up and shut-down). FALSE when it cannot
/// be made.
[[nodiscard]] BOOL CachePrunerWindowClass_Create();
void CachePrunerWindowClass_Delete();
[[nodiscard]] MUI_CustomClass *CachePrunerWindowClass_Get();

/// Opens the window, making it first and adding it to the application
/// (App_Object) when there is none yet; beeps when it cannot be made.
/// Returns the window or NULL.
Object *CachePrunerWindow_Open();

/// The window's gadgets, for tests: 0 gauge, 1 slider, 2 status text,
/// 3 button. NULL for another index.
[[nodiscard]] Object *CachePrunerWindow_Part(Object *window, ULONG index);
