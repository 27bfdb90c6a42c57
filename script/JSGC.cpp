#include "script/JSGC.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <vector>

#include "core/App.h"
#include "platform/intuition/Object.h"
#include "script/JSBlock.h"
#include "script/JSContext.h"
#include "script/JSObject.h"
#include "script/JSRuntime.h"
#include "script/JSScope.h"

namespace {

// The table: every registered object with its place, so unregistering
// (from a dispose) is quick and nothing is disposed twice.
std::vector<JSObject *> table;
std::vector<size_t> free_places;
std::unordered_map<JSObject *, size_t> places;
LONG generation = 0;
bool sweeping = false;

std::vector<JSObject *> roots;
std::vector<JSRuntime *> runtimes;
std::vector<JSContext *> contexts;
std::vector<JSObject *> pending;  // objects to mark

void mark_value_stack(JSContext *context, LONG gen)
{
    for (MinNode *n = context->stack.mlh_Head; n->mln_Succ; n = n->mln_Succ) {
        auto *value = reinterpret_cast<JSValue *>(n);
        if (value->type == JSVALUE_OBJECT && value->object)
            JSGC_MarkLater(value->object, gen);
        else if (value->type == JSVALUE_FUNCTION) {
            JSGC_MarkLater(value->function.owner, gen);
            JSGC_MarkLater(value->function.scope, gen);
        }
    }
}

void mark_context(JSContext *context, LONG gen)
{
    mark_value_stack(context, gen);
    JSGC_MarkLater(context->document, gen);
    JSGC_MarkLater(context->thisObject, gen);
    JSGC_MarkLater(context->window, gen);
    JSGC_MarkLater(context->withObject, gen);
    JSGC_MarkLater(context->errorObject, gen);
    for (MinNode *n = context->scopes.mlh_Head; n->mln_Succ; n = n->mln_Succ)
        JSGC_MarkLater(reinterpret_cast<JSScopeEntry *>(n)->saved, gen);
    for (const JSReferenceSlot &slot : context->slots)
        JSGC_MarkLater(slot.base, gen);
}

void mark_runtime(JSRuntime *runtime, LONG gen)
{
    for (auto &entry : runtime->variables)
        for (const JSVariable &variable : entry.second)
            JSGC_MarkLater(variable.object, gen);
    for (JSObject *object : runtime->remembered)
        JSGC_MarkLater(object, gen);
}

void drain(LONG gen)
{
    while (!pending.empty()) {
        JSObject *object = pending.back();
        pending.pop_back();
        MP_JsSetContext m{MM_JsSetContext, IPTR(gen)};
        JS_Do(object, reinterpret_cast<Msg>(&m));
    }
}

LONG object_generation(JSObject *object) { return LONG(DoMethod(static_cast<Object *>(object), MM_JsGetContext)); }

}  // namespace

ULONG registered = 0;

void JSGC_Register(JSObject *object)
{
    if (object)
        JSGC_RegisterData(object, JSObject_Data(object));
}

void JSGC_RegisterData(JSObject *object, JSObjectData *data)
{
    if (data ? data->gcPlace >= 0 : places.count(object) != 0)
        return;
    size_t place;
    if (!free_places.empty()) {
        place = free_places.back();
        free_places.pop_back();
        table[place] = object;
    } else {
        place = table.size();
        try {
            if (table.size() == table.capacity())
                table.reserve(table.size() + 1024);
            table.push_back(object);
        } catch (const std::bad_alloc &) {
            // The object stays unregistered (and is never disposed).
            App_InternalError("Out of mem for GC (%ld)", long(table.size()));
            return;
        }
    }
    if (data)
        data->gcPlace = LONG(place);
    else
        places[object] = place;
    registered++;
}

void JSGC_UnregisterData(JSObjectData *data)
{
    if (data->gcPlace < 0)
        return;
    size_t place = size_t(data->gcPlace);
    data->gcPlace = -1;
    table[place] = nullptr;
    try {
        free_places.push_back(place);
    } catch (const std::bad_alloc &) {
        // The place is simply not reused.
    }
    registered--;
}

void JSGC_Unregister(JSObject *object)
{
    if (JSObjectData *data = JSObject_Data(object))
        return JSGC_UnregisterData(data);
    auto it = places.find(object);
    if (it == places.end())
        return;
    size_t place = it->second;
    places.erase(it);
    table[place] = nullptr;
    free_places.push_back(place);
    registered--;
}

LONG JSGC_Generation() { return generation; }

void JSGC_MarkLater(JSObject *object, LONG gen)
{
    (void)gen;
    if (object)
        pending.push_back(object);
}

ULONG JSGC_Collect()
{
    if (sweeping)
        return 0;
    generation++;
    if (generation < 0)
        generation = 0;
    LONG gen = generation;
    pending.clear();
    for (JSObject *root : roots)
        JSGC_MarkLater(root, gen);
    for (JSRuntime *runtime : runtimes)
        mark_runtime(runtime, gen);
    for (JSContext *context : contexts)
        mark_context(context, gen);
    drain(gen);

    // Sweep: dispose what no root reached. Disposing takes the entry out.
    sweeping = true;
    ULONG disposed = 0;
    for (size_t i = 0; i < table.size(); i++) {
        JSObject *object = table[i];
        if (object && object_generation(object) != gen) {
            // Out of the table first: the object's memory is gone after the dispose.
            JSGC_Unregister(object);
            DisposeObject(static_cast<Object *>(object));
            disposed++;
        }
    }
    sweeping = false;
    return disposed;
}

void JSGC_FreeAll()
{
    // Bounded: what the roots keep alive is disposed unconditionally at the end.
    for (int round = 0; round < 8 && registered; round++)
        if (JSGC_Collect() == 0)
            break;
    sweeping = true;
    for (size_t i = 0; i < table.size(); i++)
        if (JSObject *object = table[i]) {
            JSGC_Unregister(object);
            DisposeObject(static_cast<Object *>(object));
        }
    sweeping = false;
    table.clear();
    free_places.clear();
    places.clear();
    registered = 0;
}

void JSGC_AddRoot(JSObject *object)
{
    if (object)
        roots.push_back(object);
}

void JSGC_RemoveRoot(JSObject *object)
{
    auto it = std::find(roots.begin(), roots.end(), object);
    if (it != roots.end())
        roots.erase(it);
}

void JSGC_AddRuntime(JSRuntime *runtime) { runtimes.push_back(runtime); }

void JSGC_RemoveRuntime(JSRuntime *runtime)
{
    auto it = std::find(runtimes.begin(), runtimes.end(), runtime);
    if (it != runtimes.end())
        runtimes.erase(it);
}

void JSGC_AddContext(JSContext *context) { contexts.push_back(context); }

void JSGC_RemoveContext(JSContext *context)
{
    auto it = std::find(contexts.begin(), contexts.end(), context);
    if (it != contexts.end())
        contexts.erase(it);
}

ULONG JSGC_Count() { return registered; }
