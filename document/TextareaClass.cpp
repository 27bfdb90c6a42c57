// The multi-line text area of a form.

#include "document/TextareaClass.h"

#include <algorithm>

#include "core/MethodQueue.h"
#include "document/TextEntry.h"
#include "include/BrowserIds.h"
#include "include/DocumentIds.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"

namespace {

constexpr ULONG script_object_flag = 0x80;

MUI_CustomClass *g_class = nullptr;

TextEntry *data_of(IClass *cl, Object *obj) { return static_cast<TextEntry *>(INST_DATA(cl, obj)); }

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    TagItem tags[] = {
        {MUIA_Frame, MUIV_Frame_String},
        {MUIA_Background, MUII_TextBack},
        {MUIA_Font, MUIV_Font_Fixed},
        {MUIA_Inkline_Option0776, TRUE},
        {TAG_MORE, reinterpret_cast<IPTR>(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    if (!obj)
        return 0;
    muiAreaData(obj)->mad_Flags |= script_object_flag;
    TextEntry *entry = data_of(cl, obj);
    TextEntry_SetAttrs(entry, msg->ops_AttrList);
    if (const char *value = reinterpret_cast<const char *>(GetTagData(MA_FormElement_Value, 0, msg->ops_AttrList)))
        SetAttrs(obj, MUIA_NoNotify, TRUE, MUIA_String_Contents, value, TAG_DONE);
    entry->area = TRUE;
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    TextEntry_SetAttrs(data_of(cl, obj), msg->ops_AttrList);
    if (const TagItem *value = FindTagItem(MA_FormElement_Value, msg->ops_AttrList))
        if (value->ti_Data)
            SetAttrs(obj, MUIA_String_Contents, value->ti_Data, TAG_DONE);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// COLS - 3 characters wider (never narrower than the editor's own
// minimum) and ROWS lines taller.
IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    TextEntry *entry = data_of(cl, obj);
    LONG width = std::max(LONG(0), LONG((entry->cols - 3) * FormElement_CharWidth(obj)));
    LONG height = entry->rows * FormElement_LineHeight(obj);
    msg->MinMaxInfo->MinWidth += width;
    msg->MinMaxInfo->DefWidth += width;
    msg->MinMaxInfo->MinHeight += height;
    msg->MinMaxInfo->DefHeight += height;
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE:
        MethodQueue_Forget(obj);
        TextEntry_Free(data_of(cl, obj));
        return DoSuperMethodA(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case MUIM_AskMinMax: return on_AskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax *>(msg));
    case MM_FormElement_Redraw: MUI_Redraw(obj, MADF_DRAWOBJECT); return 0;
    default: {
        IPTR answer = 0;
        if (TextEntry_Dispatch(cl, obj, data_of(cl, obj), msg, &answer))
            return answer;
        return DoSuperMethodA(cl, obj, msg);
    }
    }
}

}  // namespace

BOOL TextareaClass_Create()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Inklinescroll.mcc", nullptr, sizeof(TextEntry), dispatcher);
    return g_class ? TRUE : FALSE;
}

void TextareaClass_Delete()
{
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *TextareaClass_Get() { return g_class; }
