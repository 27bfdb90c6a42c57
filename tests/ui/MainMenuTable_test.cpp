// The main menu strip: the table as built from the catalog, and its
// connections (check items write their flags and settings at once, menu
// actions reach the application).

#include "ui/MainMenuTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/Prefs.h"
#include "core/PrefsHooks.h"
#include "include/PrefIds.h"
#include "platform/exec/Task.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIClass.h"
#include "platform/mui/NotifyClass.h"
#include "ui/AppClass.h"
#include "ui/PrefsMenu.h"

namespace {

const char *label(ULONG record)
{
    return reinterpret_cast<const char *>(MainMenuTable[record].nm_Label);
}

// The table keeps a number in the pointer field nm_UserData. Going through IPTR to LONG keeps the
// sign, so the Quit record reads as -1.
LONG id(ULONG record)
{
    return LONG(reinterpret_cast<IPTR>(MainMenuTable[record].nm_UserData));
}

TEST(MainMenuTableText, RecordsCarryTheirCatalogTextsKeysAndIds)
{
    Menu_Localize();
    // MAINMENU_RECORDS does not count the end record: it is the index of that record, and the loop
    // below stops before it.
    EXPECT_EQ(MainMenuTable[MAINMENU_RECORDS].nm_Type, NM_END);
    ULONG titles = 0;
    ULONG bars = 0;
    for (ULONG i = 0; i < MAINMENU_RECORDS; ++i) {
        if (MainMenuTable[i].nm_Type == NM_TITLE)
            ++titles;
        // NM_BARLABEL is a marker value and not the address of a text, so it is compared as a
        // pointer and must not be read as a string.
        if (MainMenuTable[i].nm_Label == NM_BARLABEL) {
            ++bars;
            EXPECT_EQ(MainMenu_LabelNumber(i), -1);
        }
    }
    EXPECT_EQ(titles, 6u);
    EXPECT_EQ(bars, 14u);

    struct Row {
        ULONG record;
        const char *text;
        const char *key;
        LONG id;
    } rows[] = {
        {0, "Trevane", nullptr, 0},           {1, "Open file...", "O", 5048},
        {11, "Quit", "Q", -1},                {14, "Windows", nullptr, 5013},
        {19, "640 x 480", nullptr, 5069},     {36, "Bookmark Manager...", "B", 10001},
        {66, "None", nullptr, 5030},          {75, "Nothing, be Trevane.", nullptr, 5035},
        {78, "Spoof as...", nullptr, 5038},   {84, "Save settings as...", nullptr, 5041},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.record);
        EXPECT_STREQ(label(row.record), row.text);
        // A null key in the row means that the record must have no command key.
        if (row.key)
            EXPECT_STREQ(reinterpret_cast<const char *>(MainMenuTable[row.record].nm_CommKey), row.key);
        else
            EXPECT_EQ(MainMenuTable[row.record].nm_CommKey, nullptr);
        EXPECT_EQ(id(row.record), row.id);
    }
    // The new-window item leaves room for window titles: its text ends in
    // 25 blanks.
    EXPECT_EQ(std::string(label(15)), "Open new window..." + std::string(25, ' '));
    // Check items and their exclusion masks.
    EXPECT_EQ(MainMenuTable[66].nm_MutualExclude, 6);
    EXPECT_EQ(MainMenuTable[75].nm_Flags & CHECKED, CHECKED);
    // Bit n of a mask stands for item n of the same list. 7 is bits 0, 1 and 2, so this item
    // unchecks the first three; the 6 of record 66 is bits 1 and 2 and leaves out bit 0.
    EXPECT_EQ(MainMenuTable[78].nm_MutualExclude, 7);
    // Both flags must be there: CHECKIT gives the item a checkmark, and MENUTOGGLE lets a second
    // choice take it away again.
    EXPECT_EQ(MainMenuTable[58].nm_Flags & (CHECKIT | MENUTOGGLE), CHECKIT | MENUTOGGLE);
    EXPECT_EQ(MainMenuTable[2].nm_Flags & NM_ITEMDISABLED, NM_ITEMDISABLED);
}

