#pragma once
// JSOptionClass (JSObjectClass, script class "option"): the script view of
// one entry of a SELECT list. The select element makes one per entry when a
// script first reads it (options[n]) and keeps it; `new Option(text, value,
// defaultSelected, selected)` makes one that belongs to no list. Its script
// name is its index as a decimal text.
//
// Members: text and value (strings; a script may change them, which changes
// the script's view only: the entry on the page keeps its label and value),
// index (number), selected and defaultSelected (read as the numbers 1 and 0;
// writes go to the base class like any other name and do not reach the list).
//
// Attributes (creation and OM_SET): MA_JsOption_Owner, MA_JsOption_Text,
// MA_JsOption_Value (texts copied, NULL stored as ""), MA_JsOption_Index,
// MA_JsOption_Selected, MA_JsOption_DefaultSelected.
//
// Main task only.

#include "platform/base/Types.h"
#include "platform/intuition/Object.h"

/// Makes the class and gives the engine the Option constructor; needs the
/// script classes (JS_Init). FALSE when it cannot be made. A second call
/// does nothing.
[[nodiscard]] BOOL JSOption_CreateClass();
void JSOption_DeleteClass();
/// The class, or NULL before JSOption_CreateClass.
[[nodiscard]] IClass *JSOption_GetClass();
