// A frame without a document: an empty group of the size it is given.

#include "document/EmptyFrameClass.h"

#include <string_view>

#include "document/Layout.h"
#include "document/LayoutGroupClass.h"
#include "include/ScriptIds.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"

namespace {

// Makes a layout group that stores a copied name and answers both layout passes itself. The
// factory checks the call and passes the document and name as tags; the superclass then makes the
// object before the name is stored in it. In layout the frame asks for as little as one pixel and
// later takes the size of its slot. The layout group class has to exist before this one is
// created.
MUI_CustomClass *g_class = nullptr;

struct EmptyFrameData {
    char *name;
};

EmptyFrameData *data_of(IClass *cl, Object *obj) { return static_cast<EmptyFrameData *>(INST_DATA(cl, obj)); }

void set_name(EmptyFrameData *data, const TagItem *tags)
{
    // When the factory has no name it sends TAG_IGNORE, so nothing is found here and the field
    // stays NULL.
    if (const TagItem *tag = FindTagItem(MA_JsName, tags))
        Layout_ReplaceString(&data->name, reinterpret_cast<const char *>(tag->ti_Data));
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (obj)
        set_name(data_of(cl, obj), msg->ops_AttrList);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    // Freed before the superclass call, which releases the instance data holding the pointer.
    Layout_FreeString(&data_of(cl, obj)->name);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    if (msg->opg_AttrID != MA_JsName)
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    *msg->opg_Storage = reinterpret_cast<IPTR>(data_of(cl, obj)->name);
    return TRUE;
}

// A frame fills its slot: the offered size is its size.
IPTR on_Place(Object *obj, LayoutMsg *msg)
{
    LayoutBox *box = Layout_GetBox(obj);
    // Placing completes this frame's layout, so its request for one is cleared; the mask leaves
    // the other flag bits alone.
    box->flags &= UBYTE(~LAYOUT_FLAG_NEEDSLAYOUT);
    // An offered size of 0 or 1 gives 1, so the box does not collapse to nothing.
    box->width = msg->width > 1 ? LONG(msg->width) : 1;
    box->height = msg->height > 1 ? LONG(msg->height) : 1;
    return reinterpret_cast<IPTR>(box);
}

IPTR on_MinMax(Object *obj, LayoutMsg *msg)
{
    LayoutBox *box = Layout_GetBox(obj);
    // The minimum of 1 keeps the frame from forcing its slot open. With 300 by 200 on offer, 300
    // goes into the summed width and 200 into both offered heights.
    box->minWidth = box->maxWidth = box->minHeight = 1;
    box->sumWidth = LONG(msg->width);
    box->offeredHeight = box->offeredHeight2 = LONG(msg->height);
    return reinterpret_cast<IPTR>(box);
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MM_Layout_MinMax: return on_MinMax(obj, reinterpret_cast<LayoutMsg *>(msg));
    case MM_Layout_Place: return on_Place(obj, reinterpret_cast<LayoutMsg *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL EmptyFrameClass_Create()
{
    if (!g_class && LayoutGroupClass_Get())
        g_class =
            MUI_CreateCustomClass(nullptr, nullptr, LayoutGroupClass_Get(), sizeof(EmptyFrameData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void EmptyFrameClass_Delete()
{
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *EmptyFrameClass_Get() { return g_class; }

Object *EmptyFrame_New(const HTMLFactoryCall *call)
{
    if (!g_class || !call->frame)
        return nullptr;
    // "_unnamed" is what the dispatcher gives a FRAME without a NAME.
    const char *name = call->frame->name && std::string_view(call->frame->name) != "_unnamed" ? call->frame->name
                                                                                              : nullptr;
    // TAG_IGNORE makes the list reader skip the NULL name paired with it, and a later read of
    // MA_JsName then answers NULL.
    return NewObject(g_class->mcc_Class, nullptr, MA_Layout_Doc, call->doc, name ? IPTR(MA_JsName) : IPTR(TAG_IGNORE), name,
                     TAG_DONE);
}
