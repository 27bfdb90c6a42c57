#pragma once
// Objects: creating, disposing, and sending methods. The calls ending in A
// take a message or tag list the caller built; the variadic forms build it
// from their arguments (each argument one pointer-sized word).
//
// Objects are touched only in the main task. A NULL object is accepted by
// every call: the method is not sent and the answer is 0.

#include <type_traits>

#include "platform/base/Hook.h"
#include "platform/base/TagItem.h"
#include "platform/base/Types.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"

extern "C" {

// A new object of the class given by pointer or, when cl is NULL, by public
// name. The tags go to OM_NEW of every level. NULL when the class is not
// found, memory is short or a level refused the tags.
[[nodiscard]] Object *NewObjectA(IClass *cl, ClassID id, const TagItem *tags);

// Sends OM_DISPOSE to the object (each level frees its part, then the
// superclass); the object is gone afterwards.
void DisposeObject(Object *obj);

// OM_SET with the tags; the answer of the dispatchers (non-zero usually
// means something visible changed).
IPTR SetAttrsA(Object *obj, const TagItem *tags);

// OM_GET: stores the value in *storage and answers TRUE; FALSE when the
// attribute is unknown to every level (storage untouched).
ULONG GetAttr(IPTR attrID, Object *obj, IPTR *storage);

// Sends the message to the object's true class.
IPTR DoMethodA(Object *obj, Msg msg);

// Sends the message to the superclass of cl (used inside cl's dispatcher).
IPTR DoSuperMethodA(IClass *cl, Object *obj, Msg msg);

// Sends the message to cl, as if the object were of that class.
IPTR CoerceMethodA(IClass *cl, Object *obj, Msg msg);

// The hook called with (hook, object, NULL) once for every object just
// before its memory is freed, so queued calls to it can be forgotten. NULL
// removes it. Answers the previous hook.
Hook *Intuition_SetDisposeHook(Hook *hook);

// The number of objects alive (all classes); for tests and leak checks.
ULONG Intuition_ObjectCount(void);

}  // extern "C"

namespace intuition_detail {
template <typename T>
inline IPTR to_word(T value)
{
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<IPTR>(value);
    else if constexpr (std::is_null_pointer_v<T>)
        return 0;
    else if constexpr (std::is_enum_v<T>)
        return static_cast<IPTR>(value);
    else
        return static_cast<IPTR>(value);
}

// Builds a tag list from tag, value pairs; a closing TAG_DONE is added, so
// the caller's own TAG_DONE (usual) or its absence both work.
template <typename... Args>
struct TagBuffer {
    static constexpr size_t count = (sizeof...(Args) + 1) / 2 + 1;
    TagItem items[count];
    explicit TagBuffer(Args... args)
    {
        IPTR words[] = {to_word(args)..., TAG_DONE, 0, 0};
        for (size_t i = 0; i < count; ++i) {
            items[i].ti_Tag = words[2 * i];
            items[i].ti_Data = words[2 * i + 1];
        }
        items[count - 1] = {TAG_DONE, 0};
    }
};
}  // namespace intuition_detail

template <typename... Args>
[[nodiscard]] inline Object *NewObject(IClass *cl, ClassID id, Args... tags)
{
    intuition_detail::TagBuffer<Args...> buffer(tags...);
    return NewObjectA(cl, id, buffer.items);
}

template <typename... Args>
inline IPTR SetAttrs(Object *obj, Args... tags)
{
    intuition_detail::TagBuffer<Args...> buffer(tags...);
    return SetAttrsA(obj, buffer.items);
}

template <typename... Args>
inline IPTR DoMethod(Object *obj, IPTR methodID, Args... words)
{
    IPTR message[] = {methodID, intuition_detail::to_word(words)...};
    return DoMethodA(obj, reinterpret_cast<Msg>(message));
}

template <typename... Args>
inline IPTR DoSuperMethod(IClass *cl, Object *obj, IPTR methodID, Args... words)
{
    IPTR message[] = {methodID, intuition_detail::to_word(words)...};
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(message));
}

template <typename... Args>
inline IPTR CoerceMethod(IClass *cl, Object *obj, IPTR methodID, Args... words)
{
    IPTR message[] = {methodID, intuition_detail::to_word(words)...};
    return CoerceMethodA(cl, obj, reinterpret_cast<Msg>(message));
}
