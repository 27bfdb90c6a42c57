/*
 * Keeps a context's values on a linked list whose head is the top of the stack, and converts them
 * to numbers, texts, booleans, objects or functions as they are read. Pushes take a block, fill it
 * and link it; pops convert the top first and drop it afterwards, so a conversion that raises an
 * error leaves the value in place. What objects mean is asked of a table of hooks installed from
 * outside. A call pushes a marker before its arguments, and JSStack_UnwindToMarker later turns
 * them round in place.
 */
#include "script/JSStack.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "script/JSList.h"
#include "script/JSRuntime.h"

namespace {

// NULL until JSStack_SetObjectHooks is called, and single entries may be NULL too, so the helpers
// below fall back to a default answer.
const JSObjectHooks *hooks = nullptr;

// Bytes of a value before its characters: a string block needs this, the length and one byte for
// the closing zero.
constexpr size_t value_header = offsetof(JSValue, text);

// Gives a value that is not linked yet, with only its size, type and text length set. Requests up
// to the standard size are rounded up to it, so such a block can later serve a value of another
// type.
JSValue *take(JSContext *context, ULONG type, size_t size = sizeof(JSValue))
{
    JSValue *value = context->spareValues;
    if (size <= sizeof(JSValue) && value) {
        // A spare block holds the pointer to the next spare in its first bytes, so it must be read
        // before the caller fills the block.
        context->spareValues = *reinterpret_cast<JSValue **>(value);
        size = sizeof(JSValue);
    } else {
        if (size < sizeof(JSValue))
            size = sizeof(JSValue);
        // Every field is set by the caller: no clearing (strings can be long).
        value = static_cast<JSValue *>(JSPool_AllocUncleared(context->pool, size));
        if (!value)
            JSContext_Raise(context, JSERR_OUTOFMEMORY);
    }
    // JSStack_FreeValue goes by this size: the standard size returns to the spare list, others go
    // back to the pool.
    value->allocSize = ULONG(size);
    value->type = type;
    value->textLength = 0;
    return value;
}

// The list and `depth` must change together, since JSStack_Depth reports the counter without
// walking the list.
void link(JSContext *context, JSValue *value)
{
    JSList_AddHead(&context->stack, &value->node);
    context->depth++;
}

JSValue *top(JSContext *context)
{
    MinNode *node = context->stack.mlh_Head;
    // The list ends in a node without a successor, so a head without one means an empty stack. The
    // cast below needs `node` to be the first member of JSValue.
    if (!node->mln_Succ)
        JSContext_Raise(context, JSERR_STACKEMPTY);
    return reinterpret_cast<JSValue *>(node);
}

JSObjectKind kind_of(JSObject *object) { return hooks && hooks->kind ? hooks->kind(object) : JSOBJECT_PLAIN; }

// Fills `text` in either case; the result tells whether the object's own method answered.
// Otherwise the text is built from the class name, as "[object Screen]" for the class name
// "Screen".
bool object_text(JSObject *object, std::string *text)
{
    if (hooks && hooks->toString && hooks->toString(object, text))
        return true;
    const char *name = hooks && hooks->className ? hooks->className(object) : nullptr;
    *text = std::string("[object ") + (name ? name : "null") + "]";
    return false;
}

// The text form of a value (error 3 for a marker).
std::string text_of(JSContext *context, const JSValue *value)
{
    switch (value->type) {
    case JSVALUE_NUMBER: {
        char buffer[JSVALUE_NUMBERTEXT];
        size_t n = JSValue_NumberText(value->number, buffer);
        return std::string(buffer, n);
    }
    case JSVALUE_STRING:
        return std::string(value->text, value->textLength);
    case JSVALUE_BOOLEAN:
        return value->boolean ? "true" : "false";
    case JSVALUE_OBJECT: {
        if (!value->object)
            return "null";
        // A String wrapper gives its characters directly, before its text method is asked. `hooks`
        // needs no check here: without a table kind_of answers JSOBJECT_PLAIN.
        if (kind_of(value->object) == JSOBJECT_STRING && hooks->stringValue) {
            const char *chars;
            ULONG length;
            if (hooks->stringValue(value->object, &chars, &length))
                return std::string(chars, length);
        }
        std::string text;
        object_text(value->object, &text);
        return text;
    }
    case JSVALUE_FUNCTION:
        return "[Function]";
    case JSVALUE_UNDEFINED:
        return "undefined";
    default:
        JSContext_Raise(context, JSERR_CONVERSION);
    }
}

// `whole` matters for strings only: JSStack_PopNumber converts the text as a whole, while
// JSStack_PeekNumber takes what the scan could read, or 0 when it read nothing. Null gives 0,
// undefined and objects without a number give NaN, and function values and markers raise the
// conversion error.
double number_of(JSContext *context, const JSValue *value, bool whole)
{
    switch (value->type) {
    case JSVALUE_NUMBER:
        return value->number;
    case JSVALUE_STRING: {
        if (whole)
            return JSValue_TextToNumber(value->text, value->textLength);
        double number;
        return JSValue_ScanNumber(value->text, value->textLength, &number) ? number : 0;
    }
    case JSVALUE_BOOLEAN:
        return value->boolean;
    case JSVALUE_OBJECT: {
        if (!value->object)
            return 0;
        double number;
        if (hooks && hooks->toNumber && hooks->toNumber(value->object, &number))
            return number;
        return std::numeric_limits<double>::quiet_NaN();
    }
    case JSVALUE_UNDEFINED:
        return std::numeric_limits<double>::quiet_NaN();
    default:
        JSContext_Raise(context, JSERR_CONVERSION);
    }
}

// A string counts by its length alone, so "0" and "false" are true and only "" is false. An object
// is true unless its hook says otherwise; null, undefined, 0 and NaN are false.
LONG boolean_of(JSContext *context, const JSValue *value)
{
    switch (value->type) {
    case JSVALUE_NUMBER:
        return !(value->number == 0 || std::isnan(value->number));
    case JSVALUE_STRING:
        return value->textLength > 0;
    case JSVALUE_BOOLEAN:
        return value->boolean;
    case JSVALUE_OBJECT: {
        if (!value->object)
            return 0;
        LONG answer;
        if (hooks && hooks->toBoolean && hooks->toBoolean(value->object, &answer))
            return answer ? 1 : 0;
        return 1;
    }
    case JSVALUE_FUNCTION:
        return 1;
    case JSVALUE_UNDEFINED:
        return 0;
    default:
        JSContext_Raise(context, JSERR_CONVERSION);
    }
}

// Null and undefined both give NULL. Numbers, strings, booleans and functions get a wrapper from
// the hook at each call, while the value on the stack stays as it is; a missing wrapper is
// reported as memory shortage.
JSObject *object_of(JSContext *context, const JSValue *value)
{
    switch (value->type) {
    case JSVALUE_OBJECT:
        return value->object;
    case JSVALUE_UNDEFINED:
        return nullptr;
    case JSVALUE_NUMBER:
    case JSVALUE_STRING:
    case JSVALUE_BOOLEAN:
    case JSVALUE_FUNCTION: {
        JSObject *wrapper = hooks && hooks->wrap ? hooks->wrap(context, value) : nullptr;
        if (!wrapper)
            JSContext_Raise(context, JSERR_OUTOFMEMORY);
        return wrapper;
    }
    default:
        JSContext_Raise(context, JSERR_CONVERSION);
    }
}

bool object_function(JSObject *object, LONG *position, JSObject **owner, JSObject **scope, ULONG *runtime)
{
    return hooks && hooks->function && hooks->function(object, position, owner, scope, runtime);
}

// The scan returns how many characters it read, so a text with anything left over is refused, and
// so is an empty one.
bool text_is_number(const std::string &text)
{
    double number;
    return !text.empty() && JSValue_ScanNumber(text.data(), text.size(), &number) == text.size();
}

}  // namespace

