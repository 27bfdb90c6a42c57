// Image.mui: standard images in an area.

#include "platform/mui/ImageClass.h"

#include "platform/mui/StandardImage.h"

namespace {

// Draws a standard image as an Area subclass. OM_NEW starts with no image and then reads the tags,
// and OM_SET reads them through the same apply_tags, so both leave their result in ImageData.
// on_AskMinMax turns the image's natural size and the font height into size limits, and on_Draw
// later paints the image into the inner box the layout settled on. ImageClass_Create must have set
// g_class before data_of can find an object's data.
struct ImageData {
    LONG image;  // standard image number, -1 for none
    BOOL matchWidth;
    BOOL matchHeight;
    BOOL freeHoriz;
    BOOL freeVert;
};

IClass *g_class;

ImageData *data_of(Object *obj) { return static_cast<ImageData *>(INST_DATA(g_class, obj)); }

// Tags are applied in list order, so MUIA_Image_FontMatch TRUE followed by
// MUIA_Image_FontMatchHeight FALSE leaves just the width matched. Flags without a tag keep their
// value.
void apply_tags(ImageData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    while (TagItem *tag = NextTagItem(&state)) {
        bool on = tag->ti_Data != 0;
        switch (tag->ti_Tag) {
        case MUIA_Image_Spec: data->image = MUI_StandardImageOf(tag->ti_Data); break;
        case MUIA_Image_FontMatch: data->matchWidth = data->matchHeight = on; break;
        case MUIA_Image_FontMatchWidth: data->matchWidth = on; break;
        case MUIA_Image_FontMatchHeight: data->matchHeight = on; break;
        case MUIA_Image_FreeHoriz: data->freeHoriz = on; break;
        case MUIA_Image_FreeVert: data->freeVert = on; break;
        }
    }
}

IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    ImageData *data = data_of(obj);
    LONG width = 0, height = 0;
    MUI_StandardImageSize(data->image, &width, &height);
    LONG fontHeight = _font(obj) ? _font(obj)->tf_YSize : 0;
    if (fontHeight && data->matchHeight) {
        // The width has to be scaled before height is overwritten: a 12 by 8 image with a 16 pixel
        // font becomes 12 * 16 / 8 = 24 wide and 16 high.
        if (!data->matchWidth)
            width = width * fontHeight / height;  // keep the shape
        height = fontHeight;
    }
    if (fontHeight && data->matchWidth)
        width = fontHeight;
    MUI_MinMax *mm = msg->MinMaxInfo;
    // Added, not assigned, to keep what the superclass left in MinMaxInfo.
    mm->MinWidth += width;
    mm->DefWidth += width;
    mm->MaxWidth += data->freeHoriz ? MUI_MAXMAX : width;
    mm->MinHeight += height;
    mm->DefHeight += height;
    mm->MaxHeight += data->freeVert ? MUI_MAXMAX : height;
    return TRUE;
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    if (!(msg->flags & MADF_DRAWOBJECT))
        return 0;
    MUI_DrawStandardImage(_rp(obj), _pens(obj), data_of(obj)->image, _mleft(obj), _mtop(obj), _mwidth(obj),
                          _mheight(obj), (_flags(obj) & MADF_SELECTED) ? TRUE : FALSE);
    return 0;
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, msg));
        if (obj) {
            // Set before the tags are read, since 0 would count as an image number rather than as
            // none.
            data_of(obj)->image = -1;
            apply_tags(data_of(obj), reinterpret_cast<opSet *>(msg)->ops_AttrList);
        }
        return reinterpret_cast<IPTR>(obj);
    case OM_SET:
        apply_tags(data_of(obj), reinterpret_cast<opSet *>(msg)->ops_AttrList);
        if (FindTagItem(MUIA_Image_Spec, reinterpret_cast<opSet *>(msg)->ops_AttrList))
            MUI_Redraw(obj, MADF_DRAWOBJECT);
        break;
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    }
    return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

extern "C" {

MUI_CustomClass *ImageClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Area.mui"), sizeof(ImageData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
