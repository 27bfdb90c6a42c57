// Dataspace.mui: byte blocks by identifier.

#include "platform/mui/DataspaceClass.h"

#include "platform/base/BigEndian.h"
#include "platform/iff/IFFParse.h"

#include <map>
#include <new>
#include <vector>

namespace {

using Blocks = std::map<IPTR, std::vector<UBYTE>>;

// Each object owns a map from identifier to a copied byte block, made in OM_NEW and deleted in
// OM_DISPOSE. The map is held by pointer because instance data is plain memory in which no
// constructor runs. Adding, finding, merging and removing work on it directly, while the IFF
// methods turn the whole map into one chunk of records and back.
struct DataspaceData {
    Blocks *blocks;
};

IClass *g_class;

DataspaceData *data_of(Object *obj) { return static_cast<DataspaceData *>(INST_DATA(g_class, obj)); }

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (!obj)
        return 0;
    data_of(obj)->blocks = new (std::nothrow) Blocks;
    if (!data_of(obj)->blocks) {
        // Runs this class's own OM_DISPOSE, which copes with the null map and lets the superclass
        // free its part.
        CoerceMethod(cl, obj, OM_DISPOSE);
        return 0;
    }
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    delete data_of(obj)->blocks;
    data_of(obj)->blocks = nullptr;
    return DoSuperMethodA(cl, obj, msg);
}

// Copies the bytes, replacing a block of the same identifier. The address returned is the stored
// copy's and holds until that block is replaced or removed. Length 0 is allowed with null data and
// stores an empty block.
IPTR on_Add(Object *obj, MUIP_Dataspace_Add *msg)
{
    if (static_cast<SIPTR>(msg->len) < 0 || (msg->len > 0 && !msg->data))
        return 0;
    auto bytes = static_cast<const UBYTE *>(msg->data);
    std::vector<UBYTE> &block = (*data_of(obj)->blocks)[msg->id];
    block.assign(bytes, bytes + msg->len);
    // An empty block still needs an address to hand back.
    return reinterpret_cast<IPTR>(block.empty() ? reinterpret_cast<UBYTE *>(&block) : block.data());
}

IPTR on_Clear(Object *obj)
{
    data_of(obj)->blocks->clear();
    return TRUE;
}

// Returns 0 just for a missing identifier. For an empty block the address is merely a non-null
// mark with no bytes to read; MUI_DataspaceSize tells the two apart from a filled one.
IPTR on_Find(Object *obj, MUIP_Dataspace_Find *msg)
{
    Blocks &blocks = *data_of(obj)->blocks;
    auto found = blocks.find(msg->id);
    if (found == blocks.end())
        return 0;
    return reinterpret_cast<IPTR>(found->second.empty() ? reinterpret_cast<UBYTE *>(&found->second)
                                                        : found->second.data());
}

IPTR on_Merge(Object *obj, MUIP_Dataspace_Merge *msg)
{
    if (!msg->dataspace || !MUI_IsKindOf(msg->dataspace, g_class) || msg->dataspace == obj)
        return FALSE;
    // Blocks with the same identifier are overwritten, others stay, and the source is unchanged.
    // Merging an object into itself is refused above.
    for (const auto &[id, block] : *data_of(msg->dataspace)->blocks)
        (*data_of(obj)->blocks)[id] = block;
    return TRUE;
}

IPTR on_Remove(Object *obj, MUIP_Dataspace_Remove *msg) { return data_of(obj)->blocks->erase(msg->id) ? TRUE : FALSE; }

constexpr LONG kMaxChunk = 16 * 1024 * 1024;  // more is no file of ours

