// Menustrip.mui and the menu calls: tables, choosing, shortcuts.

#include "platform/mui/MenustripClass.h"

#include <cctype>
#include <vector>

#include "platform/mui/MenuClass.h"

namespace {

// Turns NewMenu tables into trees of strip, menu and item objects, and works on those trees:
// choosing an item and finding the item of a shortcut key. Menustrip.mui itself adds one enabled
// flag to Family.mui, kept by dispatch for OM_NEW, OM_SET and OM_GET. Choosing and shortcut search
// share enabled_chain, which climbs the parent links, and children_of, which lists a family. The
// class must be made before a strip is, since data_of works through g_class.
struct MenustripData {
    BOOL enabled;
};

IClass *g_class;

MenustripData *data_of(Object *obj) { return static_cast<MenustripData *>(INST_DATA(g_class, obj)); }

IPTR get(Object *obj, IPTR attr)
{
    // The 0 stands when GetAttr stores nothing, so callers read such an attribute as false or
    // null.
    IPTR value = 0;
    GetAttr(attr, obj, &value);
    return value;
}

// Answers a snapshot in list order, empty when the object gives no list. Places in it are the bit
// numbers of MUIA_Menuitem_Exclude.
std::vector<Object *> children_of(Object *family)
{
    std::vector<Object *> out;
    auto list = reinterpret_cast<MinList *>(get(family, MUIA_Family_List));
    APTR state = list ? list->mlh_Head : nullptr;
    while (Object *child = NextObject(&state))
        out.push_back(child);
    return out;
}

bool is(Object *obj, CONST_STRPTR className) { return MUI_IsKindOf(obj, MUI_GetClass(className)); }

// The item, its parent items and menu, and the strip are all enabled.
bool enabled_chain(Object *item)
{
    for (Object *obj = item; obj; obj = MUI_ParentOf(obj)) {
        if (is(obj, "Menuitem.mui") && !get(obj, MUIA_Menuitem_Enabled))
            return false;
        if (is(obj, "Menu.mui") && !get(obj, MUIA_Menu_Enabled))
            return false;
        // The climb ends at the strip, so the window and application above it play no part. An
        // item outside a strip passes if nothing above it is disabled.
        if (is(obj, "Menustrip.mui"))
            return get(obj, MUIA_Menustrip_Enabled) != 0;
    }
    return true;
}

// Depth first: a child is tested before its own children, and the first match wins. A disabled
// match does not end the search, so a later enabled item with the same key is still found.
Object *find_shortcut(Object *family, char key)
{
    for (Object *child : children_of(family)) {
        if (is(child, "Menuitem.mui")) {
            auto shortcut = reinterpret_cast<CONST_STRPTR>(get(child, MUIA_Menuitem_Shortcut));
            // tolower needs a value in the unsigned char range; a plain char above 127 may be
            // negative.
            if (shortcut && shortcut[0] &&
                std::tolower(static_cast<unsigned char>(shortcut[0])) == std::tolower(static_cast<unsigned char>(key)) &&
                enabled_chain(child))
                return child;
        }
        if (Object *found = find_shortcut(child, key))
            return found;
    }
    return nullptr;
}

// The flags become separate attributes: 0x0109 gives a checkable, toggling item that starts
// checked and enabled.
Object *item_of(const NewMenu &entry)
{
    Object *item = MUI_NewObject("Menuitem.mui", MUIA_Menuitem_Title, entry.nm_Label, MUIA_Menuitem_Shortcut,
                                 entry.nm_CommKey, MUIA_Menuitem_Checkit, (entry.nm_Flags & CHECKIT) != 0,
                                 MUIA_Menuitem_Checked, (entry.nm_Flags & CHECKED) != 0, MUIA_Menuitem_Toggle,
                                 (entry.nm_Flags & MENUTOGGLE) != 0, MUIA_Menuitem_Enabled,
                                 (entry.nm_Flags & NM_ITEMDISABLED) == 0, MUIA_Menuitem_Exclude,
                                 entry.nm_MutualExclude, MUIA_UserData, entry.nm_UserData, TAG_DONE);
    return item;
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        // The superclass makes the object first; until then obj is not an instance and has no data
        // to fill.
        obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, msg));
        if (obj)
            data_of(obj)->enabled =
                GetTagData(MUIA_Menustrip_Enabled, TRUE, reinterpret_cast<opSet *>(msg)->ops_AttrList) ? TRUE : FALSE;
        return reinterpret_cast<IPTR>(obj);
    case OM_SET:
        if (const TagItem *tag = FindTagItem(MUIA_Menustrip_Enabled, reinterpret_cast<opSet *>(msg)->ops_AttrList))
            data_of(obj)->enabled = tag->ti_Data ? TRUE : FALSE;
        break;
    case OM_GET:
        if (reinterpret_cast<opGet *>(msg)->opg_AttrID == MUIA_Menustrip_Enabled) {
            *reinterpret_cast<opGet *>(msg)->opg_Storage = data_of(obj)->enabled;
            return TRUE;
        }
        break;
    }
    return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

