/*
 * Compiles script text into a runtime's code and runs that code, or a single function in it, in a
 * new context. Both compile entry points go through one helper; whole-script runs and function
 * calls share execute, which saves the running context and runtime, interprets, reports errors and
 * puts the saved state back. A start position from a compile must be above 0 before it can be run.
 * Runs may nest across runtimes: they share one nesting count, one clock and one budget, which the
 * outermost run sets. JSRun_CallOnStack instead calls a function inside the context already
 * running, and lets its errors pass to that run.
 */
#include "script/JSRun.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/Prefs.h"
#include "platform/base/BigEndian.h"
#include "script/JSBlock.h"
#include "script/JSClasses.h"
#include "script/JSCode.h"
#include "script/JSError.h"
#include "script/JSGC.h"
#include "script/JSObject.h"
#include "script/JSParser.h"
#include "script/JSResolve.h"
#include "script/JSScope.h"
#include "script/JSStack.h"

std::chrono::steady_clock::time_point JSRun_StartTime;
// The budget for runs still to come. An outermost run copies it to JSRun_RunBudgetMillis, so a
// change made during a run leaves that run's limit alone.
ULONG JSRun_BudgetMillis = JSRUN_DEFAULTBUDGET;
ULONG JSRun_RunBudgetMillis = JSRUN_DEFAULTBUDGET;

namespace {

// Stays set after a compile or an outermost run ends, so it can name a runtime that runs nothing;
// JSRun_CurrentContext then gives that runtime's running context, which is NULL.
JSRuntime *current_runtime = nullptr;
JSDebugWriter debug_writer = nullptr;
int run_nesting = 0;  // nested JSRun_Execute calls

// The URL in the line record at `position`, or the run's URL.
std::string record_url(const JSContext *context)
{
    // Position 0 means that no line record has been passed yet; the runtime's code begins at word
    // 1, so no record can stand there.
    if (!context->linePosition || !context->runtime)
        return context->url;
    const UWORD *code = context->runtime->code;
    const char *data = reinterpret_cast<const char *>(&code[context->linePosition + 2]);
    ULONG length = BE_Read16(reinterpret_cast<const UBYTE *>(&code[context->linePosition + 1]));
    // The data starts with two bytes that are not part of the URL. A length of 12 leaves at most
    // 10 characters, fewer when a zero comes first; a length of 2 or less has no URL.
    if (length <= 2)
        return {};
    return std::string(data + 2, strnlen(data + 2, length - 2));
}

// Whether the new code names "arguments": calls keep their arguments for
// f.arguments only in runtimes whose code can read them.
bool reads_arguments(const JSRuntime *runtime, ULONG start)
{
    // Steps from instruction to instruction, so that data words are not taken for opcodes.
    for (ULONG p = start; p < runtime->used;) {
        UWORD opcode = BE_Read16(&runtime->code[p]);
        if (!JSOpcode_HasData(opcode)) {
            p++;
            continue;
        }
        ULONG length = BE_Read16(&runtime->code[p + 1]);
        const char *data = reinterpret_cast<const char *>(&runtime->code[p + 2]);
        // String constants count as well as names, so a property read by a text key is found too.
        // The length test comes first and keeps memcmp within the data.
        if ((opcode == JSOP_PUSH_REFOP || opcode == JSOP_PUSH_VARNAME || opcode == JSOP_PUSH_STR) &&
            strnlen(data, length) == 9 && std::memcmp(data, "arguments", 9) == 0)
            return true;
        // Opcode and length take a word each, and the data is rounded up to whole words: 9 bytes
        // take 5, so the step is 7.
        p += 2 + (length + 1) / 2;
    }
    return false;
}

// The budget of a run starting now: the setting's seconds when it has
// some, else the one JSRun_SetTimeBudget gave.
ULONG run_budget()
{
    LONG seconds = Prefs_GetInt(PREF_JS_TIMELIMIT, 0);
    if (seconds <= 0)
        return JSRun_BudgetMillis;
    // Multiplied in 64 bits because the product can pass 32: 5,000,000 seconds give 5,000,000,000
    // ms, which is cut to 4,294,967,295 instead of wrapping to a short budget.
    uint64_t millis = uint64_t(seconds) * 1000;
    return millis > 0xFFFFFFFFu ? 0xFFFFFFFFu : ULONG(millis);
}

}  // namespace

