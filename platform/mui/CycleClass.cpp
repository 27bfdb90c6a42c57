// Cycle.mui: a button that steps through entries.

#include "platform/mui/CycleClass.h"

#include <algorithm>
#include <new>
#include <vector>

#include "platform/mui/StandardImage.h"
#include "platform/mui/TextEngine.h"

namespace {

// Shows an image and the active entry's text side by side, and turns each release of the button
// into a step to the next entry. The entry texts are parsed into layouts whenever the array
// changes and again at set-up, when the font is there to measure them. The widest and tallest
// entry then decide the size, so stepping does not need a new layout of the window. Setting the
// active entry resolves next, previous and out-of-range values before the superclass sees them.
constexpr LONG kGap = 4;  // between the cycle image and the text

// The array and its texts are the caller's and must outlive their use here; layouts is owned by
// the object. While count is above 0, active lies in 0 to count - 1; with no entries it is 0.
struct CycleData {
    CONST_STRPTR const *entries;
    LONG count;
    LONG active;
    std::vector<TextLayout> *layouts;  // one per entry, measured while set up
    LONG textWidth;                    // the widest entry
    LONG textHeight;
};

IClass *g_class;

CycleData *data_of(Object *obj) { return static_cast<CycleData *>(INST_DATA(g_class, obj)); }

// Keeps layouts exactly count long, so an entry number below count can index it. Before set-up
// there is no font to measure with, and the text sizes stay 0.
void parse_entries(Object *obj, CycleData *data)
{
    data->layouts->assign(static_cast<size_t>(data->count), TextLayout{});
    data->textWidth = data->textHeight = 0;
    TextEngineOptions options;
    options.preParse = "\x1b" "c";
    for (LONG i = 0; i < data->count; ++i) {
        TextLayout &layout = (*data->layouts)[static_cast<size_t>(i)];
        TextEngine_Parse(data->entries[i], options, layout);
        if (_flags(obj) & MADF_SETUP) {
            TextEngine_Measure(layout, _font(obj));
            data->textWidth = std::max(data->textWidth, layout.width);
            data->textHeight = std::max(data->textHeight, layout.height);
        }
    }
}

// Next and previous wrap round: with 3 entries, next from 2 gives 3 % 3 = 0, and previous from 0
// gives (0 + 3 - 1) % 3 = 2. They are tested before the clamp, which would turn both negative
// values into 0. Other values are limited, so 7 becomes 2.
LONG resolve(const CycleData *data, IPTR value)
{
    if (data->count <= 0)
        return 0;
    if (value == MUIV_Cycle_Active_Next)
        return (data->active + 1) % data->count;
    if (value == MUIV_Cycle_Active_Prev)
        return (data->active + data->count - 1) % data->count;
    return std::clamp<LONG>(static_cast<LONG>(static_cast<SIPTR>(value)), 0, data->count - 1);
}

void set_entries(Object *obj, CycleData *data, IPTR value)
{
    data->entries = reinterpret_cast<CONST_STRPTR const *>(value);
    data->count = 0;
    // Bounded: a cycle gadget has a handful of entries.
    while (data->entries && data->entries[data->count] && data->count < 1000)
        ++data->count;
    // A shorter array pulls active back: entry 4 of a new set of 3 becomes 2. The inner max keeps
    // the upper limit at 0 for an empty array, as clamp needs its limits in order.
    data->active = std::clamp<LONG>(data->active, 0, std::max<LONG>(0, data->count - 1));
    parse_entries(obj, data);
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // Cycle gadgets look like buttons and react to a release over them.
    TagItem defaults[] = {{MUIA_Frame, MUIV_Frame_Button},
                          {MUIA_Background, MUII_ButtonBack},
                          {MUIA_InputMode, MUIV_InputMode_RelVerify},
                          {MUIA_Font, MUIV_Font_Button},
                          {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)}};
    // The caller's tags are chained behind the defaults, so a class walking the list in order
    // meets the caller's value for the same attribute last.
    opSet copy{OM_NEW, defaults, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy)));
    if (!obj)
        return 0;
    CycleData *data = data_of(obj);
    data->layouts = new (std::nothrow) std::vector<TextLayout>;
    if (!data->layouts) {
        // Sent to this class's own dispatcher, so the superclass part already made is disposed of
        // too; deleting the null layouts does nothing.
        CoerceMethod(cl, obj, OM_DISPOSE);
        return 0;
    }
    // Stored before the entries are set, because set_entries limits it to the real count.
    data->active = static_cast<LONG>(GetTagData(MUIA_Cycle_Active, 0, msg->ops_AttrList));
    set_entries(obj, data, GetTagData(MUIA_Cycle_Entries, 0, msg->ops_AttrList));
    // Every click steps on.
    DoMethod(obj, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Self, 3, MUIM_Set, MUIA_Cycle_Active,
             MUIV_Cycle_Active_Next);
    return reinterpret_cast<IPTR>(obj);
}

