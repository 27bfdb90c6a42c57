#pragma once
// PushButtonClass (Text.mui): an INPUT of TYPE SUBMIT, RESET or BUTTON,
// and the search button of an ISINDEX page: a text button labelled with its
// VALUE (shown literally), or "Submit", "Reset" or "Button".
//
// A release over the button (MUIA_Pressed FALSE with notification; Space
// while it is the active object presses and releases it) runs its onclick
// first, where a non-zero answer ends the release; then a submit button
// marks itself pressed, sends MM_Form_Submit {itself} to its form
// synchronously (it answers MM_Form_CollectValue only while marked, so only
// the pressed button's NAME=VALUE is sent) and clears the mark; a reset
// button sends MM_Form_DoReset.
//
// Attributes (init and OM_SET): MA_Layout_Doc, MA_FormElement_Name,
// MA_FormElement_Value (also the label), MA_FormElement_Form,
// MA_FormElement_ButtonType (FORM_BUTTON_*), MUIA_Pressed. OM_GET:
// MA_JsName and MA_FormElement_Name, MA_JsClassName ("Button", "Reset",
// "Submit"), MA_Layout_Box, MA_FormElement_Value, MA_FormElement_Form.
// Script: onclick, onfocus, onblur, onmouseover, onmouseout, name, value,
// type, form, blur(), focus().
//
// Main task only.

#include "platform/base/Types.h"
#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL PushButtonClass_Create();
void PushButtonClass_Delete();
[[nodiscard]] MUI_CustomClass *PushButtonClass_Get();
