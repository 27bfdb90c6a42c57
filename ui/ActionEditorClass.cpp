// The action editor: a type and an action text, with the text kept per
// type while the user switches.

#include "ui/ActionEditorClass.h"

#include <array>
#include <string>

#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "ui/Action.h"

namespace {

// The types 11 to 16 follow each other without a gap, so a cycle entry is the type minus
// ACTION_COMMAND: type 14 is entry 3.
constexpr LONG TYPE_COUNT = 6;

struct ActionEditorData {
    Object *text;
    Object *cycle;
    LONG entry;  // the type shown, as a cycle entry 0..5
    // Held by pointer because instance data is plain memory in which no C++ constructor runs.
    // on_New allocates it, on_Dispose deletes it.
    std::array<std::string, TYPE_COUNT> *kept;
};

MUI_CustomClass *g_class = nullptr;
// Static because the cycle goes on using the array after its creation; the last slot stays NULL
// and ends the list.
CONST_STRPTR g_types[TYPE_COUNT + 1];
constexpr CONST_STRPTR PLACEHOLDERS[] = {"%u|object's URL", "%l|object's link URL", "%w|object's window URL",
                                         "%p|public screen name", nullptr};

ActionEditorData *data_of(IClass *cl, Object *obj) { return static_cast<ActionEditorData *>(INST_DATA(cl, obj)); }

void set_text(ActionEditorData *data, CONST_STRPTR text)
{
    SetAttrs(data->text, MUIA_NoNotify, TRUE, MUIA_String_Contents, IPTR(text ? text : ""), TAG_DONE);
}

void forget(ActionEditorData *data)
{
    for (std::string &text : *data->kept)
        text.clear();
}

// Saves the field under the old entry before data->entry moves, then shows the text of the new
// one. With "Quit" typed at entry 0, a switch to 3 puts it in slot 0 and shows slot 3; switching
// back shows "Quit" again.
IPTR on_TypeChanged(IClass *cl, Object *obj, const IPTR *words)
{
    ActionEditorData *data = data_of(cl, obj);
    const LONG entry = LONG(words[1]);
    if (entry < 0 || entry >= TYPE_COUNT || entry == data->entry)
        return 0;
    (*data->kept)[size_t(data->entry)] = GUI_GetString(data->text);
    data->entry = entry;
    set_text(data, (*data->kept)[size_t(entry)].c_str());
    return 0;
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    auto *kept = new (std::nothrow) std::array<std::string, TYPE_COUNT>;
    for (LONG i = 0; i < TYPE_COUNT; ++i)
        g_types[i] = CatalogStrings[786 + i];
    Object *cycle = MUI_NewObject("Cycle.mui", MUIA_Cycle_Entries, g_types, MUIA_CycleChain, TRUE, MUIA_HorizWeight,
                                  0, TAG_DONE);
    Object *pop = MUI_NewObject("Popplaceholder.mcc", MUIA_Popplaceholder_Array, PLACEHOLDERS, MUIA_String_MaxLen,
                                ACTION_TEXT_MAX, MUIA_CycleChain, TRUE, TAG_DONE);
    // No group owns the two gadgets yet, so whichever one was made has to be disposed of here.
    if (!kept || !cycle || !pop) {
        for (Object *part : {cycle, pop})
            if (part)
                MUI_DisposeObject(part);
        delete kept;
        return 0;
    }
    TagItem tags[] = {
        {MUIA_Group_Horiz, TRUE},
        {MUIA_Group_Child, IPTR(cycle)},
        {MUIA_Group_Child, IPTR(pop)},
        {TAG_MORE, IPTR(msg->ops_AttrList)},
    };
    opSet super = {OM_NEW, tags, msg->ops_GInfo};
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&super)));
    // The gadgets were handed to the superclass as children in the tags, so only the kept texts
    // are freed here.
    if (!obj) {
        delete kept;
        return 0;
    }
    // The editor starts at entry 0 with empty slots; its own attributes among the creation tags
    // are not applied. The data is filled before the notification is set up, because
    // on_TypeChanged relies on it.
    ActionEditorData *data = data_of(cl, obj);
    *data = {reinterpret_cast<Object *>(GUI_GetAttr(pop, MUIA_Popplaceholder_StringObject)), cycle, 0, kept};
    DoMethod(cycle, MUIM_Notify, MUIA_Cycle_Active, MUIV_EveryTime, obj, 2, MM_ActionEditor_TypeChanged,
             MUIV_TriggerValue);
    return IPTR(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    ActionEditorData *data = data_of(cl, obj);
    // This comes before the superclass call, because the instance data holding the pointer goes
    // away with the object.
    delete data->kept;
    data->kept = nullptr;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    ActionEditorData *data = data_of(cl, obj);
    const TagItem *state = msg->ops_AttrList;
    while (TagItem *tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MA_ActionEditor_Type: {
            const LONG type = LONG(tag->ti_Data);
            forget(data);
            // A type outside 11 to 16 becomes entry 0. The field is not changed here, so its text
            // counts for the new type until another one is set.
            const LONG entry = type >= ACTION_COMMAND && type < ACTION_COMMAND + TYPE_COUNT ? type - ACTION_COMMAND : 0;
            data->entry = entry;
            SetAttrs(data->cycle, MUIA_NoNotify, TRUE, MUIA_Cycle_Active, entry, TAG_DONE);
            break;
        }
        case MA_ActionEditor_Action:
            forget(data);
            set_text(data, reinterpret_cast<CONST_STRPTR>(tag->ti_Data));
            break;
        case MA_ActionEditor_ActionKeep: set_text(data, reinterpret_cast<CONST_STRPTR>(tag->ti_Data)); break;
        default: break;
        }
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    ActionEditorData *data = data_of(cl, obj);
    switch (msg->opg_AttrID) {
    // The field is read, not the kept slots: the slot of the shown type is filled only when the
    // user switches away from it, so it may be out of date.
    case MA_ActionEditor_Action: *msg->opg_Storage = IPTR(GUI_GetString(data->text)); return TRUE;
    case MA_ActionEditor_Type: *msg->opg_Storage = IPTR(ACTION_COMMAND + data->entry); return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR on_ClearMemory(IClass *cl, Object *obj)
{
    // The visible text stays and is kept again at the next switch of type.
    forget(data_of(cl, obj));
    return 0;
}

IPTR dispatcher(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    case MM_ActionEditor_TypeChanged: return on_TypeChanged(cl, obj, reinterpret_cast<IPTR *>(msg));
    case MM_ActionEditor_ClearMemory: return on_ClearMemory(cl, obj);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

BOOL ActionEditorClass_Create()
{
    if (!g_class)
        g_class = MUI_CreateCustomClass(nullptr, "Group.mui", nullptr, sizeof(ActionEditorData), dispatcher);
    return g_class ? TRUE : FALSE;
}

void ActionEditorClass_Delete()
{
    // The pointer is cleared only once the deletion has succeeded; otherwise the class stays
    // known, a later call can try again, and ActionEditorClass_Create reuses it.
    if (g_class && MUI_DeleteCustomClass(g_class))
        g_class = nullptr;
}

MUI_CustomClass *ActionEditorClass_Get() { return g_class; }

Object *ActionEditor_Part(Object *editor, ULONG part)
{
    // The class must match exactly, since data_of would otherwise read the instance data of some
    // other object. An object of a subclass gives NULL as well.
    if (!editor || !g_class || OCLASS(editor) != g_class->mcc_Class)
        return nullptr;
    ActionEditorData *data = data_of(g_class->mcc_Class, editor);
    return part == 0 ? data->cycle : part == 1 ? data->text : nullptr;
}
