#pragma once
// The interpreter's shortcuts, in line: runs of instructions done in one
// step when the answer is sure without a reference slot (script/README.md,
// "Shortcut"), and the common operations on numbers in place. Included only
// where the loop is; the optimiser's choices here are fragile (check changes
// with callgrind).

#include <charconv>
#include <cmath>

#include "platform/base/BigEndian.h"
#include "script/JSClasses.h"
#include "script/JSInterpFlow.h"

// A number constant whose operator follows at *at, with a number on
// top: the operator works on the top with the constant, which is never
// pushed (`n - 1`, `i < 10`); a comparison followed by if or while
// branches at once. *at moves past what was done; false (nothing done)
// for the usual push.
[[gnu::always_inline]] inline bool JSInterp::quick_constant(double r, ULONG *at)
{
    if (*at >= end || !takes_constant(op(*at)))
        return false;  // the usual answer, known before any call
    return quick_operator(r, at);
}

inline bool JSInterp::takes_constant(UWORD o)
{
    switch (o) {
    case JSOP_OP_ADD: case JSOP_OP_SUB: case JSOP_OP_MUL: case JSOP_OP_DIV: case JSOP_OP_MOD:
    case JSOP_OP_LT: case JSOP_OP_GT: case JSOP_OP_LTEQ: case JSOP_OP_GTEQ: case JSOP_OP_EQ:
    case JSOP_OP_STREQ:
        return true;
    default:
        return false;
    }
}

// quick_constant past its first check.
[[gnu::noinline]] inline bool JSInterp::quick_operator(double r, ULONG *at)
{
    JSValue *top = top_value();
    if (!top || top->type != JSVALUE_NUMBER)
        return false;
    double l = top->number;
    bool result;
    switch (op(*at)) {
    case JSOP_OP_ADD: top->number = l + r; break;
    case JSOP_OP_SUB: top->number = l - r; break;
    case JSOP_OP_MUL: top->number = l * r; break;
    case JSOP_OP_DIV: top->number = l / r; break;
    case JSOP_OP_MOD: top->number = std::fmod(l, r); break;
    case JSOP_OP_LT: result = l < r; goto compared;
    case JSOP_OP_GT: result = l > r; goto compared;
    case JSOP_OP_LTEQ: result = l <= r; goto compared;
    case JSOP_OP_GTEQ: result = l >= r; goto compared;
    case JSOP_OP_EQ: case JSOP_OP_STREQ: result = l == r; goto compared;
    default: return false;
    }
    *at += 1;  // operators have no data
    return true;
compared:
    *at += 1;
    if (*at < end && (op(*at) == JSOP_EX_IF || op(*at) == JSOP_EX_WHILE)) {
        JSStack_Drop(context);
        *at = branch(op(*at), *at + 1, result);
        return true;
    }
    if (*at < end && op(*at) == JSOP_FOR_COND) {
        JSStack_Drop(context);
        *at = for_condition(*at + 1, result);
        return true;
    }
    top->type = JSVALUE_BOOLEAN;
    top->boolean = result;
    return true;
}


// The value below the top when it and the top are both numbers (the
// usual operands, worked on in place); NULL otherwise.
inline JSValue *JSInterp::numbers_on_top() const
{
    MinNode *node = context->stack.mlh_Head;
    if (!node->mln_Succ || reinterpret_cast<JSValue *>(node)->type != JSVALUE_NUMBER)
        return nullptr;
    node = node->mln_Succ;
    if (!node->mln_Succ || reinterpret_cast<JSValue *>(node)->type != JSVALUE_NUMBER)
        return nullptr;
    return reinterpret_cast<JSValue *>(node);
}


