#pragma once
// The interpreter's control flow that loops and calls take on every round,
// in line: matching block ends, branches, loop markers, entering and
// returning from script calls, the clock tick. The rest is JSInterpFlow.cpp.

#include "script/JSBlock.h"
#include "script/JSInterp.h"
#include "script/JSList.h"
#include "script/JSNumberCells.h"
#include "script/JSResolve.h"
#include "script/JSRun.h"
#include "script/JSScope.h"
#include "script/JSStack.h"

// Walks from p (the instruction after the opening one) to the closing
// instruction that brings the depth to 0; its position. Error 6 at the end.
inline ULONG JSInterp::match(ULONG p, UWORD open1, UWORD open2, UWORD close)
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

// Drops values and scope entries down to what the block had at its start.
inline void JSInterp::unwind_to(JSBlock *block)
{
    while (context->depth > block->stackDepth)
        JSStack_Drop(context);
    while (context->scopeDepth > block->scopeDepth)
        JSScope_Pop(context);
}

// Returns from the innermost call of this interpreter call: the return value
// (on top) stays, everything the call left above its arguments goes. False
// when there is no call to return from.
inline bool JSInterp::do_return(ULONG *ip)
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

// The returning call's locals: mostly each the newest of its name, made here
// without a wrapper; the rest go the general way.
inline void JSInterp::drop_locals()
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

// Begins a script call at `position`: the call marker, made here in one go
// (every field stored once), records `stackDepth`, the stack depth below the
// call's arguments.
inline void JSInterp::enter_call(ULONG *ip, LONG position, bool constructor, ULONG stackDepth)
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

// The top value as a condition: a boolean (what comparisons leave) is read
// in place.
inline LONG JSInterp::pop_condition()
{
    MinNode *node = context->stack.mlh_Head;
    if (node->mln_Succ && reinterpret_cast<JSValue *>(node)->type == JSVALUE_BOOLEAN) {
        LONG value = reinterpret_cast<JSValue *>(node)->boolean;
        JSStack_Drop(context);
        return value;
    }
    return JSStack_PopBoolean(context);
}

// FOR_COND: the body, whose start the loop's marker keeps (so a round asks
// the cache only once), or past the loop.
[[gnu::always_inline]] inline ULONG JSInterp::for_condition(ULONG ip, bool condition)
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
inline JSBlock *JSInterp::for_block()
{
    MinNode *node = context->blocks.mlh_Head;
    return node->mln_Succ && reinterpret_cast<JSBlock *>(node)->kind == JSBLOCK_FOR
               ? reinterpret_cast<JSBlock *>(node)
               : nullptr;
}

// The while loop's marker on top goes (it has no for-in record).
inline void JSInterp::pop_while()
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

// EX_IF or EX_WHILE (`o`) with its condition taken: where the code goes on
// from `ip` (the instruction after the branch).
inline ULONG JSInterp::branch(UWORD o, ULONG ip, bool condition)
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

// Where the loop of the top marker (of `kind`) starts again; error 10 for
// another marker or none.
inline ULONG JSInterp::loop_start(LONG kind)
{
    MinNode *node = context->blocks.mlh_Head;
    if (node->mln_Succ && reinterpret_cast<JSBlock *>(node)->kind == kind)
        return reinterpret_cast<JSBlock *>(node)->position;
    return JSBlock_Expect(context, kind);  // the error
}

// FOR_END: on to the step, whose start the loop's marker keeps.
inline ULONG JSInterp::for_end()
{
    tick();
    ULONG p = loop_start(JSBLOCK_FOR);
    JSBlock *block = reinterpret_cast<JSBlock *>(context->blocks.mlh_Head);
    if (!block->step)
        block->step = next(match(p, JSOP_FOR_PRECOND, JSOP_FOR_PRECOND, JSOP_FOR_COND));
    return block->step;
}

// Code without loops and calls ends by itself.
inline void JSInterp::tick()
{
    if (++ticks > 64) {
        ticks = 0;
        time_check();
    }
}
