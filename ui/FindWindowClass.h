#pragma once
// FindWindowClass (Window.mui): "Find in page", window ID SEAR. A field for
// the text, a cycle "Ignore case" / "Case sensitive" (PREF_GENERAL_FINDCASE)
// and the buttons Find and Close. MA_FindWindow_Target (0x851ba083, init):
// the browser object or page view searched. MM_FindWindow_Find
// (0x851ba0fa), sent by Find and Return in the field: beeps on an empty
// field; otherwise marks the next match on the target's page and scrolls
// to it, going round to the top after the last (a beep when the page holds
// none). MM_FindWindow_Close (0x851ba0f9), sent by Close and the close
// gadget: stores the cycle in PREF_GENERAL_FINDCASE, closes, leaves the
// application and disposes of the window. Main task only.

#include "include/UIIds.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

// The window's identifier: the four characters SEAR.
constexpr IPTR FINDWINDOW_ID = 0x53454152;

[[nodiscard]] BOOL FindWindow_CreateClass();
void FindWindow_DeleteClass();
[[nodiscard]] MUI_CustomClass *FindWindow_GetClass();

/// A new find window on target, added to App_Object and opened; NULL
/// (after a beep) when it cannot be made.
Object *FindWindow_Open(Object *target);

/// The window's gadgets, for tests: 0 the field, 1 the case cycle, 2 Find,
/// 3 Close. NULL for another index.
[[nodiscard]] Object *FindWindow_Part(Object *window, ULONG index);
