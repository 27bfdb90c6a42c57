#pragma once
// ButtonGroupClass (LayoutGroupClass): the BUTTON element, whose content is
// ordinary HTML laid out inside a button frame. A release over it
// (MUIA_Pressed FALSE with notification) submits its form (type submit,
// marking itself pressed meanwhile, so its own NAME=VALUE is sent with the
// form like a submit button's), resets it (type reset) or does nothing.
//
// Attributes (init and OM_SET): MA_FormElement_Name, MA_FormElement_Id,
// MA_FormElement_Value (copied), MA_FormElement_Form,
// MA_FormElement_ButtonType, MUIA_Pressed; the group's own attributes go to
// the superclass. OM_GET: MA_JsName/MA_FormElement_Name, MA_JsId/
// MA_FormElement_Id, MA_FormElement_Value, MA_FormElement_Form.
//
// Main task only.

#include "platform/base/Types.h"
#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL ButtonGroupClass_Create();
void ButtonGroupClass_Delete();
[[nodiscard]] MUI_CustomClass *ButtonGroupClass_Get();
