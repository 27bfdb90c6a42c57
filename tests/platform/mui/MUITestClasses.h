/*
 * Provides a box object for layout tests: an Area.mui subclass whose smallest, largest and default
 * inner sizes are given at creation. The box function packs the sizes into tags, the dispatcher
 * unpacks them into the instance data and adds them when asked for its size range. Calls for size
 * range, layout, drawing and setup are counted on the way, and tests read the counters through
 * box_data.
 */
#pragma once
// Small classes for the toolkit tests: a box with a given size range that
// counts the layout protocol calls it gets.

#include "platform/mui/AreaClass.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/MUIClass.h"

namespace mui_test {

// Each value holds a width in the upper 16 bits and a height in the lower 16, as packed by size().
constexpr IPTR TA_Min = 0x8E000001;  // test attributes: inner sizes
constexpr IPTR TA_Max = 0x8E000002;
constexpr IPTR TA_Def = 0x8E000003;

struct BoxData {
    LONG minWidth, minHeight, maxWidth, maxHeight, defWidth, defHeight;
    int layouts;
    int askMinMax;
    int draws;
    int setups;
};

inline IPTR box_dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        auto set = reinterpret_cast<opSet *>(msg);
        // The superclass makes the object, so its instance data can be reached only after this
        // call has succeeded.
        obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, msg));
        if (!obj)
            return 0;
        auto data = static_cast<BoxData *>(INST_DATA(cl, obj));
        // A box without tags may shrink to 0 and grow to MUI_MAXMAX both ways. The default size
        // falls back to the minimum.
        IPTR min = GetTagData(TA_Min, 0, set->ops_AttrList);
        IPTR max = GetTagData(TA_Max, (MUI_MAXMAX << 16) | MUI_MAXMAX, set->ops_AttrList);
        IPTR def = GetTagData(TA_Def, min, set->ops_AttrList);
        data->minWidth = static_cast<LONG>(min >> 16);
        data->minHeight = static_cast<LONG>(min & 0xffff);
        data->maxWidth = static_cast<LONG>(max >> 16);
        data->maxHeight = static_cast<LONG>(max & 0xffff);
        data->defWidth = static_cast<LONG>(def >> 16);
        data->defHeight = static_cast<LONG>(def & 0xffff);
        return reinterpret_cast<IPTR>(obj);
    }
    case MUIM_AskMinMax: {
        // The superclass fills in its share first, and the box then adds its inner sizes. In the
        // other order the additions would be lost.
        DoSuperMethodA(cl, obj, msg);
        auto data = static_cast<BoxData *>(INST_DATA(cl, obj));
        MUI_MinMax *mm = reinterpret_cast<MUIP_AskMinMax *>(msg)->MinMaxInfo;
        mm->MinWidth += data->minWidth;
        mm->MinHeight += data->minHeight;
        mm->MaxWidth += data->maxWidth;
        mm->MaxHeight += data->maxHeight;
        mm->DefWidth += data->defWidth;
        mm->DefHeight += data->defHeight;
        ++data->askMinMax;
        return TRUE;
    }
    // The counted calls leave the switch and still go on to the superclass.
    case MUIM_Layout: ++static_cast<BoxData *>(INST_DATA(cl, obj))->layouts; break;
    case MUIM_Draw: ++static_cast<BoxData *>(INST_DATA(cl, obj))->draws; break;
    case MUIM_Setup: ++static_cast<BoxData *>(INST_DATA(cl, obj))->setups; break;
    }
    return DoSuperMethodA(cl, obj, msg);
}

inline MUI_CustomClass *box_class()
{
    // Made at the first call and then shared, so that objects and box_data agree on one class.
    static MUI_CustomClass *mcc = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, sizeof(BoxData), box_dispatch);
    return mcc;
}

// For example, size(10, 20) is 0x000A0014. The height must lie within 0 to 65535, or it would
// spill into the width.
inline IPTR size(LONG width, LONG height) { return (static_cast<IPTR>(width) << 16) | static_cast<IPTR>(height); }

// A box of min w x h growing to max (or fixed when max equals min).
template <typename... Tags>
Object *box(LONG minW, LONG minH, LONG maxW, LONG maxH, Tags... tags)
{
    // TAG_DONE has to stay last, as it ends the list. Extra tags such as TA_Def go in before it.
    return NewObject(box_class()->mcc_Class, nullptr, TA_Min, size(minW, minH), TA_Max, size(maxW, maxH), tags...,
                     TAG_DONE);
}

// Valid only for objects made by box(), since the data is located through that class.
inline BoxData *box_data(Object *obj) { return static_cast<BoxData *>(INST_DATA(box_class()->mcc_Class, obj)); }

}  // namespace mui_test
