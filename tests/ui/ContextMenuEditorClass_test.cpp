// The context-menu editor page and the action editor in the headless
// settings window: menus loaded and saved back, items added, renamed, made
// separators and removed, and a menu made in the editor built and run.

#include "ui/ContextMenuEditorClass.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "PrefsWindowFixture.h"
#include "include/PrefIds.h"
#include "platform/mui/ListtreeClass.h"
#include "platform/mui/MenuClass.h"
#include "platform/mui/MenustripClass.h"
#include "platform/mui/NotifyClass.h"
#include "ui/ActionEditorClass.h"
#include "ui/ContextMenu.h"

namespace {

using prefswindow_test::PrefsWindowTest;

// One menu entry as the settings hold it. The defaulted comparison covers all four fields, so two
// menus are equal just when labels, types, actions and levels agree entry by entry.
struct Item {
    std::string label;
    LONG type;
    std::string action;
    LONG level;
    bool operator==(const Item &) const = default;
};

// Reads a menu straight from the settings, without the editor, so it can check what the editor
// saved. Entry i is spread over four parallel ranges: label, type, action, and the level at labels
// + 0x30000 + i.
std::vector<Item> stored(ULONG kind)
{
    std::vector<Item> items;
    const ULONG labels = ContextMenu_LabelSetting(kind), types = ContextMenu_ActionSetting(kind);
    const ULONG actions = ContextMenu_CommandSetting(kind);
    // The limit of 200 ends the loop even if the settings never hold an end entry.
    for (ULONG i = 0; i < 200; ++i) {
        const std::string label = Prefs_GetString(labels + i, "");
        const LONG type = Prefs_GetInt(types + i, 0);
        // An empty label alone does not end a menu, since a bar (type -1) may have one too. An
        // unset entry reads as "" with type 0 and stops the loop.
        if (label.empty() && type != -1)
            break;
        // A bar's label is dropped, so whatever text is stored beside it cannot make two menus
        // differ.
        items.push_back({type == -1 ? "" : label, type, Prefs_GetString(actions + i, ""),
                         Prefs_GetInt(labels + 0x30000 + i, 0)});
    }
    return items;
}

struct ContextMenuPage : PrefsWindowTest {
    Object *page = nullptr;

