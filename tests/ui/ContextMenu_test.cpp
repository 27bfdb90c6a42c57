// The user's context menus: menus built from the settings (nesting levels,
// bars, where a menu ends, the image-and-link menu), and on a page in a
// headless window the right button over a link, an image and the page
// itself pops up the menu of the settings, whose chosen entry runs a
// program with the URLs as its arguments.

#include "ui/ContextMenu.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "browser/BrowserFrames.h"
#include "browser/PageViewClass.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "core/PrefsDefaults.h"
#include "document/HTMLDoc.h"
#include "document/HTMLParse.h"
#include "document/ImageClass.h"
#include "document/PageCommands.h"
#include "include/BrowserIds.h"
#include "include/PrefIds.h"
#include "platform/display/Display.h"
#include "platform/display/RawKey.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/IntuiMessage.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/Window.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MenuitemClass.h"
#include "platform/mui/WindowClass.h"
#include "script/JSGC.h"
#include "script/JSRuntime.h"
#include "tests/browser/PageViewHarness.h"
#include "tests/ui/PageWindowFixture.h"
#include "ui/Action.h"
#include "ui/AppClass.h"
#include "ui/Rexx.h"

namespace fs = std::filesystem;

namespace {

IPTR get(Object *obj, IPTR attribute)
{
    IPTR value = 0;
    if (obj)
        GetAttr(attribute, obj, &value);
    return value;
}

std::vector<Object *> members(Object *family, IPTR listAttribute = MUIA_Family_List)
{
    std::vector<Object *> out;
    auto *list = reinterpret_cast<MinList *>(get(family, listAttribute));
    APTR state = list ? list->mlh_Head : nullptr;
    while (Object *child = state ? NextObject(&state) : nullptr)
        out.push_back(child);
    return out;
}

// "title0 title1(sub2 sub3) |" : each item's title and user data, its
// sub-menu in brackets, a bar as "|".
std::string shape(Object *parent)
{
    std::string out;
    for (Object *item : members(parent)) {
        if (!out.empty())
            out += ' ';
        auto title = reinterpret_cast<CONST_STRPTR>(get(item, MUIA_Menuitem_Title));
        if (title == MUI_MENU_BAR) {
            out += '|';
            continue;
        }
        out += std::string(title ? title : "") + std::to_string(get(item, MUIA_UserData));
        if (!members(item).empty())
            out += "(" + shape(item) + ")";
    }
    return out;
}

struct Entry {
    const char *label;
    LONG type;
    ULONG level;
    const char *command;
};

// Menu kind 0..2 holds exactly these entries (and nothing after them).
void set_menu(ULONG kind, const std::vector<Entry> &entries)
{
    const ULONG label = ContextMenu_LabelSetting(kind);
    Prefs_RemoveRange(label, label + 0x3FFFF);
    for (ULONG n = 0; n < entries.size(); n++) {
        ASSERT_TRUE(Prefs_SetString(label + n, entries[n].label));
        ASSERT_TRUE(Prefs_SetInt(ContextMenu_ActionSetting(kind) + n, entries[n].type));
        ASSERT_TRUE(Prefs_SetString(ContextMenu_CommandSetting(kind) + n, entries[n].command ? entries[n].command : ""));
        ASSERT_TRUE(Prefs_SetInt(label + 0x30000 + n, LONG(entries[n].level)));
    }
}

class ContextMenuBuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(Prefs_Init(), nullptr);
        strip = MUI_NewObject("Menustrip.mui", TAG_DONE);
        ASSERT_NE(strip, nullptr);
    }
    void TearDown() override
    {
        MUI_DisposeObject(strip);  // the caller's, whatever the builder answered
        Prefs_RemoveRange(PREF_PAGEMENU_LABEL, PREF_IMAGEMENU_LEVEL + 0xFFFF);
    }
    // The built menu: "Title: items", or "none".
    std::string build(ULONG kind, ULONG *imageCount = nullptr)
    {
        if (!ContextMenu_Create(kind, strip, imageCount))
            return "none";
        std::vector<Object *> menus = members(strip);
        if (menus.size() != 1)
            return "menus: " + std::to_string(menus.size());
        auto title = reinterpret_cast<CONST_STRPTR>(get(menus[0], MUIA_Menu_Title));
        return std::string(title ? title : "") + ": " + shape(menus[0]);
    }
    Object *strip = nullptr;
};