// The variable a plain name read at `here` finds, when no slot is
// needed to know it: no with-object (it would be asked first), not
// `this`, and the name's list already cached for this position. NULL
// sends the read the general way, which also fills the cache.
[[gnu::always_inline]] inline JSVariable *JSInterp::quick_variable(ULONG here)
{
    if (context->withObject)
        return nullptr;
    std::vector<JSVariable> *list = runtime->nameCache[here];
    if (!list)
        return nullptr;
    if (data_length(here) == 4 && std::memcmp(data(here), "this", 4) == 0)
        return nullptr;
    // The newest variable of the current level, asked here in line.
    if (!list->empty() && list->back().level == context->level)
        return &list->back();
    // The only variable of the name is a global one (a function's own
    // name read for a call, usually): it is the answer at every level.
    if (list->size() == 1 && list->front().level == 0)
        return &list->front();
    return JSRuntime_FindIn(list, context->level, false);
}

// PUSH_VARNAME at `here` and the EVAL_LVALUE (or _CHECK) at ip: pushes
// the variable's value, or, for a number followed by an operator on a
// number below, works that operator at once. The instructions taken
// after the name (1 or 2); 0 when the general path must do it (an
// undefined value under _CHECK too: its error names the slot).
[[gnu::always_inline]] inline ULONG JSInterp::quick_read(ULONG here, ULONG ip)
{
    UWORD o = op(ip);
    if (o != JSOP_EVAL_LVALUE && o != JSOP_EVAL_LVALUE_CHECK)
        return 0;
    JSVariable *variable = quick_variable(here);
    if (!variable)
        return 0;
    if (const double *number = variable->number) {
        ULONG at = ip + 1;
        if (quick_constant(*number, &at))
            return at - ip;
        if (ULONG taken = quick_indexed(*number, at))
            return 1 + taken;
        JSStack_PushNumber(context, *number);
        return 1;
    }
    // A number element of an Array variable by a number variable: the
    // number at once, without the Array pushed and dropped.
    double element;
    ULONG after = word(here) & WORD_ELEMENT ? element_number(variable, here, &element) : 0;
    if (after) {
        JSStack_PushNumber(context, element);
        return after - ip;
    }
    // A String member of a String variable: read from the variable's own
    // wrapper, the text never copied.
    if ((word(here) & WORD_MEMBER) && (after = string_member(variable->object, ip + 1)))
        return after - ip;
    // A String variable added to a text: its characters appended at once.
    if ((word(here) & WORD_APPEND) && append_variable_text(variable->object))
        return 2;
    JSRun_PushRead(context, variable->object);
    if (o == JSOP_EVAL_LVALUE_CHECK && JSStack_Peek(context, 0)->type == JSVALUE_UNDEFINED) {
        JSStack_Drop(context);
        return 0;
    }
    // A function read for a call: the arguments' marker follows at once.
    if (ip + 1 < end && op(ip + 1) == JSOP_FUNC_BEGINPARMS) {
        JSStack_Link(context, JSStack_TakeStandard(context, JSVALUE_MARKER));  // the marker push, in line
        return 2;
    }
    return 1;
}

// PUSH_VARNAME at `here` (ip after it) whose name's list is not cached yet,
// a String member read after it: the list cached now, so the member is
// read from the variable's own String at once (the general way would copy
// the text onto the stack first). What quick_read answers.
[[gnu::noinline]] inline ULONG JSInterp::first_member_read(ULONG here, ULONG ip)
{
    if (runtime->nameCache[here] || ip >= end)
        return 0;
    JSSlotName name;  // as a slot holds it
    name.assign(data(here), data_length(here));
    std::vector<JSVariable> *list = JSRuntime_VariableList(runtime, name.c_str());
    if (!list)
        return 0;
    runtime->nameCache[here] = list;
    return quick_read(here, ip);
}

// PUSH_VARNAME at `here` and FUNC_ASSIGNPARM: a parameter of the call
// that has just begun, declared without a slot when the name's list is
// known and the level has no variable of that name yet. False for the
// general path (which also takes the slot-count error).
inline bool JSInterp::quick_parameter(ULONG here)
{
    if (context->referenceIndex - context->slotBase >= JSCONTEXT_SLOTS - 1)
        return false;
    std::vector<JSVariable> *list = runtime->nameCache[here];
    if (!list)
        return false;
    // The usual lists answer from their newest variable: none, or one
    // of a caller (the level has none of the name then).
    if (!list->empty()) {
        LONG newest = list->back().level;
        bool caller = newest > 0 && newest < context->level;
        if (!caller && JSRuntime_FindIn(list, context->level, true))
            return false;
    }
    if (JSStack_Peek(context, 0)->type == JSVALUE_MARKER)
        JSStack_PushUndefined(context);
    JSRun_DeclareIn(context, list, data(here), data_length(here));
    JSStack_Drop(context);
    return true;
}

