#pragma once
// Virtgroup.mui: a group larger than the room it gets. Its children are laid
// out in a virtual box at least as large as they need (or what its layout
// hook reports, MUIA_Virtgroup_Width/Height), of which the part at
// MUIA_Virtgroup_Left/Top shows in its inner box, clipped. The group itself
// needs only its frame and can grow without bound. Setting Left/Top (kept
// inside the virtual box) moves the children and redraws.
// Main task only.

#include "platform/mui/GroupClass.h"

extern "C" {

// The class (Virtgroup.mui); made by the registry.
MUI_CustomClass *VirtgroupClass_Create(void);

}  // extern "C"
