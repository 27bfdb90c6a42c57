#pragma once
// The byte map applied to every character the tokenizer delivers: the
// identity except ESC (27), which becomes a blank, and the Windows-1252
// range 128..159, which becomes ISO-8859-1 look-alikes (129, 141, 143, 144
// and 157 stay as they are). Read-only data: any thread may read it.

#include "platform/base/Types.h"

extern const UBYTE HTMLCharMap[256];