struct MainMenuStrip : ::testing::Test {
    Object *notify = nullptr;
    void SetUp() override
    {
        (void)Exec_Init(nullptr);
        ASSERT_TRUE(Intuition_Open(DisplayBackendKind::Headless));
        ASSERT_NE(Prefs_Init(), nullptr);
        // The texts have to be in the table before the strip is made from it.
        Menu_Localize();
        App_MenuStrip = MUI_MakeMenustrip(MainMenuTable);
        ASSERT_NE(App_MenuStrip, nullptr);
        App_Object = MUI_NewObject(reinterpret_cast<CONST_STRPTR>("Application.mui"), MUIA_Application_Menustrip,
                                   App_MenuStrip, TAG_DONE);
        ASSERT_NE(App_Object, nullptr);
        notify = MUI_NewObject(reinterpret_cast<CONST_STRPTR>("Notify.mui"), TAG_DONE);
        ASSERT_NE(notify, nullptr);
        // The flags are global and outlive a test, so they go back to their defaults before the
        // connections are made.
        App_MenuFlags = MainMenuFlags{};
        EXPECT_TRUE(MainMenu_Connect(App_Object, App_MenuStrip, notify));
        // The hooks answer from the menu strip, so they are installed once it is connected and
        // removed in TearDown before the objects go.
        MainMenu_InstallPrefsHooks();
    }
    void TearDown() override
    {
        MainMenu_RemovePrefsHooks();
        MUI_DisposeObject(notify);
        // The strip was given to the application as its menu and is disposed with it, so it gets
        // no call of its own; both globals are then cleared.
        MUI_DisposeObject(App_Object);
        App_Object = nullptr;
        App_MenuStrip = nullptr;
        Prefs_Cleanup();
        Intuition_Close();
    }
    Object *item(LONG menuId)
    {
        // Items are found by the id in their user data, so the tests do not depend on an item's
        // place in the menu. An unknown id gives null.
        return reinterpret_cast<Object *>(DoMethod(App_MenuStrip, MUIM_FindUData, IPTR(menuId)));
    }
    void choose(LONG menuId)
    {
        Object *found = item(menuId);
        // A failed assertion leaves choose() but not the test that called it; the id in the
        // message tells which item was missing.
        ASSERT_NE(found, nullptr) << menuId;
        EXPECT_TRUE(MUI_MenuChoose(found));
    }
};

TEST_F(MainMenuStrip, ImageLoadingItemsWriteTheModeAndTheSetting)
{
    struct Case {
        LONG menuId;
        LONG mode;     // program-wide: 0 all, 1 maps, 2 none
        LONG setting;  // PREF_GENERAL_IMAGELOADING: 0 none, 1 all, 2 maps
    } cases[] = {{MENU_IMAGES_NONE, 2, 0}, {MENU_IMAGES_MAPSONLY, 1, 2}, {MENU_IMAGES_ALL, 0, 1}};
    // Mode and setting number the same three choices differently, and no row has the same number
    // in both, so a value copied from one to the other would fail in all three. "All" comes last,
    // which makes it the item still checked afterwards.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.menuId);
        choose(c.menuId);
        EXPECT_EQ(App_MenuFlags.imageLoading, c.mode);
        // The default of -1 is no valid setting, so a setting that was not written cannot pass.
        EXPECT_EQ(Prefs_GetInt(PREF_GENERAL_IMAGELOADING, -1), c.setting);
    }
    // Exclusion: only the last one stays checked.
    EXPECT_FALSE(Prefs_Hooks().menuIsChecked(MENU_IMAGES_NONE));
    EXPECT_TRUE(Prefs_Hooks().menuIsChecked(MENU_IMAGES_ALL));
}

TEST_F(MainMenuStrip, IdentityItemsWriteTheIdentity)
{
    choose(MENU_SPOOF_FIRST + 2);
    EXPECT_EQ(App_MenuFlags.identity, 2);
    EXPECT_EQ(Prefs_GetInt(PREF_NET_SPOOF, -1), 2);
    EXPECT_FALSE(Prefs_Hooks().menuIsChecked(MENU_SPOOF_FIRST));
    // The first identity is chosen last, so that the 0 must come from a change from 2 and not from
    // the reset in SetUp.
    choose(MENU_SPOOF_FIRST);
    EXPECT_EQ(App_MenuFlags.identity, 0);
    EXPECT_EQ(Prefs_GetInt(PREF_NET_SPOOF, -1), 0);
}

