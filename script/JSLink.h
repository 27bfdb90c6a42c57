#pragma once
// The Link script class (script class "Link"): a link's URL with its
// parts (href, hash, hostname, host, pathname, port, search), reload
// (does nothing) and onmouseover/onmouseout scripts, which
// MM_JsLink_RunMouseOver and MM_JsLink_RunMouseOut run. Links on pages are
// page elements with their own script interface (document/LinkAreaClass),
// so nothing makes an object of this class and no script can.
//
// Attributes (init, texts copied): MA_JsLink_Href, MA_JsLink_OnMouseOver
// and MA_JsLink_OnMouseOut (the texts given with the link; kept, not run).
//
// Main task only.

#include "platform/intuition/IClass.h"
#include "script/JSObject.h"

struct JSRuntime;

// MM_JsLink_RunMouseOver / MM_JsLink_RunMouseOut: runs the script stored
// by a write of onmouseover / onmouseout in the runtime, with the window
// as window object, the window's MA_JsLink_RunArg as document (NULL when
// it answers none) and the link as `this`. 1 when a script ran.
struct MP_JsLink_Run {
    IPTR MethodID;
    JSRuntime *runtime;
    JSObject *window;
};

[[nodiscard]] bool JSLink_CreateClass();
void JSLink_DeleteClass();
[[nodiscard]] IClass *JSLink_GetClass();
