#pragma once
// DivClass (subclass of BreakClass, document/BreakClass.h): the flow marker
// of DIV, with the data and behaviour of a break, and the script class "Div"
// (array-like). DivClass_Create needs BreakClass made first. The parser makes it with MA_Break_Kind 3 and the DIV's
// MA_Layout_Align.
//
// Elements of a page are toolkit areas owned by their layout group, while
// the engine's script objects (script/JSObject.h) are not areas, so this
// class does not derive from the script Array class: it answers the class
// name and MM_JsGetContext 0 (it belongs to the page tree, not to the
// collector). Make it with NewObject, not JS_NewObject.
//
// Main task only.

#include "document/BreakClass.h"
#include "platform/base/Types.h"
#include "platform/mui/MUIClass.h"

/// Makes and frees the class (start-up and shut-down). FALSE when it cannot
/// be made.
[[nodiscard]] BOOL DivClass_Create();
void DivClass_Delete();
[[nodiscard]] MUI_CustomClass *DivClass_Get();

// The script class name the element answers (MA_JsClassName).
constexpr const char *DIV_SCRIPT_CLASS = "Div";
