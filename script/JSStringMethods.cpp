// The String methods. Positions count bytes; texts are Latin-1.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/base/Latin1.h"
#include "script/JSClasses.h"
#include "script/JSStack.h"

// The ids are the case labels in JSString_CallMethod, so a method needs a row here and a case
// there with the same number. The length row has no case because it is answered as a property.
const JSPropDesc JSString_Table[] = {
    {"indexOf", JSVALUE_FUNCTION, 3},      {"lastIndexOf", JSVALUE_FUNCTION, 4},
    {"charAt", JSVALUE_FUNCTION, 5},       {"charCodeAt", JSVALUE_FUNCTION, 6},
    {"substring", JSVALUE_FUNCTION, 8},    {"substr", JSVALUE_FUNCTION, 10},
    {"length", JSVALUE_NUMBER, 7},         {"valueOf", JSVALUE_FUNCTION, 2},
    {"toLowerCase", JSVALUE_FUNCTION, 11}, {"toUpperCase", JSVALUE_FUNCTION, 12},
    {"fromCharCode", JSVALUE_FUNCTION, 9}, {"concat", JSVALUE_FUNCTION, 106},
    {"split", JSVALUE_FUNCTION, 13},       {"match", JSVALUE_FUNCTION, 224},
    {"replace", JSVALUE_FUNCTION, 223},    {"search", JSVALUE_FUNCTION, 97},
    {nullptr, 0, 0},
};

namespace {

// Takes the next argument off the stack and counts it off in argc, which keeps the two in step.
// With no argument left it returns false and leaves *value alone, so a default set by the caller
// survives.
bool take_number(MP_JsCallMethod *m, double *value)
{
    if (*m->argc <= 0)
        return false;
    *value = JSStack_PopNumber(m->context);
    --*m->argc;
    return true;
}

// Works as take_number does, but converts the argument to its text form.
bool take_text(MP_JsCallMethod *m, std::string *text)
{
    if (*m->argc <= 0)
        return false;
    *text = JSStack_PopText(m->context);
    --*m->argc;
    return true;
}

// Limits the value before the cast, so LONG never gets one out of range. NaN needs its own test
// because it fails both comparisons. With limits 0 and 6, 2.7 gives 2, 9 gives 6 and NaN gives 0.
LONG clamp(double value, LONG low, LONG high)
{
    if (std::isnan(value) || value < low)
        return low;
    if (value > high)
        return high;
    return LONG(value);
}

}  // namespace

