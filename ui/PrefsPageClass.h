#pragma once
// What every page of the settings window shares: a Group.mui subclass that
// keeps the page's gadget bindings (ui/PrefsGadget.h), checks them before
// the page may be left and writes them into the edit overlay when it is
// disposed; and the builders of frames, rows and labels the pages are made
// of. Each page class is a subclass of this one.
//
// Methods:
//   MM_PrefsPage_Check {id}: TRUE when every value may be written back;
//     otherwise a requester says what is wrong, the gadget becomes the
//     window's active object and the answer is FALSE.
//   MM_PrefsPage_Gadget {id, prefId}: the gadget bound to that setting, or
//     NULL.
// Attribute (at creation only): MA_PrefsPage_Bindings, a PrefsBindings *
// whose contents the page takes over.
//
// Main task only.

#include <vector>

#include "include/UIIds.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/Object.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/MUIClass.h"
#include "ui/PrefsGadget.h"

struct MP_PrefsPage_Gadget {
    IPTR MethodID;
    IPTR prefId;
};

[[nodiscard]] BOOL PrefsPageClass_Create();
void PrefsPageClass_Delete();
[[nodiscard]] MUI_CustomClass *PrefsPageClass_Get();

/// A subclass of the page class with its own instance data and dispatcher.
[[nodiscard]] MUI_CustomClass *PrefsPage_CreateSubclass(ULONG dataSize, IPTR (*dispatcher)(IClass *, Object *, Msg));

/// The Create and Delete of a page class kept in *slot.
[[nodiscard]] BOOL PrefsPage_CreateClass(MUI_CustomClass **slot, ULONG dataSize,
                                         IPTR (*dispatcher)(IClass *, Object *, Msg));
void PrefsPage_DeleteClass(MUI_CustomClass **slot);

/// The dispatcher of a page class whose only method of its own is OM_NEW.
template <IPTR (*OnNew)(IClass *, Object *, opSet *)>
IPTR PrefsPage_NewOnlyDispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return OnNew(cl, obj, reinterpret_cast<opSet *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

/// The dispatcher of a page class whose only methods of its own are OM_NEW
/// and OM_DISPOSE.
template <IPTR (*OnNew)(IClass *, Object *, opSet *), IPTR (*OnDispose)(IClass *, Object *, Msg)>
IPTR PrefsPage_NewDisposeDispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return OnNew(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return OnDispose(cl, obj, msg);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

/// The superclass's OM_NEW for a page subclass: a vertical group holding
/// content, taking over bindings. When content is NULL, or the superclass
/// fails, the parts are disposed of and the answer is 0.
IPTR PrefsPage_New(IClass *cl, Object *obj, opSet *msg, Object *content, PrefsBindings &bindings);

/// The bindings of a page (a page made by PrefsPage_New).
[[nodiscard]] PrefsBindings *PrefsPage_Bindings(Object *page);

/// A group of children (NULL children: the others are disposed of and the
/// answer is NULL). columns > 0 makes a grid of that many columns; horiz
/// a row. title != 0 gives a group frame with that catalog text.
[[nodiscard]] Object *PrefsPage_Group(const std::vector<Object *> &children, BOOL horiz = FALSE,
                                      ULONG columns = 0, ULONG title = 0);
[[nodiscard]] inline Object *PrefsPage_Row(const std::vector<Object *> &children)
{
    return PrefsPage_Group(children, TRUE);
}
[[nodiscard]] inline Object *PrefsPage_Frame(ULONG title, const std::vector<Object *> &children,
                                             ULONG columns = 0)
{
    return PrefsPage_Group(children, FALSE, columns, title);
}

/// A label with catalog text (its '_' letter shown), a plain text (no
/// escapes of its own are taken from outside: callers pass catalog texts),
/// fillers and a bar.
[[nodiscard]] Object *PrefsPage_Label(ULONG text);
[[nodiscard]] Object *PrefsPage_Text(CONST_STRPTR text);
[[nodiscard]] Object *PrefsPage_HSpace();
[[nodiscard]] Object *PrefsPage_VSpace();
[[nodiscard]] Object *PrefsPage_HBar();

/// A row of a space, the label, the gadget and a space.
[[nodiscard]] Object *PrefsPage_LabelRow(ULONG label, Object *gadget);

/// Sets an attribute of a gadget (NULL is ignored), with notification.
void PrefsPage_Set(Object *gadget, IPTR attribute, IPTR value);
