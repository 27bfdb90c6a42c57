/*
 * Wraps a piece of script code as an object: a code position together with the owner and scope it
 * runs with. JSFunction_New builds the object from a JSFunctionValue by passing tags through
 * OM_NEW, and JSFunction_Value takes the same parts out again. Between the two, the dispatcher
 * answers property, value and conversion methods from the instance data and hands the rest to the
 * JSObject class. It also passes the collector's mark on to the objects the function refers to.
 * The class must be created before the first function is made.
 */
#include <cstring>

#include "platform/base/BigEndian.h"
#include "platform/intuition/RootClass.h"
#include "script/JSClasses.h"
#include "script/JSGC.h"
#include "script/JSOpcode.h"
#include "script/JSRun.h"

namespace {

IClass *function_class = nullptr;

struct FunctionData {
    // Index into the runtime's code; zero or less means there is no script code to scan, as
    // parameter_count checks.
    LONG position;
    // Held without a count or lock: the mark handler keeps it alive, and the collector resets it
    // through MA_JsFunction_This when the owner is disposed.
    JSObject *owner;
    JSObject *arguments;  // the Array of the latest call
    JSObject *scope;
    ULONG runtime;  // the serial of the runtime whose code `position` indexes
};

const JSPropDesc function_table[] = {
    {"arguments", JSVALUE_OBJECT, 145},
    {"arity", JSVALUE_NUMBER, 146},
    {"caller", JSVALUE_FUNCTION, 147},
    {nullptr, 0, 0},
};

// The parameters a function declares (its length): the bindings at the
// start of its code, counted in the runtime of the run in progress when
// the function belongs to it (0 otherwise, and for native methods).
LONG parameter_count(const FunctionData *data)
{
    JSContext *context = JSRun_CurrentContext();
    // A position means something only within its own runtime's code, so the function's scope must
    // be the window of the running context before that code is read.
    if (data->position <= 0 || !context || context->window != data->scope)
        return 0;
    const JSRuntime *runtime = context->runtime;
    LONG count = 0;
    // Walks whole instructions, with `p` counted in words. Code that binds two parameters holds
    // two JSOP_FUNC_ASSIGNPARM, with name pushes and line records around them, and gives 2; the
    // first other opcode stops the scan.
    for (ULONG p = ULONG(data->position); p < runtime->used;) {
        UWORD opcode = BE_Read16(runtime->code + p);
        if (opcode == JSOP_FUNC_ASSIGNPARM)
            count++;
        else if (opcode != JSOP_PUSH_VARNAME && opcode != JSOP_LINENO)
            break;  // FUNC_PARMCLEANUP ends the bindings
        // For opcodes with data the word after the opcode holds the length; it is read only if it
        // lies inside the used code. The step must cover the data too, or data words would be
        // taken for opcodes.
        ULONG length = JSOpcode_HasData(opcode) && p + 1 < runtime->used ? BE_Read16(runtime->code + p + 1) : 0;
        p += JSOpcode_Words(opcode, length);
    }
    return count;
}

void parse_tags(FunctionData *data, const TagItem *tags)
{
    // Serves both OM_NEW and OM_SET. Fields whose tag is absent keep their value, which lets the
    // collector clear the owner or the scope alone.
    const TagItem *state = tags;
    while (TagItem *tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MA_JsFunction_Code: data->position = LONG(tag->ti_Data); break;
        case MA_JsFunction_This: data->owner = reinterpret_cast<JSObject *>(tag->ti_Data); break;
        case MA_JsFunction_Scope: data->scope = reinterpret_cast<JSObject *>(tag->ti_Data); break;
        default: break;
        }
    }
}

