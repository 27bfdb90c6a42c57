// The settings pages' shared class: bindings kept, checked and written
// back; the builders of the pages' groups.

#include "ui/PrefsPageClass.h"

#include <vector>

#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "include/CatalogIds.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/NotifyClass.h"
#include "platform/mui/Requester.h"
#include "platform/mui/WindowClass.h"

namespace {

// Gives every settings page one base class that owns the list tying gadgets to settings. A page's
// OM_NEW builds its gadgets with the group builders below and calls PrefsPage_New, which passes
// content and bindings to this class as tags; on_New here takes the list over. While the page
// lives, the list serves the check and the gadget lookup, and at disposal it is written back and
// deleted. The base class must be created before the page classes and deleted after them.
struct PrefsPageData {
    PrefsBindings *bindings;
};

MUI_CustomClass *g_class = nullptr;

PrefsPageData *data_of(IClass *cl, Object *obj) { return static_cast<PrefsPageData *>(INST_DATA(cl, obj)); }

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    auto given = reinterpret_cast<PrefsBindings *>(GetTagData(MA_PrefsPage_Bindings, 0, msg->ops_AttrList));
    // Allocated before the object exists, so running out of memory needs no half-made page to be
    // undone.
    auto *bindings = new (std::nothrow) PrefsBindings;
    if (!bindings)
        return 0;
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (!obj) {
        delete bindings;
        return 0;
    }
    // The swap leaves the caller's list empty and spares a copy. Without the tag the page keeps
    // its own empty list.
    if (given)
        bindings->swap(*given);
    data_of(cl, obj)->bindings = bindings;
    return IPTR(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    PrefsPageData *data = data_of(cl, obj);
    if (data->bindings) {
        // The values are read from the gadgets, so this must run before the superclass disposes of
        // them. Disposal does not call on_Check; a caller that wants bad values caught sends
        // MM_PrefsPage_Check first.
        PrefsGadget_StoreAll(*data->bindings);
        delete data->bindings;
        data->bindings = nullptr;
    }
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Check(IClass *cl, Object *obj)
{
    ULONG why = 0;
    // On a bad value, why receives the catalog number of the message to show.
    const PrefsBinding *bad = PrefsGadget_FindBad(*data_of(cl, obj)->bindings, &why);
    if (!bad)
        return TRUE;
    Object *window = _win(obj);
    (void)MUI_Request(_app(obj), window, 0, CatalogStrings[MSG_TREVANE_SETTINGS], CatalogStrings[MSG_OK], "%s",
                      CatalogStrings[why]);
    // After the requester is closed, the bad gadget becomes the active one so that the user can
    // correct it at once. A page outside a window skips this.
    if (window)
        SetAttrs(window, MUIA_Window_ActiveObject, IPTR(bad->gadget), TAG_DONE);
    return FALSE;
}

IPTR on_Gadget(IClass *cl, Object *obj, const MP_PrefsPage_Gadget *msg)
{
    return IPTR(PrefsGadget_Find(*data_of(cl, obj)->bindings, ULONG(msg->prefId)));
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case MM_PrefsPage_Check: return on_Check(cl, obj);
    case MM_PrefsPage_Gadget: return on_Gadget(cl, obj, reinterpret_cast<MP_PrefsPage_Gadget *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

// For parts that have no parent yet; null entries are passed over, so a partly failed list can be
// given as it is.
void dispose_all(const std::vector<Object *> &objects)
{
    for (Object *part : objects)
        if (part)
            MUI_DisposeObject(part);
}

}  // namespace

BOOL PrefsPageClass_Create()
{
    // A second call finds the class in place and reports success without making another.
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Group.mui", nullptr, sizeof(PrefsPageData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void PrefsPageClass_Delete()
{
    // MUI refuses to delete a class that is still in use; the pointer is then kept, so the class
    // stays usable and deletion can be tried again.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *PrefsPageClass_Get() { return g_class; }

MUI_CustomClass *PrefsPage_CreateSubclass(ULONG dataSize, IPTR (*subDispatcher)(IClass *, Object *, Msg))
{
    if (!g_class)
        return nullptr;
    // The superclass is given as a class pointer and not by name, because the base class is
    // private to the program.
    return MUI_CreateCustomClass(nullptr, nullptr, g_class, dataSize, subDispatcher);
}

BOOL PrefsPage_CreateClass(MUI_CustomClass **slot, ULONG dataSize, IPTR (*subDispatcher)(IClass *, Object *, Msg))
{
    // Each page class keeps its own slot, and a filled slot is left alone, so creating twice is
    // harmless.
    if (!*slot)
        *slot = PrefsPage_CreateSubclass(dataSize, subDispatcher);
    return *slot ? TRUE : FALSE;
}

void PrefsPage_DeleteClass(MUI_CustomClass **slot)
{
    if (*slot && MUI_DeleteCustomClass(*slot))
        *slot = nullptr;
}

IPTR PrefsPage_New(IClass *cl, Object *obj, opSet *msg, Object *content, PrefsBindings &bindings)
{
    // A builder that failed has already freed its parts, so null content only has to be reported.
    if (!content)
        return 0;
    // The page's own tags come first and TAG_MORE continues with the caller's list, which also
    // supplies the end mark.
    TagItem tags[] = {
        {MUIA_Group_Child, IPTR(content)},
        {MA_PrefsPage_Bindings, IPTR(&bindings)},
        {TAG_MORE, IPTR(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    // The page takes content on success and it is freed here on failure, so callers give it up
    // either way and need no cleanup.
    if (!obj)
        MUI_DisposeObject(content);
    return IPTR(obj);
}

PrefsBindings *PrefsPage_Bindings(Object *page)
{
    // The bindings lie in the base class's part of the object, so the base class must be named
    // here; a page's own class would lead to that page's data.
    return page && g_class ? data_of(g_class->mcc_Class, page)->bindings : nullptr;
}

Object *PrefsPage_Group(const std::vector<Object *> &children, BOOL horiz, ULONG columns, ULONG title)
{
    // One missing child fails the whole group and frees the rest. This lets pages nest builder
    // calls without testing each result.
    for (Object *child : children)
        if (!child) {
            dispose_all(children);
            return nullptr;
        }
    std::vector<TagItem> tags;
    tags.push_back({MUIA_Group_Horiz, IPTR(horiz)});
    if (columns)
        tags.push_back({MUIA_Group_Columns, columns});
    // Catalog number 0 means no title, and then no frame or group background either.
    if (title) {
        tags.push_back({MUIA_Frame, MUIV_Frame_Group});
        tags.push_back({MUIA_FrameTitle, IPTR(CatalogStrings[title])});
        tags.push_back({MUIA_Background, MUII_GroupBack});
    }
    for (Object *child : children)
        tags.push_back({MUIA_Group_Child, IPTR(child)});
    tags.push_back({TAG_DONE, 0});
    Object *group = MUI_NewObjectA("Group.mui", tags.data());
    if (!group)
        dispose_all(children);
    return group;
}

Object *PrefsPage_Label(ULONG text) { return MUI_MakeObject(MUIO_Label, CatalogStrings[text], 0); }

Object *PrefsPage_Text(CONST_STRPTR text) { return MUI_NewObject("Text.mui", MUIA_Text_Contents, text, TAG_DONE); }

Object *PrefsPage_HSpace() { return MUI_MakeObject(MUIO_HSpace, 0); }

Object *PrefsPage_VSpace() { return MUI_MakeObject(MUIO_VSpace, 0); }

Object *PrefsPage_HBar() { return MUI_MakeObject(MUIO_HBar, 2); }

Object *PrefsPage_LabelRow(ULONG label, Object *gadget)
{
    // The spaces on both sides keep label and gadget together in the middle of the row.
    return PrefsPage_Row({PrefsPage_HSpace(), PrefsPage_Label(label), gadget, PrefsPage_HSpace()});
}

void PrefsPage_Set(Object *gadget, IPTR attribute, IPTR value)
{
    // A null gadget is ignored, so pages can set attributes before they know whether every gadget
    // was made.
    if (gadget)
        SetAttrs(gadget, attribute, value, TAG_DONE);
}
