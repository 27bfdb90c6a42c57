#pragma once
// CheckboxClass (Image.mui): the object behind INPUT TYPE=CHECKBOX; the
// checkbox shares its attributes, form protocol and script members with its
// twin (document/FormToggle.h).
//
// Attributes (init and OM_SET): MA_Layout_Doc, MA_FormElement_Name,
// MA_FormElement_Value, MA_FormElement_Default, MA_FormElement_Form,
// MA_FormElement_FormIndex, MA_FormElement_Index, MUIA_Selected.
//
// Main task only.

#include "platform/base/Types.h"
#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL Checkbox_CreateClass();
void Checkbox_DeleteClass();
[[nodiscard]] MUI_CustomClass *Checkbox_GetClass();
