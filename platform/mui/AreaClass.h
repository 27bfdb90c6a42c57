#pragma once
// Area.mui: everything that takes room on the screen. It keeps the object's
// box, its frame and inner spacing, its size range, and the state bits the
// layout and drawing protocol moves through:
//
//   MUIM_Setup {render info}   the object joins a window (fonts, pens)
//   MUIM_AskMinMax {minmax}    it tells its size range (below)
//   MUI_Layout(...)            its parent gives it a box; MUIM_Layout follows
//   MUIM_Show / MUIM_Hide      it becomes visible (MADF_SHOWN) or not
//   MUIM_Draw {flags}          it draws (MUI_Redraw asks for it)
//   MUIM_Cleanup               it leaves the window
//
// Sizes: Area's MUIM_AskMinMax fills the message with the frame and inner
// spacing; a subclass calls its superclass first and then adds (or sets)
// the room its contents need. MUI_AskMinMax runs the chain, then applies the
// fixed and maximum sizes and stores the result (_minwidth ...).
//
// Drawing goes through the render info's RastPort (_rp), which the page view
// may swap for an off-screen one for the duration of a draw.
//
// Backgrounds (MUIA_Background): a MUII_ number, or a spec string (read when
// set, not kept): "0:<n>" the standard background n, "2:<r>,<g>,<b>" a
// colour of three hexadecimal 32-bit components; any other string is the
// plain background. Reading MUIA_Background answers the MUII_ number.
// Frame titles (MUIA_FrameTitle, kept by pointer) sit across the top edge
// of every frame kind that has a border.
//
// Boxes are in window coordinates (the render info's RastPort). Main task
// only.

#include "platform/base/Types.h"
#include "platform/graphics/RastPort.h"
#include "platform/graphics/TextFont.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"
#include "platform/mui/NotifyClass.h"

struct Screen;
struct Window;

