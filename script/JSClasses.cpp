#include "script/JSClasses.h"

void JSArray_DeleteClass();
void JSFunction_DeleteClass();
void JSObjRef_DeleteClass();
void JSNumber_DeleteClass();
void JSBoolean_DeleteClass();
void JSString_DeleteClass();
void JSMath_DeleteClass();
void JSDate_DeleteClass();

void JSClasses_Delete()
{
    JSArray_DeleteClass();
    JSFunction_DeleteClass();
    JSObjRef_DeleteClass();
    JSNumber_DeleteClass();
    JSBoolean_DeleteClass();
    JSString_DeleteClass();
    JSMath_DeleteClass();
    JSDate_DeleteClass();
}

// Built-in holders not made yet in this engine.

#include "script/JSStack.h"

// Stand-ins until the RegExp and Date classes exist: plain objects.
JSObject *JSRegExp_Create(JSContext *context, const char *pattern, ULONG length, bool ignoreCase, bool global)
{
    (void)pattern;
    (void)length;
    (void)ignoreCase;
    (void)global;
    JSObject *object = JS_NewObjectTags(JSObject_GetClass(), MA_JsClassName, "RegExp");
    if (!object)
        JSContext_Raise(context, JSERR_OUTOFMEMORY);
    return object;
}

IPTR JSRegExp_StringCall(JSContext *context, LONG member, const char *chars, ULONG length, MP_JsCallMethod *msg)
{
    (void)context;
    (void)member;
    (void)chars;
    (void)length;
    (void)msg;
    return 0;
}
