#pragma once
// The browser object as the script object "window" (or "frame"): its
// member table, the protocol answers, the element events it runs for the
// page (MM_Browser_RunScriptEvent), calls into it from other windows
// (MM_Browser_CallFunction), window.open with its features, and full
// screen. The timers are in BrowserTimers.h.
//
// Another window's script reaches this one only when both show documents of
// the same origin (scheme, host, port; or both pages set document.domain to
// the same domain, with the same scheme); what it may do otherwise is to look
// at the window tree (self, window, top, parent, frames, length, closed),
// navigate it (location written), and close, focus or blur it.
//
// Main task only.

#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/Types.h"
#include "platform/intuition/IClass.h"
#include "platform/mui/ApplicationClass.h"

struct BrowserData;
struct JSPropertyList;
struct JSTimer;
struct MP_JsSetContext;
struct MP_JsGetProperty;
struct MP_JsSetProperty;
struct MP_JsFindProperty;
struct MP_JsListProperties;
struct MP_JsCallMethod;
struct MP_JsToString;
struct MP_Browser_CallFunction;

// MM_Browser_RunScriptEvent {event code, handler start position, this
// object, runtime serial}: runs the handler; non-zero tells the element to
// skip its default action (the answer is the result read as a number, or 1
// for the text "false"). A queued event names the serial of the runtime its
// handler is in (0: the current one): one of a page no longer shown runs
// nothing and answers 0. MM_Browser_CallFunction: script/JSRun.h.

// The script state of a browser object besides its runtime: the dynamic
// properties, the stored window handlers, the timers and their tick.
struct BrowserScriptState {
    JSPropertyList *dynamic = nullptr;
    LONG onload = 0, onunload = 0, onerror = 0;
    std::list<std::unique_ptr<JSTimer>> timers;  // newest first
    LONG timerCounter = 0;
    bool installed = false;  // the tick's input handler is added
    bool ticking = false;    // the tick runs timers now
    ULONG ticks = 0;
    MUI_InputHandlerNode node{};
    Object *application = nullptr;  // the one the handler was added to
    LONG mouseVisible = 1;
    LONG savedBox[4] = {0, 0, 0, 0};  // left, top, width, height before full screen
    // Code compiled for text timers, by text (for the runtime it was made in).
    std::unordered_map<std::string, LONG> compiled;
    void *compiledFor = nullptr;
};

/// The object's script state, made on first use (NULL when memory is short).
[[nodiscard]] BrowserScriptState *BrowserScript_State(BrowserData *data);
/// A new document is shown: the dynamic properties, stored handlers and
/// timers of the old one go; the mouse is visible again.
void BrowserScript_NewDocument(Object *obj, BrowserData *data);
/// Frees the state (dispose).
void BrowserScript_Free(Object *obj, BrowserData *data);

/// The protocol answers of the window object.
IPTR BrowserScript_SetContext(IClass *cl, Object *obj, MP_JsSetContext *msg);
IPTR BrowserScript_GetProperty(IClass *cl, Object *obj, MP_JsGetProperty *msg);
IPTR BrowserScript_SetProperty(IClass *cl, Object *obj, MP_JsSetProperty *msg);
IPTR BrowserScript_FindProperty(IClass *cl, Object *obj, MP_JsFindProperty *msg);
IPTR BrowserScript_ListProperties(IClass *cl, Object *obj, MP_JsListProperties *msg);
IPTR BrowserScript_CallMethod(IClass *cl, Object *obj, MP_JsCallMethod *msg);
IPTR BrowserScript_ToString(IClass *cl, Object *obj, MP_JsToString *msg);
IPTR BrowserScript_RunScriptEvent(IClass *cl, Object *obj, Msg msg);
IPTR BrowserScript_CallFunction(IClass *cl, Object *obj, MP_Browser_CallFunction *msg);
IPTR BrowserScript_FullScreen(IClass *cl, Object *obj);

/// The features of window.open, as parsed from its feature text.
struct BrowserOpenFeatures {
    LONG toolbar = 0, directories = 0, location = 0, status = 0;
    LONG width = -1, height = -1, left = -1, top = -1;
    LONG fullscreen = 0, resizable = 1, scrollbars = 1, dependent = 0;
};
[[nodiscard]] BrowserOpenFeatures Browser_ParseFeatureText(const char *features);

/// window.open: a window that bears the name loads the URL; else a new
/// browser object with the features. The window, or NULL.
Object *Browser_ParseOpenFeatures(Object *opener, const char *url, const char *name, const char *features,
                                  const char *baseURL);

/// The origin (scheme, host, port) of a URL: "" for one without a host.
[[nodiscard]] std::string Browser_Origin(CONST_STRPTR url);

/// TRUE when a script of `caller` (a window object, or NULL) may reach into
/// `target`'s document: no caller, the same object, or the same origin.
[[nodiscard]] BOOL BrowserScript_SameOrigin(Object *caller, Object *target);

/// The runtime of the object, made when missing (NULL when memory is short).
struct JSRuntime *BrowserScript_Runtime(BrowserData *data);