struct LevelCase {
    const char *name;
    std::vector<ULONG> levels;
    const char *shape;
};

class ContextMenuLevels : public ContextMenuBuild, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(ContextMenuLevels, NestAsTheSettingsSay)
{
    std::vector<Entry> entries;
    const char *labels[] = {"a", "b", "c", "d", "e"};
    for (size_t n = 0; n < GetParam().levels.size(); n++)
        entries.push_back({labels[n], ACTION_COMMAND, GetParam().levels[n], "GoBackward"});
    set_menu(CONTEXTMENU_PAGE, entries);
    EXPECT_EQ(build(CONTEXTMENU_PAGE), std::string("Page: ") + GetParam().shape);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ContextMenuLevels,
    ::testing::Values(LevelCase{"Flat", {0, 0, 0}, "a0 b1 c2"},
                      LevelCase{"TwoUnderTheFirstThenBack", {0, 1, 1, 0}, "a0(b1 c2) d3"},
                      LevelCase{"TwoDeepThenBesideTheMiddle", {0, 1, 2, 1}, "a0(b1(c2) d3)"},
                      LevelCase{"ARiseOfTwoOpensOneLevel", {0, 2, 0}, "a0(b1) c2"},
                      // Back out to the level asked, not by the size of the rise.
                      LevelCase{"AFallAfterARiseOfTwoStaysInside", {0, 2, 1}, "a0(b1 c2)"},
                      LevelCase{"AFirstItemAboveZeroCountsAsZero", {2, 1, 0}, "a0(b1) c2"},
                      LevelCase{"AHugeLevelIsOneLevel", {0, 0xFFFFFFFF, 0}, "a0(b1) c2"}),
    [](const ::testing::TestParamInfo<LevelCase> &info) { return info.param.name; });

TEST_F(ContextMenuBuild, BarsGoOnAndTheMenuEndsAtTheFirstEmptyEntry)
{
    set_menu(CONTEXTMENU_LINK, {{"Open", ACTION_COMMAND, 0, "LoadURL"},
                                {"", ACTION_SEPARATOR, 0, nullptr},
                                {"Copy", ACTION_COMMAND, 0, "CopyToClip"},
                                {"", ACTION_NONE, 0, nullptr},
                                {"Lost", ACTION_COMMAND, 0, "LoadURL"}});
    EXPECT_EQ(build(CONTEXTMENU_LINK), "Link: Open0 | Copy2");
}

TEST_F(ContextMenuBuild, AnEmptyFirstLabelShowsNoMenuAtAll)
{
    set_menu(CONTEXTMENU_PAGE, {{"", ACTION_NONE, 0, nullptr}, {"Later", ACTION_COMMAND, 0, "Reload"}});
    EXPECT_EQ(build(CONTEXTMENU_PAGE), "none");
    set_menu(CONTEXTMENU_PAGE, {});
    EXPECT_EQ(build(CONTEXTMENU_PAGE), "none");
    EXPECT_EQ(build(7), "none");
}

