/*
 * Takes two values off the stack as Operand copies and compares them. Equality goes to equal,
 * which matches like kinds directly and reduces an object to a primitive only against another
 * kind. The other operators first reduce both sides with primitive, then order two texts by their
 * bytes and anything else as numbers.
 */
#include "script/JSCompare.h"

#include <cmath>
#include <string>

#include "script/JSClasses.h"
#include "script/JSObject.h"
#include "script/JSOpcode.h"
#include "script/JSStack.h"

namespace {

// A value as the comparisons see it: objects are kept for identity and
// turned into primitives only where a primitive is compared with them.
struct Operand {
    explicit Operand(ULONG kind) : type(kind) {}
    ULONG type;  // JSValueType; JSVALUE_OBJECT is a non-null object here
    double number = 0;
    std::string text;
    LONG boolean = 0;
    JSObject *object = nullptr;
    JSFunctionValue function{};
};

// Must stay different from the other type values an Operand can hold, since equal and number_of
// tell null apart by it.
constexpr ULONG NULL_TYPE = JSVALUE_UNDEFINED + 1;  // null, told from other objects

Operand operand_of(const JSValue *v)
{
    Operand o(v->type);
    switch (v->type) {
    case JSVALUE_NUMBER: o.number = v->number; break;
    case JSVALUE_STRING: o.text.assign(v->text, v->textLength); break;
    case JSVALUE_BOOLEAN: o.boolean = v->boolean; break;
    case JSVALUE_OBJECT:
        o.object = v->object;
        if (!o.object)
            o.type = NULL_TYPE;
        break;
    case JSVALUE_FUNCTION: o.function = v->function; break;
    default: break;
    }
    return o;
}

bool is_nullish(const Operand &o) { return o.type == JSVALUE_UNDEFINED || o.type == NULL_TYPE; }

// An object's primitive value: a wrapper's contents, a Date's time (as a
// number for < and the rest, as its text for ==), any other object's text.
Operand primitive(const Operand &o, bool forEquality)
{
    // A function has one fixed text whatever its code, so it equals the string "[Function]".
    if (o.type == JSVALUE_FUNCTION) {
        Operand t(JSVALUE_STRING);
        t.text = "[Function]";
        return t;
    }
    if (o.type != JSVALUE_OBJECT)
        return o;
    // Starts as a number; the branches below change the type when they fill in another field.
    Operand p(JSVALUE_NUMBER);
    const char *chars;
    ULONG length;
    if (JSNumber_Value(o.object, &p.number))
        return p;
    if (JSBoolean_Value(o.object, &p.boolean)) {
        p.type = JSVALUE_BOOLEAN;
        return p;
    }
    if (JSString_Value(o.object, &chars, &length)) {
        p.type = JSVALUE_STRING;
        p.text.assign(chars, length);
        return p;
    }
    // A Date that fails to give a number falls through to its text, as it does for equality.
    if (!forEquality && JS_IsInstance(o.object, JSDate_GetClass())) {
        MP_JsToNumber m{MM_JsToNumber, &p.number};
        if (JS_Do(o.object, reinterpret_cast<Msg>(&m)))
            return p;
    }
    p.type = JSVALUE_STRING;
    if (!JSObject_ToText(o.object, &p.text))
        p.text = JS_FormatObjectText(JSObject_ClassName(o.object));
    return p;
}

// Null counts as 0 and undefined as NaN, so null <= 0 holds while undefined <= 0 does not.
double number_of(const Operand &o)
{
    switch (o.type) {
    case JSVALUE_NUMBER: return o.number;
    case JSVALUE_STRING: return JSValue_TextToNumber(o.text.data(), o.text.size());
    case JSVALUE_BOOLEAN: return o.boolean ? 1 : 0;
    case NULL_TYPE: return 0;
    default: return std::nan("");
    }
}

// With NaN on either side each of the four comparisons is false.
bool ordered(UWORD opcode, double l, double r)
{
    switch (opcode) {
    case JSOP_OP_LT: return l < r;
    case JSOP_OP_GT: return l > r;
    case JSOP_OP_LTEQ: return l <= r;
    default: return l >= r;
    }
}

bool ordered(UWORD opcode, int c)
{
    switch (opcode) {
    case JSOP_OP_LT: return c < 0;
    case JSOP_OP_GT: return c > 0;
    case JSOP_OP_LTEQ: return c <= 0;
    default: return c >= 0;
    }
}

bool equal(const Operand &l, const Operand &r)
{
    // Tested before any conversion: null == 0 must be false although number_of gives 0 for null.
    if (is_nullish(l) || is_nullish(r))
        return is_nullish(l) && is_nullish(r);
    if (l.type == JSVALUE_OBJECT && r.type == JSVALUE_OBJECT)
        return l.object == r.object;
    if (l.type == JSVALUE_FUNCTION && r.type == JSVALUE_FUNCTION)
        return l.function.position == r.function.position;
    // The recursion ends because primitive returns a number, boolean or string, so each side is
    // reduced at most once. A Boolean object holding false against 0 becomes boolean 0, then
    // number 0, and is equal.
    if (l.type == JSVALUE_OBJECT || l.type == JSVALUE_FUNCTION)
        return equal(primitive(l, true), r);
    if (r.type == JSVALUE_OBJECT || r.type == JSVALUE_FUNCTION)
        return equal(l, primitive(r, true));
    if (l.type == JSVALUE_STRING && r.type == JSVALUE_STRING)
        return l.text == r.text;
    if (l.type == JSVALUE_BOOLEAN && r.type == JSVALUE_BOOLEAN)
        return l.boolean == r.boolean;
    return number_of(l) == number_of(r);  // a number, string or boolean against another kind
}

}  // namespace

bool JSCompare_Pop(JSContext *context, UWORD opcode)
{
    Operand r = operand_of(JSStack_Peek(context, 0));
    Operand l = operand_of(JSStack_Peek(context, 1));
    // The operands already hold their own copies of the texts, so the values can go before the
    // comparison.
    JSStack_Drop(context);
    JSStack_Drop(context);
    // Equality must branch off before the reduction, which loses identity: two separate Number
    // objects holding 5 are not ==, yet both <= and >= hold between them.
    if (opcode == JSOP_OP_EQ)
        return equal(l, r);
    Operand pl = primitive(l, false), pr = primitive(r, false);
    // Two texts "10" and "9" give "10" < "9", because '1' sorts before '9'; if either side is a
    // number, 10 < 9 is false.
    if (pl.type == JSVALUE_STRING && pr.type == JSVALUE_STRING)
        return ordered(opcode, pl.text.compare(pr.text));  // bytes as unsigned, as Latin-1 orders
    return ordered(opcode, number_of(pl), number_of(pr));
}
