// TearOffPanel.mcc: a group around the panel's contents with a label and
// an orientation that notifies.

#include "platform/mui/TearOffPanelClass.h"

#include <new>
#include <string>

#include "platform/mui/MUIIdentifiers.h"

namespace {

struct TearOffPanelData {
    std::string *label;
    BOOL horizontal;
};

IClass *g_class;

TearOffPanelData *data_of(Object *obj) { return static_cast<TearOffPanelData *>(INST_DATA(g_class, obj)); }

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    const TagItem *attrs = msg->ops_AttrList;
    auto *label = new (std::nothrow) std::string;
    if (!label)
        return 0;
    if (auto text = reinterpret_cast<CONST_STRPTR>(GetTagData(MUIA_TearOffPanel_Label, 0, attrs)))
        *label = text;
    IPTR contents = GetTagData(MUIA_TearOffPanel_Contents, 0, attrs);
    BOOL horizontal = GetTagData(MUIA_TearOffPanel_Horizontal, FALSE, attrs) ? TRUE : FALSE;
    TagItem tags[] = {{contents ? MUIA_Group_Child : TAG_IGNORE, contents},
                      {MUIA_Group_Horiz, IPTR(horizontal)},
                      {TAG_MORE, reinterpret_cast<IPTR>(attrs)}};
    opSet copy{OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy)));
    if (!obj) {
        delete label;
        return 0;
    }
    TearOffPanelData *data = data_of(obj);
    data->label = label;
    data->horizontal = horizontal;
    return reinterpret_cast<IPTR>(obj);
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: delete data_of(obj)->label; return DoSuperMethodA(cl, obj, msg);
    case OM_SET: {
        auto *set = reinterpret_cast<opSet *>(msg);
        TearOffPanelData *data = data_of(obj);
        if (const TagItem *tag = FindTagItem(MUIA_TearOffPanel_Label, set->ops_AttrList))
            *data->label = tag->ti_Data ? reinterpret_cast<CONST_STRPTR>(tag->ti_Data) : "";
        if (const TagItem *tag = FindTagItem(MUIA_TearOffPanel_Horizontal, set->ops_AttrList)) {
            data->horizontal = tag->ti_Data ? TRUE : FALSE;
            SetAttrs(obj, MUIA_NoNotify, TRUE, MUIA_Group_Horiz, data->horizontal, TAG_DONE);
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    case OM_GET: {
        auto *get = reinterpret_cast<opGet *>(msg);
        TearOffPanelData *data = data_of(obj);
        if (get->opg_AttrID == MUIA_TearOffPanel_Label) {
            *get->opg_Storage = reinterpret_cast<IPTR>(data->label->c_str());
            return TRUE;
        }
        if (get->opg_AttrID == MUIA_TearOffPanel_Horizontal) {
            *get->opg_Storage = data->horizontal;
            return TRUE;
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

extern "C" {

MUI_CustomClass *TearOffPanelClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Group.mui"), sizeof(TearOffPanelData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
