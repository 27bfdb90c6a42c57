/*
 * Reads and pops the context's marker stack, whose newest entry is the head of the list; popped
 * markers go to the spare list that JSBlock_Take draws from.
 */
#include "script/JSBlock.h"

#include <new>

#include "script/JSList.h"

JSBlock *JSBlock_Top(JSContext *context)
{
    MinNode *node = context->blocks.mlh_Head;
    // In an empty list the head is the tail sentinel, which has no successor.
    if (!node->mln_Succ)
        JSContext_Raise(context, JSERR_MARKERSTACK);
    return reinterpret_cast<JSBlock *>(node);
}

ULONG JSBlock_Expect(JSContext *context, LONG kind)
{
    JSBlock *block = JSBlock_Top(context);
    if (block->kind != kind)
        JSContext_Raise(context, JSERR_MARKERSTACK);
    return block->position;
}

LONG JSBlock_TopKind(const JSContext *context)
{
    const MinNode *node = context->blocks.mlh_Head;
    return node->mln_Succ ? reinterpret_cast<const JSBlock *>(node)->kind : -1;
}

void JSBlock_Pop(JSContext *context)
{
    JSBlock *block = JSBlock_Top(context);
    // Unlinked first, because the spare link written below overwrites the start of the node.
    JSList_Remove(&block->node);
    context->blockDepth--;
    delete block->forIn;
    *reinterpret_cast<JSBlock **>(block) = context->spareBlocks;
    context->spareBlocks = block;
}
