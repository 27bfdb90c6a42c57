// The interpreter's operations on values off the shortcuts: mixed-type
// comparison and addition, bitwise operators and shifts, typeof, the global
// functions, initialisers, slots by computed name and the rarer pushes.

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "script/JSClasses.h"
#include "script/JSCompare.h"
#include "script/JSGlobal.h"
#include "script/JSInterp.h"
#include "script/JSResolve.h"
#include "script/JSRun.h"
#include "script/JSScope.h"
#include "script/JSStack.h"

namespace {

bool compared(UWORD o, int c)
{
    return o == JSOP_OP_LT ? c < 0 : o == JSOP_OP_GT ? c > 0 : o == JSOP_OP_LTEQ ? c <= 0
         : o == JSOP_OP_GTEQ ? c >= 0 : c == 0;
}

}  // namespace

// OP_LT to OP_EQ on anything but two numbers.
void JSInterp::compare_values(UWORD o)
{
    JSValue *right = JSStack_Peek(context, 0);
    JSValue *left = JSStack_Peek(context, 1);
    bool result;
    if (left->type == JSVALUE_STRING && right->type == JSVALUE_STRING) {
        result = compared(o, std::strcmp(left->text, right->text));
        JSStack_Drop(context);
        JSStack_Drop(context);
    } else {
        result = JSCompare_Pop(context, o);  // across types, by ECMA-262 11.8.5 and 11.9.3
    }
    JSStack_PushBoolean(context, result);
}

bool JSInterp::joins_as_text(JSValue *v)
{
    if (v->type == JSVALUE_STRING)
        return true;
    if (v->type != JSVALUE_OBJECT || !v->object)
        return false;
    double number;
    LONG boolean;
    if (JSNumber_Value(v->object, &number) || JSBoolean_Value(v->object, &boolean))
        return false;
    const char *name = JSObject_ClassName(v->object);
    return !(name && std::strcmp(name, "Date") == 0);
}

// OP_ADD on anything but two numbers.
void JSInterp::add_values()
{
    JSValue *right = JSStack_Peek(context, 0);
    JSValue *left = JSStack_Peek(context, 1);
    if (left->type == JSVALUE_STRING && right->type == JSVALUE_STRING) {
        JSStack_JoinStrings(context);
        return;
    }
    if (left->type == JSVALUE_STRING) {
        std::string r = JSStack_PopText(context);
        JSStack_AppendText(context, r.data(), ULONG(r.size()));
        return;
    }
    if (joins_as_text(left) || joins_as_text(right)) {
        std::string r = JSStack_PopText(context);
        std::string l = JSStack_PopText(context);
        l += r;
        JSStack_PushString(context, l.data(), ULONG(l.size()));
        return;
    }
    if (left->type == JSVALUE_FUNCTION || right->type == JSVALUE_FUNCTION)
        JSContext_Raise(context, JSERR_CONVERSION);
    double r = JSStack_PopNumber(context);
    double l = JSStack_PopNumber(context);
    JSStack_PushNumber(context, l + r);
}

// OP_BINAND, OP_BINOR, OP_BINEOR.
void JSInterp::bitwise(UWORD o)
{
    LONG r = JSStack_PopInteger(context);
    LONG l = JSStack_PopInteger(context);
    JSStack_PushNumber(context, o == JSOP_OP_BINAND ? (l & r) : o == JSOP_OP_BINOR ? (l | r) : (l ^ r));
}

void JSInterp::complement() { JSStack_PushNumber(context, ~JSStack_PopInteger(context)); }

// OP_GG, OP_LL, OP_GGG.
void JSInterp::shift(UWORD o)
{
    LONG count = JSStack_PopInteger(context) & 63;
    LONG l = JSStack_PopInteger(context);
    double result;
    if (o == JSOP_OP_GG)
        result = l >> (count >= 32 ? 31 : count);
    else if (o == JSOP_OP_LL)
        result = count >= 32 ? 0 : LONG(ULONG(l) << count);
    else
        result = count >= 32 ? 0 : LONG(ULONG(l) >> count);
    JSStack_PushNumber(context, result);
}

