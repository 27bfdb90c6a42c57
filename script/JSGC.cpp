#include "script/JSGC.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/App.h"
#include "core/MethodQueue.h"
#include "include/ScriptIds.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/Object.h"
#include "script/JSBlock.h"
#include "script/JSClasses.h"
#include "script/JSContext.h"
#include "script/JSGCHeap.h"
#include "script/JSHandlerStamp.h"
#include "script/JSObject.h"
#include "script/JSRuntime.h"
#include "script/JSScope.h"

namespace {

JSGCHeap own_heap;
JSGCHeap *heap = &own_heap;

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
    std::vector<JSObject *> &pending = heap->pending;
    while (!pending.empty()) {
        JSObject *object = pending.back();
        pending.pop_back();
        MP_JsSetContext m{MM_JsSetContext, IPTR(gen)};
        JS_Do(object, reinterpret_cast<Msg>(&m));
    }
}

LONG object_generation(JSObject *object) { return LONG(DoMethod(static_cast<Object *>(object), MM_JsGetContext)); }

// Takes the place out of the table and offers it for reuse.
void free_place(size_t place)
{
    heap->table[place] = nullptr;
    try {
        heap->freePlaces.push_back(place);
    } catch (const std::bad_alloc &) {
        // The place is simply not reused.
    }
    heap->registered--;
}

}  // namespace

JSGCHeap *JSGC_SetHeap(JSGCHeap *newHeap)
{
    JSGCHeap *previous = heap == &own_heap ? nullptr : heap;
    heap = newHeap ? newHeap : &own_heap;
    return previous;
}

void JSGC_Register(JSObject *object)
{
    if (object)
        JSGC_RegisterData(object, JSObject_Data(object));
}

void JSGC_RegisterData(JSObject *object, JSObjectData *data)
{
    if (data ? data->gcPlace >= 0 : heap->places.count(object) != 0)
        return;
    std::vector<JSObject *> &table = heap->table;
    size_t place;
    if (!heap->freePlaces.empty()) {
        place = heap->freePlaces.back();
        heap->freePlaces.pop_back();
        table[place] = object;
    } else {
        place = table.size();
        try {
            if (table.size() == table.capacity())
                // Growing by half keeps appends linear with less room unused
                // than doubling (the table is a word an object).
                table.reserve(table.size() + std::max<size_t>(1024, table.size() / 2));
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
        heap->places[object] = place;
    heap->registered++;
}

void JSGC_UnregisterData(JSObject *object, JSObjectData *data)
{
    if (data->gcPlace < 0)
        return;
    size_t place = size_t(data->gcPlace);
    data->gcPlace = -1;
    // An object of another heap leaves this one's table as it is.
    if (place < heap->table.size() && heap->table[place] == object)
        free_place(place);
}

void JSGC_Unregister(JSObject *object)
{
    if (JSObjectData *data = JSObject_Data(object))
        return JSGC_UnregisterData(object, data);
    auto it = heap->places.find(object);
    if (it == heap->places.end())
        return;
    size_t place = it->second;
    heap->places.erase(it);
    free_place(place);
}

bool JSGC_IsRegistered(JSObject *object)
{
    if (JSObjectData *data = JSObject_Data(object))
        return data->gcPlace >= 0;
    return object && heap->places.count(object);
}

LONG JSGC_Generation() { return heap->generation; }

void JSGC_MarkLater(JSObject *object, LONG gen)
{
    (void)gen;
    if (object)
        heap->pending.push_back(object);
}

namespace {
void skip_note(JSObject *object);
}  // namespace

ULONG JSGC_Collect()
{
    if (heap->sweeping)
        return 0;
    heap->generation++;
    if (heap->generation < 0)
        heap->generation = 0;
    LONG gen = heap->generation;
    // The queue holds at most about one entry per object: made to that size
    // at once, it never stands in two copies while it grows (a collection
    // at the end of a run is when memory peaks), and it goes after the
    // marking instead of being kept between collections.
    heap->pending.clear();
    try {
        heap->pending.reserve(heap->registered + heap->roots.size() + 64);
    } catch (const std::bad_alloc &) {
        // It grows as it is filled.
    }
    for (JSObject *root : heap->roots)
        JSGC_MarkLater(root, gen);
    for (JSRuntime *runtime : heap->runtimes)
        mark_runtime(runtime, gen);
    for (JSContext *context : heap->contexts)
        mark_context(context, gen);
    drain(gen);
    std::vector<JSObject *>().swap(heap->pending);

    // Sweep: dispose what no root reached. Disposing takes the entry out.
    // What goes with an object (a frame's page view, its elements) may
    // still be held by what lives on.
    JSGC_BeginForget();
    heap->sweeping = true;
    ULONG disposed = 0;
    for (size_t i = 0; i < heap->table.size(); i++) {
        JSObject *object = heap->table[i];
        if (object && object_generation(object) != gen) {
            // Out of the table first: the object's memory is gone after the dispose.
            JSGC_Unregister(object);
            // Nothing that lives on reached it: only what goes with it is noted.
            skip_note(object);
            DisposeObject(static_cast<Object *>(object));
            skip_note(nullptr);
            disposed++;
        }
    }
    heap->sweeping = false;
    JSGC_EndForget();
    return disposed;
}

namespace {

// The target of the queued collection, made at the first request; its
// data says whether a collection waits.
struct SoonData {
    bool queued;
};
IClass *g_soonClass = nullptr;
Object *g_soonTarget = nullptr;

SoonData *soon_data() { return static_cast<SoonData *>(INST_DATA(g_soonClass, g_soonTarget)); }

IPTR soon_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID != MM_JsCollectSoon)
        return DoSuperMethodA(cl, obj, msg);
    soon_data()->queued = false;
    (void)JSGC_Collect();
    return 0;
}

}  // namespace

