#pragma once
// Pophotkey.mcc: a text field (String.mui) that, while it is the window's
// active object, takes a key press as the text of its combination
// ("b", "ctrl b", "shift alt f1") instead of typing. Tab without
// qualifiers still moves along the cycle chain; qualifier keys alone change
// nothing. MUIA_Pophotkey_Capture FALSE makes it a plain field. The text is
// MUIA_String_Contents as on any field. Main task only.

#include "platform/mui/StringClass.h"

extern "C" {

// Writes the text of key code (RAWKEY_*) with qualifiers (IEQUALIFIER_*)
// into out (size bytes, ended by 0). FALSE (out empty) for qualifier keys
// and codes without a name.
BOOL Pophotkey_KeyText(UWORD code, UWORD qualifier, char *out, size_t size);

// The class (Pophotkey.mcc); made by the registry.
MUI_CustomClass *PophotkeyClass_Create(void);

}  // extern "C"
