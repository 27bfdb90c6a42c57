#pragma once
// Floattext.mui: a read-only text (MUIA_Floattext_Text, copied) whose
// paragraphs ("\n" ends one) wrap at spaces to the object's width; a word
// wider than the width gets a line of its own and is cut by the frame. The
// text is shown literally (no escapes, control characters left out: such
// texts come from plug-ins and servers). Main task only.

#include <string>
#include <vector>

#include "platform/mui/AreaClass.h"

extern "C" {

// The class (Floattext.mui); made by the registry.
MUI_CustomClass *FloattextClass_Create(void);

}  // extern "C"

// The lines text wraps into at width pixels with font (for tests and the
// class).
std::vector<std::string> MUI_WrapText(const std::string &text, TextFont *font, LONG width);
