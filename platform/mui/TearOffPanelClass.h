#pragma once
// TearOffPanel.mcc: a labelled panel of a tear-off bay holding one object
// (MUIA_TearOffPanel_Contents at creation, owned by the panel).
//
// MUIA_TearOffPanel_Label (copied; NULL empty), MUIA_TearOffPanel_
// Horizontal (the orientation: set, get, notifies; the panel lays its
// contents out the same way; the owner of the contents follows it through
// the notification). The inner margins are the area's (MUIA_InnerTop...).
// This version stays docked in its bay. Main task only.

#include "platform/mui/GroupClass.h"

extern "C" {

// The class (TearOffPanel.mcc); made by the registry.
MUI_CustomClass *TearOffPanelClass_Create(void);

}  // extern "C"
