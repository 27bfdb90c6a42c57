// SpeedButton.mcc: a Text.mui button with a label, an image and styles.

#include "platform/mui/SpeedButtonClass.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/graphics/BitMap.h"
#include "platform/graphics/RastPort.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Puts a planar image above the label of a Text.mui object. apply_tags reads the attributes both
// at creation and on later changes. on_AskMinMax enlarges the area's top spacing by the height the
// image needs, so the superclass keeps the label below it, and on_Draw paints the image pixel by
// pixel into that strip. imageRoom remembers the enlargement between size requests, and each
// set-up must reset it.
struct SpeedButtonData {
    // Owned by the object: allocated at the end of on_New and deleted on OM_DISPOSE.
    std::string *label;
    APTR image;
    IPTR look;
    // Picks the frame at creation; a later change is stored and read back but does not alter the
    // frame here.
    BOOL borderless;
    BOOL raised;
    BOOL highlight;
    BOOL small;
    LONG imageRoom;  // what the image added to the top spacing since the set-up
};

IClass *g_class;

SpeedButtonData *data_of(Object *obj) { return static_cast<SpeedButtonData *>(INST_DATA(g_class, obj)); }

// Icons-only buttons show no text; the label stays for the other looks.
CONST_STRPTR shown_text(const SpeedButtonData *data)
{
    // The pointer leads into the label's own storage, so it holds only until the label next
    // changes.
    return data->look == MUIV_SpeedButton_Look_Icons ? "" : data->label->c_str();
}

// Answers true if the shown text may have changed, which a new look can cause as well as a new
// label. data->label must already point to a string, and a null label is stored as an empty one.
bool apply_tags(SpeedButtonData *data, const TagItem *tags)
{
    bool textChanged = false;
    const TagItem *state = tags;
    while (const TagItem *tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MUIA_SpeedButton_Label: {
            auto text = reinterpret_cast<CONST_STRPTR>(tag->ti_Data);
            *data->label = text ? text : "";
            textChanged = true;
            break;
        }
        case MUIA_SpeedButton_Image: data->image = reinterpret_cast<APTR>(tag->ti_Data); break;
        case MUIA_SpeedButton_Look: data->look = tag->ti_Data; textChanged = true; break;
        case MUIA_SpeedButton_Borderless: data->borderless = tag->ti_Data ? TRUE : FALSE; break;
        case MUIA_SpeedButton_Raised: data->raised = tag->ti_Data ? TRUE : FALSE; break;
        case MUIA_SpeedButton_Highlight: data->highlight = tag->ti_Data ? TRUE : FALSE; break;
        case MUIA_SpeedButton_Small: data->small = tag->ti_Data ? TRUE : FALSE; break;
        default: break;
        }
    }
    return textChanged;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // The superclass needs the text and the frame before this object has instance data, so the
    // tags are first read into a local copy with a local label.
    SpeedButtonData probe{};
    std::string label;
    probe.label = &label;
    apply_tags(&probe, msg->ops_AttrList);
    // If the caller chose an input mode, the default's tag below becomes TAG_IGNORE and leaves
    // that choice alone.
    bool hasMode = FindTagItem(MUIA_InputMode, msg->ops_AttrList) != nullptr;
    TagItem tags[] = {
        {MUIA_Text_Contents, reinterpret_cast<IPTR>(shown_text(&probe))},
        {MUIA_Text_PreParse, reinterpret_cast<IPTR>("\033c")},
        {MUIA_Text_Literal, TRUE},
        {MUIA_Frame, probe.borderless ? MUIV_Frame_None : MUIV_Frame_ImageButton},
        {MUIA_Background, MUII_ButtonBack},
        {hasMode ? static_cast<Tag>(TAG_IGNORE) : static_cast<Tag>(MUIA_InputMode), MUIV_InputMode_RelVerify},
        {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)},
    };
    opSet copy{OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy)));
    if (!obj)
        return 0;
    SpeedButtonData *data = data_of(obj);
    *data = probe;
    // The copied probe still points to the local label, so it must get its own string before this
    // function returns.
    data->label = new (std::nothrow) std::string(std::move(label));
    if (!data->label) {
        // The label is null at this point, which the delete in OM_DISPOSE accepts.
        CoerceMethod(cl, obj, OM_DISPOSE);
        return 0;
    }
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    SpeedButtonData *data = data_of(obj);
    // This SetAttrs comes back into on_Set, but its list holds neither a label nor a look, so
    // apply_tags answers false and the nesting stops there.
    if (apply_tags(data, msg->ops_AttrList))
        SetAttrs(obj, MUIA_NoNotify, TRUE, MUIA_Text_Contents, reinterpret_cast<IPTR>(shown_text(data)), TAG_DONE);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    SpeedButtonData *data = data_of(obj);
    IPTR *store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    // Gives the full label even in the icons-only look. The string remains the button's and
    // changes with the next label.
    case MUIA_SpeedButton_Label: *store = reinterpret_cast<IPTR>(data->label->c_str()); return TRUE;
    case MUIA_SpeedButton_Image: *store = reinterpret_cast<IPTR>(data->image); return TRUE;
    case MUIA_SpeedButton_Look: *store = data->look; return TRUE;
    case MUIA_SpeedButton_Borderless: *store = data->borderless; return TRUE;
    case MUIA_SpeedButton_Raised: *store = data->raised; return TRUE;
    case MUIA_SpeedButton_Highlight: *store = data->highlight; return TRUE;
    case MUIA_SpeedButton_Small: *store = data->small; return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

