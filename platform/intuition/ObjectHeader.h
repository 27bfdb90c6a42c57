#pragma once
// The private header in front of every object's instance data (internal to
// the object system; nothing outside platform/intuition includes this).

#include <cstddef>

#include "platform/base/List.h"
#include "platform/intuition/IClass.h"

// Instance data levels and the header are aligned to this.
constexpr ULONG kInstanceAlign = 16;

// The link is a MinNode (no type, priority or name, which no list of
// objects uses), so the header takes 32 bytes, not 48, in front of every
// object.
struct alignas(16) ObjectHeader {
    MinNode oh_Node;  // the link OM_ADDTAIL and OM_REMOVE use
    IClass *oh_Class;
};

// The header of an object whose class has its own allocator: no link, and
// a word for the class (OBJECT_WORD).
struct alignas(16) ShortObjectHeader {
    IClass *oh_Class;
    IPTR oh_Word;
};

static_assert(sizeof(ObjectHeader) - offsetof(ObjectHeader, oh_Class) == kObjectClassBack,
              "OCLASS reads the class this far before the object");
static_assert(sizeof(ShortObjectHeader) - offsetof(ShortObjectHeader, oh_Class) == kObjectClassBack,
              "OCLASS reads the class this far before the object");
static_assert(sizeof(ShortObjectHeader) - offsetof(ShortObjectHeader, oh_Word) == kObjectWordBack,
              "OBJECT_WORD reads the word this far before the object");

// The full header; only for objects of classes without an allocator.
inline ObjectHeader *ObjectHeader_Of(Object *obj)
{
    return reinterpret_cast<ObjectHeader *>(obj) - 1;
}

// The root class, made on first use.
IClass *Intuition_RootClass();

// The root class's dispatcher (RootClass.cpp).
IPTR RootClass_Dispatch(Hook *hook, APTR obj, APTR msg);
