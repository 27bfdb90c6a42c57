// The interpreter's control flow off the loop's hot path: hoisting, the
// clock, break and continue, general calls and native methods, eval, new,
// switch, do and for-in.

#include <string>
#include <vector>

#include "include/BrowserIds.h"
#include "script/JSClasses.h"
#include "script/JSInterpFlow.h"
#include "script/JSRun.h"

void JSInterp::time_check()
{
    if (!JSRun_RunBudgetMillis)
        return;
    auto elapsed = std::chrono::steady_clock::now() - JSRun_StartTime;
    if (std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() > int64_t(JSRun_RunBudgetMillis))
        JSContext_Raise(context, JSERR_TIMELIMIT);
}

// Every function declared from `start` to the first END becomes a variable
// of the current level before anything runs.
void JSInterp::hoist(ULONG start)
{
    for (ULONG p = start; p < end;) {
        UWORD o = op(p);
        if (o == JSOP_END)
            break;
        if (o == JSOP_FUNC_BEGIN) {
            JSRun_TakeSlot(context, data(p), ULONG(strnlen(data(p), data_length(p))), false);
            JSStack_PushFunction(context, LONG(next(p)), context->document, context->window);
            JSRun_Assign(context, JSASSIGN_DECLARE);
            JSRun_ReleaseSlot(context);
            JSStack_Drop(context);
        }
        p = next(p);
    }
}

// Function bodies: FUNC_BEGIN and FUNC_BEGIN_EXPR open, FUNC_END closes.
ULONG JSInterp::function_end(ULONG p) { return match(p, JSOP_FUNC_BEGIN, JSOP_FUNC_BEGIN_EXPR, JSOP_FUNC_END); }

// Switch walking: the next DUP, DEFAULT or END of depth 0 (fail), or CASE /
// DEFAULT (fall through); `before` receives the instruction before it.
ULONG JSInterp::switch_walk(ULONG p, bool fallthrough, ULONG *before)
{
    int depth = 0;
    ULONG previous = p;
    while (p < end) {
        UWORD o = op(p);
        if (o == JSOP_SWITCH_BEGIN)
            depth++;
        else if (o == JSOP_SWITCH_END) {
            if (depth == 0) {
                *before = previous;
                return p;
            }
            depth--;
        } else if (depth == 0) {
            if (fallthrough ? (o == JSOP_SWITCH_CASE || o == JSOP_SWITCH_DEFAULT)
                            : (o == JSOP_SWITCH_DUP || o == JSOP_SWITCH_DEFAULT)) {
                *before = previous;
                return p;
            }
        }
        previous = p;
        p = next(p);
    }
    JSContext_Raise(context, JSERR_MISMATCH);
}

JSBlock *JSInterp::block_at(ULONG n)
{
    MinNode *node = context->blocks.mlh_Head;
    for (ULONG i = 0; i < n && node->mln_Succ; i++)
        node = node->mln_Succ;
    return node->mln_Succ ? reinterpret_cast<JSBlock *>(node) : nullptr;
}

// EX_BREAK or EX_CONTINUE (`o`), ip after it: leaves the blocks above the
// loop (continue passes switches), with what they left on the stacks.
ULONG JSInterp::break_or_continue(UWORD o, ULONG ip)
{
    bool isContinue = o == JSOP_EX_CONTINUE;
    ULONG own = own_blocks();
    ULONG n = 0;
    JSBlock *target = nullptr;
    for (; n < own; n++) {
        JSBlock *b = block_at(n);
        if (b->kind == JSBLOCK_CALL)
            break;
        if (b->kind == JSBLOCK_SWITCH && isContinue)
            continue;
        target = b;
        break;
    }
    if (!target)
        JSContext_Raise(context, JSERR_MISMATCH);
    // Skip to the closing instruction first (the blocks in between are
    // switches, which do not nest with the target's kind).
    ULONG close;
    switch (target->kind) {
    case JSBLOCK_WHILE: close = match(ip, JSOP_EX_WHILE, JSOP_EX_WHILE, JSOP_EX_WHILEEND); break;
    case JSBLOCK_FOR: close = match(ip, JSOP_FOR_PRECOND, JSOP_FOR_PRECOND, JSOP_FOR_END); break;
    case JSBLOCK_SWITCH: close = match(ip, JSOP_SWITCH_BEGIN, JSOP_SWITCH_BEGIN, JSOP_SWITCH_END); break;
    case JSBLOCK_DO: close = match(ip, JSOP_DO_BEGIN, JSOP_DO_BEGIN, JSOP_DO_END); break;
    case JSBLOCK_FORIN: close = match(ip, JSOP_FORIN_NEXT, JSOP_FORIN_NEXT, JSOP_FORIN_END); break;
    default: JSContext_Raise(context, JSERR_MISMATCH);
    }
    for (ULONG i = 0; i < n; i++)
        JSBlock_Pop(context);
    unwind_to(target);
    if (isContinue || target->kind == JSBLOCK_SWITCH)
        return close;  // the closing instruction loops (or ends the switch)
    LONG kind = target->kind;
    JSBlock_Pop(context);
    ip = next(close);
    if (kind == JSBLOCK_DO) {
        while (ip < end && op(ip) != JSOP_DO_COND)
            ip = next(ip);
        if (ip >= end)
            JSContext_Raise(context, JSERR_MISMATCH);
        ip = next(ip);
    }
    return ip;
}

