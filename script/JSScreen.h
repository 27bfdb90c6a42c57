#pragma once
// JSScreenClass (script class "Screen"): the size and depth of the screen
// the program's windows open on, read when a script asks.
//
// Main task only.

#include "platform/intuition/IClass.h"
#include "script/JSValue.h"

// Made by the first JSScreen_New (not by JS_Init); deleted by JSClasses_Delete.
[[nodiscard]] bool JSScreen_CreateClass();
void JSScreen_DeleteClass();
[[nodiscard]] IClass *JSScreen_GetClass();
/// The runtime's "screen" object (NULL when the class is missing).
[[nodiscard]] JSObject *JSScreen_New();
