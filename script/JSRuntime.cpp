#include "script/JSRuntime.h"

#include <cstdlib>
#include <new>

#include "platform/intuition/Object.h"
#include "script/JSContext.h"
#include "script/JSGC.h"
#include "script/JSClasses.h"
#include "script/JSEvent.h"
#include "script/JSNavigator.h"
#include "script/JSObject.h"

namespace {

JSRuntimeObjectMaker g_screenMaker = nullptr;

void add_builtin(JSRuntime *runtime, const char *name, JSObject *object)
{
    if (!object)
        return;
    SetAttrs(static_cast<Object *>(object), MA_JsName, name, MA_JsLevel, 0);
    JSRuntime_AddVariable(runtime, name, object, 0);
}

// The navigator and Event objects are also held by the runtime itself, so
// a script that gives their names other values does not free them.
JSObject *remember(JSRuntime *runtime, JSObject *object)
{
    if (object)
        runtime->remembered.push_back(object);
    return object;
}

}  // namespace

JSRuntime *JSRuntime_Create()
{
    auto *runtime = new (std::nothrow) JSRuntime{};
    if (!runtime)
        return nullptr;
    runtime->code = static_cast<UWORD *>(std::calloc(JSRUNTIME_INITIALCODE, sizeof(UWORD)));
    if (!runtime->code) {
        delete runtime;
        return nullptr;
    }
    runtime->used = 1;
    runtime->capacity = JSRUNTIME_INITIALCODE;
    static ULONG last_serial = 0;
    last_serial = last_serial % 0x7fffffffu + 1;  // 31 bits, as function values keep it
    runtime->serial = last_serial;
    JSGC_AddRuntime(runtime);
    if (JSObject_GetClass()) {
        runtime->navigator = remember(runtime, JS_NewObject(JSNavigator_GetClass(), nullptr));
        add_builtin(runtime, "navigator", runtime->navigator);
        runtime->event = remember(runtime, JS_NewObject(JSEvent_GetClass(), nullptr));
        add_builtin(runtime, "Event", runtime->event);
        add_builtin(runtime, "Math", JSMath_NewHolder());
        add_builtin(runtime, "String", JSString_NewHolder());
        if (g_screenMaker)
            add_builtin(runtime, "screen", g_screenMaker());
        add_builtin(runtime, "Date", JSDate_NewHolder());
    }
    return runtime;
}

void JSRuntime_SetScreenMaker(JSRuntimeObjectMaker maker) { g_screenMaker = maker; }

void JSRuntime_Free(JSRuntime *runtime)
{
    if (!runtime)
        return;
    JSGC_RemoveRuntime(runtime);
    std::free(runtime->code);
    delete runtime;
}

