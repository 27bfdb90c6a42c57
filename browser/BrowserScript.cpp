// The browser object as the script object "window": its members, element
// events, calls from other windows, window.open and full screen.

#include "browser/BrowserScript.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "browser/BrowserData.h"
#include "browser/BrowserTimers.h"
#include "browser/JSLocation.h"
#include "browser/PageViewScript.h"
#include "core/App.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "document/FramesetClass.h"
#include "include/BrowserIds.h"
#include "include/PrefIds.h"
#include "include/ScriptIds.h"
#include "net/URL.h"
#include "platform/base/Latin1.h"
#include "platform/intuition/Screen.h"
#include "platform/intuition/Window.h"
#include "platform/mui/MUIClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/Requester.h"
#include "script/JSClasses.h"
#include "script/JSGC.h"
#include "script/JSHandlerStamp.h"
#include "script/JSObject.h"
#include "script/JSRun.h"
#include "script/JSRuntime.h"
#include "script/JSStack.h"

namespace {

// The ids tie window_table to the switches below. 67 to 74 are the size and offset numbers, which
// the table and reply_geometry partly write as plain numbers, so all three places must change
// together.
enum : LONG {
    WIN_NAME = 23,
    WIN_SELF = 26,
    WIN_WINDOW = 27,
    WIN_ALERT = 55,
    WIN_TOP = 56,
    WIN_DOCUMENT = 57,
    WIN_OPEN = 58,
    WIN_LOCATION = 59,
    WIN_STATUS = 60,
    WIN_NAVIGATOR = 61,
    WIN_PARENT = 62,
    WIN_MOVEBY = 63,
    WIN_MOVETO = 64,
    WIN_RESIZEBY = 65,
    WIN_RESIZETO = 66,
    WIN_INNERWIDTH = 67,
    WIN_SCREENY = 74,
    WIN_MOUSEVISIBLE = 75,
    WIN_CLOSE = 90,
    WIN_ONERROR = 122,
    WIN_ONLOAD = 127,
    WIN_ONUNLOAD = 138,
    WIN_BLUR = 139,
    WIN_FOCUS = 140,
    WIN_CONFIRM = 206,
    WIN_FRAMES = 207,
    WIN_SCROLL = 208,
    WIN_SCROLLTO = 209,
    WIN_SCROLLBY = 210,
    WIN_HISTORY = 216,
    WIN_SETTIMEOUT = 241,
    WIN_SETINTERVAL = 242,
    WIN_CLEARTIMEOUT = 243,
    WIN_CLEARINTERVAL = 244,
};

// GetProperty and FindProperty look here first, so a name in this table wins over a frame, a
// script-made property or a global variable of the same name. The row's type decides whether a
// read answers a method or a value. The null row ends the table.
const JSPropDesc window_table[] = {
    {"name", JSVALUE_STRING, WIN_NAME},
    {"status", JSVALUE_STRING, WIN_STATUS},
    {"self", JSVALUE_OBJECT, WIN_SELF},
    {"window", JSVALUE_OBJECT, WIN_WINDOW},
    {"top", JSVALUE_OBJECT, WIN_TOP},
    {"document", JSVALUE_OBJECT, WIN_DOCUMENT},
    {"alert", JSVALUE_FUNCTION, WIN_ALERT},
    {"confirm", JSVALUE_FUNCTION, WIN_CONFIRM},
    {"onload", JSVALUE_FUNCTION, WIN_ONLOAD},
    {"onunload", JSVALUE_FUNCTION, WIN_ONUNLOAD},
    {"onerror", JSVALUE_FUNCTION, WIN_ONERROR},
    {"scroll", JSVALUE_FUNCTION, WIN_SCROLL},
    {"scrollBy", JSVALUE_FUNCTION, WIN_SCROLLBY},
    {"scrollTo", JSVALUE_FUNCTION, WIN_SCROLLTO},
    {"open", JSVALUE_FUNCTION, WIN_OPEN},
    {"close", JSVALUE_FUNCTION, WIN_CLOSE},
    {"setTimeout", JSVALUE_FUNCTION, WIN_SETTIMEOUT},
    {"setInterval", JSVALUE_FUNCTION, WIN_SETINTERVAL},
    {"focus", JSVALUE_FUNCTION, WIN_FOCUS},
    {"blur", JSVALUE_FUNCTION, WIN_BLUR},
    {"clearTimeout", JSVALUE_FUNCTION, WIN_CLEARTIMEOUT},
    {"clearInterval", JSVALUE_FUNCTION, WIN_CLEARINTERVAL},
    {"location", JSVALUE_OBJECT, WIN_LOCATION},
    {"navigator", JSVALUE_OBJECT, WIN_NAVIGATOR},
    {"parent", JSVALUE_OBJECT, WIN_PARENT},
    {"frames", JSVALUE_OBJECT, WIN_FRAMES},
    {"history", JSVALUE_OBJECT, WIN_HISTORY},
    {"length", JSVALUE_NUMBER, JSMEMBER_LENGTH},
    {"moveBy", JSVALUE_FUNCTION, WIN_MOVEBY},
    {"moveTo", JSVALUE_FUNCTION, WIN_MOVETO},
    {"resizeBy", JSVALUE_FUNCTION, WIN_RESIZEBY},
    {"resizeTo", JSVALUE_FUNCTION, WIN_RESIZETO},
    {"innerWidth", JSVALUE_NUMBER, 67},
    {"innerHeight", JSVALUE_NUMBER, 68},
    {"outerWidth", JSVALUE_NUMBER, 69},
    {"outerHeight", JSVALUE_NUMBER, 70},
    {"pageXOffset", JSVALUE_NUMBER, 71},
    {"pageYOffset", JSVALUE_NUMBER, 72},
    {"screenX", JSVALUE_NUMBER, 73},
    {"screenY", JSVALUE_NUMBER, WIN_SCREENY},
    {"mouseVisible", JSVALUE_BOOLEAN, WIN_MOUSEVISIBLE},
    {nullptr, 0, 0},
};

BrowserData *data_of(Object *obj) { return Browser_Data(obj); }

// Returns a copy, so that the text stays valid through a script run during which the window may
// change its document. No URL gives an empty string.
std::string document_url(Object *obj)
{
    CONST_STRPTR url = Browser_DocumentURL(obj);
    return url ? reinterpret_cast<const char *>(url) : "";
}

// What another site's script may still do with a window: walk the window
// tree, navigate it, close, focus or blur it.
bool open_to_other_sites(LONG id)
{
    // Anything not listed is refused, so a new member is closed to other sites until it is added
    // here. Id 0, which the callers use for names outside the table, is refused too.
    switch (id) {
    case WIN_SELF:
    case WIN_WINDOW:
    case WIN_TOP:
    case WIN_PARENT:
    case WIN_FRAMES:
    case JSMEMBER_LENGTH:
    case WIN_LOCATION:
    case WIN_CLOSE:
    case WIN_FOCUS:
    case WIN_BLUR: return true;
    default: return false;
    }
}

// The caller's window (the run in progress); refuses it with a script
// error when it may not reach into obj.
void check_caller(Object *obj, LONG id)
{
    // Without a running script the call comes from the program itself and is let through.
    JSContext *context = JSRun_CurrentContext();
    if (!context || open_to_other_sites(id))
        return;
    if (!BrowserScript_SameOrigin(static_cast<Object *>(context->window), obj))
        JSContext_Raise(context, JSERR_ORIGIN);
}

// The frames array, made anew for each access.
JSObject *frames_array(BrowserData *data)
{
    // If no array can be made, the one from an earlier access stays in data->framesArray, so
    // callers go by the return value.
    JSObject *array = JSArray_New();
    if (!array)
        return nullptr;
    SetAttrs(static_cast<Object *>(array), MA_JsArrayLike, 1, TAG_DONE);
    // Storing the array here lets SetContext mark it for the collector. The next access replaces
    // it, and the older one is then no longer kept alive from here.
    data->framesArray = static_cast<Object *>(array);
    DoMethod(data->pageView, MM_Frameset_FillFrames, array, nullptr);
    return array;
}

ULONG frames_count(JSObject *array)
{
    JSPropertyList *list = array ? JSObject_PropertyList(array) : nullptr;
    return list ? list->count : 0;
}

// Made at the first access and then kept, so that scripts get the same object each time. After a
// failure the answer is NULL and the next access tries again.
JSObject *location_object(Object *obj, BrowserData *data)
{
    if (!data->locationObject && JSLocation_CreateClass())
        data->locationObject = static_cast<Object *>(
            JS_NewObjectTags(JSLocation_GetClass(), MA_JsLocation_Window, obj, TAG_DONE));
    return data->locationObject;
}

// A level-0 variable of the runtime.
JSVariable *global_variable(BrowserData *data, const char *name)
{
    return data->runtime ? JSRuntime_FindVariable(data->runtime, name, 0, true) : nullptr;
}

// A variable counts as a number when it has no object; otherwise its object is answered, which may
// be NULL.
void reply_variable(JSReply *reply, const JSVariable *variable)
{
    if (!variable->object && variable->number)
        JSReply_Number(reply, *variable->number);
    else
        JSReply_Object(reply, variable->object);
}

// The eight size and offset numbers: 0 or an attribute not given is no value.
void reply_geometry(JSReply *reply, BrowserData *data, LONG id)
{
    static const struct {
        LONG id;
        bool ofWindow;
        ULONG attribute;
    } rows[] = {
        {67, false, MUIA_Virtgroup_Width}, {68, false, MUIA_Virtgroup_Height}, {69, true, MUIA_Window_Width},
        {70, true, MUIA_Window_Height},    {71, false, MUIA_Virtgroup_Left},  {72, false, MUIA_Virtgroup_Top},
        {73, true, MUIA_Window_LeftEdge},  {74, true, MUIA_Window_TopEdge},
    };
    // Stands as the answer unless a row below matches and yields a number.
    reply->type = JSVALUE_UNDEFINED;
    for (const auto &row : rows) {
        if (row.id != id)
            continue;
        // A frame has no window, so its outer sizes and screen position stay undefined, while the
        // inner sizes and offsets come from its own page view.
        Object *source = row.ofWindow ? data->window : data->pageView;
        IPTR value = 0;
        if (source && GetAttr(row.attribute, source, &value) && LONG(value) != 0)
            JSReply_Integer(reply, LONG(value));
    }
}

// The text of a value written to a text member.
std::string written_text(const MP_JsSetProperty *msg)
{
    // The type decides how msg->value is read: characters with a length, a pointer to an object
    // pointer, a double or a LONG. No value, a null object and a function give an empty text.
    if (!msg->value)
        return std::string();
    // The length is taken from the message, so the characters need no terminating zero.
    if (msg->type == JSVALUE_STRING)
        return std::string(static_cast<const char *>(msg->value), size_t(msg->length));
    std::string text;
    if (msg->type == JSVALUE_OBJECT) {
        JSObject *object = *static_cast<JSObject *const *>(msg->value);
        if (object)
            (void)JSObject_ToText(object, &text);
    } else if (msg->type == JSVALUE_NUMBER) {
        char buffer[JSVALUE_NUMBERTEXT];
        text.assign(buffer, JSValue_NumberText(*static_cast<const double *>(msg->value), buffer));
    } else if (msg->type == JSVALUE_BOOLEAN) {
        text = *static_cast<const LONG *>(msg->value) ? "true" : "false";
    }
    return text;
}

// The requester of alert and confirm: outside text is shown as it stands
// (no text-engine escapes), and its waiting counts against no script budget
// and runs no timer.
LONG ask(Object *obj, const char *title, const char *gadgets, std::string text)
{
    // Longer texts are cut to 2047 bytes, which keeps a script from filling the screen with one
    // requester.
    if (text.size() > 2047)
        text.resize(2047);
    for (char &c : text)
        if (c == '\033')
            c = ' ';
    // A frame has no window of its own, so the requester belongs to the window of the topmost
    // browser object.
    BrowserData *top = data_of(Browser_Top(obj));
    Object *window = top ? top->window : nullptr;
    auto asked = std::chrono::steady_clock::now();
    // Held for as long as the requester waits. Each hold needs its release below, or the timers
    // would stay stopped.
    BrowserTimers_HoldTicks(true);
    // The text goes in as the argument of "%s", so percent signs in it are shown and not taken as
    // format codes.
    LONG answer = MUI_Request(App_Object, window, 0, reinterpret_cast<CONST_STRPTR>(title),
                              reinterpret_cast<CONST_STRPTR>(gadgets), reinterpret_cast<CONST_STRPTR>("%s"),
                              text.c_str());
    BrowserTimers_HoldTicks(false);
    // Moves the start of the run forward by the waiting time. A run started at second 0, asking at
    // 2 and answered at 32, then counts as started at 30 and has used 2 seconds.
    JSRun_StartTime += std::chrono::steady_clock::now() - asked;
    return answer;
}

// x and y of the scroll calls, or false without two arguments.
bool pop_pair(MP_JsCallMethod *msg, LONG *x, LONG *y)
{
    // Tested before anything is popped, so a refused call leaves stack and argc as they were. x
    // comes off first, which means the first argument lies on top; argc drops by the two values
    // taken.
    if (*msg->argc < 2)
        return false;
    *x = JSStack_PopInteger(msg->context);
    *y = JSStack_PopInteger(msg->context);
    *msg->argc -= 2;
    return true;
}

// The caller makes sure that an argument is there. argc is lowered together with the pop, because
// call_open reads it to see whether another argument follows. Text beyond the limit is cut off.
std::string pop_text(MP_JsCallMethod *msg, size_t limit)
{
    std::string text = JSStack_PopText(msg->context);
    --*msg->argc;
    if (text.size() > limit)
        text.resize(limit);
    return text;
}

// Queued, so the page moves after the running script has returned to the main loop. The count 3
// covers MUIM_Set, the attribute and its value.
void scroll_to(BrowserData *data, LONG x, LONG y)
{
    MethodQueue_Push(data->pageView, 3, MUIM_Set, MUIA_Virtgroup_Top, y);
    MethodQueue_Push(data->pageView, 3, MUIM_Set, MUIA_Virtgroup_Left, x);
}

// A missing object or an attribute that is not answered gives 0, which cannot be told from a real
// 0.
LONG attribute(Object *object, ULONG id)
{
    IPTR value = 0;
    if (object)
        GetAttr(id, object, &value);
    return LONG(value);
}

Window *intuition_window(BrowserData *data)
{
    return data->window ? reinterpret_cast<Window *>(IPTR(attribute(data->window, MUIA_Window_Window))) : nullptr;
}

// moveBy, moveTo, resizeBy and resizeTo.
IPTR move_or_size(BrowserData *data, MP_JsCallMethod *msg)
{
    Window *window = intuition_window(data);
    // A frame or a full-screen window is not moved. The call still counts as done, and the
    // arguments stay on the stack with argc unchanged.
    if (data->fullScreen || !data->window)
        return 1;
    LONG x, y;
    if (!pop_pair(msg, &x, &y))
        return 0;
    msg->reply->type = JSVALUE_UNDEFINED;
    // The MUI window may exist without being open; then there is nothing to move, but the
    // arguments have been popped by now.
    if (!window)
        return 1;
    LONG left = attribute(data->window, MUIA_Window_LeftEdge), top = attribute(data->window, MUIA_Window_TopEdge);
    LONG width = attribute(data->window, MUIA_Window_Width), height = attribute(data->window, MUIA_Window_Height);
    switch (msg->member) {
    case WIN_MOVEBY: MoveWindow(window, x, y); break;
    // MoveWindow takes distances, not positions: with the left edge at 50, moveTo to 200 moves by
    // 150.
    case WIN_MOVETO: MoveWindow(window, x - left, y - top); break;
    case WIN_RESIZETO:
        // SizeWindow takes differences too, and neither side goes below 100. On a window of 400 by
        // 400, resizeTo(50, 300) asks for 100 by 300 and passes -300 and -100.
        SizeWindow(window, (x < 100 ? 100 : x) - width, (y < 100 ? 100 : y) - height);
        break;
    default:
        // The limit of 100 holds here as well: at width 150, a change of -80 would leave 70, so
        // 100 - 150 = -50 is passed instead.
        SizeWindow(window, width + x < 100 ? 100 - width : x, height + y < 100 ? 100 - height : y);
        break;
    }
    return 1;
}

IPTR call_open(Object *obj, MP_JsCallMethod *msg)
{
    if (*msg->argc < 1)
        return 0;
    // URL, name and features are popped in the order the script wrote them, each with its own
    // length limit. Missing ones are empty.
    std::string url = pop_text(msg, 1023);
    std::string name = *msg->argc > 0 ? pop_text(msg, 255) : std::string();
    std::string features = *msg->argc > 0 ? pop_text(msg, 511) : std::string();
    std::string base = document_url(obj);
    // An empty URL is not joined with the base, so it stays empty and the new window is not sent
    // to a page.
    if (!url.empty())
        url = URL_Join(reinterpret_cast<CONST_STRPTR>(base.c_str()), reinterpret_cast<CONST_STRPTR>(url.c_str()));
    Object *opened = Browser_ParseOpenFeatures(obj, url.c_str(), name.c_str(), features.c_str(), base.c_str());
    JSReply_Object(msg->reply, opened);
    return 1;
}

// A window is brought to the front of input and made the active object. For a frame the first step
// does not apply; it becomes the active object in its top window, without activating that window.
IPTR call_focus(Object *obj, BrowserData *data)
{
    if (data->window)
        SetAttrs(data->window, MUIA_Window_Activate, TRUE, TAG_DONE);
    if (BrowserData *top = data_of(Browser_Top(obj)); top && top->window)
        SetAttrs(top->window, MUIA_Window_ActiveObject, obj, TAG_DONE);
    return 1;
}

// "on" unless the value begins with f, n or 0; an empty value is on.
LONG feature_on(const std::string &value)
{
    // A bare "toolbar" therefore counts as switched on, as do "toolbar=yes" and "toolbar=1", while
    // "no", "False" and "0" give 0.
    if (value.empty())
        return 1;
    char c = char(ToLower(UBYTE(value[0])));
    return c == 'f' || c == 'n' || c == '0' ? 0 : 1;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Several names share a field, and the last one in the text wins: "width=300,innerwidth=200"
// leaves 200. Names that match no row are ignored. Names must arrive in lower case, as
// Browser_ParseFeatureText passes them.
void apply_feature(BrowserOpenFeatures *f, const std::string &name, const std::string &value)
{
    static const struct {
        const char *name;
        LONG BrowserOpenFeatures::*field;
        bool number;
    } rows[] = {
        {"toolbar", &BrowserOpenFeatures::toolbar, false},
        {"directories", &BrowserOpenFeatures::directories, false},
        {"location", &BrowserOpenFeatures::location, false},
        {"status", &BrowserOpenFeatures::status, false},
        {"width", &BrowserOpenFeatures::width, true},
        {"outerwidth", &BrowserOpenFeatures::width, true},
        {"innerwidth", &BrowserOpenFeatures::width, true},
        {"height", &BrowserOpenFeatures::height, true},
        {"outerheight", &BrowserOpenFeatures::height, true},
        {"innerheight", &BrowserOpenFeatures::height, true},
        {"screenx", &BrowserOpenFeatures::left, true},
        {"left", &BrowserOpenFeatures::left, true},
        {"screeny", &BrowserOpenFeatures::top, true},
        {"top", &BrowserOpenFeatures::top, true},
        {"fullscreen", &BrowserOpenFeatures::fullscreen, false},
        {"resizable", &BrowserOpenFeatures::resizable, false},
        {"scrollbars", &BrowserOpenFeatures::scrollbars, false},
        {"dependent", &BrowserOpenFeatures::dependent, false},
    };
    for (const auto &row : rows)
        if (name == row.name)
            f->*row.field = row.number ? LONG(std::atoi(value.c_str())) : feature_on(value);
}

// The nodes are freed before the list that holds them. Clearing the pointer allows a second call,
// as when Free follows NewDocument, and lets SetProperty start a new list.
void free_dynamic(BrowserScriptState *state)
{
    if (state->dynamic) {
        JS_FreePropertyList(state->dynamic);
        delete state->dynamic;
    }
    state->dynamic = nullptr;
}

}  // namespace

// Made at the first need. When memory is short the answer is NULL, and callers have to test for
// it.
BrowserScriptState *BrowserScript_State(BrowserData *data)
{
    if (!data->scriptState)
        data->scriptState = new (std::nothrow) BrowserScriptState;
    return data->scriptState;
}

// Creates the runtime on first use, so a window without scripts has none. The answer is NULL when
// creation fails, and the next call tries again.
JSRuntime *BrowserScript_Runtime(BrowserData *data)
{
    if (!data->runtime) {
        data->runtime = JSRuntime_Create();
        // Marked through the window object, as the shown document's is.
        if (data->runtime)
            JSGC_RemoveRuntime(data->runtime);
    }
    return data->runtime;
}

// Drops what the old page's scripts left: timers, script-made properties, handlers and the hidden
// mouse pointer. The handlers are positions in the old page's code and would point at something
// else in the new one. The saved window box stays, since it belongs to the window.
void BrowserScript_NewDocument(Object *obj, BrowserData *data)
{
    DoMethod(obj, MM_Browser_StopTimers);
    if (BrowserScriptState *state = data->scriptState) {
        free_dynamic(state);
        state->onload = state->onunload = state->onerror = 0;
        state->mouseVisible = 1;
        state->compiled.clear();
    }
}

// The timers are stopped while the object still has its state. The pointer is cleared at the end,
// so nothing finds the freed state through it.
void BrowserScript_Free(Object *obj, BrowserData *data)
{
    DoMethod(obj, MM_Browser_StopTimers);
    if (BrowserScriptState *state = data->scriptState) {
        free_dynamic(state);
        delete state;
    }
    data->scriptState = nullptr;
}

std::string Browser_Origin(CONST_STRPTR url)
{
    if (!url || !*url)
        return std::string();
    // URL_Parse wants writable text, so it gets a copy, which has to live for as long as the parts
    // are read.
    std::string copy = reinterpret_cast<const char *>(url);
    URLParts parts{};
    URL_Parse(copy.data(), &parts);
    // Without a scheme or host there is no origin. SameOrigin treats the empty answer separately,
    // so that two such pages do not match merely by both being empty.
    if (!parts.scheme || !parts.host)
        return std::string();
    std::string origin = reinterpret_cast<const char *>(parts.scheme);
    for (char &c : origin)
        c = char(ToLower(UBYTE(c)));
    std::string host = reinterpret_cast<const char *>(parts.host);
    for (char &c : host)
        c = char(ToLower(UBYTE(c)));
    LONG port = parts.port ? parts.port : URL_DefaultPort(parts.scheme);
    return origin + "://" + host + ":" + std::to_string(port);
}

BOOL BrowserScript_SameOrigin(Object *caller, Object *target)
{
    // Objects that are not browser objects and a window reaching into itself pass without a
    // comparison.
    if (!caller || caller == target || !Browser_IsBrowser(caller) || !Browser_IsBrowser(target))
        return TRUE;
    std::string shown = document_url(target);
    // A window that shows nothing yet has nothing to protect.
    if (shown.empty())
        return TRUE;
    // "mine" is the target's side and "theirs" the caller's, here and for the domains below.
    std::string mine = Browser_Origin(reinterpret_cast<CONST_STRPTR>(shown.c_str()));
    std::string theirs = Browser_Origin(Browser_DocumentURL(caller));
    // Pages that set document.domain meet on it (and the scheme) only with
    // pages that set the same; one that did not keeps its own origin.
    std::string myDomain, theirDomain;
    bool mineSet = PageViewScript_SetDomain(data_of(target)->pageView, &myDomain);
    bool theirsSet = PageViewScript_SetDomain(data_of(caller)->pageView, &theirDomain);
    // As soon as one side has set a domain the plain origins no longer decide, so two pages of the
    // same origin are kept apart when just one of them set it.
    if (mineSet || theirsSet) {
        auto scheme = [](const std::string &origin) { return origin.substr(0, origin.find("://")); };
        // Example: http pages on a.example.org and b.example.org that both set "example.org" may
        // meet. The port plays no part here, while the scheme must still agree.
        return mineSet && theirsSet && myDomain == theirDomain && !mine.empty() &&
                       scheme(mine) == scheme(theirs)
                   ? TRUE
                   : FALSE;
    }
    // Pages without an origin, such as ones without a host, match when their whole URLs are equal.
    if (mine.empty() || theirs.empty())
        return shown == document_url(caller) ? TRUE : FALSE;
    return mine == theirs ? TRUE : FALSE;
}

IPTR BrowserScript_SetContext(IClass *cl, Object *obj, MP_JsSetContext *msg)
{
    BrowserData *data = data_of(obj);
    LONG generation = LONG(msg->generation);
    // Already marked in this pass. The new number is stored before anything is passed on, so a
    // path that leads back to this window ends here instead of going round forever.
    if (data->generation == generation)
        return 1;
    data->generation = generation;
    // The runtime was taken off the collector's own list when it was made, so its objects are
    // reached through this call.
    if (data->runtime)
        JSRuntime_Broadcast(data->runtime, reinterpret_cast<IPTR *>(msg));
    JSGC_MarkLater(data->framesArray, generation);
    JSGC_MarkLater(data->locationObject, generation);
    // Values that scripts stored on the window are held by this list, so each is marked. The loop
    // stops at the list's tail, the node without a successor.
    if (BrowserScriptState *state = data->scriptState; state && state->dynamic)
        for (MinNode *node = state->dynamic->list.mlh_Head; node->mln_Succ; node = node->mln_Succ)
            JSGC_MarkLater(reinterpret_cast<JSPropertyNode *>(node)->value, generation);
    BrowserTimers_Mark(data, generation);
    JSGC_MarkLater(data->pageView, generation);
    JSGC_MarkLater(data->history, generation);
    // Frames pass it on through the group.
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// Looks a name up in a fixed order: built-in members, frames, properties that scripts added, then
// the page's global variables. Returns 0 when none has it. The origin check comes after the frames
// but before the last two, which hold the page's own data.
IPTR BrowserScript_GetProperty(IClass *cl, Object *obj, MP_JsGetProperty *msg)
{
    (void)cl;
    BrowserData *data = data_of(obj);
    // Needed before any lookup: the navigator case reads the runtime without testing it again.
    if (!BrowserScript_Runtime(data))
        return 0;
    JSReply *reply = msg->reply;
    const JSPropDesc *row = JSProps_Find(window_table, msg->name);
    if (!row) {
        // A frame by its name is part of the window tree, open to every site.
        JSObject *frames = frames_array(data);
        JSPropertyList *list = frames ? JSObject_PropertyList(frames) : nullptr;
        if (JSPropertyNode *node = list ? JS_FindProperty(list, msg->name) : nullptr) {
            JSReply_Object(reply, node->value);
            return 1;
        }
        check_caller(obj, 0);
        BrowserScriptState *state = data->scriptState;
        // Reading does not create the state; a window on which no script has stored anything
        // simply has no such properties.
        if (JSPropertyNode *node = state && state->dynamic ? JS_FindProperty(state->dynamic, msg->name) : nullptr) {
            JSReply_Object(reply, node->value);
            return 1;
        }
        // Global variables of the page's scripts can be read as members of the window.
        if (JSVariable *variable = global_variable(data, msg->name)) {
            reply_variable(reply, variable);
            return 1;
        }
        return 0;
    }
    check_caller(obj, row->id);
    if (row->type == JSVALUE_FUNCTION) {
        // Methods are answered by their negated id; CallMethod receives the positive one.
        JSReply_Method(reply, -row->id);
        return 1;
    }
    switch (row->id) {
    case WIN_NAME: JSReply_String(reply, data->name); break;
    case WIN_STATUS:
        // The status text is read from an object with a window; a frame answers undefined,
        // although writing from a frame reaches the top window.
        if (data->window)
            JSReply_Text(reply, data->lastStatus);
        else
            reply->type = JSVALUE_UNDEFINED;
        break;
    case WIN_SELF:
    case WIN_WINDOW: JSReply_Object(reply, obj); break;
    case WIN_TOP: JSReply_Object(reply, Browser_Top(obj)); break;
    case WIN_DOCUMENT: JSReply_Object(reply, data->pageView); break;
    case WIN_LOCATION: JSReply_Object(reply, location_object(obj, data)); break;
    case WIN_NAVIGATOR:
        JSReply_Object(reply, data->runtime->navigator);
        break;
    case WIN_PARENT: {
        // A top-level window is its own parent, so a script climbing by parent ends where parent
        // equals self.
        Object *parent = Browser_Parent(obj);
        JSReply_Object(reply, parent ? parent : obj);
        break;
    }
    case WIN_FRAMES: JSReply_Object(reply, frames_array(data)); break;
    case WIN_HISTORY: JSReply_Object(reply, data->history); break;
    case JSMEMBER_LENGTH: JSReply_Integer(reply, LONG(frames_count(frames_array(data)))); break;
    case WIN_MOUSEVISIBLE: {
        BrowserScriptState *state = data->scriptState;
        // The pointer counts as visible until a script has stored something else.
        JSReply_Boolean(reply, state ? state->mouseVisible : 1);
        break;
    }
    default: reply_geometry(reply, data, row->id); break;
    }
    return 1;
}

IPTR BrowserScript_SetProperty(IClass *cl, Object *obj, MP_JsSetProperty *msg)
{
    (void)cl;
    BrowserData *data = data_of(obj);
    const JSPropDesc *row = JSProps_Find(window_table, msg->name);
    // Checked before the state is created or changed. A name outside the table goes in as id 0, so
    // another site's page cannot add properties here.
    check_caller(obj, row ? row->id : 0);
    BrowserScriptState *state = BrowserScript_State(data);
    if (!state)
        return 0;
    if (!row) {
        // The list is made with the first property a script adds. SetContext marks its values, and
        // it is freed with the document or the window.
        if (!state->dynamic)
            state->dynamic = new (std::nothrow) JSPropertyList;
        JSObject *value = msg->type == JSVALUE_OBJECT && msg->value ? *static_cast<JSObject *const *>(msg->value) : nullptr;
        return state->dynamic && JS_SetProperty(state->dynamic, msg->name, value) ? 1 : 0;
    }
    switch (row->id) {
    case WIN_NAME: {
        std::string name = written_text(msg);
        // Longer names are cut to BROWSER_NAME_SIZE - 1 characters. strncpy writes no terminating
        // zero when it cuts, so the next line sets it.
        std::strncpy(data->name, name.c_str(), BROWSER_NAME_SIZE - 1);
        data->name[BROWSER_NAME_SIZE - 1] = 0;
        return 1;
    }
    case WIN_STATUS: {
        std::string text = written_text(msg);
        // Frames share the status line of the top window, so the text goes there.
        DoMethod(Browser_Top(obj), MM_Browser_SetStatus, text.c_str());
        return 1;
    }
    case WIN_ONLOAD:
    case WIN_ONUNLOAD:
    case WIN_ONERROR: {
        // A handler is kept as its position in the page's code. Anything that is not a function
        // stores 0, so assigning null removes the handler.
        LONG position = msg->type == JSVALUE_FUNCTION && msg->value ? *static_cast<const LONG *>(msg->value) : 0;
        (row->id == WIN_ONLOAD ? state->onload : row->id == WIN_ONUNLOAD ? state->onunload : state->onerror) = position;
        return 1;
    }
    // Writing to location loads the page instead of storing a value. This member is open to other
    // sites, so a page may send another window elsewhere.
    case WIN_LOCATION: JSLocation_Go(obj, written_text(msg).c_str(), true); return 1;
    case WIN_MOUSEVISIBLE:
        state->mouseVisible = msg->value ? (msg->type == JSVALUE_BOOLEAN ? *static_cast<const LONG *>(msg->value)
                                                                        : LONG(!written_text(msg).empty()))
                                         : 0;
        DoMethod(obj, MM_Browser_ForwardToTop, -1);
        return 1;
    default: return 0;
    }
}

// Tells the type of a member without fetching its value, or 0 when there is none. It searches the
// same places as GetProperty.
IPTR BrowserScript_FindProperty(IClass *cl, Object *obj, MP_JsFindProperty *msg)
{
    (void)cl;
    BrowserData *data = data_of(obj);
    if (!BrowserScript_Runtime(data) || !msg->name)
        return 0;
    if (const JSPropDesc *row = JSProps_Find(window_table, msg->name))
        return row->type;
    // frames_array stores what it builds in data->framesArray, which is read back here. When
    // building fails the count is 0, so an array left from earlier is not used.
    JSObject *frames = frames_count(frames_array(data)) ? static_cast<JSObject *>(data->framesArray) : nullptr;
    JSPropertyList *list = frames ? JSObject_PropertyList(frames) : nullptr;
    BrowserScriptState *state = data->scriptState;
    // What is found outside the table is reported as an object, whatever kind of value it holds.
    if ((list && JS_FindProperty(list, msg->name)) || (state && state->dynamic && JS_FindProperty(state->dynamic, msg->name)) ||
        global_variable(data, msg->name))
        return JSVALUE_OBJECT;
    return 0;
}

// Lists the properties that scripts added and the built-in members. Frames and global variables
// can be read by name but are not listed.
IPTR BrowserScript_ListProperties(IClass *cl, Object *obj, MP_JsListProperties *msg)
{
    (void)cl;
    BrowserData *data = data_of(obj);
    if (BrowserScriptState *state = data->scriptState; state && state->dynamic)
        JS_EnumerateList(msg->names, state->dynamic);
    JS_EnumerateTable(msg->names, window_table);
    return 1;
}

IPTR BrowserScript_CallMethod(IClass *cl, Object *obj, MP_JsCallMethod *msg)
{
    (void)cl;
    BrowserData *data = data_of(obj);
    // GetProperty checks when a method is fetched; this checks again when it is called, since a
    // method may be kept and called later.
    check_caller(obj, LONG(msg->member));
    // Calls without a result leave this answer as it is; confirm and open overwrite it. A return
    // of 0 means the call was not carried out, for example for want of arguments.
    msg->reply->type = JSVALUE_UNDEFINED;
    LONG x, y;
    switch (msg->member) {
    case WIN_ALERT:
        if (*msg->argc < 1)
            return 0;
        (void)ask(obj, "Javascript Alert", "OK", pop_text(msg, 2047));
        return 1;
    case WIN_CONFIRM:
        if (*msg->argc < 1)
            return 0;
        // MUI_Request numbers the gadgets from 1 at the left and gives the last one 0, so OK
        // answers 1 and Cancel 0.
        JSReply_Boolean(msg->reply, ask(obj, "Javascript Question", "OK|Cancel", pop_text(msg, 2047)) == 1);
        return 1;
    case WIN_FOCUS: return call_focus(obj, data);
    // Accepted without effect, so that pages calling blur run on without an error.
    case WIN_BLUR: return 1;
    case WIN_SCROLL:
    case WIN_SCROLLTO:
        if (!pop_pair(msg, &x, &y))
            return 0;
        scroll_to(data, x, y);
        return 1;
    case WIN_SCROLLBY:
        if (!pop_pair(msg, &x, &y))
            return 0;
        // The offsets are turned into absolute positions: with the top at 100, scrollBy(0, 50)
        // queues 150.
        scroll_to(data, attribute(data->pageView, MUIA_Virtgroup_Left) + x,
                  attribute(data->pageView, MUIA_Virtgroup_Top) + y);
        return 1;
    case WIN_OPEN: return call_open(obj, msg);
    case WIN_CLOSE:
        // A window the user opened is not closed by a script; it takes one that a script opened or
        // that has an opener. The close is queued because the calling script may be running in
        // this very window.
        if (data->window && (data->scriptOpened || data->opener))
            MethodQueue_Push(obj, 1, MM_Browser_Close);
        return 1;
    case WIN_SETTIMEOUT:
    case WIN_SETINTERVAL: return BrowserTimers_Add(obj, data, msg);
    case WIN_CLEARTIMEOUT:
    case WIN_CLEARINTERVAL: return BrowserTimers_Clear(data, msg);
    case WIN_MOVEBY:
    case WIN_MOVETO:
    case WIN_RESIZEBY:
    case WIN_RESIZETO: return move_or_size(data, msg);
    default: return 0;
    }
}

IPTR BrowserScript_ToString(IClass *cl, Object *obj, MP_JsToString *msg)
{
    (void)cl;
    (void)obj;
    *msg->text = JS_FormatObjectText("Window");
    return 1;
}

// Runs the handler code at a position in the page's code and turns its result into a number for
// the caller. 0 also means that nothing was run.
IPTR BrowserScript_RunScriptEvent(IClass *cl, Object *obj, Msg msg)
{
    (void)cl;
    // The message is read by slots: 2 is the position, 3 the script's "this" and 4 the serial of
    // the runtime it was queued for. A serial of 0 skips the test below.
    auto *m = reinterpret_cast<const IPTR *>(msg);
    LONG start = LONG(SIPTR(m[2]));
    auto *self = reinterpret_cast<JSObject *>(m[3]);
    auto serial = ULONG(m[4]);
    BrowserData *data = data_of(obj);
    // Queued for a page no longer shown: its element and code went with it.
    if (serial && (!data->runtime || data->runtime->serial != serial))
        return 0;
    // A handler written for another runtime (another window's function)
    // would run whatever this one's code holds at its position.
    if (ULONG stamp = start > 0 ? JSHandlerStamp_Get(self, start) : 0;
        stamp && (!data->runtime || data->runtime->serial != stamp))
        return 0;
    JSRuntime *runtime = start > 0 ? BrowserScript_Runtime(data) : nullptr;
    if (!runtime)
        return 0;
    // Copied before the run, since the handler may load another page and so change the document's
    // URL.
    std::string url = document_url(obj);
    std::string text;
    (void)JSRun_ExecuteToText(obj, data->pageView, self, url.c_str(), runtime, start, &text, url.c_str());
    // A number is taken as it is, and the text "false" in any case becomes 1, so a handler
    // returning false can be told from one that returns nothing. "3" gives 3, "false" gives 1,
    // while "true" and an empty text give 0.
    LONG answer = LONG(std::atol(text.c_str()));
    if (answer == 0)
        answer = Stricmp(reinterpret_cast<CONST_STRPTR>(text.c_str()), reinterpret_cast<CONST_STRPTR>("false")) == 0;
    // The counter is tested before it is raised, so a collection is requested with the 1st, 11th
    // and 21st event and so on.
    if (BrowserScriptState *state = BrowserScript_State(data); state && state->ticks++ % 10 == 0)
        JSGC_CollectSoon();
    return IPTR(answer);
}

IPTR BrowserScript_CallFunction(IClass *cl, Object *obj, MP_Browser_CallFunction *msg)
{
    (void)cl;
    JSContext *caller = JSRun_CurrentContext();
    if (caller && !BrowserScript_SameOrigin(static_cast<Object *>(caller->window), obj))
        JSContext_Raise(caller, JSERR_ORIGIN);
    BrowserData *data = data_of(obj);
    LONG position = msg->position;
    ULONG serial = msg->runtime;
    JSObject *owner = nullptr, *scope = nullptr, *thisObject = msg->thisObject;
    // The function object fills in position, owner, scope and serial in place of the message's
    // values. Its bound "this" is used when the caller gave none.
    if (msg->function && JSFunction_Value(msg->function, &position, &owner, &scope, &serial) && !thisObject) {
        IPTR bound = 0;
        if (GetAttr(MA_JsFunction_This, static_cast<Object *>(msg->function), &bound) && bound)
            thisObject = reinterpret_cast<JSObject *>(bound);
    }
    // The function's page is gone (a new one shown, or the window closed):
    // its position now indexes other code, or none.
    if (serial && (!data->runtime || data->runtime->serial != serial)) {
        // A calling script gets an error. A call from the program itself has no script to tell, so
        // it just finds a null result and counts as handled.
        if (caller)
            JSContext_Raise(caller, JSERR_STALEFUNCTION);
        if (msg->result)
            *msg->result = nullptr;
        return 1;
    }
    JSRuntime *runtime = BrowserScript_Runtime(data);
    // Positions start above 0, so anything else means there is no code to run.
    if (!runtime || position <= 0)
        return 0;
    std::string url = document_url(obj);
    // Without any "this" the window object takes its place, as for a plain function call in a
    // page.
    JSObject *result = JSRun_ExecuteCall(obj, data->pageView, thisObject ? thisObject : obj, url.c_str(), runtime,
                                         msg->function, position, msg->argc, msg->arguments, url.c_str());
    if (msg->result)
        *msg->result = result;
    return 1;
}

// Switches between full screen and a normal window, depending on data->fullScreen. A frame has no
// window and answers 0.
IPTR BrowserScript_FullScreen(IClass *cl, Object *obj)
{
    (void)cl;
    BrowserData *data = data_of(obj);
    BrowserScriptState *state = BrowserScript_State(data);
    Object *window = data->window;
    if (!window || !state)
        return 0;
    // The menu strip or the item may be missing, so item is tested before each use.
    Object *item = App_MenuStrip ? reinterpret_cast<Object *>(DoMethod(App_MenuStrip, MUIM_FindUData, 5068)) : nullptr;
    // The window is closed first and opened again after its borders and gadgets have been changed,
    // because these are fixed when a window opens.
    SetAttrs(window, MUIA_Window_Open, FALSE, TAG_DONE);
    if (!data->fullScreen) {
        // Kept for the way back, when ChangeWindowBox restores them.
        state->savedBox[0] = attribute(window, MUIA_Window_LeftEdge);
        state->savedBox[1] = attribute(window, MUIA_Window_TopEdge);
        state->savedBox[2] = attribute(window, MUIA_Window_Width);
        state->savedBox[3] = attribute(window, MUIA_Window_Height);
        SetAttrs(window, MUIA_Window_UseRightBorderScroller, FALSE, MUIA_Window_UseBottomBorderScroller, FALSE,
                 MUIA_Window_Borderless, TRUE, MUIA_Window_DepthGadget, FALSE, MUIA_Window_CloseGadget, FALSE,
                 MUIA_Window_DragBar, FALSE, MUIA_Window_SizeGadget, FALSE, TAG_DONE);
        SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
        if (Screen *screen = LockPubScreen(nullptr)) {
            LONG bar = screen->BarHeight;
            if (Window *win = intuition_window(data))
                ChangeWindowBox(win, 0, bar + 1, screen->Width, screen->Height - bar - 1);
            UnlockPubScreen(nullptr, screen);
        }
        if (item)
            SetAttrs(item, MUIA_Menuitem_Enabled, FALSE, TAG_DONE);
        data->fullScreen = 1;
        return 1;
    }
    LONG scrollers = Prefs_GetInt(PREF_GENERAL_BORDERSCROLLERS, 1) ? TRUE : FALSE;
    SetAttrs(window, MUIA_Window_UseRightBorderScroller, scrollers, MUIA_Window_UseBottomBorderScroller, scrollers,
             MUIA_Window_Borderless, FALSE, MUIA_Window_DepthGadget, TRUE, MUIA_Window_CloseGadget, TRUE,
             MUIA_Window_DragBar, TRUE, MUIA_Window_SizeGadget, TRUE, TAG_DONE);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    // A window opened by a script is not put back to the saved box. The Intuition window can be
    // NULL when opening failed.
    if (!data->scriptOpened)
        if (Window *win = intuition_window(data))
            ChangeWindowBox(win, state->savedBox[0], state->savedBox[1], state->savedBox[2], state->savedBox[3]);
    if (item)
        SetAttrs(item, MUIA_Menuitem_Enabled, TRUE, TAG_DONE);
    data->fullScreen = 0;
    DoMethod(obj, MM_Browser_UpdateTitle);
    return 1;
}

BrowserOpenFeatures Browser_ParseFeatureText(const char *features)
{
    BrowserOpenFeatures f;
    bool placed = false;
    const char *p = features ? features : "";
    // One round for each comma-separated entry: "width=300, toolbar=no,status" sets width to 300,
    // toolbar to 0 and status to 1. Each round moves past a comma or reaches the end, so the loop
    // ends; an empty entry matches no feature.
    while (*p) {
        while (is_blank(*p))
            ++p;
        std::string name, value;
        while (*p && *p != ',' && *p != '=' && !is_blank(*p))
            name += char(ToLower(UBYTE(*p++)));
        while (is_blank(*p))
            ++p;
        if (*p == '=') {
            ++p;
            while (is_blank(*p))
                ++p;
            while (*p && *p != ',' && !is_blank(*p))
                value += *p++;
        }
        // What follows the value up to the comma is skipped, so "width=300 px" still gives 300.
        // Blanks do not separate entries.
        while (*p && *p != ',')
            ++p;
        if (*p == ',')
            ++p;
        name.resize(std::min<size_t>(name.size(), 255));
        value.resize(std::min<size_t>(value.size(), 255));
        apply_feature(&f, name, value);
        // Remembers that a size or position of 0 or more was given. A bare "width" counts too,
        // since atoi of an empty text is 0.
        if ((name == "width" || name == "outerwidth" || name == "innerwidth" || name == "height" ||
             name == "outerheight" || name == "innerheight" || name == "left" || name == "screenx" || name == "top" ||
             name == "screeny") &&
            std::atoi(value.c_str()) >= 0)
            placed = true;
    }
    // Done after the loop, so the order of the entries makes no difference.
    if (placed)
        f.scrollbars = 0;
    return f;
}

Object *Browser_ParseOpenFeatures(Object *opener, const char *url, const char *name, const char *features,
                                  const char *baseURL)
{
    const BrowserHooks *hooks = Browser_Hooks();
    // A window that already has this name is reused: it loads the URL and keeps its look, and the
    // features are not even parsed.
    if (name && *name && hooks->findWindowByName)
        if (Object *named = hooks->findWindowByName(reinterpret_cast<CONST_STRPTR>(name))) {
            DoMethod(named, MM_Browser_GotoURL, url, nullptr, name, GOTOURL_HISTORY | GOTOURL_RELOAD);
            return named;
        }
    BrowserOpenFeatures f = Browser_ParseFeatureText(features);
    Object *obj = Browser_Open(reinterpret_cast<CONST_STRPTR>(name && *name ? name : ""),
                               reinterpret_cast<CONST_STRPTR>(url ? url : ""), nullptr, nullptr, TRUE, FALSE);
    if (!obj)
        return nullptr;
    // -1 means "not given" and is passed through, so the window code can choose. Other values
    // below 100 are raised: 50 becomes 100, 300 stays.
    auto at_least_100 = [](LONG value) { return value != -1 && value < 100 ? 100 : value; };
    // These have to be set before MM_Browser_BuildWindow, which needs to know what the window
    // shall contain and how large it is.
    SetAttrs(obj, MA_Browser_Opener, opener, MA_Browser_NoToolbar, !f.toolbar, MA_Browser_NoFastlinks, !f.directories,
             MA_Browser_NoLocation, !f.location, MA_Browser_NoStatus, !f.status, MA_Browser_Height,
             at_least_100(f.height), MA_Browser_Width, at_least_100(f.width), MA_Browser_Left, f.left, MA_Browser_Top,
             f.top, MA_Browser_ScriptOpened, 1, MA_Browser_BaseURL, baseURL, MA_Browser_Dependent, f.dependent,
             MA_Browser_FullScreen, f.fullscreen, MA_Browser_Scrollbars, f.scrollbars, MA_Browser_Resizable,
             f.resizable, TAG_DONE);
    DoMethod(obj, MM_Browser_BuildWindow);
    if (Prefs_GetInt(PREF_GENERAL_SINGLEWINDOW, 0) && hooks->windowMethod) {
        // The message consists of the method id alone. It lives on the stack, which is enough
        // because the hook is called directly.
        IPTR tabs[] = {MM_Browser_BuildWindowTabs};
        hooks->windowMethod(BrowserClass_Get()->mcc_Class, obj, reinterpret_cast<Msg>(tabs));
    }
    // Enters the new window in the opener's list of dependents, through which the opener's Close
    // closes it as well.
    if (f.dependent && opener)
        DoMethod(opener, MM_Browser_AddDependent, obj);
    return obj;
}