// Only the pointer is kept, so the table must outlive its use here.
void JSStack_SetObjectHooks(const JSObjectHooks *objectHooks) { hooks = objectHooks; }


void JSStack_PushInteger(JSContext *context, LONG value) { JSStack_PushNumber(context, double(value)); }

// Copies the characters, so the caller keeps its own. They may contain zero bytes, because
// `textLength` and not the closing zero tells the length; with length 0 `chars` is not read.
void JSStack_PushString(JSContext *context, const char *chars, ULONG length)
{
    JSValue *v = take(context, JSVALUE_STRING, value_header + size_t(length) + 1);
    char *text = v->text;  // the characters run on past the union, into the block
    if (length)
        std::memcpy(text, chars, length);
    text[length] = 0;
    v->textLength = length;
    link(context, v);
}

// Reserves space for later appends: 3 characters with a room of 100 can grow to 100 characters
// before append_text needs another block. A room below the length is raised to it.
void JSStack_PushStringWithRoom(JSContext *context, const char *chars, ULONG length, size_t room)
{
    if (room < length)
        room = length;
    // Block sizes are stored in a ULONG, so header, text and closing zero together must stay below
    // its limit.
    if (room > 0xFFFFFFF0u - value_header - 1)
        JSContext_Raise(context, JSERR_OUTOFMEMORY);
    JSValue *v = take(context, JSVALUE_STRING, value_header + room + 1);
    if (length)
        std::memcpy(v->text, chars, length);
    v->text[length] = 0;
    v->textLength = length;
    link(context, v);
}

