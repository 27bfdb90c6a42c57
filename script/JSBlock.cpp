#include "script/JSBlock.h"

#include <new>

#include "script/JSList.h"

JSBlock *JSBlock_Top(JSContext *context)
{
    MinNode *node = context->blocks.mlh_Head;
    if (!node->mln_Succ)
        JSContext_Raise(context, JSERR_MARKERSTACK);
    return reinterpret_cast<JSBlock *>(node);
}

void JSBlock_Push(JSContext *context, LONG kind, ULONG position)
{
    JSBlock *block = context->spareBlocks;
    if (block) {
        context->spareBlocks = *reinterpret_cast<JSBlock **>(block);
    } else {
        block = static_cast<JSBlock *>(JSPool_AllocUncleared(context->pool, sizeof(JSBlock)));
        if (!block)
            JSContext_Raise(context, JSERR_OUTOFMEMORY);
    }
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
    JSList_Remove(&block->node);
    context->blockDepth--;
    delete block->forIn;
    *reinterpret_cast<JSBlock **>(block) = context->spareBlocks;
    context->spareBlocks = block;
}