// FUNC_END: the call returns undefined.
ULONG JSInterp::function_end_return(ULONG ip)
{
    if (JSBlock_TopKind(context) != JSBLOCK_CALL || own_blocks() == 0)
        JSContext_Raise(context, JSERR_MARKERSTACK);
    JSStack_PushUndefined(context);
    do_return(&ip);
    return ip;
}

// `argc`: the arguments above the marker, the first on top (the function
// above them).
void JSInterp::call(ULONG *ip, bool constructor, ULONG argc)
{
    JSObject *owner = nullptr, *functionObject = nullptr, *scope = nullptr;
    JSValue *top = JSStack_Peek(context, 0);
    ULONG held = top->type == JSVALUE_FUNCTION ? top->textLength : ULONG(JSFUNCTION_HELD);
    bool method = top->type == JSVALUE_FUNCTION && top->function.method;
    ULONG serial = 0;
    LONG position = JSStack_PopFunction(context, &owner, &functionObject, &scope, &serial);
    if (position < 0) {
        native_call(owner, position, argc);
        if (held != JSFUNCTION_HELD)
            give_back(owner, held);
        return;
    }
    // Another window's function runs in that window, on its own code.
    if (scope && scope != context->window && !constructor &&
        foreign_call(scope, functionObject, position, serial, method ? owner : nullptr, argc))
        return;
    // Positions index one runtime's code: a function kept from a page no
    // longer shown (or of a window that runs no calls) would run whatever
    // sits there now.
    if (serial && serial != runtime->serial)
        JSContext_Raise(context, JSERR_STALEFUNCTION);
    if (context->level - context->levelBase >= JSRUN_MAXLEVEL)
        JSContext_Raise(context, JSERR_TOODEEP);
    if (functionObject && runtime->usesArguments) {
        JSObject *arguments = JSArray_New();
        if (!arguments)
            JSContext_Raise(context, JSERR_OUTOFMEMORY);
        SetAttrs(static_cast<Object *>(arguments), MA_JsLevel, context->level);
        for (ULONG i = 0; i < argc; i++) {
            JSObject *argument = JSStack_PeekObject(context, i);
            MP_JsArrayAppend a{MM_JsArrayAppend, argument};
            JS_Do(arguments, reinterpret_cast<Msg>(&a));
        }
        MP_JsFunction_SetArguments s{MM_JsFunction_SetArguments, arguments};
        JS_Do(functionObject, reinterpret_cast<Msg>(&s));
    }
    enter_call(ip, position, constructor, context->depth - argc - 1);
    if (method && !constructor) [[unlikely]]
        enter_method(owner);
}

void JSInterp::enter_method(JSObject *base) { JSScope_Push(context, base, JSSCOPE_THIS); }

// A native method of `owner` (`position` its negated member id; -1 the
// built-in toString) with `argc` arguments above the marker.
void JSInterp::native_call(JSObject *owner, LONG position, ULONG argc)
{
    if (position == -1) {
        LONG radix = 0;
        if (argc > 0) {
            radix = JSStack_PopInteger(context);
            argc--;
        }
        std::string text;
        if (!owner)
            text = "null";
        else if (!JSObject_ToText(owner, &text, radix))
            text = JS_FormatObjectText(JSObject_ClassName(owner));
        drop_arguments(argc);
        JSStack_PushString(context, text.data(), ULONG(text.size()));
        return;
    }
    JSReply reply{};
    reply.type = JSVALUE_UNDEFINED;
    LONG left = LONG(argc);
    MP_JsCallMethod m{MM_JsCallMethod, IPTR(-position), &reply, &left, context};
    context->errorObject = owner;
    if (!owner || !JS_Do(owner, reinterpret_cast<Msg>(&m)))
        JSContext_Raise(context, JSERR_ARGUMENTS);
    if (reply.type == JSVALUE_MARKER) {
        // The answer is on top, above the arguments the method left: it
        // goes down past them and the marker (a long text built there
        // needs no copy).
        for (LONG i = 0; i < left; i++) {
            JSStack_Swap(context);
            JSStack_Drop(context);
        }
        JSStack_Swap(context);
        if (JSStack_Peek(context, 0)->type != JSVALUE_MARKER)
            JSContext_Raise(context, JSERR_NOMARKER);
        JSStack_Drop(context);
        return;
    }
    drop_arguments(ULONG(left));
    push_reply(reply, owner);
}

