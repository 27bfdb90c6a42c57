// The user's context menus, built from the settings, and their entries run.

#include "ui/ContextMenu.h"

#include <vector>

#include "browser/BrowserClass.h"
#include "core/CatalogStrings.h"
#include "core/Prefs.h"
#include "document/PageCommands.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "platform/mui/MUIClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MenuitemClass.h"
#include "ui/Action.h"

namespace {

// Turns the menu entries stored in the settings into menu item objects and runs the entry that was
// picked. ContextMenu_Create puts a titled menu into the caller's strip and has
// ContextMenu_AddItems fill it, which reads entries up to the end of the list and nests them with
// ContextMenu_Parents. An item's user data is its entry number, and the same number added to a
// menu's setting groups finds the action to run later. ContextMenu_Install hands the builder and
// the runner to the page elements. No menu state is kept here: the settings are read again for
// each build and each run.
struct MenuSettings {
    ULONG label, action, command, level;
};

// By kind 0..2.
constexpr MenuSettings MENUS[] = {
    {PREF_PAGEMENU_LABEL, PREF_PAGEMENU_ACTION, PREF_PAGEMENU_COMMAND, PREF_PAGEMENU_LEVEL},
    {PREF_LINKMENU_LABEL, PREF_LINKMENU_ACTION, PREF_LINKMENU_COMMAND, PREF_LINKMENU_LEVEL},
    {PREF_IMAGEMENU_LABEL, PREF_IMAGEMENU_ACTION, PREF_IMAGEMENU_COMMAND, PREF_IMAGEMENU_LEVEL},
};
constexpr ULONG MENU_KINDS = sizeof MENUS / sizeof MENUS[0];
// A setting group holds at most this many entries.
constexpr ULONG GROUP_SIZE = 0x10000;

// Indexed by kind 0..3, one more than MENUS: the combined kind has a title but no settings of its
// own.
constexpr ULONG TITLES[] = {MSG_PAGE_814, MSG_LINK_816, MSG_IMAGE_815, MSG_IMAGELINK};

CONST_STRPTR label_of(ULONG kind, ULONG n) { return Prefs_GetString(MENUS[kind].label + n, ""); }
LONG type_of(ULONG kind, ULONG n) { return Prefs_GetInt(MENUS[kind].action + n, 0); }
// A missing type reads as 0, so the list ends at the first index with neither a label nor the
// separator type.
bool is_entry(ULONG kind, ULONG n) { return *label_of(kind, n) || type_of(kind, n) == ACTION_SEPARATOR; }

Object *new_item(CONST_STRPTR title, ULONG userData)
{
    return MUI_NewObject("Menuitem.mui", MUIA_Menuitem_Title, title, MUIA_UserData, userData, TAG_DONE);
}

// Takes over member: it ends up in parent or is disposed of here, so after a false the caller has
// nothing to free.
bool add_member(Object *parent, Object *member)
{
    if (member && DoMethod(parent, OM_ADDMEMBER, member))
        return true;
    MUI_DisposeObject(member);
    return false;
}

// The page elements' hooks.
BOOL build_menu(Object *strip, ULONG kind, ULONG *imageCount)
{
    return ContextMenu_Create(kind, strip, imageCount) ? TRUE : FALSE;
}

// Takes setting ids instead of a kind and a number because it is also the page elements' hook.
void run_menu_entry(ULONG typeSetting, ULONG commandSetting, Object *current, CONST_STRPTR objectURL,
                    CONST_STRPTR linkURL, CONST_STRPTR pageURL)
{
    LONG type = Prefs_GetInt(typeSetting, ACTION_NONE);
    // A copy: the action may change the settings (and so the text).
    std::string command = Prefs_GetString(commandSetting, "");
    Browser_SetContextTarget(current);
    Action_Run(type, command.c_str(), FALSE, objectURL, linkURL, pageURL);
    // The port runs its commands at once; a target left over would catch
    // a later command from outside.
    Browser_SetContextTarget(nullptr);
}

}  // namespace