void JSGC_CollectSoon()
{
    // A sweep disposing objects is the collection asked for.
    if (heap->sweeping)
        return;
    if (!g_soonClass && (g_soonClass = MakeClass(nullptr, ROOTCLASS, nullptr, sizeof(SoonData), 0)) != nullptr)
        SetClassDispatcher(g_soonClass, soon_dispatch);
    if (g_soonClass && !g_soonTarget && (g_soonTarget = NewObject(g_soonClass, nullptr, TAG_DONE)) != nullptr)
        soon_data()->queued = false;
    if (g_soonTarget && !soon_data()->queued)
        soon_data()->queued = MethodQueue_Push(g_soonTarget, 1, MM_JsCollectSoon);
}

void JSGC_FreeAll()
{
    // A queued collection is dropped with its target.
    if (g_soonTarget) {
        DisposeObject(g_soonTarget);
        g_soonTarget = nullptr;
    }
    // Bounded: what the roots keep alive is disposed unconditionally at the end.
    for (int round = 0; round < 8 && heap->registered; round++)
        if (JSGC_Collect() == 0)
            break;
    heap->sweeping = true;
    for (size_t i = 0; i < heap->table.size(); i++)
        if (JSObject *object = heap->table[i]) {
            JSGC_Unregister(object);
            DisposeObject(static_cast<Object *>(object));
        }
    heap->sweeping = false;
    heap->table.clear();
    heap->freePlaces.clear();
    heap->places.clear();
    heap->registered = 0;
}

namespace {

template <typename T>
void remove_from(std::vector<T *> &list, T *item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}

}  // namespace

void JSGC_AddRoot(JSObject *object)
{
    if (object)
        heap->roots.push_back(object);
}

void JSGC_RemoveRoot(JSObject *object) { remove_from(heap->roots, object); }
void JSGC_AddRuntime(JSRuntime *runtime) { heap->runtimes.push_back(runtime); }
void JSGC_RemoveRuntime(JSRuntime *runtime) { remove_from(heap->runtimes, runtime); }
void JSGC_AddContext(JSContext *context) { heap->contexts.push_back(context); }
void JSGC_RemoveContext(JSContext *context) { remove_from(heap->contexts, context); }

ULONG JSGC_Count() { return heap->registered; }

