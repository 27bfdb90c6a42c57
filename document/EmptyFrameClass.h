#pragma once
// EmptyFrameClass (a LayoutGroupClass): what a FRAME shows where no browser
// objects exist (tools, tests): an empty group that takes the whole slot its
// frameset gives it, named after the frame (MA_JsName). The browser layer
// installs a FRAME factory of its own, whose browser objects load the
// frame's document.
//
// Main task only.

#include "document/HTMLParse.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

/// Makes and frees the class (after and before LayoutGroupClass).
[[nodiscard]] BOOL EmptyFrameClass_Create();
void EmptyFrameClass_Delete();
[[nodiscard]] MUI_CustomClass *EmptyFrameClass_Get();

/// The FRAME factory of such hosts: an empty frame with the frame's name.
[[nodiscard]] Object *EmptyFrame_New(const HTMLFactoryCall *call);
