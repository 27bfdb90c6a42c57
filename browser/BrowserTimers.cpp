// setTimeout and setInterval: the window's timer list and its tick.

#include "browser/BrowserTimers.h"

#include <chrono>
#include <string>

#include "browser/BrowserData.h"
#include "browser/BrowserScript.h"
#include "core/App.h"
#include "include/BrowserIds.h"
#include "script/JSClasses.h"
#include "script/JSGC.h"
#include "script/JSObject.h"
#include "script/JSRun.h"
#include "script/JSRuntime.h"
#include "script/JSStack.h"

namespace {

constexpr LONG TICK_MILLIS = 100;

// Requesters of scripts up now (alert and confirm run a loop of their own).
int g_held = 0;

bool is_function(JSContext *context)
{
    JSValue *value = JSStack_Peek(context, 0);
    if (value->type == JSVALUE_FUNCTION)
        return true;
    LONG position;
    JSObject *owner, *scope;
    return value->type == JSVALUE_OBJECT && value->object &&
           JSFunction_Value(value->object, &position, &owner, &scope);
}

// The code a text timer runs, compiled once. Text compiled for one text is
// shared by the timers of the same runtime; code stays in the runtime, so
// functions it defines keep their code.
LONG timer_code(Object *obj, BrowserData *data, BrowserScriptState *state, JSTimer *timer, const char *url)
{
    if (timer->start)
        return timer->start;
    JSRuntime *runtime = data->runtime;
    if (state->compiledFor != runtime) {
        state->compiled.clear();
        state->compiledFor = runtime;
    }
    auto found = state->compiled.find(timer->text);
    if (found != state->compiled.end())
        return timer->start = found->second;
    timer->start = JSCode_Compile(obj, runtime, timer->text.data(), ULONG(timer->text.size()), 0, url);
    if (timer->start > 0)
        state->compiled.emplace(timer->text, timer->start);
    return timer->start;
}

void run_timer(Object *obj, BrowserData *data, BrowserScriptState *state, JSTimer *timer)
{
    std::string url = Browser_DocumentURL(obj) ? reinterpret_cast<const char *>(Browser_DocumentURL(obj)) : "";
    bool call = timer->type == JSVALUE_FUNCTION;
    LONG start = !data->runtime ? -1 : call ? timer->position : timer_code(obj, data, state, timer, url.c_str());
    if (start < 1) {
        timer->done = 1;
        return;
    }
    auto began = std::chrono::steady_clock::now();
    if (call) {
        // The arguments go onto the call's stack: a timer that sets itself
        // again adds no code each round.
        std::vector<JSObject *> arguments(timer->arguments.begin(), timer->arguments.end());
        (void)JSRun_ExecuteCall(obj, data->pageView, obj, url.c_str(), data->runtime,
                                static_cast<JSObject *>(timer->function), start, ULONG(arguments.size()),
                                arguments.data(), url.c_str());
    } else {
        std::string text;
        (void)JSRun_ExecuteToText(obj, data->pageView, obj, url.c_str(), data->runtime, start, &text, url.c_str());
    }
    // A run the time budget stopped would stop again: its timer ends.
    ULONG budget = JSRun_RunBudget();
    auto used = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    if (budget && used.count() >= LONG(budget))
        timer->done = 1;
    if (timer->repeat && !timer->done)
        timer->countdown = timer->interval;
    else
        timer->done = 1;
}

// The object's script state with the tick's handler removed, or NULL.
BrowserScriptState *unhook(BrowserData *data)
{
    BrowserScriptState *state = data ? data->scriptState : nullptr;
    if (!state || !state->installed)
        return state;
    if (state->application)
        DoMethod(state->application, MUIM_Application_RemInputHandler, &state->node);
    state->installed = false;
    state->application = nullptr;
    return state;
}

}  // namespace

void BrowserTimers_HoldTicks(bool hold) { g_held += hold ? 1 : -1; }

