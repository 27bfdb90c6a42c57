/*
 * Keeps one double in each Number object and answers the value messages from it. The dispatcher
 * handles creation, reading, writing and conversion to text, number and truth value; the rest goes
 * to the base class. Engine code can skip the messages and use the functions at the end, which
 * reach the same double directly. Some of those check the object's class and others trust the
 * caller, so the right one depends on what is already known about the object.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/intuition/RootClass.h"
#include "script/JSClasses.h"

namespace {

IClass *number_class = nullptr;

struct NumberData {
    double value;
};

// Text of the value in a radix of 2 to 36 (outside: the nearer end):
// lower-case digits, a sign, and the fraction's digits until it ends or
// a double has no more to tell (radix 10 is the plain number text).
std::string radix_text(double value, LONG radix)
{
    // A radix of 1 becomes 2, and 40 becomes 36, the number of characters in `digits`.
    radix = std::clamp<LONG>(radix, 2, 36);
    char buffer[JSVALUE_NUMBERTEXT];
    // Infinity and NaN have no digits for the loops below to take off, so they get the plain text
    // in each radix.
    if (radix == 10 || !std::isfinite(value))
        return std::string(buffer, JSValue_NumberText(value, buffer));
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    bool negative = value < 0;
    double whole = std::floor(std::fabs(value));
    double fraction = std::fabs(value) - whole;
    std::string text;
    // The lowest digit comes first, so each is put in front. 255 in radix 16 gives f, leaves 15,
    // gives f again and leaves 0: "ff". The test stands at the end so that 0 still gives "0".
    do {
        double digit = std::fmod(whole, double(radix));
        text.insert(text.begin(), digits[int(digit)]);
        whole = (whole - digit) / radix;
    } while (whole >= 1);
    if (fraction > 0) {
        text += '.';
        // 52 bits of fraction need at most 52 binary digits; fewer in a larger radix.
        for (int i = 0; i < 52 && fraction > 0; i++) {
            // Each step moves one digit in front of the point. 0.625 in radix 2 becomes 1.25, 0.5
            // and 1.0, which gives "101".
            fraction *= radix;
            int digit = int(fraction);
            text += digits[digit];
            fraction -= digit;
        }
    }
    if (negative)
        text.insert(text.begin(), '-');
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
    // The reply points into the object: it lasts only as long as the object and shows later
    // writes.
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
        // Radix 0 means that none was given.
        if (m->radix == 0 || m->radix == 10) {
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
        // An object made by `new` is true whatever it holds (ECMA-262 9.2).
        *reinterpret_cast<MP_JsToBoolean *>(msg)->value =
            !JSObject_Data(obj)->implicit || static_cast<NumberData *>(INST_DATA(cl, obj))->value != 0;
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

// Accepts subclasses too. For NULL or another object it answers false and leaves *value alone.
bool JSNumber_Value(JSObject *object, double *value)
{
    if (!JS_IsInstance(object, number_class))
        return false;
    *value = static_cast<NumberData *>(INST_DATA(number_class, static_cast<Object *>(object)))->value;
    return true;
}

// Gives the number only of a wrapper the engine made. An object from `new` has an identity of its
// own, and an undefined marker is no number, so both answer NULL, as does a subclass.
double *JSNumber_ImplicitSlot(JSObject *object)
{
    if (!object || OCLASS(static_cast<Object *>(object)) != number_class)
        return nullptr;
    auto *base = static_cast<JSObjectData *>(INST_DATA(JSObject_GetClass(), static_cast<Object *>(object)));
    if (!base->implicit || base->undefinedMarker)
        return nullptr;
    return &static_cast<NumberData *>(INST_DATA(number_class, static_cast<Object *>(object)))->value;
}

// No check is made: the caller must know that the object is a Number.
double *JSNumber_SlotOf(JSObject *object)
{
    return &static_cast<NumberData *>(INST_DATA(number_class, static_cast<Object *>(object)))->value;
}

double JSNumber_ValueOf(JSObject *object) { return *JSNumber_SlotOf(object); }

// `implicit` marks a wrapper made by the engine, which may be swapped for its bare number.
JSObject *JSNumber_New(double value, bool implicit)
{
    JSObject *object = JS_NewObjectTags(number_class, MA_JsImplicit, implicit);
    if (object)
        static_cast<NumberData *>(INST_DATA(number_class, static_cast<Object *>(object)))->value = value;
    return object;
}
