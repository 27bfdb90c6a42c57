#pragma once
// The scope stack of a context: entering a with statement or an initialiser
// (kind 0, the with-object) and a construction (kind 1, the `this` object)
// saves the object it replaces; leaving restores it.
//
// Main task only.

#include "platform/base/List.h"
#include "platform/base/Types.h"
#include "script/JSContext.h"

enum JSScopeKind : LONG {
    JSSCOPE_WITH = 0,
    JSSCOPE_THIS = 1,
};

struct JSScopeEntry {
    MinNode node;
    LONG kind;
    JSObject *saved;
};

// Installs `object` as the with-object or the `this` object.
void JSScope_Push(JSContext *context, JSObject *object, LONG kind);
// Restores what the top entry saved; error 10 when there is none.
void JSScope_Pop(JSContext *context);
