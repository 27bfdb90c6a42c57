#pragma once
// The layout protocol of page elements: the two-pass layout every object
// that takes room on a page takes part in. Pass one (MM_Layout_MinMax)
// runs children before parents: each element reports the range of widths
// and the height it needs. Pass two (MM_Layout_Place) runs from the top
// down: the container gives each child a width and a height, the child
// fixes its size, and the container then writes the child's x and y.
//
// Every layout element begins its instance data with a LayoutBox, answers
// MA_Layout_Box with its address, takes MA_Layout_Doc at creation and
// answers both passes by filling its box and returning its address. An
// attribute an element does not answer leaves the caller's variable
// untouched (OM_GET answers 0); callers read the flow attributes only from
// the element that the flow kind concerns.
//
// The identifiers are in include/DocumentIds.def. Main task only.

#include "include/DocumentIds.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"

struct HTMLDoc;
struct IClass;
struct MUIP_AskMinMax;
struct TextFont;
struct WidthTable;

// How an element sits in a text flow (LayoutBox.flowKind).
enum LayoutFlowKind : UBYTE {
    LAYOUT_FLOW_INLINE = 0,       // in the current line at the current x
    LAYOUT_FLOW_LEFTFLOAT = 1,    // at the left edge of the next line; lines beside it narrowed
    LAYOUT_FLOW_RIGHTFLOAT = 2,   // the same at the right edge
    LAYOUT_FLOW_BLOCKSTART = 3,   // ends the line before it; its alignment rules the lines after
    LAYOUT_FLOW_OWNLINE = 4,      // as 3, and the line ends after it (its MA_Layout_LineAlign)
    LAYOUT_FLOW_LINEEND = 5,      // no break before; the line ends after it
};

// How an element sits vertically in its line (LayoutBox.vAlign). The HTML
// keywords: BASELINE 0, ABSMIDDLE 1, ABSBOTTOM 2, BOTTOM 3, MIDDLE and
// CENTER 4, TEXTTOP 5, TOP 6; 7 takes no part in the line's height.
enum LayoutVAlign : UBYTE {
    LAYOUT_VALIGN_BASELINE = 0,
    LAYOUT_VALIGN_ABSMIDDLE = 1,
    LAYOUT_VALIGN_ABSBOTTOM = 2,
    LAYOUT_VALIGN_BOTTOM = 3,
    LAYOUT_VALIGN_MIDDLE = 4,
    LAYOUT_VALIGN_TEXTTOP = 5,
    LAYOUT_VALIGN_TOP = 6,
    LAYOUT_VALIGN_NONE = 7,
};

// Paragraph and line alignments (MA_Layout_Align, MA_Layout_LineAlign).
constexpr LONG LAYOUT_ALIGN_NONE = -1;
constexpr LONG LAYOUT_ALIGN_LEFT = 0;
constexpr LONG LAYOUT_ALIGN_RIGHT = 1;
constexpr LONG LAYOUT_ALIGN_CENTER = 2;

// LayoutBox.flags.
constexpr UBYTE LAYOUT_FLAG_NEEDSLAYOUT = 0x01;  // set at creation of a group and when added to one
constexpr UBYTE LAYOUT_FLAG_OWNBACKGROUND = 0x02;  // paints a background of its own

// A float bottom that never ends (MA_Layout_LeftFloatBottom/RightFloatBottom).
constexpr LONG LAYOUT_NO_BOTTOM = 0x7fffffff;

// Text style flags of a run (MM_Layout_AddText); the low byte is the soft
// style used for drawing and measuring.
constexpr ULONG LAYOUT_STYLE_UNDERLINE = 0x001;
constexpr ULONG LAYOUT_STYLE_BOLD = 0x002;
constexpr ULONG LAYOUT_STYLE_ITALIC = 0x004;
constexpr ULONG LAYOUT_STYLE_VISITED = 0x100;
constexpr ULONG LAYOUT_STYLE_STRIKE = 0x200;
constexpr ULONG LAYOUT_STYLE_NOBREAK = 0x400;

// The state of both passes, first in the instance data of every element.
// Zero at creation but for what a class sets in its OM_NEW; valid from
// OM_NEW to OM_DISPOSE. Size fields are meaningful after the element's own
// latest MinMax/Place, x and y after its container's latest Place.
struct LayoutBox {
    LONG x;               // left edge in the parent's content area (the parent writes it)
    LONG y;               // top edge in the parent's content area (the parent writes it)
    LONG width;           // final width (own Place)
    LONG height;          // final height (own Place)
    LONG minWidth;        // narrowest width it can be laid out at (own MinMax)
    LONG maxWidth;        // width when nothing wraps (own MinMax)
    LONG sumWidth;        // the natural width containers add up and compare
    LONG minHeight;       // smallest height
    LONG offeredHeight;   // the height it asks for at the offered size
    LONG offeredHeight2;  // a second copy (a browser frame writes only this one)
    UBYTE flowKind;       // LayoutFlowKind
    UBYTE vAlign;         // LayoutVAlign
    UBYTE flags;          // LAYOUT_FLAG_*
};

