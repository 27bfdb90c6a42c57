// Text.mui: a text in an area.

#include "platform/mui/TextClass.h"

#include <new>
#include <string>

#include "platform/mui/GroupClass.h"
#include "platform/mui/TextEngine.h"

namespace {

// Holds a text with its markup as strings and keeps a parsed TextLayout beside them, from which
// sizes and drawing are taken. apply_tag stores attributes, rebuild parses them into the layout,
// and update asks for a new group layout or a redraw. Measuring needs a font, so it waits for
// on_Setup; from then on rebuild measures as well. on_AskMinMax and on_Draw read the layout
// without changing the strings. A shortcut found in the text becomes the object's control
// character unless the owner has set one.
struct TextData {
    std::string *contents;
    std::string *preParse;
    TextLayout *layout;
    // These three tie the minimum width, maximum width and maximum height to the text; size_range
    // applies them.
    BOOL setMin;
    BOOL setMax;
    BOOL setVMax;
    BOOL literal;
    char hiChar;
    char marker;
    // Once TRUE it stays so: the owner's choice outlives later changes of the text.
    BOOL controlCharGiven;
    BOOL settingOwn;  // our own MUIA_ControlChar set is under way
};

IClass *g_class;

TextData *data_of(Object *obj) { return static_cast<TextData *>(INST_DATA(g_class, obj)); }

// Parses (and, when set up, measures) the text again.
void rebuild(Object *obj, TextData *data)
{
    TextEngineOptions options;
    options.literal = data->literal != FALSE;
    options.marker = data->marker;
    options.hiChar = data->hiChar;
    // An empty pre-parse string is passed on as null.
    options.preParse = data->preParse->empty() ? nullptr : data->preParse->c_str();
    TextEngine_Parse(data->contents->c_str(), options, *data->layout);
    if (!data->controlCharGiven && data->layout->shortcut) {
        // Through UBYTE, so that a character above 127 does not become a negative number when
        // widened.
        TagItem tags[] = {{MUIA_ControlChar, static_cast<IPTR>(static_cast<UBYTE>(data->layout->shortcut))},
                          {MUIA_NoNotify, TRUE},
                          {TAG_DONE, 0}};
        // SetAttrsA enters on_Set before it returns. Without the flag that call would pass for the
        // owner's choice, and the shortcut of the next text would be ignored.
        data->settingOwn = TRUE;
        SetAttrsA(obj, tags);
        data->settingOwn = FALSE;
    }
    // Before setup there is no font to measure with; on_Setup does it then.
    if (_flags(obj) & MADF_SETUP)
        TextEngine_Measure(*data->layout, _font(obj));
}

// Adds to what the superclass has already put in. With the defaults, a text of 80 by 12 adds 80 to
// the minimum and default width, MUI_MAXMAX to the maximum width, and 12 to all three heights.
void size_range(const TextData *data, MUI_MinMax &mm)
{
    LONG width = data->layout->width, height = data->layout->height;
    mm.MinWidth += data->setMin ? width : 0;
    mm.DefWidth += width;
    mm.MaxWidth += data->setMax ? width : MUI_MAXMAX;
    mm.MinHeight += height;
    mm.DefHeight += height;
    mm.MaxHeight += data->setVMax ? height : MUI_MAXMAX;
}

// After new contents: a layout when the size range changed, else a redraw.
void update(Object *obj, TextData *data, LONG oldWidth, LONG oldHeight)
{
    // An object that is not set up has nothing on screen, and on_Setup will measure the new text.
    if (!(_flags(obj) & MADF_SETUP))
        return;
    bool resized = data->layout->width != oldWidth || data->layout->height != oldHeight;
    bool matters = data->setMin || data->setMax || data->setVMax;
    Object *parent = MUI_ParentOf(obj);
    if (resized && matters && parent && (MUI_RoleOf(parent) & MUI_ROLE_GROUP)) {
        // Nothing is added or removed between the two calls; the pair is there to make the group
        // lay out its children with the new sizes.
        DoMethod(parent, MUIM_Group_InitChange);
        DoMethod(parent, MUIM_Group_ExitChange);
        return;
    }
    MUI_Redraw(obj, MADF_DRAWOBJECT);
}

// Stores one attribute and tells whether it was one of the text's own. TRUE does not mean that the
// value differs, so setting the same contents again still parses and redraws. The caller has to
// rebuild afterwards.
bool apply_tag(TextData *data, const TagItem *tag)
{
    switch (tag->ti_Tag) {
    case MUIA_Text_Contents: {
        auto text = reinterpret_cast<CONST_STRPTR>(tag->ti_Data);
        // The text is copied, so the caller's buffer may go afterwards; null gives an empty text.
        data->contents->assign(text ? text : "");
        return true;
    }
    case MUIA_Text_PreParse: {
        auto text = reinterpret_cast<CONST_STRPTR>(tag->ti_Data);
        data->preParse->assign(text ? text : "");
        return true;
    }
    case MUIA_Text_SetMin: data->setMin = tag->ti_Data ? TRUE : FALSE; return true;
    case MUIA_Text_SetMax: data->setMax = tag->ti_Data ? TRUE : FALSE; return true;
    case MUIA_Text_SetVMax: data->setVMax = tag->ti_Data ? TRUE : FALSE; return true;
    case MUIA_Text_Literal: data->literal = tag->ti_Data ? TRUE : FALSE; return true;
    case MUIA_Text_HiChar: data->hiChar = static_cast<char>(tag->ti_Data); return true;
    case MUIA_Text_HiCharIdx: data->marker = static_cast<char>(tag->ti_Data); return true;
    default: return false;
    }
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (!obj)
        return 0;
    TextData *data = data_of(obj);
    data->contents = new (std::nothrow) std::string;
    data->preParse = new (std::nothrow) std::string;
    data->layout = new (std::nothrow) TextLayout;
    if (!data->contents || !data->preParse || !data->layout) {
        // Starts at this class's own dispatcher, since a subclass has not set up its data yet.
        // on_Dispose copes with the strings that are missing, as deleting null does nothing.
        CoerceMethod(cl, obj, OM_DISPOSE);
        return 0;
    }
    // Set before the tags are read, so that the caller's tags can override them.
    data->setMin = TRUE;
    data->setVMax = TRUE;
    // Must be known before rebuild, which would otherwise replace the caller's character with the
    // one in the text.
    data->controlCharGiven = FindTagItem(MUIA_ControlChar, msg->ops_AttrList) != nullptr;
    const TagItem *state = msg->ops_AttrList;
    while (TagItem *tag = NextTagItem(&state))
        apply_tag(data, tag);
    rebuild(obj, data);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    TextData *data = data_of(obj);
    delete data->contents;
    delete data->preParse;
    delete data->layout;
    data->contents = data->preParse = nullptr;
    data->layout = nullptr;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    TextData *data = data_of(obj);
    bool changed = false;
    const TagItem *state = msg->ops_AttrList;
    while (TagItem *tag = NextTagItem(&state)) {
        // Rebuild's own setting of the attribute passes here too and is told apart by the flag.
        if (tag->ti_Tag == MUIA_ControlChar && !data->settingOwn)
            data->controlCharGiven = TRUE;
        // The call is made for each tag, even after changed is already true, so one set can carry
        // several attributes and costs one rebuild.
        changed |= apply_tag(data, tag);
    }
    if (changed) {
        // rebuild overwrites this same layout, so the old size has to be saved first for the
        // comparison in update.
        LONG oldWidth = data->layout->width, oldHeight = data->layout->height;
        rebuild(obj, data);
        update(obj, data, oldWidth, oldHeight);
    }
    // Last, so that listeners notified by the superclass read the new values.
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    TextData *data = data_of(obj);
    IPTR *store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    // Points into the object's own string, so it holds until the contents are next set or the
    // object is disposed of.
    case MUIA_Text_Contents: *store = reinterpret_cast<IPTR>(data->contents->c_str()); return TRUE;
    case MUIA_Text_PreParse: *store = reinterpret_cast<IPTR>(data->preParse->c_str()); return TRUE;
    case MUIA_Text_SetMin: *store = data->setMin; return TRUE;
    case MUIA_Text_SetMax: *store = data->setMax; return TRUE;
    case MUIA_Text_SetVMax: *store = data->setVMax; return TRUE;
    case MUIA_Text_Literal: *store = data->literal; return TRUE;
    case MUIA_Text_HiChar: *store = static_cast<UBYTE>(data->hiChar); return TRUE;
    case MUIA_Text_HiCharIdx: *store = static_cast<UBYTE>(data->marker); return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_Setup(IClass *cl, Object *obj, Msg msg)
{
    if (!DoSuperMethodA(cl, obj, msg))
        return FALSE;
    // After the superclass, which has to succeed before the font is used. It is measured on each
    // setup, as the font may differ from the last one.
    TextEngine_Measure(*data_of(obj)->layout, _font(obj));
    return TRUE;
}

IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    // The superclass fills in its share first, because size_range adds to the values instead of
    // setting them.
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    size_range(data_of(obj), *msg->MinMaxInfo);
    return TRUE;
}

IPTR on_Draw(IClass *cl, Object *obj, MUIP_Draw *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    // Other redraw flags leave the text alone. It is drawn into the inner box, inside the frame
    // and margins.
    if (!(msg->flags & MADF_DRAWOBJECT))
        return 0;
    RastPort *rp = _rp(obj);
    TextEngine_Draw(*data_of(obj)->layout, rp, _font(obj), _pens(obj)[MPEN_TEXT], _mleft(obj), _mtop(obj),
                    _mwidth(obj), _mheight(obj), _pens(obj));
    return 0;
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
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

// data_of depends on the class pointer stored here, so this comes before the first text object.
MUI_CustomClass *TextClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Area.mui"), sizeof(TextData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