    // Returns void because the ASSERT macros need that.
    void open_page()
    {
        ASSERT_NE(open(), nullptr);
        page = show_page(16);
        ASSERT_NE(ContextMenuEditor_Part(page, 0), nullptr);
    }
    Object *part(ULONG n) { return ContextMenuEditor_Part(page, n); }
    // Parts 0 to 2 are the trees of the page, link and image menus, so the menu kind doubles as
    // the part number.
    Object *tree(ULONG menu) { return part(menu); }
    // The parent is MUIV_Listtree_Root or a node cast to IPTR; the position counts from 0 among
    // its children. Null means no such node.
    MUIS_Listtree_TreeNode *node(ULONG menu, IPTR parent, SIPTR position)
    {
        return reinterpret_cast<MUIS_Listtree_TreeNode *>(
            DoMethod(tree(menu), MUIM_Listtree_GetEntry, parent, position, 0));
    }
    void choose(ULONG menu, MUIS_Listtree_TreeNode *n) { SetAttrs(tree(menu), MUIA_Listtree_Active, IPTR(n), TAG_DONE); }
};

TEST_F(ContextMenuPage, TheDefaultMenusSaveBackUnchanged)
{
    std::vector<Item> before[3];
    for (ULONG kind = 0; kind < 3; ++kind)
        before[kind] = stored(kind);
    // Without this, three empty menus would compare equal and the test would prove nothing.
    ASSERT_FALSE(before[0].empty());
    open_page();
    // One click through every menu, as a person looking at them would.
    for (int i = 0; i < 3; ++i)
        click(part(5));
    close(window(), true);
    for (ULONG kind = 0; kind < 3; ++kind)
        EXPECT_EQ(stored(kind), before[kind]) << kind;
}

TEST_F(ContextMenuPage, ItemsMadeInTheEditorAreStoredBuiltAndRun)
{
    // A page menu of two items and a submenu of one.
    for (ULONG i = 0; i < 4; ++i)
        Prefs_SetString(PREF_PAGEMENU_LABEL + i, "");
    Prefs_SetInt(PREF_PAGEMENU_ACTION + 3, 0);
    // The other ranges lie at fixed distances from the label: type + 0x10000, action + 0x20000,
    // level + 0x30000. The level of entry 2 is thus base + 0x30002.
    const ULONG base = PREF_PAGEMENU_LABEL;
    Prefs_SetString(base, "First");
    Prefs_SetInt(base + 0x10000, 11);
    Prefs_SetString(base + 0x20000, "GoBackward");
    Prefs_SetString(base + 1, "More");
    Prefs_SetInt(base + 0x10000 + 1, 11);
    Prefs_SetString(base + 0x20000 + 1, "");
    Prefs_SetString(base + 2, "Inner");
    Prefs_SetInt(base + 0x10000 + 2, 11);
    Prefs_SetString(base + 0x20000 + 2, "");
    // Level 1 puts "Inner" under the entry before it, which makes "More" a sub-menu.
    Prefs_SetInt(base + 0x30000 + 2, 1);
    // Entry 3 ends the menu: its label is empty and its type is not -1, which would read as a bar
    // and carry the list on.
    Prefs_SetString(base + 3, "");
    Prefs_SetInt(base + 0x10000 + 3, 0);
    const std::string marker = dir + "/ran";

    open_page();
    MUIS_Listtree_TreeNode *first = node(0, MUIV_Listtree_Root, 0);
    MUIS_Listtree_TreeNode *more = node(0, MUIV_Listtree_Root, 1);
    ASSERT_TRUE(first && more);
    EXPECT_STREQ(first->tn_Name, "First");
    EXPECT_NE(more->tn_Flags & TNF_LIST, 0);
    ASSERT_NE(node(0, IPTR(more), 0), nullptr);
    EXPECT_STREQ(node(0, IPTR(more), 0)->tn_Name, "Inner");

    // A new item after "First": named, an AmigaDOS command.
    choose(0, first);
    EXPECT_STREQ(GUI_GetString(part(3)), "First");
    // The new item becomes the active one, so the texts typed next go to it and not to "First".
    click(part(7));
    retype(part(3), "Touch");
    Object *editor = part(4);
    click(ActionEditor_Part(editor, 0));  // Command -> AmigaDOS
    retype(ActionEditor_Part(editor, 1), "touch " + marker);
    // "First" becomes a bar; an item added and left unnamed is not stored.
    choose(0, node(0, MUIV_Listtree_Root, 0));
    click(part(6));
    EXPECT_NE(GUI_GetAttr(part(3), MUIA_Disabled), 0u);
    // Stored, this item would be entry 1 with an empty label and would end the menu right after
    // the bar, losing "Touch", "More" and "Inner".
    click(part(7));
    // The link menu is edited too and keeps its edits across the switch.
    click(part(5));
    choose(1, node(1, MUIV_Listtree_Root, 0));
    click(part(8));
    click(part(5));
    click(part(5));
    close(window(), true);

    // This local hides the fixture's page object for the rest of the test.
    const std::vector<Item> page = stored(0);
    ASSERT_EQ(page.size(), 4u);
    EXPECT_EQ(page[0], (Item{"", -1, "", 0}));
    EXPECT_EQ(page[1], (Item{"Touch", 12, "touch " + marker, 0}));
    EXPECT_EQ(page[2], (Item{"More", 11, "", 0}));
    // "Inner" moved from entry 2 to entry 3 and keeps its level.
    EXPECT_EQ(page[3], (Item{"Inner", 11, "", 1}));
    EXPECT_STREQ(Prefs_GetString(PREF_PAGEMENU_LABEL + 1, ""), "Touch");

    // The menu built from the settings holds the new item; run it.
    Object *strip = MUI_NewObject("Menustrip.mui", TAG_DONE);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(ContextMenu_Create(CONTEXTMENU_PAGE, strip, nullptr), strip);
    // An item's user data is its entry number, bars counted: the bar is 0, "Touch" is 1.
    Object *item = reinterpret_cast<Object *>(DoMethod(strip, MUIM_FindUData, 1));
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(item, MUIA_Menuitem_Title)), "Touch");
    MUI_DisposeObject(strip);
    // The entry is found by menu kind and number in the settings, so the strip may be gone
    // already.
    ContextMenu_RunEntry(CONTEXTMENU_PAGE, 1, nullptr, "http://o/", "http://l/", "http://p/");
    // The command may finish after the call returns, so the marker is polled for every 20 ms, for
    // at most 10 seconds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST_F(ContextMenuPage, RemovingEveryItemStoresAnEmptyMenu)
{
    open_page();
    click(part(5));
    click(part(5));  // Image
    // The first row is taken each time because the rest move up after a removal. The guard makes a
    // removal that does nothing fail the test instead of looping forever.
    for (int guard = 0; guard < 100 && node(2, MUIV_Listtree_Root, 0); ++guard) {
        choose(2, node(2, MUIV_Listtree_Root, 0));
        click(part(8));
    }
    close(window(), true);
    EXPECT_TRUE(stored(2).empty());
    Object *strip = MUI_NewObject("Menustrip.mui", TAG_DONE);
    // A menu without entries answers null, but the strip still belongs to the caller, who disposes
    // of it.
    EXPECT_EQ(ContextMenu_Create(CONTEXTMENU_IMAGE, strip, nullptr), nullptr);
    MUI_DisposeObject(strip);
}

TEST_F(PrefsWindowTest, TheActionEditorKeepsATextPerType)
{
    // Made directly from its class and never given a parent, so the test itself must dispose of
    // it.
    Object *editor = NewObject(ActionEditorClass_Get()->mcc_Class, nullptr, TAG_DONE);
    ASSERT_NE(editor, nullptr);
    Object *cycle = ActionEditor_Part(editor, 0), *field = ActionEditor_Part(editor, 1);
    SetAttrs(cycle, MUIA_Cycle_Active, 1, TAG_DONE);  // AmigaDOS
    SetAttrs(field, MUIA_String_Contents, IPTR("ls -l"), TAG_DONE);
    SetAttrs(cycle, MUIA_Cycle_Active, 5, TAG_DONE);  // ARexx: its own, empty
    EXPECT_STREQ(GUI_GetString(field), "");
    SetAttrs(cycle, MUIA_Cycle_Active, 1, TAG_DONE);
    EXPECT_STREQ(GUI_GetString(field), "ls -l");
    // Types here are the cycle entry plus 11: AmigaDOS is entry 1 and type 12, ARexx entry 5 and
    // type 16.
    SetAttrs(editor, MA_ActionEditor_Type, 16, MA_ActionEditor_Action, IPTR("Macro"), TAG_DONE);
    EXPECT_EQ(GUI_GetAttr(editor, MA_ActionEditor_Type), 16u);
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(editor, MA_ActionEditor_Action)), "Macro");
    SetAttrs(cycle, MUIA_Cycle_Active, 1, TAG_DONE);  // the texts were forgotten by the type set
    EXPECT_STREQ(GUI_GetString(field), "");
    MUI_DisposeObject(editor);
}

}  // namespace
