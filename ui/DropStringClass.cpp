// The drop string: a text field that takes a dropped field's text.

#include "ui/DropStringClass.h"

#include "platform/base/TagItem.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Lets string fields exchange their text by drag and drop when they carry the same owner value.
// The value is read once, from the creation tags, and handed out again through OM_GET, which is
// how on_DragQuery of one field learns the owner of another. MUI sends the drop only after the
// query accepted the object, so on_DragDrop does not compare owners again.
struct DropStringData {
    IPTR owner;
};

MUI_CustomClass *g_class = nullptr;

DropStringData *data_of(IClass *cl, Object *obj) { return static_cast<DropStringData *>(INST_DATA(cl, obj)); }

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (obj)
        data_of(cl, obj)->owner = GetTagData(MA_DropString_Owner, 0, msg->ops_AttrList);
    return IPTR(obj);
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    if (msg->opg_AttrID != MA_DropString_Owner)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    *msg->opg_Storage = data_of(cl, obj)->owner;
    return TRUE;
}

IPTR on_DragQuery(IClass *cl, Object *obj, const MUIP_DragQuery *msg)
{
    if (!msg->obj || msg->obj == obj)
        return MUIV_DragQuery_Refuse;
    IPTR owner = 0;
    // An object that does not know the attribute counts as owner 0, so it matches a field that was
    // made without an owner.
    if (!GetAttr(MA_DropString_Owner, msg->obj, &owner))
        owner = 0;
    return owner == data_of(cl, obj)->owner ? MUIV_DragQuery_Accept : MUIV_DragQuery_Refuse;
}

IPTR on_DragDrop(Object *obj, const MUIP_DragDrop *msg)
{
    IPTR contents = 0;
    // A failed GetAttr means the object has no string contents; the field then keeps its text.
    if (msg->obj && GetAttr(MUIA_String_Contents, msg->obj, &contents))
        SetAttrs(obj, MUIA_String_Contents, contents, TAG_DONE);
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MUIM_DragQuery: return on_DragQuery(cl, obj, reinterpret_cast<MUIP_DragQuery *>(msg));
    case MUIM_DragDrop: return on_DragDrop(obj, reinterpret_cast<MUIP_DragDrop *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL DropString_CreateClass()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Inkline.mcc", nullptr, sizeof(DropStringData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void DropString_DeleteClass()
{
    // MUI refuses the deletion while objects of the class exist. The pointer is then kept, so a
    // later call can try again.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *DropString_GetClass() { return g_class; }