// After a parameter declared by quick_parameter, at `p`: the call's
// further parameters the same way, and the clean-up when only the
// marker is left. Where the code goes on.
inline ULONG JSInterp::quick_parameters(ULONG p)
{
    while (p < end && op(p) == JSOP_PUSH_VARNAME) {
        ULONG after = next(p);
        if (after >= end || op(after) != JSOP_FUNC_ASSIGNPARM || !quick_parameter(p))
            return p;
        p = after + 1;
    }
    if (p < end && op(p) == JSOP_FUNC_PARMCLEANUP && top_value() && top_value()->type == JSVALUE_MARKER) {
        JSStack_Drop(context);
        p++;
    }
    return p;
}

// `name++;` and `name--;` as statements: the eight instructions the
// compiler makes for them, done on a number variable in place. The new
// position, or 0 for the general path.
inline ULONG JSInterp::quick_step(ULONG here, ULONG ip)
{
    if (!(word(here) & WORD_STEP) || ip + 7 > end)
        return 0;
    UWORD step = op(ip + 3);
    JSVariable *variable = quick_variable(here);
    double *number = variable ? variable->number : nullptr;
    if (!number)
        return 0;
    *number += step == JSOP_OP_ADDONE ? 1 : -1;
    return ip + 7;
}

// `name op= value;` (PUSH_VARNAME at `here`, EVAL_LVALUE_AND_KEEP at ip)
// for + - * / % with a plain number value (see plain_number) on a number
// variable: worked in place, without a slot. Where the code goes on, or 0
// for the general path.
[[gnu::noinline]] inline ULONG JSInterp::quick_compound(ULONG here, ULONG ip)
{
    JSVariable *variable = quick_variable(here);
    double *number = variable ? variable->number : nullptr;
    double value;
    ULONG at = number ? plain_number(ip + 1, &value) : 0;
    if (!at || at + 2 >= end || op(at + 1) != JSOP_ASSIGN || op(at + 2) != JSOP_OP_POPVAL)
        return 0;
    switch (op(at)) {
    case JSOP_OP_ADD: *number += value; break;
    case JSOP_OP_SUB: *number -= value; break;
    case JSOP_OP_MUL: *number *= value; break;
    case JSOP_OP_DIV: *number /= value; break;
    case JSOP_OP_MOD: *number = std::fmod(*number, value); break;
    default: return 0;
    }
    return at + 3;
}

// PUSH_ARRAYOP followed by EVAL_LVALUE on an Array and a whole number:
// the element straight from the element table, as the general read
// would find it first. False for the general path.
inline bool JSInterp::quick_element()
{
    JSValue *index = top_value();
    if (!index || index->type != JSVALUE_NUMBER)
        return false;
    MinNode *below = index->node.mln_Succ;
    if (!below->mln_Succ)
        return false;
    double *number;
    JSPropertyNode *node = element_of(reinterpret_cast<JSValue *>(below), index->number, &number);
    if (number) {
        double value = *number;
        JSStack_Drop(context);
        JSStack_Drop(context);
        push_slot(value);
        return true;
    }
    if (!node)
        return false;
    JSObject *value = node->value;
    JSStack_Drop(context);
    JSStack_Drop(context);
    push_element(value);
    return true;
}

// An element's value as a read gives it; a number element (the usual
// one) without the class tests of the general read.
inline void JSInterp::push_element(JSObject *value)
{
    if (const double *number = JSNumber_ImplicitSlot(value))
        JSStack_PushNumber(context, *number);
    else
        JSRun_PushRead(context, value);
}

