#pragma once
// The loaded page plug-ins as the script objects read them (navigator.plugins
// and navigator.mimeTypes): each plug-in's record, its name and its query
// tags. The plug-in host supplies the list through PluginList_SetSource;
// until one is set the list is empty.
//
// Main task only.

#include <vector>

#include "platform/base/TagItem.h"
#include "platform/base/Types.h"

struct PluginNode;  // the plug-in host's record of one loaded plug-in

// Query tags the script objects read: the plug-in's display name (one tag
// per name), a MIME type it renders (one tag per type) and its description.
constexpr Tag PLUGIN_TAG_DESCRIPTION = 0x80087179;
constexpr Tag PLUGIN_TAG_MIMETYPE = 0x8008717B;
constexpr Tag PLUGIN_TAG_NAME = 0x8008717E;

struct PluginListEntry {
    const PluginNode *node;
    CONST_STRPTR name;    // the file name up to its first "."; the host's
    const TagItem *tags;  // owned by the plug-in; NULL for none
};

// The plug-ins, first loaded first. The texts and tags stay valid until
// the plug-ins are unloaded at shut-down.
using PluginListSource = std::vector<PluginListEntry> (*)();
void PluginList_SetSource(PluginListSource source);
[[nodiscard]] std::vector<PluginListEntry> PluginList_Loaded();
