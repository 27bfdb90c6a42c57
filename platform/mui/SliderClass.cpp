// Slider.mui: a value on a track.

#include "platform/mui/SliderClass.h"

#include <algorithm>
#include <string>

#include "platform/display/RawKey.h"
#include "platform/mui/MUIFrame.h"
#include "platform/graphics/Text.h"
#include "platform/mui/WindowClass.h"

namespace {

// Keeps a number between two bounds, draws it as a knob on a track and changes it from mouse
// events. New and changed attributes go through apply_tags, which stores and clamps them. Mouse
// input takes the same road: on_HandleEvent calls set_value, which sends an OM_SET back to the
// object, so on_Set stores, redraws and notifies as for a change made by the program. Drawing and
// hit testing share knob_start and knob_length, so the knob is grabbed where it is painted. The
// event handler lives from set-up to clean-up.
struct SliderData {
    LONG min;
    LONG max;
    LONG value;
    BOOL horiz;
    BOOL dragging;
    // The window is handed this node's address, so it stays in the instance data until clean-up
    // takes the handler off.
    MUI_EventHandlerNode handler;
    BOOL handlerAdded;
};

// Set by SliderClass_Create and used by data_of to find the instance data, so the class must be
// made before the first object.
IClass *g_class;

SliderData *data_of(Object *obj) { return static_cast<SliderData *>(INST_DATA(g_class, obj)); }

LONG font_height(Object *obj) { return _font(obj) ? _font(obj)->tf_YSize : 8; }

// The knob is wide enough for the largest value's digits.
LONG knob_length(Object *obj, const SliderData *data)
{
    if (!_font(obj))
        return 12;
    // A private RastPort does the measuring, so the length is also known during size requests,
    // before there is anything to draw on.
    RastPort measure{};
    InitRastPort(&measure);
    SetFont(&measure, _font(obj));
    std::string a = std::to_string(data->min), b = std::to_string(data->max);
    // The minimum can be the longer one because of its sign: for -100 to 50, "-100" is measured.
    // On a tie the maximum is taken.
    const std::string &longer = a.size() > b.size() ? a : b;
    return TextLength(&measure, longer.c_str(), static_cast<ULONG>(longer.size())) + 6;
}

LONG track(Object *obj, const SliderData *data) { return data->horiz ? _mwidth(obj) : _mheight(obj); }

LONG knob_start(Object *obj, const SliderData *data)
{
    // Pixels the knob can travel: the track less the knob, or 0 when the knob does not fit. With a
    // track of 120, a knob of 20 and a range of 0 to 100, value 25 starts at 100 * 25 / 100 = 25.
    LONG room = std::max<LONG>(0, track(obj, data) - knob_length(obj, data));
    // At least 1, so that equal bounds do not divide by zero. The product below is formed in 64
    // bits because room times a large value can exceed a LONG.
    LONG span = std::max<LONG>(1, data->max - data->min);
    return static_cast<LONG>(static_cast<long long>(room) * (data->value - data->min) / span);
}

// Sets the value (kept in range) under both names, with notification.
void set_value(Object *obj, SliderData *data, LONG value)
{
    // Clamping comes before the comparison, so a step beyond either end counts as no change and
    // sends nothing.
    value = std::clamp(value, data->min, data->max);
    if (value != data->value)
        SetAttrs(obj, MUIA_Numeric_Value, value, TAG_DONE);
}

// Stores the tags as they come and puts them in range after the last one, so their order in the
// list does not matter: value 150 followed by maximum 200 is kept as 150 even if the old maximum
// was 100. During creation no redraw is asked for.
void apply_tags(Object *obj, SliderData *data, const TagItem *tags, bool creating)
{
    bool redraw = false;
    const TagItem *state = tags;
    while (TagItem *tag = NextTagItem(&state)) {
        LONG value = static_cast<LONG>(tag->ti_Data);
        switch (tag->ti_Tag) {
        case MUIA_Numeric_Min:
        case MUIA_Slider_Min: data->min = value; redraw = true; break;
        case MUIA_Numeric_Max:
        case MUIA_Slider_Max: data->max = value; redraw = true; break;
        case MUIA_Numeric_Value:
        case MUIA_Slider_Level: data->value = value; redraw = true; break;
        case MUIA_Slider_Horiz: data->horiz = value ? TRUE : FALSE; break;
        }
    }
    // The minimum wins over a smaller maximum: bounds 50 and 20 become 50 and 50. This must come
    // before the clamp, which needs ordered bounds.
    data->max = std::max(data->max, data->min);
    data->value = std::clamp(data->value, data->min, data->max);
    if (redraw && !creating)
        MUI_Redraw(obj, MADF_DRAWOBJECT);
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // The slider frame is put in front of the caller's tags, which TAG_MORE chains on without
    // copying them.
    TagItem defaults[] = {{MUIA_Frame, MUIV_Frame_Slider}, {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)}};
    opSet copy{OM_NEW, defaults, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy)));
    if (!obj)
        return 0;
    SliderData *data = data_of(obj);
    // Defaults go in before apply_tags so that creation tags can replace them. The minimum and the
    // value are not set here and rely on instance data starting out zeroed.
    data->max = 100;
    data->horiz = TRUE;
    apply_tags(obj, data, msg->ops_AttrList, true);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    SliderData *data = data_of(obj);
    // Runs before the superclass call because the notification below must carry the clamped value.
    apply_tags(obj, data, msg->ops_AttrList, false);
    // Both names notify, with the value as it was kept.
    bool hasValue = FindTagItem(MUIA_Numeric_Value, msg->ops_AttrList) || FindTagItem(MUIA_Slider_Level, msg->ops_AttrList);
    if (!hasValue)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    // Whichever name the caller used, the superclass sees both with the stored value: setting 150
    // with a maximum of 100 passes on 100 twice. The caller's MUIA_NoNotify is carried over so
    // that a silent change stays silent.
    TagItem tags[] = {{MUIA_Numeric_Value, static_cast<IPTR>(data->value)},
                      {MUIA_Slider_Level, static_cast<IPTR>(data->value)},
                      {MUIA_NoNotify, GetTagData(MUIA_NoNotify, FALSE, msg->ops_AttrList)},
                      {TAG_DONE, 0}};
    opSet copy{OM_SET, tags, msg->ops_GInfo};
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    SliderData *data = data_of(obj);
    IPTR *store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    case MUIA_Numeric_Min:
    case MUIA_Slider_Min: *store = static_cast<IPTR>(data->min); return TRUE;
    case MUIA_Numeric_Max:
    case MUIA_Slider_Max: *store = static_cast<IPTR>(data->max); return TRUE;
    case MUIA_Numeric_Value:
    case MUIA_Slider_Level: *store = static_cast<IPTR>(data->value); return TRUE;
    case MUIA_Slider_Horiz: *store = data->horiz; return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    SliderData *data = data_of(obj);
    MUI_MinMax *mm = msg->MinMaxInfo;
    // The superclass has filled in its own sizes, so these are added on top. Along the track a
    // knob of 26 asks for at least 52 and by default 156, with room to grow; across it, minimum,
    // default and maximum rise by the same amount.
    LONG knob = knob_length(obj, data), across = font_height(obj) + 2;
    (data->horiz ? mm->MinWidth : mm->MinHeight) += 2 * knob;
    (data->horiz ? mm->DefWidth : mm->DefHeight) += 6 * knob;
    (data->horiz ? mm->MaxWidth : mm->MaxHeight) += MUI_MAXMAX;
    (data->horiz ? mm->MinHeight : mm->MinWidth) += across;
    (data->horiz ? mm->DefHeight : mm->DefWidth) += across;
    (data->horiz ? mm->MaxHeight : mm->MaxWidth) += across;
    return TRUE;
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    SliderData *data = data_of(obj);
    RastPort *rp = _rp(obj);
    if (!rp)
        return 0;
    const LONG *pens = _pens(obj);
    SetDrMd(rp, JAM1);
    SetAPen(rp, pens[MPEN_HALFSHADOW]);
    // The whole track is repainted first, which wipes the knob from its former place.
    RectFill(rp, _mleft(obj), _mtop(obj), _mright(obj), _mbottom(obj));
    LONG start = knob_start(obj, data), length = knob_length(obj, data);
    LONG l = data->horiz ? _mleft(obj) + start : _mleft(obj);
    LONG t = data->horiz ? _mtop(obj) : _mtop(obj) + start;
    // Corners are inclusive, hence the - 1: a knob of 20 starting at 10 ends at 29.
    LONG r = data->horiz ? l + length - 1 : _mright(obj);
    LONG b = data->horiz ? _mbottom(obj) : t + length - 1;
    MUI_DrawKnob(rp, pens, l, t, r, b);
    if (_font(obj)) {
        std::string text = std::to_string(data->value);
        SetFont(rp, _font(obj));
        LONG width = TextLength(rp, text.c_str(), static_cast<ULONG>(text.size()));
        SetAPen(rp, pens[MPEN_TEXT]);
        // Centres the value on the knob. Move sets the baseline and not the top of the text, so
        // tf_Baseline is added to the vertical position.
        Move(rp, l + (r - l + 1 - width) / 2, t + (b - t + 1 - _font(obj)->tf_YSize) / 2 + _font(obj)->tf_Baseline);
        Text(rp, text.c_str(), static_cast<ULONG>(text.size()));
    }
    return 0;
}

