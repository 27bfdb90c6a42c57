// Floattext.mui: wrapped read-only text.

#include "platform/mui/FloattextClass.h"

#include <algorithm>
#include <new>

#include "platform/graphics/Text.h"
#include "platform/mui/MUIClipping.h"

namespace {

struct FloattextData {
    std::string *text;
};

IClass *g_class;

FloattextData *data_of(Object *obj) { return static_cast<FloattextData *>(INST_DATA(g_class, obj)); }

// Adds up the font's spacing table. Characters outside tf_LoChar to tf_HiChar add nothing, and
// without a font the answer is 0.
LONG width_of(TextFont *font, const std::string &text)
{
    if (!font || !font->tf_CharSpace)
        return 0;
    LONG width = 0;
    for (unsigned char c : text)
        if (c >= font->tf_LoChar && c <= font->tf_HiChar)
            width += font->tf_CharSpace[c - font->tf_LoChar];
    return width;
}

IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    TextFont *font = _font(obj);
    LONG charWidth = font ? font->tf_XSize : 8, line = font ? font->tf_YSize : 8;
    MUI_MinMax *mm = msg->MinMaxInfo;
    // The superclass has put in its own needs, so the text's share is added. With an 8 by 8 font
    // that is at least 32 by 8 pixels and 320 by 40 by default.
    mm->MinWidth += 4 * charWidth;
    mm->DefWidth += 40 * charWidth;
    mm->MaxWidth += MUI_MAXMAX;
    mm->MinHeight += line;
    mm->DefHeight += 5 * line;
    mm->MaxHeight += MUI_MAXMAX;
    return TRUE;
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    RastPort *rp = _rp(obj);
    TextFont *font = _font(obj);
    if (!(msg->flags & MADF_DRAWOBJECT) || !rp || !font)
        return 0;
    // Cuts words wider than the box and a last line that fits only in part. It must be removed
    // again below.
    APTR clip = MUI_AddClipping(muiRenderInfo(obj), _mleft(obj), _mtop(obj), _mwidth(obj), _mheight(obj));
    SetFont(rp, font);
    SetDrMd(rp, JAM1);
    SetAPen(rp, _pens(obj)[MPEN_TEXT]);
    LONG y = _mtop(obj);
    for (const std::string &line : MUI_WrapText(*data_of(obj)->text, font, _mwidth(obj))) {
        if (y > _mbottom(obj))
            break;
        // Text draws from the baseline, while y is the top of the line.
        Move(rp, _mleft(obj), y + font->tf_Baseline);
        Text(rp, line.c_str(), static_cast<ULONG>(line.size()));
        y += font->tf_YSize;
    }
    MUI_RemoveClipping(muiRenderInfo(obj), clip);
    return 0;
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, msg));
        if (!obj)
            return 0;
        auto text = reinterpret_cast<CONST_STRPTR>(
            GetTagData(MUIA_Floattext_Text, 0, reinterpret_cast<opSet *>(msg)->ops_AttrList));
        // With std::nothrow, short memory makes OM_NEW answer 0 instead of throwing through the
        // dispatcher. The dispose that follows then deletes a null pointer, which does nothing.
        data_of(obj)->text = new (std::nothrow) std::string(text ? text : "");
        if (!data_of(obj)->text) {
            CoerceMethod(cl, obj, OM_DISPOSE);
            return 0;
        }
        return reinterpret_cast<IPTR>(obj);
    }
    case OM_DISPOSE:
        delete data_of(obj)->text;
        data_of(obj)->text = nullptr;
        break;
    case OM_SET:
        if (const TagItem *tag = FindTagItem(MUIA_Floattext_Text, reinterpret_cast<opSet *>(msg)->ops_AttrList)) {
            auto text = reinterpret_cast<CONST_STRPTR>(tag->ti_Data);
            // A null text counts as an empty one, as in OM_NEW.
            data_of(obj)->text->assign(text ? text : "");
            MUI_Redraw(obj, MADF_DRAWOBJECT);
        }
        break;
    case OM_GET:
        // The pointer leads into our own string and holds until the text is set again or the
        // object goes.
        if (reinterpret_cast<opGet *>(msg)->opg_AttrID == MUIA_Floattext_Text) {
            *reinterpret_cast<opGet *>(msg)->opg_Storage = reinterpret_cast<IPTR>(data_of(obj)->text->c_str());
            return TRUE;
        }
        break;
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MUIM_Draw: return on_Draw(cl, obj, reinterpret_cast<MUIP_Draw *>(msg));
    }
    return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

std::vector<std::string> MUI_WrapText(const std::string &text, TextFont *font, LONG width)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // The <= lets an empty rest through, so an empty text gives one empty line and "ab\n" gives
    // "ab" and an empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Control characters (escape codes of outside text among them) are
        // not drawn; a tab is a space.
        std::string visible;
        // Where char is signed, bytes from 128 up are negative; the cast keeps them from being
        // dropped as control characters.
        for (char c : paragraph)
            if (c == '\t')
                visible.push_back(' ');
            else if (static_cast<unsigned char>(c) >= 32)
                visible.push_back(c);
        paragraph.swap(visible);
        std::string line;
        size_t at = 0;
        // Greedy: words join the line while they fit.
        while (at < paragraph.size()) {
            size_t space = paragraph.find(' ', at);
            std::string word = paragraph.substr(at, space == std::string::npos ? std::string::npos : space - at);
            at = space == std::string::npos ? paragraph.size() : space + 1;
            // Leading and doubled spaces make empty words, so they vanish from the wrapped line.
            if (word.empty())
                continue;
            std::string joined = line.empty() ? word : line + " " + word;
            // With 8 pixels a character and width 40, "ab cd ef" gives "ab cd" (40, still fits)
            // and "ef" (the joined 64 would not). The first word of a line is not measured, so a
            // long one cannot cause an empty line before it.
            if (!line.empty() && width_of(font, joined) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = joined;
            }
        }
        // Also runs for a paragraph without words, which keeps blank lines in the output.
        lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

extern "C" {

MUI_CustomClass *FloattextClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Area.mui"), sizeof(FloattextData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
