#pragma once
// The user's context menus: the Page, Link and Image menus the user set up
// in the settings (PREF_PAGEMENU_*, PREF_LINKMENU_*, PREF_IMAGEMENU_*),
// turned into a menu of a Menustrip.mui when a page element asks for one,
// and the entry chosen run through the action launcher.
//
// Item n of a menu has a label, an action type, an action text and a
// nesting level at index n of the menu's four setting groups. Type -1 is a
// separator bar; the menu ends before the first index whose label is empty
// and whose type is not -1. A level above the level before opens one
// sub-menu under the item before (a first item above 0 counts as 0); a
// lower level goes back out to that level.
//
// Main task only.

#include "platform/base/Types.h"
#include "platform/intuition/Object.h"

// The menus by kind; kind 3 is the Image entries, a bar and the Link entries.
constexpr ULONG CONTEXTMENU_PAGE = 0;
constexpr ULONG CONTEXTMENU_LINK = 1;
constexpr ULONG CONTEXTMENU_IMAGE = 2;
constexpr ULONG CONTEXTMENU_IMAGELINK = 3;

/// Adds one Menu.mui, titled with the kind's catalog text, to strip and
/// fills it; each item's MUIA_UserData is its entry number from 0 (in kind
/// 3 the Link entries go on from the number of Image entries, which goes
/// to *imageCount; the other kinds leave it alone). Returns strip, or NULL
/// when there is nothing to show or memory ran short; the strip stays the
/// caller's either way (it disposes of it).
[[nodiscard]] Object *ContextMenu_Create(ULONG kind, Object *strip, ULONG *imageCount);

/// Adds the entries of menu kind 0..2 to parent (a Menu.mui of strip),
/// user data from firstUserData. Returns the number added; 0 when the first
/// label is empty or an item could not be made.
ULONG ContextMenu_AddItems(ULONG kind, Object *strip, Object *parent, ULONG firstUserData);

/// The nesting rule for count items of the given levels: parents[i] is the
/// index of the item item i goes under, or -1 for the menu itself. The
/// context-menu editor indents by the same rule.
void ContextMenu_Parents(const ULONG *levels, ULONG count, LONG *parents);

/// The label, action type, action text and level setting groups of menu
/// kind 0..2 (entry n at + n); 0 for other kinds.
[[nodiscard]] ULONG ContextMenu_LabelSetting(ULONG kind);
[[nodiscard]] ULONG ContextMenu_ActionSetting(ULONG kind);
[[nodiscard]] ULONG ContextMenu_CommandSetting(ULONG kind);

/// Runs entry n of menu kind 0..2: its type and text through Action_Run
/// (not from the toolbar), with objectURL for %u, linkURL for %l and
/// pageURL for %w; the port commands it sends act on current (the
/// browser's context-menu target while it runs).
void ContextMenu_RunEntry(ULONG kind, ULONG n, Object *current, CONST_STRPTR objectURL, CONST_STRPTR linkURL,
                          CONST_STRPTR pageURL);

/// Installs the page elements' menu hooks (builder and runner).
void ContextMenu_Install();
