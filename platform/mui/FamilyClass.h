#pragma once
// Family.mui: a Notify object with an ordered list of children, the base of
// the menu classes. Children are disposed with their family; user data
// look-ups (MUIM_FindUData ...) look into them. Main task only.

#include "platform/mui/NotifyClass.h"

extern "C" {

// MUIM_Family_AddHead / AddTail / Remove {obj}; MUIM_Family_Insert {obj,
// pred} (after pred, a child; NULL: first); MUIM_Family_Sort {NULL-ended
// objects: these first, in this order}; MUIM_Family_Transfer {family}: all
// children move to the end of the other family. OM_ADDMEMBER/OM_REMMEMBER
// are AddTail/Remove. FALSE when obj already has a parent (add) or is not a
// child (remove, insert after).
struct MUIP_Family_AddTail {
    IPTR MethodID;
    Object *obj;
};
using MUIP_Family_AddHead = MUIP_Family_AddTail;
using MUIP_Family_Remove = MUIP_Family_AddTail;
struct MUIP_Family_Insert {
    IPTR MethodID;
    Object *obj;
    Object *pred;
};
struct MUIP_Family_Sort {
    IPTR MethodID;
    Object *obj[1];
};
struct MUIP_Family_Transfer {
    IPTR MethodID;
    Object *family;
};

// The class (Family.mui); made by the registry.
MUI_CustomClass *FamilyClass_Create(void);

}  // extern "C"
