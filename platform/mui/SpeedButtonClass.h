#pragma once
// SpeedButton.mcc: a toolbar button with a label and an image.
//
// MUIA_SpeedButton_Label (copied; NULL empty; shown literally),
// MUIA_SpeedButton_Image (a MUIS_SpeedButton_Image; the caller's, kept
// while the button lives; NULL none; drawn above the label, colour 0 left
// undrawn, except in the text-only look), MUIA_SpeedButton_Look (MUIV_SpeedButton_Look_*),
// MUIA_SpeedButton_Borderless (no frame), _Raised, _Highlight, _Small (the
// style switches; read back as given). The button is a Text.mui: pressing
// and releasing it sets MUIA_Pressed, MUIA_Selected is set and notified as
// on any area, MUIA_UserData and MUIA_Draggable as on any area. Without a
// given MUIA_InputMode it is a press-and-release button. Main task only.

#include "platform/mui/TextClass.h"

extern "C" {

struct BitMap;

// A button image: a planar bitmap (one plane a bit of depth, rows of
// BytesPerRow bytes) with its colours, three 32-bit components each (red,
// green, blue; the top byte counts).
struct MUIS_SpeedButton_Image {
    UWORD width;
    UWORD height;
    struct BitMap *bitmap;
    ULONG *colours;
};

constexpr IPTR MUIV_SpeedButton_Look_IconsText = 0;
constexpr IPTR MUIV_SpeedButton_Look_Icons = 1;
constexpr IPTR MUIV_SpeedButton_Look_Text = 2;

// The class (SpeedButton.mcc); made by the registry.
MUI_CustomClass *SpeedButtonClass_Create(void);

}  // extern "C"
