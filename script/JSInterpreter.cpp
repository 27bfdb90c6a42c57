// The interpreter: one loop over the instructions of a runtime's code.

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/URL.h"
#include "platform/base/BigEndian.h"
#include "script/JSBlock.h"
#include "script/JSClasses.h"
#include "script/JSList.h"
#include "script/JSObject.h"
#include "script/JSOpcode.h"
#include "script/JSResolve.h"
#include "script/JSRun.h"
#include "script/JSScope.h"
#include "script/JSStack.h"

namespace {

// The interpreter's switch is on small dense keys: the opcodes without data
// as they are, those with data after them; every other word gets a key no
// case has.
constexpr ULONG dispatch_key(UWORD opcode)
{
    return (opcode & JSOP_HASDATA) ? 0x70 + (opcode & 0xff) : opcode;
}
constexpr ULONG DISPATCH_UNKNOWN = 0xff;
static_assert(dispatch_key(JSOP_FORIN_END) < 0x70 && dispatch_key(JSOpcode(JSOP_max - 1)) < DISPATCH_UNKNOWN);

// Code words are big-endian.
inline UWORD be16(UWORD w)
{
    const UBYTE *b = reinterpret_cast<const UBYTE *>(&w);
    return UWORD((b[0] << 8) | b[1]);
}

// Closing positions by key (never 0; positions are never 0 either): open
// addressing with a multiplicative hash, doubled at half load. Loops ask it
// on every round, so it must cost less than a general map.
class JumpCache {
public:
    // The position stored for the key, 0 when none is.
    ULONG find(uint64_t key) const
    {
        if (slots.empty())
            return 0;
        size_t mask = slots.size() - 1;
        for (size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            if (slots[i].key == key)
                return slots[i].value;
            if (slots[i].key == 0)
                return 0;
        }
    }

    // Stores a position; when memory is short the cache just stays smaller.
    void put(uint64_t key, ULONG value)
    {
        if ((used + 1) * 2 > slots.size()) {
            std::vector<Slot> old;
            old.swap(slots);
            used = 0;
            try {
                slots.assign(old.empty() ? 64 : old.size() * 2, Slot{0, 0});
            } catch (const std::bad_alloc &) {
                return;
            }
            for (const Slot &slot : old)
                if (slot.key)
                    insert(slot.key, slot.value);
        }
        insert(key, value);
    }

private:
    struct Slot {
        uint64_t key;
        ULONG value;
    };
    std::vector<Slot> slots;
    size_t used = 0;

    static size_t hash(uint64_t key) { return size_t((key * 0x9E3779B97F4A7C15ull) >> 29); }

    void insert(uint64_t key, ULONG value)
    {
        size_t mask = slots.size() - 1;
        size_t i = hash(key) & mask;
        while (slots[i].key != 0 && slots[i].key != key)
            i = (i + 1) & mask;
        if (slots[i].key == 0)
            used++;
        slots[i] = Slot{key, value};
    }
};

struct Interp {
    JSContext *context;
    JSRuntime *runtime;
    ULONG end;
    // Closing positions found by match, by (start, opening op, closing op):
    // the code below `end` does not change while this loop runs, and loops
    // and branches skip the same blocks again and again.
    JumpCache matches{};

    // The native words are read through the runtime each time: a nested run
    // (eval, a call from a native method) may grow and so move them.
    uint64_t word(ULONG p) const { return runtime->words[p]; }
    UWORD op(ULONG p) const { return UWORD(word(p)); }
    ULONG data_length(ULONG p) const { return UWORD(word(p + 1)); }
    const char *data(ULONG p) const { return reinterpret_cast<const char *>(&runtime->code[p + 2]); }
    ULONG next(ULONG p) const { return p + ULONG(word(p) >> 32); }

    // Brings the native words and the name cache up to the code's end
    // (once per new code), so positions below `end` index both.
    void decode()
    {
        ULONG from = ULONG(runtime->words.size());
        ULONG used = runtime->used;
        if (from >= used)
            return;
        try {
            // Name lists are looked up by position without a bounds check.
            if (runtime->nameCache.size() < used)
                runtime->nameCache.resize(used, nullptr);
            runtime->words.resize(used);
        } catch (const std::bad_alloc &) {
            JSContext_Raise(context, JSERR_OUTOFMEMORY);
        }
        const UWORD *code = runtime->code;
        uint64_t *words = runtime->words.data();
        for (ULONG p = from; p < used; p++) {
            UWORD w = be16(code[p]);
            uint64_t size = JSOpcode_HasData(w) && p + 1 < used ? JSOpcode_Words(w, be16(code[p + 1])) : 1;
            uint64_t key = JSOpcode_Name(w) ? dispatch_key(w) : DISPATCH_UNKNOWN;
            words[p] = (size << 32) | (key << 16) | w;
        }
        // Shapes known once, marked on the name that starts them (the switch
        // key leaves these bits free): a `name++;` or `name--;` statement, a
        // plain number assignment, an element read after an Array's name.
        for (ULONG p = from; p < used; p = ULONG(p + (words[p] >> 32))) {
            if (UWORD(words[p]) != JSOP_PUSH_VARNAME)
                continue;
            ULONG q = p + ULONG(words[p] >> 32);
            if (is_step(words, q, used))
                words[p] |= WORD_STEP;
            else if (is_plain_assignment(words, q, used))
                words[p] |= WORD_ASSIGN;
            if (element_read_end(words, q, used))
                words[p] |= WORD_ELEMENT;
        }
    }

    // From q (after an Array's name): EVAL_LVALUE_CHECK, a name, EVAL_LVALUE,
    // PUSH_ARRAYOP, EVAL_LVALUE, an element read by a variable: the position
    // after it, or 0 when the code is something else.
    static ULONG element_read_end(const uint64_t *words, ULONG q, ULONG used)
    {
        auto at = [&](ULONG p, UWORD o) { return p < used && UWORD(words[p]) == o; };
        if (!at(q, JSOP_EVAL_LVALUE_CHECK) || !at(q + 1, JSOP_PUSH_VARNAME))
            return 0;
        ULONG s = q + 1 + ULONG(words[q + 1] >> 32);
        return at(s, JSOP_EVAL_LVALUE) && at(s + 1, JSOP_PUSH_ARRAYOP) && at(s + 2, JSOP_EVAL_LVALUE) ? s + 3 : 0;
    }

    static constexpr uint64_t WORD_STEP = uint64_t(1) << 24;
    static constexpr uint64_t WORD_ASSIGN = uint64_t(1) << 25;
    static constexpr uint64_t WORD_ELEMENT = uint64_t(1) << 26;

    // From q: a plain value (see plain_number), then ASSIGN or ASSIGNLOCAL
    // and OP_POPVAL.
    static bool is_plain_assignment(const uint64_t *words, ULONG q, ULONG used)
    {
        auto at = [&](ULONG p, UWORD o) { return p < used && UWORD(words[p]) == o; };
        if (!at(q, JSOP_PUSH_VARNAME))
            return false;
        ULONG r = q + ULONG(words[q] >> 32);
        ULONG end = at(r, JSOP_EVAL_LVALUE) ? r + 1 : element_read_end(words, r, used);
        return end && (at(end, JSOP_ASSIGN) || at(end, JSOP_ASSIGNLOCAL)) && at(end + 1, JSOP_OP_POPVAL);
    }

