// Menuitem.mui: menu items and their check marks.

#include "platform/mui/MenuitemClass.h"

#include <new>
#include <string>

namespace {

struct MenuitemData {
    std::string *title;
    std::string *shortcut;
    // TRUE for a separator bar; the title string is then empty.
    BOOL bar;
    BOOL checkit;
    BOOL checked;
    BOOL toggle;
    BOOL enabled;
    LONG exclude;
};

IClass *g_class;

MenuitemData *data_of(Object *obj) { return static_cast<MenuitemData *>(INST_DATA(g_class, obj)); }

void apply_tag(MenuitemData *data, const TagItem *tag)
{
    auto text = reinterpret_cast<CONST_STRPTR>(tag->ti_Data);
    switch (tag->ti_Tag) {
    case MUIA_Menuitem_Title:
        // A bar is recognised by the pointer itself, not by its text, so MUI_MENU_BAR is never
        // copied as a string. Setting an ordinary title later, or NULL, turns the bar back into a
        // normal item.
        data->bar = text == MUI_MENU_BAR;
        data->title->assign(text && !data->bar ? text : "");
        break;
    case MUIA_Menuitem_Shortcut: data->shortcut->assign(text ? text : ""); break;
    case MUIA_Menuitem_Checkit: data->checkit = tag->ti_Data ? TRUE : FALSE; break;
    case MUIA_Menuitem_Checked: data->checked = tag->ti_Data ? TRUE : FALSE; break;
    case MUIA_Menuitem_Toggle: data->toggle = tag->ti_Data ? TRUE : FALSE; break;
    case MUIA_Menuitem_Enabled: data->enabled = tag->ti_Data ? TRUE : FALSE; break;
    case MUIA_Menuitem_Exclude: data->exclude = static_cast<LONG>(tag->ti_Data); break;
    }
}

IPTR on_New(IClass *cl, Object *obj, opSet *msg)
{
    obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (!obj)
        return 0;
    MenuitemData *data = data_of(obj);
    data->title = new (std::nothrow) std::string;
    data->shortcut = new (std::nothrow) std::string;
    // Tested only after both allocations, so each pointer holds a string or null when on_Dispose
    // deletes them.
    if (!data->title || !data->shortcut) {
        CoerceMethod(cl, obj, OM_DISPOSE);
        return 0;
    }
    // The default comes before the loop; creation tags can still disable the item.
    data->enabled = TRUE;
    const TagItem *state = msg->ops_AttrList;
    while (TagItem *tag = NextTagItem(&state))
        apply_tag(data, tag);
    return reinterpret_cast<IPTR>(obj);
}

IPTR on_Dispose(IClass *cl, Object *obj, Msg msg)
{
    MenuitemData *data = data_of(obj);
    delete data->title;
    delete data->shortcut;
    // The strings go before the superclass call because that call frees the memory holding these
    // pointers.
    data->title = data->shortcut = nullptr;
    return DoSuperMethodA(cl, obj, msg);
}

IPTR on_Set(IClass *cl, Object *obj, opSet *msg)
{
    MenuitemData *data = data_of(obj);
    const TagItem *state = msg->ops_AttrList;
    // The item is updated before the superclass sees the message, so anything that reads it back
    // during that call gets the new values.
    while (TagItem *tag = NextTagItem(&state))
        apply_tag(data, tag);
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR on_Get(IClass *cl, Object *obj, opGet *msg)
{
    MenuitemData *data = data_of(obj);
    IPTR *store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    // A bar answers the marker rather than its empty string, so a title that was read can be set
    // on another item and makes a bar again. Other titles, like the shortcut below, point into the
    // object and hold until the next change.
    case MUIA_Menuitem_Title:
        *store = data->bar ? reinterpret_cast<IPTR>(MUI_MENU_BAR) : reinterpret_cast<IPTR>(data->title->c_str());
        return TRUE;
    case MUIA_Menuitem_Shortcut: *store = reinterpret_cast<IPTR>(data->shortcut->c_str()); return TRUE;
    case MUIA_Menuitem_Checkit: *store = data->checkit; return TRUE;
    case MUIA_Menuitem_Checked: *store = data->checked; return TRUE;
    case MUIA_Menuitem_Toggle: *store = data->toggle; return TRUE;
    case MUIA_Menuitem_Enabled: *store = data->enabled; return TRUE;
    // The sign is extended into the wider word, so -1 comes back as -1 when the reader casts it to
    // LONG.
    case MUIA_Menuitem_Exclude: *store = static_cast<IPTR>(data->exclude); return TRUE;
    // Answers the item itself and not a stored value; apply_tag has no case for it, so setting it
    // changes nothing here.
    case MUIA_Menuitem_Trigger: *store = reinterpret_cast<IPTR>(obj); return TRUE;
    // The superclass decides about all other attributes, and its answer tells the caller whether
    // one was known.
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: return on_New(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE: return on_Dispose(cl, obj, msg);
    case OM_SET: return on_Set(cl, obj, reinterpret_cast<opSet *>(msg));
    case OM_GET: return on_Get(cl, obj, reinterpret_cast<opGet *>(msg));
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

extern "C" {

MUI_CustomClass *MenuitemClass_Create(void)
{
    // With Family as the superclass, an item can hold child items of its own, and the methods that
    // dispatch passes on reach that child handling.
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Family.mui"), sizeof(MenuitemData), dispatch);
    // On failure g_class keeps its former value and the caller gets NULL.
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
