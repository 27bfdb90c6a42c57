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

// MUIM_Dataspace_ReadIFF {iff}: replaces the contents with the blocks of
// the chunk the parse stopped at (after StopChunk and ParseIFF). Answers 0,
// or an IFFERR_ code (IFFERR_MANGLED for a chunk that is not ours; the
// contents are then empty). MUIM_Dataspace_WriteIFF {iff, type, id} writes
// every block into a new chunk id inside the open group of that type.
// The chunk holds records: identifier (4 bytes), length (4 bytes), the
// bytes, a pad byte to an even length; big-endian.
struct MUIP_Dataspace_ReadIFF {
    IPTR MethodID;
    struct IFFHandle *handle;
};
struct MUIP_Dataspace_WriteIFF {
    IPTR MethodID;
    struct IFFHandle *handle;
    IPTR type;
    IPTR id;
};

// The size of the block under id, or -1 when there is none.
LONG MUI_DataspaceSize(Object *dataspace, ULONG id);

// The class (Dataspace.mui); made by the registry.
MUI_CustomClass *DataspaceClass_Create(void);

}  // extern "C"