namespace {

// Room past a text that grows: half again of it, at most this much, so a
// text built piece by piece is copied a few times only and a long one
// keeps no large spare block (large blocks grow where they lie).
constexpr size_t spare_limit = 64 * 1024;

// Texts shorter than this are copied rather than taken off the stack: a
// copy of them costs little, and blocks of every size taken away from the
// pool's reuse scatter the heap (a text built piece by piece then needed
// about a tenth more memory).
constexpr ULONG release_minimum = 128 * 1024;

// `value`, a string on the stack, in a block of `size` bytes, linked where
// it was.
JSValue *grow(JSContext *context, JSValue *value, size_t size)
{
    JSValue *moved;
    // Only long texts grow where they lie: for shorter ones a fresh block
    // and the old one given back keep the heap more compact.
    if (value->allocSize < release_minimum) {
        // If this raises an error, the old value is still linked and whole.
        moved = take(context, JSVALUE_STRING, size);
        std::memcpy(moved, value, std::min(size_t(value->allocSize), size));
        // Must follow the copy: giving a block back can overwrite its first bytes, which hold the
        // list links that the new block takes over.
        JSStack_FreeValue(context, value);
    } else {
        moved = static_cast<JSValue *>(JSPool_Resize(context->pool, value, value->allocSize, size));
        if (!moved)
            JSContext_Raise(context, JSERR_OUTOFMEMORY);
    }
    // The copy brought along the old block's size, so the new one is stored again.
    moved->allocSize = ULONG(size);
    // The neighbours still point to the old address. At either end of the stack the neighbour is
    // part of the list header, so top and bottom need no case of their own.
    moved->node.mln_Pred->mln_Succ = &moved->node;
    moved->node.mln_Succ->mln_Pred = &moved->node;
    return moved;
}

// Appends to `left`, a string value on the stack, in its block when there
// is room, else in a larger one.
void append_text(JSContext *context, JSValue *left, const char *chars, size_t count)
{
    size_t length = size_t(left->textLength) + count;
    if (length > 0xFFFFFFF0u - value_header - 1)
        JSContext_Raise(context, JSERR_OUTOFMEMORY);
    if (value_header + length + 1 > left->allocSize) {
        // Texts under 64 characters get no spare. A new length of 1000 gets 500 more; one of
        // 200000 would get 100000 but is held to 65536.
        size_t spare = length < 64 ? 0 : std::min(length / 2, spare_limit);
        size_t size = value_header + length + 1;
        // Near the size limit the spare is given up rather than the append refused. The block may
        // have moved, so `left` must be taken from the result.
        left = grow(context, left, size + spare <= 0xFFFFFFF0u ? size + spare : size);
    }
    std::memmove(left->text + left->textLength, chars, count);
    left->text[length] = 0;
    left->textLength = ULONG(length);
}

}  // namespace

