// Numeric.mui: a number in a range, shown as formatted text.

#include "platform/mui/NumericClass.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/graphics/Text.h"
#include "platform/mui/MUIFormat.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Keeps one number between two bounds and draws its formatted text centred in the field. Creation
// and OM_SET read their tags through one routine that restores the range. The increase, decrease
// and default methods go through SetAttrs, so they take that same path and notify from there.
// Layout, drawing and MUIM_Numeric_Stringify make their texts in one buffer inside the object, so
// a text lasts only until the next one is made. data_of finds the instance through g_class, which
// the create function must fill before an object exists.
struct NumericData {
    LONG min;
    LONG max;
    LONG value;
    LONG def;
    // Held by pointer because no constructor runs for instance memory: OM_NEW allocates the string
    // and OM_DISPOSE deletes it.
    std::string *format;
    char text[64];
};

IClass *g_class;

NumericData *data_of(Object *obj) { return static_cast<NumericData *>(INST_DATA(g_class, obj)); }

CONST_STRPTR stringify(NumericData *data, LONG value)
{
    IPTR args[] = {static_cast<IPTR>(value), 0};
    MUI_FormatText(data->text, sizeof data->text, data->format->c_str(), args);
    return data->text;
}

// Tags are stored unchecked and put in range only after the last one, so their order in the list
// does not matter: in a range of 0 to 100, a value of 150 followed by a maximum of 200 stays 150.
void apply_tags(NumericData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    while (TagItem *tag = NextTagItem(&state)) {
        LONG value = static_cast<LONG>(tag->ti_Data);
        switch (tag->ti_Tag) {
        case MUIA_Numeric_Min: data->min = value; break;
        case MUIA_Numeric_Max: data->max = value; break;
        case MUIA_Numeric_Value: data->value = value; break;
        case MUIA_Numeric_Default: data->def = value; break;
        case MUIA_Numeric_Format:
            *data->format = tag->ti_Data ? reinterpret_cast<CONST_STRPTR>(tag->ti_Data) : "%ld";
            break;
        }
    }
    // A maximum below the minimum is raised to it, so 50 and 20 become 50 and 50. This must
    // precede the clamps, since std::clamp is undefined when its lower bound exceeds the upper.
    data->max = std::max(data->max, data->min);
    data->value = std::clamp(data->value, data->min, data->max);
    data->def = std::clamp(data->def, data->min, data->max);
}