extern "C" {

// Pens of the render info (indexes into mri_Pens).
constexpr ULONG MPEN_SHINE = 0;
constexpr ULONG MPEN_HALFSHINE = 1;
constexpr ULONG MPEN_BACKGROUND = 2;
constexpr ULONG MPEN_HALFSHADOW = 3;
constexpr ULONG MPEN_SHADOW = 4;
constexpr ULONG MPEN_TEXT = 5;
constexpr ULONG MPEN_FILL = 6;
constexpr ULONG MPEN_MARK = 7;
constexpr ULONG MPEN_COUNT = 8;

// Fonts of the render info, by preset (index = -MUIV_Font_x).
constexpr ULONG MUI_FONT_COUNT = 8;

// What a window gives the objects in it while they are set up.
struct MUI_RenderInfo {
    Object *mri_WindowObject;   // the Window.mui object, or NULL (headless layout)
    struct Screen *mri_Screen;
    struct Window *mri_Window;
    struct RastPort *mri_RastPort;  // where objects draw; may be swapped while drawing
    const LONG *mri_Pens;           // MPEN_COUNT pens
    TextFont *mri_Fonts[MUI_FONT_COUNT];  // [1] normal; NULL entries fall back to it
    ULONG mri_Flags;                // MUI_RI_ bits
};

// mri_Flags: something was drawn since the window last showed its changes.
constexpr ULONG MUI_RI_DRAWN = 0x0001;

// Fills a render info for rp (may be NULL): default pens, and the preset
// fonts opened from the DejaVu faces. FALSE when no font could be opened
// (the render info is still usable: text then measures 0).
BOOL MUI_InitRenderInfo(MUI_RenderInfo *ri, RastPort *rp);
// Closes the fonts MUI_InitRenderInfo opened.
void MUI_FreeRenderInfo(MUI_RenderInfo *ri);
// The default pens (static table).
const LONG *MUI_DefaultPens(void);

struct MUI_MinMax {
    LONG MinWidth;
    LONG MinHeight;
    LONG MaxWidth;
    LONG MaxHeight;
    LONG DefWidth;
    LONG DefHeight;
};

struct MUI_Box {
    LONG Left;
    LONG Top;
    LONG Width;
    LONG Height;
};

// The public part of every area object (read with the accessors below).
struct MUI_AreaData {
    MUI_RenderInfo *mad_RenderInfo;  // set between MUIM_Setup and MUIM_Cleanup
    TextFont *mad_Font;              // the object's font while set up
    MUI_MinMax mad_MinMax;           // the last MUI_AskMinMax result
    MUI_Box mad_Box;                 // the box from the last MUI_Layout
    LONG mad_addleft;                // frame + inner spacing, left
    LONG mad_addtop;                 // frame (+ title) + inner spacing, top
    LONG mad_subwidth;               // frame + inner spacing, both sides
    LONG mad_subheight;
    ULONG mad_Flags;                 // MADF_ bits
};

// MADF_ bits of mad_Flags. 0x80 and the bits above 0x10000 are free for
// subclasses and the program.
constexpr ULONG MADF_DRAWUPDATE = 0x0001;  // MUIM_Draw: only what changed
constexpr ULONG MADF_DRAWOBJECT = 0x0002;  // MUIM_Draw: everything
constexpr ULONG MADF_SETUP = 0x0004;       // between MUIM_Setup and MUIM_Cleanup
constexpr ULONG MADF_SELECTED = 0x0100;
constexpr ULONG MADF_PRESSED = 0x0200;
constexpr ULONG MADF_DISABLED = 0x0400;
constexpr ULONG MADF_CYCLECHAIN = 0x0800;
constexpr ULONG MADF_FILLAREA = 0x1000;
constexpr ULONG MADF_CUSTOMBACKFILL = 0x2000;
constexpr ULONG MADF_SHOWN = 0x4000;       // between MUIM_Show and MUIM_Hide
constexpr ULONG MADF_PARTIAL = 0x8000;     // shown, but only partly visible
constexpr ULONG MADF_DRAWMASK = MADF_DRAWUPDATE | MADF_DRAWOBJECT;

// Where Area.mui's instance data starts in every object (set when the class
// is made); the accessors use it.
extern ULONG MUI_AreaDataOffset;

// MUIM_Setup: the object joins the render info's window. Answers FALSE when
// it cannot (the caller then cleans up what it set up).
struct MUIP_Setup {
    IPTR MethodID;
    MUI_RenderInfo *RenderInfo;
};

// MUIM_AskMinMax: see above.
struct MUIP_AskMinMax {
    IPTR MethodID;
    MUI_MinMax *MinMaxInfo;
};

// MUIM_Show: clip is the visible part (NULL: all of it).
struct MUI_LongRect {
    LONG MinX;
    LONG MinY;
    LONG MaxX;
    LONG MaxY;
};
struct MUIP_Show {
    IPTR MethodID;
    MUI_LongRect *clip;
};

// MUIM_Draw: flags is MADF_DRAWOBJECT (all) or MADF_DRAWUPDATE (changes).
struct MUIP_Draw {
    IPTR MethodID;
    IPTR flags;
};

// MUIM_Backfill: paint the object's background in left..right, top..bottom
// (inclusive); xoffset/yoffset place a pattern. Sent instead of the
// standard background to objects with MUIA_CustomBackfill.
struct MUIP_Backfill {
    IPTR MethodID;
    SIPTR left;
    SIPTR top;
    SIPTR right;
    SIPTR bottom;
    SIPTR xoffset;
    SIPTR yoffset;
};

// MUIM_DrawBackground: fill the rectangle with this object's background.
struct MUIP_DrawBackground {
    IPTR MethodID;
    SIPTR left;
    SIPTR top;
    SIPTR width;
    SIPTR height;
    SIPTR xoffset;
    SIPTR yoffset;
    SIPTR flags;
};

// Drag and drop. A drag starts when the select button goes down on an
// object with MUIA_Draggable and the pointer moves a few pixels. Objects
// under the pointer (in any window of the application; the deepest first,
// then their parents, each with MUIA_Dropable, default TRUE) are asked
// with MUIM_DragQuery {dragged}; the first that accepts gets MUIM_DragBegin,
// MUIM_DragReport on moves and, on release, MUIM_DragDrop {dragged, x, y}
// (its window's coordinates) and MUIM_DragFinish. Released outside every
// window of the application, the application itself is asked and gets the
// drop with screen coordinates.
constexpr IPTR MUIV_DragQuery_Refuse = 0;
constexpr IPTR MUIV_DragQuery_Accept = 1;
struct MUIP_DragQuery {
    IPTR MethodID;
    Object *obj;
};
using MUIP_DragBegin = MUIP_DragQuery;
using MUIP_DragFinish = MUIP_DragQuery;
struct MUIP_DragReport {
    IPTR MethodID;
    Object *obj;
    SIPTR x;
    SIPTR y;
    IPTR update;
};
struct MUIP_DragDrop {
    IPTR MethodID;
    Object *obj;
    SIPTR x;
    SIPTR y;
};

// Help bubbles: when the pointer rests on an object (about a second of
// ticks), the window asks it MUIM_CreateShortHelp {mx, my} for a text
// (Area.mui answers MUIA_ShortHelp; NULL: no bubble) and shows it in a
// bubble beside the pointer; when the bubble goes, the object gets
// MUIM_DeleteShortHelp {text} to free a text it made.
struct MUIP_CreateShortHelp {
    IPTR MethodID;
    SIPTR mx;
    SIPTR my;
};
struct MUIP_DeleteShortHelp {
    IPTR MethodID;
    STRPTR help;
};

// Runs MUIM_AskMinMax on obj, applies its fixed and maximum sizes and keeps
// the result in its mad_MinMax; a copy goes to *out when it is not NULL.
void MUI_AskMinMax(Object *obj, MUI_MinMax *out);

// Gives obj the box (left, top, width, height) and sends it MUIM_Layout.
// The position is relative to the inner box of the object's parent when the
// parent is an area; otherwise it is in window coordinates. flags is 0.
BOOL MUI_Layout(Object *obj, LONG left, LONG top, LONG width, LONG height, ULONG flags);

// Sends MUIM_Draw {flags} when the object is shown.
void MUI_Redraw(Object *obj, ULONG flags);

// Whether a full drawing of obj paints every pixel of its box: its last one
// came to Area.mui's drawing, and its own background (no frame, no custom
// backfill) fills the whole box. What lies under such an object need not
// be filled first.
BOOL MUI_PaintsWholeBox(Object *obj);
// Whether obj is shown, paints its whole box and that box holds the
// rectangle (inclusive): what lies there need not be filled first.
BOOL MUI_PaintsOver(Object *obj, LONG left, LONG top, LONG right, LONG bottom);
// obj's class draws through Area.mui's own drawing (a toolkit class that
// adds nothing to it but its children), so MUI_PaintsWholeBox can answer
// before its first drawing. Said by such a class when it makes an object
// of its own, not of a subclass.
void MUI_DrawsAsArea(Object *obj);
// The next full drawing of obj leaves its background fill out, since a
// child paints over all of it (a group's drawing says so just before).
void MUI_CoverNextFill(Object *obj);

// Lays obj out without a window, for tests and off-screen use: MUIM_Setup
// with ri (when not yet set up), MUI_AskMinMax, MUI_Layout in window
// coordinates and MUIM_Show. FALSE when the setup failed.
BOOL MUI_LayoutInto(Object *obj, MUI_RenderInfo *ri, LONG left, LONG top, LONG width, LONG height);
// MUIM_Hide (when shown) and MUIM_Cleanup (when set up).
void MUI_Unlayout(Object *obj);

// The class (Area.mui); made by the registry.
MUI_CustomClass *AreaClass_Create(void);

}  // extern "C"