IPTR on_HandleEvent(Object *obj, MUIP_HandleEvent *msg)
{
    SliderData *data = data_of(obj);
    IntuiMessage *imsg = msg->imsg;
    if (!imsg || !(_flags(obj) & MADF_SHOWN) || (_flags(obj) & MADF_DISABLED))
        return 0;
    // Measured from the inner box, like knob_start, so the two can be compared directly.
    LONG along = data->horiz ? imsg->MouseX - _mleft(obj) : imsg->MouseY - _mtop(obj);
    LONG start = knob_start(obj, data), length = knob_length(obj, data);
    if (imsg->Class == IDCMP_MOUSEBUTTONS && imsg->Code == SELECTDOWN) {
        // The test takes the outer box, so a press on the frame counts too; along may then be
        // negative and steps the value down.
        bool inside = imsg->MouseX >= _left(obj) && imsg->MouseX <= _right(obj) && imsg->MouseY >= _top(obj) &&
                      imsg->MouseY <= _bottom(obj);
        if (!inside)
            return 0;
        // A press on the knob just starts the drag and leaves the value alone until the mouse
        // moves.
        if (along >= start && along < start + length)
            data->dragging = TRUE;
        else
            set_value(obj, data, data->value + (along < start ? -1 : 1));
        return MUI_EventHandlerRC_Eat;
    }
    // No position test here: a drag ends wherever the button is released.
    if (imsg->Class == IDCMP_MOUSEBUTTONS && imsg->Code == SELECTUP && data->dragging) {
        data->dragging = FALSE;
        return MUI_EventHandlerRC_Eat;
    }
    if (imsg->Class == IDCMP_MOUSEMOVE && data->dragging) {
        // Reverses knob_start, with the knob's middle under the pointer; room is at least 1
        // because it divides. Adding room / 2 rounds to the nearest value: with a room of 100 and
        // a range of 0 to 10, position 54 gives 5 and position 56 gives 6.
        LONG room = std::max<LONG>(1, track(obj, data) - length);
        LONG position = std::clamp<LONG>(along - length / 2, 0, room);
        set_value(obj, data,
                  data->min + static_cast<LONG>((static_cast<long long>(position) * (data->max - data->min) + room / 2) / room));
        return MUI_EventHandlerRC_Eat;
    }
    return 0;
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    SliderData *data = nullptr;
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_Setup:
        if (!DoSuperMethodA(cl, obj, msg))
            return FALSE;
        data = data_of(obj);
        if (Object *window = _win(obj)) {
            data->handler = MUI_EventHandlerNode{};
            data->handler.ehn_Object = obj;
            data->handler.ehn_Class = cl;
            data->handler.ehn_Events = IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE;
            // The result is remembered so that clean-up removes the handler only if it was really
            // added.
            data->handlerAdded = DoMethod(window, MUIM_Window_AddEventHandler, &data->handler) ? TRUE : FALSE;
        }
        return TRUE;
    case MUIM_Cleanup:
        data = data_of(obj);
        // Done before the superclass cleans up, while the window is still at hand. Clearing
        // dragging as well keeps a drag from carrying on after the next set-up.
        if (data->handlerAdded && _win(obj))
            DoMethod(_win(obj), MUIM_Window_RemEventHandler, &data->handler);
        data->handlerAdded = data->dragging = FALSE;
        break;
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    case MUIM_HandleEvent: return on_HandleEvent(obj, reinterpret_cast<MUIP_HandleEvent *>(msg));
    }
    return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

extern "C" {

MUI_CustomClass *SliderClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Area.mui"), sizeof(SliderData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