// A compact element's slot as a read gives it.
inline void JSInterp::push_slot(double slot)
{
    if (JS_SlotIsNumber(slot)) [[likely]]
        JSStack_PushNumber(context, slot);
    else if (JS_SlotIsObject(slot))
        push_element(JS_SlotObject(slot));
    else
        JSStack_PushBoolean(context, JS_SlotBoolean(slot));
}

// The element node of an Array value at a whole-number index, or NULL
// with *number its compact slot (JS_SlotIsNumber tells whether it is a
// number), or NULL with *number NULL (not an Array, not such an index, no
// such element: the general path).
inline JSPropertyNode *JSInterp::element_of(const JSValue *base, double index, double **number)
{
    *number = nullptr;
    if (base->type != JSVALUE_OBJECT)
        return nullptr;
    JSPropertyList *list;
    return element_in(base->object, index, &list, number);
}

// The same for an object (NULL allowed); *list receives its element list.
inline JSPropertyNode *JSInterp::element_in(JSObject *object, double index, JSPropertyList **list, double **number)
{
    *number = nullptr;
    if (!(index >= 0 && index < 1e8) || double(ULONG(index)) != index)  // whole, without a library call
        return nullptr;
    if (!object || OCLASS(static_cast<Object *>(object)) != JSArray_GetClass())
        return nullptr;
    auto *data = static_cast<JSObjectData *>(INST_DATA(JSObject_GetClass(), static_cast<Object *>(object)));
    *list = data->properties;
    if ((*number = JS_CompactElement(data->properties, ULONG(index))))
        return nullptr;
    JSPropertyNode *node = JS_FindElement(data->properties, ULONG(index));
    return node && !node->held ? node : nullptr;  // a value held in the node: the general path
}

// ASSIGN (or, `declare`, ASSIGNLOCAL) of a number to a variable slot
// whose name's list is known: stored in the number variable the general
// assignment would choose, or declared as one; the slot is let go and
// the value stays. False, with nothing done, for the general path.
inline bool JSInterp::quick_store(bool declare)
{
    LONG index = context->referenceIndex;
    if (index < 0)
        return false;
    JSReferenceSlot &slot = context->slots[size_t(index)];
    JSValue *value = top_value();
    if (slot.property || !slot.position || !value || value->type != JSVALUE_NUMBER)
        return false;
    std::vector<JSVariable> *list = runtime->nameCache[slot.position];
    if (!list || !store_number(list, declare, value->number))
        return false;
    slot.base = nullptr;
    context->referenceIndex = index - 1;
    return true;
}

// `name = value;` and `var name = value;` (PUSH_VARNAME at `here`) with
// a plain number value (see plain_number): stored in the number variable
// the general assignment would choose, or declared as one, without a
// slot. Where the code goes on, or 0 for the general path.
[[gnu::noinline]] inline ULONG JSInterp::quick_assign(ULONG here, ULONG ip)
{
    std::vector<JSVariable> *list = runtime->nameCache[here];
    if (!list || (data_length(here) == 4 && std::memcmp(data(here), "this", 4) == 0))
        return 0;
    double value;
    ULONG after = plain_number(ip, &value);
    if (!after || after + 1 >= end || op(after + 1) != JSOP_OP_POPVAL)
        return 0;
    UWORD o = op(after);
    if (o != JSOP_ASSIGN && o != JSOP_ASSIGNLOCAL)
        return 0;
    return store_number(list, o == JSOP_ASSIGNLOCAL, value) ? after + 2 : 0;
}

// A number into the variable of the list an assignment (or, `declare`, a
// declaration) would choose when it is a number variable, or, declaring
// at a level without one, into a new number variable. False, nothing
// done, for the general path.
[[gnu::always_inline]] inline bool JSInterp::store_number(std::vector<JSVariable> *list, bool declare, double value)
{
    if (JSVariable *variable = JSRuntime_FindIn(list, context->level, declare)) {
        if (!variable->number)
            return false;
        *variable->number = value;
        return true;
    }
    if (!declare)
        return false;
    JSRun_DeclareNumber(context, list, value);
    return true;
}