IPTR BrowserTimers_Add(Object *obj, BrowserData *data, MP_JsCallMethod *msg)
{
    if (*msg->argc < 2)
        return 0;
    JSContext *context = msg->context;
    auto timer = std::make_unique<JSTimer>();
    if (is_function(context)) {
        JSObject *owner = nullptr, *function = nullptr, *scope = nullptr;
        ULONG serial = 0;
        timer->position = JSStack_PopFunction(context, &owner, &function, &scope, &serial);
        timer->type = JSVALUE_FUNCTION;
        timer->function = function;
        // A function of another window has no code here.
        if (scope && scope != obj)
            timer->position = 0;
        // One of this window's page before the one shown would run
        // whatever code now sits at its position.
        else if (serial && (!data->runtime || serial != data->runtime->serial))
            JSContext_Raise(context, JSERR_STALEFUNCTION);
    } else {
        timer->type = JSStack_PeekType(context, 0, nullptr);
        timer->text = JSStack_PopText(context);
        if (timer->text.size() > 511)
            timer->text.resize(511);
    }
    double delay = JSStack_PopNumber(context);
    *msg->argc -= 2;
    if (timer->type == JSVALUE_FUNCTION)
        for (; *msg->argc > 0; --*msg->argc) {
            JSObject *argument = nullptr;
            JSStack_PopObject(context, &argument);
            // A page element may go before the timer runs: the timer keeps
            // a reference the element's disposal clears, not the element.
            if (argument && !JSGC_IsRegistered(argument) &&
                !(argument = JS_NewObjectTags(JSObjRef_GetClass(), MA_JsObjRef_Target, argument)))
                JSContext_Raise(context, JSERR_OUTOFMEMORY);
            timer->arguments.push_back(argument);
        }
    BrowserScriptState *state = BrowserScript_State(data);
    if (!state || (timer->type == JSVALUE_FUNCTION && timer->position <= 0))
        return 1;
    LONG ms = delay > 0x7fffffff ? 0x7fffffff : delay > 0 ? LONG(delay) : 0;
    timer->countdown = timer->interval = ms;
    timer->id = ++state->timerCounter;
    timer->repeat = msg->member == 242;
    JSReply_Integer(msg->reply, timer->id);
    state->timers.push_front(std::move(timer));
    DoMethod(obj, MM_Browser_StartTimers);
    return 1;
}

IPTR BrowserTimers_Clear(BrowserData *data, MP_JsCallMethod *msg)
{
    if (*msg->argc < 1)
        return 0;
    LONG id = JSStack_PopInteger(msg->context);
    --*msg->argc;
    if (BrowserScriptState *state = data->scriptState)
        for (auto &timer : state->timers)
            if (timer->id == id)
                timer->done = 1;
    return 1;
}

IPTR BrowserTimers_Start(IClass *cl, Object *obj)
{
    (void)cl;
    BrowserScriptState *state = BrowserScript_State(Browser_Data(obj));
    if (!state || state->installed || !App_Object)
        return 0;
    state->node = MUI_InputHandlerNode{};
    state->node.ihn_Object = obj;
    state->node.ihn_Millis = TICK_MILLIS;
    state->node.ihn_Flags = MUIIHNF_TIMER;
    state->node.ihn_Method = MM_Browser_TimerTick;
    if (DoMethod(App_Object, MUIM_Application_AddInputHandler, &state->node)) {
        state->installed = true;
        state->application = App_Object;
    }
    return 0;
}

IPTR BrowserTimers_Tick(IClass *cl, Object *obj)
{
    (void)cl;
    BrowserData *data = Browser_Data(obj);
    BrowserScriptState *state = unhook(data);
    if (!state)
        return 0;
    if (g_held > 0 || state->ticking) {
        DoMethod(obj, MM_Browser_StartTimers);
        return 0;
    }
    state->ticking = true;
    for (auto at = state->timers.begin(); at != state->timers.end();) {
        JSTimer *timer = at->get();
        if (timer->done) {
            at = state->timers.erase(at);
            continue;
        }
        timer->countdown -= TICK_MILLIS;
        if (timer->countdown < 0)
            run_timer(obj, data, state, timer);
        ++at;
    }
    state->ticking = false;
    if (!state->timers.empty())
        DoMethod(obj, MM_Browser_StartTimers);
    if (state->ticks++ % 10 == 0)
        JSGC_CollectSoon();
    return 0;
}

IPTR BrowserTimers_Stop(IClass *cl, Object *obj)
{
    (void)cl;
    BrowserScriptState *state = unhook(Browser_Data(obj));
    if (!state)
        return 0;
    // A timer's own run may end the timers: they go once the tick is over.
    if (state->ticking)
        for (auto &timer : state->timers)
            timer->done = 1;
    else
        state->timers.clear();
    return 0;
}

void BrowserTimers_Mark(BrowserData *data, LONG generation)
{
    if (BrowserScriptState *state = data->scriptState)
        for (auto &timer : state->timers) {
            if (timer->function)
                JSGC_MarkLater(static_cast<JSObject *>(timer->function), generation);
            for (void *argument : timer->arguments)
                JSGC_MarkLater(static_cast<JSObject *>(argument), generation);
        }
}
