#pragma once
// The action editor: a compound gadget for one user action, a type (11 to
// 16, ui/Action.h) chosen in a cycle and an action text typed in a field
// whose pop-up offers the launcher's placeholders (%u %l %w %p). It keeps
// one text per type while the user switches types, so switching back
// brings back what was typed. Toolbar buttons and context-menu items embed
// it.
//
// Attributes:
//   MA_ActionEditor_Action (set, get): the action text; setting it first
//     forgets the texts kept per type.
//   MA_ActionEditor_ActionKeep (set): the action text, the kept texts stay.
//   MA_ActionEditor_Type (set, get): the type 11 to 16; setting it forgets
//     the kept texts and shows that type; another value shows 11.
// Callers set the type first and the text second, and read both back.
// Methods: MM_ActionEditor_TypeChanged {entry} (the cycle's notification),
// MM_ActionEditor_ClearMemory {}.
//
// Main task only.

#include "include/UIIds.h"
#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL ActionEditorClass_Create();
void ActionEditorClass_Delete();
[[nodiscard]] MUI_CustomClass *ActionEditorClass_Get();

/// The editor's parts: 0 the type cycle, 1 the text field; NULL for another
/// number or object.
[[nodiscard]] Object *ActionEditor_Part(Object *editor, ULONG part);