// Answers a String method; -1 passes the call on to the superclass.
IPTR JSString_CallMethod(JSObject *object, const char *chars, ULONG length, MP_JsCallMethod *m)
{
    (void)object;
    // The view borrows the object's characters, which must stay in place until the call is done.
    std::string_view text(chars, length);
    LONG len = LONG(length);
    switch (m->member) {
    case 2:  // valueOf
        JSReply_Text(m->reply, std::string(text));
        return 1;
    case 3:    // indexOf
    case 4: {  // lastIndexOf
        std::string search;
        // Without a text to search for, the call returns 0 and sets no reply.
        if (!take_text(m, &search))
            return 0;
        double startValue;
        bool hasStart = take_number(m, &startValue);
        size_t found;
        if (m->member == 3) {
            LONG start = hasStart ? clamp(startValue, 0, len) : 0;
            found = text.find(search, size_t(start));
        } else {
            // Searches backwards from the start (the end without one).
            LONG start = hasStart ? clamp(startValue, 0, len) : len;
            // The start is the last place where a match may begin: in "banana", "an" is found at 3
            // from the end, but at 1 from start 2.
            found = text.rfind(search, size_t(start));
        }
        JSReply_Integer(m->reply, found == std::string_view::npos ? -1 : LONG(found));
        return 1;
    }
    case 5:    // charAt
    case 6: {  // charCodeAt
        double index = 0;
        take_number(m, &index);
        // Tested on the double, before the cast to an index. An index equal to the length is
        // already outside, and 1.9 picks character 1.
        bool inside = !std::isnan(index) && index >= 0 && index < len;
        // Outside the text charAt answers an empty text and charCodeAt NaN. UBYTE keeps codes
        // above 127 from turning negative.
        if (m->member == 5)
            JSReply_Text(m->reply, inside ? std::string(1, text[size_t(index)]) : std::string());
        else
            JSReply_Number(m->reply, inside ? double(UBYTE(text[size_t(index)])) : std::nan(""));
        return 1;
    }
    case 8:     // substring
    case 10: {  // substr
        // The defaults make a missing second argument reach to the end of the text; for substr the
        // count is cut down to what remains.
        double first = 0, second = len;
        take_number(m, &first);
        take_number(m, &second);
        std::string result;
        if (m->member == 8) {
            // The ends may come in either order: substring(4, 1) of "banana" is swapped to 1 and 4
            // and gives "ana".
            LONG a = clamp(first, 0, len), b = clamp(second, 0, len);
            if (a > b)
                std::swap(a, b);
            result = std::string(text.substr(size_t(a), size_t(b - a)));
        } else {
            // A negative start counts from the end.
            LONG start = first < 0 ? clamp(len + std::trunc(first), 0, len) : clamp(first, 0, len);
            // The count is limited to what follows start. For substr(-3, 2) of "banana" start is 6
            // - 3 = 3 and the count 2, giving "an".
            LONG count = clamp(second, 0, len - start);
            result = std::string(text.substr(size_t(start), size_t(count)));
        }
        JSReply_Text(m->reply, std::move(result));
        return 1;
    }
    case 9: {  // fromCharCode: one character per argument; above 255 "?"
        std::string result;
        double code;
        while (take_number(m, &code)) {
            // The code is cut to 16 bits, so 65601 becomes 65, "A", while -1 becomes 65535 and
            // ends up as "?". NaN and the infinities give character 0.
            ULONG unit = std::isfinite(code) ? ULONG(int64_t(std::trunc(code)) & 0xffff) : 0;
            result += unit > 255 ? '?' : char(unit);
        }
        JSReply_Text(m->reply, std::move(result));
        return 1;
    }
    case 11:    // toLowerCase
    case 12: {  // toUpperCase
        std::string result(text);
        for (char &c : result)
            c = char(m->member == 11 ? ToLower(UBYTE(c)) : ToUpper(UBYTE(c)));
        JSReply_Text(m->reply, std::move(result));
        return 1;
    }
    // Builds an array whose fields are named "0", "1" and so on. The separator has to be taken off
    // the stack before the limit, which lies below it.
    case 13: {  // split
        JSObject *array = JS_NewObjectTags(JSArray_GetClass(), MA_JsArrayLike, TRUE);
        if (!array)
            JSContext_Raise(m->context, JSERR_OUTOFMEMORY);
        JSPropertyList *list = JSObject_PropertyList(array);
        // An undefined separator counts as none, yet it is still popped below so that the limit
        // comes to the top.
        bool hasSeparator = *m->argc > 0 && JSStack_PeekType(m->context, 0, nullptr) != JSVALUE_UNDEFINED;
        // The type is checked first so that a primitive separator is not wrapped in an object just
        // to be looked at.
        JSObject *pattern = hasSeparator && JSStack_PeekType(m->context, 0, nullptr) == JSVALUE_OBJECT
                                ? JSObjRef_Target(JSStack_PeekObject(m->context, 0))
                                : nullptr;
        std::string separator;
        bool byPattern = pattern && JS_IsInstance(pattern, JSRegExp_GetClass());
        if (*m->argc > 0) {
            if (byPattern)
                JSStack_Drop(m->context), --*m->argc;
            else
                take_text(m, &separator);
        }
        // The largest 32-bit count, in effect no limit; it also stands when the limit is
        // undefined.
        double limitValue = 4294967295.0;
        if (*m->argc > 0 && JSStack_PeekType(m->context, 0, nullptr) != JSVALUE_UNDEFINED)
            take_number(m, &limitValue);
        // The limit as an unsigned 32-bit count (so -1 is no limit, 0 none).
        ULONG limit = std::isfinite(limitValue) ? ULONG(int64_t(std::trunc(limitValue)) & 0xffffffff) : 0;
        LONG count = 0;
        // Adds one field under the next number; count is thus also the number of fields so far,
        // which the loops compare with the limit.
        auto add = [&](std::string_view field) {
            std::string name = std::to_string(count++);
            if (!list || !JS_HoldText(list, name.c_str(), field.data(), ULONG(field.size())))
                JSContext_Raise(m->context, JSERR_OUTOFMEMORY);
        };
        if (limit == 0) {
        } else if (byPattern) {
            JSRegExp_Split(m->context, pattern, text, limit, list);
        } else if (!hasSeparator) {
            // Without a separator the whole text is the single field, even when it is empty.
            add(text);
        } else if (separator.empty()) {
            for (size_t i = 0; i < text.size() && ULONG(count) < limit; i++)
                add(text.substr(i, 1));
        } else {
            // Every occurrence ends a field; empty fields count.
            size_t p = 0;
            // "a,,b" split at "," gives "a" (p = 0, e = 1), an empty field (p = 2, e = 2) and "b"
            // from p = 3. A separator at the very end leaves an empty last field.
            for (;;) {
                // Once the limit is reached the rest is dropped, not added to the last field:
                // "a,b,c" with limit 2 gives "a" and "b".
                if (ULONG(count) >= limit)
                    break;
                size_t e = text.find(separator, p);
                if (e == std::string_view::npos) {
                    add(text.substr(p));
                    break;
                }
                add(text.substr(p, e - p));
                p = e + separator.size();
            }
        }
        JSReply_Object(m->reply, array);
        return 1;
    }
    case 106: {  // concat
        if (*m->argc < 1)
            return 0;
        std::string result(text);
        std::string part;
        // Runs until the arguments are used up, joining them in the order they come off the stack.
        while (take_text(m, &part))
            result += part;
        JSReply_Text(m->reply, std::move(result));
        return 1;
    }
    // These share one handler, which tells them apart by the member id. Their arguments are still
    // on the stack, as nothing has been popped here.
    case 97:   // search
    case 223:  // replace
    case 224:  // match
        return JSRegExp_StringCall(m->context, LONG(m->member), chars, length, m);
    default:
        return IPTR(-1);
    }
}