IPTR function_dispatch(IClass *cl, Object *obj, Msg msg)
{
    // Handled before the switch because `obj` is no instance yet, so the INST_DATA below would be
    // wrong for it.
    if (msg->MethodID == OM_NEW) {
        TagItem tags[] = {{MA_JsClassName, reinterpret_cast<IPTR>("Function")},
                          {TAG_MORE, reinterpret_cast<IPTR>(reinterpret_cast<opSet *>(msg)->ops_AttrList)}};
        opSet set{OM_NEW, tags, nullptr};
        auto *created = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&set)));
        if (created)
            parse_tags(static_cast<FunctionData *>(INST_DATA(cl, created)), reinterpret_cast<opSet *>(msg)->ops_AttrList);
        return reinterpret_cast<IPTR>(created);
    }
    auto *data = static_cast<FunctionData *>(INST_DATA(cl, obj));
    switch (msg->MethodID) {
    case OM_SET:
        parse_tags(data, reinterpret_cast<opSet *>(msg)->ops_AttrList);
        return DoSuperMethodA(cl, obj, msg);
    case OM_GET: {
        auto *get = reinterpret_cast<opGet *>(msg);
        switch (get->opg_AttrID) {
        case MA_JsFunction_Code: *get->opg_Storage = IPTR(data->position); return 1;
        case MA_JsFunction_This: *get->opg_Storage = reinterpret_cast<IPTR>(data->owner); return 1;
        case MA_JsFunction_Scope: *get->opg_Storage = reinterpret_cast<IPTR>(data->scope); return 1;
        default: return DoSuperMethodA(cl, obj, msg);
        }
    }
    case MM_JsSetContext: {
        // The owner, the scope and the arguments are reachable through the function.
        LONG gen = LONG(reinterpret_cast<MP_JsSetContext *>(msg)->generation);
        // Queues the references only at the first mark of a generation, so cycles end, such as a
        // scope whose variable holds this function. The test must come before the superclass call,
        // which records the new generation.
        if (LONG(DoMethod(obj, MM_JsGetContext)) != gen) {
            JSGC_MarkLater(data->owner, gen);
            JSGC_MarkLater(data->scope, gen);
            JSGC_MarkLater(data->arguments, gen);
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    case MM_JsGetValue: {
        auto *m = reinterpret_cast<MP_JsGetValue *>(msg);
        *m->type = JSVALUE_FUNCTION;
        *m->value = reinterpret_cast<IPTR>(&data->position);
        *m->length = 8;
        return 1;
    }
    case MM_JsSetValue: {
        auto *m = reinterpret_cast<MP_JsSetValue *>(msg);
        // A value too short to hold a position is ignored, yet the method still reports success;
        // owner and scope stay as they are.
        if (m->length >= sizeof(LONG))
            std::memcpy(&data->position, m->value, sizeof(LONG));
        return 1;
    }
    case MM_JsGetProperty: {
        auto *m = reinterpret_cast<MP_JsGetProperty *>(msg);
        if (std::strcmp(m->name, "arguments") == 0) {
            // Made at the first read and kept, so repeated reads give the same array until
            // MM_JsFunction_SetArguments replaces it.
            if (!data->arguments)
                data->arguments = JSArray_New();
            JSReply_Object(m->reply, data->arguments);
            return 1;
        }
        if (std::strcmp(m->name, "length") == 0) {
            // Counted anew at each read, so the same function can give 2 during a run in its own
            // window and 0 outside it.
            JSReply_Integer(m->reply, parameter_count(data));
            return 1;
        }
        // Returns 0 here instead of asking the superclass, so a property of either name stored
        // there is not looked up.
        if (std::strcmp(m->name, "arity") == 0 || std::strcmp(m->name, "caller") == 0)
            return 0;
        return DoSuperMethodA(cl, obj, msg);
    }
    case MM_JsFindProperty: {
        const char *name = reinterpret_cast<MP_JsFindProperty *>(msg)->name;
        if (std::strcmp(name, "arguments") == 0)
            return JSVALUE_OBJECT;
        // "length" is found by a property test but is not added to the names in
        // MM_JsListProperties.
        if (std::strcmp(name, "length") == 0)
            return JSVALUE_NUMBER;
        return DoSuperMethodA(cl, obj, msg);
    }
    case MM_JsListProperties: {
        auto *names = reinterpret_cast<MP_JsListProperties *>(msg)->names;
        names->emplace_back("arguments");
        names->emplace_back("arity");
        return DoSuperMethodA(cl, obj, msg);
    }
    case MM_JsToString:
        *reinterpret_cast<MP_JsToString *>(msg)->text = "[Function]";
        return 1;
    case MM_JsFunction_SetArguments:
        // Stores the pointer, not a copy; from then on the mark handler keeps the array alive with
        // the function.
        data->arguments = reinterpret_cast<MP_JsFunction_SetArguments *>(msg)->array;
        return 1;
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

IClass *JSFunction_GetClass() { return function_class; }

bool JSFunction_CreateClass()
{
    (void)function_table;
    function_class = MakeClass(nullptr, nullptr, JSObject_GetClass(), sizeof(FunctionData), 0);
    if (function_class)
        SetClassDispatcher(function_class, function_dispatch);
    return function_class != nullptr;
}

void JSFunction_DeleteClass()
{
    // A failed FreeClass, with functions still alive, leaves the pointer set, so JSFunction_Value
    // goes on recognising them.
    if (function_class && FreeClass(function_class))
        function_class = nullptr;
}

bool JSFunction_Value(JSObject *object, LONG *position, JSObject **owner, JSObject **scope, ULONG *runtime)
{
    // For an object of another class the outputs are left untouched, so callers must test the
    // result before using them.
    if (!JS_IsInstance(object, function_class))
        return false;
    auto *data = static_cast<FunctionData *>(INST_DATA(function_class, static_cast<Object *>(object)));
    *position = data->position;
    *owner = data->owner;
    *scope = data->scope;
    // The serial is optional: callers that do not need it pass null.
    if (runtime)
        *runtime = data->runtime;
    return true;
}

JSObject *JSFunction_New(const JSFunctionValue &value, bool implicit)
{
    JSObject *object = JS_NewObjectTags(function_class, MA_JsFunction_Code, value.position, MA_JsFunction_This,
                                        value.owner, MA_JsFunction_Scope, value.scope, MA_JsImplicit, implicit);
    // No tag carries the serial, so it is written straight into the new object; OM_SET cannot
    // change it later.
    if (object)
        static_cast<FunctionData *>(INST_DATA(function_class, static_cast<Object *>(object)))->runtime = value.runtime;
    return object;
}
