#pragma once
// Plugin objects (script class "Plugin", an Array): one loaded page
// plug-in, the entries of navigator.plugins and navigator.mimeTypes. They
// answer name (the object's MA_JsName), filename (the plug-in's name),
// description (its description tag, "" without one) and enabledPlugin
// (the number 1). MA_JsPlugin_Node (init) is the plug-in's record
// (PluginListEntry.node); the entry is looked up again in the plug-in list
// at each read, so an object outliving the plug-ins answers empty texts.
//
// Main task only.

#include "platform/intuition/IClass.h"
#include "script/JSObject.h"

[[nodiscard]] bool JSPlugin_CreateClass();
void JSPlugin_DeleteClass();
[[nodiscard]] IClass *JSPlugin_GetClass();
