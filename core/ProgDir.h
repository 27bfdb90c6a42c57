#pragma once
// The program directory override: when the variable TREVANEDIR names a
// drawer, "PROGDIR:" (settings file, plug-ins, images) refers to it until
// ProgDir_Exit. Main task (start-up and shut-down).

#include "platform/base/Types.h"

// The variable read, and the size of the buffer its value is read into.
constexpr const char *PROGDIR_VARIABLE = "TREVANEDIR";
constexpr ULONG PROGDIR_VALUE_SIZE = 256;

// Installs the override when TREVANEDIR is set and names a drawer that can
// be locked; otherwise nothing changes, silently. A second call while an
// override is installed does nothing.
void ProgDir_Init();

// Puts the previous program directory back and unlocks the override.
// Safe without ProgDir_Init.
void ProgDir_Exit();

// The override lock (also the current directory for programs started the
// Workbench way), or 0 when none is installed.
[[nodiscard]] BPTR ProgDir_Lock();
