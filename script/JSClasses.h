#pragma once
// The engine's own script classes and their attributes: Array, Function,
// object references, Number, Boolean and String. Each class is made by
// JS_Init and freed by JS_Cleanup (JSObject.h).
//
// Main task only.

#include <string>
#include <string_view>

#include "platform/intuition/IClass.h"
#include "script/JSObject.h"

struct MP_JsFunction_SetArguments { IPTR MethodID; JSObject *array; };

// Class records (NULL before JS_Init).
IClass *JSArray_GetClass();
inline IClass *JSArray_GetCustomClass() { return JSArray_GetClass(); }
IClass *JSFunction_GetClass();
IClass *JSObjRef_GetClass();
IClass *JSNumber_GetClass();
IClass *JSBoolean_GetClass();
IClass *JSString_GetClass();

bool JSArray_CreateClass();
bool JSFunction_CreateClass();
bool JSObjRef_CreateClass();
bool JSNumber_CreateClass();
bool JSBoolean_CreateClass();
bool JSString_CreateClass();
bool JSMath_CreateClass();
bool JSDate_CreateClass();
bool JSRegExp_CreateClass();
IClass *JSRegExp_GetClass();
// The RegExp object that answers the static properties (the name RegExp), or NULL.
JSObject *JSRegExp_Holder();
// The pattern in POSIX extended syntax.
std::string JSRegExp_Translate(const std::string &source);
IClass *JSDate_GetClass();
IClass *JSMath_GetClass();
void JSClasses_Delete();
// A class made on first need hands its deletion to JSClasses_Delete this
// way, so that nothing but its own maker links it (the screen's class, whose
// answers need the display layer, only for runtimes that have a screen).
void JSClasses_DeleteLater(void (*deleteClass)());
void JSArray_DeleteClass();
void JSFunction_DeleteClass();
void JSObjRef_DeleteClass();
void JSNumber_DeleteClass();
void JSBoolean_DeleteClass();
void JSString_DeleteClass();
void JSMath_DeleteClass();
void JSDate_DeleteClass();
void JSRegExp_DeleteClass();

// The built-in objects named in every runtime; each is made by its class
// file when that class exists (NULL otherwise).
JSObject *JSMath_NewHolder();
JSObject *JSString_NewHolder();
JSObject *JSDate_NewHolder();

// Constructors the interpreter and `new` reach: a RegExp of the pattern,
// a Date from the argc arguments on the context's stack.
JSObject *JSRegExp_Create(JSContext *context, const char *pattern, ULONG length, bool ignoreCase, bool global);
JSObject *JSDate_Construct(JSContext *context, ULONG argc);

// The String methods (JSStringMethods.cpp) and their member table; the
// regular-expression half of match, replace and search (JSRegExp.cpp); the
// characters are zero-ended at `length` (a String's own).
IPTR JSString_CallMethod(JSObject *object, const char *chars, ULONG length, MP_JsCallMethod *msg);
extern const JSPropDesc JSString_Table[];
IPTR JSRegExp_StringCall(JSContext *context, LONG member, const char *chars, ULONG length, MP_JsCallMethod *msg);
// split by a RegExp object: the fields and the groups between them, at most `limit`.
void JSRegExp_Split(JSContext *context, JSObject *pattern, std::string_view text, ULONG limit,
                    JSPropertyList *fields);

// True when the object's class is `cl` or derives from it.
bool JS_IsInstance(JSObject *object, IClass *cl);

// The value an object holds, for the value-stack conversions.
bool JSNumber_Value(JSObject *object, double *value);
bool JSBoolean_Value(JSObject *object, LONG *value);
bool JSString_Value(JSObject *object, const char **chars, ULONG *length);
// The String (one of the class) takes `chars`, zero-ended, lying in
// `allocation` (from malloc) as its text, without a copy; its own goes.
void JSString_Adopt(JSObject *object, void *allocation, char *chars, ULONG length);
// `runtime`: the serial of the runtime the function's code belongs to.
bool JSFunction_Value(JSObject *object, LONG *position, JSObject **owner, JSObject **scope, ULONG *runtime = nullptr);
JSObject *JSObjRef_Target(JSObject *object);
// Points a reference at another object (nothing for other objects).
void JSObjRef_SetTarget(JSObject *object, JSObject *target);

// The interpreter's quick paths for variables: the number slot of a value
// wrapper the engine made (class Number itself, implicit, not the undefined
// marker), or NULL for any other object (NULL too).
double *JSNumber_ImplicitSlot(JSObject *object);
// The same without the checks, for an object the caller knows to be of
// class Number: its number.
double JSNumber_ValueOf(JSObject *object);
double *JSNumber_SlotOf(JSObject *object);
// The target of an object the caller knows to be of class DOBJREF.
JSObject *JSObjRef_TargetOf(JSObject *object);

// New objects (registered); NULL on failure. `implicit` marks wrappers the
// engine made for a primitive value.
[[nodiscard]] JSObject *JSNumber_New(double value, bool implicit);
[[nodiscard]] JSObject *JSBoolean_New(LONG value, bool implicit);
[[nodiscard]] JSObject *JSString_New(const char *chars, ULONG length, bool implicit);
[[nodiscard]] JSObject *JSFunction_New(const JSFunctionValue &value, bool implicit);
[[nodiscard]] JSObject *JSArray_New();

// Array helpers.
LONG JSArray_HighestIndex(JSPropertyList *list);
// Appends the top of the stack to an Array (of that class, not a subclass)
// and takes it off when it is a number, truth value or text, held without a
// wrapper; false, nothing done, for anything else.
bool JSArray_AppendTop(JSContext *context, JSObject *array);
void JSArray_Renumber(JSPropertyList *list, LONG offset);
// The elements' texts joined with the separator.
std::string JSArray_Join(JSObject *array, const char *separator);
