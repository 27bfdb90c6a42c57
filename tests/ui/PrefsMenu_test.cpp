// Settings mirrored by menu items, both ways, and the load and save entry
// points with what they call around the file.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/Prefs.h"
#include "core/PrefsDefaults.h"
#include "core/PrefsFile.h"
#include "core/PrefsHooks.h"
#include "ui/PrefsMenu.h"

namespace {

// A stand-in menu strip and a record of the calls made to the hooks.
std::map<ULONG, BOOL> menu;
std::vector<std::string> calls;
// Checkmarks have a record of their own, so order is compared among checkmarks and among the other
// calls, not between the two.
std::vector<std::pair<ULONG, BOOL>> checkmarks;

// The functions capture nothing and work on the file-level records, which is why the fixture
// clears those before each test. Hooks not assigned here stay null from the initialiser.
PrefsHooks recording_hooks()
{
    PrefsHooks hooks = {};
    hooks.menuExists = [](ULONG id) -> BOOL { return menu.count(id) != 0; };
    // The count comes first because menu[id] would insert a missing item, and menuExists would
    // answer yes for it from then on.
    hooks.menuIsChecked = [](ULONG id) -> BOOL { return menu.count(id) && menu[id]; };
    // Setting an item that is not in the map adds it.
    hooks.menuSetChecked = [](ULONG id, BOOL state) {
        checkmarks.emplace_back(id, state);
        menu[id] = state;
    };
    hooks.menuSetEnabled = [](ULONG id, BOOL state) {
        calls.push_back("enabled " + std::to_string(id) + "=" + std::to_string(state));
    };
    hooks.updateUserMenus = [] { calls.push_back("user menus"); };
    hooks.tearOffStoreExists = []() -> BOOL { return TRUE; };
    hooks.tearOffStoreLoad = [](CONST_STRPTR) { calls.push_back("tear-off load"); };
    hooks.tearOffStoreSave = [](CONST_STRPTR) { calls.push_back("tear-off save"); };
    hooks.diskCacheReadIndex = [] { calls.push_back("cache index"); };
    hooks.diskCacheWriteSizeComment = [] { calls.push_back("cache comment"); };
    hooks.imageDecoderSetOptions = [] { calls.push_back("decoder options"); };
    hooks.snapshotActiveWindow = [] { calls.push_back("snapshot"); };
    // On saving, this number becomes the spoof setting; no menu item is needed for it.
    hooks.currentIdentity = []() -> LONG { return 2; };
    // Hands out column 3 and reverse 1, which the saving test expects in the two cookie sort
    // settings. The call itself leaves no entry in the record.
    hooks.cookieBrowserSort = [](LONG *column, LONG *reverse) -> BOOL {
        *column = 3;
        *reverse = 1;
        return TRUE;
    };
    return hooks;
}

class PrefsMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/prefs_menu_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        menu.clear();
        calls.clear();
        checkmarks.clear();
        ASSERT_NE(Prefs_Init(), nullptr);
        ASSERT_TRUE(Prefs_InitDefaults());
        PrefsHooks hooks = recording_hooks();
        Prefs_SetHooks(&hooks);
    }
    void TearDown() override
    {
        Prefs_SetHooks(nullptr);
        Prefs_Cleanup();
        std::filesystem::remove_all(dir);
    }
    std::string dir;
};

} // namespace

TEST_F(PrefsMenu, LoadingSetsTheCheckmarksInOrderThenTheRest)
{
    Prefs_SetInt(PREF_GENERAL_IMAGELOADING, 2);
    Prefs_SetInt(PREF_GENERAL_NOBACKGROUNDS, 1);
    Prefs_SetInt(PREF_NET_SPOOF, 3);
    Prefs_SetInt(PREF_NET_OFFLINE, 1);
    Prefs_SetInt(PREF_NET_OFFLINEDETECT, 1);
    // The only item in the strip when the load starts, and unchecked, so the load has to turn it
    // on.
    menu[MENU_OFFLINE] = FALSE;
    const std::string path = dir + "/missing.prefs";  // the store keeps its values
    // Reading fails with -1, yet the values set above are still applied to the menu and the other
    // hooks still run.
    EXPECT_EQ(Prefs_LoadAndApply(path.c_str()), -1);

    const std::vector<std::pair<ULONG, BOOL>> want = {
        {MENU_BACKGROUNDS, FALSE}, {MENU_IMAGES_ALL, FALSE}, {MENU_IMAGES_NONE, FALSE},
        {MENU_IMAGES_MAPSONLY, TRUE}, {MENU_IGNOREFRAMES, FALSE}, {MENU_DISABLEPROXIES, FALSE},
        {MENU_SPOOF_FIRST + 3, TRUE}, {MENU_KEEPFTP, TRUE}, {MENU_IGNOREMIME, FALSE},
        {MENU_NOREFRESH, FALSE}, {MENU_OFFLINE, TRUE},
    };
    // Backgrounds is the negation of its setting, so 1 gives an unchecked item. Image loading 2
    // checks the maps-only item and unchecks the other two; spoof 3 checks the item three after
    // MENU_SPOOF_FIRST. Keep FTP was not set here and is on by default.
    EXPECT_EQ(checkmarks, want);
    const std::vector<std::string> wantCalls = {
        "tear-off load", "user menus", "enabled 5064=0", "cache index", "decoder options",
    };
    EXPECT_EQ(calls, wantCalls);
}

