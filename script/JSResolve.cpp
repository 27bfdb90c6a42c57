#include "script/JSResolve.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "platform/base/BigEndian.h"
#include "script/JSClasses.h"
#include "script/JSHandlerStamp.h"
#include "script/JSObject.h"
#include "script/JSRun.h"
#include "script/JSRuntime.h"
#include "script/JSStack.h"

namespace {

ULONG find_property(JSObject *object, const char *name)
{
    if (!object)
        return 0;
    MP_JsFindProperty m{MM_JsFindProperty, name};
    return ULONG(JS_Do(object, reinterpret_cast<Msg>(&m)));
}

// Reads a property of a base object (or the fallbacks for no answer).
// A property node a plain Object holds under a name: what its class answers
// to the get message, without the trip through the dispatchers.
JSPropertyNode *plain_object_node(JSObject *base, std::string_view name)
{
    IClass *cl = JSObject_GetClass();
    if (!base || OCLASS(static_cast<Object *>(base)) != cl || name == "valueOf")
        return nullptr;
    JSPropertyList *list = static_cast<JSObjectData *>(INST_DATA(cl, static_cast<Object *>(base)))->properties;
    return list ? JS_FindNode(list, name) : nullptr;
}

// `name` ends at name.size() with a zero (a slot's name).
void read_property(JSContext *context, JSObject *base, std::string_view name_view)
{
    const char *name = name_view.data();
    JSReply reply{};
    MP_JsGetProperty m{MM_JsGetProperty, name, &reply};
    if (JSPropertyNode *node = plain_object_node(base, name_view)) {
        switch (node->held) {
        case JSVALUE_NUMBER: return JSStack_PushNumber(context, node->number);
        case JSVALUE_BOOLEAN: return JSStack_PushBoolean(context, node->boolean);
        case JSVALUE_STRING: return JSStack_PushString(context, JS_NodeText(node), JS_NodeTextLength(node));
        default: JSReply_Object(&reply, node->value); break;
        }
    } else if (!base || !JS_Do(base, reinterpret_cast<Msg>(&m))) {
        if (std::strcmp(name, "toString") == 0)
            JSStack_PushFunction(context, -1, base, context->window);
        else
            JSStack_PushUndefined(context);
        return;
    }
    switch (reply.type) {
    case JSVALUE_NUMBER:
        JSStack_PushNumber(context, *reinterpret_cast<const double *>(reply.value));
        break;
    case JSVALUE_STRING:
        JSStack_PushString(context, reinterpret_cast<const char *>(reply.value), reply.length);
        break;
    case JSVALUE_BOOLEAN:
        JSStack_PushBoolean(context, LONG(reply.value));
        break;
    case JSVALUE_OBJECT: {
        auto *value = reinterpret_cast<JSObject *>(reply.value);
        LONG position;
        JSObject *owner, *scope;
        ULONG serial;
        if (base && value && OCLASS(static_cast<Object *>(value)) == JSFunction_GetClass() &&
            JSFunction_Value(value, &position, &owner, &scope, &serial) && position > 0) {
            // A script function read as a member: called, its base is `this`.
            JSStack_PushFunctionValue(context, JSFunctionValue{position, 1, serial, base, scope});
            break;
        }
        JSRun_PushRead(context, value);
        break;
    }
    case JSVALUE_FUNCTION:
        // A handler read back belongs to the runtime it was written for,
        // not to the reader's.
        if (ULONG stamp = LONG(reply.value) > 0 ? JSHandlerStamp_Get(JSObjRef_Target(base), LONG(reply.value)) : 0)
            JSStack_PushFunctionValue(context, JSFunctionValue{LONG(reply.value), 0, stamp, base, context->window});
        else
            JSStack_PushFunction(context, LONG(reply.value), base, context->window);
        break;
    case JSVALUE_UNDEFINED:
        JSStack_PushUndefined(context);
        break;
    default:
        JSContext_Raise(context, JSERR_PROPERTYTYPE);
    }
}

// The new variable object for the top value.
JSObject *make_variable(JSContext *context, std::string_view name, LONG level)
{
    JSValue *value = JSStack_Peek(context, 0);
    JSObject *object = nullptr;
    switch (value->type) {
    case JSVALUE_NUMBER:
        if ((object = JSRuntime_TakeRecycled(JSNumber_GetClass())))
            *JSNumber_SlotOf(object) = value->number;  // a kept wrapper is an implicit Number
        else
            object = JSNumber_New(value->number, true);
        break;
    case JSVALUE_STRING:
        if ((object = JSRuntime_TakeRecycled(JSString_GetClass())) &&
            !DoMethod(static_cast<Object *>(object), MM_JsSetValue, value->text, value->textLength)) {
            JSRuntime_ReleaseVariableObject(object);
            object = nullptr;
        }
        if (!object)
            object = JSString_New(value->text, value->textLength, true);
        break;
    case JSVALUE_BOOLEAN:
        if ((object = JSRuntime_TakeRecycled(JSBoolean_GetClass())))
            DoMethod(static_cast<Object *>(object), MM_JsSetValue, &value->boolean, 4);
        else
            object = JSBoolean_New(value->boolean, true);
        break;
    case JSVALUE_OBJECT:
        if ((object = JSRuntime_TakeRecycled(JSObjRef_GetClass())))
            JSObjRef_SetTarget(object, value->object);
        else
            object = JS_NewObjectTags(JSObjRef_GetClass(), MA_JsObjRef_Target, value->object);
        break;
    case JSVALUE_FUNCTION:
        object = JSFunction_New(value->function, false);
        break;
    case JSVALUE_UNDEFINED:
        object = JS_NewObjectTags(JSObject_GetClass(), MA_JsUndefined, TRUE);
        break;
    default:
        JSContext_Raise(context, JSERR_CONVERSION);
    }
    if (!object)
        JSContext_Raise(context, JSERR_OUTOFMEMORY);
    // Name and level straight into the base data: this runs for every new
    // value of a variable. Every object made above is a script object.
    auto *data = static_cast<JSObjectData *>(INST_DATA(JSObject_GetClass(), static_cast<Object *>(object)));
    if (!JSObject_SetVariableName(data, name, level))
        JSContext_Raise(context, JSERR_OUTOFMEMORY);
    return object;
}

// The variable of `level` for the top value: a number goes into a cell of
// its own (nothing can take a reference to a number variable, reading it
// gives the number), anything else into a new variable object.
inline JSVariable number_variable(JSContext *context, double number, LONG level)
{
    double *cell = context->runtime->numberCells.take();
    if (!cell)
        JSContext_Raise(context, JSERR_OUTOFMEMORY);
    *cell = number;
    return JSVariable{nullptr, level, cell};
}

// Whether a local may hold the object itself instead of a reference object:
// a plain Object or an Array reads back as itself (JSRun_PushRead), is never
// changed in place by an assignment and is never given back by its variable,
// so each call of a function taking objects makes no object per parameter.
inline bool held_directly(const JSValue *value, LONG level)
{
    if (level < 1 || value->type != JSVALUE_OBJECT || !value->object)
        return false;
    IClass *cl = OCLASS(static_cast<Object *>(value->object));
    if (cl != JSObject_GetClass() && cl != JSArray_GetClass())
        return false;
    auto *data = static_cast<JSObjectData *>(INST_DATA(JSObject_GetClass(), static_cast<Object *>(value->object)));
    return !data->undefinedMarker && !data->implicit;
}

JSVariable new_variable(JSContext *context, std::string_view name, LONG level)
{
    JSValue *value = JSStack_Peek(context, 0);
    if (value->type == JSVALUE_NUMBER)
        return number_variable(context, value->number, level);
    if (held_directly(value, level))
        return JSVariable{value->object, level, nullptr};
    JSObject *object = make_variable(context, name, level);
    return JSVariable{object, level, JSNumber_ImplicitSlot(object)};
}

// Adds the variable to its name's list (and to the locals above level 0);
// what it holds is given back when memory is short.
inline void add_variable(JSContext *context, std::vector<JSVariable> *list, const JSVariable &variable)
{
    bool listed = false;
    try {
        list->push_back(variable);
        listed = true;
        if (variable.level > 0)
            context->runtime->locals.emplace_back(list, variable.level);
    } catch (const std::bad_alloc &) {
        if (listed)
            list->pop_back();
        if (variable.object)
            JSRuntime_ReleaseVariableObject(variable.object);
        else
            context->runtime->numberCells.give(variable.number);
        JSContext_Raise(context, JSERR_OUTOFMEMORY);
    }
}

// An implicit wrapper of the same kind as the value takes the value in place:
// nothing else can hold it, since reading it gives the primitive.
bool update_in_place(JSContext *context, JSObject *object)
{
    JSObjectData *data = JSObject_Data(object);
    if (!data || !data->implicit || data->receiver)
        return false;
    JSValue *value = JSStack_Peek(context, 0);
    IClass *cl = OCLASS(static_cast<Object *>(object));
    switch (value->type) {
    case JSVALUE_NUMBER:
        if (cl != JSNumber_GetClass())
            return false;
        if (double *number = JSNumber_ImplicitSlot(object)) {
            *number = value->number;
            return true;
        }
        return DoMethod(static_cast<Object *>(object), MM_JsSetValue, &value->number, 8) != 0;
    case JSVALUE_STRING:
        if (cl != JSString_GetClass())
            return false;
        return DoMethod(static_cast<Object *>(object), MM_JsSetValue, value->text, value->textLength) != 0;
    case JSVALUE_BOOLEAN:
        if (cl != JSBoolean_GetClass())
            return false;
        return DoMethod(static_cast<Object *>(object), MM_JsSetValue, &value->boolean, 4) != 0;
    default:
        return false;
    }
}

// The same for a long text whose value nobody reads after the assignment:
// the String takes the stack's block instead of a copy of it.
bool take_in_place(JSContext *context, JSObject *object)
{
    JSObjectData *data = JSObject_Data(object);
    if (!data || !data->implicit || data->receiver || OCLASS(static_cast<Object *>(object)) != JSString_GetClass())
        return false;
    char *chars;
    ULONG length;
    void *allocation = JSStack_ReleaseText(context, &chars, &length);
    if (!allocation)
        return false;
    JSString_Adopt(object, allocation, chars, length);
    return true;
}

// A primitive written over a wrapper of its kind in a plain Object or Array
// goes into that wrapper (which nothing else sees); the property moves to the
// end as any write does.
bool write_in_place(JSContext *context, JSObject *target, const char *name)
{
    IClass *cl = OCLASS(static_cast<Object *>(target));
    if (cl != JSObject_GetClass() && cl != JSArray_GetClass())
        return false;
    JSObjectData *data = JSObject_Data(target);
    if (!data || !data->properties)
        return false;
    // A compact element holds no wrapper to update (and stays compact).
    if (LONG index = JS_ElementIndex(name); index >= 0 && JS_CompactElement(data->properties, ULONG(index)))
        return false;
    JSPropertyNode *node = JS_FindNode(data->properties, name);
    if (!node || !update_in_place(context, JS_NodeValue(node)))
        return false;
    return JS_SetProperty(data->properties, name, node->value);
}

// The code that calls the function at position, which an element runs
// from its start as it runs a handler of its page's attributes (a
// function's start is not such code).
LONG handler_call(JSContext *context, LONG position)
{
    LONG start = JSCode_EmitCall(context->runtime, position);
    if (start <= 0)
        JSContext_Raise(context, JSERR_OUTOFMEMORY);
    return start;
}

void write_property(JSContext *context, JSObject *target, const char *name, ULONG type)
{
    JSValue *value = JSStack_Peek(context, 0);
    MP_JsSetProperty m{MM_JsSetProperty, name, nullptr, 0, type};
    double number;
    LONG word;
    JSObject *object;
    std::string text;
    switch (type) {
    case JSVALUE_NUMBER:
        number = JSStack_PeekNumber(context, 0);
        m.value = &number;
        m.length = 8;
        break;
    case JSVALUE_STRING:
        if (value->type == JSVALUE_STRING) {
            m.value = value->text;
            m.length = value->textLength;
        } else {
            text = JSStack_PeekString(context, 0);
            m.value = text.data();
            m.length = text.size();
        }
        break;
    case JSVALUE_BOOLEAN:
        word = JSStack_PeekBoolean(context, 0);
        m.value = &word;
        m.length = 4;
        break;
    case JSVALUE_OBJECT:
    case JSVALUE_UNDEFINED:
        object = value->type == JSVALUE_UNDEFINED ? nullptr : JSStack_PeekObject(context, 0);
        m.value = &object;
        m.length = 4;
        m.type = JSVALUE_OBJECT;
        break;
    case JSVALUE_FUNCTION: {
        JSObject *owner = nullptr, *scope = nullptr;
        ULONG serial = 0;
        word = JSStack_PeekFunction(context, 0, &owner, &scope, &serial);
        // A handler keeps only the position, run later in its window's
        // runtime: one of another runtime's code would run other code.
        if (word > 0 && scope && scope != context->window)
            JSContext_Raise(context, JSERR_FOREIGNHANDLER);
        if (word > 0 && serial && serial != context->runtime->serial)
            JSContext_Raise(context, JSERR_STALEFUNCTION);
        if (word > 0)
            word = handler_call(context, word);
        m.value = &word;
        m.length = 4;
        break;
    }
    default:
        JSContext_Raise(context, JSERR_PROPERTYTYPE);
    }
    if (!target || !JS_Do(target, reinterpret_cast<Msg>(&m))) {
        context->errorObject = target;
        JSContext_Raise(context, JSERR_READONLY);
    }
    if (type == JSVALUE_FUNCTION && word > 0)
        JSHandlerStamp_Set(JSObjRef_Target(target), word, context->runtime->serial);
}

}  // namespace