void JSRun_WriteDebug(const char *text, size_t length)
{
    if (debug_writer)
        debug_writer(text, length);
    else {
        std::fwrite(text, 1, length, stdout);
        std::fflush(stdout);
    }
}

void JSRun_SetDebugWriter(JSDebugWriter writer) { debug_writer = writer; }
void JSRun_SetTimeBudget(ULONG milliseconds) { JSRun_BudgetMillis = milliseconds; }
ULONG JSRun_TimeBudget() { return JSRun_BudgetMillis; }
ULONG JSRun_RunBudget() { return JSRun_RunBudgetMillis; }
JSRuntime *JSRun_CurrentRuntime() { return current_runtime; }
JSContext *JSRun_CurrentContext() { return current_runtime ? current_runtime->running : nullptr; }

namespace {

LONG compile(JSRuntime *runtime, const char *text, ULONG length, LONG firstLine, const char *url, bool keepLast)
{
    // These two cases fail without a report; only a text that does not compile gets one.
    if (!runtime || !Prefs_GetInt(PREF_JS_ENABLE, 1))
        return -1;
    current_runtime = runtime;
    JSCompileError error{};
    LONG start = JSParser_Compile(runtime, text, length, firstLine, url, &error, keepLast);
    if (start <= 0) {
        JSError_ReportCompile(url, error.line, error.message);
        return start;
    }
    // Once set, the flag stays for the runtime's life and later compiles skip the scan.
    if (!runtime->usesArguments)
        runtime->usesArguments = reads_arguments(runtime, ULONG(start));
    return start;
}

}  // namespace

LONG JSCode_Compile(JSObject *object, JSRuntime *runtime, const char *text, ULONG length, LONG firstLine,
                    const char *url)
{
    (void)object;
    return compile(runtime, text, length, firstLine, url, false);
}

LONG JSCode_CompileEval(JSObject *object, JSRuntime *runtime, const char *text, ULONG length, LONG firstLine,
                        const char *url)
{
    (void)object;
    return compile(runtime, text, length, firstLine, url, true);
}