void JSInterp::typeof_top()
{
    JSValue *v = JSStack_Peek(context, 0);
    const char *text = "undefined";
    switch (v->type) {
    case JSVALUE_NUMBER: text = "number"; break;
    case JSVALUE_STRING: text = "string"; break;
    case JSVALUE_BOOLEAN: text = "boolean"; break;
    case JSVALUE_OBJECT:
        text = v->object && JS_IsInstance(v->object, JSFunction_GetClass()) ? "function" : "object";
        break;
    case JSVALUE_FUNCTION: text = "function"; break;
    default: break;
    }
    JSStack_Drop(context);
    JSStack_PushString(context, text, ULONG(std::strlen(text)));
}

// parseInt and parseFloat read at most 127 characters.
std::string JSInterp::short_text()
{
    std::string text = JSStack_PopText(context);
    if (text.size() > 127)
        text.resize(127);
    return text;
}

void JSInterp::parse_int()
{
    LONG radix = JSStack_PopInteger(context);
    std::string text = short_text();
    JSStack_PushNumber(context, JSGlobal_ParseInt(text, radix));
}

void JSInterp::parse_float()
{
    std::string text = short_text();
    double value;
    JSStack_PushNumber(context, JSValue_ScanNumber(text.data(), text.size(), &value)
                                    ? value : std::numeric_limits<double>::quiet_NaN());
}

void JSInterp::make_string()
{
    std::string text = JSStack_PopText(context);
    JSStack_PushString(context, text.data(), ULONG(text.size()));
}

void JSInterp::escape_top()
{
    std::string text = JSGlobal_Escape(JSStack_PopText(context));
    JSStack_PushString(context, text.data(), ULONG(text.size()));
}

void JSInterp::unescape_top()
{
    std::string text = JSGlobal_Unescape(JSStack_PopText(context));
    JSStack_PushString(context, text.data(), ULONG(text.size()));
}

// EX_DEBUG: at most 511 characters of the text.
void JSInterp::debug()
{
    std::string text = JSStack_PopText(context);
    if (text.size() > 511)
        text.resize(511);
    std::string line = "JSDEBUG: " + text + "\n";
    JSRun_WriteDebug(line.data(), line.size());
}

// PUSH_ARRAYOP the general way: the top's text names a property of the
// object below it.
void JSInterp::element_slot()
{
    JSValue *top = JSStack_Peek(context, 0);
    if (top->type == JSVALUE_NUMBER && top->number == std::trunc(top->number) && std::fabs(top->number) < 1e15 &&
        !(top->number == 0 && std::signbit(top->number))) {
        // Element indexes: the same digits as the number text, made quickly.
        char digits[24];
        auto [last, error] = std::to_chars(digits, digits + sizeof digits, int64_t(top->number));
        (void)error;
        JSStack_Drop(context);
        JSRun_TakeSlot(context, digits, ULONG(last - digits), true);
        return;
    }
    std::string name = JSStack_PopText(context);
    JSRun_TakeSlot(context, name.data(), ULONG(name.size()), true);
}

void JSInterp::enter_with()
{
    JSObject *object;
    JSStack_PopObject(context, &object);
    JSScope_Push(context, object, JSSCOPE_WITH);
}

// ASSIGNPROP: a property of the object being initialised.
void JSInterp::assign_initialiser()
{
    JSRun_Assign(context, JSASSIGN_INITIALISER);
    JSStack_Drop(context);
    JSRun_ReleaseSlot(context);
}