void JSRun_TakeSlot(JSContext *context, const char *name, ULONG length, bool property)
{
    if (context->referenceIndex - context->slotBase >= JSCONTEXT_SLOTS - 1)
        JSContext_Raise(context, JSERR_TOOMANYREFS);
    LONG index = context->referenceIndex + 1;
    if (length > JSCONTEXT_NAMESIZE - 1)
        length = JSCONTEXT_NAMESIZE - 1;
    try {
        if (context->slots.size() <= size_t(index))
            context->slots.resize(size_t(index) + 8);
        context->slots[size_t(index)].name.assign(name, length);
    } catch (const std::bad_alloc &) {
        JSContext_Raise(context, JSERR_OUTOFMEMORY);
    }
    JSReferenceSlot &slot = context->slots[size_t(index)];
    slot.namePosition = 0;
    slot.property = property;
    slot.base = nullptr;
    slot.position = 0;
    context->referenceIndex = index;
}

const char *JSRun_SlotName(const JSContext *context, LONG index)
{
    const JSReferenceSlot &slot = context->slots[size_t(index)];
    if (ULONG at = slot.namePosition) {
        // Names are stored without their zero; every reader stops at the
        // first zero anyway (a pad byte).
        const UWORD *code = context->runtime->code;
        slot.name.assign(reinterpret_cast<const char *>(&code[at + 2]), BE_Read16(&code[at + 1]));
        slot.namePosition = 0;
    }
    return slot.name.c_str();
}

