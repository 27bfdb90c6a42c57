#pragma once
// Group.mui: an area that holds other areas and lays them out in a row
// (MUIA_Group_Horiz), a column, a grid (MUIA_Group_Columns/Rows) or as
// pages of which one is shown (MUIA_Group_PageMode), or through a layout
// hook of its own (MUIA_Group_LayoutHook).
//
// Sizes along the layout direction are shared out by weight (MUIA_Weight,
// MUIA_HorizWeight, MUIA_VertWeight; 0 keeps the minimum) between each
// child's minimum and maximum; across it a child takes the group's inner
// size within its own range and is centred. Children with MUIA_ShowMe FALSE
// take no room.
//
// Members may be added and removed at any time (OM_ADDMEMBER/OM_REMMEMBER,
// MUIM_Group_AddHead/Insert/Sort). A group that is set up lays out again
// after a change: at once, or, between MUIM_Group_InitChange and the
// matching MUIM_Group_ExitChange (nested, also across enclosing groups),
// once at the outermost end; a change that ends while a layout runs is laid
// out right after that layout. A relayout takes the whole tree from its top
// area and keeps the top's box.
//
// A group disposes of its children with itself. Methods that are not the
// toolkit's (MUI_IsToolkitMethod) are passed to the superclass and then to
// every child; the answer is the first non-zero one. MUIA_Disabled is passed
// to the children too; MUIM_FindUData/GetUData/SetUData(Once) and
// MUIM_Export/Import look into the children.
//
// Main task only.

#include "platform/base/Hook.h"
#include "platform/base/List.h"
#include "platform/base/Types.h"
#include "platform/mui/AreaClass.h"

extern "C" {

// MUIM_Group_ExitChange2: as MUIM_Group_ExitChange; flags bit 0 (1) lays
// out even when no member changed (plain ExitChange always lays out).
struct MUIP_Group_ExitChange2 {
    IPTR MethodID;
    IPTR flags;
};

// MUIM_Group_Sort: the children named (NULL-ended) come first, in this
// order; the others follow in their old order.
struct MUIP_Group_Sort {
    IPTR MethodID;
    Object *obj[1];
};

// MUIM_Group_AddHead: adds obj as the first child. MUIM_Group_Insert: adds
// obj after pred (a child; NULL: first). Both answer FALSE when obj already
// has a parent or pred is not a child.
struct MUIP_Group_AddHead {
    IPTR MethodID;
    Object *obj;
};
struct MUIP_Group_Insert {
    IPTR MethodID;
    Object *obj;
    Object *pred;
};

// The message of a layout hook, called as CallHookPkt(hook, group, msg).
// MUILM_MINMAX: fill lm_MinMax with the inner size range (the group adds
// its frame). MUILM_LAYOUT: lm_Layout.Width/Height is the inner box; place
// every child with MUI_Layout (positions relative to the inner box) and
// store the size the layout takes (a virtual size) back in lm_Layout.
// Answer TRUE, or MUILM_UNKNOWN for other types.
constexpr ULONG MUILM_MINMAX = 1;
constexpr ULONG MUILM_LAYOUT = 2;
constexpr IPTR MUILM_UNKNOWN = static_cast<IPTR>(-1);

struct MUI_LayoutMsg {
    ULONG lm_Type;
    MinList *lm_Children;  // walk with NextObject
    MUI_MinMax lm_MinMax;
    struct {
        LONG Width;
        LONG Height;
        ULONG priv5;
        ULONG priv6;
    } lm_Layout;
};

// The default spacing between children, in pixels.
constexpr LONG MUI_GROUP_DEFAULT_SPACING = 4;

// The size the last layout of the group took (its hook's answer, or the
// children's extent), for virtual groups.
void MUI_GroupLayoutSize(Object *group, LONG *width, LONG *height);

// The class (Group.mui); made by the registry.
MUI_CustomClass *GroupClass_Create(void);

}  // extern "C"