// Tags act in list order, so entries given before an active number are the ones that number is
// checked against.
IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    CycleData *data = data_of(obj);
    std::vector<TagItem> rewritten;  // Active resolved, so notifications see the entry number
    const TagItem *state = msg->ops_AttrList;
    while (TagItem *tag = NextTagItem(&state)) {
        if (tag->ti_Tag == MUIA_Cycle_Entries) {
            set_entries(obj, data, tag->ti_Data);
            MUI_Redraw(obj, MADF_DRAWOBJECT);
        } else if (tag->ti_Tag == MUIA_Cycle_Active) {
            data->active = resolve(data, tag->ti_Data);
            MUI_Redraw(obj, MADF_DRAWOBJECT);
            // The caller's tag list is left untouched; a flat copy is changed instead. It ends
            // with TAG_DONE and so is never empty once made, which also marks that an active tag
            // was seen.
            if (rewritten.empty()) {
                for (const TagItem *copy = msg->ops_AttrList; TagItem *item = NextTagItem(&copy);)
                    rewritten.push_back(*item);
                rewritten.push_back({TAG_DONE, 0});
            }
            // With several active tags, all of them end up holding the latest result. Next from
            // entry 2 of 3 therefore reaches the superclass as 0.
            for (TagItem &item : rewritten)
                if (item.ti_Tag == MUIA_Cycle_Active)
                    item.ti_Data = static_cast<IPTR>(data->active);
        }
    }
    if (rewritten.empty())
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    opSet copy{OM_SET, rewritten.data(), msg->ops_GInfo};
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    CycleData *data = data_of(obj);
    switch (msg->opg_AttrID) {
    case MUIA_Cycle_Active: *msg->opg_Storage = static_cast<IPTR>(data->active); return TRUE;
    case MUIA_Cycle_Entries: *msg->opg_Storage = reinterpret_cast<IPTR>(data->entries); return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    CycleData *data = data_of(obj);
    LONG imageWidth = 0, imageHeight = 0;
    MUI_StandardImageSize(MUII_Cycle, &imageWidth, &imageHeight);
    // Added to what the superclass asked for. An image 12 wide and a widest entry of 50 need 12 +
    // 4 + 50 = 66. The width may grow beyond that, while the height is fixed.
    LONG width = imageWidth + kGap + data->textWidth;
    LONG height = std::max(imageHeight, data->textHeight);
    MUI_MinMax *mm = msg->MinMaxInfo;
    mm->MinWidth += width;
    mm->DefWidth += width;
    mm->MaxWidth += MUI_MAXMAX;
    mm->MinHeight += height;
    mm->DefHeight += height;
    mm->MaxHeight += height;
    return TRUE;
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    CycleData *data = data_of(obj);
    RastPort *rp = _rp(obj);
    if (!(msg->flags & MADF_DRAWOBJECT) || !rp)
        return 0;
    LONG imageWidth = 0, imageHeight = 0;
    MUI_StandardImageSize(MUII_Cycle, &imageWidth, &imageHeight);
    // Centres the image vertically: height 20 with an image of 12 starts it 4 down.
    MUI_DrawStandardImage(rp, _pens(obj), MUII_Cycle, _mleft(obj), _mtop(obj) + (_mheight(obj) - imageHeight) / 2,
                          imageWidth, imageHeight, FALSE);
    // False when there are no entries, as active and count are then both 0; the image stands
    // alone.
    if (data->active < data->count)
        TextEngine_Draw((*data->layouts)[static_cast<size_t>(data->active)], rp, _font(obj), _pens(obj)[MPEN_TEXT],
                        _mleft(obj) + imageWidth + kGap, _mtop(obj), _mwidth(obj) - imageWidth - kGap, _mheight(obj),
                        _pens(obj));
    return 0;
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE:
        delete data_of(obj)->layouts;
        data_of(obj)->layouts = nullptr;
        break;
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_Setup:
        if (!DoSuperMethodA(cl, obj, msg))
            return FALSE;
        // Follows the superclass's set-up because measuring needs the font. Parsing anew also
        // replaces sizes from an earlier set-up with another font.
        parse_entries(obj, data_of(obj));
        return TRUE;
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    }
    return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

extern "C" {

MUI_CustomClass *CycleClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Area.mui"), sizeof(CycleData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