namespace {

// Only borrows the caller's array and objects, which must last until the run returns.
struct CallArguments {
    JSObject *function;  // the Function object called, or NULL
    ULONG count;
    JSObject *const *arguments;
};

// FUNC_CALL, END at the code's end (all code before it), made again only
// when code was added after it. False when the code cannot grow.
bool call_stub(JSRuntime *runtime)
{
    // The stub is two words, so it is last when callStub + 2 equals used. Made at 500, it serves
    // until a compile adds code; if that ends at 800, the next call makes a new one at 800. It has
    // to be last because the interpreter is given its end as the limit, and the called function
    // must lie below that.
    if (runtime->callStub && runtime->callStub + 2 == runtime->used)
        return true;
    JSCodeWriter writer{};
    writer.runtime = runtime;
    writer.lastLine = -1;
    ULONG start = runtime->used;
    if (!JSCode_Emit(&writer, JSOP_FUNC_CALL, nullptr, 0) || !JSCode_Emit(&writer, JSOP_END, nullptr, 0))
        return false;
    runtime->callStub = start;
    return true;
}

// A run in a new context: of the code from `start` to the runtime's end,
// or, with `call`, of the function at `start` with the call's arguments.
JSObject *execute(JSObject *window, JSObject *document, JSObject *thisObject, const char *baseURL,
                  JSRuntime *runtime, LONG start, const char *url, const CallArguments *call)
{
    // A failed compile's -1 may be passed straight in: it ends here, without a second report.
    if (!runtime || start <= 0 || ULONG(start) >= runtime->used)
        return nullptr;
    // Done before any state changes, so a failure here has nothing to undo.
    if (call && !call_stub(runtime)) {
        JSError_ReportRun(JSERR_OUTOFMEMORY, url, 0, JSError_Message(nullptr, JSERR_OUTOFMEMORY));
        return nullptr;
    }
    if (run_nesting >= JSRUN_MAXNESTING) {
        JSError_ReportRun(JSERR_TOODEEP, url, 0, JSError_Message(nullptr, JSERR_TOODEEP));
        return nullptr;
    }
    JSContext *saved = runtime->running;
    JSRuntime *savedRuntime = current_runtime;
    current_runtime = runtime;
    JSContext *context = JSContext_New();
    if (!context) {
        JSError_ReportRun(JSERR_OUTOFMEMORY, url, 0, JSError_Message(nullptr, JSERR_OUTOFMEMORY));
        current_runtime = savedRuntime;
        return nullptr;
    }
    runtime->running = context;
    // Levels go on from the run this one interrupts. If that run is at level 3, the base is 3 and
    // the cleanup below drops levels 4 and up, leaving its locals alone. An interrupted run at
    // level 0 passes on its own base.
    if (saved)
        context->levelBase = saved->level > 0 ? saved->level : saved->levelBase;
    JSGC_AddContext(context);
    context->window = window;
    context->document = document;
    context->thisObject = thisObject;
    context->runtime = runtime;
    context->baseURL = baseURL;
    context->url = url ? url : "";
    // A nested run keeps the outer clock and budget, so starting one gains a script no extra time.
    if (run_nesting++ == 0) {
        JSRun_StartTime = std::chrono::steady_clock::now();
        JSRun_RunBudgetMillis = run_budget();
    }
    JSObject *result = nullptr;
    try {
        // Gives the pop after the run a value to take even when the code leaves none.
        JSStack_PushUndefined(context);
        if (call) {
            // As PUSH_FUNCPTR, FUNC_BEGINPARMS and the arguments would,
            // then the shared FUNC_CALL: the arguments are marked through
            // the stack for the call, and no code is written for them.
            // The Function object, where there is one, gets the call's
            // f.arguments.
            if (call->function)
                JSStack_PushObject(context, call->function);
            else
                JSStack_PushFunction(context, start, document, window);
            JSStack_PushMarker(context);
            // The first argument goes deepest and the last ends on top, the order a compiled call
            // leaves.
            for (ULONG i = 0; i < call->count; i++)
                JSStack_PushObject(context, call->arguments[i]);
            JSRun_Interpret(context, runtime->callStub, runtime->callStub + 2);
        } else {
            JSRun_Interpret(context, ULONG(start), runtime->used);
        }
        JSStack_PopObject(context, &result);
    } catch (const JSRunError &error) {
        // The last line record may belong to another script than the one started, as when a
        // function from elsewhere fails, so its URL goes before `url`.
        std::string where = record_url(context);
        JSError_ReportRun(error.code, where.empty() ? nullptr : where.c_str(), context->line,
                          JSError_Message(context, error.code));
        result = nullptr;
    } catch (const std::bad_alloc &) {
        // Reports with the `url` passed in, which needs no new string while memory is short.
        JSError_ReportRun(JSERR_OUTOFMEMORY, url, context->line, JSError_Message(context, JSERR_OUTOFMEMORY));
        result = nullptr;
    }
    // Reached after success and after both kinds of error, so the count and the saved state are
    // put back either way. The context is still needed for its levelBase and must leave the
    // collector before it is freed.
    run_nesting--;
    // The variables of this run's unfinished calls go; level-0 variables and
    // those of the runs this one is nested in stay.
    JSRuntime_DropLocals(runtime, context->levelBase + 1);
    JSGC_RemoveContext(context);
    JSContext_Free(context);
    runtime->running = saved;
    current_runtime = savedRuntime ? savedRuntime : runtime;
    return result;
}

}  // namespace

JSObject *JSRun_Execute(JSObject *window, JSObject *document, JSObject *thisObject, const char *baseURL,
                        JSRuntime *runtime, LONG start, const char *url)
{
    return execute(window, document, thisObject, baseURL, runtime, start, url, nullptr);
}