// Joins the two top values into the lower one: "ab" below "cd" becomes "abcd", one value fewer.
// Both must already be strings; nothing is converted here.
void JSStack_JoinStrings(JSContext *context)
{
    JSValue *right = top(context);
    MinNode *below = right->node.mln_Succ;
    if (!below->mln_Succ)
        JSContext_Raise(context, JSERR_STACKEMPTY);
    auto *left = reinterpret_cast<JSValue *>(below);
    if (left->type != JSVALUE_STRING || right->type != JSVALUE_STRING)
        JSContext_Raise(context, JSERR_CONVERSION);
    // The right text is read from its own block, so it can be dropped only after the append.
    append_text(context, left, right->text, right->textLength);
    JSStack_Drop(context);
}

void JSStack_AppendText(JSContext *context, const char *chars, ULONG length)
{
    JSValue *left = top(context);
    if (left->type != JSVALUE_STRING)
        JSContext_Raise(context, JSERR_CONVERSION);
    append_text(context, left, chars, length);
}



// Hands a long text over without copying it: the caller gets the block, and `chars` points to the
// text. An empty string takes its place, so the depth stays the same. NULL means a value that is
// no string, a text under 131072 characters or a refusal by the pool; then `chars` and `length`
// are not set and the stack is unchanged.
void *JSStack_ReleaseText(JSContext *context, char **chars, ULONG *length)
{
    JSValue *value = top(context);
    if (value->type != JSVALUE_STRING || value->textLength < release_minimum)
        return nullptr;
    void *block = JSPool_Release(context->pool, value, value->allocSize);
    if (!block)
        return nullptr;
    *chars = value->text;
    *length = value->textLength;
    JSList_Remove(&value->node);
    context->depth--;
    JSStack_PushString(context, "", 0);  // a standard block: no allocation can fail here
    return block;
}

void JSStack_PushMarker(JSContext *context) { JSStack_Link(context, JSStack_TakeStandard(context, JSVALUE_MARKER)); }

void JSStack_PushFunction(JSContext *context, LONG position, JSObject *owner, JSObject *scope)
{
    JSValue *v = take(context, JSVALUE_FUNCTION);
    // Positions are indexes into one runtime's code, so the function carries that runtime's
    // serial; a position of 0 or less carries 0.
    ULONG serial = position > 0 && context->runtime ? context->runtime->serial : 0;
    v->function = JSFunctionValue{position, 0, serial, owner, scope};
    // In a function value this field holds a mark instead of a length.
    v->textLength = JSFUNCTION_HELD;
    link(context, v);
}

// Keeps the serial inside `value`, so a function of another runtime still names its own, unlike
// with JSStack_PushFunction.
void JSStack_PushFunctionValue(JSContext *context, const JSFunctionValue &value)
{
    JSValue *v = take(context, JSVALUE_FUNCTION);
    v->function = value;
    v->textLength = JSFUNCTION_HELD;
    link(context, v);
}

// Plain objects are tested first and skip the other questions. The undefined marker object becomes
// an undefined value and an object reference is replaced by its target, one step only; NULL is
// pushed as null.
void JSStack_PushObject(JSContext *context, JSObject *object)
{
    if (object && hooks && hooks->isPlain && hooks->isPlain(object)) {
        JSValue *v = take(context, JSVALUE_OBJECT);
        v->object = object;
        link(context, v);
        return;
    }
    if (object && hooks && hooks->isUndefined && hooks->isUndefined(object)) {
        JSStack_PushUndefined(context);
        return;
    }
    if (object && kind_of(object) == JSOBJECT_OBJREF && hooks->referenceTarget)
        object = hooks->referenceTarget(object);
    JSValue *v = take(context, JSVALUE_OBJECT);
    v->object = object;
    link(context, v);
}