// The number a plain value read at p gives without side effects: a number
// constant (PUSH_INT, PUSH_REAL), a number variable (PUSH_VARNAME,
// EVAL_LVALUE), or a number element of
// an Array variable by a number variable (PUSH_VARNAME,
// EVAL_LVALUE_CHECK, PUSH_VARNAME, EVAL_LVALUE, PUSH_ARRAYOP,
// EVAL_LVALUE). The position after it, or 0 when it is anything else.
inline ULONG JSInterp::plain_number(ULONG p, double *value)
{
    if (p + 1 >= end)
        return 0;
    if (op(p) == JSOP_PUSH_INT) {
        *value = LONG(BE_Read32(data(p)));
        return next(p);
    }
    if (op(p) == JSOP_PUSH_REAL) {
        uint64_t bits = BE_Read64(data(p));
        std::memcpy(value, &bits, 8);
        return next(p);
    }
    if (op(p) != JSOP_PUSH_VARNAME)
        return 0;
    ULONG q = next(p);
    if (q + 1 >= end)
        return 0;
    JSVariable *variable = quick_variable(p);
    if (!variable)
        return 0;
    if (op(q) == JSOP_EVAL_LVALUE && variable->number) {
        *value = *variable->number;
        return q + 1;
    }
    return element_number(variable, p, value);
}

// The rest of plain_number for an element: `variable` read at `name`,
// the element read after it (found when the code was decoded).
inline ULONG JSInterp::element_number(JSVariable *variable, ULONG name, double *value)
{
    if (!(word(name) & WORD_ELEMENT) || !variable->object)
        return 0;
    ULONG r = next(name) + 1, s = next(r);
    if (s + 2 >= end)
        return 0;
    JSVariable *indexVariable = quick_variable(r);
    if (!indexVariable || !indexVariable->number)
        return 0;
    JSObject *array = variable->object;
    if (OCLASS(static_cast<Object *>(array)) == JSObjRef_GetClass())
        array = JSObjRef_TargetOf(array);
    JSPropertyList *list;
    double *number;
    JSPropertyNode *node = element_in(array, *indexVariable->number, &list, &number);
    if (node)
        number = JSNumber_ImplicitSlot(node->value);
    if (!number || !JS_SlotIsNumber(*number))
        return 0;
    *value = *number;
    return s + 3;
}

// PUSH_ARRAYOP (ip after it) on an Array and the number of an element
// holding a number, with a plain number value and ASSIGN after it: the
// value goes into the element's wrapper and the element moves to the
// end of the list, as the general write does, without a slot. The value
// stays on top (dropped with a POPVAL after it). Where the code goes
// on, or 0 for the general path.
inline ULONG JSInterp::quick_element_write(ULONG ip)
{
    JSValue *index = top_value();
    if (!index || index->type != JSVALUE_NUMBER)
        return 0;
    auto *base = reinterpret_cast<JSValue *>(index->node.mln_Succ);
    if (!base->node.mln_Succ || base->type != JSVALUE_OBJECT)
        return 0;
    JSPropertyList *list;
    double *slot;
    JSPropertyNode *node = element_in(base->object, index->number, &list, &slot);
    if (node)
        slot = JSNumber_ImplicitSlot(node->value);
    if (!slot)
        return 0;
    double value;
    ULONG after = plain_number(ip, &value);
    if (!after || after >= end || op(after) != JSOP_ASSIGN)
        return 0;
    if (!node) {
        *slot = JS_SlotOfNumber(value);  // over whatever the slot held: it owns nothing
        JS_TouchElement(list, ULONG(index->number));
    } else {
        *slot = value;
        if (node->node.mln_Succ->mln_Succ) {
            JSList_Remove(&node->node);
            JSList_AddTail(&list->list, &node->node);
        }
    }
    JSStack_Drop(context);
    JSStack_Drop(context);
    after++;
    if (after < end && op(after) == JSOP_OP_POPVAL)
        return after + 1;
    JSStack_PushNumber(context, value);
    return after;
}

