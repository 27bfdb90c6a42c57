// Upgrades of settings written by older versions.

#include "core/PrefsUpgrade.h"

#include <string>

#include "core/Prefs.h"

namespace {

// An item's command text sits two groups after its label.
constexpr ULONG MENU_COMMAND_OFFSET = 0x20000;

// The older versions' action types 3..10 named internal commands.
constexpr CONST_STRPTR OLD_BUTTON_COMMANDS[] = {
    "GoBackward", "GoForward", "LoadURL URL=search:", "GoHome",
    "LoadImages", "Print ASK", "LoadURL RELOAD FORCE", "Stop",
};

// The types that replace 1..10. They lie outside that range, so running the upgrade again leaves
// converted buttons alone.
constexpr LONG ACTION_INTERNAL = 11;
constexpr LONG ACTION_JAVASCRIPT = 15;
constexpr LONG ACTION_SCRIPT = 16;

struct Rename {
    CONST_STRPTR from;
    CONST_STRPTR to;
};

// Whole texts are compared, so "OpenURL" does not catch "OpenURL NEW", and a command with other
// arguments matches no row. No new text is also an old one, so repeated runs change nothing more.
constexpr Rename COMMAND_RENAMES[] = {
    {"ReloadURL FORCE", "LoadURL RELOAD FORCE"},
    {"OpenURL RELOAD FORCE", "LoadURL RELOAD FORCE"},
    {"OpenURL NEW", "LoadURL NEW"},
    {"OpenURL", "LoadURL"},
};

char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool equal_ignoring_ascii_case(CONST_STRPTR a, CONST_STRPTR b)
{
    for (; *a && *b; a++, b++)
        if (ascii_lower(*a) != ascii_lower(*b))
            return false;
    // The loop ends with the shorter text; only when both ended here are they equal.
    return *a == *b;
}

void rename_if_equal(ULONG id, CONST_STRPTR oldCommand, CONST_STRPTR newCommand)
{
    // A missing item gives NULL and is skipped, so a rename does not create items.
    CONST_STRPTR current = Prefs_GetString(id, nullptr);
    if (current && equal_ignoring_ascii_case(current, oldCommand))
        (void)Prefs_SetString(id, newCommand);
}

// Builds "(Default)", "(Fixed)" and "(Template)" from the older settings:
// seven proportional fonts in the order 2, 1, 0, 3, 4, 5, 6 and one fixed.
void upgrade_font_classes()
{
    // The position is the new size less one, the value the older item's offset: size 1 comes from
    // offset 2, size 3 from offset 0.
    static constexpr ULONG OLD_ORDER[7] = {2, 1, 0, 3, 4, 5, 6};
    const std::string fixed = Prefs_GetString(PREF_FONT_LEGACYFIXED, "");
    for (ULONG i = 0; i < 7; i++) {
        const std::string font = Prefs_GetString(PREF_FONT_LEGACYSIZE + OLD_ORDER[i], "");
        (void)Prefs_SetString(PrefId_FontClassSize(0, i + 1), font.c_str());
        (void)Prefs_SetString(PrefId_FontClassSize(2, i + 1), font.c_str());
        (void)Prefs_SetString(PrefId_FontClassSize(1, i + 1), fixed.c_str());
    }
    (void)Prefs_SetString(PrefId_FontClassName(0), "(Default)");
    (void)Prefs_SetString(PrefId_FontClassName(1), "(Fixed)");
    (void)Prefs_SetString(PrefId_FontClassName(2), "(Template)");
    (void)Prefs_SetInt(PREF_FONT_FACECOUNT, 3);
}

void upgrade_button_actions()
{
    const ULONG count = Prefs_ToolbarCount();
    for (ULONG n = 0; n < count; n++) {
        // Read once per button; a missing item counts as 0 and matches no branch. Type 5, for
        // example, becomes 11 with command entry 5 - 3 = 2, "LoadURL URL=search:".
        const LONG type = Prefs_GetInt(PREF_BUTTON_ACTION + n, 0);
        if (type == 1) {
            (void)Prefs_SetInt(PREF_BUTTON_ACTION + n, ACTION_SCRIPT);
        } else if (type == 2) {
            (void)Prefs_SetInt(PREF_BUTTON_ACTION + n, ACTION_JAVASCRIPT);
        } else if (type >= 3 && type <= 10) {
            (void)Prefs_SetInt(PREF_BUTTON_ACTION + n, ACTION_INTERNAL);
            (void)Prefs_SetString(PREF_BUTTON_COMMAND + n, OLD_BUTTON_COMMANDS[type - 3]);
        }
    }
}

} // namespace

void Prefs_RenameCommand(CONST_STRPTR oldCommand, CONST_STRPTR newCommand)
{
    const ULONG buttons = Prefs_ToolbarCount();
    for (ULONG n = 0; n < buttons; n++)
        rename_if_equal(PREF_BUTTON_COMMAND + n, oldCommand, newCommand);
    // The command's identifier is derived from the label's, so all three menus must keep the same
    // distance between the two groups.
    for (ULONG labelBase : {ULONG(PREF_PAGEMENU_LABEL), ULONG(PREF_LINKMENU_LABEL),
                            ULONG(PREF_IMAGEMENU_LABEL)}) {
        const ULONG items = Prefs_ContextMenuCount(labelBase);
        for (ULONG n = 0; n < items; n++)
            rename_if_equal(labelBase + MENU_COMMAND_OFFSET + n, oldCommand, newCommand);
    }
}

// Runs after each read with the right magic, so every step must leave current settings as they
// are. The fonts need the flag for that: their upgrade overwrites classes 0 to 2 and sets the
// class count to 3.
void Prefs_UpgradeOlderSettings(BOOL fontsFromOlderFile)
{
    if (fontsFromOlderFile)
        upgrade_font_classes();
    upgrade_button_actions();
    for (const Rename &rename : COMMAND_RENAMES)
        Prefs_RenameCommand(rename.from, rename.to);
}