bool JSRuntime_AddVariable(JSRuntime *runtime, const std::string &name, JSObject *object, LONG level)
{
    try {
        std::vector<JSVariable> &list = runtime->variables[name];
        list.push_back(JSVariable{object, level, JSNumber_ImplicitSlot(object)});
        if (level > 0)
            runtime->locals.emplace_back(&list, level);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

void JSRuntime_DropLocals(JSRuntime *runtime, LONG level)
{
    if (level < 1)
        level = 1;
    while (!runtime->locals.empty() && runtime->locals.back().second >= level) {
        std::vector<JSVariable> &list = *runtime->locals.back().first;
        runtime->locals.pop_back();
        // Each entry stands for one variable, mostly the newest of its name.
        if (!list.empty() && list.back().level >= level) {
            JSVariable &v = list.back();
            if (v.object)
                JSRuntime_ReleaseVariableObject(v.object);
            else
                runtime->numberCells.give(v.number);
            list.pop_back();
            continue;
        }
        // Variables made since the call began are at the end; one of an
        // outer call (level above 0, below this one) marks where they start.
        for (size_t i = list.size(); i-- > 0;) {
            if (list[i].level >= level) {
                if (list[i].object)
                    JSRuntime_ReleaseVariableObject(list[i].object);
                else
                    runtime->numberCells.give(list[i].number);
                if (i + 1 == list.size())
                    list.pop_back();
                else
                    list.erase(list.begin() + long(i));
            } else if (list[i].level > 0) {
                break;
            }
        }
    }
}

std::vector<JSVariable> *JSRuntime_VariableList(JSRuntime *runtime, std::string_view name)
{
    auto it = runtime->variables.find(name);
    if (it != runtime->variables.end())
        return &it->second;
    try {
        return &runtime->variables.try_emplace(std::string(name)).first->second;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

JSVariable *JSRuntime_FindIn(std::vector<JSVariable> *list, LONG level, bool exact)
{
    if (!list || list->empty())
        return nullptr;
    // The newest variable of the current level is the usual answer.
    if (list->back().level == level)
        return &list->back();
    // Newest first. A variable of the current level is the answer at once;
    // else the newest of level 0. A variable of a level between 0 and this
    // one belongs to a caller, and every variable of the current call is
    // newer than those (callers wait while it runs): past the first of them
    // only a level-0 variable can still be the answer.
    JSVariable *global = nullptr;
    bool past = false;
    for (size_t i = list->size(); i-- > 0;) {
        JSVariable &v = (*list)[i];
        if (v.level == level)
            return &v;
        if (v.level == 0) {
            if (!global)
                global = &v;
            if (past && !exact)
                return global;
        } else if (v.level < level) {
            if (exact)
                return nullptr;
            if (global)
                return global;
            past = true;
        }
    }
    return exact ? nullptr : global;
}

JSVariable *JSRuntime_FindVariable(JSRuntime *runtime, std::string_view name, LONG level, bool exact)
{
    auto it = runtime->variables.find(name);
    return it == runtime->variables.end() ? nullptr : JSRuntime_FindIn(&it->second, level, exact);
}

bool JSRuntime_IsPrivateVariable(JSObject *object)
{
    if (!object)
        return false;
    // One class look-up for the engine's own classes (every returning call
    // asks this for each of its locals).
    IClass *cl = OCLASS(static_cast<Object *>(object));
    if (cl == JSObjRef_GetClass())
        return true;
    if (cl == JSNumber_GetClass() || cl == JSString_GetClass() || cl == JSBoolean_GetClass() ||
        cl == JSObject_GetClass()) {
        auto *data = static_cast<JSObjectData *>(INST_DATA(JSObject_GetClass(), static_cast<Object *>(object)));
        return cl == JSObject_GetClass() ? data->undefinedMarker : data->implicit;
    }
    return false;
}

namespace {

// Value wrappers let go of by their variables, kept for the next variable
// of the same class instead of being disposed and made again.
constexpr size_t recycle_limit = 256;
constexpr ULONG recycled_text_limit = 256;
std::vector<JSObject *> recycled_numbers, recycled_strings, recycled_booleans, recycled_references;

std::vector<JSObject *> *recycle_bin(IClass *cl)
{
    if (cl == JSObjRef_GetClass())
        return &recycled_references;
    if (cl == JSNumber_GetClass())
        return &recycled_numbers;
    if (cl == JSString_GetClass())
        return &recycled_strings;
    if (cl == JSBoolean_GetClass())
        return &recycled_booleans;
    return nullptr;
}

}  // namespace

void JSRuntime_ReleaseVariableObject(JSObject *object)
{
    if (!object)
        return;
    // Every returning call comes here for each of its locals: one class
    // look-up, and the collector told with the data at hand.
    IClass *cl = OCLASS(static_cast<Object *>(object));
    std::vector<JSObject *> *bin = recycle_bin(cl);
    if (!bin && cl != JSObject_GetClass())
        return;
    auto *data = static_cast<JSObjectData *>(INST_DATA(JSObject_GetClass(), static_cast<Object *>(object)));
    if (cl == JSObject_GetClass() ? !data->undefinedMarker : (cl != JSObjRef_GetClass() && !data->implicit))
        return;
    if (data->receiver)
        return;  // a call still reads it: the collector disposes it after
    JSGC_UnregisterData(object, data);
    // A String waiting for reuse keeps no long text (the next one sets its own).
    const char *chars;
    ULONG length;
    if (cl == JSString_GetClass() && JSString_Value(object, &chars, &length) && length > recycled_text_limit)
        DoMethod(static_cast<Object *>(object), MM_JsSetValue, "", 0);
    if (bin && bin->size() < recycle_limit) {
        try {
            bin->push_back(object);
            return;
        } catch (const std::bad_alloc &) {
        }
    }
    DisposeObject(static_cast<Object *>(object));
}

JSObject *JSRuntime_TakeRecycled(IClass *cl)
{
    std::vector<JSObject *> *bin = recycle_bin(cl);
    if (!bin || bin->empty())
        return nullptr;
    JSObject *object = bin->back();
    bin->pop_back();
    JSGC_RegisterData(object, static_cast<JSObjectData *>(INST_DATA(JSObject_GetClass(), static_cast<Object *>(object))));
    return object;
}

void JSRuntime_FlushRecycled()
{
    for (auto *bin : {&recycled_numbers, &recycled_strings, &recycled_booleans, &recycled_references}) {
        for (JSObject *object : *bin)
            DisposeObject(static_cast<Object *>(object));
        bin->clear();
    }
}

void JSRuntime_RemoveVariable(JSRuntime *runtime, const std::string &name, JSVariable *variable)
{
    auto it = runtime->variables.find(name);
    if (it == runtime->variables.end())
        return;
    auto &list = it->second;
    if (!variable->object)
        runtime->numberCells.give(variable->number);
    list.erase(list.begin() + (variable - list.data()));
}

void JSRuntime_Broadcast(JSRuntime *runtime, IPTR *message)
{
    for (auto &entry : runtime->variables)
        for (const JSVariable &v : entry.second)
            if (v.object)
                DoMethodA(static_cast<Object *>(v.object), reinterpret_cast<Msg>(message));
    for (JSObject *object : runtime->remembered)
        DoMethodA(static_cast<Object *>(object), reinterpret_cast<Msg>(message));
    if (JSContext *context = runtime->running)
        for (MinNode *n = context->stack.mlh_Head; n->mln_Succ; n = n->mln_Succ) {
            auto *value = reinterpret_cast<JSValue *>(n);
            if (value->type == JSVALUE_OBJECT && value->object)
                DoMethodA(static_cast<Object *>(value->object), reinterpret_cast<Msg>(message));
        }
}
