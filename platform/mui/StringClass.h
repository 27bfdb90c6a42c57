#pragma once
// String.mui (also registered as Inkline.mcc): a one-line text field.
//
// Attributes: MUIA_String_Contents / MUIA_Inkline_Contents (copied; a set
// notifies under both names), MUIA_String_MaxLen / MUIA_Inkline_MaxLen (the
// buffer size: at most MaxLen - 1 characters; default 80),
// MUIA_String_Secret / MUIA_Inkline_Secret (shown as '*'), MUIA_Inkline_
// ReadOnly, MUIA_String_Accept / MUIA_String_Reject (the characters that
// may / may not be typed; copied), MUIA_String_Integer (the contents as a
// number), MUIA_String_BufferPos (the cursor), MUIA_Inkline_MarkStart /
// MarkEnd (a marked part, end exclusive; equal: none) and
// MUIA_String_Acknowledge (set to the contents when Return is pressed).
// The marks are two ends in either order. MUIA_Inkline_Cursor (0x851b0791)
// is the cursor too. MUIA_Inkline_Option0776 ... Option07aa are kept and
// answered and change nothing here. A field sends itself
// MUIM_Inkline_DeleteBack {} for Backspace (the mark goes, else the
// character before the cursor) and MUIM_Inkline_Typed {character} after a
// typed character went in (nothing here), so subclasses can take part.
// Dragging with the select button marks from where it went down.
//
// Input while it is the window's active object (a click makes it so, and
// places the cursor): typed characters, Backspace, Delete, cursor left and
// right (with Shift to the ends), Ctrl+A marks all, Ctrl+C/X/V copy, cut and
// paste through the window system's clipboard (ISO-8859-1 here, UTF-8
// there). Main task only.

#include "platform/mui/AreaClass.h"

extern "C" {

// The class (String.mui, and Inkline.mcc below it); made by the registry.
MUI_CustomClass *StringClass_Create(void);
MUI_CustomClass *InklineClass_Create(void);

}  // extern "C"
