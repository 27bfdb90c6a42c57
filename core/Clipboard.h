#pragma once
// Writing text to the clipboard (unit 0, as an IFF FORM FTXT with one CHRS
// chunk; platform/iff hands unit 0 on to the window system's clipboard).
// Main task (the window system's clipboard is served there).

#include "platform/base/Types.h"

// The clipboard unit the program writes its text to.
constexpr LONG CLIPBOARD_TEXT_UNIT = 0;

// Writes text (ISO-8859-1, without its zero) to the clipboard. TRUE only
// when every step worked; FALSE for a NULL text or any failure (the
// clipboard then keeps what it held).
[[nodiscard]] BOOL Clipboard_WriteText(CONST_STRPTR text);