TEST_F(ContextMenuBuild, AnImageLinkShowsTheImageEntriesABarAndTheLinkEntries)
{
    set_menu(CONTEXTMENU_IMAGE, {{"Save", ACTION_COMMAND, 0, "SaveURL"}, {"As", ACTION_COMMAND, 1, "SaveURL ASK"}});
    set_menu(CONTEXTMENU_LINK, {{"Open", ACTION_COMMAND, 0, "LoadURL"}, {"Copy", ACTION_COMMAND, 0, "CopyToClip"}});
    ULONG imageCount = 99;
    EXPECT_EQ(build(CONTEXTMENU_IMAGE, &imageCount), "Image: Save0(As1)");
    EXPECT_EQ(imageCount, 99u) << "only the image-and-link menu tells the count";
    MUI_DisposeObject(strip);
    strip = MUI_NewObject("Menustrip.mui", TAG_DONE);
    EXPECT_EQ(build(CONTEXTMENU_IMAGELINK, &imageCount), "Imagelink: Save0(As1) | Open2 Copy3");
    EXPECT_EQ(imageCount, 2u);

    // Without link entries there is no image-link menu (as in the settings
    // editor's preview); without image entries neither.
    MUI_DisposeObject(strip);
    strip = MUI_NewObject("Menustrip.mui", TAG_DONE);
    set_menu(CONTEXTMENU_LINK, {});
    EXPECT_EQ(build(CONTEXTMENU_IMAGELINK, &imageCount), "none");
}

// --- In a window: the right button on a page.

using page_window_test::g_rows;
using page_window_test::PAGE_URL;
using ContextMenuOnPage = page_window_test::PageWindow;


Object *first_image(Object *group)
{
    for (const LayoutItem *item = LayoutGroup_FirstItem(group); item; item = LayoutGroup_NextItem(item))
        if (item->child && OCLASS(item->child) == Image_GetClass()->mcc_Class)
            return item->child;
    return nullptr;
}

TEST_F(ContextMenuOnPage, TheLinkImageAndPageMenusComeFromTheSettingsAndRunTheirEntries)
{
    const std::string run = Recorder() + " u=%u l=%l w=%w";
    set_menu(CONTEXTMENU_PAGE, {{"Page entry", ACTION_PROGRAM, 0, run.c_str()}});
    set_menu(CONTEXTMENU_LINK, {{"Link first", ACTION_NONE, 0, nullptr},
                                {"Link run", ACTION_PROGRAM, 1, run.c_str()},
                                {"", ACTION_SEPARATOR, 0, nullptr}});
    set_menu(CONTEXTMENU_IMAGE, {{"Image run", ACTION_PROGRAM, 0, run.c_str()}});
    Show("<BODY BGCOLOR=#FFFFFF><P>Text before the <A HREF=\"next.html\">link</A>.</P>"
         "<P><IMG SRC=\"pic.png\" WIDTH=40 HEIGHT=30 ALT=\"pic\"></P>"
         "<P><A HREF=\"far.html\"><IMG SRC=\"linked.png\" WIDTH=40 HEIGHT=30></A></P>"
         "<P>Below.</P><P>&nbsp;</P><P>&nbsp;</P>");
    Object *body = PageView_GetDocument(view)->body;
    const LineFragment *link = pageview_test::FirstLinkPiece(body);
    ASSERT_NE(link, nullptr);
    Object *image = first_image(body);
    ASSERT_NE(image, nullptr);

    // Over the link: the link menu; its second choosable row is the entry
    // in the first one's sub-menu.
    RightClick(_left(body) + link->x + 2, _top(body) + link->y + 2, 2);
    EXPECT_EQ(g_rows, (std::vector<std::string>{"Link", "Link first", "  Link run", "|"}));
    EXPECT_EQ(Record(), (std::vector<std::string>{"u=http://127.0.0.1/next.html", "l=http://127.0.0.1/next.html",
                                                  std::string("w=") + PAGE_URL}));

    // Over the image: the image menu, %u the picture's URL, no link.
    g_rows.clear();
    RightClick(_mleft(image) + 5, _mtop(image) + 5, 1);
    EXPECT_EQ(g_rows, (std::vector<std::string>{"Image", "Image run"}));
    EXPECT_EQ(Record(),
              (std::vector<std::string>{"u=http://127.0.0.1/pic.png", "l=", std::string("w=") + PAGE_URL}));

    // An image in a link: the image entries, a bar, the link entries; the
    // link's entry runs with both URLs.
    Object *linked = nullptr;
    for (const LayoutItem *item = LayoutGroup_FirstItem(body); item; item = LayoutGroup_NextItem(item))
        if (item->child && item->child != image && OCLASS(item->child) == Image_GetClass()->mcc_Class)
            linked = item->child;
    ASSERT_NE(linked, nullptr);
    g_rows.clear();
    RightClick(_mleft(linked) + 5, _mtop(linked) + 5, 3);
    EXPECT_EQ(g_rows, (std::vector<std::string>{"Imagelink", "Image run", "|", "Link first", "  Link run", "|"}));
    EXPECT_EQ(Record(), (std::vector<std::string>{"u=http://127.0.0.1/linked.png", "l=http://127.0.0.1/far.html",
                                                  std::string("w=") + PAGE_URL}));

    // Elsewhere: the page menu, the page's URL with its blanks and quotes
    // as one argument.
    g_rows.clear();
    RightClick(_mleft(view) + 300, _mbottom(view) - 4, 1);
    EXPECT_EQ(g_rows, (std::vector<std::string>{"Page", "Page entry"}));
    EXPECT_EQ(Record(), (std::vector<std::string>{"u=", "l=", std::string("w=") + PAGE_URL}));

    // A page menu whose first label is empty: no menu pops up.
    set_menu(CONTEXTMENU_PAGE, {{"", ACTION_NONE, 0, nullptr}, {"Later", ACTION_PROGRAM, 0, run.c_str()}});
    g_rows.clear();
    RightClick(_mleft(view) + 300, _mbottom(view) - 4, 0);
    EXPECT_TRUE(g_rows.empty());
}

