#pragma once
// Window boxes remembered by window identifier (MUIA_Window_ID), one file a
// application base: "ENVARC:MUI/<base>.windows", a line a window with its
// identifier and box ("434f4f4b 100 80 400 300"). A base with characters
// other than letters, digits, "-", "_" and "." is not used for a file
// name (nothing is remembered). Main task only.

#include "platform/base/Types.h"

extern "C" {

struct MUI_WindowBox {
    LONG left;
    LONG top;
    LONG width;
    LONG height;
};

// The remembered box of the window, FALSE when there is none.
BOOL MUI_LoadWindowBox(CONST_STRPTR base, ULONG id, MUI_WindowBox *box);

// Remembers the box (replacing the old one); FALSE when the file could not
// be written.
BOOL MUI_SaveWindowBox(CONST_STRPTR base, ULONG id, const MUI_WindowBox *box);

}  // extern "C"
