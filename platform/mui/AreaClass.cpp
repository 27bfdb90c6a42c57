// Area.mui: box, frame, size range, state bits and the drawing of frame and
// background.

#include "platform/mui/AreaClass.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/mui/MUIFrame.h"

// Gives screen objects their box, frame, background and size range, and carries them from setup to
// drawing. The messages end in dispatch, which sends them to the on_ functions; the MUI_ functions
// below are the entry points that wrap those messages with the bookkeeping around them. Both sides
// share AreaData, whose public head other code reads through this offset. The steps build on each
// other: setup settles the font and with it the spacing, the size question uses both, layout
// stores the box, and show sets the bit without which MUI_Redraw does nothing.
ULONG MUI_AreaDataOffset = 0;

namespace {

// Marks an inner spacing as not given. Zero can't do this, since 0 is a real spacing that
// overrides the frame's own.
constexpr LONG kUnset = -1;
constexpr LONG kDefaultWeight = 100;

// The texts are held as bare pointers, so the program's strings must stay valid for as long as the
// object may read them. Fields that on_New doesn't set rely on instance memory that starts
// cleared.
struct AreaData {
    MUI_AreaData pub;  // first: the accessors read it
    IPTR frame;
    LONG inner[4];     // left, right, top, bottom; kUnset: the frame's own
    IPTR background;
    BOOL hasBackground;
    BOOL backgroundRGB;  // a "2:r,g,b" spec: fill with backgroundColor
    ULONG backgroundColor;
    // Either one of the small negative presets or a TextFont pointer; resolve_font tells them
    // apart at setup and puts the result in mad_Font.
    IPTR fontSpec;
    LONG fixWidth;
    LONG fixHeight;
    CONST_STRPTR fixWidthText;
    CONST_STRPTR fixHeightText;
    LONG maxWidth;
    LONG maxHeight;
    LONG horizWeight;
    LONG vertWeight;
    IPTR inputMode;
    IPTR controlChar;
    CONST_STRPTR shortHelp;
    CONST_STRPTR frameTitle;
    IPTR contextMenu;
    BOOL draggable;
    BOOL dropable;
    BOOL showMe;
    BOOL showSelState;
    BOOL paintedWhole;  // the last full drawing came here (MUI_PaintsWholeBox)
    BOOL fillCovered;   // MUI_CoverNextFill
};

IClass *g_class;

// Goes through Area's own class and not the class of the message, so it finds the right part of an
// object of any subclass. obj must be an area object, and g_class must already be set.
AreaData *data_of(Object *obj) { return static_cast<AreaData *>(INST_DATA(g_class, obj)); }

// Adds up the advance widths of the characters, read as unsigned bytes so that codes above 127
// index correctly. Characters the font doesn't hold add nothing, and without a font, a text or a
// width table the answer is 0.
LONG text_width(TextFont *font, CONST_STRPTR text)
{
    if (!font || !text || !font->tf_CharSpace)
        return 0;
    LONG width = 0;
    for (auto p = reinterpret_cast<const UBYTE *>(text); *p; ++p)
        if (*p >= font->tf_LoChar && *p <= font->tf_HiChar)
            width += font->tf_CharSpace[*p - font->tf_LoChar];
    return width;
}

// side counts left, right, top, bottom as 0 to 3, the order of both data->inner and the defaults
// table here.
LONG inner_of(const AreaData *data, int side)
{
    if (data->inner[side] != kUnset)
        return data->inner[side];
    const MUI_FrameSpec *spec = MUI_FrameOf(data->frame);
    const LONG defaults[4] = {spec->innerLeft, spec->innerRight, spec->innerTop, spec->innerBottom};
    return defaults[side];
}

// Frame and inner spacing into the public add/sub fields.
void update_spacing(AreaData *data)
{
    // A title makes only the top edge taller, and only once a font is known. With border 2, inner
    // spacing 4 on each side and a title font 13 high, topBorder is 13: addleft 6, addtop 17,
    // subwidth 12 and subheight 13 + 2 + 4 + 4 = 23.
    LONG border = MUI_FrameOf(data->frame)->border;
    LONG topBorder = border;
    if (data->frameTitle && *data->frameTitle && data->pub.mad_Font)
        topBorder = std::max<LONG>(border, data->pub.mad_Font->tf_YSize);
    data->pub.mad_addleft = border + inner_of(data, 0);
    data->pub.mad_addtop = topBorder + inner_of(data, 2);
    data->pub.mad_subwidth = 2 * border + inner_of(data, 0) + inner_of(data, 1);
    data->pub.mad_subheight = topBorder + border + inner_of(data, 2) + inner_of(data, 3);
}

void set_flag(AreaData *data, ULONG flag, bool on)
{
    if (on)
        data->pub.mad_Flags |= flag;
    else
        data->pub.mad_Flags &= ~flag;
}

// Turns the font spec into a font for this render info. Inheriting needs a parent that is set up
// already, since its mad_Font is empty before that; without such a font the normal preset is used.
TextFont *resolve_font(Object *obj, AreaData *data, MUI_RenderInfo *ri)
{
    IPTR spec = data->fontSpec;
    if (spec == MUIV_Font_Inherit) {
        Object *parent = MUI_ParentOf(obj);
        if (parent && (MUI_RoleOf(parent) & MUI_ROLE_AREA) && _font(parent))
            return _font(parent);
        spec = MUIV_Font_Normal;
    }
    auto preset = static_cast<SIPTR>(spec);
    // Presets are -1 down to -(MUI_FONT_COUNT - 1), so -3 reads mri_Fonts[3]. A preset that
    // couldn't be opened falls back to entry 1, which may be NULL too. Values outside that range
    // are taken as a font pointer.
    if (preset < 0 && preset > -static_cast<SIPTR>(MUI_FONT_COUNT)) {
        TextFont *font = ri ? ri->mri_Fonts[-preset] : nullptr;
        return font ? font : (ri ? ri->mri_Fonts[1] : nullptr);
    }
    return reinterpret_cast<TextFont *>(spec);
}

// A background given as a spec string: "0:<n>" is the standard background
// n, "2:<r>,<g>,<b>" a colour of three hexadecimal 32-bit components (their
// top bytes count). Anything else is the plain background.
void parse_background(AreaData *data, CONST_STRPTR spec)
{
    // The plain background is stored first and replaced only after a spec has parsed completely,
    // so each early return below leaves a valid state.
    data->background = MUII_BACKGROUND;
    data->backgroundRGB = FALSE;
    if (!spec || !spec[0] || spec[1] != ':')
        return;
    const char *p = spec + 2;
    char *end = nullptr;
    if (spec[0] == '0') {
        unsigned long n = std::strtoul(p, &end, 10);
        if (end != p && *end == '\0' && n <= 0xFFFF)
            data->background = n;
        return;
    }
    if (spec[0] != '2')
        return;
    ULONG rgb = 0;
    for (int i = 0; i < 3; ++i) {
        unsigned long c = std::strtoul(p, &end, 16);
        // At most eight digits keep a component within 32 bits, and the separator must be a comma
        // after the first two and the end of the string after the third.
        if (end == p || end - p > 8 || *end != (i < 2 ? ',' : '\0'))
            return;
        // Shifts the earlier components up and takes the top byte of this one.
        // "2:FF000000,80000000,0" goes through 0xFF and 0xFF80 to 0xFF8000. A short component such
        // as "FF" counts as 0, because its top byte is empty.
        rgb = (rgb << 8) | static_cast<ULONG>((c >> 24) & 0xFF);
        p = end + 1;
    }
    data->backgroundRGB = TRUE;
    data->backgroundColor = rgb;
}

// The pen a background spec fills with.
LONG background_pen(const AreaData *data, const LONG *pens)
{
    // Selection changes the pen of MUII_ButtonBack alone; the other backgrounds look the same in
    // both states.
    bool selected = (data->pub.mad_Flags & MADF_SELECTED) && data->showSelState;
    switch (data->background) {
    case MUII_SelectedBack:
    case MUII_Fill:
    case MUII_ListSelect:
    case MUII_ListSelCur:
    case MUII_ListCursor: return pens[MPEN_FILL];
    case MUII_Shine: return pens[MPEN_SHINE];
    case MUII_Shadow: return pens[MPEN_SHADOW];
    case MUII_ButtonBack: return pens[selected ? MPEN_FILL : MPEN_BACKGROUND];
    default: return pens[MPEN_BACKGROUND];
    }
}

// The fill of the background: its pen, or its colour.
void set_background_pen(RastPort *rp, const AreaData *data, const LONG *pens)
{
    // The colour has to be tested before the number, since a colour spec leaves data->background
    // at the plain background.
    if (data->backgroundRGB)
        SetRPAttrs(rp, RPTAG_APenColor, data->backgroundColor, TAG_DONE);
    else
        SetAPen(rp, background_pen(data, pens));
}

// Whether the background fill of a full drawing covers the whole box.
bool fills_whole_box(const AreaData *data)
{
    ULONG flags = data->pub.mad_Flags;
    LONG border = MUI_FrameOf(data->frame)->border;
    // The last test catches a title: it raises mad_addtop above the inner spacing even when the
    // border is 0, and the strip it takes is left out of the fill.
    return (flags & MADF_FILLAREA) && !(flags & MADF_CUSTOMBACKFILL) && border == 0 &&
           data->pub.mad_addtop == inner_of(data, 2);
}

// Paints an inclusive rectangle, so right == left is one column and right < left is empty and
// skipped. Used by full drawings and by MUIM_DrawBackground.
void fill_background(Object *obj, AreaData *data, LONG left, LONG top, LONG right, LONG bottom)
{
    RastPort *rp = _rp(obj);
    if (!rp || right < left || bottom < top)
        return;
    if (data->pub.mad_Flags & MADF_CUSTOMBACKFILL) {
        // Sent to the object itself, so a subclass can answer with its own painting. If none does,
        // it arrives at on_Backfill below.
        MUIP_Backfill backfill{MUIM_Backfill, left, top, right, bottom, left, top};
        DoMethodA(obj, reinterpret_cast<Msg>(&backfill));
        return;
    }
    set_background_pen(rp, data, _pens(obj));
    SetDrMd(rp, JAM1);
    RectFill(rp, left, top, right, bottom);
}

// Stores one attribute and answers whether it is one of Area's. New spacing only updates the sums
// here; the object keeps its size and box until it is measured and laid out again.
bool apply_tag(Object *obj, AreaData *data, const TagItem *tag, bool creating)
{
    IPTR value = tag->ti_Data;
    bool spacing = false, redraw = false;
    switch (tag->ti_Tag) {
    case MUIA_Frame: data->frame = value; spacing = true; break;
    case MUIA_FrameTitle: data->frameTitle = reinterpret_cast<CONST_STRPTR>(value); spacing = true; break;
    case MUIA_InnerLeft: data->inner[0] = static_cast<LONG>(value); spacing = true; break;
    case MUIA_InnerRight: data->inner[1] = static_cast<LONG>(value); spacing = true; break;
    case MUIA_InnerTop: data->inner[2] = static_cast<LONG>(value); spacing = true; break;
    case MUIA_InnerBottom: data->inner[3] = static_cast<LONG>(value); spacing = true; break;
    case MUIA_Background:
        // Small values are standard backgrounds, larger ones spec strings.
        if (value > 0xFFFF) {
            parse_background(data, reinterpret_cast<CONST_STRPTR>(value));
        } else {
            data->background = value;
            data->backgroundRGB = FALSE;
        }
        data->hasBackground = TRUE;
        redraw = true;
        break;
    // Only the spec changes here. An object that is set up keeps its present mad_Font until the
    // next MUIM_Setup.
    case MUIA_Font: data->fontSpec = value; break;
    case MUIA_FixWidth: data->fixWidth = static_cast<LONG>(value); break;
    case MUIA_FixHeight: data->fixHeight = static_cast<LONG>(value); break;
    case MUIA_FixWidthTxt: data->fixWidthText = reinterpret_cast<CONST_STRPTR>(value); break;
    case MUIA_FixHeightTxt: data->fixHeightText = reinterpret_cast<CONST_STRPTR>(value); break;
    case MUIA_MaxWidth: data->maxWidth = static_cast<LONG>(value); break;
    case MUIA_MaxHeight: data->maxHeight = static_cast<LONG>(value); break;
    case MUIA_Weight: data->horizWeight = data->vertWeight = static_cast<LONG>(value); break;
    case MUIA_HorizWeight: data->horizWeight = static_cast<LONG>(value); break;
    case MUIA_VertWeight: data->vertWeight = static_cast<LONG>(value); break;
    case MUIA_InputMode: data->inputMode = value; break;
    case MUIA_ControlChar: data->controlChar = value; break;
    case MUIA_ShortHelp: data->shortHelp = reinterpret_cast<CONST_STRPTR>(value); break;
    case MUIA_ContextMenu: data->contextMenu = value; break;
    case MUIA_Draggable: data->draggable = value ? TRUE : FALSE; break;
    case MUIA_Dropable: data->dropable = value ? TRUE : FALSE; break;
    case MUIA_ShowMe: data->showMe = value ? TRUE : FALSE; break;
    case MUIA_ShowSelState: data->showSelState = value ? TRUE : FALSE; break;
    case MUIA_Selected: set_flag(data, MADF_SELECTED, value != 0); redraw = true; break;
    case MUIA_Pressed: set_flag(data, MADF_PRESSED, value != 0); break;
    case MUIA_Disabled: set_flag(data, MADF_DISABLED, value != 0); redraw = true; break;
    case MUIA_CycleChain: set_flag(data, MADF_CYCLECHAIN, value != 0); break;
    case MUIA_FillArea: set_flag(data, MADF_FILLAREA, value != 0); break;
    case MUIA_CustomBackfill: set_flag(data, MADF_CUSTOMBACKFILL, value != 0); break;
    default: return false;
    }
    if (spacing)
        update_spacing(data);
    // Draws at once, so attributes later in the same tag list aren't stored yet at this point.
    // During creation the object isn't finished and must not be sent a draw.
    if (redraw && !creating)
        MUI_Redraw(obj, MADF_DRAWOBJECT);
    return true;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // The superclass makes the object, so nothing of AreaData can be touched before this call
    // returns one.
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (!obj)
        return 0;
    MUI_SetRole(obj, MUI_ROLE_AREA);
    AreaData *data = data_of(obj);
    // The defaults go in before the tag list is read, so that the program's attributes override
    // them.
    std::fill(std::begin(data->inner), std::end(data->inner), kUnset);
    data->horizWeight = data->vertWeight = kDefaultWeight;
    data->showMe = TRUE;
    data->showSelState = TRUE;
    data->dropable = TRUE;
    data->pub.mad_Flags = MADF_FILLAREA;
    const TagItem *state = msg->ops_AttrList;
    while (TagItem *tag = NextTagItem(&state))
        apply_tag(obj, data, tag, true);
    // Needed even though apply_tag does it for spacing tags: an object created without any would
    // otherwise keep sums that ignore its frame's default spacing.
    update_spacing(data);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    AreaData *data = data_of(obj);
    const TagItem *state = msg->ops_AttrList;
    while (TagItem *tag = NextTagItem(&state))
        apply_tag(obj, data, tag, false);
    // The superclass gets the whole list, not just what is left over, and runs after the new
    // values are stored, so a reader it triggers sees them.
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    AreaData *data = data_of(obj);
    const MUI_AreaData &pub = data->pub;
    IPTR value;
    switch (msg->opg_AttrID) {
    case MUIA_Frame: value = data->frame; break;
    case MUIA_FrameTitle: value = reinterpret_cast<IPTR>(data->frameTitle); break;
    case MUIA_InnerLeft: value = static_cast<IPTR>(inner_of(data, 0)); break;
    case MUIA_InnerRight: value = static_cast<IPTR>(inner_of(data, 1)); break;
    case MUIA_InnerTop: value = static_cast<IPTR>(inner_of(data, 2)); break;
    case MUIA_InnerBottom: value = static_cast<IPTR>(inner_of(data, 3)); break;
    case MUIA_Background: value = data->background; break;
    // Answers the resolved font while the object is set up, and the raw spec before and after.
    case MUIA_Font: value = pub.mad_Font ? reinterpret_cast<IPTR>(pub.mad_Font) : data->fontSpec; break;
    case MUIA_FixWidth: value = static_cast<IPTR>(data->fixWidth); break;
    case MUIA_FixHeight: value = static_cast<IPTR>(data->fixHeight); break;
    case MUIA_MaxWidth: value = static_cast<IPTR>(data->maxWidth); break;
    case MUIA_MaxHeight: value = static_cast<IPTR>(data->maxHeight); break;
    case MUIA_Weight:
    // MUIA_Weight sets both directions but reads back the horizontal one, which matters once the
    // two differ.
    case MUIA_HorizWeight: value = static_cast<IPTR>(data->horizWeight); break;
    case MUIA_VertWeight: value = static_cast<IPTR>(data->vertWeight); break;
    case MUIA_InputMode: value = data->inputMode; break;
    case MUIA_ControlChar: value = data->controlChar; break;
    case MUIA_ShortHelp: value = reinterpret_cast<IPTR>(data->shortHelp); break;
    case MUIA_ContextMenu: value = data->contextMenu; break;
    case MUIA_Draggable: value = data->draggable; break;
    case MUIA_Dropable: value = data->dropable; break;
    case MUIA_ShowMe: value = data->showMe; break;
    case MUIA_ShowSelState: value = data->showSelState; break;
    case MUIA_Selected: value = (pub.mad_Flags & MADF_SELECTED) ? TRUE : FALSE; break;
    case MUIA_Pressed: value = (pub.mad_Flags & MADF_PRESSED) ? TRUE : FALSE; break;
    case MUIA_Disabled: value = (pub.mad_Flags & MADF_DISABLED) ? TRUE : FALSE; break;
    case MUIA_CycleChain: value = (pub.mad_Flags & MADF_CYCLECHAIN) ? TRUE : FALSE; break;
    case MUIA_FillArea: value = (pub.mad_Flags & MADF_FILLAREA) ? TRUE : FALSE; break;
    case MUIA_CustomBackfill: value = (pub.mad_Flags & MADF_CUSTOMBACKFILL) ? TRUE : FALSE; break;
    case MUIA_LeftEdge: value = static_cast<IPTR>(pub.mad_Box.Left); break;
    case MUIA_TopEdge: value = static_cast<IPTR>(pub.mad_Box.Top); break;
    case MUIA_Width: value = static_cast<IPTR>(pub.mad_Box.Width); break;
    case MUIA_Height: value = static_cast<IPTR>(pub.mad_Box.Height); break;
    case MUIA_RightEdge: value = static_cast<IPTR>(_right(obj)); break;
    case MUIA_BottomEdge: value = static_cast<IPTR>(_bottom(obj)); break;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
    *msg->opg_Storage = value;
    return TRUE;
}

IPTR on_Setup(Object *obj, MUIP_Setup *msg)
{
    AreaData *data = data_of(obj);
    data->pub.mad_RenderInfo = msg->RenderInfo;
    data->pub.mad_Font = resolve_font(obj, data, msg->RenderInfo);
    // Has to follow the font: a frame title is measured with it, so mad_addtop and mad_subheight
    // can change here.
    update_spacing(data);
    data->pub.mad_Flags |= MADF_SETUP;
    return TRUE;
}

IPTR on_Cleanup(Object *obj)
{
    AreaData *data = data_of(obj);
    // Clears the shown bit as well, so a later MUI_Redraw stops before it reaches for a render
    // info that is gone.
    data->pub.mad_Flags &= ~(MADF_SETUP | MADF_SHOWN | MADF_PARTIAL);
    data->pub.mad_RenderInfo = nullptr;
    data->pub.mad_Font = nullptr;
    return TRUE;
}

IPTR on_AskMinMax(Object *obj, MUIP_AskMinMax *msg)
{
    const MUI_AreaData &pub = data_of(obj)->pub;
    MUI_MinMax *mm = msg->MinMaxInfo;
    // Adds rather than sets. MUI_AskMinMax starts from zeros, so after this step the range holds
    // just frame and spacing, and a subclass adds its contents on top.
    mm->MinWidth += pub.mad_subwidth;
    mm->DefWidth += pub.mad_subwidth;
    mm->MaxWidth += pub.mad_subwidth;
    mm->MinHeight += pub.mad_subheight;
    mm->DefHeight += pub.mad_subheight;
    mm->MaxHeight += pub.mad_subheight;
    return TRUE;
}

IPTR on_Show(Object *obj, MUIP_Show *msg)
{
    AreaData *data = data_of(obj);
    data->pub.mad_Flags |= MADF_SHOWN;
    bool partial = false;
    if (msg->clip) {
        const MUI_LongRect &c = *msg->clip;
        // Both rectangles are inclusive. A box at left 10 with width 20 ends at 29, so a clip
        // whose MaxX is 28 makes it partial and one of 29 doesn't. Without a clip the object
        // counts as wholly visible.
        partial = c.MinX > _left(obj) || c.MinY > _top(obj) || c.MaxX < _right(obj) || c.MaxY < _bottom(obj);
    }
    set_flag(data, MADF_PARTIAL, partial);
    return TRUE;
}

IPTR on_Hide(Object *obj)
{
    data_of(obj)->pub.mad_Flags &= ~(MADF_SHOWN | MADF_PARTIAL);
    return TRUE;
}

IPTR on_Draw(Object *obj, MUIP_Draw *msg)
{
    AreaData *data = data_of(obj);
    RastPort *rp = _rp(obj);
    if (!(msg->flags & MADF_DRAWOBJECT) || !rp)
        return 0;
    LONG border = MUI_FrameOf(data->frame)->border;
    // The extra height a title adds above the plain border. With border 2 and a title font 13 high
    // it is 11, so the fill starts 13 rows below the top edge, under the title strip.
    LONG titleShift = data->pub.mad_addtop - inner_of(data, 2) - border;
    // The promise that a child covers the fill is checked against the present state: if the object
    // now has a frame or a title, it fills after all. The flag is then cleared, so it holds for
    // one full drawing.
    bool covered = data->fillCovered && fills_whole_box(data);
    data->fillCovered = FALSE;
    data->paintedWhole = TRUE;
    if ((data->pub.mad_Flags & (MADF_FILLAREA | MADF_CUSTOMBACKFILL)) && !covered)
        fill_background(obj, data, _left(obj) + border, _top(obj) + border + titleShift, _right(obj) - border,
                        _bottom(obj) - border);
    if (border) {
        // The title is drawn with whatever font the shared RastPort holds, and another object may
        // have left its own there.
        if (data->frameTitle && data->pub.mad_Font)
            SetFont(rp, data->pub.mad_Font);
        MUI_DrawFrame(rp, _pens(obj), data->frame, _left(obj), _top(obj), _width(obj), _height(obj),
                      (data->pub.mad_Flags & MADF_SELECTED) && data->showSelState, data->frameTitle);
    }
    return 0;
}

IPTR on_Backfill(Object *obj, MUIP_Backfill *msg)
{
    AreaData *data = data_of(obj);
    RastPort *rp = _rp(obj);
    if (!rp)
        return 0;
    // Paints directly instead of calling fill_background, which would send MUIM_Backfill again for
    // a custom backfill object and never return.
    set_background_pen(rp, data, _pens(obj));
    SetDrMd(rp, JAM1);
    RectFill(rp, msg->left, msg->top, msg->right, msg->bottom);
    return 0;
}

IPTR on_DrawBackground(Object *obj, MUIP_DrawBackground *msg)
{
    // Converts a size to inclusive edges: left 10 and width 20 give right 29. A width or height of
    // 0 gives an end before the start, which fill_background skips.
    fill_background(obj, data_of(obj), msg->left, msg->top, msg->left + msg->width - 1, msg->top + msg->height - 1);
    return 0;
}

// A strip given as MUIA_ContextMenu; small values (the program's "I build
// my own") are no object.
IPTR on_ContextMenuBuild(Object *obj)
{
    IPTR menu = data_of(obj)->contextMenu;
    return menu > 0xFFFF ? menu : 0;
}

// Creating, setting and unknown methods go on to the superclass; the protocol methods from setup
// to drawing end here. A subclass that wants drops must answer MUIM_DragQuery itself, since the
// answer here is to refuse.
IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_Setup: return on_Setup(obj, reinterpret_cast<MUIP_Setup *>(msg));
    case MUIM_Cleanup: return on_Cleanup(obj);
    case MUIM_AskMinMax: return on_AskMinMax(obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Layout: return TRUE;
    case MUIM_Show: return on_Show(obj, reinterpret_cast<MUIP_Show *>(msg));
    case MUIM_Hide: return on_Hide(obj);
    case MUIM_Draw: return on_Draw(obj, reinterpret_cast<MUIP_Draw *>(msg));
    case MUIM_Backfill: return on_Backfill(obj, reinterpret_cast<MUIP_Backfill *>(msg));
    case MUIM_DrawBackground: return on_DrawBackground(obj, reinterpret_cast<MUIP_DrawBackground *>(msg));
    case MUIM_DragQuery: return MUIV_DragQuery_Refuse;
    case MUIM_ContextMenuBuild: return on_ContextMenuBuild(obj);
    case MUIM_ContextMenuChoice: return 0;
    case MUIM_CreateShortHelp: return reinterpret_cast<IPTR>(data_of(obj)->shortHelp);
    // Nothing to free, as the help text handed out above is the program's own string.
    case MUIM_DeleteShortHelp: return 0;
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

LONG clamp_size(LONG value) { return std::clamp<LONG>(value, 0, MUI_MAXMAX); }

}  // namespace

extern "C" {

// Measures obj from scratch. It should be set up first: without a font the text-based fixed sizes
// have no effect.
void MUI_AskMinMax(Object *obj, MUI_MinMax *out)
{
    if (!obj)
        return;
    AreaData *data = data_of(obj);
    MUI_MinMax mm{};
    MUIP_AskMinMax ask{MUIM_AskMinMax, &mm};
    DoMethodA(obj, reinterpret_cast<Msg>(&ask));
    const MUI_AreaData &pub = data->pub;
    LONG fixWidth = data->fixWidth;
    // A size in pixels wins over a sample text. For the height only the font counts, so the text's
    // characters are not looked at.
    if (!fixWidth && data->fixWidthText)
        fixWidth = text_width(pub.mad_Font, data->fixWidthText);
    LONG fixHeight = data->fixHeight;
    if (!fixHeight && data->fixHeightText && pub.mad_Font)
        fixHeight = pub.mad_Font->tf_YSize;
    if (fixWidth > 0)
        mm.MinWidth = mm.DefWidth = mm.MaxWidth = fixWidth + pub.mad_subwidth;
    if (fixHeight > 0)
        mm.MinHeight = mm.DefHeight = mm.MaxHeight = fixHeight + pub.mad_subheight;
    if (data->maxWidth > 0)
        mm.MaxWidth = std::min(mm.MaxWidth, data->maxWidth + pub.mad_subwidth);
    if (data->maxHeight > 0)
        mm.MaxHeight = std::min(mm.MaxHeight, data->maxHeight + pub.mad_subheight);
    // Keep min <= def <= max inside 0..MUI_MAXMAX whatever a class answered.
    mm.MinWidth = clamp_size(mm.MinWidth);
    mm.MinHeight = clamp_size(mm.MinHeight);
    // The minimum wins over the maximum: with a minimum of 70, a maximum that came out as 62 is
    // raised to 70. The default is fitted last, when both ends are final.
    mm.MaxWidth = std::max(mm.MinWidth, clamp_size(mm.MaxWidth));
    mm.MaxHeight = std::max(mm.MinHeight, clamp_size(mm.MaxHeight));
    mm.DefWidth = std::clamp(mm.DefWidth, mm.MinWidth, mm.MaxWidth);
    mm.DefHeight = std::clamp(mm.DefHeight, mm.MinHeight, mm.MaxHeight);
    data->pub.mad_MinMax = mm;
    if (out)
        *out = mm;
}

BOOL MUI_Layout(Object *obj, LONG left, LONG top, LONG width, LONG height, ULONG flags)
{
    (void)flags;
    if (!obj)
        return FALSE;
    Object *parent = MUI_ParentOf(obj);
    if (parent && (MUI_RoleOf(parent) & MUI_ROLE_AREA)) {
        // The parent needs its own box first, because this reads it. With the parent at 100 and
        // its addleft 6, a child placed at 10 lands at 116.
        left += _mleft(parent);
        top += _mtop(parent);
    }
    MUI_Box &box = data_of(obj)->pub.mad_Box;
    // Negative sizes become 0, which puts _right and _bottom one before the start, an empty range.
    box = {left, top, std::max<LONG>(width, 0), std::max<LONG>(height, 0)};
    DoMethod(obj, MUIM_Layout);
    return TRUE;
}

void MUI_Redraw(Object *obj, ULONG flags)
{
    if (!obj || !(_flags(obj) & MADF_SHOWN))
        return;
    ULONG &bits = _flags(obj);
    // The kind of drawing is put in the object's flags while its draw method runs, where
    // subclasses can read it. The earlier bits are restored afterwards, so a redraw from inside
    // another drawing of the same object doesn't disturb it.
    ULONG before = bits & MADF_DRAWMASK;
    bits = (bits & ~MADF_DRAWMASK) | (flags & MADF_DRAWMASK);
    // Set again only when this drawing comes to Area.mui's own.
    if (flags & MADF_DRAWOBJECT)
        data_of(obj)->paintedWhole = FALSE;
    DoMethod(obj, MUIM_Draw, flags);
    bits = (bits & ~MADF_DRAWMASK) | before;
    // Disabled objects are ghosted: a sparse dot pattern over what they drew.
    RastPort *rp = _rp(obj);
    if ((bits & MADF_DISABLED) && (flags & MADF_DRAWOBJECT) && rp && _width(obj) > 0 && _height(obj) > 0) {
        // Each row sets one pixel in four, and the second row is shifted by two. With JAM1 the
        // unset pixels keep what was drawn, so a quarter of the box turns to the background
        // colour.
        static const UWORD ghost[] = {0x8888, 0x2222};
        SetAfPt(rp, ghost, 1);
        SetAPen(rp, _pens(obj)[MPEN_BACKGROUND]);
        SetDrMd(rp, JAM1);
        RectFill(rp, _left(obj), _top(obj), _right(obj), _bottom(obj));
        // The RastPort is shared, so a pattern left behind would show in the next object's fills.
        SetAfPt(rp, nullptr, 0);
    }
    if (MUI_RenderInfo *ri = muiRenderInfo(obj))
        ri->mri_Flags |= MUI_RI_DRAWN;
}

BOOL MUI_PaintsWholeBox(Object *obj)
{
    if (!obj)
        return FALSE;
    const AreaData *data = data_of(obj);
    // Joins history and present state: the last full drawing must have come to on_Draw, and the
    // current flags and frame must still let the fill reach every edge.
    return data->paintedWhole && fills_whole_box(data) ? TRUE : FALSE;
}

BOOL MUI_PaintsOver(Object *obj, LONG left, LONG top, LONG right, LONG bottom)
{
    return obj && (_flags(obj) & MADF_SHOWN) && _left(obj) <= left && _top(obj) <= top && _right(obj) >= right &&
                   _bottom(obj) >= bottom && MUI_PaintsWholeBox(obj)
               ? TRUE
               : FALSE;
}

void MUI_DrawsAsArea(Object *obj)
{
    if (obj)
        data_of(obj)->paintedWhole = TRUE;
}

void MUI_CoverNextFill(Object *obj)
{
    if (obj)
        data_of(obj)->fillCovered = TRUE;
}

// Can be called again on an object that is laid out: it is hidden, measured anew and shown in its
// new box. One already set up keeps its render info, and ri is then not used.
BOOL MUI_LayoutInto(Object *obj, MUI_RenderInfo *ri, LONG left, LONG top, LONG width, LONG height)
{
    if (!obj)
        return FALSE;
    if (!(_flags(obj) & MADF_SETUP) && !DoMethod(obj, MUIM_Setup, ri)) {
        // A failed setup may have stopped halfway through the class chain, so cleanup is sent to
        // undo the part that was done.
        DoMethod(obj, MUIM_Cleanup);
        return FALSE;
    }
    MUI_AskMinMax(obj, nullptr);
    if (_flags(obj) & MADF_SHOWN)
        DoMethod(obj, MUIM_Hide);
    MUI_Layout(obj, left, top, width, height, 0);
    DoMethod(obj, MUIM_Show, nullptr);
    return TRUE;
}

void MUI_Unlayout(Object *obj)
{
    if (!obj)
        return;
    // Hiding must come first, since on_Cleanup clears the shown bit and the object would then not
    // get its MUIM_Hide.
    if (_flags(obj) & MADF_SHOWN)
        DoMethod(obj, MUIM_Hide);
    if (_flags(obj) & MADF_SETUP)
        DoMethod(obj, MUIM_Cleanup);
}

const LONG *MUI_DefaultPens(void)
{
    // Pens 0..7 are the fixed system colours of the palette.
    static const LONG pens[MPEN_COUNT] = {2, 0, 0, 7, 1, 1, 3, 3};
    return pens;
}

// Overwrites the whole structure, so fonts from an earlier call must be freed before it is used
// again. Screen, window and window object start out NULL for the caller to fill in.
BOOL MUI_InitRenderInfo(MUI_RenderInfo *ri, RastPort *rp)
{
    if (!ri)
        return FALSE;
    *ri = MUI_RenderInfo{};
    ri->mri_RastPort = rp;
    ri->mri_Pens = MUI_DefaultPens();
    struct Preset {
        CONST_STRPTR name;
        UWORD size;
        UBYTE style;
    };
    // Index = -MUIV_Font_x: normal, list, tiny, fixed, title, big, button.
    static const Preset presets[MUI_FONT_COUNT] = {
        {nullptr, 0, 0},          {"sans.font", 13, 0},      {"sans.font", 13, 0}, {"sans.font", 10, 0},
        {"monospace.font", 13, 0}, {"sans.font", 13, FSF_BOLD}, {"sans.font", 16, 0}, {"sans.font", 13, 0},
    };
    BOOL any = FALSE;
    // Entry 0 stands for no preset and stays NULL. A font that fails to open doesn't stop the
    // others.
    for (ULONG i = 1; i < MUI_FONT_COUNT; ++i) {
        TextAttr attr{presets[i].name, presets[i].size, presets[i].style, 0};
        ri->mri_Fonts[i] = OpenFont(&attr);
        if (ri->mri_Fonts[i])
            any = TRUE;
    }
    if (rp && ri->mri_Fonts[1])
        SetFont(rp, ri->mri_Fonts[1]);
    return any;
}

// Objects set up with ri must be cleaned up before this, since their mad_Font may point to one of
// these fonts. Clearing each entry keeps a second call from closing a font twice.
void MUI_FreeRenderInfo(MUI_RenderInfo *ri)
{
    if (!ri)
        return;
    for (TextFont *&font : ri->mri_Fonts) {
        CloseFont(font);
        font = nullptr;
    }
}

MUI_CustomClass *AreaClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Notify.mui"), sizeof(AreaData), dispatch);
    if (mcc) {
        // Both must be set before the first object is made: data_of depends on the class and the
        // inline accessors on the offset. When the class can't be made they stay as they were and
        // NULL is answered.
        g_class = mcc->mcc_Class;
        MUI_AreaDataOffset = g_class->cl_InstOffset;
    }
    return mcc;
}

}  // extern "C"
