#pragma once
// The rest of BrowserClass (BrowserClass.h): a browser object as a frame
// of a frameset (layout answers, border, lookup by name, counting what
// still loads), its attributes, temporary and restored status texts, the
// title, history-menu choices, image documents, Open local file, the
// window's context-menu commands, detaching from a window, dependents and
// closing. The dispatcher of BrowserClass calls these. Main task only.

#include "browser/BrowserClass.h"
#include "browser/BrowserData.h"
#include "document/HTMLParse.h"
#include "document/Layout.h"
#include "platform/base/Types.h"
#include "platform/intuition/IClass.h"
#include "script/JSObject.h"

IPTR BrowserFrames_Get(IClass *cl, Object *obj, opGet *msg);
IPTR BrowserFrames_AskMinMax(IClass *cl, Object *obj, Msg msg);
IPTR BrowserFrames_Draw(IClass *cl, Object *obj, Msg msg);
IPTR BrowserFrames_ImageHeader(IClass *cl, Object *obj);
IPTR BrowserFrames_FindByName(IClass *cl, Object *obj, MP_JsFind *msg);
IPTR BrowserFrames_Detach(IClass *cl, Object *obj);
IPTR BrowserFrames_HistoryMenuChoice(IClass *cl, Object *obj, MP_Browser_HistoryMenuChoice *msg);
IPTR BrowserFrames_SetTitle(IClass *cl, Object *obj, MP_Browser_SetTitle *msg);
IPTR BrowserFrames_TempStatus(IClass *cl, Object *obj, MP_Browser_SetStatus *msg);
IPTR BrowserFrames_RestoreStatus(IClass *cl, Object *obj, Msg msg);
IPTR BrowserFrames_FindFrame(IClass *cl, Object *obj, MP_Browser_FindFrame *msg);
IPTR BrowserFrames_Close(IClass *cl, Object *obj);
IPTR BrowserFrames_OpenLocalFile(IClass *cl, Object *obj);
IPTR BrowserFrames_SetSmoothScroll(IClass *cl, Object *obj, MP_Browser_SetSmoothScroll *msg);
IPTR BrowserFrames_MinMax(IClass *cl, Object *obj, LayoutMsg *msg);
IPTR BrowserFrames_Place(IClass *cl, Object *obj, LayoutMsg *msg);
IPTR BrowserFrames_CountPending(IClass *cl, Object *obj, MP_Layout_CountPending *msg);
IPTR BrowserFrames_AddBookmark(IClass *cl, Object *obj);
IPTR BrowserFrames_ForwardCommand(IClass *cl, Object *obj, MP_Browser_ForwardCommand *msg);

/// The browser object of a FRAME, made through Browser_Open without a
/// window, with the frame's base URL, scrolling and margins; its document
/// is asked for through the method queue, so the load starts once the
/// frame is in its frameset (and can tell the pages it lies in). The
/// factory of HTMLFACTORY_FRAME. NULL when it cannot be made.
[[nodiscard]] Object *Browser_NewFrame(const HTMLFactoryCall *call);

/// Without the window code: puts obj into a hidden window of its own (a
/// group as its root), added to the application, and registers it with
/// the registerWindow hook. Answers 1, 0 when the window cannot be made.
IPTR BrowserFrames_BuildHiddenWindow(Object *obj, BrowserData *data);

/// At disposal: every dependent is told it has no opener any more, the
/// opener forgets this object, the nodes are freed.
void BrowserFrames_ForgetDependents(Object *obj, BrowserData *data);