// ASSIGNARRAY: the next element of the array being initialised.
void JSInterp::assign_element()
{
    if (JSArray_AppendTop(context, context->withObject))
        return;  // held in its node, no wrapper
    JSObject *value;
    JSStack_PopObject(context, &value);
    MP_JsArrayAppend m{MM_JsArrayAppend, value};
    if (!JS_Do(context->withObject, reinterpret_cast<Msg>(&m)))
        JSContext_Raise(context, JSERR_OUTOFMEMORY);
}

// SETIFUNSET: `var name` declares undefined unless the level has the name.
void JSInterp::set_if_unset()
{
    if (context->referenceIndex < 0)
        JSContext_Raise(context, JSERR_MISMATCH);
    if (!JSRuntime_FindIn(JSRun_SlotVariables(context), context->level, true)) {
        JSStack_PushUndefined(context);
        JSRun_Assign(context, JSASSIGN_DECLARE);
        JSStack_Drop(context);
    }
    JSRun_ReleaseSlot(context);
}

// CREATEOBJECT, CREATEARRAY: the new object, also the with-object while its
// initialiser runs.
void JSInterp::create_object(UWORD o)
{
    JSObject *object = o == JSOP_CREATEOBJECT ? JS_NewObject(JSObject_GetClass(), nullptr) : JSArray_New();
    if (!object)
        JSContext_Raise(context, JSERR_OUTOFMEMORY);
    JSStack_PushObject(context, object);
    JSScope_Push(context, object, JSSCOPE_WITH);
}

void JSInterp::delete_reference()
{
    JSRun_Delete(context);
    JSRun_ReleaseSlot(context);
    JSStack_PushUndefined(context);
}

// FUNC_BEGIN_EXPR: the function value, and on past its body.
void JSInterp::function_expression(ULONG *ip)
{
    JSStack_PushFunction(context, LONG(*ip), context->document, context->window);
    *ip = next(function_end(*ip));
}

// SWITCH_DUP: a copy of the switch value.
void JSInterp::duplicate_top()
{
    JSValue *top = JSStack_Peek(context, 0);
    switch (top->type) {
    case JSVALUE_NUMBER: JSStack_PushNumber(context, top->number); break;
    case JSVALUE_STRING: JSStack_PushString(context, top->text, top->textLength); break;
    case JSVALUE_BOOLEAN: JSStack_PushBoolean(context, top->boolean); break;
    case JSVALUE_OBJECT: JSStack_PushObject(context, top->object); break;
    case JSVALUE_FUNCTION:
        JSStack_PushFunctionValue(context, top->function);
        break;
    case JSVALUE_UNDEFINED: JSStack_PushUndefined(context); break;
    default: JSContext_Raise(context, JSERR_CONVERSION);
    }
}

// PUSH_OBJECT and PUSH_FUNCPTR (call stubs): big-endian data.
void JSInterp::push_object(ULONG here)
{
    const UBYTE *d = reinterpret_cast<const UBYTE *>(data(here));
    uint64_t bits = 0;
    for (ULONG i = 0; i < data_length(here) && i < 8; i++)
        bits = (bits << 8) | d[i];
    JSStack_PushObject(context, reinterpret_cast<JSObject *>(uintptr_t(bits)));
}

void JSInterp::push_function(ULONG here)
{
    const UBYTE *d = reinterpret_cast<const UBYTE *>(data(here));
    LONG value = LONG((ULONG(d[0]) << 24) | (ULONG(d[1]) << 16) | (ULONG(d[2]) << 8) | d[3]);
    JSStack_PushFunction(context, value, context->document, context->window);
}

void JSInterp::create_regexp(ULONG here)
{
    const char *d = data(here);
    ULONG len = ULONG(strnlen(d, data_length(here)));
    if (len < 2)
        JSContext_Raise(context, JSERR_CONVERSION);
    JSStack_PushObject(context, JSRegExp_Create(context, d + 2, len - 2, d[0] == 'i', d[1] == 'g'));
}