// The message of MM_Layout_MinMax and MM_Layout_Place. In MinMax, width
// and height are what is available; in Place, what the element is given.
// containerWidth is the full content width of the container: the base of
// percentage widths and of line alignment. Both passes answer the
// receiver's LayoutBox address.
struct LayoutMsg {
    IPTR MethodID;
    SIPTR width;
    SIPTR height;
    SIPTR containerWidth;
};

// MM_Layout_AddText: a run of `length` characters (copied by the group)
// in a font with its width table (document/Font.h), colour 0xRRGGBB, the
// style flags above and the link object the run belongs to (or NULL).
// Answers 1.
struct MP_Layout_AddText {
    IPTR MethodID;
    const char *text;
    SIPTR length;
    TextFont *font;
    const WidthTable *widthTable;
    SIPTR colour;
    IPTR style;
    Object *link;
};

// MM_Layout_AddObject: appends a child element; 1, or 0 for a NULL object
// (reported as an internal error, the group unchanged).
struct MP_Layout_AddObject {
    IPTR MethodID;
    Object *object;
};

// MM_Layout_SelectLink, MM_Layout_HighlightLink: the low byte of `on`
// counts. Answer 0.
struct MP_Layout_Link {
    IPTR MethodID;
    Object *link;
    IPTR on;
};

// MM_Layout_QueryDirty: a layout group sets *result to 1 when items were
// added since its last layout; other elements pass it on or leave it.
struct MP_Layout_QueryDirty {
    IPTR MethodID;
    LONG *result;
};

// MM_Layout_CountPending: every element still loading adds one to its
// counter; containers pass it down.
struct MP_Layout_CountPending {
    IPTR MethodID;
    LONG *images;
    LONG *frames;
    LONG *objects;
};

// MM_Layout_DrawBackground: inclusive bounds in window coordinates.
struct MP_Layout_DrawBackground {
    IPTR MethodID;
    SIPTR minX;
    SIPTR minY;
    SIPTR maxX;
    SIPTR maxY;
};

// MM_Layout_FindAnchor: a link whose name matches writes its y and
// answers 1; containers pass it down.
struct MP_Layout_FindAnchor {
    IPTR MethodID;
    const char *name;
    LONG *y;
};

/// The element's LayoutBox (MA_Layout_Box), or NULL for an object that is
/// no layout element (or NULL).
[[nodiscard]] LayoutBox *Layout_GetBox(Object *obj);

/// Reads a protocol attribute: TRUE and *value when the element answers
/// it, FALSE with *value untouched when it does not.
BOOL Layout_GetAttr(Object *obj, ULONG attribute, LONG *value);

/// Sends MM_Layout_MinMax / MM_Layout_Place and returns the box the element
/// answers (NULL when it answers none).
LayoutBox *Layout_MinMax(Object *obj, LONG width, LONG height, LONG containerWidth);
LayoutBox *Layout_Place(Object *obj, LONG width, LONG height, LONG containerWidth);

/// A WIDTH or HEIGHT text of a page: its leading decimal number, in pixels,
/// or, when the text holds a '%', that number times `offered` / 100
/// (integer arithmetic). FALSE (and *pixels untouched) for NULL or a text
/// without a leading number. Page sizes are clamped to 0 .. 32767 pixels.
BOOL Layout_ResolveSize(const char *text, LONG offered, LONG *pixels);

/// As Layout_ResolveSize for an element that must keep some room: a
/// percentage never gives less than 1.
BOOL Layout_ResolvePercentSize(const char *text, LONG offered, LONG *pixels);

/// Sets box flag `bit` of an element (LAYOUT_FLAG_*); nothing for an
/// object without a box.
void Layout_SetBoxFlag(Object *obj, UBYTE bit);

/// MUIM_AskMinMax of the page elements that may grow without limit: the
/// superclass first, then maximum width and height 10000.
IPTR Layout_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg);

/// Replaces the general-heap string in *field by a copy of text (NULL:
/// none), freeing the old one (FreeVec). FALSE, with the old string kept,
/// when memory is short.
BOOL Layout_ReplaceString(char **field, const char *text);

/// Frees the general-heap string in *field and sets it to NULL.
void Layout_FreeString(char **field);

/// A general-heap copy of text (FreeVec), or NULL for NULL or when memory
/// is short.
[[nodiscard]] char *Layout_CopyString(const char *text);

/// MM_JsFindByName / MM_JsFindById of a page element that answers for
/// itself: the element when `text` equals its MA_JsName (by name) or its
/// MA_JsId (by id), compared exactly; else 0. Its children are not searched.
IPTR Layout_JsFindSelf(Object *obj, ULONG methodID, const char *text);

// The widest page size a layout computes with (F10).
constexpr LONG LAYOUT_MAX_PAGE_SIZE = 32767;