    // The eight instructions the compiler makes for `name++;` and `name--;`
    // (the name first) start before ip with these seven.
    static bool is_step(const uint64_t *words, ULONG ip, ULONG used)
    {
        static constexpr UWORD shape[] = {JSOP_EVAL_LVALUE_AND_KEEP, JSOP_MAKENUMBER, JSOP_EVAL_LVALUE_AND_KEEP, 0,
                                          JSOP_ASSIGN, JSOP_OP_POPVAL, JSOP_OP_POPVAL};
        if (ip + std::size(shape) > used)
            return false;
        for (size_t i = 0; i < std::size(shape); i++)
            if (shape[i] && UWORD(words[ip + i]) != shape[i])
                return false;
        UWORD step = UWORD(words[ip + 3]);
        return step == JSOP_OP_ADDONE || step == JSOP_OP_SUBONE;
    }

    // Walks from p (the instruction after the opening one) to the closing
    // instruction that brings the depth to 0; its position. Error 6 at the end.
    ULONG match(ULONG p, UWORD open1, UWORD open2, UWORD close)
    {
        uint64_t key = (uint64_t(p) << 32) | (uint64_t(open1) << 16) | close;
        if (ULONG known = matches.find(key))
            return known;
        int depth = 1;
        while (p < end) {
            UWORD o = op(p);
            if (o == open1 || o == open2)
                depth++;
            else if (o == close && --depth == 0) {
                matches.put(key, p);
                return p;
            }
            p = next(p);
        }
        JSContext_Raise(context, JSERR_MISMATCH);
    }

    // Function bodies: FUNC_BEGIN and FUNC_BEGIN_EXPR open, FUNC_END closes.
    ULONG function_end(ULONG p) { return match(p, JSOP_FUNC_BEGIN, JSOP_FUNC_BEGIN_EXPR, JSOP_FUNC_END); }

    // Switch walking: the next DUP, DEFAULT or END of depth 0 (fail), or CASE
    // / DEFAULT (fall through); `before` receives the instruction before it.
    ULONG switch_walk(ULONG p, bool fallthrough, ULONG *before)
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

    JSBlock *block_at(ULONG n)
    {
        MinNode *node = context->blocks.mlh_Head;
        for (ULONG i = 0; i < n && node->mln_Succ; i++)
            node = node->mln_Succ;
        return node->mln_Succ ? reinterpret_cast<JSBlock *>(node) : nullptr;
    }

    ULONG own_blocks() const { return context->blockDepth - context->blockBase; }

    // Drops values and scope entries down to what the block had at its start.
    void unwind_to(JSBlock *block)
    {
        while (context->depth > block->stackDepth)
            JSStack_Drop(context);
        while (context->scopeDepth > block->scopeDepth)
            JSScope_Pop(context);
    }

    void hoist(ULONG start)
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

    // Returns from the innermost call of this interpreter call: the return
    // value (on top) stays, everything the call left above its arguments goes.
    // False when there is no call to return from.
    bool do_return(ULONG *ip)
    {
        ULONG own = own_blocks();
        JSBlock *call = nullptr;
        ULONG n = 0;
        for (MinNode *node = context->blocks.mlh_Head; n < own && node->mln_Succ; n++, node = node->mln_Succ) {
            if (reinterpret_cast<JSBlock *>(node)->kind == JSBLOCK_CALL) {
                call = reinterpret_cast<JSBlock *>(node);
                break;
            }
        }
        if (!call)
            return false;
        // Mostly the return value is all the body left: it stays where it is.
        if (n != 0 || context->depth != call->stackDepth + 1 || context->scopeDepth != call->scopeDepth) {
            JSValue *value = JSStack_Peek(context, 0);
            JSList_Remove(&value->node);
            context->depth--;
            for (ULONG i = 0; i < n; i++)
                JSBlock_Pop(context);
            unwind_to(call);
            JSList_AddHead(&context->stack, &value->node);
            context->depth++;
        }
        *ip = call->position;
        context->slotBase = call->slotBase;
        context->line = call->line;  // errors after the call name the caller's line
        context->linePosition = call->linePosition;
        // The call marker is the top one now and has no for-in record.
        JSList_Remove(&call->node);
        context->blockDepth--;
        *reinterpret_cast<JSBlock **>(call) = context->spareBlocks;
        context->spareBlocks = call;
        drop_locals();
        if (--context->level <= context->levelBase)
            context->level = 0;
        return true;
    }

    // The returning call's locals: mostly each the newest of its name, made
    // here without a wrapper; the rest go the general way.
    void drop_locals()
    {
        auto &locals = runtime->locals;
        LONG level = context->level;
        while (!locals.empty() && locals.back().second >= level) {
            std::vector<JSVariable> *list = locals.back().first;
            if (list->empty() || list->back().level < level || list->back().object)
                break;
            runtime->numberCells.give(list->back().number);
            list->pop_back();
            locals.pop_back();
        }
        if (!locals.empty() && locals.back().second >= level)
            JSRun_DropLocals(context);
    }

    // `argc`: the arguments above the marker, the first on top (the
    // function above them).
    void call(ULONG *ip, bool constructor, ULONG argc)
    {
        JSObject *owner = nullptr, *functionObject = nullptr, *scope = nullptr;
        LONG position = JSStack_PopFunction(context, &owner, &functionObject, &scope);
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
        if (position < 0) {
            JSReply reply{};
            reply.type = JSVALUE_UNDEFINED;
            LONG left = LONG(argc);
            MP_JsCallMethod m{MM_JsCallMethod, IPTR(-position), &reply, &left, context};
            context->errorObject = owner;
            if (!owner || !JS_Do(owner, reinterpret_cast<Msg>(&m)))
                JSContext_Raise(context, JSERR_ARGUMENTS);
            drop_arguments(ULONG(left));
            push_reply(reply, owner);
            return;
        }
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
    }

    // Begins a script call at `position`: the call marker, made here in one
    // go (every field stored once), records `stackDepth`, the stack depth
    // below the call's arguments.
    void enter_call(ULONG *ip, LONG position, bool constructor, ULONG stackDepth)
    {
        JSBlock *block = JSBlock_Take(context);
        block->kind = JSBLOCK_CALL;
        block->position = *ip;
        block->forIn = nullptr;
        block->stackDepth = stackDepth;
        block->scopeDepth = context->scopeDepth;
        block->constructor = constructor;
        block->slotBase = context->slotBase;
        block->line = context->line;
        block->linePosition = context->linePosition;
        JSList_AddHead(&context->blocks, &block->node);
        context->blockDepth++;
        context->slotBase = context->referenceIndex + 1;
        context->level = (context->level == 0 ? context->levelBase : context->level) + 1;
        *ip = ULONG(position);
        tick();
    }

