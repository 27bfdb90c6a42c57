#pragma once
// Names: the reference slots, reading a name or property (the lookup
// order), assignment, delete and dropping the locals of a returning call.
//
// Main task only.

#include "platform/base/Types.h"
#include <string_view>
#include <vector>

#include "script/JSContext.h"
#include "script/JSRuntime.h"

// Takes a new slot (error 16 past 33) for `length` characters of `name`
// (cut to 255); `property`: the base object lies below on the stack.
void JSRun_TakeSlot(JSContext *context, const char *name, ULONG length, bool property);
void JSRun_ReleaseSlot(JSContext *context);
// Takes a new slot (error 16 past 33) for the name of the name instruction
// at code position `at`, without copying the name yet.
inline void JSRun_TakeCodeSlot(JSContext *context, ULONG at, bool property)
{
    if (context->referenceIndex - context->slotBase >= JSCONTEXT_SLOTS - 1 ||
        context->slots.size() <= size_t(context->referenceIndex + 1)) {
        JSRun_TakeSlot(context, "", 0, property);  // the error, or the room
        context->referenceIndex--;
    }
    JSReferenceSlot &slot = context->slots[size_t(++context->referenceIndex)];
    slot.namePosition = at;
    slot.property = property;
    slot.base = nullptr;
    slot.position = 0;
}
// The name of slot `index` (its own copy, at most 255 characters).
const char *JSRun_SlotName(const JSContext *context, LONG index);
// The same name with its length.
std::string_view JSRun_SlotNameView(const JSContext *context, LONG index);
// Notes the code position of the name instruction that took the top slot.
inline void JSRun_SetSlotPosition(JSContext *context, ULONG position)
{
    context->slots[context->referenceIndex].position = position;
}
// The variables of the top slot's name (NULL when memory is short).
std::vector<JSVariable> *JSRun_SlotVariables(JSContext *context);

// Pushes the value the top slot names (error 11 for an unknown name when
// `required`). With `keep`, a property slot keeps its base object for the
// assignment that follows.
void JSRun_ResolveReference(JSContext *context, bool required, bool keep = false);

enum JSAssignMode { JSASSIGN_NORMAL = 0, JSASSIGN_DECLARE = 1, JSASSIGN_INITIALISER = 2 };
// Assigns the top value to the top slot; the value stays, the slot too.
// `valueUnused`: the value left on the stack is only dropped after (a
// long text may then be taken off the stack: an empty one stands there).
void JSRun_Assign(JSContext *context, int mode, bool valueUnused = false);
// Adds a variable of the current call level to `list` (the variables of the
// name: `length` characters of `name`, cut to 255 and at a zero) holding the
// top value, which stays. The caller knows the level has none of that name.
void JSRun_DeclareIn(JSContext *context, std::vector<JSVariable> *list, const char *name, ULONG length);
// Declares a plain number variable of the current level in the list.
void JSRun_DeclareNumber(JSContext *context, std::vector<JSVariable> *list, double number);
void JSRun_Delete(JSContext *context);
void JSRun_DropLocals(JSContext *context);

// Pushes an object read from a variable or property: object references give
// their target, the undefined marker undefined, and wrappers the engine
// made for primitives the primitive again.
void JSRun_PushRead(JSContext *context, JSObject *object);
