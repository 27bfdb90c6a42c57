#pragma once
// TextareaClass (Inklinescroll.mcc): the TEXTAREA element, a multi-line
// editor in the fixed-width font, COLS - 3 characters wider and ROWS lines
// taller than the editor's own minimum. Return makes a new line; it never
// submits. A reset puts the default text back; its text goes to the form
// memory when the page is left.
//
// Attributes (init and OM_SET): MA_Layout_Doc, MA_FormElement_Name,
// MA_FormElement_Default (copied), MA_FormElement_Value (the contents),
// MA_FormElement_Form, MA_FormElement_FormIndex, MA_FormElement_Index,
// MA_Textarea_Rows, MA_Textarea_Cols. MM_FormElement_Redraw redraws it in
// its window. Script: onblur, onfocus, onchange, onselect, onkeyup,
// onkeydown, onkeypress, name, value, type ("textarea"), defaultValue,
// blur(), focus(), select(), form.
//
// Main task only.

#include "platform/base/Types.h"
#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL TextareaClass_Create();
void TextareaClass_Delete();
[[nodiscard]] MUI_CustomClass *TextareaClass_Get();