// Replaces the contents with the current chunk's records: a 4-byte identifier, a 4-byte length,
// both big-endian, the bytes, and a pad byte after an odd length. The map is emptied first and
// again on a bad record, so a failed read leaves no blocks. A repeated identifier keeps its last
// record.
IPTR on_ReadIFF(Object *obj, MUIP_Dataspace_ReadIFF *msg)
{
    Blocks &blocks = *data_of(obj)->blocks;
    blocks.clear();
    ContextNode *chunk = msg->handle ? CurrentChunk(msg->handle) : nullptr;
    if (!chunk || chunk->cn_Size < 0 || chunk->cn_Size > kMaxChunk)
        return static_cast<IPTR>(IFFERR_MANGLED);
    std::vector<UBYTE> bytes(static_cast<size_t>(chunk->cn_Size));
    LONG got = bytes.empty() ? 0 : ReadChunkBytes(msg->handle, bytes.data(), static_cast<LONG>(bytes.size()));
    if (got < 0)
        return static_cast<IPTR>(got);
    size_t at = 0, size = static_cast<size_t>(got);
    // Every record must lie wholly inside what was read.
    while (at + 8 <= size) {
        ULONG id = BE_Read32(bytes.data() + at);
        ULONG length = BE_Read32(bytes.data() + at + 4);
        at += 8;
        // Compared by subtraction so that a huge length cannot wrap a sum; the loop condition
        // keeps size - at from going below zero.
        if (length > size - at) {
            blocks.clear();
            return static_cast<IPTR>(IFFERR_MANGLED);
        }
        blocks[id].assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + length));
        // A 5-byte block moves on by 5 + 1 after its 8-byte header, 14 in all. If the last pad
        // byte is absent, at ends one past size, which the check below accepts.
        at += length + (length & 1);
    }
    // Two to seven bytes left over are a header cut short and make the data invalid; a single one
    // is tolerated.
    if (at < size && at + 8 > size && size - at > 1) {
        blocks.clear();
        return static_cast<IPTR>(IFFERR_MANGLED);
    }
    return 0;
}

IPTR on_WriteIFF(Object *obj, MUIP_Dataspace_WriteIFF *msg)
{
    if (!msg->handle)
        return static_cast<IPTR>(IFFERR_NOHOOK);
    // The size is not known yet; PopChunk fills it in when the chunk is closed.
    if (LONG error = PushChunk(msg->handle, static_cast<ULONG>(msg->type), static_cast<ULONG>(msg->id), IFFSIZE_UNKNOWN))
        return static_cast<IPTR>(error);
    // The map is ordered, so records are written by rising identifier and equal contents give
    // equal bytes.
    for (const auto &[id, block] : *data_of(obj)->blocks) {
        UBYTE head[8];
        BE_Write32(head, static_cast<ULONG>(id));
        BE_Write32(head + 4, static_cast<ULONG>(block.size()));
        static const UBYTE pad = 0;
        auto length = static_cast<LONG>(block.size());
        // The tests run left to right, so they also set the order of header, bytes and pad. An
        // empty block writes its header alone.
        if (WriteChunkBytes(msg->handle, head, 8) != 8 ||
            (length && WriteChunkBytes(msg->handle, block.data(), length) != length) ||
            ((length & 1) && WriteChunkBytes(msg->handle, &pad, 1) != 1))
            return static_cast<IPTR>(IFFERR_WRITE);
    }
    return static_cast<IPTR>(PopChunk(msg->handle));
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case MUIM_Dataspace_Add: return on_Add(obj, reinterpret_cast<MUIP_Dataspace_Add *>(msg));
    case MUIM_Dataspace_Clear: return on_Clear(obj);
    case MUIM_Dataspace_Find: return on_Find(obj, reinterpret_cast<MUIP_Dataspace_Find *>(msg));
    case MUIM_Dataspace_Merge: return on_Merge(obj, reinterpret_cast<MUIP_Dataspace_Merge *>(msg));
    case MUIM_Dataspace_Remove: return on_Remove(obj, reinterpret_cast<MUIP_Dataspace_Remove *>(msg));
    case MUIM_Dataspace_ReadIFF: return on_ReadIFF(obj, reinterpret_cast<MUIP_Dataspace_ReadIFF *>(msg));
    case MUIM_Dataspace_WriteIFF: return on_WriteIFF(obj, reinterpret_cast<MUIP_Dataspace_WriteIFF *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

extern "C" {

// -1 means no such block or not a dataspace; 0 is an empty block that exists.
LONG MUI_DataspaceSize(Object *dataspace, ULONG id)
{
    if (!dataspace || !MUI_IsKindOf(dataspace, g_class))
        return -1;
    Blocks &blocks = *data_of(dataspace)->blocks;
    auto found = blocks.find(id);
    return found == blocks.end() ? -1 : static_cast<LONG>(found->second.size());
}

MUI_CustomClass *DataspaceClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Notify.mui"), sizeof(DataspaceData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