TEST_F(MainMenuStrip, ToggleItemsFollowTheirCheckmark)
{
    struct Case {
        LONG menuId;
        LONG MainMenuFlags::*flag;
    } cases[] = {{MENU_OFFLINE, &MainMenuFlags::offline},
                 {MENU_BACKGROUNDS, &MainMenuFlags::loadBackgrounds},
                 {MENU_DISABLEPROXIES, &MainMenuFlags::disableProxies},
                 {MENU_KEEPFTP, &MainMenuFlags::keepFTP},
                 {MENU_IGNOREMIME, &MainMenuFlags::ignoreMIMETypes},
                 {MENU_NOREFRESH, &MainMenuFlags::noMetaRefresh}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.menuId);
        // Two choices of the same item must bring its flag to 1 and back to 0, which also needs
        // the item to start unchecked.
        choose(c.menuId);
        EXPECT_EQ(App_MenuFlags.*c.flag, 1);
        choose(c.menuId);
        EXPECT_EQ(App_MenuFlags.*c.flag, 0);
    }
    // "Ignore frames" has no flag, but its setting changes at once.
    choose(MENU_IGNOREFRAMES);
    // Both defaults are the opposite of the expected value: 0 where 1 is wanted, and 1 below where
    // 0 is wanted. A missing setting therefore fails either way.
    EXPECT_EQ(Prefs_GetInt(PREF_GENERAL_IGNOREFRAMES, 0), 1);
    choose(MENU_IGNOREFRAMES);
    EXPECT_EQ(Prefs_GetInt(PREF_GENERAL_IGNOREFRAMES, 1), 0);
}

TEST_F(MainMenuStrip, SettingsCodeSetsCheckmarksThroughTheHooks)
{
    EXPECT_TRUE(Prefs_Hooks().menuExists(MENU_OFFLINE));
    EXPECT_FALSE(Prefs_Hooks().menuExists(4999));
    // No item is chosen here: setting the checkmark from code must change the flag just as a
    // choice in the menu does.
    Menu_SetChecked(MENU_BACKGROUNDS, TRUE);
    EXPECT_EQ(App_MenuFlags.loadBackgrounds, 1);
    EXPECT_TRUE(Prefs_Hooks().menuIsChecked(MENU_BACKGROUNDS));
    Prefs_Hooks().menuSetEnabled(MENU_OFFLINE, FALSE);
    IPTR enabled = 1;
    // The variable starts at 1, so a GetAttr that stores nothing cannot pass for a disabled item.
    GetAttr(MUIA_Menuitem_Enabled, item(MENU_OFFLINE), &enabled);
    EXPECT_EQ(enabled, 0u);
}

TEST_F(MainMenuStrip, IconifyItemIconifiesTheApplication)
{
    choose(MAINMENU_ID_ICONIFY);
    IPTR iconified = 0;
    GetAttr(MUIA_Application_Iconified, App_Object, &iconified);
    EXPECT_NE(iconified, 0u);
}

TEST_F(MainMenuStrip, LoopItemsReachTheLoopAsReturnIds)
{
    const LONG ids[] = {MAINMENU_ID_SAVESETTINGS, MAINMENU_ID_QUIT};
    for (LONG menuId : ids) {
        SCOPED_TRACE(menuId);
        choose(menuId);
        ULONG signals = 0;
        IPTR answer = 0;
        // The id need not come out of the first call, so up to five rounds are given; the loop
        // ends at the first answer other than 0.
        for (int round = 0; round < 5 && answer == 0; ++round)
            answer = DoMethod(App_Object, MUIM_Application_NewInput, &signals);
        // The conversion to IPTR extends the sign, so a negative id such as the -1 of the Quit
        // record compares equal.
        EXPECT_EQ(answer, IPTR(menuId));
    }
}

}  // namespace
