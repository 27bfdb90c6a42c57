#pragma once
// The page view as the script object "document": its member table, reads
// and writes, write/writeln into the page, open/close, getElementById, the
// element collections (images, forms, links, anchors, embeds, plugins) and
// the look-up of page elements by name and id. These are methods of
// PageViewClass; the class's dispatcher sends them here.
//
// Written text goes to the view's write list. While an inline SCRIPT runs
// (MA_PageView_CaptureWrites) the parser takes it with
// MM_PageView_JoinWrites and parses it after the SCRIPT; otherwise it waits
// for close(). close() after open() replaces the document by the written
// text once the running script has ended (MM_PageView_ReplaceDocument,
// queued), so the handler that called it keeps its document until then.
//
// Main task only.

#include <string>

#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "script/JSObject.h"

struct PageViewData;

/// document.domain = value on a page from host: TRUE when value is the host
/// or a parent domain of it on whole labels with two labels at least (never
/// a bare top-level label, nothing above an address). Case is ignored.
[[nodiscard]] BOOL PageViewScript_MayShortenDomain(CONST_STRPTR host, CONST_STRPTR value);

/// The domain a script of the view's page set (document.domain), when one
/// did: the origin check of windows then compares it instead of the host.
[[nodiscard]] BOOL PageViewScript_SetDomain(Object *view, std::string *domain);

/// The script side of a view: made with the view, freed with it. FALSE
/// when memory is short.
[[nodiscard]] BOOL PageViewScript_Init(PageViewData *data);
void PageViewScript_Free(PageViewData *data);
/// The view shows another document: collections made for the old one
/// empty themselves, and what was written for it and not shown is dropped.
void PageViewScript_NewDocument(PageViewData *data);

IPTR PageViewScript_SetContext(IClass *cl, Object *obj, MP_JsSetContext *msg);
IPTR PageViewScript_GetProperty(IClass *cl, Object *obj, MP_JsGetProperty *msg);
IPTR PageViewScript_SetProperty(IClass *cl, Object *obj, MP_JsSetProperty *msg);
IPTR PageViewScript_FindProperty(IClass *cl, Object *obj, MP_JsFindProperty *msg);
IPTR PageViewScript_ListProperties(IClass *cl, Object *obj, MP_JsListProperties *msg);
IPTR PageViewScript_CallMethod(IClass *cl, Object *obj, MP_JsCallMethod *msg);
IPTR PageViewScript_ToString(MP_JsToString *msg);
// MM_JsFindByName, MM_JsFindById: each child of the view in turn; the
// first non-zero answer.
IPTR PageViewScript_Find(Object *obj, MP_JsFind *msg);
// The write list joined into one general-heap text (FreeVec) and emptied;
// NULL when it holds no text or memory is short.
IPTR PageViewScript_JoinWrites(IClass *cl, Object *obj);
IPTR PageViewScript_ReplaceDocument(IClass *cl, Object *obj);

/// The collection class (made on first use) goes with the page view class.
void PageViewScript_DeleteClasses();
