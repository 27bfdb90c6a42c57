/*
 * Builds each script run's context inside a memory pool that the context itself owns, so deleting
 * that one pool also gives back the context, and reports run-time errors by throwing them.
 */
#include "script/JSContext.h"

#include <new>

#include "script/JSBlock.h"

JSContext *JSContext_New()
{
    JSPool *pool = JSPool_Create(4096, 2048, true);
    if (!pool)
        return nullptr;
    void *memory = JSPool_Alloc(pool, sizeof(JSContext));
    if (!memory) {
        JSPool_Delete(pool);
        return nullptr;
    }
    auto *context = new (memory) JSContext{};
    context->pool = pool;
    NewMinList(&context->stack);
    NewMinList(&context->blocks);
    NewMinList(&context->scopes);
    context->referenceIndex = -1;
    return context;
}

void JSContext_Free(JSContext *context)
{
    if (!context)
        return;
    // For-in records live outside the pool; a run that ended early leaves some.
    for (MinNode *node = context->blocks.mlh_Head; node->mln_Succ; node = node->mln_Succ)
        delete reinterpret_cast<JSBlock *>(node)->forIn;
    // Placement new needs this explicit destructor call: the slots vector and the url string hold
    // heap memory of their own, which deleting the pool would not free.
    context->~JSContext();
    JSPool_Delete(context->pool);  // the context itself lives in its pool
}

void JSContext_Raise(JSContext *context, LONG code)
{
    (void)context;
    throw JSRunError{code};
}

ULONG List_CountNodes(const MinList *list)
{
    ULONG count = 0;
    for (const MinNode *node = list->mlh_Head; node->mln_Succ; node = node->mln_Succ)
        count++;
    return count;
}