std::string_view JSRun_SlotNameView(const JSContext *context, LONG index)
{
    (void)JSRun_SlotName(context, index);
    return context->slots[size_t(index)].name.view();
}

std::vector<JSVariable> *JSRun_SlotVariables(JSContext *context)
{
    LONG index = context->referenceIndex;
    JSRuntime *runtime = context->runtime;
    ULONG position = context->slots[index].position;
    if (position && position < runtime->nameCache.size() && runtime->nameCache[position])
        return runtime->nameCache[position];
    std::vector<JSVariable> *list = JSRuntime_VariableList(runtime, JSRun_SlotName(context, index));
    if (list && position) {
        try {
            if (runtime->nameCache.size() <= position)
                runtime->nameCache.resize(runtime->used + 1, nullptr);
            runtime->nameCache[position] = list;
        } catch (const std::bad_alloc &) {
        }
    }
    return list;
}

void JSRun_ReleaseSlot(JSContext *context)
{
    if (context->referenceIndex < 0)
        JSContext_Raise(context, JSERR_MISMATCH);
    context->slots[context->referenceIndex].base = nullptr;
    context->referenceIndex--;
}

namespace {

// Pushes what an object reference points at: Arrays, Functions and plain
// Objects as they are (the usual targets), anything else as the stack
// pushes objects.
void push_target(JSContext *context, JSObject *target)
{
    IClass *cl = target ? OCLASS(static_cast<Object *>(target)) : nullptr;
    if (cl == JSArray_GetClass() || cl == JSFunction_GetClass() ||
        (cl == JSObject_GetClass() &&
         !static_cast<JSObjectData *>(INST_DATA(cl, static_cast<Object *>(target)))->undefinedMarker))
        return JSStack_PushObjectAsIs(context, target);
    JSStack_PushObject(context, target);
}

// The element number of an index name as the element table takes it
// ("0", "17"; not "017", at most 8 digits), or -1.
LONG element_index(const char *name)
{
    if (!name[0] || (name[0] == '0' && name[1]))
        return -1;
    LONG value = 0;
    for (int i = 0; name[i]; i++) {
        if (i == 8 || name[i] < '0' || name[i] > '9')
            return -1;
        value = value * 10 + (name[i] - '0');
    }
    return value;
}

}  // namespace

