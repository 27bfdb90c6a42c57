#pragma once
// The navigator object (script class "Navigator"): the browser's name, code
// name, version, User-Agent and platform as the chosen identity ("Spoof
// as...", PREF_NET_SPOOF, read at every access) tells them, the loaded page
// plug-ins (navigator.plugins) and the MIME types they render
// (navigator.mimeTypes), and javaEnabled, playmp3 and stopmp3, which answer
// false. Each runtime holds one, named "navigator".
//
// The two arrays are made on their first read from the plug-in list
// (core/PluginList.h) and kept: plug-ins loaded later do not appear. A
// plug-in without a name tag is listed as "Unnamed" and its place in the
// list in hexadecimal (no address goes into a name).
//
// Main task only.

#include "platform/intuition/IClass.h"
#include "script/JSObject.h"

// Made by JS_Init, freed by JS_Cleanup; NULL before.
[[nodiscard]] bool JSNavigator_CreateClass();
void JSNavigator_DeleteClass();
[[nodiscard]] IClass *JSNavigator_GetClass();
