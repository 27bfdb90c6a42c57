#pragma once
// FramesetClass (a LayoutGroupClass): an HTML FRAMESET. The parse
// dispatcher makes it with the COLS and ROWS texts and adds one child per
// FRAME (the frame's browser object, made by the FRAME factory the browser
// layer installs) or nested FRAMESET, in document order.
//
// The width is divided among the columns and the height among the rows:
// pixel entries keep their number (shrinking a pixel at a time, down to 1,
// when the sum does not fit), percentage entries grow a pixel at a time to
// their share of what the gaps leave, and the "*" entries share the rest
// equally (every "*" weighs the same; the remainder is not given out). Each
// child gets the size of its slot, row by row; children beyond rows x
// columns take no part, slots without a child stay empty.
//
// Size lists: entries are separated by commas; each is a decimal number
// (0 or less counts as 1) followed by "%" (a percentage), "*" (relative)
// or anything else (pixels). At most FRAMESET_MAX_ENTRIES entries count.
//
// MM_Frameset_FillFrames {array}: every frame (each child that is no
// frameset) is stored in the array's property list under its MA_JsName,
// or "unnamed<n>" (n counted per fill) without one; nested framesets fill
// the same array. MM_JsFindByName {name}: the first child that answers.
//
// Attributes (init, OM_SET): MA_Frameset_Cols, MA_Frameset_Rows (texts,
// copied), MA_Frameset_Border (the gap between frames, in pixels),
// MA_Frameset_Spacing (the frame-border flag, kept).
//
// Main task only.

#include "document/HTMLParse.h"
#include "document/Layout.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

constexpr LONG FRAMESET_MAX_ENTRIES = 1000;

// MM_Frameset_FillFrames: answers 0. `counter` numbers the frames without
// a name across nested framesets (NULL: the receiver counts from 0).
struct MP_Frameset_FillFrames {
    IPTR MethodID;
    Object *array;
    LONG *counter;
};

/// Makes and frees the class (after and before LayoutGroupClass).
[[nodiscard]] BOOL FramesetClass_Create();
void FramesetClass_Delete();
[[nodiscard]] MUI_CustomClass *FramesetClass_Get();
[[nodiscard]] BOOL Frameset_Is(Object *obj);

/// The FRAMESET factory of the parse dispatcher: a frameset with all
/// margins 0, the border colour as background and the spec's texts and
/// figures. NULL when it cannot be made.
[[nodiscard]] Object *Frameset_New(const HTMLFactoryCall *call);

/// One entry of a size list (FRAMESET_KIND_*) and the size list parser, for
/// tests and dumps: the entries of text (at most `max`), answers their count.
enum FramesetKind : LONG { FRAMESET_KIND_PIXELS = 0, FRAMESET_KIND_PERCENT = 1, FRAMESET_KIND_RELATIVE = 2 };
struct FramesetEntry {
    LONG kind;
    LONG number;
};
LONG Frameset_ParseSizes(const char *text, FramesetEntry *entries, LONG max);

/// Divides total over the entries with gap pixels between neighbours, as
/// the layout does; minimum[i] is the least size the children of entry i
/// need. The sizes go to size[]. For tests.
void Frameset_Distribute(const FramesetEntry *entries, const LONG *minimum, LONG count, LONG total, LONG gap,
                         LONG *size);

/// What a frameset holds, for dumps. FALSE for an object that is no frameset.
struct FramesetInfo {
    const char *cols;
    const char *rows;
    LONG border;
    LONG frameBorder;
};
BOOL Frameset_GetInfo(Object *frameset, FramesetInfo *info);
