#pragma once
// Text.mui: an area showing a text through the text engine (TextEngine.h).
//
// Attributes: MUIA_Text_Contents (copied; NULL is empty), MUIA_Text_PreParse
// (escapes put in front, copied), MUIA_Text_SetMin (default TRUE: the text's
// width is the minimum width), MUIA_Text_SetMax (default FALSE: the object
// may grow wider), MUIA_Text_SetVMax (default TRUE: the height stays the
// text's), MUIA_Text_HiChar (a character to underline), MUIA_Text_HiCharIdx
// (the shortcut marker, usually '_'), MUIA_Text_Literal (ours; TRUE shows
// the contents without interpreting escapes: for outside texts).
//
// The shortcut letter found becomes the object's MUIA_ControlChar unless
// one was given. A new text that needs another size lays the window out
// again (a change of the parent group); otherwise it is redrawn.
// Main task only.

#include "platform/mui/AreaClass.h"

extern "C" {

// The class (Text.mui); made by the registry.
MUI_CustomClass *TextClass_Create(void);

}  // extern "C"
