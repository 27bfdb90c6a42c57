#pragma once
// Prop.mui (also Scrollbar.mui): a proportional slider showing which part
// (MUIA_Prop_First, MUIA_Prop_Visible) of a whole (MUIA_Prop_Entries) is in
// view, vertical unless MUIA_Prop_Horiz. First is kept in
// 0..Entries-Visible. The select button on the knob drags it, beside the
// knob pages by Visible; MUIM_Prop_Decrease/Increase {amount} step.
// MUIA_Prop_First notifies on every change. Main task only.

#include "platform/mui/AreaClass.h"

extern "C" {

struct MUIP_Prop_Decrease {
    IPTR MethodID;
    IPTR amount;
};
using MUIP_Prop_Increase = MUIP_Prop_Decrease;

// The thickness of a scroll bar across its direction.
constexpr LONG MUI_PROP_THICKNESS = 14;

// The class (Prop.mui, and Scrollbar.mui below it); made by the registry.
MUI_CustomClass *PropClass_Create(void);
MUI_CustomClass *ScrollbarClass_Create(void);

}  // extern "C"