// Leaves all fields unset, `allocSize` included, and does not look at the spare list.
JSValue *JSStack_NewBlock(JSContext *context)
{
    auto *value = static_cast<JSValue *>(JSPool_AllocUncleared(context->pool, sizeof(JSValue)));
    if (!value)
        JSContext_Raise(context, JSERR_OUTOFMEMORY);
    return value;
}

void JSStack_RaiseEmpty(JSContext *context) { JSContext_Raise(context, JSERR_STACKEMPTY); }

// The value must be off the list, or its links already copied elsewhere as in grow, because a
// spare block's first bytes are reused for the spare chain.
void JSStack_FreeValue(JSContext *context, JSValue *value)
{
    if (!value)
        return;
    if (value->allocSize == sizeof(JSValue)) {
        *reinterpret_cast<JSValue **>(value) = context->spareValues;
        context->spareValues = value;
        return;
    }
    JSPool_Free(context->pool, value, value->allocSize);
}


void JSStack_Swap(JSContext *context)
{
    JSValue *first = top(context);
    MinNode *second = first->node.mln_Succ;
    if (!second->mln_Succ)
        JSContext_Raise(context, JSERR_STACKEMPTY);
    // Move the top below the second: unlink it and link it after the second.
    JSList_Remove(&first->node);
    // `second->mln_Succ` is still needed until the last line changes it. With two values on the
    // stack it is the list's end node, which is linked the same way.
    first->node.mln_Succ = second->mln_Succ;
    first->node.mln_Pred = second;
    second->mln_Succ->mln_Pred = &first->node;
    second->mln_Succ = &first->node;
}

// Counts from the top, 0 being the top itself, and markers count too. It walks the list, so deep
// values cost more; `n` at or past the depth raises the stack error.
JSValue *JSStack_Peek(JSContext *context, ULONG n)
{
    MinNode *node = context->stack.mlh_Head;
    for (ULONG i = 0; node->mln_Succ && i < n; i++)
        node = node->mln_Succ;
    if (!node->mln_Succ)
        JSContext_Raise(context, JSERR_STACKEMPTY);
    return reinterpret_cast<JSValue *>(node);
}

ULONG JSStack_Depth(const JSContext *context) { return context->depth; }

double JSStack_PopNumber(JSContext *context)
{
    double number = number_of(context, top(context), true);
    JSStack_Drop(context);
    return number;
}

double JSStack_PeekNumber(JSContext *context, ULONG n) { return number_of(context, JSStack_Peek(context, n), false); }

// Cuts the fraction towards zero, so -2.7 gives -2. Values beyond the range stop at its ends:
// 3000000000 gives 2147483647.
LONG JSStack_PopInteger(JSContext *context)
{
    double number = JSStack_PopNumber(context);
    // NaN and large values must be caught before the cast, whose result is undefined for a number
    // that does not fit.
    if (std::isnan(number))
        return 0;
    if (number >= 2147483647.0)
        return 2147483647;
    if (number <= -2147483648.0)
        return LONG(-2147483647 - 1);
    return LONG(number);
}

LONG JSStack_PopBoolean(JSContext *context)
{
    LONG value = boolean_of(context, top(context));
    JSStack_Drop(context);
    return value;
}

LONG JSStack_PeekBoolean(JSContext *context, ULONG n) { return boolean_of(context, JSStack_Peek(context, n)); }

// `size` includes the closing zero: "hello" with size 4 stores "hel" and returns 3. With size 0
// the buffer is not touched, but the value is popped all the same.
ULONG JSStack_PopString(JSContext *context, char *buffer, ULONG size)
{
    std::string text = text_of(context, top(context));
    JSStack_Drop(context);
    if (size == 0)
        return 0;
    ULONG n = text.size() < size ? ULONG(text.size()) : size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return n;
}

std::string JSStack_PopText(JSContext *context)
{
    std::string text = text_of(context, top(context));
    JSStack_Drop(context);
    return text;
}

