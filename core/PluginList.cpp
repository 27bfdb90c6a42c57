/*
 * Holds one supplier function and calls it afresh for each query, caching nothing.
 */
#include "core/PluginList.h"

namespace {

PluginListSource g_source = nullptr;

}  // namespace

void PluginList_SetSource(PluginListSource source) { g_source = source; }

std::vector<PluginListEntry> PluginList_Loaded() { return g_source ? g_source() : std::vector<PluginListEntry>{}; }
