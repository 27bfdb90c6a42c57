#pragma once
// FrameDividerClass (Area.mui): the bar between two frames that the user
// drags to share their room. A select-button press on the bar starts the
// drag: pointer moves set the position (the x of a vertical bar, the y of
// a horizontal one), kept between MA_FrameDivider_Min and _Max, and a
// line in complement mode shows it; the release ends the drag and pushes
// MM_FrameDivider_Moved {divider, position} to the application. The drag
// runs on the window's own events, so nothing waits while it lasts.
//
// The class is made at start-up; no frameset makes dividers, and nothing
// answers MM_FrameDivider_Moved.
//
// Attributes (init, OM_SET, OM_GET): MA_FrameDivider_Vertical,
// MA_FrameDivider_Owner, MA_FrameDivider_Min, MA_FrameDivider_Max,
// MA_FrameDivider_Param1..4 and MA_Bar_Value0..3 (kept).
//
// Main task only.

#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

/// Makes and frees the class. FALSE when it cannot be made.
[[nodiscard]] BOOL FrameDividerClass_Create();
void FrameDividerClass_Delete();
[[nodiscard]] MUI_CustomClass *FrameDividerClass_Get();

/// The position of the latest (or running) drag, in window coordinates;
/// -1 before the first. For tests.
LONG FrameDivider_Position(Object *divider);
