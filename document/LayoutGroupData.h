#pragma once
// The instance data of LayoutGroupClass, shared by the files of the class
// (LayoutGroupClass.cpp: attributes, items, hook; LayoutGroupFlow.cpp: the
// two layout passes). Nothing outside the class reads it.

#include "document/LayoutGroupClass.h"
#include "platform/base/Hook.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/WindowClass.h"

struct BitMap;
struct HTMLDoc;

// The background tile (LayoutGroupDraw.cpp): its decode, the picture (or
// the group's own enlarged copy), its mask (a plane, the alpha mark, or
// NULL) and size. Made when a background image is loaded: a page's many
// groups have none.
struct LayoutGroupTile {
    void *decode;
    BitMap *bitmap;
    BitMap *mask;
    LONG width, height;
    BYTE transparent;
    BYTE ownCopy;
};

// What only a shown group or one under the pointer needs: its event
// handler, the links under the pointer and pressed, the status and the
// context menu. Made on first use (LayoutGroup_Input).
struct LayoutGroupInput {
    Object *pressedLink;  // the link the select button went down on
    Object *hoveredLink;  // the link under the pointer at the last tick
    char *lastStatus;     // the URL last shown in the status line for the pointer, or NULL
    Object *contextMenu;  // the strip built for the last context menu
    char *contextLinkURL; // the link under the pointer when it opened; NULL for the page menu
    MUI_EventHandlerNode handler;
    BOOL handlerAdded;
};

struct LayoutGroupData {
    LayoutBox box;
    BYTE ownPool;         // nodePool is the group's (a group made without a document)
    BYTE hasObjects;      // an element was added (so disposal looks for script objects)
    BYTE isButton;
    BYTE laidOut;         // a Place has completed: the fragments are a layout
    BYTE redrawingLinks;  // a link's pieces are being redrawn: no backfill
    BYTE clipDone;        // no child is cut out of the background fill
    APTR nodePool;      // items and fragments: the document's pool, else one of the group's own
    Object *filler;     // the first child, made when the group is first set up
    MinList items;      // LayoutItem, in document order
    MinList fragments;  // LineFragment of the latest Place, in line order
    HTMLDoc *doc;
    LONG bgColor;
    LONG addedFlag;    // items added since the last Place (MM_Layout_QueryDirty)
    LONG changedFlag;  // anything added at all (MA_Layout_Valid answers its inverse)
    LONG align;
    LONG lineAlign;
    LONG rowSpan;
    LONG colSpan;
    LONG column;
    LONG border;
    LONG vOffset;
    LONG cellAlign;
    LONG leftMargin;
    LONG topMargin;
    LONG bottomMargin;
    LONG rightMargin;
    LONG darkBorderColor;
    LONG lightBorderColor;
    LONG bgPen;           // pen of bgColor, -1 until obtained
    LONG darkBorderPen;   // -1 until obtained
    LONG lightBorderPen;
    char *widthText;
    char *heightText;
    char *bgImageURL;
    LayoutGroupTile *tile;    // NULL: no background image
    LayoutGroupInput *input;  // NULL until first needed
};

// Whether the group has a decoded background tile to paint.
inline bool LayoutGroup_HasTile(const LayoutGroupData *data) { return data->tile && data->tile->bitmap; }

/// The group's input record, made when first asked for; NULL when memory
/// is out.
LayoutGroupInput *LayoutGroup_Input(LayoutGroupData *data);
/// Frees the input record (disposal).
void LayoutGroup_FreeInput(LayoutGroupData *data);

/// The two passes of the flow (LayoutGroupFlow.cpp); both answer the box.
IPTR LayoutGroup_FlowMinMax(LayoutGroupData *data, const LayoutMsg *msg);
IPTR LayoutGroup_FlowPlace(LayoutGroupData *data, Object *obj, const LayoutMsg *msg);

/// Drawing and events (LayoutGroupDraw.cpp): the background and the text
/// (MUIM_Backfill); the border and the redraw of marked link pieces after
/// the children (MUIM_Draw flags); marking a link's pieces selected (what
/// 0) or highlighted (what 1) and redrawing them; the pointer and keys.
IPTR LayoutGroup_Backfill(LayoutGroupData *data, Object *obj, const MUIP_Backfill *msg);
IPTR LayoutGroup_DrawOwn(LayoutGroupData *data, Object *obj, ULONG flags);
IPTR LayoutGroup_DrawBackground(LayoutGroupData *data, Object *obj, const MP_Layout_DrawBackground *msg);
void LayoutGroup_MarkLink(LayoutGroupData *data, Object *obj, Object *link, int what, bool on);
IPTR LayoutGroup_HandleEvent(IClass *cl, LayoutGroupData *data, Object *obj, const MUIP_HandleEvent *msg);
/// The background tile: a decode opened for url (unless backgrounds are
/// switched off), the decoder's Done for it, and everything of it freed.
void LayoutGroup_LoadBackground(LayoutGroupData *data, Object *obj, const char *url);
IPTR LayoutGroup_BackgroundDone(LayoutGroupData *data, Object *obj);
void LayoutGroup_FreeBackground(LayoutGroupData *data);

// The link of the line piece at the point (window coordinates), or NULL.
Object *LayoutGroup_LinkAt(LayoutGroupData *data, Object *obj, LONG x, LONG y);

/// The context menu and the page commands of the link under it
/// (LayoutGroupMenu.cpp).
IPTR LayoutGroup_ContextMenuBuild(LayoutGroupData *data, Object *obj, LONG x, LONG y);
IPTR LayoutGroup_ContextMenuChoice(LayoutGroupData *data, Object *obj, Object *item);
IPTR LayoutGroup_PageCommand(LayoutGroupData *data, Object *obj, Msg msg);
void LayoutGroup_FreeMenu(LayoutGroupData *data);
