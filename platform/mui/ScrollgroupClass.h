#pragma once
// Scrollgroup.mui: a virtual group (MUIA_Scrollgroup_Contents, required;
// disposed with us) with scroll bars beside and below it
// (MUIA_Scrollgroup_FreeVert/FreeHoriz, default TRUE). With
// MUIA_Scrollgroup_AutoBars TRUE (at creation) a bar is shown only while the
// contents do not fit without it. The bars follow the
// group's offsets and virtual size after every layout, and moving a bar
// moves the group. MUIM_HandleEvent {NULL, MUIKEY_...} scrolls by keys:
// up/down/left/right an eighth of the view, page up/down a view, top and
// bottom to the ends, line start and end to the left and right edges; with the contents' MUIA_Virtgroup_Smooth the view
// gets there in a few shown steps. Main task only.

#include "platform/mui/GroupClass.h"

extern "C" {

// The class (Scrollgroup.mui); made by the registry.
MUI_CustomClass *ScrollgroupClass_Create(void);

}  // extern "C"