// The scripting-port commands of an entry act on what the menu opened
// over, once: a command from outside afterwards is the window's own.
TEST_F(ContextMenuOnPage, PortCommandsOfAnEntryActOnTheLinkOrImageItOpenedOver)
{
    for (ULONG kind : {CONTEXTMENU_PAGE, CONTEXTMENU_LINK, CONTEXTMENU_IMAGE})
        set_menu(kind, {{"Copy", ACTION_COMMAND, 0, "CopyToClip"}});
    Show("<BODY BGCOLOR=#FFFFFF><P>Text before the <A HREF=\"next.html\">link</A>.</P>"
         "<P><IMG SRC=\"pic.png\" WIDTH=40 HEIGHT=30 ALT=\"pic\"></P><P>&nbsp;</P><P>&nbsp;</P>");
    Object *body = PageView_GetDocument(view)->body;
    const LineFragment *link = pageview_test::FirstLinkPiece(body);
    Object *image = first_image(body);
    ASSERT_TRUE(link && image);
    auto clipboard = [] {
        std::string text;
        return Display_GetClipboardText(&text) ? text : std::string("(none)");
    };

    RightClick(_left(body) + link->x + 2, _top(body) + link->y + 2, 1);
    EXPECT_EQ(clipboard(), "http://127.0.0.1/next.html");
    RightClick(_mleft(image) + 5, _mtop(image) + 5, 1);
    EXPECT_EQ(clipboard(), "http://127.0.0.1/pic.png");
    RightClick(_mleft(view) + 300, _mbottom(view) - 4, 1);
    EXPECT_EQ(clipboard(), "http://127.0.0.1/page.html");

    RightClick(_left(body) + link->x + 2, _top(body) + link->y + 2, 1);
    ASSERT_TRUE(Display_SetClipboardText("before"));
    (void)Rexx_RunCommand("CopyToClip");  // the window's document, not the link
    EXPECT_EQ(clipboard(), "http://127.0.0.1/page.html");
}

}  // namespace
