// The class registry: built-in classes are made on first use, outside
// classes register a builder; every class made here has a record that
// carries its name and version.

#include "platform/mui/MUIClass.h"

#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/mui/ApplicationClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/BalanceClass.h"
#include "platform/mui/BitmapClass.h"
#include "platform/mui/CycleClass.h"
#include "platform/mui/DataspaceClass.h"
#include "platform/mui/FamilyClass.h"
#include "platform/mui/FloattextClass.h"
#include "platform/mui/GaugeClass.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/ImageClass.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MenuClass.h"
#include "platform/mui/MenuitemClass.h"
#include "platform/mui/MenustripClass.h"
#include "platform/mui/NotifyClass.h"
#include "platform/mui/PropClass.h"
#include "platform/mui/RadioClass.h"
#include "platform/mui/RectangleClass.h"
#include "platform/mui/MUIExtraClasses.h"
#include "platform/mui/RegisterClass.h"
#include "platform/mui/ScrollgroupClass.h"
#include "platform/mui/SliderClass.h"
#include "platform/mui/InklinescrollClass.h"
#include "platform/mui/StringClass.h"
#include "platform/mui/TextClass.h"
#include "platform/mui/VirtgroupClass.h"
#include "platform/mui/WindowClass.h"

namespace {

// The toolkit's own version, as classes report it through MUIA_Version.
constexpr ULONG kToolkitVersion = 20;
constexpr ULONG kToolkitRevision = 2200;

// One class name and how to make it. made stays NULL until the builder has succeeded, and becomes
// NULL again when MUI_DeleteClasses frees the class, so a later request builds it anew.
struct Registration {
    std::string name;
    ULONG version;
    ULONG revision;
    MUI_ClassBuilder builder;
    MUI_CustomClass *made;
    bool building;
};

// entries is searched by name, records by class pointer. records also holds private classes from
// MUI_CreateCustomClass, which have no entry and are absent from madeOrder.
struct Registry {
    // A push_back may move the elements, so a Registration pointer must not be kept across a call
    // that can register a class.
    std::vector<Registration> entries;
    std::unordered_map<IClass *, MUI_CustomClass *> records;
    std::vector<MUI_CustomClass *> madeOrder;  // registered classes, in the order made
    bool builtinsAdded = false;
};

Registry &registry()
{
    // Never destroyed: classes may outlive static destructors, and the
    // records stay reachable for leak checks.
    static Registry *instance = new Registry;
    return *instance;
}

thread_local LONG t_error = MUIE_OK;

void add_builtins(Registry &reg)
{
    if (reg.builtinsAdded)
        return;
    // Set before the lists run, so a lookup made while they fill the registry does not start the
    // filling again.
    reg.builtinsAdded = true;
    struct Builtin {
        CONST_STRPTR name;
        MUI_ClassBuilder builder;
    };
    // Nothing is built here, so the order need not follow the class tree: a builder can fetch its
    // superclass by name when it runs, as ListviewClass_Create does with Group.mui.
    static const Builtin builtins[] = {
        {"Notify.mui", NotifyClass_Create},
        {"Area.mui", AreaClass_Create},
        {"Group.mui", GroupClass_Create},
        {"Virtgroup.mui", VirtgroupClass_Create},
        {"Prop.mui", PropClass_Create},
        {"Scrollbar.mui", ScrollbarClass_Create},
        {"Scrollgroup.mui", ScrollgroupClass_Create},
        {"Register.mui", RegisterClass_Create},
        {"Balance.mui", BalanceClass_Create},
        {"Rectangle.mui", RectangleClass_Create},
        {"Text.mui", TextClass_Create},
        {"Image.mui", ImageClass_Create},
        {"Cycle.mui", CycleClass_Create},
        {"Gauge.mui", GaugeClass_Create},
        {"Floattext.mui", FloattextClass_Create},
        {"List.mui", ListClass_Create},
        {"Listview.mui", ListviewClass_Create},
        {"Slider.mui", SliderClass_Create},
        {"Radio.mui", RadioClass_Create},
        {"String.mui", StringClass_Create},
        {"Inkline.mcc", InklineClass_Create},
        {"Inklinescroll.mcc", InklinescrollClass_Create},
        {"Bitmap.mui", BitmapClass_Create},
        {"Bodychunk.mui", BodychunkClass_Create},
        {"Dataspace.mui", DataspaceClass_Create},
        {"Family.mui", FamilyClass_Create},
        {"Menustrip.mui", MenustripClass_Create},
        {"Menu.mui", MenuClass_Create},
        {"Menuitem.mui", MenuitemClass_Create},
        {"Window.mui", WindowClass_Create},
        {"Application.mui", ApplicationClass_Create},
    };
    for (const Builtin &builtin : builtins)
        reg.entries.push_back({builtin.name, kToolkitVersion, kToolkitRevision, builtin.builder, nullptr, false});
    // The further lists may also restate a core class (an outside class
    // implemented in the core, such as Inkline.mcc) with its own version.
    MUI_AddBuiltin add = [](CONST_STRPTR name, ULONG version, ULONG revision, MUI_ClassBuilder builder) {
        // A name already present takes the new version and revision but keeps its first builder;
        // the builder passed here is then ignored.
        for (Registration &entry : registry().entries) {
            if (entry.name == name) {
                entry.version = version;
                entry.revision = revision;
                return;
            }
        }
        registry().entries.push_back({name, version, revision, builder, nullptr, false});
    };
    MUI_AddGadgetClasses(add);
    MUI_AddOutsideClasses(add);
}

// Exact, case-sensitive search from the front. Filling in the built-in classes first means that a
// lookup, and the duplicate test in MUI_RegisterClass, sees them even on the very first call.
Registration *find_registration(CONST_STRPTR name)
{
    Registry &reg = registry();
    add_builtins(reg);
    for (Registration &entry : reg.entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

MUI_CustomClass *make_record(IClass *cl, IClass *super)
{
    // The empty braces zero the record: no name marks a private class and version 0 defers to the
    // superclass, until MUI_GetCustomClass fills both in for a registered class.
    auto mcc = new (std::nothrow) MUI_CustomClass{};
    if (!mcc)
        return nullptr;
    mcc->mcc_Class = cl;
    mcc->mcc_Super = super;
    registry().records[cl] = mcc;
    return mcc;
}

}  // namespace

extern "C" {

BOOL MUI_RegisterClass(CONST_STRPTR name, ULONG version, ULONG revision, MUI_ClassBuilder builder)
{
    if (!name || !*name || !builder || find_registration(name))
        return FALSE;
    registry().entries.push_back({name, version, revision, builder, nullptr, false});
    return TRUE;
}

// Answers the finished record when there is one, otherwise runs the builder. Builders nest: a
// first request for Listview.mui asks for Group.mui inside ListviewClass_Create, and that inner
// call finishes before the outer one goes on.
MUI_CustomClass *MUI_GetCustomClass(CONST_STRPTR name)
{
    Registration *entry = name ? find_registration(name) : nullptr;
    if (!entry) {
        MUI_SetError(MUIE_MissingLibrary);
        return nullptr;
    }
    if (entry->made)
        return entry->made;
    if (entry->building) {  // a builder that asks for its own class
        MUI_SetError(MUIE_MissingLibrary);
        return nullptr;
    }
    // Catches a cycle: a nested request for the same name gets NULL instead of recursing without
    // end.
    entry->building = true;
    MUI_CustomClass *mcc = entry->builder();
    // The builder may have added registrations: find the entry again.
    entry = find_registration(name);
    entry->building = false;
    if (!mcc) {
        MUI_SetError(MUIE_MissingLibrary);
        return nullptr;
    }
    mcc->mcc_Name = entry->name.c_str();
    mcc->mcc_Version = entry->version;
    mcc->mcc_Revision = entry->revision;
    entry->made = mcc;
    // Appended after the builder returns, so a superclass fetched inside it is already in the
    // list. MUI_DeleteClasses relies on this order.
    registry().madeOrder.push_back(mcc);
    return mcc;
}

IClass *MUI_GetClass(CONST_STRPTR name)
{
    MUI_CustomClass *mcc = MUI_GetCustomClass(name);
    return mcc ? mcc->mcc_Class : nullptr;
}

MUI_CustomClass *MUI_CreateCustomClass(APTR base, CONST_STRPTR supername, MUI_CustomClass *supermcc, ULONG dataSize,
                                       ClassDispatcher dispatcher)
{
    (void)base;
    // supermcc wins when both are given; supername is then not looked at. On an unknown name
    // MUI_GetClass has already set the error.
    IClass *super = supermcc ? supermcc->mcc_Class : MUI_GetClass(supername);
    if (!super)
        return nullptr;
    IClass *cl = MakeClass(nullptr, nullptr, super, dataSize, 0);
    if (!cl) {
        MUI_SetError(MUIE_OutOfMemory);
        return nullptr;
    }
    SetClassDispatcher(cl, dispatcher);
    MUI_CustomClass *mcc = make_record(cl, super);
    if (!mcc) {
        FreeClass(cl);
        MUI_SetError(MUIE_OutOfMemory);
        return nullptr;
    }
    return mcc;
}

BOOL MUI_DeleteCustomClass(MUI_CustomClass *mcc)
{
    // A record gets its name when its class is made through the registry, so a name serves as the
    // mark of a registered class.
    if (!mcc || mcc->mcc_Name)
        return FALSE;
    // The record goes last: if FreeClass refuses, class and record both stay usable.
    if (!FreeClass(mcc->mcc_Class))
        return FALSE;
    registry().records.erase(mcc->mcc_Class);
    delete mcc;
    return TRUE;
}

MUI_CustomClass *MUI_CustomClassOf(IClass *cl)
{
    auto &records = registry().records;
    auto found = records.find(cl);
    return found == records.end() ? nullptr : found->second;
}

// Walks up from cl to the first class with a nonzero version. A private class below Group.mui has
// version 0, so the walk goes on to Group.mui, which add_builtins enters with 20 and 2200. Either
// pointer may be NULL, and on FALSE neither target is written.
BOOL MUI_ClassVersion(IClass *cl, ULONG *version, ULONG *revision)
{
    for (; cl; cl = cl->cl_Super) {
        MUI_CustomClass *mcc = MUI_CustomClassOf(cl);
        if (mcc && mcc->mcc_Version) {
            if (version)
                *version = mcc->mcc_Version;
            if (revision)
                *revision = mcc->mcc_Revision;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL MUI_IsKindOf(Object *obj, IClass *cl)
{
    if (!obj || !cl)
        return FALSE;
    for (IClass *walk = OCLASS(obj); walk; walk = walk->cl_Super)
        if (walk == cl)
            return TRUE;
    return FALSE;
}

Object *MUI_NewObjectA(CONST_STRPTR className, const TagItem *tags)
{
    // Cleared first so that the test below can tell a failure that set its own error from one that
    // gave none; the latter is reported as out of memory.
    MUI_SetError(MUIE_OK);
    IClass *cl = MUI_GetClass(className);
    if (!cl)
        return nullptr;
    Object *obj = NewObjectA(cl, nullptr, tags);
    if (!obj && MUI_Error() == MUIE_OK)
        MUI_SetError(MUIE_OutOfMemory);
    return obj;
}

void MUI_DisposeObject(Object *obj) { DisposeObject(obj); }

LONG MUI_Error(void) { return t_error; }

LONG MUI_SetError(LONG error)
{
    LONG previous = t_error;
    t_error = error;
    return previous;
}

ULONG MUI_DeleteClasses(void)
{
    Registry &reg = registry();
    ULONG alive = 0;
    // Subclasses were made after their superclasses: free newest first.
    for (auto it = reg.madeOrder.rbegin(); it != reg.madeOrder.rend();) {
        MUI_CustomClass *mcc = *it;
        // Refused while objects or subclasses exist. A class kept alive this way also keeps its
        // registered superclasses, which are then counted too.
        if (!FreeClass(mcc->mcc_Class)) {
            ++alive;
            ++it;
            continue;
        }
        reg.records.erase(mcc->mcc_Class);
        for (Registration &entry : reg.entries)
            if (entry.made == mcc)
                entry.made = nullptr;
        delete mcc;
        // A reverse iterator's base is one element further on, so next(it).base() is the position
        // of *it itself. With A, B, C in the list and C erased, the wrapped result points at B.
        it = decltype(it)(reg.madeOrder.erase(std::next(it).base()));
    }
    return alive;
}

}  // extern "C"

// Built-in classes call this from their create functions.
MUI_CustomClass *MUI_MakeBuiltinClass(IClass *super, ULONG dataSize, ClassDispatcher dispatcher)
{
    // Lets a create function pass on MUI_GetClass's answer unchecked, as ListviewClass_Create
    // does. No error is set here; MUI_GetCustomClass reports a NULL from a builder as
    // MUIE_MissingLibrary.
    if (!super)
        return nullptr;
    IClass *cl = MakeClass(nullptr, nullptr, super, dataSize, 0);
    if (!cl)
        return nullptr;
    SetClassDispatcher(cl, dispatcher);
    MUI_CustomClass *mcc = make_record(cl, super);
    if (!mcc)
        FreeClass(cl);
    return mcc;
}
