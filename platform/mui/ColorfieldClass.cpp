// Colorfield.mui: a colour swatch on a pen of its own.

#include "platform/mui/ColorfieldClass.h"

#include "platform/graphics/ColorMap.h"
#include "platform/intuition/Screen.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Fills an area with one colour through a pen obtained from the screen's colour map. Setting
// attributes stores the colour at once, but a pen is swapped only while one is held; otherwise the
// first show obtains it from the stored colour. The pen then stays through hiding and showing
// until clean-up gives it back, and drawing needs it.
struct ColorfieldData {
    ULONG rgb[3];
    // -1 while no pen is held; 0 is a valid pen, so tests compare with >= 0.
    LONG pen;
};

IClass *g_class;

ColorfieldData *data_of(Object *obj) { return static_cast<ColorfieldData *>(INST_DATA(g_class, obj)); }

// Null while the object has no screen, so callers must check before obtaining or releasing a pen.
ColorMap *colour_map(Object *obj)
{
    Screen *screen = _screen(obj);
    return screen ? screen->ViewPort.ColorMap : nullptr;
}

// A shared pen of the colour in place of the old one.
void take_pen(Object *obj, ColorfieldData *data)
{
    ColorMap *cm = colour_map(obj);
    if (!cm)
        return;
    LONG old = data->pen;
    // The new pen is obtained before the old one is released, so a shared pen that serves both
    // colours does not lose its last user in between.
    data->pen = ObtainBestPen(cm, data->rgb[0], data->rgb[1], data->rgb[2]);
    if (old >= 0)
        ReleasePen(cm, old);
}

// Tags apply in list order, so a component after MUIA_Colorfield_RGB replaces that part of it. A
// null RGB pointer changes nothing. True means a colour tag was stored, even with an equal value.
bool apply_tags(ColorfieldData *data, const TagItem *tags)
{
    bool changed = false;
    const TagItem *state = tags;
    while (TagItem *tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MUIA_Colorfield_RGB:
            if (auto rgb = reinterpret_cast<const ULONG *>(tag->ti_Data)) {
                for (int i = 0; i < 3; ++i)
                    data->rgb[i] = rgb[i];
                changed = true;
            }
            break;
        case MUIA_Colorfield_Red: data->rgb[0] = static_cast<ULONG>(tag->ti_Data); changed = true; break;
        case MUIA_Colorfield_Green: data->rgb[1] = static_cast<ULONG>(tag->ti_Data); changed = true; break;
        case MUIA_Colorfield_Blue: data->rgb[2] = static_cast<ULONG>(tag->ti_Data); changed = true; break;
        }
    }
    return changed;
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, msg));
        if (!obj)
            return 0;
        ColorfieldData *data = data_of(obj);
        data->pen = -1;
        apply_tags(data, reinterpret_cast<opSet *>(msg)->ops_AttrList);
        return reinterpret_cast<IPTR>(obj);
    }
    case OM_SET: {
        ColorfieldData *data = data_of(obj);
        // apply_tags stands first so that the colour is kept even when no pen is held yet.
        if (apply_tags(data, reinterpret_cast<opSet *>(msg)->ops_AttrList) && data->pen >= 0) {
            take_pen(obj, data);
            MUI_Redraw(obj, MADF_DRAWOBJECT);
        }
        break;
    }
    case OM_GET: {
        auto get = reinterpret_cast<opGet *>(msg);
        ColorfieldData *data = data_of(obj);
        switch (get->opg_AttrID) {
        case MUIA_Colorfield_RGB: *get->opg_Storage = reinterpret_cast<IPTR>(data->rgb); return TRUE;
        case MUIA_Colorfield_Red: *get->opg_Storage = data->rgb[0]; return TRUE;
        case MUIA_Colorfield_Green: *get->opg_Storage = data->rgb[1]; return TRUE;
        case MUIA_Colorfield_Blue: *get->opg_Storage = data->rgb[2]; return TRUE;
        case MUIA_Colorfield_Pen: *get->opg_Storage = static_cast<IPTR>(data->pen); return TRUE;
        }
        break;
    }
    case MUIM_Show:
        // The window gives its render info the screen only once it is open,
        // after set-up; the pen is taken when first shown.
        if (!DoSuperMethodA(cl, obj, msg))
            return FALSE;
        if (data_of(obj)->pen < 0)
            take_pen(obj, data_of(obj));
        return TRUE;
    case MUIM_Cleanup: {
        ColorfieldData *data = data_of(obj);
        // Done before the superclass cleans up, as the colour map is reached through the object's
        // screen.
        if (data->pen >= 0 && colour_map(obj))
            ReleasePen(colour_map(obj), data->pen);
        data->pen = -1;
        break;
    }
    case MUIM_Draw: {
        DoSuperMethodA(cl, obj, msg);
        ColorfieldData *data = data_of(obj);
        // RectFill includes its right and bottom edges: left 10 and width 5 fill 10 to 14. An
        // empty area would put the right edge before the left, hence the size tests.
        if (RastPort *rp = _rp(obj); rp && data->pen >= 0 && _mwidth(obj) > 0 && _mheight(obj) > 0) {
            SetAPen(rp, data->pen);
            RectFill(rp, _mleft(obj), _mtop(obj), _mright(obj), _mbottom(obj));
        }
        return 0;
    }
    }
    return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

extern "C" {

MUI_CustomClass *ColorfieldClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Area.mui"), sizeof(ColorfieldData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