// The arguments stay on the stack (marked) while the other window runs;
// false when the scope is no window that runs calls (the call stays here).
bool JSInterp::foreign_call(JSObject *scope, JSObject *functionObject, LONG position, ULONG serial,
                            JSObject *thisObject, ULONG argc)
{
    std::vector<JSObject *> arguments(argc);
    for (ULONG i = 0; i < argc; i++)
        arguments[i] = JSStack_PeekObject(context, i);
    JSObject *result = nullptr;
    MP_Browser_CallFunction m{MM_Browser_CallFunction, functionObject, position, thisObject, argc, arguments.data(),
                              &result, serial};
    if (!JS_Do(scope, reinterpret_cast<Msg>(&m)))
        return false;
    drop_arguments(argc);
    if (result)
        JSRun_PushRead(context, result);
    else
        JSStack_PushUndefined(context);
    return true;
}

// After a call whose receiver was lent (a variable's String) or made for it.
void JSInterp::give_back(JSObject *owner, ULONG held)
{
    if (held == JSFUNCTION_LENT) {
        auto *data = static_cast<JSObjectData *>(INST_DATA(JSObject_GetClass(), static_cast<Object *>(owner)));
        if (data->receiver)
            data->receiver--;
    } else if (held == JSFUNCTION_TEMPORARY) {
        JSRuntime_ReleaseVariableObject(owner);
    }
}

void JSInterp::drop_arguments(ULONG count)
{
    for (ULONG i = 0; i < count; i++)
        JSStack_Drop(context);
    if (JSStack_Peek(context, 0)->type != JSVALUE_MARKER)
        JSContext_Raise(context, JSERR_NOMARKER);
    JSStack_Drop(context);
}

void JSInterp::push_reply(const JSReply &reply, JSObject *owner)
{
    switch (reply.type) {
    case JSVALUE_NUMBER: JSStack_PushNumber(context, *reinterpret_cast<const double *>(reply.value)); break;
    case JSVALUE_STRING: JSStack_PushString(context, reinterpret_cast<const char *>(reply.value), reply.length); break;
    case JSVALUE_BOOLEAN: JSStack_PushBoolean(context, LONG(reply.value)); break;
    case JSVALUE_OBJECT: JSRun_PushRead(context, reinterpret_cast<JSObject *>(reply.value)); break;
    case JSVALUE_FUNCTION: JSStack_PushFunction(context, LONG(reply.value), owner, context->window); break;
    case JSVALUE_UNDEFINED: JSStack_PushUndefined(context); break;
    default: JSContext_Raise(context, JSERR_PROPERTYTYPE);
    }
}

// FUNC_ASSIGNPARM the general way: a missing argument is undefined.
void JSInterp::assign_parameter()
{
    if (JSStack_Peek(context, 0)->type == JSVALUE_MARKER)
        JSStack_PushUndefined(context);
    JSRun_Assign(context, JSASSIGN_DECLARE);
    JSRun_ReleaseSlot(context);
    JSStack_Drop(context);
}

// FUNC_PARMCLEANUP: surplus arguments and the marker go.
void JSInterp::parameter_cleanup()
{
    while (JSStack_Peek(context, 0)->type != JSVALUE_MARKER)
        JSStack_Drop(context);
    JSStack_Drop(context);
}

// EVAL: the text compiled once (the runtime's eval cache) and run here, in
// this context; undefined when it leaves nothing or does not compile.
void JSInterp::eval()
{
    std::string text = JSStack_PopText(context);
    LONG position;
    auto it = runtime->evalCache.find(text);
    if (it != runtime->evalCache.end()) {
        position = it->second;
    } else {
        position = JSCode_CompileEval(context->window, runtime, text.data(), ULONG(text.size()), context->line,
                                      context->url.c_str());
        if (position > 0)
            runtime->evalCache.emplace(text, position);
    }
    if (position <= 0) {
        JSStack_PushUndefined(context);
        return;
    }
    if (context->nesting >= JSRUN_MAXNESTING)
        JSContext_Raise(context, JSERR_TOODEEP);
    ULONG before = context->depth;
    ULONG savedBase = context->blockBase;
    context->blockBase = context->blockDepth;
    context->nesting++;
    JSInterp inner{context, runtime, runtime->used};
    inner.run(ULONG(position));
    context->nesting--;
    context->blockBase = savedBase;
    if (context->depth == before)
        JSStack_PushUndefined(context);
}