void JSRun_PushRead(JSContext *context, JSObject *object)
{
    // The engine's own classes are told apart by one class look-up: every
    // variable read and element read comes here.
    IClass *cl = object ? OCLASS(static_cast<Object *>(object)) : nullptr;
    if (cl && (cl == JSNumber_GetClass() || cl == JSObjRef_GetClass() || cl == JSFunction_GetClass() ||
               cl == JSString_GetClass() || cl == JSBoolean_GetClass() || cl == JSObject_GetClass() ||
               cl == JSArray_GetClass())) {
        auto *data = static_cast<JSObjectData *>(INST_DATA(JSObject_GetClass(), static_cast<Object *>(object)));
        if (data->undefinedMarker)
            return JSStack_PushUndefined(context);
        if (cl == JSObjRef_GetClass())
            return push_target(context, JSObjRef_TargetOf(object));  // never the undefined marker
        if (data->implicit) {
            if (cl == JSNumber_GetClass()) {
                return JSStack_PushNumber(context, JSNumber_ValueOf(object));
            } else if (cl == JSString_GetClass()) {
                const char *chars;
                ULONG length;
                if (JSString_Value(object, &chars, &length))
                    return JSStack_PushString(context, chars, length);
            } else if (cl == JSBoolean_GetClass()) {
                LONG boolean;
                if (JSBoolean_Value(object, &boolean))
                    return JSStack_PushBoolean(context, boolean);
            }
        }
        return JSStack_PushObjectAsIs(context, object);
    }
    if (JSObjectData *data = JSObject_Data(object)) {
        if (data->undefinedMarker) {
            JSStack_PushUndefined(context);
            return;
        }
        if (data->implicit) {
            double number;
            LONG boolean;
            const char *chars;
            ULONG length;
            if (JSNumber_Value(object, &number))
                return JSStack_PushNumber(context, number);
            if (JSString_Value(object, &chars, &length))
                return JSStack_PushString(context, chars, length);
            if (JSBoolean_Value(object, &boolean))
                return JSStack_PushBoolean(context, boolean);
        }
        if (OCLASS(static_cast<Object *>(object)) == JSObjRef_GetClass())
            object = JSObjRef_Target(object);  // a reference never holds the undefined marker
        else
            return JSStack_PushObjectAsIs(context, object);
    }
    JSStack_PushObject(context, object);
}

