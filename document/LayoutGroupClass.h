#pragma once
// LayoutGroupClass (Group.mui): one flow of text runs and child elements.
// It is the BODY of a page, the block containers, the table cells and the
// content of BUTTON elements, and the superclass of the table, frameset and
// button container classes. The parse dispatcher fills it with
// MM_Layout_AddText and MM_Layout_AddObject (document/Layout.h); its items
// are read back in document order with LayoutGroup_FirstItem/NextItem.
//
// Its first child is a FillerClass object, made when the group is first
// set up for showing, unless the group lies inside another layout group
// (a table's cells): every element added follows it. The group's items live in its document's pool
// (a group without a document has a pool of its own), and, as a group, it
// disposes of its children with itself.
//
// Both layout passes are the flow layout (LayoutGroupFlow.cpp): MinMax
// measures the unbreakable runs and the natural line widths; Place breaks
// the runs into lines at blanks (a word is split only at the start of a
// line, no-break runs move whole), puts floats at the line edges with the
// lines beside them narrowed, applies clears and the flow kinds of the
// children, aligns each line and sets the children's boxes. The blanks
// that end the flow are left out of each pass but kept, as more text may
// follow. A Place offered less than the group's minimum keeps the old
// layout and logs the fault.
//
// Drawing and events (LayoutGroupDraw.cpp): the backfill paints the
// background colour (none: nothing) and the line pieces with their pen,
// font and soft style, strike-through and link underlines (solid, dotted
// for visited links, none when the setting is off); after the children the
// border is drawn (light top and left, dark bottom and right), and
// MM_Layout_SelectLink/HighlightLink redraw a link's pieces in the active
// colour or with a dotted focus mark. The select button on a link's piece
// presses the link; the release over the same link lets it activate (its
// onclick runs once), a release elsewhere only deselects it. Ticks send
// the links under the pointer their over and out events; raw keys reach
// the child links. MM_JsFindByName/ById ask each child in turn.
// Not built yet: background images (tiles), the cut-outs of children
// with their own background, the status line texts, the context menu and
// the page commands (MM_Page_*, MM_Browser_Back/Forward). A child asking
// for the background behind it (MM_Layout_DrawBackground) gets the colour
// of the nearest group that has one.
//
// Attributes (init and OM_SET): MA_Layout_Doc, MA_Layout_BgColor (-1 none;
// any other value sets box flag 2), MA_Layout_BgImage (a URL; kept for the
// background loader), MA_Layout_BgImageURL (copied), MA_Layout_VAlign,
// MA_Layout_FlowKind, MA_Layout_Align, MA_Layout_LineAlign, MA_Layout_Width,
// MA_Layout_Height (texts, copied), MA_Layout_DarkBorderColor,
// MA_Layout_LightBorderColor, MA_Layout_VOffset, the four margins,
// MA_Layout_RowSpan (clamped to 1..65534), MA_Layout_ColSpan (1..1000),
// MA_Layout_Border, MA_Layout_Column, MA_Layout_CellAlign, MA_Layout_IsButton.
//
// OM_GET answers MA_Layout_Box, MA_Layout_BgImage, MA_Layout_Align,
// MA_Layout_LineAlign (only when not negative), MA_Layout_Width,
// MA_Layout_Height, the margins, spans, border, column, MA_Layout_IsButton,
// MA_Layout_Valid (nothing added since the last Place) and
// MA_Layout_BgImageURL; 0 (written) for MA_Layout_ClearLeft/ClearRight; no
// answer for the float bottoms and MA_FormElement_Form.
//
// Main task only.

#include "document/Layout.h"
#include "platform/base/List.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

