#include <cmath>
#include <cstring>

#include "platform/intuition/RootClass.h"
#include "script/JSClasses.h"

namespace {

IClass *number_class = nullptr;

struct NumberData {
    double value;
};

// Text of the value in a radix of 2 to 16: the value as an unsigned 32-bit
// integer, upper-case digits; 0 gives the empty text.
std::string radix_text(double value, LONG radix)
{
    if (radix < 2)
        radix = 2;
    if (radix > 16)
        radix = 16;
    uint32_t n = 0;
    if (std::isfinite(value)) {
        double t = std::trunc(value);
        n = uint32_t(int64_t(std::fmod(t, 4294967296.0)));
    }
    std::string text;
    while (n) {
        text.insert(text.begin(), "0123456789ABCDEF"[n % uint32_t(radix)]);
        n /= uint32_t(radix);
    }
    return text;
}

IPTR number_dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        TagItem tags[] = {{MA_JsClassName, reinterpret_cast<IPTR>("Number")},
                          {TAG_MORE, reinterpret_cast<IPTR>(reinterpret_cast<opSet *>(msg)->ops_AttrList)}};
        opSet set{OM_NEW, tags, nullptr};
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&set));
    }
    case MM_JsGetValue: {
        auto *m = reinterpret_cast<MP_JsGetValue *>(msg);
        *m->type = JSVALUE_NUMBER;
        *m->value = reinterpret_cast<IPTR>(&static_cast<NumberData *>(INST_DATA(cl, obj))->value);
        *m->length = 8;
        return 1;
    }
    case MM_JsSetValue: {
        auto *m = reinterpret_cast<MP_JsSetValue *>(msg);
        std::memcpy(&static_cast<NumberData *>(INST_DATA(cl, obj))->value, m->value, 8);
        return 1;
    }
    case MM_JsToString: {
        auto *m = reinterpret_cast<MP_JsToString *>(msg);
        double value = static_cast<NumberData *>(INST_DATA(cl, obj))->value;
        if (m->radix == 0) {
            char buffer[JSVALUE_NUMBERTEXT];
            m->text->assign(buffer, JSValue_NumberText(value, buffer));
        } else {
            *m->text = radix_text(value, LONG(m->radix));
        }
        return 1;
    }
    case MM_JsToNumber:
        *reinterpret_cast<MP_JsToNumber *>(msg)->value = static_cast<NumberData *>(INST_DATA(cl, obj))->value;
        return 1;
    case MM_JsToBoolean:
        *reinterpret_cast<MP_JsToBoolean *>(msg)->value = static_cast<NumberData *>(INST_DATA(cl, obj))->value != 0;
        return 1;
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

IClass *JSNumber_GetClass() { return number_class; }

bool JSNumber_CreateClass()
{
    number_class = MakeClass(nullptr, nullptr, JSObject_GetClass(), sizeof(NumberData), 0);
    if (number_class)
        SetClassDispatcher(number_class, number_dispatch);
    return number_class != nullptr;
}

void JSNumber_DeleteClass()
{
    if (number_class && FreeClass(number_class))
        number_class = nullptr;
}

bool JSNumber_Value(JSObject *object, double *value)
{
    if (!JS_IsInstance(object, number_class))
        return false;
    *value = static_cast<NumberData *>(INST_DATA(number_class, static_cast<Object *>(object)))->value;
    return true;
}

double *JSNumber_ImplicitSlot(JSObject *object)
{
    if (!object || OCLASS(static_cast<Object *>(object)) != number_class)
        return nullptr;
    auto *base = static_cast<JSObjectData *>(INST_DATA(JSObject_GetClass(), static_cast<Object *>(object)));
    if (!base->implicit || base->undefinedMarker)
        return nullptr;
    return &static_cast<NumberData *>(INST_DATA(number_class, static_cast<Object *>(object)))->value;
}

double *JSNumber_SlotOf(JSObject *object)
{
    return &static_cast<NumberData *>(INST_DATA(number_class, static_cast<Object *>(object)))->value;
}

double JSNumber_ValueOf(JSObject *object) { return *JSNumber_SlotOf(object); }

JSObject *JSNumber_New(double value, bool implicit)
{
    JSObject *object = JS_NewObjectTags(number_class, MA_JsImplicit, implicit);
    if (object)
        static_cast<NumberData *>(INST_DATA(number_class, static_cast<Object *>(object)))->value = value;
    return object;
}
