#pragma once
// The outside MIME settings editor ("Kindset"): started at the first turn
// of the main loop when no MIME settings exist yet, and from the menu
// "MIME settings..." (return id 5023). It is an optional outside program
// here: start-up asks for it only when one is installed, the menu says so
// when none is. The program is started from an argument vector (its full
// name, "PubScreen=<screen>", "AppName=DV2"), not waited for.
//
// Main task only.

#include "platform/base/Types.h"

// The return id the main loop serves with Kindset_Open.
constexpr IPTR KINDSET_RETURN_ID = 5023;
// The MIME settings and the editor's two places.
constexpr CONST_STRPTR KINDSET_SETTINGS = "ENV:MIME.prefs";
constexpr CONST_STRPTR KINDSET_PROGRAM = "PROGDIR:Kindset";
constexpr CONST_STRPTR KINDSET_SYSTEM_PROGRAM = "SYS:Prefs/Kindset";

/// Start-up: without MIME settings (and with an editor installed) the
/// application is asked for KINDSET_RETURN_ID.
void Kindset_Check();

/// Starts the editor of path: 0 when it was started, 1 when the path does
/// not exist (or could not be started).
LONG Kindset_Run(CONST_STRPTR path);

/// The editor from PROGDIR:, else from SYS:Prefs; a requester when neither
/// is there.
void Kindset_Open();
