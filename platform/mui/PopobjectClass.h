#pragma once
// Popobject.mui: a Popstring whose pop-up is a window holding an object
// (MUIA_Popobject_Object, owned by the pop-up; a list view, say).
// Opening: MUIA_Popobject_StrObjHook is called as hook(object, string) and
// may refuse (0); then the window is made (once) and
// MUIA_Popobject_WindowHook hook(object, window) may set it up; the window
// joins the application and opens. MUIM_Popstring_Close {success}: with
// success the MUIA_Popobject_ObjStrHook hook(object, string) runs; the window
// closes and leaves the application. MUIA_Popobject_Window (get): the pop-up
// window, NULL before the first opening.
// Disposed of while open, the pop-up window stays in the application,
// hidden, until the application goes.
// Main task only.

#include "platform/mui/PopstringClass.h"

extern "C" {

MUI_CustomClass *PopobjectClass_Create(void);

}  // extern "C"
