// TearOffBay.mcc: a group of docked panels that knows its sibling bays.

#include "platform/mui/TearOffBayClass.h"

#include "platform/mui/MUIIdentifiers.h"

namespace {

constexpr int kMaxBays = 8;

struct TearOffBayData {
    Object *bays[kMaxBays];
    int count;
};

IClass *g_class;

TearOffBayData *data_of(Object *obj) { return static_cast<TearOffBayData *>(INST_DATA(g_class, obj)); }

void link(TearOffBayData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    while (const TagItem *tag = NextTagItem(&state)) {
        if (tag->ti_Tag != MUIA_TearOffBay_LinkedBay || !tag->ti_Data)
            continue;
        auto *bay = reinterpret_cast<Object *>(tag->ti_Data);
        bool known = false;
        for (int i = 0; i < data->count; ++i)
            known = known || data->bays[i] == bay;
        if (!known && data->count < kMaxBays)
            data->bays[data->count++] = bay;
    }
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, msg));
        if (obj) {
            *data_of(obj) = TearOffBayData{};
            link(data_of(obj), reinterpret_cast<opSet *>(msg)->ops_AttrList);
        }
        return reinterpret_cast<IPTR>(obj);
    case OM_SET:
        link(data_of(obj), reinterpret_cast<opSet *>(msg)->ops_AttrList);
        return DoSuperMethodA(cl, obj, msg);
    case OM_GET:
        if (reinterpret_cast<opGet *>(msg)->opg_AttrID == MUIA_TearOffBay_Bays) {
            *reinterpret_cast<opGet *>(msg)->opg_Storage = static_cast<IPTR>(data_of(obj)->count);
            return TRUE;
        }
        return DoSuperMethodA(cl, obj, msg);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

extern "C" {

MUI_CustomClass *TearOffBayClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Group.mui"), sizeof(TearOffBayData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