void JSRun_ResolveReference(JSContext *context, bool required, bool keep)
{
    LONG index = context->referenceIndex;
    if (index < 0)
        JSContext_Raise(context, JSERR_MISMATCH);
    std::string_view name_view = JSRun_SlotNameView(context, index);
    const char *name = name_view.data();
    if (context->slots[index].property) {
        JSObject *base = context->slots[index].base;
        if (!base) {
            JSStack_PopObject(context, &base);
            if (keep)
                context->slots[index].base = base;
        }
        read_property(context, base, name_view);
        return;
    }
    if (name[0] == 't' && name[1] == 'h' && name[2] == 'i' && name[3] == 's' && !name[4]) {
        JSStack_PushObject(context, context->thisObject);
        return;
    }
    if (find_property(context->withObject, name)) {
        read_property(context, context->withObject, name_view);
        return;
    }
    if (JSVariable *variable = JSRuntime_FindIn(JSRun_SlotVariables(context), context->level, false)) {
        if (variable->number)
            JSStack_PushNumber(context, *variable->number);
        else
            JSRun_PushRead(context, variable->object);
        return;
    }
    JSObject *bases[] = {context->thisObject, context->document, context->window};
    for (JSObject *base : bases)
        if (find_property(base, name)) {
            read_property(context, base, name_view);
            return;
        }
    if (std::strcmp(name, "RegExp") == 0 && JSRegExp_Holder()) {
        JSStack_PushObject(context, JSRegExp_Holder());
        return;
    }
    if (required)
        JSContext_Raise(context, JSERR_UNDEFINEDNAME);
    JSStack_PushUndefined(context);
}

