// Pendisplay.mui: a pen specification shown as its colour.

#include "platform/mui/PendisplayClass.h"

#include <cstdio>
#include <vector>

#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MUIPen.h"

namespace {

// Holds a pen specification as text and fills the field with the colour it names. The text exists
// from creation on, but a pen is held only from the first MUIM_Show until MUIM_Cleanup, with -1
// standing for no pen. Setting a text or an RGB triple ends in the same stored text; if a pen is
// held it is exchanged at once, otherwise the next show obtains it. Reading the colour back
// computes it from the text, not from the pen.
struct PendisplayData {
    char spec[MUI_PENSPEC_SIZE];
    ULONG rgb[3];
    LONG pen;
};

IClass *g_class;

PendisplayData *data_of(Object *obj) { return static_cast<PendisplayData *>(INST_DATA(g_class, obj)); }

void take_pen(Object *obj, PendisplayData *data)
{
    MUI_RenderInfo *mri = muiRenderInfo(obj);
    if (!mri)
        return;
    // The new pen is obtained before the old one is released, so a pen that serves both specs is
    // not given up in between. On the first show the old pen is -1.
    LONG old = data->pen;
    data->pen = MUI_ObtainPen(mri, data->spec, 0);
    MUI_ReleasePen(mri, old);
}

// The spec the tags ask for, or NULL.
bool spec_from_tags(const TagItem *tags, char *out)
{
    // A tag with a zero value is ignored, and the last usable tag wins. When none is found, out is
    // left untouched, so callers must not read it.
    bool found = false;
    const TagItem *state = tags;
    while (TagItem *tag = NextTagItem(&state)) {
        if (tag->ti_Tag == MUIA_Pendisplay_Spec && tag->ti_Data) {
            std::snprintf(out, MUI_PENSPEC_SIZE, "%s", reinterpret_cast<CONST_STRPTR>(tag->ti_Data));
            found = true;
        } else if (tag->ti_Tag == MUIA_Pendisplay_RGBcolor && tag->ti_Data) {
            auto rgb = reinterpret_cast<const ULONG *>(tag->ti_Data);
            // The top byte of each 32-bit component is kept and packed as 0xRRGGBB: 0xFF000000,
            // 0x80000000 and 0 give 0xFF8000.
            MUI_PenSpecFromColor((rgb[0] >> 24) << 16 | (rgb[1] >> 24) << 8 | rgb[2] >> 24, out);
            found = true;
        }
    }
    return found;
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    PendisplayData *data = data_of(obj);
    // Built in a local buffer first because a caller may hand back the pointer that OM_GET
    // answered, which is data->spec itself, and snprintf must not copy a buffer onto itself.
    char spec[MUI_PENSPEC_SIZE];
    if (!spec_from_tags(msg->ops_AttrList, spec))
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    std::snprintf(data->spec, sizeof data->spec, "%s", spec);
    if (data->pen >= 0) {
        take_pen(obj, data);
        MUI_Redraw(obj, MADF_DRAWOBJECT);
    }
    // Both forms notify as the spec the object now holds.
    std::vector<TagItem> tags{{MUIA_Pendisplay_Spec, reinterpret_cast<IPTR>(data->spec)}};
    const TagItem *state = msg->ops_AttrList;
    // Both colour tags are left out since the spec already leads the list, so setting an RGB
    // triple notifies on MUIA_Pendisplay_Spec and not on MUIA_Pendisplay_RGBcolor.
    while (TagItem *tag = NextTagItem(&state))
        if (tag->ti_Tag != MUIA_Pendisplay_Spec && tag->ti_Tag != MUIA_Pendisplay_RGBcolor)
            tags.push_back(*tag);
    tags.push_back({TAG_DONE, 0});
    opSet copy{OM_SET, tags.data(), msg->ops_GInfo};
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy));
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, msg));
        if (!obj)
            return 0;
        PendisplayData *data = data_of(obj);
        // Zero is a valid pen number, so the empty state has to be set explicitly.
        data->pen = -1;
        if (!spec_from_tags(reinterpret_cast<opSet *>(msg)->ops_AttrList, data->spec))
            std::snprintf(data->spec, sizeof data->spec, "m%u", static_cast<unsigned>(MPEN_TEXT));
        return reinterpret_cast<IPTR>(obj);
    }
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: {
        auto get = reinterpret_cast<opGet *>(msg);
        PendisplayData *data = data_of(obj);
        switch (get->opg_AttrID) {
        case MUIA_Pendisplay_Spec: *get->opg_Storage = reinterpret_cast<IPTR>(data->spec); return TRUE;
        case MUIA_Pendisplay_Pen: *get->opg_Storage = static_cast<IPTR>(data->pen); return TRUE;
        case MUIA_Pendisplay_RGBcolor: {
            ULONG rgb = 0;
            (void)MUI_PenSpecColor(data->spec, &rgb);
            // Multiplying repeats the byte through all 32 bits, 0x80 becoming 0x80808080, so the
            // triple can be set again without loss. The array belongs to the object and the next
            // get overwrites it.
            data->rgb[0] = ((rgb >> 16) & 0xFF) * 0x01010101u;
            data->rgb[1] = ((rgb >> 8) & 0xFF) * 0x01010101u;
            data->rgb[2] = (rgb & 0xFF) * 0x01010101u;
            *get->opg_Storage = reinterpret_cast<IPTR>(data->rgb);
            return TRUE;
        }
        }
        break;
    }
    case MUIM_Show:
        // The window gives its render info the screen only once it is open,
        // after set-up; the pen is taken when first shown.
        if (!DoSuperMethodA(cl, obj, msg))
            return FALSE;
        // A pen kept from an earlier show is used again, as hiding does not release it.
        if (data_of(obj)->pen < 0)
            take_pen(obj, data_of(obj));
        return TRUE;
    case MUIM_Cleanup: {
        PendisplayData *data = data_of(obj);
        // Released before the superclass cleans up, while the render info the pen came from is
        // still at hand.
        MUI_ReleasePen(muiRenderInfo(obj), data->pen);
        data->pen = -1;
        break;
    }
    case MUIM_AskMinMax: {
        DoSuperMethodA(cl, obj, msg);
        MUI_MinMax *mm = reinterpret_cast<MUIP_AskMinMax *>(msg)->MinMaxInfo;
        mm->MinWidth += 8;
        mm->DefWidth += 24;
        mm->MaxWidth += MUI_MAXMAX;
        mm->MinHeight += 8;
        mm->DefHeight += 12;
        mm->MaxHeight += MUI_MAXMAX;
        return TRUE;
    }
    case MUIM_Draw: {
        DoSuperMethodA(cl, obj, msg);
        PendisplayData *data = data_of(obj);
        // RectFill includes both corners, so an empty field would have its right edge left of its
        // left edge; the size checks keep such a rectangle out.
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

MUI_CustomClass *PendisplayClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Area.mui"), sizeof(PendisplayData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