// A number variable read at `at` - 1 with PUSH_ARRAYOP and EVAL_LVALUE
// after it, on an Array: the element read without pushing the index.
// The instructions taken after the variable's evaluation (2), or 0.
[[gnu::always_inline]] inline ULONG JSInterp::quick_indexed(double index, ULONG at)
{
    if (at + 1 >= end || op(at) != JSOP_PUSH_ARRAYOP || op(at + 1) != JSOP_EVAL_LVALUE)
        return 0;
    JSValue *base = top_value();
    double *number = nullptr;
    JSPropertyNode *node = base ? element_of(base, index, &number) : nullptr;
    if (number) {
        double value = *number;
        JSStack_Drop(context);
        push_slot(value);
        return 2;
    }
    if (!node)
        return 0;
    JSObject *value = node->value;
    JSStack_Drop(context);
    push_element(value);
    return 2;
}


// FUNC_CALL of a script function given an argument for each of its
// parameters: the parameters are declared from the arguments in order,
// without turning them round or a slot (a number where it lies, anything
// else brought on top first), and the body starts after the parameter
// clean-up. False, with nothing done, for the general path.
inline bool JSInterp::quick_call(ULONG *ip)
{
    if (runtime->usesArguments)
        return false;
    MinNode *node = context->stack.mlh_Head;
    ULONG argc = 0;
    while (node->mln_Succ && reinterpret_cast<JSValue *>(node)->type != JSVALUE_MARKER) {
        node = node->mln_Succ;
        argc++;
    }
    if (!node->mln_Succ || reinterpret_cast<JSValue *>(node)->type != JSVALUE_MARKER || argc > 8)
        return false;
    MinNode *marker = node;
    auto *function = reinterpret_cast<JSValue *>(marker->mln_Succ);
    if (!function->node.mln_Succ)
        return false;
    LONG position;
    JSObject *owner, *scope;
    ULONG serial;
    JSObject *methodThis = nullptr;  // o of o.f(), the call's `this`
    if (function->type == JSVALUE_FUNCTION) {
        position = function->function.position;
        scope = function->function.scope;
        serial = function->function.runtime;
        if (function->function.method)
            methodThis = function->function.owner;
    }
    else if (function->type != JSVALUE_OBJECT || !function->object ||
             !JSFunction_Value(function->object, &position, &owner, &scope, &serial))
        return false;
    if (position <= 0 || ULONG(position) >= end)
        return false;
    // Another window's function, or one of a page no longer shown.
    if ((scope && scope != context->window) || (serial && serial != runtime->serial))
        return false;
    // The body's line record, then the parameters: as many names as
    // arguments, each list known.
    std::vector<JSVariable> *lists[8];
    ULONG names[8];
    ULONG p = ULONG(position);
    ULONG lineRecord = op(p) == JSOP_LINENO ? p : 0;
    if (lineRecord)
        p = next(p);
    for (ULONG k = 0; k < argc; k++) {
        if (p >= end || op(p) != JSOP_PUSH_VARNAME)
            return false;
        names[k] = p;
        ULONG after = next(p);
        if (after >= end || op(after) != JSOP_FUNC_ASSIGNPARM || !(lists[k] = runtime->nameCache[p]))
            return false;
        for (ULONG e = 0; e < k; e++)
            if (lists[e] == lists[k])
                return false;  // a name given twice: the general path
        p = after + 1;
    }
    if (p >= end || op(p) != JSOP_FUNC_PARMCLEANUP)
        return false;
    LONG level = (context->level == 0 ? context->levelBase : context->level) + 1;
    if (level - 1 - context->levelBase >= JSRUN_MAXLEVEL)
        return false;  // the general path raises the error
    for (ULONG k = 0; k < argc; k++) {
        const std::vector<JSVariable> *list = lists[k];
        if (!list->empty() && list->back().level >= level)
            return false;
    }
    ULONG depth = context->depth - argc - 2;
    ULONG start = p + 1;
    enter_call(ip, position, false, depth);
    if (methodThis) [[unlikely]]
        enter_method(methodThis);
    *ip = start;
    if (lineRecord) {
        context->linePosition = lineRecord;
        context->line = LONG(JSInterp_BE16(*reinterpret_cast<const UWORD *>(data(lineRecord))));
    }
    // The first argument left lies just above the marker.
    for (ULONG k = 0; k < argc; k++) {
        MinNode *argument = marker->mln_Pred;
        if (argument != context->stack.mlh_Head) {
            JSList_Remove(argument);
            JSList_AddHead(&context->stack, argument);
        }
        auto *value = reinterpret_cast<JSValue *>(argument);
        if (value->type == JSVALUE_NUMBER)
            JSRun_DeclareNumber(context, lists[k], value->number);
        else
            JSRun_DeclareIn(context, lists[k], data(names[k]), data_length(names[k]));
        JSStack_Drop(context);
    }
    JSStack_Drop(context);  // the marker
    JSStack_Drop(context);  // the function
    return true;
}