void ContextMenu_Parents(const ULONG *levels, ULONG count, LONG *parents)
{
    // Levels 0, 1, 3, 2, 0 give parents -1, 0, 1, 1, -1: the rise to 3 opens one sub-menu under
    // item 1, and level 2 is not below the two then open, so item 3 stays beside item 2.
    std::vector<LONG> open;  // the items whose sub-menus are open, outermost first
    ULONG current = 0;
    for (ULONG n = 0; n < count; n++) {
        // A first level above 0 would count as a rise with no item before it to nest under.
        ULONG level = n == 0 ? 0 : levels[n];
        if (level > current)
            open.push_back(LONG(n - 1));  // one level deeper, however far the level rose
        else if (level < open.size())
            open.resize(level);
        parents[n] = open.empty() ? -1 : open.back();
        current = level;
    }
}

ULONG ContextMenu_AddItems(ULONG kind, Object *strip, Object *parent, ULONG firstUserData)
{
    (void)strip;
    // Only the label counts here: a first entry that is a separator with an empty label also adds
    // nothing.
    if (kind >= MENU_KINDS || !parent || !*label_of(kind, 0))
        return 0;
    std::vector<ULONG> levels;
    while (levels.size() < GROUP_SIZE && is_entry(kind, ULONG(levels.size())))
        levels.push_back(ULONG(Prefs_GetInt(MENUS[kind].level + ULONG(levels.size()), 0)));
    std::vector<LONG> parents(levels.size());
    ContextMenu_Parents(levels.data(), ULONG(levels.size()), parents.data());
    std::vector<Object *> items;
    for (ULONG n = 0; n < levels.size(); n++) {
        CONST_STRPTR title = type_of(kind, n) == ACTION_SEPARATOR ? MUI_MENU_BAR : label_of(kind, n);
        Object *item = new_item(title, firstUserData + n);
        // A parent's index is lower than n, so its item is already in items. On failure the items
        // added so far stay in parent.
        if (!add_member(parents[n] < 0 ? parent : items[size_t(parents[n])], item))
            return 0;
        items.push_back(item);
    }
    return ULONG(items.size());
}

Object *ContextMenu_Create(ULONG kind, Object *strip, ULONG *imageCount)
{
    if (!strip || kind > CONTEXTMENU_IMAGELINK)
        return nullptr;
    Object *menu = MUI_NewObject("Menu.mui", MUIA_Menu_Title, CatalogStrings[TITLES[kind]], TAG_DONE);
    // Added while still empty: from here on the strip holds the menu, so the failure returns below
    // need no clean-up.
    if (!add_member(strip, menu))
        return nullptr;
    ULONG count = ContextMenu_AddItems(kind == CONTEXTMENU_IMAGELINK ? CONTEXTMENU_IMAGE : kind, strip, menu, 0);
    if (count == 0)
        return nullptr;
    // The bar takes no entry number: with 3 Image entries numbered 0..2, *imageCount is 3 and the
    // first Link entry has user data 3. If either half is empty there is no menu.
    if (kind == CONTEXTMENU_IMAGELINK) {
        if (imageCount)
            *imageCount = count;
        if (!add_member(menu, new_item(MUI_MENU_BAR, 0)) ||
            ContextMenu_AddItems(CONTEXTMENU_LINK, strip, menu, count) == 0)
            return nullptr;
    }
    return strip;
}

ULONG ContextMenu_LabelSetting(ULONG kind) { return kind < MENU_KINDS ? MENUS[kind].label : 0; }
ULONG ContextMenu_ActionSetting(ULONG kind) { return kind < MENU_KINDS ? MENUS[kind].action : 0; }
ULONG ContextMenu_CommandSetting(ULONG kind) { return kind < MENU_KINDS ? MENUS[kind].command : 0; }

void ContextMenu_RunEntry(ULONG kind, ULONG n, Object *current, CONST_STRPTR objectURL, CONST_STRPTR linkURL,
                          CONST_STRPTR pageURL)
{
    // Keeps kind inside MENUS and n inside its setting group; anything else is ignored.
    if (kind < MENU_KINDS && n < GROUP_SIZE)
        run_menu_entry(MENUS[kind].action + n, MENUS[kind].command + n, current, objectURL, linkURL, pageURL);
}

void ContextMenu_Install()
{
    // Starts from the installed hooks so that those not replaced here stay as they were.
    PageCommandHooks hooks = *PageCommands_GetHooks();
    hooks.buildMenu = build_menu;
    hooks.runMenuEntry = run_menu_entry;
    PageCommands_SetHooks(&hooks);
}
