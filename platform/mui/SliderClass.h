#pragma once
// Slider.mui: a numeric value between a minimum and a maximum
// (MUIA_Numeric_Min/Max/Value, also named MUIA_Slider_Min/Max/Level),
// chosen by dragging a knob that shows the value, or by clicking beside it
// (one step). The value is kept in range and notifies on every change
// (under both names). Horizontal unless MUIA_Slider_Horiz FALSE.
// Main task only.

#include "platform/mui/AreaClass.h"

extern "C" {

// The class (Slider.mui); made by the registry.
MUI_CustomClass *SliderClass_Create(void);

}  // extern "C"
