#pragma once
// Popstring.mui: a row of a string object and a button; the button (or
// MUIM_Popstring_Open) opens a pop-up, MUIM_Popstring_Close {success}
// closes it. Subclasses (Popobject, Popasl, Poplist) put their pop-up behind
// those two methods.
//
// Attributes: MUIA_Popstring_String, MUIA_Popstring_Button (objects, owned
// by the row; set at creation), MUIA_Popstring_OpenHook (called as
// hook(popstring, string): 0 refuses to open), MUIA_Popstring_CloseHook
// (hook(popstring, message = the success word)), MUIA_Popstring_Toggle
// (the button closes an open pop-up), MUIA_Popstring_IsOpen (get).
// MUIM_Popstring_Open answers TRUE when the pop-up is open afterwards.
// Main task only.

#include "platform/mui/GroupClass.h"

extern "C" {

MUI_CustomClass *PopstringClass_Create(void);

}  // extern "C"
