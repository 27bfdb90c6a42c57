// The multi-line text area of a form.

#include "document/TextareaClass.h"

#include <algorithm>

#include "document/TextEntry.h"
#include "include/BrowserIds.h"
#include "include/DocumentIds.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

MUI_CustomClass *g_class = nullptr;

TextEntry *data_of(IClass *cl, Object *obj) { return static_cast<TextEntry *>(INST_DATA(cl, obj)); }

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
    case OM_NEW: return TextEntry_New(cl, obj, reinterpret_cast<opSet *>(msg), true);
    case OM_DISPOSE: return TextEntry_Dispose(cl, obj, msg);
    case OM_SET: return TextEntry_Set(cl, obj, reinterpret_cast<opSet *>(msg));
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
