#pragma once
// The root class's methods and their messages. Every class chain ends in the
// root class, so an unknown method sent to any object ends here and answers 0.
//
// What the root class does:
// - OM_NEW: allocates the object for the true class (the "object" argument
//   of OM_NEW is that class), zero-filled, and answers it (NULL on failure);
//   each level's dispatcher calls its superclass first, then fills its part.
// - OM_DISPOSE: calls the dispose hook (Object.h), then frees the memory.
// - OM_ADDTAIL / OM_REMOVE: the object's own list link, for keeping objects
//   in a List without extra memory. The link is a MinNode: such a list is
//   walked and changed through its links only (no names or priorities).
// - OM_SET, OM_GET, OM_UPDATE, OM_NOTIFY, OM_ADDMEMBER, OM_REMMEMBER and
//   every other method: nothing, answer 0 (OM_GET: attribute unknown).

#include "platform/base/List.h"
#include "platform/base/TagItem.h"
#include "platform/base/Types.h"
#include "platform/intuition/IClass.h"

constexpr IPTR OM_NEW = 0x101;
constexpr IPTR OM_DISPOSE = 0x102;
constexpr IPTR OM_SET = 0x103;
constexpr IPTR OM_GET = 0x104;
constexpr IPTR OM_ADDMEMBER = 0x111;
constexpr IPTR OM_REMMEMBER = 0x112;
constexpr IPTR OM_ADDTAIL = 0x113;
constexpr IPTR OM_REMOVE = 0x114;
constexpr IPTR OM_NOTIFY = 0x115;
constexpr IPTR OM_UPDATE = 0x116;

extern "C" {

// OM_NEW and OM_SET. The tag list belongs to the caller.
struct opSet {
    IPTR MethodID;
    TagItem *ops_AttrList;
    APTR ops_GInfo;  // drawing context of a gadget, NULL here
};

// OM_GET: stores the attribute's value in *opg_Storage and answers TRUE;
// FALSE (storage untouched) when no level knows the attribute.
struct opGet {
    IPTR MethodID;
    IPTR opg_AttrID;
    IPTR *opg_Storage;
};

// OM_ADDTAIL: appends the object to a list through its own link.
struct opAddTail {
    IPTR MethodID;
    List *opat_List;
};

// OM_ADDMEMBER and OM_REMMEMBER: a container takes or gives up a member.
struct opMember {
    IPTR MethodID;
    Object *opam_Object;
};

// OM_UPDATE and OM_NOTIFY: attribute changes told to an object, or by it to
// its targets. opu_Flags: OPUF_INTERIM while a change is still going on.
struct opUpdate {
    IPTR MethodID;
    TagItem *opu_AttrList;
    APTR opu_GInfo;
    IPTR opu_Flags;
};

constexpr IPTR OPUF_INTERIM = 0x1;

}  // extern "C"
