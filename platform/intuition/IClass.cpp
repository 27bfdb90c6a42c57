/*
 * Builds a tree of classes, keeps the public ones in a locked list and routes messages up the
 * tree. MakeClass hangs a class below its superclass and AddClass then publishes it by name.
 * Object and subclass counts block FreeClass while a class is in use. The root must exist before
 * the list lock is taken, because creating it takes that same lock.
 */
#include "platform/intuition/IClass.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/intuition/ObjectHeader.h"
#include "platform/intuition/Object.h"

namespace {

// Guards the public list; FindClass may come from any thread.
std::mutex g_publicLock;
std::vector<IClass *> &public_list()
{
    static std::vector<IClass *> list;
    return list;
}

IPTR dispatch_function(Hook *hook, APTR obj, APTR msg)
{
    IClass *cl = ClassOfHook(hook);
    auto object = static_cast<Object *>(obj);
    // A class without its own function passes each message to its superclass. The climb ends at
    // the root, whose hook entry is RootClass_Dispatch.
    if (cl->cl_Function)
        return cl->cl_Function(cl, object, static_cast<Msg>(msg));
    return DoSuperMethodA(cl, object, static_cast<Msg>(msg));
}

// Needs kInstanceAlign to be a power of two. If it were 8, 13 would become 20 and the mask would
// bring that down to 16.
ULONG align_up(ULONG n) { return (n + kInstanceAlign - 1) & ~(kInstanceAlign - 1); }

// The caller must hold g_publicLock; the mutex is not recursive, so it cannot be taken again here.
IClass *find_public_locked(ClassID id)
{
    for (IClass *cl : public_list())
        if (cl->cl_ID && std::strcmp(cl->cl_ID, id) == 0)
            return cl;
    return nullptr;
}

}  // namespace

IClass *Intuition_RootClass()
{
    // Made once, public from the start, never freed.
    static IClass *root = [] {
        static IClass cl{};
        static char name[] = ROOTCLASS;
        cl.cl_Dispatcher.h_Entry = RootClass_Dispatch;
        cl.cl_ID = name;
        cl.cl_Flags = CLF_INLIST;
        std::lock_guard<std::mutex> lock(g_publicLock);
        public_list().push_back(&cl);
        return &cl;
    }();
    return root;
}

extern "C" {

IClass *MakeClass(ClassID id, ClassID superId, IClass *superPtr, ULONG instSize, ULONG flags)
{
    // superPtr wins over superId, which lets a private class serve as superclass.
    IClass *super = superPtr ? superPtr : (superId ? FindClass(superId) : nullptr);
    if (!super)
        return nullptr;
    auto cl = new (std::nothrow) IClass{};
    if (!cl)
        return nullptr;
    if (id) {
        cl->cl_ID = strdup(id);
        if (!cl->cl_ID) {
            delete cl;
            return nullptr;
        }
    }
    cl->cl_Dispatcher.h_Entry = dispatch_function;
    cl->cl_Super = super;
    // Instance data starts behind all of the superclass's data, rounded up for alignment.
    cl->cl_InstOffset = align_up(super->cl_InstOffset + super->cl_InstSize);
    cl->cl_InstSize = instSize;
    cl->cl_Allocator = super->cl_Allocator;
    ++super->cl_SubclassCount;
    return cl;
}

BOOL FreeClass(IClass *cl)
{
    if (!cl || cl == Intuition_RootClass() || cl->cl_ObjectCount || cl->cl_SubclassCount)
        return FALSE;
    // Unlisted before its name is freed, so a lookup cannot compare against freed memory.
    RemoveClass(cl);
    --cl->cl_Super->cl_SubclassCount;
    std::free(cl->cl_ID);
    delete cl;
    return TRUE;
}

BOOL AddClass(IClass *cl)
{
    // Done before locking, and it ensures that the root's name is already taken.
    Intuition_RootClass();
    if (!cl || !cl->cl_ID || (cl->cl_Flags & CLF_INLIST))
        return FALSE;
    std::lock_guard<std::mutex> lock(g_publicLock);
    if (find_public_locked(cl->cl_ID))
        return FALSE;
    public_list().push_back(cl);
    cl->cl_Flags |= CLF_INLIST;
    return TRUE;
}

void RemoveClass(IClass *cl)
{
    if (!cl || !(cl->cl_Flags & CLF_INLIST) || cl == Intuition_RootClass())
        return;
    std::lock_guard<std::mutex> lock(g_publicLock);
    auto &list = public_list();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == cl) {
            list.erase(it);
            break;
        }
    }
    cl->cl_Flags &= ~CLF_INLIST;
}

IClass *FindClass(ClassID id)
{
    if (!id)
        return nullptr;
    Intuition_RootClass();
    std::lock_guard<std::mutex> lock(g_publicLock);
    return find_public_locked(id);
}

void SetClassDispatcher(IClass *cl, ClassDispatcher function)
{
    cl->cl_Function = function;
    cl->cl_Dispatcher.h_Entry = dispatch_function;
}

BOOL SetClassAllocator(IClass *cl, const ClassAllocator *allocator)
{
    // Subclasses copied the old allocator pointer in MakeClass and would not see a change.
    if (!cl || cl == Intuition_RootClass() || cl->cl_ObjectCount || cl->cl_SubclassCount)
        return FALSE;
    cl->cl_Allocator = allocator;
    return TRUE;
}

}  // extern "C"