// Accessors; obj must be an area object.
inline MUI_AreaData *muiAreaData(Object *obj)
{
    return reinterpret_cast<MUI_AreaData *>(reinterpret_cast<char *>(obj) + MUI_AreaDataOffset);
}
inline MUI_RenderInfo *muiRenderInfo(Object *obj) { return muiAreaData(obj)->mad_RenderInfo; }
inline LONG _left(Object *obj) { return muiAreaData(obj)->mad_Box.Left; }
inline LONG _top(Object *obj) { return muiAreaData(obj)->mad_Box.Top; }
inline LONG _width(Object *obj) { return muiAreaData(obj)->mad_Box.Width; }
inline LONG _height(Object *obj) { return muiAreaData(obj)->mad_Box.Height; }
inline LONG _right(Object *obj) { return _left(obj) + _width(obj) - 1; }
inline LONG _bottom(Object *obj) { return _top(obj) + _height(obj) - 1; }
inline LONG _addleft(Object *obj) { return muiAreaData(obj)->mad_addleft; }
inline LONG _addtop(Object *obj) { return muiAreaData(obj)->mad_addtop; }
inline LONG _subwidth(Object *obj) { return muiAreaData(obj)->mad_subwidth; }
inline LONG _subheight(Object *obj) { return muiAreaData(obj)->mad_subheight; }
inline LONG _mleft(Object *obj) { return _left(obj) + _addleft(obj); }
inline LONG _mtop(Object *obj) { return _top(obj) + _addtop(obj); }
inline LONG _mwidth(Object *obj) { return _width(obj) - _subwidth(obj); }
inline LONG _mheight(Object *obj) { return _height(obj) - _subheight(obj); }
inline LONG _mright(Object *obj) { return _mleft(obj) + _mwidth(obj) - 1; }
inline LONG _mbottom(Object *obj) { return _mtop(obj) + _mheight(obj) - 1; }
inline LONG _minwidth(Object *obj) { return muiAreaData(obj)->mad_MinMax.MinWidth; }
inline LONG _minheight(Object *obj) { return muiAreaData(obj)->mad_MinMax.MinHeight; }
inline LONG _maxwidth(Object *obj) { return muiAreaData(obj)->mad_MinMax.MaxWidth; }
inline LONG _maxheight(Object *obj) { return muiAreaData(obj)->mad_MinMax.MaxHeight; }
inline LONG _defwidth(Object *obj) { return muiAreaData(obj)->mad_MinMax.DefWidth; }
inline LONG _defheight(Object *obj) { return muiAreaData(obj)->mad_MinMax.DefHeight; }
inline ULONG &_flags(Object *obj) { return muiAreaData(obj)->mad_Flags; }
inline TextFont *_font(Object *obj) { return muiAreaData(obj)->mad_Font; }
inline RastPort *_rp(Object *obj)
{
    MUI_RenderInfo *ri = muiRenderInfo(obj);
    return ri ? ri->mri_RastPort : nullptr;
}
inline const LONG *_pens(Object *obj)
{
    MUI_RenderInfo *ri = muiRenderInfo(obj);
    return ri ? ri->mri_Pens : MUI_DefaultPens();
}
inline Object *_win(Object *obj)
{
    MUI_RenderInfo *ri = muiRenderInfo(obj);
    return ri ? ri->mri_WindowObject : nullptr;
}
inline struct Window *_window(Object *obj)
{
    MUI_RenderInfo *ri = muiRenderInfo(obj);
    return ri ? ri->mri_Window : nullptr;
}
inline struct Screen *_screen(Object *obj)
{
    MUI_RenderInfo *ri = muiRenderInfo(obj);
    return ri ? ri->mri_Screen : nullptr;
}
inline Object *_parent(Object *obj) { return MUI_ParentOf(obj); }
inline Object *_app(Object *obj) { return MUI_AncestorWithRole(obj, MUI_ROLE_APPLICATION); }
