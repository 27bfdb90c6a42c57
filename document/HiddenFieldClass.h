#pragma once
// HiddenFieldClass (Area.mui, no room, nothing drawn): INPUT TYPE=HIDDEN.
// It adds NAME=VALUE to every submission of its form; it has no reset, no
// disabled state and no form memory: only a script changes its value.
//
// Attributes (init and OM_SET): MA_Layout_Doc, MA_FormElement_Name,
// MA_FormElement_Value (copied when not NULL), MA_FormElement_Form.
// Script class "hidden": name, value, type, form.
//
// Main task only.

#include "platform/base/Types.h"
#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL HiddenFieldClass_Create();
void HiddenFieldClass_Delete();
[[nodiscard]] MUI_CustomClass *HiddenFieldClass_Get();
