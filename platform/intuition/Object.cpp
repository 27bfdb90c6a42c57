/*
 * Builds the messages that create, dispose, set and read objects, and sends each message by
 * calling one class's dispatcher hook. The calls differ in whose hook that is: the true class's, a
 * superclass's or that of the class given. Going further up the chain takes another call from a
 * dispatcher.
 */
#include "platform/intuition/Object.h"

namespace {

inline IPTR call_class(IClass *cl, Object *obj, Msg msg)
{
    return CallHookPkt(&cl->cl_Dispatcher, obj, msg);
}

}  // namespace

extern "C" {

Object *NewObjectA(IClass *cl, ClassID id, const TagItem *tags)
{
    if (!cl)
        cl = FindClass(id);
    if (!cl)
        return nullptr;
    opSet msg{OM_NEW, const_cast<TagItem *>(tags), nullptr};
    // OM_NEW travels with the true class in the object's place; the root
    // class allocates for it.
    return reinterpret_cast<Object *>(call_class(cl, reinterpret_cast<Object *>(cl), reinterpret_cast<Msg>(&msg)));
}

void DisposeObject(Object *obj)
{
    if (!obj)
        return;
    MethodMsg msg{OM_DISPOSE};
    call_class(OCLASS(obj), obj, &msg);
}

IPTR SetAttrsA(Object *obj, const TagItem *tags)
{
    opSet msg{OM_SET, const_cast<TagItem *>(tags), nullptr};
    return DoMethodA(obj, reinterpret_cast<Msg>(&msg));
}

ULONG GetAttr(IPTR attrID, Object *obj, IPTR *storage)
{
    opGet msg{OM_GET, attrID, storage};
    return DoMethodA(obj, reinterpret_cast<Msg>(&msg)) ? TRUE : FALSE;
}

IPTR DoMethodA(Object *obj, Msg msg)
{
    if (!obj || !msg)
        return 0;
    return call_class(OCLASS(obj), obj, msg);
}

// cl must be the class whose dispatcher is running, not OCLASS(obj). For an object of a subclass,
// the true class's superclass may be cl itself, and the method would come straight back.
IPTR DoSuperMethodA(IClass *cl, Object *obj, Msg msg)
{
    if (!cl || !obj || !msg || !cl->cl_Super)
        return 0;
    return call_class(cl->cl_Super, obj, msg);
}

IPTR CoerceMethodA(IClass *cl, Object *obj, Msg msg)
{
    if (!cl || !obj || !msg)
        return 0;
    return call_class(cl, obj, msg);
}

}  // extern "C"
