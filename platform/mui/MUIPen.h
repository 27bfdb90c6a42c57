#pragma once
// Pens by specification text, as the pen gadgets store them (at most 32
// bytes with the terminator):
//   "r<red>,<green>,<blue>"  a colour, three 32-bit hexadecimal components
//   "s<n>"                   system pen n (0..7, the palette's fixed pens)
//   "m<n>"                   toolkit pen n of the render info (MPEN_ index)
//   "p<n>"                   palette pen n of the screen
// MUI_ObtainPen answers a pen of the render info's screen for a spec (-1 when
// the spec is malformed or no pen is left); every pen it answers is given
// back with MUI_ReleasePen. Main task only.

#include "platform/base/Types.h"
#include "platform/mui/AreaClass.h"

constexpr ULONG MUI_PENSPEC_SIZE = 32;

extern "C" {

// mri: a set-up object's render info (muiRenderInfo(obj)); NULL or one
// without a screen answers -1. flags: 0.
[[nodiscard]] LONG MUI_ObtainPen(MUI_RenderInfo *mri, CONST_STRPTR spec, ULONG flags);
// Gives back a pen MUI_ObtainPen answered; -1 is ignored.
void MUI_ReleasePen(MUI_RenderInfo *mri, LONG pen);

// Reads a spec's colour without a screen: 0xRRGGBB; FALSE when malformed.
// "m" pens are read from the default pens.
BOOL MUI_PenSpecColor(CONST_STRPTR spec, ULONG *rgb);
// Writes the spec of a colour ("r" form) into buffer (MUI_PENSPEC_SIZE bytes).
void MUI_PenSpecFromColor(ULONG rgb, STRPTR buffer);

}  // extern "C"