namespace {

IPTR note_disposed(Hook *hook, APTR object, APTR message);

// The objects disposed since the outermost JSGC_BeginForget (their
// addresses only: nothing is read through them).
struct ForgetState {
    int depth = 0;
    std::unordered_set<const void *> gone;
    Hook hook{note_disposed, nullptr};
    Hook *previous = nullptr;
    const void *skipped = nullptr;  // the object a sweep disposes of itself
};

ForgetState &forget_state()
{
    static ForgetState state;
    return state;
}

IPTR note_disposed(Hook *hook, APTR object, APTR message)
{
    ForgetState &state = forget_state();
    JSHandlerStamp_Forget(object);
    try {
        if (object != state.skipped)
            state.gone.insert(object);
    } catch (const std::bad_alloc &) {
        App_InternalError("Out of mem for GC (forget)");
    }
    (void)hook;
    return state.previous ? CallHookPkt(state.previous, object, message) : 0;
}

void skip_note(JSObject *object) { forget_state().skipped = object; }

bool is_gone(const ForgetState &state, const JSObject *object) { return object && state.gone.count(object); }

void forget_in_object(const ForgetState &state, JSObject *object)
{
    if (JSObject *target = JSObjRef_Target(object); target != object && is_gone(state, target))
        JSObjRef_SetTarget(object, nullptr);
    if (JS_IsInstance(object, JSFunction_GetClass())) {
        IPTR owner = 0, scope = 0;
        auto *obj = static_cast<Object *>(object);
        if (GetAttr(MA_JsFunction_This, obj, &owner) && is_gone(state, reinterpret_cast<JSObject *>(owner)))
            SetAttrs(obj, MA_JsFunction_This, IPTR(0), TAG_DONE);
        if (GetAttr(MA_JsFunction_Scope, obj, &scope) && is_gone(state, reinterpret_cast<JSObject *>(scope)))
            SetAttrs(obj, MA_JsFunction_Scope, IPTR(0), TAG_DONE);
    }
    JSObjectData *data = JSObject_Data(object);
    if (!data || !data->properties)
        return;
    for (MinNode *n = data->properties->list.mlh_Head; n->mln_Succ; n = n->mln_Succ) {
        auto *node = reinterpret_cast<JSPropertyNode *>(n);
        if (!node->held && is_gone(state, node->value))
            node->value = nullptr;
    }
    if (JSElementStore *store = data->properties->elements; store && store->objects)
        for (double &slot : store->values)
            if (JS_SlotIsObject(slot) && is_gone(state, JS_SlotObject(slot)))
                slot = JS_SlotOfObject(nullptr);
}

void forget_in_function(const ForgetState &state, JSFunctionValue &function)
{
    if (is_gone(state, function.owner)) {
        function.owner = nullptr;
        function.method = 0;
    }
    if (is_gone(state, function.scope))
        function.scope = nullptr;
}

void forget_in_context(const ForgetState &state, JSContext *context)
{
    for (MinNode *n = context->stack.mlh_Head; n->mln_Succ; n = n->mln_Succ) {
        auto *value = reinterpret_cast<JSValue *>(n);
        if (value->type == JSVALUE_OBJECT && is_gone(state, value->object))
            value->object = nullptr;
        else if (value->type == JSVALUE_FUNCTION)
            forget_in_function(state, value->function);
    }
    for (JSObject **held : {&context->withObject, &context->errorObject})
        if (is_gone(state, *held))
            *held = nullptr;
    if (is_gone(state, context->thisObject))
        context->thisObject = context->window;
}

void forget_all(const ForgetState &state)
{
    // The heap's table holds only live objects; the noted ones are out of it.
    for (JSObject *object : heap->table)
        if (object)
            forget_in_object(state, object);
    for (JSRuntime *runtime : heap->runtimes)
        std::erase_if(runtime->remembered, [&](JSObject *object) { return is_gone(state, object); });
    for (JSContext *context : heap->contexts)
        forget_in_context(state, context);
    std::erase_if(heap->roots, [&](JSObject *object) { return is_gone(state, object); });
}

}  // namespace

void JSGC_BeginForget()
{
    ForgetState &state = forget_state();
    if (state.depth++ > 0)
        return;
    state.previous = Intuition_SetDisposeHook(&state.hook);
}

void JSGC_EndForget()
{
    ForgetState &state = forget_state();
    if (state.depth <= 0 || --state.depth > 0)
        return;
    Hook *current = Intuition_SetDisposeHook(state.previous);
    if (current != &state.hook)
        Intuition_SetDisposeHook(current);  // someone else's since: left in place
    state.previous = nullptr;
    if (!state.gone.empty())
        forget_all(state);
    state.gone.clear();
}
