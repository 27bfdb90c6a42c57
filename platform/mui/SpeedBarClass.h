#pragma once
// SpeedBar.mcc: a group of SpeedButton.mcc buttons made from records.
//
// MUIA_SpeedBar_Buttons (at creation): records up to one whose img is
// MUIV_SpeedBar_End; img MUIV_SpeedBar_Spacer makes a spacer, any other img
// indexes MUIA_SpeedBar_Images (an array of brushes; NULL or out of range:
// no image). MUIA_SpeedBar_Count bounds the records read (0: to the end
// mark). Each record's object is set to the button made for it (NULL for a
// spacer); the records stay the caller's and may be freed afterwards.
// A record's class makes its button instead of SpeedButton.mcc (a subclass
// of it). The styles MUIA_SpeedBar_Borderless, _Raised, _Highlight, _Small
// and _Look go on to every button; MUIA_Group_Horiz as on any group.
// MUIV_SpeedBar_Flag_Disabled starts a button disabled.
//
// MUIM_SpeedBar_DoOnButton {index, method, words...}: the method from its
// id on is sent to the button of record index (answer 0 for spacers and
// indexes out of range). Main task only.

#include "platform/mui/GroupClass.h"
#include "platform/mui/SpeedButtonClass.h"

extern "C" {

constexpr LONG MUIV_SpeedBar_Spacer = -1;
constexpr LONG MUIV_SpeedBar_End = -2;
constexpr UWORD MUIV_SpeedBar_Flag_Disabled = 2;

struct MUIS_SpeedBar_Button {
    LONG img;           // index into the images, or Spacer / End
    CONST_STRPTR text;  // label (copied by the button)
    CONST_STRPTR help;  // short help, or NULL
    UWORD flags;        // MUIV_SpeedBar_Flag_*
    IClass *buttonClass;  // NULL: SpeedButton.mcc
    Object *object;     // out: the button made
};

struct MUIP_SpeedBar_DoOnButton {
    IPTR MethodID;
    IPTR index;
    IPTR method;  // followed by its words
};

// The class (SpeedBar.mcc); made by the registry.
MUI_CustomClass *SpeedBarClass_Create(void);

}  // extern "C"
