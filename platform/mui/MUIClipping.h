#pragma once
// Clipping drawing to a part of the window: MUI_AddClipping narrows the
// render info's layer clip to a rectangle (within any clip already there)
// until the matching MUI_RemoveClipping. Calls nest; remove them in the
// reverse order. A RastPort without a layer draws unclipped (the calls do
// nothing). Main task only.

#include "platform/base/Types.h"
#include "platform/mui/AreaClass.h"

extern "C" {

// Answers a handle for MUI_RemoveClipping (never NULL; MUI_NO_CLIPPING when
// nothing was changed).
APTR MUI_AddClipping(MUI_RenderInfo *ri, LONG left, LONG top, LONG width, LONG height);
void MUI_RemoveClipping(MUI_RenderInfo *ri, APTR handle);

// The handle of a call that changed nothing.
extern const APTR MUI_NO_CLIPPING;

}  // extern "C"