// PUSH_VARNAME at `here` (native word `w`), ip after it: where the code goes
// on after the shortcut that applies, 0 when none does (the name's slot).
[[gnu::always_inline]] inline ULONG JSInterp::quick_name(ULONG here, ULONG ip, uint64_t w)
{
    if (ULONG taken = ip < end ? quick_read(here, ip) : 0)
        return ip + taken;  // the evaluation and the operators have no data
    if (ip < end && op(ip) == JSOP_FUNC_ASSIGNPARM && quick_parameter(here))
        return quick_parameters(ip + 1);
    if (ULONG after = quick_step(here, ip))
        return after;
    if (w & WORD_COMPOUND)
        return quick_compound(here, ip);
    return w & WORD_ASSIGN ? quick_assign(here, ip) : 0;
}

// PUSH_VARNAME or PUSH_REFOP the general way: a slot naming the code's name
// (one call site, so the slot's making stays in line).
inline void JSInterp::name_slot(ULONG here, UWORD o)
{
    JSRun_TakeCodeSlot(context, here, o == JSOP_PUSH_REFOP);
    if (o == JSOP_PUSH_VARNAME)
        JSRun_SetSlotPosition(context, here);
}

// PUSH_ARRAYOP, ip after it: an element read or write in one step when it
// can be, else the element's slot. Where the code goes on.
[[gnu::always_inline]] inline ULONG JSInterp::array_operator(ULONG ip)
{
    if (ip < end && op(ip) == JSOP_EVAL_LVALUE) {
        if (quick_element())
            return ip + 1;
    } else if (ULONG after = quick_element_write(ip)) {
        return after;
    }
    element_slot();
    return ip;
}

// OP_SUB, OP_MUL, OP_DIV, OP_MOD: two numbers worked on in place.
inline void JSInterp::arithmetic(UWORD o)
{
    double r, l;
    JSValue *left = numbers_on_top();
    if (left) {
        r = top_value()->number;
        l = left->number;
        JSStack_Drop(context);
    } else {
        r = JSStack_PopNumber(context);
        l = JSStack_PopNumber(context);
    }
    double result = o == JSOP_OP_SUB ? l - r : o == JSOP_OP_MUL ? l * r : o == JSOP_OP_DIV ? l / r
                  : std::fmod(l, r);
    if (left)
        left->number = result;
    else
        JSStack_PushNumber(context, result);
}

// OP_ADDONE, OP_SUBONE, OP_NEGATE on the top.
inline void JSInterp::step_top(UWORD o)
{
    JSValue *top = top_value();
    if (top && top->type == JSVALUE_NUMBER) {
        top->number = o == JSOP_OP_ADDONE ? top->number + 1 : o == JSOP_OP_SUBONE ? top->number - 1 : -top->number;
        return;
    }
    double value = JSStack_PopNumber(context);
    JSStack_PushNumber(context, o == JSOP_OP_ADDONE ? value + 1 : o == JSOP_OP_SUBONE ? value - 1 : -value);
}

