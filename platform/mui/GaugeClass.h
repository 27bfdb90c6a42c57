#pragma once
// Gauge.mui: a bar filled to MUIA_Gauge_Current of MUIA_Gauge_Max (default
// 100), across (MUIA_Gauge_Horiz) or upwards, with a text over it
// (MUIA_Gauge_InfoText, copied) in which "%ld" (also "%d", "%lu", "%u")
// stands for the current value and "%%" for "%"; nothing else in the text is
// a format, so a text from outside can never read arguments that are not
// there. Main task only.

#include "platform/mui/AreaClass.h"

#include <string>

extern "C" {

// The class (Gauge.mui); made by the registry.
MUI_CustomClass *GaugeClass_Create(void);

}  // extern "C"

// The info text with the value put in (see above); for tests and Gauge.mui.
std::string MUI_GaugeText(const char *infoText, LONG current);
