#pragma once
// SpeedButton.mcc: a toolbar button with a label and an image.
//
// MUIA_SpeedButton_Label (copied; NULL empty; shown literally),
// MUIA_SpeedButton_Image (a brush; the caller's, kept while the button
// lives; NULL none), MUIA_SpeedButton_Look (MUIV_SpeedButton_Look_*),
// MUIA_SpeedButton_Borderless (no frame), _Raised, _Highlight, _Small (the
// style switches; read back as given). The button is a Text.mui: pressing
// and releasing it sets MUIA_Pressed, MUIA_Selected is set and notified as
// on any area, MUIA_UserData and MUIA_Draggable as on any area. Without a
// given MUIA_InputMode it is a press-and-release button. Main task only.

#include "platform/mui/TextClass.h"

extern "C" {

constexpr IPTR MUIV_SpeedButton_Look_IconsText = 0;
constexpr IPTR MUIV_SpeedButton_Look_Icons = 1;
constexpr IPTR MUIV_SpeedButton_Look_Text = 2;

// The class (SpeedButton.mcc); made by the registry.
MUI_CustomClass *SpeedButtonClass_Create(void);

}  // extern "C"