void JSRun_Assign(JSContext *context, int mode, bool valueUnused)
{
    LONG index = context->referenceIndex;
    if (index < 0)
        JSContext_Raise(context, JSERR_MISMATCH);
    const char *name = JSRun_SlotName(context, index);
    if (mode == JSASSIGN_INITIALISER) {
        if (!JSObject_HoldValue(context->withObject, name, JSStack_Peek(context, 0)))
            write_property(context, context->withObject, name, JSVALUE_OBJECT);
        return;
    }
    if (context->slots[index].property) {
        JSObject *target = context->slots[index].base;
        if (!target) {
            JSStack_Swap(context);
            JSStack_PopObject(context, &target);
        }
        if (!target)
            JSContext_Raise(context, JSERR_UNDEFINEDNAME);
        // An Array element that holds a value wrapper of the new value's kind
        // takes it in place, as the general write below would, found by number.
        if (OCLASS(static_cast<Object *>(target)) == JSArray_GetClass()) {
            JSObjectData *data = JSObject_Data(target);
            JSPropertyList *list = data->properties;
            LONG index = list ? element_index(name) : -1;
            // A number into the compact store (not of arrays whose digit names
            // also stand for list positions): over its element or as the next one.
            if (index >= 0 && !data->arrayLike && JSStack_Peek(context, 0)->type == JSVALUE_NUMBER) {
                if (JS_StoreCompactNumber(list, ULONG(index), JSStack_Peek(context, 0)->number))
                    return;
            }
            JSPropertyNode *node = index >= 0 ? JS_FindElement(list, ULONG(index)) : nullptr;
            if (node && update_in_place(context, JS_NodeValue(node)) && JS_SetProperty(list, name, node->value))
                return;
            // A new element past the end (the table would know it otherwise):
            // its number held in its node, stored without the messages.
            if (!node && index >= 0 && ULONG(index) >= list->count && JS_HashedIndexNames(list) == 0 &&
                JSStack_Peek(context, 0)->type == JSVALUE_NUMBER &&
                JS_HoldProperty(list, name, JSHeldValue{JSVALUE_NUMBER, JSStack_Peek(context, 0)->number}))
                return;
        }
        if (JSObject_HoldValue(target, name, JSStack_Peek(context, 0)))
            return;
        ULONG type = find_property(target, name);
        if (type == JSVALUE_OBJECT && write_in_place(context, target, name))
            return;
        write_property(context, target, name, type ? type : JSVALUE_OBJECT);
        return;
    }
    JSRuntime *runtime = context->runtime;
    LONG level = mode == JSASSIGN_DECLARE ? context->level : 0;
    // The same variable a read would find (the current level first, then level 0).
    std::vector<JSVariable> *list = JSRun_SlotVariables(context);
    if (JSVariable *variable = JSRuntime_FindIn(list, context->level, mode == JSASSIGN_DECLARE)) {
        JSValue *value = JSStack_Peek(context, 0);
        if (variable->number && value->type == JSVALUE_NUMBER) {
            *variable->number = value->number;  // what update_in_place does, without asking the class
            return;
        }
        if (variable->object && valueUnused && take_in_place(context, variable->object))
            return;
        if (variable->object && update_in_place(context, variable->object))
            return;
        JSVariable fresh = new_variable(context, name, variable->level);
        JSObject *old = variable->object;
        double *oldCell = old ? nullptr : variable->number;
        variable->object = fresh.object;
        variable->number = fresh.number;
        if (old)
            JSRuntime_ReleaseVariableObject(old);
        else
            runtime->numberCells.give(oldCell);
        return;
    }
    if (mode == JSASSIGN_NORMAL) {
        JSObject *bases[] = {context->withObject, context->thisObject, context->document};
        for (JSObject *base : bases)
            if (ULONG type = find_property(base, name)) {
                write_property(context, base, name, type);
                return;
            }
    }
    if (!list)
        JSContext_Raise(context, JSERR_OUTOFMEMORY);
    add_variable(context, list, new_variable(context, name, level));
}