// PUSH_VARNAME s, EVAL_LVALUE_CHECK, PUSH_REFOP (at `refop`), EVAL_LVALUE,
// with `object` the String that s holds: its length, or, when the method
// is called at once, the method with the String lent as its receiver (the
// call gives it back). Where the code goes on; 0 for the general path.
ULONG JSInterp::string_member(JSObject *object, ULONG refop)
{
    ULONG row = string_row(word(refop));
    if (!row || !object || OCLASS(static_cast<Object *>(object)) != JSString_GetClass())
        return 0;
    const char *chars;
    ULONG length;
    if (!JSString_Value(object, &chars, &length))
        return 0;
    ULONG after = next(refop) + 1;  // past the EVAL_LVALUE
    const JSPropDesc &member = JSString_Table[row - 1];
    if (member.type == JSVALUE_NUMBER) {
        JSStack_PushNumber(context, length);  // length, the table's one number
        return after;
    }
    auto *data = static_cast<JSObjectData *>(INST_DATA(JSObject_GetClass(), static_cast<Object *>(object)));
    if (after >= end || op(after) != JSOP_FUNC_BEGINPARMS || data->receiver == 0xFF)
        return 0;
    JSStack_PushFunction(context, -member.id, object, context->window);
    top_value()->textLength = JSFUNCTION_LENT;
    data->receiver++;
    return after;
}

// A variable's value added to the text on top (PUSH_VARNAME, EVAL_LVALUE,
// OP_ADD) when it holds a text: appended from the variable's own String,
// the text never pushed as a copy. False for the general path.
bool JSInterp::append_variable_text(JSObject *object)
{
    JSValue *left = top_value();
    if (!left || left->type != JSVALUE_STRING || !object || OCLASS(static_cast<Object *>(object)) != JSString_GetClass())
        return false;
    auto *data = static_cast<JSObjectData *>(INST_DATA(JSObject_GetClass(), static_cast<Object *>(object)));
    const char *chars;
    ULONG length;
    if (!data->implicit || !JSString_Value(object, &chars, &length))
        return false;
    JSStack_AppendText(context, chars, length);
    return true;
}

// EVAL_LVALUE (ip after it) of a property of a text on the stack: its
// length without a String made for it, or, for a method called at once, a
// String made for that call and given back after it. False for the general
// path.
bool JSInterp::string_property(ULONG ip)
{
    LONG index = context->referenceIndex;
    if (index < 0 || !context->slots[size_t(index)].property || context->slots[size_t(index)].base)
        return false;
    JSValue *text = top_value();
    const JSPropDesc *member = JSProps_Find(JSString_Table, JSRun_SlotName(context, index));
    if (!member)
        return false;
    if (member->type == JSVALUE_NUMBER) {
        ULONG length = text->textLength;
        JSStack_Drop(context);
        JSStack_PushNumber(context, length);
        JSRun_ReleaseSlot(context);
        return true;
    }
    if (ip >= end || op(ip) != JSOP_FUNC_BEGINPARMS)
        return false;
    JSObject *receiver = JSRuntime_TakeRecycled(JSString_GetClass());
    if (!receiver && !(receiver = JSString_New("", 0, true)))
        JSContext_Raise(context, JSERR_OUTOFMEMORY);
    // A long text goes over into the String as it lies; a short one is copied.
    char *chars;
    ULONG length;
    if (void *allocation = JSStack_ReleaseText(context, &chars, &length)) {
        JSString_Adopt(receiver, allocation, chars, length);
    } else if (!DoMethod(static_cast<Object *>(receiver), MM_JsSetValue, text->text, text->textLength)) {
        JSRuntime_ReleaseVariableObject(receiver);
        JSContext_Raise(context, JSERR_OUTOFMEMORY);
    }
    JSStack_Drop(context);
    JSStack_PushFunction(context, -member->id, receiver, context->window);
    top_value()->textLength = JSFUNCTION_TEMPORARY;
    JSRun_ReleaseSlot(context);
    return true;
}
