#pragma once
// The block stack of a context: one marker for each active loop, switch and
// call, holding the code position the loop goes back to (or the call
// returns to). Kinds: 1 while, 2 for, 3 call return, 4 switch, 5 do-while,
// 6 for-in. Errors raise run-time error 10.
//
// Main task only.

#include <string>
#include <vector>

#include "platform/base/List.h"
#include "platform/base/Types.h"
#include "script/JSContext.h"
#include "script/JSList.h"

enum JSBlockKind : LONG {
    JSBLOCK_WHILE = 1,
    JSBLOCK_FOR = 2,
    JSBLOCK_CALL = 3,
    JSBLOCK_SWITCH = 4,
    JSBLOCK_DO = 5,
    JSBLOCK_FORIN = 6,
};

// The state of one for-in loop: the loop variable and the names still to
// come. Owned by its marker; freed when the marker is popped.
struct JSForInRecord {
    std::string name;
    std::vector<std::string> names;
    LONG next = -1;
};

struct JSBlock {
    MinNode node;
    LONG kind;
    ULONG position;          // a word index into the runtime's code
    JSForInRecord *forIn;    // kind 6 only
    ULONG stackDepth;        // values on the stack when the block began
    ULONG scopeDepth;        // scope entries when the block began
    bool constructor;        // kind 3: the call is a script constructor
    LONG slotBase;           // kind 3: the caller's first reference slot
    LONG line;               // kind 3: the caller's current line and its record
    ULONG linePosition;
    ULONG body;              // kind 2: where the body begins, 0 until known
    ULONG step;              // kind 2: where the step begins, 0 until known
};

// A marker block from the spare list or the pool, not yet on the stack
// (error 1 when memory is short). In line: loops and calls make markers often.
inline JSBlock *JSBlock_Take(JSContext *context)
{
    JSBlock *block = context->spareBlocks;
    if (block) {
        context->spareBlocks = *reinterpret_cast<JSBlock **>(block);
        return block;
    }
    block = static_cast<JSBlock *>(JSPool_AllocUncleared(context->pool, sizeof(JSBlock)));
    if (!block)
        JSContext_Raise(context, JSERR_OUTOFMEMORY);
    return block;
}

// Pushes a marker of `kind` for the code position (no for-in record).
inline void JSBlock_Push(JSContext *context, LONG kind, ULONG position)
{
    JSBlock *block = JSBlock_Take(context);
    block->slotBase = 0;
    block->body = 0;
    block->step = 0;
    block->kind = kind;
    block->position = position;
    block->forIn = nullptr;
    block->stackDepth = context->depth;
    block->scopeDepth = context->scopeDepth;
    block->constructor = false;
    JSList_AddHead(&context->blocks, &block->node);
    context->blockDepth++;
}
// The top marker's position; error 10 when there is none or it has another kind.
ULONG JSBlock_Expect(JSContext *context, LONG kind);
// The top marker's kind, -1 when there is none.
LONG JSBlock_TopKind(const JSContext *context);
// The top marker, for attaching a for-in record; error 10 when there is none.
JSBlock *JSBlock_Top(JSContext *context);
// Removes the top marker and its for-in record; error 10 when there is none.
void JSBlock_Pop(JSContext *context);
