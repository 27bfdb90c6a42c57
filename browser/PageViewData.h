#pragma once
// The instance data of PageViewClass, shared by the files of the class
// (PageViewClass.cpp: the document change, feeding, layout hook, refresh,
// dispatcher; PageViewDraw.cpp: showing, drawing, scrolling;
// PageViewInput.cpp: keys, the wheel and the page commands;
// PageViewScript.cpp: the document object). Nothing outside
// the class reads it.

#include "browser/PageViewClass.h"
#include "net/NetRequest.h"
#include "platform/base/Hook.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/WindowClass.h"

struct ColorMap;
struct HTMLDoc;
struct PageViewScriptState;

constexpr size_t PAGEVIEW_ANCHOR_MAX = 127;

struct PageViewData {
    // Drawing state: the offsets the children were last moved to, and the
    // scroll of the window contents the next draw owes.
    LONG shownLeft, shownTop;
    LONG scrollDX, scrollDY;
    LONG scrolled;
    LONG firstFeedLeft, firstFeedTop;
    LONG firstFeedDone;
    NetRequest *request;
    ULONG parsed;
    LONG completed;
    LONG anchorPending, anchorDone;
    char anchorName[PAGEVIEW_ANCHOR_MAX + 1];
    LONG spare;
    Object *browser;
    LONG fixedWidth, ignoreFixedWidth;
    LONG titleSent;
    HTMLDoc *doc;
    ColorMap *colorMap;
    MUI_InputHandlerNode refreshNode;
    Object *refreshApp;  // the application the timer was added to
    LONG refreshActive, refreshLeft;
    LONG noParse, plainText, captureWrites;
    void *imageHandle;
    LONG virtualWidth, virtualHeight;
    LONG newContent;
    LONG backgroundPen;
    LONG onload, onunload;  // compiled handler positions; -1 none
    char *domain;           // heap copy or NULL
    PageViewScriptState *script;  // the document object's own state (PageViewScript.cpp)
    Hook layoutHook;
    MUI_EventHandlerNode handler;
    BOOL handlerAdded;
};

// PageViewClass.cpp: a new empty document attached to the view, with its
// owner, colour map and the browser object's margins; NULL when memory is short.
HTMLDoc *PageView_NewDocument(PageViewData *data, Object *obj);

// PageViewDraw.cpp
IPTR PageView_AskMinMax(IClass *cl, Object *obj, Msg msg);
IPTR PageView_Draw(IClass *cl, PageViewData *data, Object *obj, const MUIP_Draw *msg);
IPTR PageView_Setup(IClass *cl, PageViewData *data, Object *obj, Msg msg);
IPTR PageView_Backfill(PageViewData *data, Object *obj, const MUIP_Backfill *msg);
IPTR PageView_Show(PageViewData *data, Object *obj);
IPTR PageView_Cleanup(IClass *cl, PageViewData *data, Object *obj, Msg msg);
IPTR PageView_Scroll(PageViewData *data, Object *obj, IPTR fromZero);
// After a layout the children stand at the group's offsets.
void PageView_LaidOut(PageViewData *data, Object *obj);

// PageViewInput.cpp
IPTR PageView_HandleEvent(PageViewData *data, Object *obj, const MUIP_HandleEvent *msg);
IPTR PageView_LoadBackground(PageViewData *data);
IPTR PageView_OpenNewWindow(PageViewData *data, const MP_Page_OpenNewWindow *msg);
IPTR PageView_ViewSource(PageViewData *data);
IPTR PageView_Info(PageViewData *data, const MP_Page_Info *msg);
IPTR PageView_Download(PageViewData *data, const MP_Page_Download *msg);
IPTR PageView_CopyURL(PageViewData *data);
