#pragma once
// Compiling and running scripts: the entry points the rest of the program
// uses, the interpreter over a runtime's code, and the run's time budget.
//
// A run has three start objects: the window (whose runtime runs the code;
// the scope of every function the run creates), the document (the owner of
// those functions) and `this`. Run-time errors end the run; they are
// reported (JSError.h) and never leave these calls.
//
// Main task only.

#include <chrono>
#include <string>

#include "platform/base/Types.h"
#include "script/JSContext.h"
#include "script/JSRuntime.h"
#include "script/JSValue.h"

// Compiles `length` characters of `text` into the runtime's code, ended by
// JSOP_END. The start position (> 0), or -1 when scripts are switched off
// (PREF_JS_ENABLE) or the text does not compile (the error is reported).
[[nodiscard]] LONG JSCode_Compile(JSObject *object, JSRuntime *runtime, const char *text, ULONG length,
                                  LONG firstLine, const char *url);

// As JSCode_Compile, for eval: the value of a last expression statement
// stays on the stack as the text's value.
[[nodiscard]] LONG JSCode_CompileEval(JSObject *object, JSRuntime *runtime, const char *text, ULONG length,
                                      LONG firstLine, const char *url);

// Runs the code from `start` to the runtime's end in a new context. The
// result object (primitives wrapped), or NULL for undefined, null and a
// failed run. `url` names the script in error reports before its first line
// record (may be NULL).
JSObject *JSRun_Execute(JSObject *window, JSObject *document, JSObject *thisObject, const char *baseURL,
                        JSRuntime *runtime, LONG start, const char *url);

// As JSRun_Execute; `text` (if not NULL) receives "undefined" for a NULL
// result, else the result's text, else "[object <class>]".
JSObject *JSRun_ExecuteToText(JSObject *window, JSObject *document, JSObject *thisObject, const char *baseURL,
                              JSRuntime *runtime, LONG start, std::string *text, const char *url);

// Compiles the text into the runtime and runs it with the document as
// `this`; `result` receives the result text (empty when scripts are off or
// the text does not compile).
void JS_EvalText(JSObject *window, JSObject *document, const char *baseURL, JSRuntime *runtime, const char *text,
                 ULONG length, LONG firstLine, std::string *result, const char *url);

// A call stub without arguments: PUSH_FUNCPTR position, FUNC_BEGINPARMS,
// FUNC_CALL, END, made once per function and given again (code that runs
// from a start, as a handler does). Its start position, or -1 when the code
// buffer cannot grow.
[[nodiscard]] LONG JSCode_EmitCall(JSRuntime *runtime, LONG position);

// As JSRun_Execute, of a call of the function at `position` (its Function
// object `function`, which then gets the call's f.arguments, or NULL) with
// `count` argument objects (the first first): the arguments are pushed onto
// the new context's stack, not written into the code, so calls add no code
// (one FUNC_CALL, END at the code's end serves them all).
JSObject *JSRun_ExecuteCall(JSObject *window, JSObject *document, JSObject *thisObject, const char *baseURL,
                            JSRuntime *runtime, JSObject *function, LONG position, ULONG count,
                            JSObject *const *arguments, const char *url);

// MM_Browser_CallFunction, sent to the window object a called function
// belongs to when that is not the running one: the window runs the function
// on its own code (refusing callers it does not trust, and a function of
// a page it no longer shows, with a script error in the calling run) and
// answers 1, `result` set (NULL: undefined); 0 when it does not run calls.
struct MP_Browser_CallFunction {
    IPTR MethodID;
    JSObject *function;   // the Function object, or NULL
    LONG position;        // the function's code
    JSObject *thisObject; // the base of a method call, or NULL
    ULONG argc;
    JSObject *const *arguments;  // the first argument first
    JSObject **result;
    ULONG runtime;        // the serial of the runtime the code belongs to (0: not known)
};

// Calls a function from a native method, in the running context: the
// caller has pushed the function, a call marker and the arguments (the last
// on top); the call's result is left on top instead. Errors of the call
// end the run as usual (JSRunError).
void JSRun_CallOnStack(JSContext *context);

// Runs instructions from `start` while below `end` in the context (which
// holds the start objects and the runtime).
void JSRun_Interpret(JSContext *context, ULONG start, ULONG end);

// Shared by the interpreter and the run: the clock of the outermost run and
// its budget, the debug output, and `new` with a named constructor.
extern std::chrono::steady_clock::time_point JSRun_StartTime;
extern ULONG JSRun_RunBudgetMillis;
void JSRun_WriteDebug(const char *text, size_t length);
JSObject *JSRun_Construct(JSContext *context, const char *name, bool *scriptConstructor);

// A constructor the layers above give the engine (`new Option` of the
// document's classes): called with the arguments above the call marker,
// the first on top; it takes at most `argc` of them (the rest are dropped)
// and answers the new object, NULL when memory is short. A second call for
// a name replaces the first; NULL removes it.
using JSHostConstructor = JSObject *(*)(JSContext *context, ULONG argc);
void JSRun_SetConstructor(const char *name, JSHostConstructor make);

// The time a run may take (outermost run, nested runs included) before it
// stops with a script error; 0 means no limit. The default is
// JSRUN_DEFAULTBUDGET milliseconds. The setting PREF_JS_TIMELIMIT (seconds),
// read when an outermost run starts, takes its place when above 0.
constexpr ULONG JSRUN_DEFAULTBUDGET = 10000;
void JSRun_SetTimeBudget(ULONG milliseconds);
ULONG JSRun_TimeBudget();
// The budget in force: that of the outermost run in progress or, between
// runs, of the last one (milliseconds, 0 none).
ULONG JSRun_RunBudget();

// Where `debug(...)` output goes: NULL restores standard output.
using JSDebugWriter = void (*)(const char *text, size_t length);
void JSRun_SetDebugWriter(JSDebugWriter writer);

// The deepest call level and nesting of interpreter calls a run may reach.
constexpr LONG JSRUN_MAXLEVEL = 10000;
constexpr LONG JSRUN_MAXNESTING = 200;

// The context of the run in progress (NULL between runs).
JSContext *JSRun_CurrentContext();
// The runtime of the last compile or run.
JSRuntime *JSRun_CurrentRuntime();