    // FUNC_CALL of a script function given an argument for each of its
    // parameters: the parameters are declared from the arguments in order,
    // without turning them round or a slot (a number where it lies, anything
    // else brought on top first), and the body starts after the parameter
    // clean-up. False, with nothing done, for the general path.
    bool quick_call(ULONG *ip)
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
        if (function->type == JSVALUE_FUNCTION)
            position = function->function.position;
        else if (function->type != JSVALUE_OBJECT || !function->object ||
                 !JSFunction_Value(function->object, &position, &owner, &scope))
            return false;
        if (position <= 0 || ULONG(position) >= end)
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
        *ip = start;
        if (lineRecord) {
            context->linePosition = lineRecord;
            context->line = LONG(be16(*reinterpret_cast<const UWORD *>(data(lineRecord))));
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

    void drop_arguments(ULONG count)
    {
        for (ULONG i = 0; i < count; i++)
            JSStack_Drop(context);
        if (JSStack_Peek(context, 0)->type != JSVALUE_MARKER)
            JSContext_Raise(context, JSERR_NOMARKER);
        JSStack_Drop(context);
    }

    void push_reply(const JSReply &reply, JSObject *owner)
    {
        switch (reply.type) {
        case JSVALUE_NUMBER: JSStack_PushNumber(context, *reinterpret_cast<const double *>(reply.value)); break;
        case JSVALUE_STRING:
            JSStack_PushString(context, reinterpret_cast<const char *>(reply.value), reply.length);
            break;
        case JSVALUE_BOOLEAN: JSStack_PushBoolean(context, LONG(reply.value)); break;
        case JSVALUE_OBJECT: JSRun_PushRead(context, reinterpret_cast<JSObject *>(reply.value)); break;
        case JSVALUE_FUNCTION: JSStack_PushFunction(context, LONG(reply.value), owner, context->window); break;
        case JSVALUE_UNDEFINED: JSStack_PushUndefined(context); break;
        default: JSContext_Raise(context, JSERR_PROPERTYTYPE);
        }
    }

    // The top value as a condition: a boolean (what comparisons leave) is
    // read in place.
    LONG pop_condition()
    {
        MinNode *node = context->stack.mlh_Head;
        if (node->mln_Succ && reinterpret_cast<JSValue *>(node)->type == JSVALUE_BOOLEAN) {
            LONG value = reinterpret_cast<JSValue *>(node)->boolean;
            JSStack_Drop(context);
            return value;
        }
        return JSStack_PopBoolean(context);
    }

    // The top value, or NULL on an empty stack.
    JSValue *top_value() const
    {
        MinNode *node = context->stack.mlh_Head;
        return node->mln_Succ ? reinterpret_cast<JSValue *>(node) : nullptr;
    }

    // A number constant whose operator follows at *at, with a number on
    // top: the operator works on the top with the constant, which is never
    // pushed (`n - 1`, `i < 10`); a comparison followed by if or while
    // branches at once. *at moves past what was done; false (nothing done)
    // for the usual push.
    bool quick_constant(double r, ULONG *at)
    {
        if (*at >= end || !takes_constant(op(*at)))
            return false;  // the usual answer, known before any call
        return quick_operator(r, at);
    }

    static bool takes_constant(UWORD o)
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
    [[gnu::noinline]] bool quick_operator(double r, ULONG *at)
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

    // FOR_COND: the body, whose start the loop's marker keeps (so a round
    // asks the cache only once), or past the loop.
    ULONG for_condition(ULONG ip, bool condition)
    {
        if (!condition) {
            JSBlock_Pop(context);
            return next(match(ip, JSOP_FOR_COND, JSOP_FOR_COND, JSOP_FOR_END));
        }
        JSBlock *block = for_block();
        if (!block)
            return next(match(ip, JSOP_FOR_COND, JSOP_FOR_COND, JSOP_FOR_BODY));
        if (!block->body)
            block->body = next(match(ip, JSOP_FOR_COND, JSOP_FOR_COND, JSOP_FOR_BODY));
        return block->body;
    }

    // The top marker when it is a for loop's, else NULL.
    JSBlock *for_block()
    {
        MinNode *node = context->blocks.mlh_Head;
        return node->mln_Succ && reinterpret_cast<JSBlock *>(node)->kind == JSBLOCK_FOR
                   ? reinterpret_cast<JSBlock *>(node)
                   : nullptr;
    }

    // The while loop's marker on top goes (it has no for-in record).
    void pop_while()
    {
        MinNode *node = context->blocks.mlh_Head;
        if (!node->mln_Succ || reinterpret_cast<JSBlock *>(node)->kind != JSBLOCK_WHILE) {
            JSBlock_Pop(context);  // the general way, with its error
            return;
        }
        JSList_Remove(node);
        context->blockDepth--;
        *reinterpret_cast<JSBlock **>(node) = context->spareBlocks;
        context->spareBlocks = reinterpret_cast<JSBlock *>(node);
    }

    // EX_IF or EX_WHILE (`o`) with its condition taken: where the code goes
    // on from `ip` (the instruction after the branch).
    ULONG branch(UWORD o, ULONG ip, bool condition)
    {
        if (condition)
            return ip;
        if (o == JSOP_EX_WHILE) {
            pop_while();
            return next(match(ip, JSOP_EX_WHILE, JSOP_EX_WHILE, JSOP_EX_WHILEEND));
        }
        // Cached under the IF itself (an opening op no match uses).
        uint64_t key = (uint64_t(ip) << 32) | JSOP_EX_IF;
        if (ULONG known = matches.find(key))
            return known;
        int depth = 1;
        ULONG p = ip;
        for (;;) {
            if (p >= end)
                JSContext_Raise(context, JSERR_MISMATCH);
            UWORD c = op(p);
            if (c == JSOP_EX_IF)
                depth++;
            else if (c == JSOP_EX_ELSE && depth == 1)
                break;
            else if (c == JSOP_EX_ENDIF && --depth == 0)
                break;
            p = next(p);
        }
        ULONG after = next(p);
        matches.put(key, after);
        return after;
    }

    // The value below the top when it and the top are both numbers (the
    // usual operands, worked on in place); NULL otherwise.
    JSValue *numbers_on_top() const
    {
        MinNode *node = context->stack.mlh_Head;
        if (!node->mln_Succ || reinterpret_cast<JSValue *>(node)->type != JSVALUE_NUMBER)
            return nullptr;
        node = node->mln_Succ;
        if (!node->mln_Succ || reinterpret_cast<JSValue *>(node)->type != JSVALUE_NUMBER)
            return nullptr;
        return reinterpret_cast<JSValue *>(node);
    }

    void compare(UWORD o)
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
        JSValue *right = JSStack_Peek(context, 0);
        JSValue *left = JSStack_Peek(context, 1);
        bool result;
        if (left->type == JSVALUE_STRING && right->type == JSVALUE_STRING) {
            int c = std::strcmp(left->text, right->text);
            result = o == JSOP_OP_LT ? c < 0 : o == JSOP_OP_GT ? c > 0 : o == JSOP_OP_LTEQ ? c <= 0
                   : o == JSOP_OP_GTEQ ? c >= 0 : c == 0;
            JSStack_Drop(context);
            JSStack_Drop(context);
        } else if (JSStack_AreNumeric(context, 2)) {
            double r = JSStack_PopNumber(context);
            double l = JSStack_PopNumber(context);
            result = o == JSOP_OP_LT ? l < r : o == JSOP_OP_GT ? l > r : o == JSOP_OP_LTEQ ? l <= r
                   : o == JSOP_OP_GTEQ ? l >= r : l == r;
        } else if (ULONG flags = JSStack_NullFlags(context, 2)) {
            result = o == JSOP_OP_EQ && flags == 3;
            JSStack_Drop(context);
            JSStack_Drop(context);
        } else if (JSStack_ArePlainObjects(context, 2)) {
            JSObject *r = right->object, *l = left->object;
            if (o != JSOP_OP_EQ)
                JSContext_Raise(context, JSERR_OBJECTCOMPARE);
            result = l == r;
            JSStack_Drop(context);
            JSStack_Drop(context);
        } else if (left->type == JSVALUE_FUNCTION && right->type == JSVALUE_FUNCTION && o == JSOP_OP_EQ) {
            result = left->function.position == right->function.position;
            JSStack_Drop(context);
            JSStack_Drop(context);
        } else {
            std::string r = JSStack_PopText(context);
            std::string l = JSStack_PopText(context);
            int c = std::strcmp(l.c_str(), r.c_str());
            result = o == JSOP_OP_LT ? c < 0 : o == JSOP_OP_GT ? c > 0 : o == JSOP_OP_LTEQ ? c <= 0
                   : o == JSOP_OP_GTEQ ? c >= 0 : c == 0;
        }
        JSStack_PushBoolean(context, result);
    }

