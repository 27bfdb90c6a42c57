/*
 * Replaces the with-object or the `this` object of a context and puts the old one back later; both
 * kinds share one list, so leaving must mirror entering exactly.
 */
#include "script/JSScope.h"

#include "script/JSList.h"

void JSScope_Push(JSContext *context, JSObject *object, LONG kind)
{
    auto *entry = static_cast<JSScopeEntry *>(JSPool_Alloc(context->pool, sizeof(JSScopeEntry)));
    if (!entry)
        JSContext_Raise(context, JSERR_OUTOFMEMORY);
    JSObject *&slot = kind == JSSCOPE_THIS ? context->thisObject : context->withObject;
    entry->kind = kind;
    // Read before the slot is overwritten; a NULL is saved and restored like an object.
    entry->saved = slot;
    slot = object;
    JSList_AddHead(&context->scopes, &entry->node);
    context->scopeDepth++;
}

void JSScope_Pop(JSContext *context)
{
    MinNode *node = context->scopes.mlh_Head;
    if (!node->mln_Succ)
        JSContext_Raise(context, JSERR_MARKERSTACK);
    auto *entry = reinterpret_cast<JSScopeEntry *>(node);
    JSList_Remove(node);
    context->scopeDepth--;
    (entry->kind == JSSCOPE_THIS ? context->thisObject : context->withObject) = entry->saved;
    JSPool_Free(context->pool, entry, sizeof(JSScopeEntry));
}
