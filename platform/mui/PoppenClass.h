#pragma once
// Poppen.mui: a Pendisplay that opens a colour chooser window when pressed
// (or by MUIM_Poppen_Open): a colour field and red, green and blue sliders
// (0..255) starting at the spec's colour, with "OK" and "Cancel".
// MUIM_Poppen_Close {ok}: with ok the chosen colour becomes the spec ("r"
// form, notified as MUIA_Pendisplay_Spec); the window closes either way
// (the close gadget is a Cancel). MUIA_Window_Title: the chooser's title
// (copied). MUIA_Poppen_Window (get): the chooser window while it is up.
// MUIM_Poppen_Update: the sliders changed (sent by them).
// Disposed of while the chooser is up, the chooser stays in the
// application, hidden, until the application goes.
// Main task only.

#include "platform/mui/PendisplayClass.h"

extern "C" {

MUI_CustomClass *PoppenClass_Create(void);

}  // extern "C"
