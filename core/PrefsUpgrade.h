#pragma once
// Settings written by older versions, brought up to date after a read.
// Thread: main task only.

#include "platform/base/Types.h"

/// Runs every upgrade: the font classes from the older font settings (when
/// fontsFromOlderFile: the file read had older font settings and no font
/// classes; the store always has classes, from the defaults), the older
/// toolbar action types, and the renamed command texts.
void Prefs_UpgradeOlderSettings(BOOL fontsFromOlderFile);

/// Replaces the command text oldCommand by newCommand in the toolbar
/// buttons and in the Page, Link and Image context menus (every item,
/// separators do not end a menu). The comparison is of the whole text,
/// ignoring ASCII letter case.
void Prefs_RenameCommand(CONST_STRPTR oldCommand, CONST_STRPTR newCommand);
