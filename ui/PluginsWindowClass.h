#pragma once
// PluginsWindowClass (Window.mui, 'PREP'): the plug-ins window. The loaded
// page plug-ins in a list (PluginListClass) beside two pages: "Information"
// (name, version, copyright, information text, and a line for each URL
// method, MIME type and extension list the selected plug-in declares) and
// "Settings" (the plug-in's own settings object, asked for with hook code
// 0x4003 the first time the plug-in is selected while the window is open,
// or "No prefs available"). Ok makes every plug-in with settings apply them
// (0x4005); Ok, Cancel and the close gadget drop the settings objects
// (0x4004) and dispose of the window.
//
// One window at a time: the application's opener (MM_App_OpenPlugins)
// makes it through PluginsWindow_Install's maker; with no plug-ins loaded a
// requester says so and no window is made.
//
// Attributes: MA_PluginsWindow_List (get: the list view),
// MA_PluginsWindow_Name, _Copyright, _Info and _AddLine (set, texts).
// Methods: MM_PluginsWindow_Close {ok}, _SetVersion {version, revision,
// API version}, _ClearInfo, _SelectPlugin {node}.
//
// Main task only.

#include "include/UIIds.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

constexpr IPTR PLUGINSWINDOW_ID = 0x50524550;  // PREP

struct MP_PluginsWindow_Close {
    IPTR MethodID;
    IPTR ok;
};
struct MP_PluginsWindow_SetVersion {
    IPTR MethodID;
    IPTR version;
    IPTR revision;
    IPTR apiVersion;
};
struct MP_PluginsWindow_SelectPlugin {
    IPTR MethodID;
    APTR node;  // PluginNode *
};

/// Makes both classes and installs the window's maker with the application
/// class (APP_WINDOW_PLUGINS). FALSE when a class cannot be made.
[[nodiscard]] BOOL PluginsWindow_Install();
void PluginsWindow_Uninstall();
[[nodiscard]] MUI_CustomClass *PluginsWindow_GetClass();

/// The open plug-ins window, or NULL.
[[nodiscard]] Object *PluginsWindow_Current();

/// For tests: the window's parts. 0 name text, 1 version text, 2 copyright
/// text, 3 info text, 4 the messages list, 5 the settings page, 6 the
/// object shown in it, 7 the no-settings text, 8 Ok, 9 Cancel; NULL
/// otherwise.
[[nodiscard]] Object *PluginsWindow_Part(Object *window, ULONG index);
