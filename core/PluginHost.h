#pragma once
// The plug-in host: page plug-ins loaded from "PROGDIR:Plugins" at the end
// of start-up and unloaded at shut-down, the callback table handed to them,
// the look-ups by URL scheme, MIME type and file extension, and the hook
// codes. The C ABI a plug-in sees is include/PluginCallbacks.h.
//
// Only regular files named "<name>.TPlug" or "<name>.TPlug.elf" (case
// ignored) lying in the drawer itself are loaded: no symbolic link, nothing
// writable by others, and the drawer must not be writable by others either.
// A file that does not load as a plug-in is refused with an error-log
// entry.
//
// Threads: loading, unloading and the look-ups run in the main task, except
// Plugin_FetchProtocolData, which the network server calls. The list does
// not change between Plugin_LoadAll and Plugin_UnloadAll; unloading waits
// for a fetch in progress.

#include <string>
#include <vector>

#include "include/PluginCallbacks.h"
#include "platform/base/List.h"
#include "platform/base/TagItem.h"
#include "platform/base/Types.h"
#include "platform/library/Library.h"

struct IClass;

// One loaded page plug-in, kept in the plug-in list until shut-down.
struct PluginNode {
    MinNode pn_Node;
    char pn_Name[32];               // the file name up to its first ".", at most 31 characters
    Library *pn_Library;
    const TagItem *pn_Tags;          // the plug-in's query tags (owned by the plug-in)
    LONG pn_APIVersion;              // PLUGINTAG_APIVERSION, 1 when absent
    IPTR pn_HookFlag;                // PLUGINTAG_HOOKS: takes 0x4007 and 0x4002
    IPTR pn_Broadcast;               // PLUGINTAG_BROADCAST (unused)
    BOOL pn_Native;                  // the file name ends in ".elf"
    BOOL pn_Settings;                // may be asked for a settings object (cleared when it gives none)
    BOOL pn_SettingsShown;           // the plug-ins window holds its settings object
    PluginDisplayInfo pn_Display;
    char pn_FileName[108];           // the file name in the drawer
};

// A plug-in as the script objects and the plug-ins window describe it.
struct PluginDescription {
    const PluginNode *node;
    std::string name;                 // the node's name
    std::vector<std::string> names;   // the name tags (PLUGINTAG_NAME), in tag order; may be empty
    std::string description;          // PLUGINTAG_INFO, "" without
    std::string fileName;             // the file name in "PROGDIR:Plugins"
    std::vector<std::string> mimeTypes;   // PLUGINTAG_MIMETYPE texts, in tag order
    std::vector<std::string> extensions;  // the words of every PLUGINTAG_EXTENSIONS text, without dots
    std::vector<std::string> schemes;     // PLUGINTAG_URLPREFIX texts
};

// The drawer plug-ins are loaded from.
constexpr const char *PLUGIN_DRAWER = "PROGDIR:Plugins";

// Start-up, last step: loads every plug-in of the drawer in name order,
// hands out the callback table and starts them. Without the drawer nothing
// is loaded and nothing said. Also installs the PluginList source the
// script objects read.
void Plugin_LoadAll();

// Shut-down: sends the unloading hook codes, cleans up and closes every
// plug-in, first loaded first. Safe without Plugin_LoadAll.
void Plugin_UnloadAll();

// The document of a URL a plug-in serves, in a new block (free with
// Plugin_FreeData) whose length is stored in *length; NULL when no plug-in
// delivers. Network server task (or any task).
[[nodiscard]] UBYTE *Plugin_FetchProtocolData(CONST_STRPTR url, LONG *length);
void Plugin_FreeData(UBYTE *data);

// The class an embedded object of a MIME type is made from (NewObject on
// it); with no plug-in for the type and a file name given, the class for
// the file name's extension. NULL when no plug-in renders it. Main task.
[[nodiscard]] IClass *Plugin_CreateForMimeType(CONST_STRPTR mimeType, CONST_STRPTR fileName);

// The plug-in whose extension list holds extension (with its leading "."),
// or with create set the class it makes for it (as IClass *, cast). NULL
// when none. Main task.
[[nodiscard]] APTR Plugin_FindByExtension(CONST_STRPTR extension, BOOL create);

// Sends a hook code to every plug-in of API version 2 or more whose hook
// flag is set (the "Save settings" menu item sends PLUGINHOOK_SAVESETTINGS).
void Plugin_BroadcastHook(ULONG code);

// Sends a hook code to one plug-in (API version 2 or more), with its
// display record. Main task.
void Plugin_SendHook(PluginNode *node, ULONG code);

// The loaded plug-ins in load order (empty before Plugin_LoadAll). The
// nodes stay valid until Plugin_UnloadAll. Main task.
[[nodiscard]] const std::vector<PluginNode *> &Plugin_List();

// The loaded plug-ins described, in load order.
[[nodiscard]] std::vector<PluginDescription> Plugin_Describe();

// The callback table plug-ins get. The lower layer cannot fill the network
// and colour entries itself: start-up installs them (see
// document/PluginCallbackTable.h) before Plugin_LoadAll. Entries left NULL
// answer 0 to a plug-in. The table is copied.
void Plugin_InstallCallbacks(const PluginCallbacks *table);

// The table handed to the plug-ins (for tests).
[[nodiscard]] const PluginCallbacks *Plugin_Callbacks();

// Why files were refused by the last Plugin_LoadAll, one text each ("<path>:
// <why>"); each also went to the error log.
[[nodiscard]] const std::vector<std::string> &Plugin_Refusals();
