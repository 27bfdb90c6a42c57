#pragma once
// Popasl.mui: a Popstring whose pop-up is a file or font requester
// (platform/asl). MUIA_Popasl_Type: ASL_FileRequest (default) or
// ASL_FontRequest; the ASLFR_/ASLFO_ tags given at creation are the
// requester's (texts copied; ASLFR_DrawersOnly for drawer pop-ups).
// Opening starts the requester at the string's contents (drawer and file
// part; the whole text for drawers only; "name/size" for fonts).
// MUIA_Popasl_StartHook hook(popasl, tags): tags is the requester's tag list
// ending in four TAG_IGNORE slots the hook may fill; 0 refuses.
// MUIA_Popasl_StopHook hook(popasl, requester) runs after a choice instead of
// the default, which puts the chosen path (drawer and file joined by
// AddPart, at most 256 bytes), drawer or "name/size" into the string.
// MUIA_Popasl_Active (get): the requester is up. The requester is modal:
// MUIM_Popstring_Open answers when it is answered, and closed again.
// Main task only.

#include "platform/mui/PopstringClass.h"

extern "C" {

MUI_CustomClass *PopaslClass_Create(void);

}  // extern "C"
