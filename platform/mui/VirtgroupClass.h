#pragma once
// Virtgroup.mui: a group larger than the room it gets. Its children are laid
// out in a virtual box at least as large as they need (or what its layout
// hook reports, MUIA_Virtgroup_Width/Height), of which the part at
// MUIA_Virtgroup_Left/Top shows in its inner box, clipped. The group itself
// needs only its frame and can grow without bound. Setting Left/Top (kept
// inside the virtual box) sends the group MUIM_Virtgroup_Scroll {word}
// (0x8042ffbf); Virtgroup.mui answers it by moving the children by the change
// of the offsets since the last one (with a nonzero word: by the offsets
// themselves) and redrawing, and a subclass may move and show its children
// itself instead. MUIA_Virtgroup_Smooth (0x8042b7c7, BOOL) asks a scroll
// group to scroll this group in shown steps.
// Main task only.

#include "platform/mui/GroupClass.h"

extern "C" {

// The class (Virtgroup.mui); made by the registry.
MUI_CustomClass *VirtgroupClass_Create(void);

}  // extern "C"
