/*
 * Stands in for another object: most messages go on to the target, while the name, level and flags
 * belong to the reference itself. A reference without a target is the value null and gives its own
 * answers. The target is not owned; it is kept alive by marking it in each collection, and the
 * functions at the end read or change it without a message.
 */
#include <cstring>

#include "platform/intuition/RootClass.h"
#include "script/JSClasses.h"
#include "script/JSGC.h"

namespace {

IClass *objref_class = nullptr;

struct ObjRefData {
    JSObject *target;  // NULL: the value null
};

IPTR objref_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == OM_NEW) {
        TagItem tags[] = {{MA_JsClassName, reinterpret_cast<IPTR>("DOBJREF")},
                          {TAG_MORE, reinterpret_cast<IPTR>(reinterpret_cast<opSet *>(msg)->ops_AttrList)}};
        opSet set{OM_NEW, tags, nullptr};
        auto *created = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&set)));
        // The target can be stored only after the base class has made the object, in the instance
        // data of `created`; `obj` is not the new object during OM_NEW.
        if (created)
            if (const TagItem *t = FindTagItem(MA_JsObjRef_Target, reinterpret_cast<opSet *>(msg)->ops_AttrList))
                static_cast<ObjRefData *>(INST_DATA(cl, created))->target = reinterpret_cast<JSObject *>(t->ti_Data);
        return reinterpret_cast<IPTR>(created);
    }
    auto *data = static_cast<ObjRefData *>(INST_DATA(cl, obj));
    Object *target = static_cast<Object *>(data->target);
    switch (msg->MethodID) {
    // Without the target tag the target stays as it is; a tag with 0 makes the reference null. The
    // base class then takes the name and other tags for the reference.
    case OM_SET:
        if (const TagItem *t = FindTagItem(MA_JsObjRef_Target, reinterpret_cast<opSet *>(msg)->ops_AttrList))
            data->target = reinterpret_cast<JSObject *>(t->ti_Data);
        return DoSuperMethodA(cl, obj, msg);
    case OM_GET: {
        auto *get = reinterpret_cast<opGet *>(msg);
        // The first four attributes describe the reference. The rest, such as the class name, are
        // asked of the target, so a reference passes for the object it points at.
        switch (get->opg_AttrID) {
        case MA_JsLevel:
        case MA_JsName:
        case MA_JsImplicit:
        case MA_JsUndefined:
            return DoSuperMethodA(cl, obj, msg);
        case MA_JsObjRef_Target:
            *get->opg_Storage = reinterpret_cast<IPTR>(target);
            return 1;
        default:
            if (target)
                return DoMethodA(target, msg);
            return DoSuperMethodA(cl, obj, msg);
        }
    }
    case MM_JsSetContext: {
        LONG gen = LONG(reinterpret_cast<MP_JsSetContext *>(msg)->generation);
        // The generation must be compared before the base class stores the new one. The other way
        // round the two would be equal and the target would never be marked.
        if (LONG(DoMethod(obj, MM_JsGetContext)) != gen)
            JSGC_MarkLater(target, gen);
        DoSuperMethodA(cl, obj, msg);
        return 0;
    }
    case MM_JsGetProperty:
    case MM_JsSetProperty:
    case MM_JsFindProperty:
    case MM_JsCallMethod:
    case MM_JsToNumber:
    case MM_JsDeleteProperty:
    case MM_JsListProperties:
        // With a null target, 0 says that nothing was found or done.
        return target ? DoMethodA(target, msg) : 0;
    case MM_JsToString:
        if (target)
            return DoMethodA(target, msg);
        *reinterpret_cast<MP_JsToString *>(msg)->text = "[object null]";
        return 1;
    case MM_JsToBoolean:
        if (target)
            return DoMethodA(target, msg);
        *reinterpret_cast<MP_JsToBoolean *>(msg)->value = 0;
        return 1;
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

IClass *JSObjRef_GetClass() { return objref_class; }

bool JSObjRef_CreateClass()
{
    objref_class = MakeClass(nullptr, nullptr, JSObject_GetClass(), sizeof(ObjRefData), 0);
    if (objref_class)
        SetClassDispatcher(objref_class, objref_dispatch);
    return objref_class != nullptr;
}

void JSObjRef_DeleteClass()
{
    if (objref_class && FreeClass(objref_class))
        objref_class = nullptr;
}

// Other objects, and NULL, come back unchanged, so callers need not test first. One step is taken:
// a reference to a reference gives the inner reference.
JSObject *JSObjRef_Target(JSObject *object)
{
    if (!JS_IsInstance(object, objref_class))
        return object;
    return static_cast<ObjRefData *>(INST_DATA(objref_class, static_cast<Object *>(object)))->target;
}

// Does nothing for an object that is no reference.
void JSObjRef_SetTarget(JSObject *object, JSObject *target)
{
    if (JS_IsInstance(object, objref_class))
        static_cast<ObjRefData *>(INST_DATA(objref_class, static_cast<Object *>(object)))->target = target;
}

// As JSObjRef_Target without the check; the object must be a reference.
JSObject *JSObjRef_TargetOf(JSObject *object)
{
    return static_cast<ObjRefData *>(INST_DATA(objref_class, static_cast<Object *>(object)))->target;
}
