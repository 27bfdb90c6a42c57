#pragma once
// Numeric.mui: a number between a minimum and a maximum, shown as text
// (MUIA_Numeric_Format, printf-style through MUI_FormatText, default
// "%ld"; the format is copied). MUIA_Numeric_Min/Max/Value/Default; the
// value is kept in range and notifies when it changes.
// MUIM_Numeric_Increase/Decrease {amount}, MUIM_Numeric_SetDefault,
// MUIM_Numeric_Stringify {value}: the text of a value (valid until the next
// call on the object). Main task only.
//
// Slider.mui keeps its own copy of the value logic (it predates this class);
// it could derive from Numeric.mui and keep only the knob.

#include "platform/mui/AreaClass.h"

extern "C" {

MUI_CustomClass *NumericClass_Create(void);

}  // extern "C"