JSObject *JSRun_ExecuteCall(JSObject *window, JSObject *document, JSObject *thisObject, const char *baseURL,
                            JSRuntime *runtime, JSObject *function, LONG position, ULONG count,
                            JSObject *const *arguments, const char *url)
{
    CallArguments call{function, count, arguments};
    return execute(window, document, thisObject, baseURL, runtime, position, url, &call);
}

JSObject *JSRun_ExecuteToText(JSObject *window, JSObject *document, JSObject *thisObject, const char *baseURL,
                              JSRuntime *runtime, LONG start, std::string *text, const char *url)
{
    JSObject *result = JSRun_Execute(window, document, thisObject, baseURL, runtime, start, url);
    if (text) {
        // A failed run gives NULL as well, so its text is also "undefined".
        if (!result)
            *text = "undefined";
        else if (!JSObject_ToText(result, text))
            *text = JS_FormatObjectText(JSObject_ClassName(result));
    }
    return result;
}

void JS_EvalText(JSObject *window, JSObject *document, const char *baseURL, JSRuntime *runtime, const char *text,
                 ULONG length, LONG firstLine, std::string *result, const char *url)
{
    // Cleared before anything can fail, so no earlier text is left in it.
    if (result)
        result->clear();
    if (!Prefs_GetInt(PREF_JS_ENABLE, 1))
        return;
    LONG start = JSCode_Compile(window, runtime, text, length, firstLine, url);
    if (start > 0)
        JSRun_ExecuteToText(window, document, document, baseURL, runtime, start, result, url);
}

LONG JSCode_EmitCall(JSRuntime *runtime, LONG position)
{
    // One stub per function position, so repeated requests do not make the code grow.
    if (auto found = runtime->calls.find(position); found != runtime->calls.end())
        return found->second;
    current_runtime = runtime;
    JSCodeWriter writer{};
    writer.runtime = runtime;
    writer.lastLine = -1;
    JSCodeMark mark = JSCode_Mark(&writer);
    LONG start = LONG(runtime->used);
    if (!JSCode_EmitInteger(&writer, JSOP_PUSH_FUNCPTR, position) ||
        !JSCode_Emit(&writer, JSOP_FUNC_BEGINPARMS, nullptr, 0) || !JSCode_Emit(&writer, JSOP_FUNC_CALL, nullptr, 0) ||
        !JSCode_Emit(&writer, JSOP_END, nullptr, 0)) {
        // Takes back whatever part of the stub was written, so that no half instruction sequence
        // stays in the code.
        JSCode_Truncate(&writer, mark);
        return -1;
    }
    try {
        runtime->calls.emplace(position, start);
    } catch (const std::bad_alloc &) {
        // Not kept: the next call makes another.
    }
    return start;
}

void JSRun_CallOnStack(JSContext *context)
{
    JSRuntime *runtime = context->runtime;
    if (!call_stub(runtime))
        JSContext_Raise(context, JSERR_OUTOFMEMORY);
    // Counts interpreter calls within this context, apart from run_nesting, which counts whole
    // runs. It is tested before anything is changed, so raising leaves nothing to restore.
    if (context->nesting >= JSRUN_MAXNESTING)
        JSContext_Raise(context, JSERR_TOODEEP);
    // A nested interpreter call as eval makes one; the caller's line stays.
    ULONG savedBase = context->blockBase;
    LONG savedLine = context->line;
    ULONG savedPosition = context->linePosition;
    // The call's blocks count from the caller's present depth, which keeps the blocks the caller
    // has open apart from them.
    context->blockBase = context->blockDepth;
    context->nesting++;
    auto restore = [&] {
        context->nesting--;
        context->blockBase = savedBase;
    };
    try {
        JSRun_Interpret(context, runtime->callStub, runtime->callStub + 2);
    } catch (...) {
        restore();  // the error names the line inside the call
        throw;
    }
    restore();
    // Only after success: an error raised later in the native method then names the line that
    // called it, not the last line of the function.
    context->line = savedLine;
    context->linePosition = savedPosition;
}
