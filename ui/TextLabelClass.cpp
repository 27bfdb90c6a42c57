// The text label: a right-aligned one-line text with reserved width.

#include "ui/TextLabelClass.h"

#include <algorithm>
#include <cstring>

#include "platform/base/TagItem.h"
#include "platform/graphics/RastPort.h"
#include "platform/graphics/Text.h"
#include "platform/graphics/TextFont.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Draws one line of text against the right edge of an area wide enough for the widest of several
// given texts. on_New and on_Set store the string pointers, on_AskMinMax measures them and
// reserves the space, and on_Draw places the text by the width measured last. Since only pointers
// are kept, the strings must stay valid as long as the label uses them.
struct TextLabelData {
    CONST_STRPTR text;                            // not copied
    CONST_STRPTR sizeTexts[TEXTLABEL_SIZETEXTS];  // not copied
    UWORD textWidth;                              // of text, in the object's font
};

MUI_CustomClass *g_class = nullptr;

TextLabelData *data_of(IClass *cl, Object *obj) { return static_cast<TextLabelData *>(INST_DATA(cl, obj)); }

// Width of a text in a font, measured on a scratch RastPort so that
// measuring works before the object is shown.
LONG width_in(TextFont *font, CONST_STRPTR text)
{
    // A missing font and a NULL or empty text all count as width 0, so unused size text slots add
    // nothing.
    if (!font || !text || !*text)
        return 0;
    RastPort rp;
    InitRastPort(&rp);
    SetFont(&rp, font);
    return TextLength(&rp, text, ULONG(std::strlen(text)));
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    // The superclass goes first because the instance data lies in the object it makes.
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (!obj)
        return 0;
    TextLabelData *data = data_of(cl, obj);
    *data = {};
    ULONG sizeTexts = 0;
    const TagItem *state = msg->ops_AttrList;
    // Size texts fill the slots in the order given and further ones are ignored. If the text
    // itself is given twice, the last one wins.
    while (TagItem *tag = NextTagItem(&state)) {
        if (tag->ti_Tag == MA_TextLabel_Text)
            data->text = reinterpret_cast<CONST_STRPTR>(tag->ti_Data);
        else if (tag->ti_Tag == MA_TextLabel_SizeText && sizeTexts < TEXTLABEL_SIZETEXTS)
            data->sizeTexts[sizeTexts++] = reinterpret_cast<CONST_STRPTR>(tag->ti_Data);
    }
    return IPTR(obj);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    if (TagItem *tag = FindTagItem(MA_TextLabel_Text, msg->ops_AttrList)) {
        TextLabelData *data = data_of(cl, obj);
        data->text = reinterpret_cast<CONST_STRPTR>(tag->ti_Data);
        // The font is known only between setup and cleanup. A text set earlier is measured by
        // on_AskMinMax before it is drawn.
        if (_flags(obj) & MADF_SETUP)
            data->textWidth = UWORD(std::clamp<LONG>(width_in(_font(obj), data->text), 0, 0xFFFF));
        // Redraws without a new layout: the reserved width stays, so texts that may come later
        // belong among the size texts.
        MUI_Redraw(obj, MADF_DRAWOBJECT);
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    if (msg->opg_AttrID == MA_TextLabel_Text) {
        *msg->opg_Storage = IPTR(data_of(cl, obj)->text);
        return TRUE;
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    // The superclass fills in its own share first; the label's sizes are added to it, not put in
    // its place.
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    TextLabelData *data = data_of(cl, obj);
    TextFont *font = _font(obj);
    const LONG own = width_in(font, data->text);
    LONG widest = own;
    for (CONST_STRPTR text : data->sizeTexts)
        widest = std::max(widest, width_in(font, text));
    const LONG fontHeight = font ? font->tf_YSize : 0;
    MUI_MinMax *mm = msg->MinMaxInfo;
    // The same amount goes to all three widths, so the label adds no stretch of its own. With a
    // text 30 wide and size texts of 42 and 25, each grows by 42 while textWidth becomes 30.
    mm->MinWidth += widest;
    mm->DefWidth += widest;
    mm->MaxWidth += widest;
    mm->MinHeight += fontHeight;
    mm->DefHeight += fontHeight;
    // Unlike the width, the height may grow far beyond the font; on_Draw centres the line in it.
    mm->MaxHeight += 10000;
    // Keeps the label's own width, not the widest, because right alignment depends on it. The
    // clamp stops a huge width from wrapping in 16 bits.
    data->textWidth = UWORD(std::clamp<LONG>(own, 0, 0xFFFF));
    return 0;
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    // Lets the superclass draw frame and background first, so the text lands on top.
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    TextLabelData *data = data_of(cl, obj);
    RastPort *rp = _rp(obj);
    TextFont *font = _font(obj);
    if (!(msg->flags & MADF_DRAWOBJECT) || !rp || !font || !data->text || !*data->text)
        return 0;
    SetFont(rp, font);
    SetAPen(rp, _pens(obj)[MPEN_TEXT]);
    // JAM1 draws only the letters and leaves the background between them.
    SetDrMd(rp, JAM1);
    // _mright is the last usable column, hence the + 1: with 99 and a width of 30 the text starts
    // at 70 and ends at 99. For top 10, height 20 and a font 8 high with baseline 6, the baseline
    // lies at 10 + 6 + 6 = 22.
    Move(rp, _mright(obj) + 1 - data->textWidth, _mtop(obj) + font->tf_Baseline + (_mheight(obj) - font->tf_YSize) / 2);
    Text(rp, data->text, ULONG(std::strlen(data->text)));
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL TextLabel_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, sizeof(TextLabelData), dispatcher);
    return g_class ? TRUE : FALSE;
}

// The pointer is cleared only when MUI really deleted the class, which it refuses while labels
// exist.
void TextLabel_DeleteClass()
{
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *TextLabel_GetClass() { return g_class; }
