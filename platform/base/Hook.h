#pragma once
// Hooks: a callback with a context word, called with an object and a message.

#include "platform/base/Types.h"

struct Hook;
using HookFunction = IPTR (*)(Hook *hook, APTR object, APTR message);

struct Hook {
    HookFunction h_Entry;
    APTR h_Data;  // the owner's context
};

// Calls the hook; a hook without an entry answers 0.
IPTR CallHookPkt(Hook *hook, APTR object, APTR message);
