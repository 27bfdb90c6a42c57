// The one-line text field of a form.

#include "document/TextFieldClass.h"

#include "document/TextEntry.h"
#include "include/DocumentIds.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

MUI_CustomClass *g_class = nullptr;

TextEntry *data_of(IClass *cl, Object *obj) { return static_cast<TextEntry *>(INST_DATA(cl, obj)); }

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
    case OM_NEW: return TextEntry_New(cl, obj, reinterpret_cast<opSet *>(msg), false);
    case OM_DISPOSE: return TextEntry_Dispose(cl, obj, msg);
    case OM_SET: return TextEntry_Set(cl, obj, reinterpret_cast<opSet *>(msg));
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