// OP_LT to OP_EQ: two numbers in place, anything else by compare_values.
inline void JSInterp::compare(UWORD o)
{
    if (JSValue *lower = numbers_on_top()) {
        double r = top_value()->number, l = lower->number;
        bool result = o == JSOP_OP_LT ? l < r : o == JSOP_OP_GT ? l > r : o == JSOP_OP_LTEQ ? l <= r
                    : o == JSOP_OP_GTEQ ? l >= r : l == r;
        JSStack_Drop(context);
        lower->type = JSVALUE_BOOLEAN;
        lower->boolean = result;
        return;
    }
    compare_values(o);
}

// OP_ADD: two numbers in place, anything else by add_values.
inline void JSInterp::add()
{
    if (JSValue *left = numbers_on_top()) {
        double sum = left->number + top_value()->number;
        JSStack_Drop(context);
        left->number = sum;
        return;
    }
    add_values();
}

// PUSH_INT and PUSH_REAL at `here` (ip after them): the constant, or the
// operator after it worked at once. Where the code goes on.
inline ULONG JSInterp::push_integer(ULONG here, ULONG ip)
{
    LONG value = LONG(BE_Read32(data(here)));
    if (!quick_constant(value, &ip))
        JSStack_PushNumber(context, value);
    return ip;
}

inline ULONG JSInterp::push_real(ULONG here, ULONG ip)
{
    uint64_t bits = BE_Read64(data(here));  // one swapped load
    double value;
    std::memcpy(&value, &bits, 8);
    if (!quick_constant(value, &ip))
        JSStack_PushNumber(context, value);
    return ip;
}

// ASSIGN (or, `declare`, ASSIGNLOCAL), ip after it: a number into a known
// variable in one step, else the general assignment; the slot is let go,
// the value stays.
inline void JSInterp::store(bool declare, ULONG ip)
{
    if (!quick_store(declare)) {
        JSRun_Assign(context, declare ? JSASSIGN_DECLARE : JSASSIGN_NORMAL, ip < end && op(ip) == JSOP_OP_POPVAL);
        JSRun_ReleaseSlot(context);
    }
}

// EVAL_LVALUE (or, `required`, EVAL_LVALUE_CHECK), ip after it: the
// reference's value.
[[gnu::always_inline]] inline void JSInterp::read_reference(bool required, ULONG ip)
{
    if (!required) {
        JSValue *top = top_value();
        if (top && top->type == JSVALUE_STRING && string_property(ip))
            return;
    }
    JSRun_ResolveReference(context, required);
    if (required && JSStack_Peek(context, 0)->type == JSVALUE_UNDEFINED)
        JSContext_Raise(context, JSERR_UNDEFINEDPROPERTY);
    JSRun_ReleaseSlot(context);
}

// LINENO at `here`: the current line and its record.
inline void JSInterp::set_line(ULONG here)
{
    context->linePosition = here;
    context->line = LONG(JSInterp_BE16(*reinterpret_cast<const UWORD *>(data(here))));
}

inline void JSInterp::push_string(ULONG here)
{
    JSStack_PushString(context, data(here), data_length(here));  // a literal may hold zero bytes
}

inline void JSInterp::push_boolean(ULONG here)
{
    const UBYTE *d = reinterpret_cast<const UBYTE *>(data(here));
    ULONG len = data_length(here);
    ULONG value = 0;
    for (ULONG i = 0; i < len && i < 4; i++)
        value = (value << 8) | d[i];
    JSStack_PushBoolean(context, value != 0);
}

// OP_STREQ: values of one type (or with undefined) compare as with OP_EQ;
// of two types they are not equal.
inline void JSInterp::strict_equal()
{
    ULONG r = JSStack_Peek(context, 0)->type, l = JSStack_Peek(context, 1)->type;
    if (r == l || r == JSVALUE_UNDEFINED || l == JSVALUE_UNDEFINED) {
        compare(JSOP_OP_EQ);
        return;
    }
    JSStack_Drop(context);
    JSStack_Drop(context);
    JSStack_PushBoolean(context, 0);
}
