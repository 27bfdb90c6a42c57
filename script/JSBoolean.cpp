/*
 * Implements the script's Boolean as a subclass of the script object class, with a 0 or 1 as its
 * instance data. The dispatcher answers the value and conversion methods and hands the rest to the
 * superclass. JSBoolean_New and JSBoolean_Value reach the instance data directly instead of
 * sending a message, so the class has to be created before them.
 */
#include <cstring>

#include "platform/intuition/RootClass.h"
#include "script/JSClasses.h"

namespace {

IClass *boolean_class = nullptr;

struct BooleanData {
    LONG value;
};

IPTR boolean_dispatch(IClass *cl, Object *obj, Msg msg)
{
    // During OM_NEW there is no instance yet, so obj must not be used to find instance data.
    auto *data = msg->MethodID == OM_NEW ? nullptr : static_cast<BooleanData *>(INST_DATA(cl, obj));
    switch (msg->MethodID) {
    case OM_NEW: {
        TagItem tags[] = {{MA_JsClassName, reinterpret_cast<IPTR>("Boolean")},
                          {TAG_MORE, reinterpret_cast<IPTR>(reinterpret_cast<opSet *>(msg)->ops_AttrList)}};
        opSet set{OM_NEW, tags, nullptr};
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&set));
    }
    // The caller gets a pointer into the instance, good only while the object lives.
    case MM_JsGetValue: {
        auto *m = reinterpret_cast<MP_JsGetValue *>(msg);
        *m->type = JSVALUE_BOOLEAN;
        *m->value = reinterpret_cast<IPTR>(&data->value);
        *m->length = 4;
        return 1;
    }
    case MM_JsSetValue:
        // Any nonzero value is stored as 1, so 5 reads back as 1 from MM_JsToNumber.
        data->value = *static_cast<const LONG *>(reinterpret_cast<MP_JsSetValue *>(msg)->value) ? 1 : 0;
        return 1;
    case MM_JsToString:
        *reinterpret_cast<MP_JsToString *>(msg)->text = data->value ? "true" : "false";
        return 1;
    case MM_JsToNumber:
        *reinterpret_cast<MP_JsToNumber *>(msg)->value = data->value;
        return 1;
    case MM_JsToBoolean:
        // An object made by `new` is true whatever it holds (ECMA-262 9.2).
        *reinterpret_cast<MP_JsToBoolean *>(msg)->value = JSObject_Data(obj)->implicit ? data->value : 1;
        return 1;
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

IClass *JSBoolean_GetClass() { return boolean_class; }

bool JSBoolean_CreateClass()
{
    boolean_class = MakeClass(nullptr, nullptr, JSObject_GetClass(), sizeof(BooleanData), 0);
    if (boolean_class)
        SetClassDispatcher(boolean_class, boolean_dispatch);
    return boolean_class != nullptr;
}

void JSBoolean_DeleteClass()
{
    // FreeClass refuses while objects or subclasses remain; the pointer is then kept, so a later
    // call can try again.
    if (boolean_class && FreeClass(boolean_class))
        boolean_class = nullptr;
}

bool JSBoolean_Value(JSObject *object, LONG *value)
{
    if (!JS_IsInstance(object, boolean_class))
        return false;
    *value = static_cast<BooleanData *>(INST_DATA(boolean_class, static_cast<Object *>(object)))->value;
    return true;
}

JSObject *JSBoolean_New(LONG value, bool implicit)
{
    JSObject *object = JS_NewObjectTags(boolean_class, MA_JsImplicit, implicit);
    if (object)
        static_cast<BooleanData *>(INST_DATA(boolean_class, static_cast<Object *>(object)))->value = value ? 1 : 0;
    return object;
}
