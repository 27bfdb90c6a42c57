// The Math object: eight constants and eighteen functions.

#include <cmath>
#include <cstring>
#include <random>

#include "platform/intuition/RootClass.h"
#include "script/JSClasses.h"
#include "script/JSStack.h"

namespace {

// Stays NULL until JSMath_CreateClass succeeds, and JSMath_NewHolder answers NULL for that long.
IClass *math_class = nullptr;

// Ids 29 to 36 are the constants and 37 to 54 the functions. constant() and the range test in
// math_dispatch count on this split, so a new row needs its id on the right side and a case in the
// matching switch. The row with a NULL name ends the search in JSProps_Find.
const JSPropDesc math_table[] = {
    {"E", JSVALUE_NUMBER, 29},      {"LN10", JSVALUE_NUMBER, 30},    {"LN2", JSVALUE_NUMBER, 31},
    {"LOG10E", JSVALUE_NUMBER, 32}, {"LOG2E", JSVALUE_NUMBER, 33},   {"PI", JSVALUE_NUMBER, 34},
    {"SQRT1_2", JSVALUE_NUMBER, 35}, {"SQRT2", JSVALUE_NUMBER, 36},  {"abs", JSVALUE_FUNCTION, 37},
    {"acos", JSVALUE_FUNCTION, 38}, {"asin", JSVALUE_FUNCTION, 39},  {"atan", JSVALUE_FUNCTION, 40},
    {"atan2", JSVALUE_FUNCTION, 41}, {"ceil", JSVALUE_FUNCTION, 42}, {"cos", JSVALUE_FUNCTION, 43},
    {"exp", JSVALUE_FUNCTION, 44},  {"floor", JSVALUE_FUNCTION, 45}, {"log", JSVALUE_FUNCTION, 46},
    {"max", JSVALUE_FUNCTION, 47},  {"min", JSVALUE_FUNCTION, 48},   {"pow", JSVALUE_FUNCTION, 49},
    {"random", JSVALUE_FUNCTION, 50}, {"round", JSVALUE_FUNCTION, 51}, {"sin", JSVALUE_FUNCTION, 52},
    {"sqrt", JSVALUE_FUNCTION, 53}, {"tan", JSVALUE_FUNCTION, 54},   {nullptr, 0, 0},
};

// Reached only for rows that are not functions, so the id is 29 to 36 and the default case stands
// for 36.
double constant(LONG id)
{
    switch (id) {
    case 29: return M_E;
    case 30: return M_LN10;
    case 31: return M_LN2;
    case 32: return M_LOG10E;
    case 33: return M_LOG2E;
    case 34: return M_PI;
    case 35: return M_SQRT1_2;
    default: return M_SQRT2;
    }
}

// A 32-bit generator of our own, seeded once from the system.
std::mt19937 &generator()
{
    // Built on the first call of random, so a script that asks for no random number costs no
    // seeding.
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

// Answers 1 with the result in the reply, or 0 when the number of arguments does not fit. Each
// value popped is matched by a decrease of *m->argc, so the count keeps telling how many arguments
// still lie on the stack.
IPTR call(MP_JsCallMethod *m)
{
    JSContext *context = m->context;
    LONG id = LONG(m->member);
    LONG argc = *m->argc;
    double result;
    if (id == 50) {  // random
        if (argc != 0)
            return 0;
        // The divisor lies just above the largest 32-bit value, so even 4294967295 gives a result
        // below 1, while 0 gives exactly 0.
        result = double(uint32_t(generator()())) / 4294967295.000001;
    } else if (id == 47 || id == 48) {
        // max and min of any number of arguments: NaN when one is NaN,
        // -Infinity and Infinity without any; +0 is above -0.
        result = id == 47 ? -HUGE_VAL : HUGE_VAL;
        // The loop goes on after a NaN, so that no argument stays behind on the stack. The test of
        // `result` keeps the NaN: for 3, NaN, 5 the last step sees a NaN result and stores NaN
        // again.
        for (; *m->argc > 0; --*m->argc) {
            double x = JSStack_PopNumber(context);
            if (std::isnan(x) || std::isnan(result))
                result = std::nan("");
            else if (id == 47 ? x > result || (x == result && !std::signbit(x))
                              : x < result || (x == result && std::signbit(x)))
                result = x;
        }
    } else if (id == 41 || id == 49) {
        // Tested before anything is popped, so a refused call leaves the stack and the count as
        // they were.
        if (argc != 2)
            return 0;
        // The first value popped is the y of atan2 or the base of pow, the second the x or the
        // exponent.
        double a = JSStack_PopNumber(context);
        double b = JSStack_PopNumber(context);
        *m->argc = 0;
        switch (id) {
        case 41: result = std::atan2(a, b); break;
        default: result = std::pow(a, b); break;
        }
    } else {
        // More than one argument is accepted, but one is popped: with two given, *m->argc goes
        // from 2 to 1.
        if (argc < 1)
            return 0;
        double x = JSStack_PopNumber(context);
        --*m->argc;
        switch (id) {
        case 37: result = std::fabs(x); break;
        case 38: result = std::acos(x); break;
        case 39: result = std::asin(x); break;
        case 40: result = std::atan(x); break;
        case 42: result = std::ceil(x); break;
        case 43: result = std::cos(x); break;
        case 44: result = std::exp(x); break;
        case 45: result = std::floor(x); break;
        case 46: result = std::log(x); break;
        // Halves go up, not away from zero: 2.5 gives 3 and -2.5 gives -2.
        case 51: result = std::floor(x + 0.5); break;
        case 52: result = std::sin(x); break;
        case 53: result = std::sqrt(x); break;
        case 54: result = std::tan(x); break;
        default: return 0;
        }
    }
    JSReply_Number(m->reply, result);
    return 1;
}

// The table is asked before the base class. A script's write to PI is passed on and kept there as
// a property, but reads still find the table row first.
IPTR math_dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        // The class name comes before the creator's tags, which TAG_MORE chains on. Tags are taken
        // in order, so a class name given by the creator would win.
        TagItem tags[] = {{MA_JsClassName, reinterpret_cast<IPTR>("Math")},
                          {TAG_MORE, reinterpret_cast<IPTR>(reinterpret_cast<opSet *>(msg)->ops_AttrList)}};
        opSet set{OM_NEW, tags, nullptr};
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&set));
    }
    case MM_JsGetProperty: {
        auto *m = reinterpret_cast<MP_JsGetProperty *>(msg);
        const JSPropDesc *row = JSProps_Find(math_table, m->name);
        if (!row)
            return DoSuperMethodA(cl, obj, msg);
        if (row->type == JSVALUE_FUNCTION)
            JSReply_Method(m->reply, -row->id);
        else
            JSReply_Number(m->reply, constant(row->id));
        return 1;
    }
    case MM_JsFindProperty:
        if (const JSPropDesc *row = JSProps_Find(math_table, reinterpret_cast<MP_JsFindProperty *>(msg)->name))
            return row->type;
        return DoSuperMethodA(cl, obj, msg);
    case MM_JsCallMethod: {
        auto *m = reinterpret_cast<MP_JsCallMethod *>(msg);
        // Other members, valueOf among them, belong to the base class.
        if (m->member >= 37 && m->member <= 54)
            return call(m);
        return DoSuperMethodA(cl, obj, msg);
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

IClass *JSMath_GetClass() { return math_class; }

bool JSMath_CreateClass()
{
    math_class = MakeClass(nullptr, nullptr, JSObject_GetClass(), 0, 0);
    if (math_class)
        SetClassDispatcher(math_class, math_dispatch);
    return math_class != nullptr;
}

// FreeClass refuses while objects or subclasses remain; the pointer is then kept, so the class can
// still be used and freed later.
void JSMath_DeleteClass()
{
    if (math_class && FreeClass(math_class))
        math_class = nullptr;
}

JSObject *JSMath_NewHolder() { return math_class ? JS_NewObject(math_class, nullptr) : nullptr; }