// For a string the pointer leads into the value's own block and holds only while that value stays
// on the stack and does not grow. Other values are written to buffers used in turn, cut to
// JSCONTEXT_PEEKSIZE - 1 characters, and overwritten once the turn comes round again.
const char *JSStack_PeekString(JSContext *context, ULONG n)
{
    JSValue *value = JSStack_Peek(context, n);
    if (value->type == JSVALUE_STRING)
        return value->text;
    std::string text = text_of(context, value);
    char *buffer = context->peekBuffers[context->peekNext];
    context->peekNext = (context->peekNext + 1) % JSCONTEXT_PEEKBUFFERS;
    size_t length = text.size() < JSCONTEXT_PEEKSIZE ? text.size() : JSCONTEXT_PEEKSIZE - 1;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = 0;
    return buffer;
}

ULONG JSStack_PeekType(JSContext *context, ULONG n, ULONG *textLength)
{
    JSValue *value = JSStack_Peek(context, n);
    // The length is that of the converted text, 9 for undefined, so an object's text method may
    // run; pass NULL to avoid this. A marker has no text form and would raise an error, hence the
    // 0.
    if (textLength)
        *textLength = value->type == JSVALUE_MARKER ? 0 : ULONG(text_of(context, value).size());
    return value->type;
}

void JSStack_PopObject(JSContext *context, JSObject **object)
{
    JSObject *result = object_of(context, top(context));
    JSStack_Drop(context);
    if (object)
        *object = result;
}

JSObject *JSStack_PeekObject(JSContext *context, ULONG n) { return object_of(context, JSStack_Peek(context, n)); }

// Accepts a function value or an object that the hook knows as a function; `functionObject` is set
// to the object only in the second case and to NULL in the first. Other values, null among them,
// raise the error and stay on the stack. Each out pointer may be NULL.
LONG JSStack_PopFunction(JSContext *context, JSObject **owner, JSObject **functionObject, JSObject **scope,
                         ULONG *runtime)
{
    JSValue *value = top(context);
    LONG position = 0;
    ULONG serial = 0;
    JSObject *o = nullptr, *f = nullptr, *s = nullptr;
    if (value->type == JSVALUE_FUNCTION) {
        position = value->function.position;
        serial = value->function.runtime;
        o = value->function.owner;
        s = value->function.scope;
    } else if (value->type == JSVALUE_OBJECT && value->object &&
               object_function(value->object, &position, &o, &s, &serial)) {
        f = value->object;
    } else {
        JSContext_Raise(context, JSERR_FUNCTIONEXPECTED);
    }
    // The fields were copied to locals above because the drop gives the block back.
    JSStack_Drop(context);
    if (owner)
        *owner = o;
    if (functionObject)
        *functionObject = f;
    if (scope)
        *scope = s;
    if (runtime)
        *runtime = serial;
    return position;
}

LONG JSStack_PeekFunction(JSContext *context, ULONG n, JSObject **owner, JSObject **scope, ULONG *runtime)
{
    JSValue *value = JSStack_Peek(context, n);
    LONG position = 0;
    ULONG serial = 0;
    JSObject *o = nullptr, *s = nullptr;
    if (value->type == JSVALUE_FUNCTION) {
        position = value->function.position;
        serial = value->function.runtime;
        o = value->function.owner;
        s = value->function.scope;
    } else if (value->type == JSVALUE_OBJECT && !value->object) {
        // Unlike JSStack_PopFunction, null is accepted here and reads as position 0 without owner
        // or scope; undefined still raises the error.
        position = 0;
    } else if (!(value->type == JSVALUE_OBJECT && object_function(value->object, &position, &o, &s, &serial))) {
        JSContext_Raise(context, JSERR_CONVERSION);
    }
    if (owner)
        *owner = o;
    if (scope)
        *scope = s;
    if (runtime)
        *runtime = serial;
    return position;
}