// NEW: a built-in construction by name, or a call of a script constructor
// with the new object as `this` that returns to NEW_END.
void JSInterp::construct(ULONG *ip)
{
    if (context->referenceIndex < 0)
        JSContext_Raise(context, JSERR_MISMATCH);
    std::string name = JSRun_SlotName(context, context->referenceIndex);
    bool script = false;
    JSObject *made = JSRun_Construct(context, name.c_str(), &script);
    if (script) {
        // The arguments go in order, the function on top.
        JSScope_Push(context, made, JSSCOPE_THIS);
        ULONG argc = JSStack_UnwindToMarker(context, false);
        JSRun_ResolveReference(context, true);
        JSRun_ReleaseSlot(context);
        call(ip, true, argc);
        return;
    }
    JSRun_ReleaseSlot(context);
    JSScope_Push(context, made, JSSCOPE_THIS);
    // A marker for NEW_END: a built-in construction returns no value.
    JSBlock_Push(context, JSBLOCK_CALL, 0);
    JSBlock_Top(context)->kind = 0;
}

// NEW_END: after a script constructor the call marker is gone and the
// return value is on top; after a built-in one a kind-0 marker is.
void JSInterp::construct_end()
{
    if (JSBlock_TopKind(context) == 0 && own_blocks() > 0)
        JSBlock_Pop(context);
    else
        JSStack_Drop(context);
    JSStack_PushObject(context, context->thisObject);
    JSScope_Pop(context);
}

ULONG JSInterp::switch_case(ULONG ip)
{
    JSBlock *b = JSBlock_Top(context);
    if (b->kind != JSBLOCK_SWITCH)
        JSContext_Raise(context, JSERR_MARKERSTACK);
    if (pop_condition()) {
        b->position = 0;
        return ip;
    }
    ULONG before;
    return switch_walk(ip, false, &before);
}

ULONG JSInterp::switch_fallthrough(ULONG ip)
{
    ULONG before;
    ULONG p = switch_walk(ip, true, &before);
    return op(p) == JSOP_SWITCH_END ? before : next(p);
}

// SWITCH_DEFAULT: recorded (the marker's position), then on like a failed case.
ULONG JSInterp::switch_default(ULONG ip)
{
    JSBlock *b = JSBlock_Top(context);
    if (b->kind != JSBLOCK_SWITCH)
        JSContext_Raise(context, JSERR_MARKERSTACK);
    b->position = ip;
    ULONG before;
    return switch_walk(ip, false, &before);
}

ULONG JSInterp::switch_end(ULONG ip)
{
    JSBlock *b = JSBlock_Top(context);
    if (b->kind != JSBLOCK_SWITCH)
        JSContext_Raise(context, JSERR_MARKERSTACK);
    if (b->position) {
        tick();
        ip = b->position;
        b->position = 0;
        return ip;
    }
    JSStack_Drop(context);
    JSBlock_Pop(context);
    return ip;
}

ULONG JSInterp::do_condition(ULONG ip)
{
    if (pop_condition()) {
        tick();
        return loop_start(JSBLOCK_DO);
    }
    JSBlock_Pop(context);
    return ip;
}

// FORIN_BEGIN: the object's names in a record on the loop's marker.
void JSInterp::forin_begin(ULONG ip)
{
    JSObject *object;
    JSStack_PopObject(context, &object);
    auto *record = new JSForInRecord();
    if (object) {
        MP_JsListProperties m{MM_JsListProperties, &record->names};
        JS_Do(object, reinterpret_cast<Msg>(&m));
    }
    if (context->referenceIndex < 0) {
        delete record;
        JSContext_Raise(context, JSERR_MISMATCH);
    }
    record->name = JSRun_SlotName(context, context->referenceIndex);
    JSRun_ReleaseSlot(context);
    try {
        JSBlock_Push(context, JSBLOCK_FORIN, ip);
    } catch (...) {
        delete record;
        throw;
    }
    JSBlock_Top(context)->forIn = record;
}

// FORIN_NEXT: the next name into the loop variable, or past the loop.
ULONG JSInterp::forin_next(ULONG ip)
{
    JSBlock *b = JSBlock_Top(context);
    if (b->kind != JSBLOCK_FORIN)
        JSContext_Raise(context, JSERR_MARKERSTACK);
    JSForInRecord *record = b->forIn;
    record->next++;
    if (size_t(record->next) >= record->names.size()) {
        ip = next(match(ip, JSOP_FORIN_NEXT, JSOP_FORIN_NEXT, JSOP_FORIN_END));
        JSBlock_Pop(context);
        return ip;
    }
    const std::string &name = record->names[size_t(record->next)];
    JSStack_PushString(context, name.data(), ULONG(name.size()));
    JSRun_TakeSlot(context, record->name.data(), ULONG(record->name.size()), false);
    JSRun_Assign(context, JSASSIGN_DECLARE);
    JSRun_ReleaseSlot(context);
    return ip;
}
