// The root class: allocation, freeing and the list link of every object.

#include "platform/intuition/RootClass.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/intuition/Object.h"
#include "platform/intuition/ObjectHeader.h"

namespace {

// Creates, links and disposes of objects, each lying directly behind a hidden header in one memory
// block. Classes with an allocator get a short header without a list link; the others get a full
// one, so linking works only for them. RootClass_Dispatch picks the handler by MethodID, and
// creation and disposal keep the per-class and global object counts in step.
std::atomic<Hook *> g_disposeHook{nullptr};
std::atomic<ULONG> g_objectCount{0};

// The instance data's size of the class's objects.
size_t data_size(const IClass *cl)
{
    // Rounds the end of the instance data up to a multiple of kInstanceAlign, which the mask
    // requires to be a power of two. With an alignment of 16, 40 bytes would become 48.
    return (cl->cl_InstOffset + cl->cl_InstSize + kInstanceAlign - 1) & ~(kInstanceAlign - 1);
}

IPTR on_New(IClass *trueClass)
{
    size_t size = data_size(trueClass);
    Object *obj;
    if (const ClassAllocator *allocator = trueClass->cl_Allocator) {
        void *memory = allocator->ca_Alloc(sizeof(ShortObjectHeader) + size);
        if (!memory)
            return 0;
        // Memory from ca_Alloc isn't assumed to be zeroed, whereas calloc below clears its block
        // itself.
        std::memset(memory, 0, sizeof(ShortObjectHeader) + size);
        auto header = new (memory) ShortObjectHeader{trueClass, 0};
        obj = reinterpret_cast<Object *>(header + 1);
    } else {
        void *memory = std::calloc(1, sizeof(ObjectHeader) + size);
        if (!memory)
            return 0;
        auto header = new (memory) ObjectHeader{};
        header->oh_Class = trueClass;
        obj = reinterpret_cast<Object *>(header + 1);
    }
    ++trueClass->cl_ObjectCount;
    ++g_objectCount;
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(Object *obj)
{
    if (Hook *hook = g_disposeHook.load())
        CallHookPkt(hook, obj, nullptr);
    // The class is read before the block is freed, because the header that names it goes with the
    // block. The hook has run by then, so it still sees a complete object.
    IClass *cl = OCLASS(obj);
    --cl->cl_ObjectCount;
    --g_objectCount;
    if (const ClassAllocator *allocator = cl->cl_Allocator)
        allocator->ca_Free(reinterpret_cast<ShortObjectHeader *>(obj) - 1, sizeof(ShortObjectHeader) + data_size(cl));
    else
        std::free(ObjectHeader_Of(obj));
    return 0;
}

IPTR on_AddTail(Object *obj, opAddTail *msg)
{
    if (OCLASS(obj)->cl_Allocator)
        return 0;  // no link
    ObjectHeader *header = ObjectHeader_Of(obj);
    // A null mln_Succ means "in no list", so an object already linked is refused instead of
    // damaging its present list.
    if (!msg->opat_List || header->oh_Node.mln_Succ)
        return 0;
    // A List starts as a MinList does; the link is only linked and unlinked.
    AddTailMinList(reinterpret_cast<MinList *>(msg->opat_List), &header->oh_Node);
    return 1;
}

IPTR on_Remove(Object *obj)
{
    if (OCLASS(obj)->cl_Allocator)
        return 0;
    ObjectHeader *header = ObjectHeader_Of(obj);
    if (!header->oh_Node.mln_Succ)
        return 0;
    RemoveMinNode(&header->oh_Node);
    // RemoveMinNode alone isn't relied on to clear the link; the nulls let the object be added
    // again and make a second removal answer 0.
    header->oh_Node.mln_Succ = header->oh_Node.mln_Pred = nullptr;
    return 1;
}

}  // namespace

IPTR RootClass_Dispatch(Hook *hook, APTR obj, APTR msg)
{
    auto object = static_cast<Object *>(obj);
    auto message = static_cast<Msg>(msg);
    switch (message->MethodID) {
    // For OM_NEW, obj is the class, so the object pointer made above must not be followed here.
    case OM_NEW: return on_New(reinterpret_cast<IClass *>(obj));
    case OM_DISPOSE: return on_Dispose(object);
    case OM_ADDTAIL: return on_AddTail(object, reinterpret_cast<opAddTail *>(message));
    case OM_REMOVE: return on_Remove(object);
    default: return 0;
    }
}

extern "C" {

// Answers the previous hook, so a caller can put it back later.
Hook *Intuition_SetDisposeHook(Hook *hook) { return g_disposeHook.exchange(hook); }

ULONG Intuition_ObjectCount(void) { return g_objectCount.load(); }

}  // extern "C"
