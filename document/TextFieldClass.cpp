// The one-line text field of a form.

#include "document/TextFieldClass.h"

#include "core/MethodQueue.h"
#include "document/TextEntry.h"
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
    if (entry->form)
        DoMethod(obj, MUIM_Notify, MUIA_String_Acknowledge, MUIV_EveryTime, entry->form, 1, MM_Form_QueueSubmit);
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

// A field as wide as the input class asks plus two thirds of SIZE
// characters.
IPTR on_AskMinMax(IClass *cl, Object *obj, MUIP_AskMinMax *msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    LONG extra = (2 * data_of(cl, obj)->size * FormElement_CharWidth(obj)) / 3;
    msg->MinMaxInfo->MinWidth += extra;
    msg->MinMaxInfo->DefWidth += extra;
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
    default: {
        IPTR answer = 0;
        if (TextEntry_Dispatch(cl, obj, data_of(cl, obj), msg, &answer))
            return answer;
        return DoSuperMethodA(cl, obj, msg);
    }
    }
}

}  // namespace

BOOL TextFieldClass_Create()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Inkline.mcc", nullptr, sizeof(TextEntry), dispatcher);
    return g_class ? TRUE : FALSE;
}

void TextFieldClass_Delete()
{
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *TextFieldClass_Get() { return g_class; }
