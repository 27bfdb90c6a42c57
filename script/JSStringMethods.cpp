#include <cstring>

#include "script/JSClasses.h"
#include "script/JSStack.h"

extern const JSPropDesc JSString_Table[];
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

// Answers a String method; -1 passes the call on to the superclass.
IPTR JSString_CallMethod(JSObject *object, const char *chars, ULONG length, MP_JsCallMethod *m)
{
    (void)object;
    JSContext *context = m->context;
    switch (m->member) {
    case 2:  // valueOf
        JSReply_Text(m->reply, std::string(chars, length));
        return 1;
    default:
        (void)context;
        return IPTR(-1);
    }
}
