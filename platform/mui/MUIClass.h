#pragma once
// The toolkit's classes: the registry of built-in and outside classes by
// name ("Group.mui", "NList.mcc") with their version and revision, custom
// classes made on them, and object creation by class name.
//
// This is a C ABI: plug-ins subclass toolkit classes through these calls.
// Main task only, except MUI_Error/MUI_SetError, which keep one error word
// per thread.

#include "platform/base/TagItem.h"
#include "platform/base/Types.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/Object.h"

extern "C" {

// A class made by the toolkit or by MUI_CreateCustomClass.
struct MUI_CustomClass {
    APTR mcc_UserData;         // free for the class's maker
    IClass *mcc_Class;         // the class itself (NewObject with it)
    IClass *mcc_Super;         // its superclass
    CONST_STRPTR mcc_Name;     // the registry name, or NULL for a private class
    ULONG mcc_Version;         // 0: the version of the superclass applies
    ULONG mcc_Revision;
};

// Makes a registered class on first use; NULL when it cannot.
using MUI_ClassBuilder = MUI_CustomClass *(*)(void);

// Error codes of MUI_Error.
constexpr LONG MUIE_OK = 0;
constexpr LONG MUIE_OutOfMemory = 1;
constexpr LONG MUIE_OutOfGfxMemory = 2;
constexpr LONG MUIE_InvalidWindowObject = 3;
constexpr LONG MUIE_MissingLibrary = 4;  // no class of that name
constexpr LONG MUIE_NoARexx = 5;
constexpr LONG MUIE_SingleTask = 6;      // another instance of the application runs

// Registers a class under name (copied; case matters) with its version and
// revision. The builder is called on first use (MUI_GetClass) and its class
// is kept until MUI_DeleteClasses. FALSE when the name is taken.
BOOL MUI_RegisterClass(CONST_STRPTR name, ULONG version, ULONG revision, MUI_ClassBuilder builder);

// The class of this name, made on first use; NULL (MUI_Error
// MUIE_MissingLibrary) when no class has that name or it cannot be made.
[[nodiscard]] MUI_CustomClass *MUI_GetCustomClass(CONST_STRPTR name);
[[nodiscard]] IClass *MUI_GetClass(CONST_STRPTR name);

// A class below the registered class supername or, when supermcc is given,
// below that custom class. dataSize is the instance data this level adds;
// dispatcher gets every method (unknown ones go on with DoSuperMethodA).
// base is accepted for the calling convention and unused. NULL when the
// superclass is unknown or memory is short.
[[nodiscard]] MUI_CustomClass *MUI_CreateCustomClass(APTR base, CONST_STRPTR supername, MUI_CustomClass *supermcc,
                                                     ULONG dataSize, ClassDispatcher dispatcher);

// Frees a custom class. FALSE (nothing freed) while objects or subclasses of
// it exist, or for a registered class (those live until MUI_DeleteClasses).
BOOL MUI_DeleteCustomClass(MUI_CustomClass *mcc);

// The custom-class record of a class made by the toolkit, or NULL.
MUI_CustomClass *MUI_CustomClassOf(IClass *cl);

// The version and revision of an object's class: those of the nearest class
// in its chain that has a version. FALSE when none has.
BOOL MUI_ClassVersion(IClass *cl, ULONG *version, ULONG *revision);

// TRUE when obj's class is cl or a subclass of it.
BOOL MUI_IsKindOf(Object *obj, IClass *cl);

// An object of the registered class name; NULL (MUI_Error tells why) when
// the class is unknown or the object refused the tags.
[[nodiscard]] Object *MUI_NewObjectA(CONST_STRPTR className, const TagItem *tags);

// Disposes of an object (and, for groups, windows and applications, of
// everything in it). NULL is ignored.
void MUI_DisposeObject(Object *obj);

// The calling thread's last toolkit error (MUIE_), and setting it; set
// answers the previous value.
LONG MUI_Error(void);
LONG MUI_SetError(LONG error);

// Frees every registered class whose objects are all gone (test and
// shut-down use). Answers the number of classes still alive.
ULONG MUI_DeleteClasses(void);

}  // extern "C"

template <typename... Args>
[[nodiscard]] inline Object *MUI_NewObject(CONST_STRPTR className, Args... tags)
{
    intuition_detail::TagBuffer<Args...> buffer(tags...);
    return MUI_NewObjectA(className, buffer.items);
}

// For the toolkit's own class files: a registered class's record (its name
// and version are filled in by the registry).
MUI_CustomClass *MUI_MakeBuiltinClass(IClass *super, ULONG dataSize, ClassDispatcher dispatcher);