// One item of a group's flow: a text run (length > 0) or a child element
// (child != NULL, length 0).
struct LayoutItem {
    MinNode node;
    LONG length;                   // characters; 0 for an object item
    TextFont *font;                // font of the run (NULL: the fallback table's)
    Object *child;                 // the child element (object items)
    const WidthTable *widthTable;  // the font's width table
    LayoutBox *childBox;           // the child's box, fetched when the item was added
    ULONG style;                   // LAYOUT_STYLE_* flags
    LONG colour;                   // 0xRRGGBB
    Object *link;                  // the link element the run belongs to, or NULL
    UBYTE text[1];                 // `length` characters, not terminated
};

// The records of the flow layout (built with it): one text piece of a
// laid-out line, and one float that narrows the lines beside it.
struct LineFragment {
    MinNode node;
    LONG x;                  // left edge inside the group
    LONG y;                  // the line's top while the line is open, its baseline after
    const LayoutItem *item;  // the item the fragment shows
    const UBYTE *text;       // first character inside the item's text
    LONG count;              // characters; 0 for an object fragment
    LONG width;              // pixels (Text_RunWidth)
    LONG pen;                // pen of the item's colour, -1 until first drawn
    BYTE redraw;             // to be drawn by the next selective redraw
    BYTE selected;           // its link is pressed
    BYTE highlighted;        // its link has the focus
};

struct FloatRecord {
    MinNode node;
    LONG width;
    LONG bottom;  // y in the group at which it stops narrowing lines; LAYOUT_NO_BOTTOM: never
};

/// Makes and frees the class (start-up and shut-down). FALSE when it cannot
/// be made.
[[nodiscard]] BOOL LayoutGroupClass_Create();
void LayoutGroupClass_Delete();
[[nodiscard]] MUI_CustomClass *LayoutGroupClass_Get();

/// The first item of a group's flow and the one after `item`, in document
/// order; NULL at the end or for an object that is no layout group. Items
/// stay valid until the group is disposed of.
[[nodiscard]] const LayoutItem *LayoutGroup_FirstItem(Object *group);
[[nodiscard]] const LayoutItem *LayoutGroup_NextItem(const LayoutItem *item);

/// The text pieces of the group's latest layout, in line order (x is the
/// left edge, y the baseline, both inside the group); NULL at the end, for
/// a group not laid out yet or an object that is no layout group. Valid
/// until the group's next Place.
[[nodiscard]] const LineFragment *LayoutGroup_FirstFragment(Object *group);
[[nodiscard]] const LineFragment *LayoutGroup_NextFragment(const LineFragment *fragment);

/// Marks a text piece of the group as found (drawn as a pressed link's)
/// or takes the mark away, and redraws it when the group is shown.
/// Nothing for a piece of another group.
void LayoutGroup_MarkFragment(Object *group, const LineFragment *fragment, BOOL on);

/// TRUE when obj is a layout group (or of a subclass).
[[nodiscard]] BOOL LayoutGroup_Is(Object *obj);

/// The group's own values, for dumps: background colour (-1 none), margins
/// (left, top, right, bottom), alignment, line alignment. FALSE for an
/// object that is no layout group.
struct LayoutGroupInfo {
    LONG bgColor;
    LONG margins[4];
    LONG align;
    LONG lineAlign;
    LONG cellAlign;
    LONG border;
    LONG rowSpan;
    LONG colSpan;
    const char *widthText;
    const char *heightText;
    const char *bgImageURL;
    LONG bgTileWidth;   // the background tile as painted (0: none yet)
    LONG bgTileHeight;
    LONG column;   // MA_Layout_Column: a table cell's row number
    LONG vOffset;  // MA_Layout_VOffset: set by the table layout
};
BOOL LayoutGroup_GetInfo(Object *group, LayoutGroupInfo *info);

/// MA_Layout_VOffset set as OM_SET would, for the table layout, which sets
/// it on every cell at every layout.
void LayoutGroup_SetVOffset(Object *group, LONG offset);

/// The function behind MM_Layout_AddObject {object}, for callers without a
/// message: 1, or 0 (and an internal error) for a NULL object.
IPTR Layout_Group_AddObject(Object *group, Object *object);