    static bool joins_as_text(JSValue *v)
    {
        if (v->type == JSVALUE_STRING)
            return true;
        if (v->type != JSVALUE_OBJECT || !v->object)
            return false;
        IClass *cl = OCLASS(static_cast<Object *>(v->object));
        (void)cl;
        double number;
        LONG boolean;
        if (JSNumber_Value(v->object, &number) || JSBoolean_Value(v->object, &boolean))
            return false;
        const char *name = JSObject_ClassName(v->object);
        return !(name && std::strcmp(name, "Date") == 0);
    }

    void add()
    {
        JSValue *right = JSStack_Peek(context, 0);
        JSValue *left = JSStack_Peek(context, 1);
        if (left->type == JSVALUE_NUMBER && right->type == JSVALUE_NUMBER) {
            double sum = left->number + right->number;
            JSStack_Drop(context);
            left->number = sum;
            return;
        }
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

    static LONG saturate(double number)
    {
        if (std::isnan(number))
            return 0;
        if (number >= 2147483647.0)
            return 2147483647;
        if (number <= -2147483648.0)
            return LONG(-2147483647 - 1);
        return LONG(number);
    }

    void typeof_top()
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
    std::string short_text()
    {
        std::string text = JSStack_PopText(context);
        if (text.size() > 127)
            text.resize(127);
        return text;
    }

    void unescape_top()
    {
        std::string text = JSStack_PopText(context);
        std::string out;
        out.reserve(text.size());
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        for (size_t i = 0; i < text.size(); i++) {
            if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
                out += char(hex(text[i + 1]) * 16 + hex(text[i + 2]));
                i += 2;
            } else {
                out += text[i];
            }
        }
        JSStack_PushString(context, out.data(), ULONG(out.size()));
    }

    // Every loop round and every call counts; each 65th asks the clock
    // (code without loops and calls ends by itself).
    ULONG ticks = 0;
    void tick()
    {
        if (++ticks > 64) {
            ticks = 0;
            time_check();
        }
    }

    void time_check()
    {
        if (!JSRun_RunBudgetMillis)
            return;
        auto elapsed = std::chrono::steady_clock::now() - JSRun_StartTime;
        if (std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() > int64_t(JSRun_RunBudgetMillis))
            JSContext_Raise(context, JSERR_TIMELIMIT);
    }

    // The variable a plain name read at `here` finds, when no slot is
    // needed to know it: no with-object (it would be asked first), not
    // `this`, and the name's list already cached for this position. NULL
    // sends the read the general way, which also fills the cache.
    [[gnu::always_inline]] JSVariable *quick_variable(ULONG here)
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
    [[gnu::always_inline]] ULONG quick_read(ULONG here, ULONG ip)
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

    // PUSH_VARNAME at `here` and FUNC_ASSIGNPARM: a parameter of the call
    // that has just begun, declared without a slot when the name's list is
    // known and the level has no variable of that name yet. False for the
    // general path (which also takes the slot-count error).
    bool quick_parameter(ULONG here)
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
    ULONG quick_parameters(ULONG p)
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
    ULONG quick_step(ULONG here, ULONG ip)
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