// With `keep`, a stack of f, marker, a, b, c from the bottom up becomes marker, c, b, a, f, and
// the result is 3. The first argument then lies just below the function, or on top without `keep`.
// No value is removed, so `depth` stays right.
ULONG JSStack_UnwindToMarker(JSContext *context, bool keep)
{
    MinNode *node = context->stack.mlh_Head;
    ULONG count = 0;
    while (node->mln_Succ && reinterpret_cast<JSValue *>(node)->type != JSVALUE_MARKER) {
        node = node->mln_Succ;
        count++;
    }
    // Both checks come before the first link is changed, so an error leaves the stack in its old
    // order.
    if (!node->mln_Succ)
        JSContext_Raise(context, JSERR_NOMARKER);
    auto *marker = reinterpret_cast<JSValue *>(node);
    if (keep && !marker->node.mln_Succ->mln_Succ)
        JSContext_Raise(context, JSERR_STACKEMPTY);
    // Every call comes here: the arguments are turned round in place. Below
    // them: the marker, then (keep) the function, which goes on top.
    MinNode *function = keep ? marker->node.mln_Succ : nullptr;
    MinNode *rest = keep ? function->mln_Succ : marker->node.mln_Succ;
    // The header's first field is treated as a node, so the top value can point back to it like to
    // a neighbour.
    MinNode *head = reinterpret_cast<MinNode *>(&context->stack.mlh_Head);
    // The arguments, top first, then the marker, become the new order
    // marker, last argument, ..., first argument from the bottom up.
    MinNode *below = rest;  // the node the next one goes on top of
    auto place = [&](MinNode *n) {
        n->mln_Succ = below;
        below->mln_Pred = n;
        below = n;
    };
    MinNode *argument = context->stack.mlh_Head;
    place(&marker->node);
    for (ULONG i = 0; i < count; i++) {
        // Must be read before place() redirects this node's successor.
        MinNode *next = argument->mln_Succ;
        place(argument);
        argument = next;
    }
    if (function)
        place(function);
    // Until here the header still leads to the old top; these two lines attach the finished chain.
    below->mln_Pred = head;
    context->stack.mlh_Head = below;
    return count;
}

// Tests the top `n` values without changing them. Number and Boolean wrappers pass at once, other
// objects only if their text method answers with a number; null, undefined, functions and markers
// fail.
bool JSStack_AreNumeric(JSContext *context, ULONG n)
{
    for (ULONG i = 0; i < n; i++) {
        JSValue *value = JSStack_Peek(context, i);
        switch (value->type) {
        case JSVALUE_NUMBER:
        case JSVALUE_BOOLEAN:
            break;
        case JSVALUE_STRING:
            if (!text_is_number(std::string(value->text, value->textLength)))
                return false;
            break;
        case JSVALUE_OBJECT: {
            if (!value->object)
                return false;
            JSObjectKind kind = kind_of(value->object);
            if (kind == JSOBJECT_NUMBER || kind == JSOBJECT_BOOLEAN)
                break;
            std::string text;
            if (!hooks || !hooks->toString || !hooks->toString(value->object, &text))
                return false;
            if (text.size() >= 256)
                text.resize(255);  // the method's answer fits the usual buffer
            if (!text_is_number(text))
                return false;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

// Bit i stands for the value i places from the top: null on top, a number, then undefined gives 1
// + 4 = 5. `count` must not exceed 32, the bits there are to shift into.
ULONG JSStack_NullFlags(JSContext *context, ULONG count)
{
    ULONG flags = 0;
    for (ULONG i = 0; i < count; i++) {
        JSValue *value = JSStack_Peek(context, i);
        if (value->type == JSVALUE_UNDEFINED || (value->type == JSVALUE_OBJECT && !value->object))
            flags |= 1u << i;
    }
    return flags;
}

// Wider than JSOBJECT_PLAIN: objects of other kinds pass too, and only String, Number and Boolean
// wrappers are refused. Null and bare function values fail, as they hold no object here.
bool JSStack_ArePlainObjects(JSContext *context, ULONG n)
{
    for (ULONG i = 0; i < n; i++) {
        JSValue *value = JSStack_Peek(context, i);
        if (value->type != JSVALUE_OBJECT || !value->object)
            return false;
        JSObjectKind kind = kind_of(value->object);
        if (kind == JSOBJECT_STRING || kind == JSOBJECT_NUMBER || kind == JSOBJECT_BOOLEAN)
            return false;
    }
    return true;
}
