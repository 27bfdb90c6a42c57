// The root class: allocation, freeing and the list link of every object.

#include "platform/intuition/RootClass.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/intuition/Object.h"
#include "platform/intuition/ObjectHeader.h"

namespace {

std::atomic<Hook *> g_disposeHook{nullptr};
std::atomic<ULONG> g_objectCount{0};

IPTR on_New(IClass *trueClass)
{
    ULONG size = (trueClass->cl_InstOffset + trueClass->cl_InstSize + kInstanceAlign - 1) & ~(kInstanceAlign - 1);
    void *memory = std::calloc(1, sizeof(ObjectHeader) + size);
    if (!memory)
        return 0;
    auto header = new (memory) ObjectHeader{};
    header->oh_Class = trueClass;
    ++trueClass->cl_ObjectCount;
    ++g_objectCount;
    return reinterpret_cast<IPTR>(ObjectHeader_Object(header));
}

IPTR on_Dispose(Object *obj)
{
    if (Hook *hook = g_disposeHook.load())
        CallHookPkt(hook, obj, nullptr);
    ObjectHeader *header = ObjectHeader_Of(obj);
    --header->oh_Class->cl_ObjectCount;
    --g_objectCount;
    header->~ObjectHeader();
    std::free(header);
    return 0;
}

IPTR on_AddTail(Object *obj, opAddTail *msg)
{
    ObjectHeader *header = ObjectHeader_Of(obj);
    if (!msg->opat_List || header->oh_Node.mln_Succ)
        return 0;
    // A List starts as a MinList does; the link is only linked and unlinked.
    AddTailMinList(reinterpret_cast<MinList *>(msg->opat_List), &header->oh_Node);
    return 1;
}

IPTR on_Remove(Object *obj)
{
    ObjectHeader *header = ObjectHeader_Of(obj);
    if (!header->oh_Node.mln_Succ)
        return 0;
    RemoveMinNode(&header->oh_Node);
    header->oh_Node.mln_Succ = header->oh_Node.mln_Pred = nullptr;
    return 1;
}

}  // namespace

IPTR RootClass_Dispatch(Hook *hook, APTR obj, APTR msg)
{
    auto object = static_cast<Object *>(obj);
    auto message = static_cast<Msg>(msg);
    switch (message->MethodID) {
    case OM_NEW: return on_New(reinterpret_cast<IClass *>(obj));
    case OM_DISPOSE: return on_Dispose(object);
    case OM_ADDTAIL: return on_AddTail(object, reinterpret_cast<opAddTail *>(message));
    case OM_REMOVE: return on_Remove(object);
    default: return 0;
    }
}

extern "C" {

Hook *Intuition_SetDisposeHook(Hook *hook) { return g_disposeHook.exchange(hook); }

ULONG Intuition_ObjectCount(void) { return g_objectCount.load(); }

}  // extern "C"