// Null unless there is something to paint. Size request and drawing both ask here, so room is
// reserved exactly when an image will be drawn.
const MUIS_SpeedButton_Image *shown_image(const SpeedButtonData *data)
{
    auto image = static_cast<const MUIS_SpeedButton_Image *>(data->image);
    if (!image || !image->bitmap || !image->colours || data->look == MUIV_SpeedButton_Look_Text)
        return nullptr;
    return image->width && image->height ? image : nullptr;
}

// Room between the image and the label under it.
LONG image_room(const SpeedButtonData *data, const MUIS_SpeedButton_Image *image)
{
    // An image 24 high takes 26 above a label, but 24 when no label is shown.
    return LONG(image->height) + (data->look == MUIV_SpeedButton_Look_Icons ? 0 : 2);
}

// The image takes the top of the inner box, so the label is laid out and
// drawn in what is left under it. The spacing is the area's from the set-up
// on; each size request first takes back what the one before added.
IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    SpeedButtonData *data = data_of(obj);
    MUI_AreaData *area = muiAreaData(obj);
    // Taken back before the superclass measures, or the room would pile up: with a top spacing of
    // 4 and a room of 26, a second request must end at 30 again, not at 56.
    area->mad_addtop -= data->imageRoom;
    area->mad_subheight -= data->imageRoom;
    data->imageRoom = 0;
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    const MUIS_SpeedButton_Image *image = shown_image(data);
    if (!image)
        return TRUE;
    MUI_MinMax *mm = msg->MinMaxInfo;
    const LONG room = image_room(data, image);
    // Drops the height the superclass asked for the empty text and keeps the bare spacing. It has
    // to read mad_subheight before the room is added, because the room is added to the heights
    // separately below.
    if (data->look == MUIV_SpeedButton_Look_Icons)
        mm->MinHeight = mm->DefHeight = mm->MaxHeight = area->mad_subheight;
    area->mad_addtop += room;
    area->mad_subheight += room;
    data->imageRoom = room;
    mm->MinHeight += room;
    mm->DefHeight += room;
    mm->MaxHeight += room;
    // The image needs its own width plus the side spacing; a wider label still wins. An image of
    // 32 with a spacing of 8 asks for at least 40.
    const LONG width = LONG(image->width) + area->mad_subwidth;
    mm->MinWidth = std::max(mm->MinWidth, width);
    mm->DefWidth = std::max(mm->DefWidth, width);
    mm->MaxWidth = std::max(mm->MaxWidth, width);
    return TRUE;
}

// Without the reset, the next size request would subtract room that the fresh spacing does not
// contain, such as 4 - 26 = -22.
IPTR on_Setup(IClass *cl, Object *obj, Msg msg)
{
    if (!DoSuperMethodA(cl, obj, msg))
        return FALSE;
    data_of(obj)->imageRoom = 0;  // the area laid its spacing out anew
    return TRUE;
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    SpeedButtonData *data = data_of(obj);
    const MUIS_SpeedButton_Image *image = shown_image(data);
    RastPort *rp = _rp(obj);
    if (!(msg->flags & MADF_DRAWOBJECT) || !image || !rp)
        return 0;
    const BitMap *bitmap = image->bitmap;
    const LONG left = _mleft(obj) + (_mwidth(obj) - LONG(image->width)) / 2;
    // The inner box already starts below the reserved room, so going back up by it finds the
    // strip: from 130 with a room of 26 to 104.
    const LONG top = _mtop(obj) - image_room(data, image);
    // The bitmap may be smaller than the stated image size. Limiting both directions keeps the
    // reads inside its rows: 4 bytes a row allow 32 pixels.
    const LONG width = std::min(LONG(image->width), LONG(bitmap->BytesPerRow) * 8);
    const LONG height = std::min(LONG(image->height), LONG(bitmap->Rows));
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) {
            // The leftmost pixel is the top bit of its byte: x = 10 lies in byte 1 under mask
            // 0x20.
            const size_t offset = size_t(y) * bitmap->BytesPerRow + size_t(x) / 8;
            const UBYTE mask = UBYTE(0x80 >> (x % 8));
            ULONG index = 0;
            // Each plane gives one bit of the colour number, plane 0 the lowest: bits in planes 0
            // and 2 make 5, whose colours start at entry 15. A null plane counts as zeros, and
            // planes from the ninth on are ignored.
            for (ULONG plane = 0; plane < bitmap->Depth && plane < 8; ++plane)
                if (bitmap->Planes[plane] && (bitmap->Planes[plane][offset] & mask))
                    index |= 1u << plane;
            if (!index)
                continue;
            const ULONG *rgb = image->colours + 3 * index;
            // Packs the top bytes into 0xRRGGBB: 0xFF000000, 0x80000000 and 0 become 0xFF8000.
            SetRPAttrs(rp, RPTAG_APenColor, (rgb[0] >> 24) << 16 | (rgb[1] >> 24) << 8 | (rgb[2] >> 24), TAG_DONE);
            WritePixel(rp, left + x, top + y);
        }
    return 0;
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE:
        // Freed before the superclass call, which does away with the instance data holding the
        // pointer.
        delete data_of(obj)->label;
        return DoSuperMethodA(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_Setup: return on_Setup(cl, obj, msg);
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

extern "C" {

MUI_CustomClass *SpeedButtonClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Text.mui"), sizeof(SpeedButtonData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
