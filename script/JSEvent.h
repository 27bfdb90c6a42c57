#pragma once
// The event object (script class "event"), one in each runtime, named
// "Event". Its members (type, data, height, layerx, layery, modifiers,
// pagex, pagey, screenx, screeny, target, which, width, x, y) are found by
// a property test and listed by for..in, but none of them is read: a read
// goes to the plain object, so Event.x is undefined.
//
// Attributes (init): MA_JsEvent_Type (text, cut to 127 characters) and
// MA_JsEvent_Value1 .. MA_JsEvent_Value12 (numbers); no caller passes them.
//
// Main task only.

#include "platform/intuition/IClass.h"
#include "script/JSObject.h"

[[nodiscard]] bool JSEvent_CreateClass();
void JSEvent_DeleteClass();
[[nodiscard]] IClass *JSEvent_GetClass();
