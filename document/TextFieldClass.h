#pragma once
// TextFieldClass (Inkline.mcc): an INPUT of TYPE TEXT or PASSWORD, of any
// type the parser does not know, and the entry field of an ISINDEX page.
// Return (MUIA_String_Acknowledge) queues a submit of its form, so it runs
// after the input event with no button as its source. A reset puts the
// default text back without notification. Its text goes to the form memory
// when the page is left, unless it is a password field (the secret-entry
// attribute among its creation tags); a password field that is collected
// tells its form (MM_Form_HasSecret), which keeps the URL of a GET
// submission out of the URL history, the cache and later Referers.
//
// Attributes (init and OM_SET): MA_Layout_Doc, MA_FormElement_Name,
// MA_FormElement_Id, MA_FormElement_Default (copied), MA_FormElement_Value
// (the contents), MA_FormElement_Form, MA_FormElement_FormIndex,
// MA_FormElement_Index, MA_FormElement_Size, MUIA_Inkline_Secret (the
// password flag). OM_GET adds MA_JsClassName "Password" or "Text" and
// MA_FormElement_Value, the current text.
// Script: onblur, onfocus, onchange, onselect, name, value, type,
// defaultValue, blur(), focus(), select(), form.
//
// Main task only.

#include "platform/base/Types.h"
#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL TextFieldClass_Create();
void TextFieldClass_Delete();
[[nodiscard]] MUI_CustomClass *TextFieldClass_Get();
