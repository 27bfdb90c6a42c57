// Upgrades of older settings: toolbar action types and renamed commands.

#include <gtest/gtest.h>

#include "core/Prefs.h"
#include "core/PrefsUpgrade.h"

namespace {

// Checks how settings of older versions are rewritten inside the store. Each test puts old values
// into an empty store, runs Prefs_UpgradeOlderSettings once and reads the results back. Toolbar
// types, command names and font entries are covered; the font test passes TRUE and the others
// FALSE.
class PrefsUpgrade : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(Prefs_Init(), nullptr); }
    void TearDown() override { Prefs_Cleanup(); }
};

} // namespace

TEST_F(PrefsUpgrade, OldToolbarActionTypesBecomeTheirNewTypesAndCommands)
{
    struct Case {
        LONG oldType;
        LONG newType;
        const char *command;  // nullptr: the command stays "keep"
    };
    // Types 3 to 10 become type 11 with a command text that replaces the old one. Types 1 and 2
    // get a new number and keep their command, and 0, 11 and 14 are left as they are.
    const Case cases[] = {
        {1, 16, nullptr}, {2, 15, nullptr}, {3, 11, "GoBackward"}, {4, 11, "GoForward"},
        {5, 11, "LoadURL URL=search:"}, {6, 11, "GoHome"}, {7, 11, "LoadImages"},
        {8, 11, "Print ASK"}, {9, 11, "LoadURL RELOAD FORCE"}, {10, 11, "Stop"},
        {0, 0, nullptr}, {11, 11, nullptr}, {14, 14, nullptr},
    };
    ULONG n = 0;
    // Each case becomes the button with its own index. No count is stored, so the buttons are
    // found by their labels, and these must not be empty if all 13 are to be upgraded.
    for (const Case &c : cases)
        Prefs_SetToolbarButton(n++, "label", "", c.oldType, "keep", "");
    Prefs_UpgradeOlderSettings(FALSE);
    n = 0;
    for (const Case &c : cases) {
        EXPECT_EQ(Prefs_GetInt(PREF_BUTTON_ACTION + n, -1), c.newType) << "old type " << c.oldType;
        EXPECT_STREQ(Prefs_GetString(PREF_BUTTON_COMMAND + n, ""), c.command ? c.command : "keep")
            << "old type " << c.oldType;
        n++;
    }
}

TEST_F(PrefsUpgrade, AStoredCountOfZeroButtonsUpgradesNone)
{
    Prefs_SetToolbarButton(0, "label", "", 5, "keep", "");
    // A stored 0 is a real count and not a missing one, so the labelled button is not looked at
    // and keeps its old type 5.
    Prefs_SetInt(PREF_TOOLBAR_COUNT, 0);
    Prefs_UpgradeOlderSettings(FALSE);
    EXPECT_EQ(Prefs_GetInt(PREF_BUTTON_ACTION, 0), 5);
}

TEST_F(PrefsUpgrade, RenamesMatchTheWholeTextIgnoringCaseInButtonsAndEveryMenu)
{
    Prefs_SetToolbarButton(0, "a", "", 11, "reloadurl force", "");
    // Begins like an old command, but the whole text is not one, so it must stay as it is.
    Prefs_SetToolbarButton(1, "b", "", 11, "OpenURL NEW WINDOW", "");
    Prefs_SetString(PREF_LINKMENU_LABEL + 0, "x");
    Prefs_SetString(PREF_LINKMENU_COMMAND + 0, "OPENURL");
    Prefs_SetString(PREF_LINKMENU_LABEL + 1, "");
    // An empty label ends a menu unless its action is -1, which marks a separator. This one lets
    // the upgrade go on to entry 2.
    Prefs_SetInt(PREF_LINKMENU_ACTION + 1, -1);
    Prefs_SetString(PREF_LINKMENU_LABEL + 2, "y");
    Prefs_SetString(PREF_LINKMENU_COMMAND + 2, "OpenURL RELOAD FORCE");
    Prefs_SetString(PREF_IMAGEMENU_LABEL + 0, "z");
    Prefs_SetString(PREF_IMAGEMENU_COMMAND + 0, "openURL new");
    Prefs_SetString(PREF_IMAGEMENU_COMMAND + 1, "OpenURL");  // past the menu's end
    Prefs_UpgradeOlderSettings(FALSE);
    EXPECT_STREQ(Prefs_GetString(PREF_BUTTON_COMMAND + 0, ""), "LoadURL RELOAD FORCE");
    EXPECT_STREQ(Prefs_GetString(PREF_BUTTON_COMMAND + 1, ""), "OpenURL NEW WINDOW");
    EXPECT_STREQ(Prefs_GetString(PREF_LINKMENU_COMMAND + 0, ""), "LoadURL");
    EXPECT_STREQ(Prefs_GetString(PREF_LINKMENU_COMMAND + 2, ""), "LoadURL RELOAD FORCE");
    EXPECT_STREQ(Prefs_GetString(PREF_IMAGEMENU_COMMAND + 0, ""), "LoadURL NEW");
    EXPECT_STREQ(Prefs_GetString(PREF_IMAGEMENU_COMMAND + 1, ""), "OpenURL");
}

TEST_F(PrefsUpgrade, AbsentOlderFontsGiveEmptyTexts)
{
    // Older entry 2 supplies size 1. Size 2 comes from entry 1, which is absent, so an empty text
    // is stored; were nothing stored, the read would give "x".
    Prefs_SetString(PREF_FONT_LEGACYSIZE + 2, "only/2");
    Prefs_UpgradeOlderSettings(TRUE);
    EXPECT_STREQ(Prefs_GetString(PrefId_FontClassSize(0, 1), "x"), "only/2");
    EXPECT_STREQ(Prefs_GetString(PrefId_FontClassSize(0, 2), "x"), "");
    EXPECT_STREQ(Prefs_GetString(PrefId_FontClassSize(1, 1), "x"), "");
    EXPECT_STREQ(Prefs_GetString(PrefId_FontClassName(1), ""), "(Fixed)");
    EXPECT_EQ(Prefs_GetInt(PREF_FONT_FACECOUNT, 0), 3);
}
