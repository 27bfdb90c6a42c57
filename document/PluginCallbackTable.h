#pragma once
// The network and colour entries of the plug-ins' callback table. The plug-in
// host sits below the network layer, so start-up installs these before the
// plug-ins are loaded (Plugin_InstallCallbacks). Main task.

/// Fills the table's request, URL and colour entries.
void PluginCallbackTable_Install();
