#pragma once
// The value stack of a context: pushing, popping and peeking values with the
// conversions between the script types. Peek operations take n, 0 being the
// top, and leave the stack as it is. A failure raises a run-time error
// (JSContext_Raise): 1 memory, 2 stack empty, 3 invalid conversion, 18
// function expected, 666 no call marker.
//
// Main task only.

#include <string>

#include "platform/base/Types.h"
#include "script/JSContext.h"
#include "script/JSList.h"
#include "script/JSValue.h"

enum JSObjectKind {
    JSOBJECT_PLAIN,
    JSOBJECT_OBJREF,   // a variable that refers to an object
    JSOBJECT_NUMBER,
    JSOBJECT_BOOLEAN,
    JSOBJECT_STRING,
    JSOBJECT_DATE,
};

// What the stack asks of script objects. The object classes fill this in;
// a missing hook is an object that does not answer. Each `bool` hook
// returns false for "does not answer".
struct JSObjectHooks {
    bool (*toString)(JSObject *object, std::string *text);
    bool (*toNumber)(JSObject *object, double *value);
    bool (*toBoolean)(JSObject *object, LONG *value);
    const char *(*className)(JSObject *object);
    JSObjectKind (*kind)(JSObject *object);
    JSObject *(*referenceTarget)(JSObject *object);   // for JSOBJECT_OBJREF
    bool (*isUndefined)(JSObject *object);            // the undefined marker object
    bool (*stringValue)(JSObject *object, const char **chars, ULONG *length);  // String objects
    bool (*function)(JSObject *object, LONG *position, JSObject **owner, JSObject **scope, ULONG *runtime);
    // A new wrapper object (Number, String, Boolean or Function) for a
    // primitive value, registered with the collector; NULL on failure.
    JSObject *(*wrap)(JSContext *context, const JSValue *value);
    // True for a plain Object that is no undefined marker: pushed as it is
    // without asking the two hooks above (most pushes are of such objects).
    bool (*isPlain)(JSObject *object);
};

// Installs the hooks (NULL: no object answers). Kept, not copied.
void JSStack_SetObjectHooks(const JSObjectHooks *hooks);

inline void JSStack_PushNumber(JSContext *context, double value);
void JSStack_PushInteger(JSContext *context, LONG value);
void JSStack_PushString(JSContext *context, const char *chars, ULONG length);
// The same with room for `room` characters in all, for a text appended to
// piece by piece (JSStack_AppendText) whose length is about known.
void JSStack_PushStringWithRoom(JSContext *context, const char *chars, ULONG length, size_t room);
inline void JSStack_PushBoolean(JSContext *context, LONG value);
// Replaces the two top values, both strings, by the lower one's text
// followed by the top one's (error 3 for other types).
void JSStack_JoinStrings(JSContext *context);
// Appends the characters to the top value, a string (error 3 otherwise).
// The characters must not lie in that value.
void JSStack_AppendText(JSContext *context, const char *chars, ULONG length);
// Takes the top value's text, a long string (128 KB or more), off the
// stack without a copy; an empty string takes its place. Returns the
// allocation (to be given to free()) and the characters lying in it
// (zero-ended); NULL, nothing changed, for any other value.
[[nodiscard]] void *JSStack_ReleaseText(JSContext *context, char **chars, ULONG *length);
inline void JSStack_PushUndefined(JSContext *context);
void JSStack_PushMarker(JSContext *context);
// A script function (position above 0) is of the context's runtime.
void JSStack_PushFunction(JSContext *context, LONG position, JSObject *owner, JSObject *scope);
// A function value as it stands (a copy, or one a Function object holds).
void JSStack_PushFunctionValue(JSContext *context, const JSFunctionValue &value);
// NULL pushes null; an undefined marker object pushes undefined; an object
// reference pushes its target.
void JSStack_PushObject(JSContext *context, JSObject *object);
// Pushes the object itself (the caller has looked through references and
// the undefined marker already).
inline void JSStack_PushObjectAsIs(JSContext *context, JSObject *object);

inline void JSStack_Drop(JSContext *context);
void JSStack_FreeValue(JSContext *context, JSValue *value);
void JSStack_Swap(JSContext *context);
// The value n places down (0 = top); error 2 when there is none.
JSValue *JSStack_Peek(JSContext *context, ULONG n);
ULONG JSStack_Depth(const JSContext *context);

double JSStack_PopNumber(JSContext *context);
double JSStack_PeekNumber(JSContext *context, ULONG n);
LONG JSStack_PopInteger(JSContext *context);  // truncated; NaN gives 0, beyond the range saturates
LONG JSStack_PopBoolean(JSContext *context);
LONG JSStack_PeekBoolean(JSContext *context, ULONG n);