extern "C" {

// Stops at the first bad entry and disposes of the strip with what was already added to it. A null
// table gives an empty strip.
Object *MUI_MakeMenustrip(const NewMenu *table)
{
    Object *strip = MUI_NewObject("Menustrip.mui", TAG_DONE);
    Object *menu = nullptr, *item = nullptr;
    bool ok = strip != nullptr;
    for (const NewMenu *entry = table; ok && entry && entry->nm_Type != NM_END; ++entry) {
        switch (entry->nm_Type) {
        case NM_TITLE:
            menu = MUI_NewObject("Menu.mui", MUIA_Menu_Title, entry->nm_Label, MUIA_Menu_Enabled,
                                 (entry->nm_Flags & NM_MENUDISABLED) == 0, MUIA_UserData, entry->nm_UserData, TAG_DONE);
            ok = menu && DoMethod(strip, MUIM_Family_AddTail, menu);
            // A sub-item straight after a title must fail, not land under the last item of the
            // previous menu.
            item = nullptr;
            break;
        case NM_ITEM:
        case NM_SUB: {
            // Items hang on the latest menu, sub-items on the latest NM_ITEM. A sub-item never
            // becomes a parent here, so the tree has two item levels at most.
            Object *parent = entry->nm_Type == NM_ITEM ? menu : item;
            Object *made = parent ? item_of(*entry) : nullptr;
            ok = made && DoMethod(parent, MUIM_Family_AddTail, made);
            // An item that was not added has no parent, so disposing of the strip would not reach
            // it.
            if (!ok)
                DisposeObject(made);
            else if (entry->nm_Type == NM_ITEM)
                item = made;
            break;
        }
        default: ok = false; break;
        }
        if (!ok && entry->nm_Type == NM_TITLE)
            DisposeObject(menu);
    }
    if (!ok) {
        DisposeObject(strip);
        return nullptr;
    }
    return strip;
}

BOOL MUI_MenuChoose(Object *item)
{
    if (!is(item, "Menuitem.mui") || get(item, MUIA_Menuitem_Title) == reinterpret_cast<IPTR>(MUI_MENU_BAR) ||
        !enabled_chain(item))
        return FALSE;
    if (get(item, MUIA_Menuitem_Checkit)) {
        // Without Toggle, choosing a checked item leaves it checked.
        bool checked = get(item, MUIA_Menuitem_Toggle) ? !get(item, MUIA_Menuitem_Checked) : true;
        SetAttrs(item, MUIA_Menuitem_Checked, checked, TAG_DONE);
        auto exclude = static_cast<ULONG>(get(item, MUIA_Menuitem_Exclude));
        if (checked && exclude && MUI_ParentOf(item)) {
            std::vector<Object *> siblings = children_of(MUI_ParentOf(item));
            // Bit i stands for child i, bars included: a mask of 0x5 unchecks places 0 and 2. The
            // item's own bit is ignored, and the limit of 32 keeps the shift within the mask.
            for (size_t i = 0; i < siblings.size() && i < 32; ++i)
                if ((exclude & (1u << i)) && siblings[i] != item && get(siblings[i], MUIA_Menuitem_Checked))
                    SetAttrs(siblings[i], MUIA_Menuitem_Checked, FALSE, TAG_DONE);
        }
    }
    // Set after the check marks, so a notification on the trigger reads their final state.
    SetAttrs(item, MUIA_Menuitem_Trigger, item, TAG_DONE);
    if (Object *app = MUI_AncestorWithRole(item, MUI_ROLE_APPLICATION))
        SetAttrs(app, MUIA_Application_MenuAction, get(item, MUIA_UserData), TAG_DONE);
    return TRUE;
}

Object *MUI_MenuFindShortcut(Object *strip, char key)
{
    if (!strip || !key)
        return nullptr;
    return find_shortcut(strip, key);
}

MUI_CustomClass *MenustripClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("Family.mui"), sizeof(MenustripData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
