#pragma once
// FillerClass (Area.mui): an empty area that may grow without limit
// (maximum 10000 x 10000). Every layout group and the page view have one as
// their first child. Main task only.

#include "platform/base/Types.h"
#include "platform/mui/MUIClass.h"

/// Makes and frees the class (start-up and shut-down). FALSE when it cannot
/// be made.
[[nodiscard]] BOOL FillerClass_Create();
void FillerClass_Delete();
[[nodiscard]] MUI_CustomClass *FillerClass_Get();