TEST_F(PrefsMenu, SavingStoresTheMirrorsFromTheMenuThenWritesTheFile)
{
    const std::string path = dir + "/Trevane.prefs";
    // The failed open shows that there is no file yet, so the one found at the end comes from the
    // save.
    ASSERT_EQ(Prefs_ReadFile(path.c_str()), PREFS_READ_CANNOT_OPEN);
    menu = {
        {MENU_IMAGES_ALL, TRUE}, {MENU_IMAGES_MAPSONLY, FALSE}, {MENU_BACKGROUNDS, FALSE},
        {MENU_IGNOREFRAMES, TRUE}, {MENU_DISABLEPROXIES, TRUE}, {MENU_KEEPFTP, FALSE},
        {MENU_IGNOREMIME, TRUE}, {MENU_NOREFRESH, TRUE}, {MENU_OFFLINE, TRUE},
    };
    ASSERT_EQ(Prefs_StoreAndSave(path.c_str()), 0);
    const std::pair<ULONG, LONG> want[] = {
        {PREF_GENERAL_IMAGELOADING, 1}, {PREF_GENERAL_NOBACKGROUNDS, 1}, {PREF_GENERAL_IGNOREFRAMES, 1},
        {PREF_NET_SPOOF, 2}, {PREF_PROXY_DISABLED, 1}, {PREF_NET_KEEPFTP, 0}, {PREF_NET_IGNOREMIME, 1},
        {PREF_NET_NOREFRESH, 1}, {PREF_NET_OFFLINE, 1}, {PREF_MISC_COOKIESORTCOLUMN, 3},
        {PREF_MISC_COOKIESORTREVERSE, 1},
    };
    // The fallback of -1 equals none of the wanted values, so a setting without a value cannot
    // pass. Backgrounds unchecked gives 1, and the spoof value 2 comes from currentIdentity, as
    // the menu holds no spoof item.
    for (const auto &[id, value] : want)
        EXPECT_EQ(Prefs_GetInt(id, -1), value) << PrefId_Name(id);
    EXPECT_EQ(calls, (std::vector<std::string>{"cache comment", "snapshot", "tear-off save"}));
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(PrefsMenu, WithoutAMenuStripSavingLeavesTheMirroredSettingsAlone)
{
    Prefs_SetHooks(nullptr);
    const std::string path = dir + "/Trevane.prefs";
    ASSERT_EQ(Prefs_ReadFile(path.c_str()), PREFS_READ_CANNOT_OPEN);
    Prefs_SetInt(PREF_GENERAL_IMAGELOADING, 2);
    ASSERT_EQ(Prefs_StoreAndSave(path.c_str()), 0);
    EXPECT_EQ(Prefs_GetInt(PREF_GENERAL_IMAGELOADING, -1), 2);
    // A missing menu must not count as a menu of unchecked items: that would turn this default of
    // 1 into 0.
    EXPECT_EQ(Prefs_GetInt(PREF_NET_KEEPFTP, -1), 1);
}

// A menu choice changes its setting at once, so readers of the setting act
// on it before any save.
TEST_F(PrefsMenu, AMenuChoiceChangesItsSettingAtOnce)
{
    struct Case {
        ULONG menuId;
        BOOL checked;
        ULONG prefId;
        LONG want;
    };
    // The rows run in order on one store, so a row can build on the one before: the second finds
    // image loading at 0 and must leave it there.
    const Case cases[] = {
        {MENU_IMAGES_NONE, TRUE, PREF_GENERAL_IMAGELOADING, 0},
        {MENU_IMAGES_ALL, FALSE, PREF_GENERAL_IMAGELOADING, 0},  // unchecking a radio item: no change
        {MENU_IMAGES_MAPSONLY, TRUE, PREF_GENERAL_IMAGELOADING, 2},
        {MENU_IMAGES_ALL, TRUE, PREF_GENERAL_IMAGELOADING, 1},
        {MENU_BACKGROUNDS, FALSE, PREF_GENERAL_NOBACKGROUNDS, 1},
        {MENU_BACKGROUNDS, TRUE, PREF_GENERAL_NOBACKGROUNDS, 0},
        {MENU_IGNOREFRAMES, TRUE, PREF_GENERAL_IGNOREFRAMES, 1},
        {MENU_DISABLEPROXIES, TRUE, PREF_PROXY_DISABLED, 1},
        {MENU_SPOOF_FIRST + 1, TRUE, PREF_NET_SPOOF, 1},
        {MENU_KEEPFTP, FALSE, PREF_NET_KEEPFTP, 0},
        {MENU_IGNOREMIME, TRUE, PREF_NET_IGNOREMIME, 1},
        {MENU_NOREFRESH, TRUE, PREF_NET_NOREFRESH, 1},
        {MENU_OFFLINE, TRUE, PREF_NET_OFFLINE, 1},
    };
    for (const Case &c : cases) {
        // TRUE means that the item belongs to a setting, even when nothing changes, as for the
        // unchecked radio item.
        EXPECT_TRUE(Prefs_MirrorMenuItem(c.menuId, c.checked)) << c.menuId;
        EXPECT_EQ(Prefs_GetInt(c.prefId, -1), c.want) << c.menuId << " " << c.checked;
    }
    EXPECT_FALSE(Prefs_MirrorMenuItem(5000, TRUE));
}