    // PUSH_ARRAYOP followed by EVAL_LVALUE on an Array and a whole number:
    // the element straight from the element table, as the general read
    // would find it first. False for the general path.
    bool quick_element()
    {
        JSValue *index = top_value();
        if (!index || index->type != JSVALUE_NUMBER)
            return false;
        MinNode *below = index->node.mln_Succ;
        if (!below->mln_Succ)
            return false;
        JSPropertyNode *node = element_of(reinterpret_cast<JSValue *>(below), index->number);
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
    void push_element(JSObject *value)
    {
        if (const double *number = JSNumber_ImplicitSlot(value))
            JSStack_PushNumber(context, *number);
        else
            JSRun_PushRead(context, value);
    }

    // The element node of an Array value at a whole-number index, or NULL
    // (not an Array, not such an index, no such element: the general path).
    static JSPropertyNode *element_of(const JSValue *base, double index)
    {
        if (base->type != JSVALUE_OBJECT)
            return nullptr;
        JSPropertyList *list;
        return element_in(base->object, index, &list);
    }

    // The same for an object (NULL allowed); *list receives its element list.
    static JSPropertyNode *element_in(JSObject *object, double index, JSPropertyList **list)
    {
        if (!(index >= 0 && index < 1e8) || double(ULONG(index)) != index)  // whole, without a library call
            return nullptr;
        if (!object || OCLASS(static_cast<Object *>(object)) != JSArray_GetClass())
            return nullptr;
        auto *data = static_cast<JSObjectData *>(INST_DATA(JSObject_GetClass(), static_cast<Object *>(object)));
        *list = data->properties;
        return JS_FindElement(data->properties, ULONG(index));
    }

    // ASSIGN (or, `declare`, ASSIGNLOCAL) of a number to a variable slot
    // whose name's list is known: stored in the number variable the general
    // assignment would choose, or declared as one; the slot is let go and
    // the value stays. False, with nothing done, for the general path.
    bool quick_store(bool declare)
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
    [[gnu::noinline]] ULONG quick_assign(ULONG here, ULONG ip)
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
    bool store_number(std::vector<JSVariable> *list, bool declare, double value)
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

    // The number a plain value read at p gives without side effects: a
    // number variable (PUSH_VARNAME, EVAL_LVALUE), or a number element of
    // an Array variable by a number variable (PUSH_VARNAME,
    // EVAL_LVALUE_CHECK, PUSH_VARNAME, EVAL_LVALUE, PUSH_ARRAYOP,
    // EVAL_LVALUE). The position after it, or 0 when it is anything else.
    ULONG plain_number(ULONG p, double *value)
    {
        if (p + 1 >= end || op(p) != JSOP_PUSH_VARNAME)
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
    ULONG element_number(JSVariable *variable, ULONG name, double *value)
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
        JSPropertyNode *node = element_in(array, *indexVariable->number, &list);
        const double *number = node ? JSNumber_ImplicitSlot(node->value) : nullptr;
        if (!number)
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
    ULONG quick_element_write(ULONG ip)
    {
        JSValue *index = top_value();
        if (!index || index->type != JSVALUE_NUMBER)
            return 0;
        auto *base = reinterpret_cast<JSValue *>(index->node.mln_Succ);
        if (!base->node.mln_Succ || base->type != JSVALUE_OBJECT)
            return 0;
        JSPropertyList *list;
        JSPropertyNode *node = element_in(base->object, index->number, &list);
        double *slot = node ? JSNumber_ImplicitSlot(node->value) : nullptr;
        if (!slot)
            return 0;
        double value;
        ULONG after = plain_number(ip, &value);
        if (!after || after >= end || op(after) != JSOP_ASSIGN)
            return 0;
        *slot = value;
        if (node->node.mln_Succ->mln_Succ) {
            JSList_Remove(&node->node);
            JSList_AddTail(&list->list, &node->node);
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
    ULONG quick_indexed(double index, ULONG at)
    {
        if (at + 1 >= end || op(at) != JSOP_PUSH_ARRAYOP || op(at + 1) != JSOP_EVAL_LVALUE)
            return 0;
        JSValue *base = top_value();
        JSPropertyNode *node = base ? element_of(base, index) : nullptr;
        if (!node)
            return 0;
        JSObject *value = node->value;
        JSStack_Drop(context);
        push_element(value);
        return 2;
    }

    void run(ULONG start);
};

void Interp::run(ULONG start)
{
    if (end > runtime->used)
        end = runtime->used;
    decode();
    hoist(start);
    ULONG ip = start;
    while (ip < end) {
        uint64_t w = word(ip);
        UWORD o = UWORD(w);
        ULONG here = ip;
        ip += ULONG(w >> 32);
        switch (UBYTE(w >> 16)) {
        case dispatch_key(JSOP_OP_SUB): case dispatch_key(JSOP_OP_MUL): case dispatch_key(JSOP_OP_DIV): case dispatch_key(JSOP_OP_MOD): {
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
            break;
        }
        case dispatch_key(JSOP_OP_ADD): add(); break;
        case dispatch_key(JSOP_OP_ADDONE): case dispatch_key(JSOP_OP_SUBONE): case dispatch_key(JSOP_OP_NEGATE): {
            JSValue *top = top_value();
            if (top && top->type == JSVALUE_NUMBER) {
                top->number = o == JSOP_OP_ADDONE ? top->number + 1 : o == JSOP_OP_SUBONE ? top->number - 1 : -top->number;
                break;
            }
            double value = JSStack_PopNumber(context);
            JSStack_PushNumber(context, o == JSOP_OP_ADDONE ? value + 1 : o == JSOP_OP_SUBONE ? value - 1 : -value);
            break;
        }
        case dispatch_key(JSOP_OP_BINAND): case dispatch_key(JSOP_OP_BINOR): case dispatch_key(JSOP_OP_BINEOR): {
            LONG r = saturate(JSStack_PopNumber(context));
            LONG l = saturate(JSStack_PopNumber(context));
            JSStack_PushNumber(context, o == JSOP_OP_BINAND ? (l & r) : o == JSOP_OP_BINOR ? (l | r) : (l ^ r));
            break;
        }
        case dispatch_key(JSOP_OP_BINNEG): JSStack_PushNumber(context, ~saturate(JSStack_PopNumber(context))); break;
        case dispatch_key(JSOP_OP_GG): case dispatch_key(JSOP_OP_LL): case dispatch_key(JSOP_OP_GGG): {
            LONG count = saturate(JSStack_PopNumber(context)) & 63;
            LONG l = saturate(JSStack_PopNumber(context));
            double result;
            if (o == JSOP_OP_GG)
                result = l >> (count >= 32 ? 31 : count);
            else if (o == JSOP_OP_LL)
                result = count >= 32 ? 0 : LONG(ULONG(l) << count);
            else
                result = count >= 32 ? 0 : LONG(ULONG(l) >> count);
            JSStack_PushNumber(context, result);
            break;
        }
        case dispatch_key(JSOP_OP_BOOLNEG): JSStack_PushBoolean(context, !pop_condition()); break;
        case dispatch_key(JSOP_OP_BOOLAND):
            if (!pop_condition()) {
                ip = next(match(ip, JSOP_OP_BOOLAND, JSOP_OP_BOOLAND, JSOP_OP_BOOLAND_END));
                JSStack_PushBoolean(context, 0);
            }
            break;
        case dispatch_key(JSOP_OP_BOOLOR):
            if (pop_condition()) {
                ip = next(match(ip, JSOP_OP_BOOLOR, JSOP_OP_BOOLOR, JSOP_OP_BOOLOR_END));
                JSStack_PushBoolean(context, 1);
            }
            break;
        case dispatch_key(JSOP_OP_BOOLAND_END): case dispatch_key(JSOP_OP_BOOLOR_END): case dispatch_key(JSOP_OP_SELECT_END):
        case dispatch_key(JSOP_EX_ENDIF): case dispatch_key(JSOP_DO_END):
            break;
        case dispatch_key(JSOP_OP_LT): case dispatch_key(JSOP_OP_GT): case dispatch_key(JSOP_OP_LTEQ): case dispatch_key(JSOP_OP_GTEQ): case dispatch_key(JSOP_OP_EQ):
            compare(o);
            break;
        case dispatch_key(JSOP_OP_STREQ): {
            ULONG r = JSStack_Peek(context, 0)->type, l = JSStack_Peek(context, 1)->type;
            if (r == l || r == JSVALUE_UNDEFINED || l == JSVALUE_UNDEFINED) {
                compare(JSOP_OP_EQ);
            } else {
                JSStack_Drop(context);
                JSStack_Drop(context);
                JSStack_PushBoolean(context, 0);
            }
            break;
        }
        case dispatch_key(JSOP_OP_SELECT):
            if (!pop_condition())
                ip = next(match(ip, JSOP_OP_SELECT, JSOP_OP_SELECT, JSOP_OP_SELECT_SKIP));
            break;
        case dispatch_key(JSOP_OP_SELECT_SKIP):
            ip = next(match(ip, JSOP_OP_SELECT, JSOP_OP_SELECT, JSOP_OP_SELECT_END));
            break;
        case dispatch_key(JSOP_OP_TYPEOF): typeof_top(); break;
        case dispatch_key(JSOP_OP_POPVAL): JSStack_Drop(context); break;
        case dispatch_key(JSOP_PUSH_ARRAYOP): {
            if (ip < end && op(ip) == JSOP_EVAL_LVALUE) {
                if (quick_element()) {
                    ip++;
                    break;
                }
            } else if (ULONG after = quick_element_write(ip)) {
                ip = after;
                break;
            }
            JSValue *top = JSStack_Peek(context, 0);
            if (top->type == JSVALUE_NUMBER && top->number == std::trunc(top->number) &&
                std::fabs(top->number) < 1e15 && !(top->number == 0 && std::signbit(top->number))) {
                // Element indexes: the same digits as the number text, made quickly.
                char digits[24];
                auto [end, error] = std::to_chars(digits, digits + sizeof digits, int64_t(top->number));
                (void)error;
                JSStack_Drop(context);
                JSRun_TakeSlot(context, digits, ULONG(end - digits), true);
                break;
            }
            std::string name = JSStack_PopText(context);
            JSRun_TakeSlot(context, name.data(), ULONG(name.size()), true);
            break;
        }
        case dispatch_key(JSOP_PUSH_OCONTEXT): {
            JSObject *object;
            JSStack_PopObject(context, &object);
            JSScope_Push(context, object, JSSCOPE_WITH);
            break;
        }
        case dispatch_key(JSOP_POP_OCONTEXT): JSScope_Pop(context); break;
        case dispatch_key(JSOP_EVAL_LVALUE):
            JSRun_ResolveReference(context, false);
            JSRun_ReleaseSlot(context);
            break;
        case dispatch_key(JSOP_EVAL_LVALUE_CHECK):
            JSRun_ResolveReference(context, true);
            if (JSStack_Peek(context, 0)->type == JSVALUE_UNDEFINED)
                JSContext_Raise(context, JSERR_UNDEFINEDPROPERTY);
            JSRun_ReleaseSlot(context);
            break;
        case dispatch_key(JSOP_EVAL_LVALUE_AND_KEEP): JSRun_ResolveReference(context, true, true); break;
        case dispatch_key(JSOP_ASSIGN):
            if (!quick_store(false)) {
                JSRun_Assign(context, JSASSIGN_NORMAL);
                JSRun_ReleaseSlot(context);
            }
            break;
        case dispatch_key(JSOP_ASSIGN_AND_KEEP): JSRun_Assign(context, JSASSIGN_NORMAL); break;
        case dispatch_key(JSOP_ASSIGNPROP):
            JSRun_Assign(context, JSASSIGN_INITIALISER);
            JSStack_Drop(context);
            JSRun_ReleaseSlot(context);
            break;
        case dispatch_key(JSOP_ASSIGNLOCAL):
            if (!quick_store(true)) {
                JSRun_Assign(context, JSASSIGN_DECLARE);
                JSRun_ReleaseSlot(context);
            }
            break;
        case dispatch_key(JSOP_ASSIGNARRAY): {
            JSObject *value;
            JSStack_PopObject(context, &value);
            MP_JsArrayAppend m{MM_JsArrayAppend, value};
            if (!JS_Do(context->withObject, reinterpret_cast<Msg>(&m)))
                JSContext_Raise(context, JSERR_OUTOFMEMORY);
            break;
        }
        case dispatch_key(JSOP_SETIFUNSET): {
            if (context->referenceIndex < 0)
                JSContext_Raise(context, JSERR_MISMATCH);
            if (!JSRuntime_FindIn(JSRun_SlotVariables(context), context->level, true)) {
                JSStack_PushUndefined(context);
                JSRun_Assign(context, JSASSIGN_DECLARE);
                JSStack_Drop(context);
            }
            JSRun_ReleaseSlot(context);
            break;
        }
        case dispatch_key(JSOP_EX_DEBUG): {
            std::string text = JSStack_PopText(context);
            if (text.size() > 511)
                text.resize(511);
            std::string line = "JSDEBUG: " + text + "\n";
            JSRun_WriteDebug(line.data(), line.size());
            break;
        }
        case dispatch_key(JSOP_EX_IF): ip = branch(o, ip, pop_condition()); break;
        case dispatch_key(JSOP_EX_ELSE): ip = next(match(ip, JSOP_EX_IF, JSOP_EX_IF, JSOP_EX_ENDIF)); break;
        case dispatch_key(JSOP_EX_WHILEBEGIN): JSBlock_Push(context, JSBLOCK_WHILE, ip); break;
        case dispatch_key(JSOP_EX_WHILE): ip = branch(o, ip, pop_condition()); break;
        case dispatch_key(JSOP_EX_WHILEEND):
            tick();
            ip = JSBlock_Expect(context, JSBLOCK_WHILE);
            break;
        case dispatch_key(JSOP_EX_BREAK): case dispatch_key(JSOP_EX_CONTINUE): {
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
            // Skip to the closing instruction first (the blocks in between
            // are switches, which do not nest with the target's kind).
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
            if (isContinue || target->kind == JSBLOCK_SWITCH) {
                ip = close;  // the closing instruction loops (or ends the switch)
            } else {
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
            }
            break;
        }
        case dispatch_key(JSOP_FUNC_END):
            if (JSBlock_TopKind(context) != JSBLOCK_CALL || own_blocks() == 0)
                JSContext_Raise(context, JSERR_MARKERSTACK);
            JSStack_PushUndefined(context);
            do_return(&ip);
            break;
        case dispatch_key(JSOP_FUNC_RETURN):
            if (!do_return(&ip))
                ip = end;
            break;
        case dispatch_key(JSOP_FUNC_RETURN_NOVAL):
            JSStack_PushUndefined(context);
            if (!do_return(&ip))
                ip = end;
            break;
        case dispatch_key(JSOP_FUNC_CALL):
            if (quick_call(&ip))
                break;
            call(&ip, false, JSStack_UnwindToMarker(context, true));
            break;
        case dispatch_key(JSOP_FUNC_ASSIGNPARM):
            if (JSStack_Peek(context, 0)->type == JSVALUE_MARKER)
                JSStack_PushUndefined(context);
            JSRun_Assign(context, JSASSIGN_DECLARE);
            JSRun_ReleaseSlot(context);
            JSStack_Drop(context);
            break;
        case dispatch_key(JSOP_FUNC_PARMCLEANUP):
            while (JSStack_Peek(context, 0)->type != JSVALUE_MARKER)
                JSStack_Drop(context);
            JSStack_Drop(context);
            break;
        case dispatch_key(JSOP_FUNC_BEGINPARMS): JSStack_PushMarker(context); break;
        case dispatch_key(JSOP_EVAL): {
            std::string text = JSStack_PopText(context);
            LONG position;
            auto it = runtime->evalCache.find(text);
            if (it != runtime->evalCache.end()) {
                position = it->second;
            } else {
                position = JSCode_Compile(context->window, runtime, text.data(), ULONG(text.size()), context->line,
                                          context->url.c_str());
                if (position > 0)
                    runtime->evalCache.emplace(text, position);
            }
            if (position <= 0) {
                JSStack_PushUndefined(context);
                break;
            }
            if (context->nesting >= JSRUN_MAXNESTING)
                JSContext_Raise(context, JSERR_TOODEEP);
            ULONG before = context->depth;
            ULONG savedBase = context->blockBase;
            context->blockBase = context->blockDepth;
            context->nesting++;
            Interp inner{context, runtime, runtime->used};
            inner.run(ULONG(position));
            context->nesting--;
            context->blockBase = savedBase;
            if (context->depth == before)
                JSStack_PushUndefined(context);
            break;
        }
        case dispatch_key(JSOP_FOR_PRECOND): JSBlock_Push(context, JSBLOCK_FOR, ip); break;
        case dispatch_key(JSOP_FOR_COND): ip = for_condition(ip, pop_condition()); break;
        case dispatch_key(JSOP_FOR_BODY):
            tick();
            ip = JSBlock_Expect(context, JSBLOCK_FOR);
            break;
        case dispatch_key(JSOP_FOR_END): {
            tick();
            ULONG p = JSBlock_Expect(context, JSBLOCK_FOR);
            JSBlock *block = reinterpret_cast<JSBlock *>(context->blocks.mlh_Head);
            if (!block->step)
                block->step = next(match(p, JSOP_FOR_PRECOND, JSOP_FOR_PRECOND, JSOP_FOR_COND));
            ip = block->step;
            break;
        }
        case dispatch_key(JSOP_ISNAN): JSStack_PushBoolean(context, std::isnan(JSStack_PopNumber(context))); break;
        case dispatch_key(JSOP_ISFINITE): JSStack_PushBoolean(context, std::isfinite(JSStack_PopNumber(context))); break;
        case dispatch_key(JSOP_PARSEINT): {
            LONG radix = JSStack_PopInteger(context);
            std::string text = short_text();
            double result = std::numeric_limits<double>::quiet_NaN();
            if (radix != 0) {
                char *stop = nullptr;
                if (radix >= 2 && radix <= 36) {
                    long value = std::strtol(text.c_str(), &stop, int(radix));
                    if (stop != text.c_str())
                        result = double(value);
                }
            } else {
                double value;
                if (JSValue_ScanNumber(text.data(), text.size(), &value))
                    result = std::trunc(value);
            }
            JSStack_PushNumber(context, result);
            break;
        }
        case dispatch_key(JSOP_PARSEFLOAT): {
            std::string text = short_text();
            double value;
            JSStack_PushNumber(context, JSValue_ScanNumber(text.data(), text.size(), &value)
                                            ? value : std::numeric_limits<double>::quiet_NaN());
            break;
        }
        case dispatch_key(JSOP_MAKESTRING): {
            std::string text = JSStack_PopText(context);
            JSStack_PushString(context, text.data(), ULONG(text.size()));
            break;
        }
        case dispatch_key(JSOP_MAKENUMBER): JSStack_PushNumber(context, JSStack_PopNumber(context)); break;
        case dispatch_key(JSOP_ESCAPE): {
            std::string text = URL_FormEncode(JSStack_PopText(context).c_str());
            JSStack_PushString(context, text.data(), ULONG(text.size()));
            break;
        }
        case dispatch_key(JSOP_UNESCAPE): unescape_top(); break;
        case dispatch_key(JSOP_PUSH_THIS): JSStack_PushObject(context, context->thisObject); break;
        case dispatch_key(JSOP_PUSH_NULL): JSStack_PushObject(context, nullptr); break;
        case dispatch_key(JSOP_PUSH_UNDEFINED): JSStack_PushUndefined(context); break;
        case dispatch_key(JSOP_CREATEOBJECT): case dispatch_key(JSOP_CREATEARRAY): {
            JSObject *object = o == JSOP_CREATEOBJECT ? JS_NewObject(JSObject_GetClass(), nullptr) : JSArray_New();
            if (!object)
                JSContext_Raise(context, JSERR_OUTOFMEMORY);
            JSStack_PushObject(context, object);
            JSScope_Push(context, object, JSSCOPE_WITH);
            break;
        }
        case dispatch_key(JSOP_NEW): {
            if (context->referenceIndex < 0)
                JSContext_Raise(context, JSERR_MISMATCH);
            std::string name = JSRun_SlotName(context, context->referenceIndex);
            bool script = false;
            JSObject *made = JSRun_Construct(context, name.c_str(), &script);
            if (script) {
                // The new object is `this`; the arguments go in order, the
                // function on top, and the call returns to NEW_END.
                JSScope_Push(context, made, JSSCOPE_THIS);
                ULONG argc = JSStack_UnwindToMarker(context, false);
                JSRun_ResolveReference(context, true);
                JSRun_ReleaseSlot(context);
                call(&ip, true, argc);
            } else {
                JSRun_ReleaseSlot(context);
                JSScope_Push(context, made, JSSCOPE_THIS);
                // A marker for NEW_END: a built-in construction returns no value.
                JSBlock_Push(context, JSBLOCK_CALL, 0);
                JSBlock *b = JSBlock_Top(context);
                b->kind = 0;
            }
            break;
        }
        case dispatch_key(JSOP_NEW_END): {
            // After a script constructor the call marker is gone and the return
            // value is on top; after a built-in one a kind-0 marker is.
            if (JSBlock_TopKind(context) == 0 && own_blocks() > 0)
                JSBlock_Pop(context);
            else
                JSStack_Drop(context);
            JSStack_PushObject(context, context->thisObject);
            JSScope_Pop(context);
            break;
        }
        case dispatch_key(JSOP_DELETE):
            JSRun_Delete(context);
            JSRun_ReleaseSlot(context);
            JSStack_PushUndefined(context);
            break;
        case dispatch_key(JSOP_END): ip = end; break;
        case dispatch_key(JSOP_FUNC_BEGIN_EXPR):
            JSStack_PushFunction(context, LONG(ip), context->document, context->window);
            ip = next(function_end(ip));
            break;
        case dispatch_key(JSOP_SWITCH_BEGIN):
            JSBlock_Push(context, JSBLOCK_SWITCH, 0);  // position: the recorded default, 0 none
            break;
        case dispatch_key(JSOP_SWITCH_DUP): {
            JSValue *top = JSStack_Peek(context, 0);
            switch (top->type) {
            case JSVALUE_NUMBER: JSStack_PushNumber(context, top->number); break;
            case JSVALUE_STRING: JSStack_PushString(context, top->text, top->textLength); break;
            case JSVALUE_BOOLEAN: JSStack_PushBoolean(context, top->boolean); break;
            case JSVALUE_OBJECT: JSStack_PushObject(context, top->object); break;
            case JSVALUE_FUNCTION:
                JSStack_PushFunction(context, top->function.position, top->function.owner, top->function.scope);
                break;
            case JSVALUE_UNDEFINED: JSStack_PushUndefined(context); break;
            default: JSContext_Raise(context, JSERR_CONVERSION);
            }
            break;
        }
        case dispatch_key(JSOP_SWITCH_CASE): {
            JSBlock *b = JSBlock_Top(context);
            if (b->kind != JSBLOCK_SWITCH)
                JSContext_Raise(context, JSERR_MARKERSTACK);
            if (pop_condition()) {
                b->position = 0;
            } else {
                ULONG before;
                ip = switch_walk(ip, false, &before);
            }
            break;
        }
        case dispatch_key(JSOP_SWITCH_FALLTHROUGH): {
            ULONG before;
            ULONG p = switch_walk(ip, true, &before);
            ip = op(p) == JSOP_SWITCH_END ? before : next(p);
            break;
        }
        case dispatch_key(JSOP_SWITCH_DEFAULT): {
            JSBlock *b = JSBlock_Top(context);
            if (b->kind != JSBLOCK_SWITCH)
                JSContext_Raise(context, JSERR_MARKERSTACK);
            b->position = ip;
            ULONG before;
            ip = switch_walk(ip, false, &before);
            break;
        }
        case dispatch_key(JSOP_SWITCH_END): {
            JSBlock *b = JSBlock_Top(context);
            if (b->kind != JSBLOCK_SWITCH)
                JSContext_Raise(context, JSERR_MARKERSTACK);
            if (b->position) {
                tick();
                ip = b->position;
                b->position = 0;
            } else {
                JSStack_Drop(context);
                JSBlock_Pop(context);
            }
            break;
        }
        case dispatch_key(JSOP_DO_BEGIN): JSBlock_Push(context, JSBLOCK_DO, ip); break;
        case dispatch_key(JSOP_DO_COND):
            if (pop_condition()) {
                tick();
                ip = JSBlock_Expect(context, JSBLOCK_DO);
            } else {
                JSBlock_Pop(context);
            }
            break;
        case dispatch_key(JSOP_FORIN_BEGIN): {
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
            break;
        }
        case dispatch_key(JSOP_FORIN_NEXT): {
            JSBlock *b = JSBlock_Top(context);
            if (b->kind != JSBLOCK_FORIN)
                JSContext_Raise(context, JSERR_MARKERSTACK);
            JSForInRecord *record = b->forIn;
            record->next++;
            if (size_t(record->next) >= record->names.size()) {
                ip = next(match(ip, JSOP_FORIN_NEXT, JSOP_FORIN_NEXT, JSOP_FORIN_END));
                JSBlock_Pop(context);
                break;
            }
            const std::string &name = record->names[size_t(record->next)];
            JSStack_PushString(context, name.data(), ULONG(name.size()));
            JSRun_TakeSlot(context, record->name.data(), ULONG(record->name.size()), false);
            JSRun_Assign(context, JSASSIGN_DECLARE);
            JSRun_ReleaseSlot(context);
            break;
        }
        case dispatch_key(JSOP_FORIN_END):
            tick();
            ip = JSBlock_Expect(context, JSBLOCK_FORIN);
            break;
        case dispatch_key(JSOP_LINENO):
            context->linePosition = here;
            context->line = LONG(be16(*reinterpret_cast<const UWORD *>(data(here))));
            break;
        case dispatch_key(JSOP_PUSH_INT): {
            LONG value = LONG(BE_Read32(data(here)));
            if (quick_constant(value, &ip))
                break;
            JSStack_PushNumber(context, value);
            break;
        }
        case dispatch_key(JSOP_PUSH_REAL): {
            uint64_t bits = BE_Read64(data(here));  // one swapped load
            double value;
            std::memcpy(&value, &bits, 8);
            if (quick_constant(value, &ip))
                break;
            JSStack_PushNumber(context, value);
            break;
        }
        case dispatch_key(JSOP_PUSH_STR):
            JSStack_PushString(context, data(here), ULONG(strnlen(data(here), data_length(here))));
            break;
        case dispatch_key(JSOP_PUSH_BOOL): {
            const UBYTE *d = reinterpret_cast<const UBYTE *>(data(here));
            ULONG len = data_length(here);
            ULONG value = 0;
            for (ULONG i = 0; i < len && i < 4; i++)
                value = (value << 8) | d[i];
            JSStack_PushBoolean(context, value != 0);
            break;
        }
        case dispatch_key(JSOP_PUSH_OBJECT): {
            const UBYTE *d = reinterpret_cast<const UBYTE *>(data(here));
            uint64_t bits = 0;
            for (ULONG i = 0; i < data_length(here) && i < 8; i++)
                bits = (bits << 8) | d[i];
            JSStack_PushObject(context, reinterpret_cast<JSObject *>(uintptr_t(bits)));
            break;
        }
        case dispatch_key(JSOP_PUSH_FUNCPTR): {
            const UBYTE *d = reinterpret_cast<const UBYTE *>(data(here));
            LONG value = LONG((ULONG(d[0]) << 24) | (ULONG(d[1]) << 16) | (ULONG(d[2]) << 8) | d[3]);
            JSStack_PushFunction(context, value, context->document, context->window);
            break;
        }
        case dispatch_key(JSOP_PUSH_VARNAME):
            if (ULONG taken = ip < end ? quick_read(here, ip) : 0) {
                ip += taken;  // the evaluation and the operators have no data
                break;
            }
            if (ip < end && op(ip) == JSOP_FUNC_ASSIGNPARM && quick_parameter(here)) {
                ip = quick_parameters(ip + 1);
                break;
            }
            if (ULONG after = quick_step(here, ip)) {
                ip = after;
                break;
            }
            if (ULONG after = w & WORD_ASSIGN ? quick_assign(here, ip) : 0) {
                ip = after;
                break;
            }
            [[fallthrough]];
        case dispatch_key(JSOP_PUSH_REFOP):
            JSRun_TakeCodeSlot(context, here, o == JSOP_PUSH_REFOP);
            if (o == JSOP_PUSH_VARNAME)
                JSRun_SetSlotPosition(context, here);
            break;
        case dispatch_key(JSOP_FUNC_BEGIN): ip = next(function_end(ip)); break;
        case dispatch_key(JSOP_CREATE_REGEXP): {
            const char *d = data(here);
            ULONG len = ULONG(strnlen(d, data_length(here)));
            if (len < 2)
                JSContext_Raise(context, JSERR_CONVERSION);
            JSObject *object = JSRegExp_Create(context, d + 2, len - 2, d[0] == 'i', d[1] == 'g');
            JSStack_PushObject(context, object);
            break;
        }
        default:
            JSContext_Raise(context, JSERR_UNKNOWNOPCODE);
        }
    }
}

}  // namespace

void JSRun_Interpret(JSContext *context, ULONG start, ULONG end)
{
    Interp interp{context, context->runtime, end};
    interp.run(start);
}
