#pragma once
// TearOffPanel.mcc: a panel of a tear-off bay: a grip and one object
// (MUIA_TearOffPanel_Contents at creation, owned by the panel).
//
// MUIA_TearOffPanel_Label (copied; NULL empty): the grip's help text and
// the title of the panel's own window. MUIA_TearOffPanel_Horizontal: the
// orientation (set, get, notifies; the panel lays its contents out the
// same way; the owner of the contents follows it through the
// notification). The inner margins are the area's (MUIA_InnerTop...).
//
// Tearing off: dragging the grip with the select button and letting go
// outside the panel's window puts the panel into a window of its own
// there; letting go over a bay linked to its bay docks it there (before
// the panel under the pointer), also from its own window. Closing the
// panel's window docks it back into the bay it came from. The same as
// methods:
//   MUIM_TearOffPanel_TearOff {left, top}: into a window of its own at
//     that screen place (MUIV_Window_LeftEdge_Centered allowed); FALSE
//     when the panel is not in a bay of an application or is torn off.
//   MUIM_TearOffPanel_Dock {bay, position}: into bay (NULL: the bay it
//     belongs to) as its position-th panel (-1: the last), taking the
//     bay's orientation; FALSE without a bay.
// MUIM_TearOffPanel_Closed: sent by the close gadget of its own window.
// MUIA_TearOffPanel_Detached (get, notifies): the panel is torn off.
// MUIA_TearOffPanel_Bay (get): the bay it is in or was torn off from.
// MUIA_TearOffPanel_Window (get): its own window while torn off, or NULL.
// Main task only.

#include "platform/mui/GroupClass.h"

extern "C" {

struct MUIP_TearOffPanel_TearOff {
    IPTR MethodID;
    SIPTR left;
    SIPTR top;
};
struct MUIP_TearOffPanel_Dock {
    IPTR MethodID;
    Object *bay;
    SIPTR position;
};

// The class (TearOffPanel.mcc); made by the registry.
MUI_CustomClass *TearOffPanelClass_Create(void);

}  // extern "C"

// For the bays: a torn-off panel's window (NULL when docked), its window
// box, and tearing off with a size.
Object *TearOffPanel_Window(Object *panel);
BOOL TearOffPanel_TearOffBox(Object *panel, LONG left, LONG top, LONG width, LONG height);
// The bay is gone: the panel forgets it (it is being disposed of too).
void TearOffPanel_ForgetBay(Object *panel);
