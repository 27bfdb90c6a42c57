#pragma once
// What ui/BrowserWindow.cpp (construction) and ui/BrowserWindowRebuilds.cpp
// (rebuilds, tabs, history menus, the scroll group) share: the module's
// record of one browser object, kept in its BrowserData parts.extra.
// Main task only.

#include <vector>

#include "browser/BrowserData.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"

struct BrowserWindowRecord {
    Object *root;
    Object *bays[4];  // top, left, right, bottom; NULL without tear-off
    Object *navigationPanel;
    Object *toolbarGroup;
    Object *spacer;
    LONG toolbarHorizontal;
    Object *locationPanel;
    Object *locationLabel;
    Object *addButton;
    Object *bmButton;
    Object *fastlinksPanel;
    LONG fastlinksHorizontal;
    Object *pageArea;
    Object *statusPanel;
    Object *lamps;
    Object *clockSlot;  // the group the clock (or its empty stand-in) sits in
    std::vector<Object *> buttonObjects;
    Object *backMenu;  // the history menu strips, rebuilt on each request
    Object *forwardMenu;
};

/// The record of browser, or NULL when the object has none (a frame, or
/// no window built).
[[nodiscard]] BrowserWindowRecord *BrowserWindow_Record(Object *browser);

// The rebuilds, in BrowserWindowRebuilds.cpp.
IPTR BrowserWindow_BuildWindowTabs(Object *browser, BrowserData *data);
IPTR BrowserWindow_RefreshWindowTabs(Object *browser, BrowserData *data);
IPTR BrowserWindow_ShowInWindow(Object *browser, BrowserData *data, Object *shown);
IPTR BrowserWindow_ApplySettings(Object *browser, BrowserData *data);
IPTR BrowserWindow_BuildHistoryMenus(Object *browser, BrowserData *data, IPTR kind);
IPTR BrowserWindow_Layout(IClass *cl, Object *browser, BrowserData *data, Msg msg);
/// A ClockClass object with the clock setting on, else an empty area; NULL
/// when it cannot be made.
[[nodiscard]] Object *BrowserWindow_NewClock();
