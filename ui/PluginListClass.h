#pragma once
// PluginListClass (List.mui): the list of the plug-ins window, one row per
// loaded page plug-in (the rows are the plug-in host's PluginNode records,
// not copies), each with its picture in front of its display name. The
// pictures (24 x 14, the left part of larger ones) are made at each setup
// and given up at each cleanup. Every change of the active row pushes
// MM_PluginList_ShowInfo to the list through the application, which fills
// the plug-ins window's information for that plug-in.
//
// MA_PluginList_Count (init): the number of plug-ins.
//
// Main task only.

#include "include/UIIds.h"
#include "platform/base/Types.h"
#include "platform/mui/MUIClass.h"

[[nodiscard]] BOOL PluginList_CreateClass();
void PluginList_DeleteClass();
[[nodiscard]] MUI_CustomClass *PluginList_GetClass();

/// The picture handle of row index of the list made last (0 when none:
/// the row then shows its name alone). For tests.
[[nodiscard]] IPTR PluginList_ImageHandle(ULONG index);

/// The text a row shows (the picture escape and the name). For tests.
[[nodiscard]] const char *PluginList_RowText(APTR node);