void JSRun_DeclareIn(JSContext *context, std::vector<JSVariable> *list, const char *name, ULONG length)
{
    // A number needs no name (it has no object to carry one).
    MinNode *top = context->stack.mlh_Head;
    if (top->mln_Succ && reinterpret_cast<JSValue *>(top)->type == JSVALUE_NUMBER) {
        add_variable(context, list, number_variable(context, reinterpret_cast<JSValue *>(top)->number, context->level));
        return;
    }
    if (length > JSCONTEXT_NAMESIZE - 1)
        length = JSCONTEXT_NAMESIZE - 1;  // as a slot would hold it
    ULONG used = 0;
    while (used < length && name[used])
        used++;
    std::string_view text(name, used);
    add_variable(context, list, new_variable(context, text, context->level));
}

void JSRun_DeclareNumber(JSContext *context, std::vector<JSVariable> *list, double number)
{
    add_variable(context, list, number_variable(context, number, context->level));
}

void JSRun_Delete(JSContext *context)
{
    LONG index = context->referenceIndex;
    if (index < 0)
        JSContext_Raise(context, JSERR_MISMATCH);
    JSObject *target = context->withObject;
    if (context->slots[index].property) {
        target = context->slots[index].base;
        if (!target)
            JSStack_PopObject(context, &target);
    }
    if (target) {
        MP_JsDeleteProperty m{MM_JsDeleteProperty, JSRun_SlotName(context, index)};
        JS_Do(target, reinterpret_cast<Msg>(&m));
    }
}

void JSRun_DropLocals(JSContext *context) { JSRuntime_DropLocals(context->runtime, context->level); }