// The sum arrives as long long so that a step past the end of LONG cannot wrap: 2147483647 plus 1
// is clamped to the maximum. At a bound nothing changes and nothing is sent. data->value is left
// for OM_SET to store, as that compares old and new to decide on the redraw.
IPTR set_value(Object *obj, NumericData *data, long long value)
{
    LONG kept = static_cast<LONG>(std::clamp<long long>(value, data->min, data->max));
    if (kept != data->value)
        SetAttrs(obj, MUIA_Numeric_Value, kept, TAG_DONE);
    return TRUE;
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    NumericData *data = data_of(obj);
    LONG old = data->value;
    std::string oldFormat = *data->format;
    apply_tags(data, msg->ops_AttrList);
    if (old != data->value || oldFormat != *data->format)
        MUI_Redraw(obj, MADF_DRAWOBJECT);
    if (!FindTagItem(MUIA_Numeric_Value, msg->ops_AttrList))
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    // Notify with the value as it was kept.
    std::vector<TagItem> tags{{MUIA_Numeric_Value, static_cast<IPTR>(data->value)}};
    // The caller's own value tags are dropped because the kept value already leads the new list:
    // setting 150 in a range of 0 to 100 notifies with 100. Other tags keep their order.
    const TagItem *state = msg->ops_AttrList;
    while (TagItem *tag = NextTagItem(&state))
        if (tag->ti_Tag != MUIA_Numeric_Value)
            tags.push_back(*tag);
    tags.push_back({TAG_DONE, 0});
    opSet copy{OM_SET, tags.data(), msg->ops_GInfo};
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    NumericData *data = data_of(obj);
    IPTR *store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    case MUIA_Numeric_Min: *store = static_cast<IPTR>(data->min); return TRUE;
    case MUIA_Numeric_Max: *store = static_cast<IPTR>(data->max); return TRUE;
    case MUIA_Numeric_Value: *store = static_cast<IPTR>(data->value); return TRUE;
    case MUIA_Numeric_Default: *store = static_cast<IPTR>(data->def); return TRUE;
    // Points into the object's string, so setting another format can invalidate it.
    case MUIA_Numeric_Format: *store = reinterpret_cast<IPTR>(data->format->c_str()); return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

LONG text_width(Object *obj, CONST_STRPTR text)
{
    if (!_font(obj))
        return 0;
    RastPort measure{};
    InitRastPort(&measure);
    SetFont(&measure, _font(obj));
    return TextLength(&measure, text, static_cast<ULONG>(std::char_traits<char>::length(text)));
}

IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    NumericData *data = data_of(obj);
    // Each text is reduced to its width before the other is made, which matters because both use
    // the same buffer.
    LONG width = std::max(text_width(obj, stringify(data, data->min)), text_width(obj, stringify(data, data->max)));
    LONG height = _font(obj) ? _font(obj)->tf_YSize : 8;
    MUI_MinMax *mm = msg->MinMaxInfo;
    mm->MinWidth += width;
    mm->DefWidth += width;
    // The width may grow freely while the height stays that of one text line.
    mm->MaxWidth += MUI_MAXMAX;
    mm->MinHeight += height;
    mm->DefHeight += height;
    mm->MaxHeight += height;
    return TRUE;
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    NumericData *data = data_of(obj);
    RastPort *rp = _rp(obj);
    if (!rp || !_font(obj))
        return 0;
    CONST_STRPTR text = stringify(data, data->value);
    ULONG length = static_cast<ULONG>(std::char_traits<char>::length(text));
    SetFont(rp, _font(obj));
    SetAPen(rp, _pens(obj)[MPEN_TEXT]);
    // JAM1 draws only the letters, leaving the background the superclass has just drawn.
    SetDrMd(rp, JAM1);
    LONG width = TextLength(rp, text, length);
    // Half the spare room goes on each side: a text 30 wide in a field of 100 starts 35 in. Text
    // draws from the baseline, hence tf_Baseline on top of the centred upper edge.
    Move(rp, _mleft(obj) + (_mwidth(obj) - width) / 2,
         _mtop(obj) + (_mheight(obj) - _font(obj)->tf_YSize) / 2 + _font(obj)->tf_Baseline);
    Text(rp, text, length);
    return 0;
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    auto words = reinterpret_cast<IPTR *>(msg);
    switch (msg->MethodID) {
    case OM_NEW: {
        obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, msg));
        if (!obj)
            return 0;
        NumericData *data = data_of(obj);
        // Only the defaults that are not zero are set; the other numbers rely on the instance
        // memory starting as zeros. The format must exist before apply_tags runs, which may assign
        // to it.
        data->max = 100;
        data->format = new std::string("%ld");
        apply_tags(data, reinterpret_cast<opSet *>(msg)->ops_AttrList);
        return reinterpret_cast<IPTR>(obj);
    }
    case OM_DISPOSE: delete data_of(obj)->format; break;
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    case MUIM_Numeric_Increase:
        // The amount is the word after the method id, read as signed, so increasing by -5 lowers
        // the value.
        return set_value(obj, data_of(obj), static_cast<long long>(data_of(obj)->value) + static_cast<LONG>(words[1]));
    case MUIM_Numeric_Decrease:
        return set_value(obj, data_of(obj), static_cast<long long>(data_of(obj)->value) - static_cast<LONG>(words[1]));
    case MUIM_Numeric_SetDefault: return set_value(obj, data_of(obj), data_of(obj)->def);
    case MUIM_Numeric_Stringify:
        return reinterpret_cast<IPTR>(stringify(data_of(obj), static_cast<LONG>(words[1])));
    }
    return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

extern "C" {

MUI_CustomClass *NumericClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Area.mui"), sizeof(NumericData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
