// Menu.mui: a titled family of menu items.

#include "platform/mui/MenuClass.h"

#include <new>
#include <string>

namespace {

struct MenuData {
    // Held by pointer because instance data is raw memory from the class system, where no C++
    // constructor or destructor runs.
    std::string *title;
    BOOL enabled;
};

// data_of finds the instance data through this, so it must be set before the first object is made.
IClass *g_class;

MenuData *data_of(Object *obj) { return static_cast<MenuData *>(INST_DATA(g_class, obj)); }

void apply_tags(MenuData *data, const TagItem *tags)
{
    const TagItem *state = tags;
    while (TagItem *tag = NextTagItem(&state)) {
        if (tag->ti_Tag == MUIA_Menu_Title) {
            auto text = reinterpret_cast<CONST_STRPTR>(tag->ti_Data);
            data->title->assign(text ? text : "");
        } else if (tag->ti_Tag == MUIA_Menu_Enabled) {
            data->enabled = tag->ti_Data ? TRUE : FALSE;
        }
    }
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        // The superclass goes first because it creates the object; until then obj is not an
        // instance and has no data to fill.
        obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, msg));
        if (!obj)
            return 0;
        MenuData *data = data_of(obj);
        data->title = new (std::nothrow) std::string;
        if (!data->title) {
            // Disposal starts at this class, where deleting the null title does nothing, and then
            // frees the object through the superclass.
            CoerceMethod(cl, obj, OM_DISPOSE);
            return 0;
        }
        // Set before the tags are applied, so that a MUIA_Menu_Enabled among them wins.
        data->enabled = TRUE;
        apply_tags(data, reinterpret_cast<opSet *>(msg)->ops_AttrList);
        return reinterpret_cast<IPTR>(obj);
    }
    case OM_DISPOSE:
        delete data_of(obj)->title;
        data_of(obj)->title = nullptr;
        break;
    // After the break the same message goes to the superclass, which handles the attributes
    // skipped here.
    case OM_SET: apply_tags(data_of(obj), reinterpret_cast<opSet *>(msg)->ops_AttrList); break;
    case OM_GET: {
        auto get = reinterpret_cast<opGet *>(msg);
        // The answer points into the object's own string and holds only until the title changes or
        // the object is disposed of.
        if (get->opg_AttrID == MUIA_Menu_Title) {
            *get->opg_Storage = reinterpret_cast<IPTR>(data_of(obj)->title->c_str());
            return TRUE;
        }
        if (get->opg_AttrID == MUIA_Menu_Enabled) {
            *get->opg_Storage = data_of(obj)->enabled;
            return TRUE;
        }
        break;
    }
    }
    return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

extern "C" {

MUI_CustomClass *MenuClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Family.mui"), sizeof(MenuData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
