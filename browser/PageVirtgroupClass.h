#pragma once
// PageVirtgroupClass (Virtgroup.mui): a virtual group of our own with no
// data and no behaviour but the superclass's, for a page of settings that
// sits in a Scrollgroup.mui (the toolbar page of the settings window). The
// browser window does not use it. Main task only.

#include "platform/mui/MUIClass.h"

/// Makes and frees the class (start-up and shut-down). FALSE when it cannot
/// be made.
[[nodiscard]] BOOL PageVirtgroupClass_Create();
void PageVirtgroupClass_Delete();
[[nodiscard]] MUI_CustomClass *PageVirtgroupClass_Get();
