// Gauge.mui: a filled bar with a text.

#include "platform/mui/GaugeClass.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/mui/TextEngine.h"

namespace {

struct GaugeData {
    LONG current;
    LONG max;
    BOOL horiz;
    std::string *infoText;
    TextLayout *layout;
};

IClass *g_class;

GaugeData *data_of(Object *obj) { return static_cast<GaugeData *>(INST_DATA(g_class, obj)); }

// Turns the info text and current value into a parsed layout. It must follow any change to either,
// since on_Draw uses the stored layout and not the text.
void rebuild(Object *obj, GaugeData *data)
{
    std::string text = MUI_GaugeText(data->infoText->c_str(), data->current);
    TextEngineOptions options;
    // The escape centres the text. The literal is in two pieces because "c" is a hex digit and
    // would otherwise be read as part of the \x1b escape.
    options.preParse = "\x1b" "c";
    TextEngine_Parse(text.c_str(), options, *data->layout);
    // Before setup there is no font to measure with; MUIM_Setup calls us again to make up for it.
    if (_flags(obj) & MADF_SETUP)
        TextEngine_Measure(*data->layout, _font(obj));
}

bool apply_tags(GaugeData *data, const TagItem *tags)
{
    bool changed = false;
    const TagItem *state = tags;
    while (TagItem *tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MUIA_Gauge_Current: data->current = static_cast<LONG>(tag->ti_Data); changed = true; break;
        // At least 1, because on_Draw divides by max.
        case MUIA_Gauge_Max: data->max = std::max<LONG>(1, static_cast<LONG>(tag->ti_Data)); changed = true; break;
        case MUIA_Gauge_Horiz: data->horiz = tag->ti_Data ? TRUE : FALSE; break;
        case MUIA_Gauge_InfoText: {
            auto text = reinterpret_cast<CONST_STRPTR>(tag->ti_Data);
            data->infoText->assign(text ? text : "");
            changed = true;
            break;
        }
        }
    }
    // Done after the loop, so the order of tags does not matter: Current 150 followed by Max 200
    // stays 150 even if the old maximum was 100. Lowering Max to 50 with a current value of 80
    // pulls it down to 50.
    data->current = std::clamp<LONG>(data->current, 0, data->max);
    return changed;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // Puts the gauge frame in front of the caller's tags; TAG_MORE goes on into the caller's list,
    // so nothing is copied. The array need only live through the superclass call.
    TagItem defaults[] = {{MUIA_Frame, MUIV_Frame_Gauge}, {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)}};
    opSet copy{OM_NEW, defaults, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy)));
    if (!obj)
        return 0;
    GaugeData *data = data_of(obj);
    data->infoText = new (std::nothrow) std::string;
    data->layout = new (std::nothrow) TextLayout;
    // If just one allocation worked, dispose frees it and deletes the other null pointer without
    // effect.
    if (!data->infoText || !data->layout) {
        CoerceMethod(cl, obj, OM_DISPOSE);
        return 0;
    }
    // Has to precede apply_tags: with the zeroed maximum its clamp would force a given current
    // value to 0.
    data->max = 100;
    apply_tags(data, msg->ops_AttrList);
    rebuild(obj, data);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    GaugeData *data = data_of(obj);
    IPTR *store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    case MUIA_Gauge_Current: *store = static_cast<IPTR>(data->current); return TRUE;
    case MUIA_Gauge_Max: *store = static_cast<IPTR>(data->max); return TRUE;
    case MUIA_Gauge_Horiz: *store = data->horiz; return TRUE;
    // This is the text as set, with its "%ld" still in it, and the pointer holds until the text is
    // set again or the object goes.
    case MUIA_Gauge_InfoText: *store = reinterpret_cast<IPTR>(data->infoText->c_str()); return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    GaugeData *data = data_of(obj);
    LONG textHeight = _font(obj) ? _font(obj)->tf_YSize : 8;
    MUI_MinMax *mm = msg->MinMaxInfo;
    // A horizontal bar is exactly one text line high and grows in width; by default it is 100
    // wide, or as wide as its text if that is more. An upright one starts at 16 high and may grow
    // both ways.
    mm->MinWidth += data->horiz ? 16 : textHeight;
    mm->DefWidth += data->horiz ? std::max<LONG>(100, data->layout->width) : textHeight;
    mm->MaxWidth += MUI_MAXMAX;
    mm->MinHeight += data->horiz ? textHeight : 16;
    mm->DefHeight += data->horiz ? textHeight : 100;
    mm->MaxHeight += data->horiz ? textHeight : MUI_MAXMAX;
    return TRUE;
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    RastPort *rp = _rp(obj);
    GaugeData *data = data_of(obj);
    if (!rp)
        return 0;
    const LONG *pens = _pens(obj);
    SetDrMd(rp, JAM1);
    SetAPen(rp, pens[MPEN_BACKGROUND]);
    RectFill(rp, _mleft(obj), _mtop(obj), _mright(obj), _mbottom(obj));
    SetAPen(rp, pens[MPEN_FILL]);
    if (data->horiz) {
        // The product is made in 64 bits, as width times current can exceed a LONG. Width 200 at
        // 30 of 100 gives 60 pixels, from _mleft to _mleft + 59, since RectFill includes both
        // ends.
        LONG filled = static_cast<LONG>(static_cast<long long>(_mwidth(obj)) * data->current / data->max);
        if (filled > 0)
            RectFill(rp, _mleft(obj), _mtop(obj), _mleft(obj) + filled - 1, _mbottom(obj));
    } else {
        // Grows from the bottom: height 100 at 25 of 100 fills the lowest 25 rows. With 0 the
        // rectangle would be inside out, hence the test.
        LONG filled = static_cast<LONG>(static_cast<long long>(_mheight(obj)) * data->current / data->max);
        if (filled > 0)
            RectFill(rp, _mleft(obj), _mbottom(obj) - filled + 1, _mright(obj), _mbottom(obj));
    }
    // Drawn last so that the text lies over the bar.
    TextEngine_Draw(*data->layout, rp, _font(obj), pens[MPEN_TEXT], _mleft(obj), _mtop(obj), _mwidth(obj),
                    _mheight(obj), pens);
    return 0;
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE:
        delete data_of(obj)->infoText;
        delete data_of(obj)->layout;
        data_of(obj)->infoText = nullptr;
        data_of(obj)->layout = nullptr;
        break;
    case OM_SET:
        // A set that changes neither value, maximum nor text needs no new layout and no redraw.
        if (apply_tags(data_of(obj), reinterpret_cast<opSet *>(msg)->ops_AttrList)) {
            rebuild(obj, data_of(obj));
            MUI_Redraw(obj, MADF_DRAWUPDATE);
        }
        break;
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_Setup:
        // The superclass goes first, so that rebuild can measure with the font.
        if (!DoSuperMethodA(cl, obj, msg))
            return FALSE;
        rebuild(obj, data_of(obj));
        return TRUE;
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    }
    return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

// Copies the text and replaces just the four known conversions: "%ld%% done" with 42 becomes "42%
// done". A "%" before anything else, or at the very end, is copied as it is.
std::string MUI_GaugeText(const char *infoText, LONG current)
{
    std::string out;
    for (const char *p = infoText ? infoText : ""; *p; ++p) {
        if (*p != '%') {
            out.push_back(*p);
            continue;
        }
        static const char *const conversions[] = {"%ld", "%lu", "%d", "%u"};
        bool done = false;
        for (const char *conversion : conversions) {
            size_t length = std::strlen(conversion);
            if (std::strncmp(p, conversion, length) == 0) {
                out += std::to_string(current);
                // One less than the length, because the loop's own ++p takes the last character.
                p += length - 1;
                done = true;
                break;
            }
        }
        // Reading p[1] stays inside the string, as p is not at the terminator.
        if (!done && p[1] == '%') {
            out.push_back('%');
            ++p;
        } else if (!done) {
            out.push_back('%');
        }
    }
    return out;
}

extern "C" {

MUI_CustomClass *GaugeClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Area.mui"), sizeof(GaugeData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
