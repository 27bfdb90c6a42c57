#pragma once
// Dataspace.mui: a store of byte blocks by 32-bit identifier, which objects
// fill through MUIM_Export and read through MUIM_Import. Blocks are copied
// in and owned by the dataspace. Main task only.

#include "platform/mui/NotifyClass.h"

extern "C" {

// MUIM_Dataspace_Add: stores a copy of len bytes under id (replacing an
// older block); answers the stored copy, or NULL when memory is short.
struct MUIP_Dataspace_Add {
    IPTR MethodID;
    APTR data;
    IPTR len;
    IPTR id;
};
// MUIM_Dataspace_Find: the block under id (valid until it is replaced or
// removed), or NULL. MUIM_Dataspace_Remove: drops it (TRUE when there was
// one).
struct MUIP_Dataspace_Find {
    IPTR MethodID;
    IPTR id;
};
using MUIP_Dataspace_Remove = MUIP_Dataspace_Find;
// MUIM_Dataspace_Merge: copies every block of another dataspace in.
struct MUIP_Dataspace_Merge {
    IPTR MethodID;
    Object *dataspace;
};
// MUIM_Dataspace_Clear drops every block.

// The size of the block under id, or -1 when there is none.
LONG MUI_DataspaceSize(Object *dataspace, ULONG id);

// The class (Dataspace.mui); made by the registry.
MUI_CustomClass *DataspaceClass_Create(void);

}  // extern "C"
