#pragma once
// Classes of the object system. A class is a dispatcher (a hook that gets
// every method sent to its objects), a superclass and the size of the
// instance data it adds. Instance data of the levels of a class chain lie one
// after another in the object, each level aligned to 16 bytes, the root's
// (empty) first; INST_DATA finds a level's part.
//
// This is a C ABI: plug-ins (shared objects) make classes of their own on
// host classes and create objects of host classes through these calls.
// Main task only, except FindClass, which any thread may call.

#include <cstddef>

#include "platform/base/Hook.h"
#include "platform/base/TagItem.h"
#include "platform/base/Types.h"

extern "C" {

// An object is opaque: its memory is its classes' instance data, with a
// private header in front of it.
struct Object;

// Every method message starts with the method's identifier word.
struct MethodMsg {
    IPTR MethodID;
};
using Msg = MethodMsg *;

using ClassID = CONST_STRPTR;

struct IClass;

// The memory of a class's objects (header and instance data together), for
// a class with many small objects: blocks of `size` bytes, 16-byte aligned,
// uninitialised (the root class clears them); ca_Free gets the size asked.
struct ClassAllocator {
    void *(*ca_Alloc)(size_t size);
    void (*ca_Free)(void *memory, size_t size);
};
using ClassDispatcher = IPTR (*)(IClass *cl, Object *obj, Msg msg);

struct IClass {
    // Called for every method. Its hook argument is this class (the hook is
    // the record's first member). MakeClass sets h_Entry to a call of
    // cl_Function; a class may set h_Entry itself instead.
    Hook cl_Dispatcher;
    ClassDispatcher cl_Function;  // NULL: every method goes to the superclass
    IClass *cl_Super;             // NULL only for the root class
    STRPTR cl_ID;                 // the class's name (owned by the class), or NULL
    ULONG cl_InstOffset;          // where this level's instance data starts
    ULONG cl_InstSize;            // the size this level adds
    IPTR cl_UserData;             // free for the class's maker
    ULONG cl_SubclassCount;
    ULONG cl_ObjectCount;
    ULONG cl_Flags;               // CLF_ bits
    // NULL: the C library's. Set by SetClassAllocator; a class made below
    // this one takes its superclass's. Objects of a class with an allocator
    // have no list link (OM_ADDTAIL refuses them), so their header is the
    // class pointer and a word for the class (OBJECT_WORD): 16 bytes
    // instead of 32.
    const ClassAllocator *cl_Allocator;
};

constexpr ULONG CLF_INLIST = 0x00000001;  // public: in the list FindClass searches

// The root class of every chain; it handles the OM_ methods (RootClass.h).
#define ROOTCLASS "rootclass"

// A class below the superclass given by pointer (superPtr) or, when that is
// NULL, by public name (superId). id is the class's name (copied; may be
// NULL for a private class). instSize is the instance data this level adds.
// flags is 0. NULL when the superclass is not found or memory is short.
[[nodiscard]] IClass *MakeClass(ClassID id, ClassID superId, IClass *superPtr, ULONG instSize, ULONG flags);

// Frees a class made by MakeClass. Refused (FALSE, nothing changed) while
// objects or subclasses of it exist; a public class is removed from the
// list first. TRUE when freed. The root class is never freed.
BOOL FreeClass(IClass *cl);

// Makes a named class public. FALSE when it has no name, is already public
// or another public class has the same name.
BOOL AddClass(IClass *cl);

// Takes a class out of the public list (no effect when it is not in it).
void RemoveClass(IClass *cl);

// The public class of this name (case matters), or NULL.
[[nodiscard]] IClass *FindClass(ClassID id);

// Sets the class's cl_Function and makes h_Entry call it.
void SetClassDispatcher(IClass *cl, ClassDispatcher function);

// Gives the class (and the subclasses made after it) its own allocator
// (NULL: the C library's). Refused (FALSE) while objects or subclasses of it
// exist, and for the root class.
BOOL SetClassAllocator(IClass *cl, const ClassAllocator *allocator);

}  // extern "C"

// How many bytes before an object its class pointer lies (in the object
// system's private header, which checks this value).
constexpr size_t kObjectClassBack = 16;

// The class an object belongs to (its true class); NULL for NULL. In line:
// the script engine asks this for nearly every value it touches.
inline IClass *OCLASS(Object *obj)
{
    return obj ? *reinterpret_cast<IClass *const *>(reinterpret_cast<const char *>(obj) - kObjectClassBack)
               : nullptr;
}

// How many bytes before an object of a class with its own allocator its
// header word lies.
constexpr size_t kObjectWordBack = 8;

// The header word of an object of a class with its own allocator
// (cl_Allocator): free for its classes' use, zero at creation. Objects of
// other classes have none.
inline IPTR &OBJECT_WORD(Object *obj)
{
    return *reinterpret_cast<IPTR *>(reinterpret_cast<char *>(obj) - kObjectWordBack);
}

// This class level's instance data in the object.
inline void *INST_DATA(IClass *cl, Object *obj)
{
    return reinterpret_cast<char *>(obj) + cl->cl_InstOffset;
}

// The class behind a dispatcher hook (the hook is the class's first member).
inline IClass *ClassOfHook(Hook *hook) { return reinterpret_cast<IClass *>(hook); }
