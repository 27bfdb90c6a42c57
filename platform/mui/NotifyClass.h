#pragma once
// Notify.mui, the root of every toolkit class: attributes that notify other
// objects when they are set (MUIM_Notify), the set helpers, user data look-
// ups, export/import, and the object's parent.
//
// Setting attributes: a class handles the tags it knows in OM_SET and then
// passes OM_SET to its superclass; when the tags reach Notify.mui, every
// notification on a tag of the list runs, in the order the notifications
// were added. MUIA_NoNotify TRUE in the same list runs none of them. A
// notification does not run again while it is running (so two objects that
// notify each other stop after one round).
//
// Main task only.

#include "platform/base/Hook.h"
#include "platform/base/List.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"
#include "platform/mui/MUIFormat.h"
#include "platform/mui/MUIIdentifiers.h"

extern "C" {

// MUIM_Notify: when TrigAttr is set to TrigVal (or MUIV_EveryTime: to any
// value), send the FollowParams words that follow to DestObj (an object or
// MUIV_Notify_Self/Window/Application/Parent, resolved when it runs). The
// words are copied; in them MUIV_TriggerValue becomes the value set and
// MUIV_NotTriggerValue its negation (1 for 0, else 0). Answers TRUE, FALSE
// when memory is short.
struct MUIP_Notify {
    IPTR MethodID;
    IPTR TrigAttr;
    IPTR TrigVal;
    IPTR DestObj;
    IPTR FollowParams;
    IPTR Params[1];  // FollowParams words: the method id and its arguments
};

// MUIM_KillNotify: removes the notifications on TrigAttr (answers their
// number). MUIM_KillNotifyObj: only those that go to dest.
struct MUIP_KillNotify {
    IPTR MethodID;
    IPTR TrigAttr;
};
struct MUIP_KillNotifyObj {
    IPTR MethodID;
    IPTR TrigAttr;
    IPTR dest;
};

// MUIM_Set and MUIM_NoNotifySet (the latter without notifications).
struct MUIP_Set {
    IPTR MethodID;
    IPTR Attr;
    IPTR Val;
};
using MUIP_NoNotifySet = MUIP_Set;

// MUIM_MultiSet: sets Attr to Val on every object of the NULL-ended list
// that follows.
struct MUIP_MultiSet {
    IPTR MethodID;
    IPTR Attr;
    IPTR Val;
    IPTR Obj[1];
};

// MUIM_SetAsString: sets Attr to the text that Format makes of the words
// that follow (MUI_FormatText's conversions); the text lives until the call
// returns, so the attribute's class must copy it.
struct MUIP_SetAsString {
    IPTR MethodID;
    IPTR Attr;
    IPTR Format;
    IPTR Val[1];
};

// MUIM_WriteLong: stores Val as a 32-bit number at Memory. MUIM_WriteString:
// copies the text Str (with its NUL) to Memory, which must hold it.
struct MUIP_WriteLong {
    IPTR MethodID;
    IPTR Val;
    IPTR Memory;
};
struct MUIP_WriteString {
    IPTR MethodID;
    IPTR Str;
    IPTR Memory;
};

// MUIM_CallHook: calls Hook with this object and a pointer to the words
// that follow; answers the hook's answer.
struct MUIP_CallHook {
    IPTR MethodID;
    IPTR Hook;
    IPTR Param[1];
};

// MUIM_FindUData: the object (this one or, in groups and families, one
// inside it, depth first) whose MUIA_UserData is udata, or NULL.
// MUIM_GetUData: reads attr of that object into *storage (TRUE when found).
// MUIM_SetUData: sets attr on every such object; MUIM_SetUDataOnce on the
// first only.
struct MUIP_FindUData {
    IPTR MethodID;
    IPTR udata;
};
struct MUIP_GetUData {
    IPTR MethodID;
    IPTR udata;
    IPTR attr;
    IPTR *storage;
};
struct MUIP_SetUData {
    IPTR MethodID;
    IPTR udata;
    IPTR attr;
    IPTR val;
};
using MUIP_SetUDataOnce = MUIP_SetUData;

// MUIM_Export / MUIM_Import: an object with a value and a MUIA_ObjectID
// writes it to / reads it from the Dataspace; groups pass them to their
// children. Notify.mui itself stores nothing (answers 0).
struct MUIP_Export {
    IPTR MethodID;
    Object *dataspace;
};
using MUIP_Import = MUIP_Export;

// MUIM_ConnectParent / MUIM_DisconnectParent: sent by a group, family,
// window or application when it takes or gives up the object.
struct MUIP_ConnectParent {
    IPTR MethodID;
    Object *parent;
};

// What an object is, for finding its window and application (set by the
// toolkit's classes at creation).
constexpr ULONG MUI_ROLE_AREA = 0x01;
constexpr ULONG MUI_ROLE_GROUP = 0x02;
constexpr ULONG MUI_ROLE_WINDOW = 0x04;
constexpr ULONG MUI_ROLE_APPLICATION = 0x08;
constexpr ULONG MUI_ROLE_FAMILY = 0x10;

// The object's parent (NULL without one). obj must be a toolkit object.
Object *MUI_ParentOf(Object *obj);
// The nearest object, obj itself included, up the parent chain with this
// role, or NULL.
Object *MUI_AncestorWithRole(Object *obj, ULONG role);
ULONG MUI_RoleOf(Object *obj);
void MUI_SetRole(Object *obj, ULONG role);

// Child lists of groups and families are MinLists of the children's own
// links (no memory of their own). The link of an object, and the object of
// a link.
MinNode *MUI_ChildLink(Object *obj);
Object *MUI_LinkObject(MinNode *node);

// Walks a child list (MUIA_Group_ChildList): start with *state =
// list->mlh_Head; answers the next child, NULL at the end.
Object *NextObject(APTR *state);

// The class (Notify.mui); made by the registry.
MUI_CustomClass *NotifyClass_Create(void);

}  // extern "C"
