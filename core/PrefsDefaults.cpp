// Storing the defaults: the list of include/PrefDefaults.def as calls.

#include "core/PrefsDefaults.h"

#include <cstring>

#include "core/Prefs.h"
#include "core/PrefsGlobals.h"

namespace {

// Action type, command text and level sit one, two and three groups after
// a context menu item's label.
constexpr ULONG MENU_ACTION_OFFSET = 0x10000;
constexpr ULONG MENU_COMMAND_OFFSET = 0x20000;
constexpr ULONG MENU_LEVEL_OFFSET = 0x30000;

constexpr ULONG PEN_LENGTH = 32;

// Stores a fixed block of 32 bytes whatever the text's length. A longer text is cut to 31
// characters, and the zeroed buffer keeps the rest, at least one byte, zero.
BOOL set_pen(ULONG id, CONST_STRPTR text)
{
    char pen[PEN_LENGTH] = {};
    std::strncpy(pen, text, PEN_LENGTH - 1);
    return Prefs_SetData(id, PEN_LENGTH, pen);
}

// Leaves action and command alone; set_menu_action writes those. For item 2 the label goes to menu
// + 2 and the level to menu + 0x30002.
BOOL set_menu_item(ULONG menu, ULONG n, CONST_STRPTR label, LONG level)
{
    BOOL ok = Prefs_SetString(menu + n, label);
    ok &= Prefs_SetInt(menu + MENU_LEVEL_OFFSET + n, level);
    return ok;
}

BOOL set_menu_action(ULONG menu, ULONG n, LONG type, CONST_STRPTR command)
{
    BOOL ok = Prefs_SetInt(menu + MENU_ACTION_OFFSET + n, type);
    ok &= Prefs_SetString(menu + MENU_COMMAND_OFFSET + n, command);
    return ok;
}

BOOL set_separator(ULONG menu, ULONG n)
{
    BOOL ok = set_menu_item(menu, n, "", 0);
    // Type -1 keeps Prefs_ContextMenuCount from ending the menu at the empty label.
    ok &= Prefs_SetInt(menu + MENU_ACTION_OFFSET + n, -1);
    return ok;
}

} // namespace

BOOL Prefs_SetDefaults()
{
    BOOL ok = TRUE;
// Each line of the list becomes one statement here. The &= lets the remaining defaults be stored
// after one has failed.
#define PREF_DEFAULT_INT(id, value) ok &= Prefs_SetInt(id, value);
#define PREF_DEFAULT_TEXT(id, text) ok &= Prefs_SetString(id, text);
#define PREF_DEFAULT_PEN(id, text) ok &= set_pen(id, text);
#define PREF_DEFAULT_BUTTON(i, label, image, type, command, hotkey) \
    ok &= Prefs_SetToolbarButton(i, label, image, type, command, hotkey);
#define PREF_DEFAULT_MENUITEM(menu, n, label, level) ok &= set_menu_item(menu, n, label, level);
#define PREF_DEFAULT_MENUACTION(menu, n, type, command) ok &= set_menu_action(menu, n, type, command);
#define PREF_DEFAULT_SEPARATOR(menu, n) ok &= set_separator(menu, n);
#include "include/PrefDefaults.def"
#undef PREF_DEFAULT_INT
#undef PREF_DEFAULT_TEXT
#undef PREF_DEFAULT_PEN
#undef PREF_DEFAULT_BUTTON
#undef PREF_DEFAULT_MENUITEM
#undef PREF_DEFAULT_MENUACTION
#undef PREF_DEFAULT_SEPARATOR
    return ok;
}

BOOL Prefs_InitDefaults()
{
    BOOL ok = Prefs_SetDefaults();
    // Runs even when a default could not be stored.
    Prefs_CacheGlobals();
    return ok;
}