// The text form of the top value into `buffer`, cut to size - 1 characters
// and ended by a zero (size must be at least 1); returns the length written.
ULONG JSStack_PopString(JSContext *context, char *buffer, ULONG size);
// The whole text form of the top value.
std::string JSStack_PopText(JSContext *context);
// The text form: a string's own characters, or one of the context's four
// peek buffers used in turn (cut to 255 characters). Valid until the value
// is popped or four more texts are peeked.
const char *JSStack_PeekString(JSContext *context, ULONG n);
// The type code; *textLength (if not NULL) receives the length of the text form.
ULONG JSStack_PeekType(JSContext *context, ULONG n, ULONG *textLength);

// Objects, primitives wrapped (undefined gives NULL, as null does).
void JSStack_PopObject(JSContext *context, JSObject **object);
JSObject *JSStack_PeekObject(JSContext *context, ULONG n);

// A function value's code position and owner, scope and function object
// (NULL for a plain function value). Pop raises 18 for anything that is not
// a function; Peek gives 0 for null and raises 3 for other non-functions.
// `runtime`: the serial of the runtime the code belongs to (0: none known).
LONG JSStack_PopFunction(JSContext *context, JSObject **owner, JSObject **functionObject, JSObject **scope,
                         ULONG *runtime = nullptr);
LONG JSStack_PeekFunction(JSContext *context, ULONG n, JSObject **owner, JSObject **scope,
                          ULONG *runtime = nullptr);

// Reverses the values above the nearest call marker so the first argument
// is on top; with `keep` the value below the marker (the function) is moved
// on top of them. Error 666 when there is no marker. Returns the number of
// arguments.
ULONG JSStack_UnwindToMarker(JSContext *context, bool keep);

bool JSStack_AreNumeric(JSContext *context, ULONG n);
// Bit i set when the value i places down is null or undefined (i < count).
ULONG JSStack_NullFlags(JSContext *context, ULONG count);
bool JSStack_ArePlainObjects(JSContext *context, ULONG n);

// The pushes and the drop the interpreter does most, in line. They take
// standard-size blocks from the context's spare list first.

// A standard-size value block from the pool (error 1 when memory is short).
JSValue *JSStack_NewBlock(JSContext *context);
[[noreturn]] void JSStack_RaiseEmpty(JSContext *context);

// A standard-size block of `type` (text length 0), not yet on the stack.
inline JSValue *JSStack_TakeStandard(JSContext *context, ULONG type)
{
    JSValue *value = context->spareValues;
    if (value)
        context->spareValues = *reinterpret_cast<JSValue **>(value);
    else
        value = JSStack_NewBlock(context);
    value->allocSize = ULONG(sizeof(JSValue));
    value->type = type;
    value->textLength = 0;
    return value;
}

// Puts a block on top of the stack.
inline void JSStack_Link(JSContext *context, JSValue *value)
{
    JSList_AddHead(&context->stack, &value->node);
    context->depth++;
}

[[gnu::always_inline]] inline void JSStack_PushNumber(JSContext *context, double value)
{
    JSValue *v = JSStack_TakeStandard(context, JSVALUE_NUMBER);
    v->number = value;
    JSStack_Link(context, v);
}

inline void JSStack_PushBoolean(JSContext *context, LONG value)
{
    JSValue *v = JSStack_TakeStandard(context, JSVALUE_BOOLEAN);
    v->boolean = value ? 1 : 0;
    JSStack_Link(context, v);
}

inline void JSStack_PushUndefined(JSContext *context)
{
    JSStack_Link(context, JSStack_TakeStandard(context, JSVALUE_UNDEFINED));
}

inline void JSStack_PushObjectAsIs(JSContext *context, JSObject *object)
{
    JSValue *v = JSStack_TakeStandard(context, JSVALUE_OBJECT);
    v->object = object;
    JSStack_Link(context, v);
}

[[gnu::always_inline]] inline void JSStack_Drop(JSContext *context)
{
    MinNode *node = context->stack.mlh_Head;
    MinNode *below = node->mln_Succ;
    if (!below)
        JSStack_RaiseEmpty(context);
    // The head is unlinked in two stores (the block's own links are
    // overwritten when it is reused).
    context->stack.mlh_Head = below;
    below->mln_Pred = reinterpret_cast<MinNode *>(&context->stack.mlh_Head);
    context->depth--;
    auto *value = reinterpret_cast<JSValue *>(node);
    if (value->allocSize == sizeof(JSValue)) {
        *reinterpret_cast<JSValue **>(value) = context->spareValues;
        context->spareValues = value;
    } else {
        JSStack_FreeValue(context, value);
    }
}
