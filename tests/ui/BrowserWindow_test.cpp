// The browser window on the headless display, built around real browser
// objects from the settings: its panels with and without tear-off bays,
// the window's identifiers, the toolbar's buttons and their starting
// states, the fastlinks grid, the logo button, a clock swapped by the
// settings, the history menus, the tab row of single-window mode, and the
// failures that leave the object without a window.

#include "ui/BrowserWindow.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "browser/BrowserClass.h"
#include "browser/BrowserData.h"
#include "browser/HistoryListClass.h"
#include "core/App.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "core/PrefsDefaults.h"
#include "core/PrefsFile.h"
#include "include/AppIds.h"
#include "include/BrowserIds.h"
#include "include/PrefIds.h"
#include "include/UIIds.h"
#include "net/SessionURLs.h"
#include "platform/base/TagItem.h"
#include "platform/display/Display.h"
#include "platform/display/RawKey.h"
#include "platform/intuition/Window.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "script/JSGC.h"
#include "script/JSObject.h"
#include "tools/pagedump/PageDumpHost.h"
#include "ui/AppClass.h"
#include "ui/BrushCache.h"
#include "ui/ClockClass.h"
#include "ui/FastlinkBarClass.h"
#include "ui/FastlinkButtonClass.h"
#include "ui/FixedSizeGroupClass.h"
#include "ui/NetLampsClass.h"
#include "ui/PrefsToolbarPageClass.h"
#include "ui/PrefsWindowClass.h"
#include "ui/TextLabelClass.h"
#include "ui/ToolbarButtonClass.h"
#include "ui/TransferAnimClass.h"
#include "ui/TransferGaugeClass.h"
#include "ui/URLStringClass.h"
#include "ui/WindowList.h"

namespace {

IPTR attr(Object *obj, IPTR id)
{
    IPTR value = 0;
    if (obj)
        GetAttr(id, obj, &value);
    return value;
}

std::vector<Object *> children(Object *group, IPTR listAttribute = MUIA_Group_ChildList)
{
    std::vector<Object *> list;
    auto *childList = reinterpret_cast<MinList *>(attr(group, listAttribute));
    APTR cursor = childList ? childList->mlh_Head : nullptr;
    while (Object *child = cursor ? NextObject(&cursor) : nullptr)
        list.push_back(child);
    return list;
}

// The contents of a tear-off panel.
Object *contents(Object *panel)
{
    std::vector<Object *> inside = children(panel);
    return inside.empty() ? nullptr : inside.back();
}

class BrowserWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        static bool host = PageDumpHost_Init(false);
        ASSERT_TRUE(host);
        ASSERT_NE(Prefs_Init(), nullptr);
        ASSERT_NE(MethodQueue_Init(), nullptr);
        ASSERT_TRUE(SessionURLs_Init());
        ASSERT_TRUE(BrowserClass_Create());
        BrushCache_Init();
        ASSERT_TRUE(App_CreateClass() && FastlinkButton_CreateClass() && FastlinkBar_CreateClass() &&
                    TransferGauge_CreateClass() && NetLamps_CreateClass() && Clock_CreateClass() &&
                    TextLabel_CreateClass() && URLString_CreateClass() && FixedSizeGroup_CreateClass() &&
                    TransferAnim_CreateClass() && ToolbarButton_CreateClass());
    }

    // The toolbar pictures the build drew are kept for the whole run.
    static void TearDownTestSuite() { BrushCache_Free(); }

    void SetUp() override
    {
        ASSERT_TRUE(Prefs_SetDefaults());
        App_Object = NewObject(App_GetClass()->mcc_Class, nullptr, MUIA_Application_Title, "Trevane", TAG_DONE);
        ASSERT_NE(App_Object, nullptr);
        WindowList_Init();
        BrowserHooks hooks{};
        hooks.windowMethod = BrowserWindow_Method;
        hooks.forget = BrowserWindow_Forget;
        Browser_SetHooks(&hooks);
    }
    void TearDown() override
    {
        WindowList_CloseAll();
        MethodQueue_Dispatch();
        MUI_DisposeObject(App_Object);
        App_Object = nullptr;
        MethodQueue_Dispatch();
        (void)JSGC_Collect();
        Browser_SetHooks(nullptr);
        Prefs_RemoveRange(0, 0xFFFFFFFF);
    }

    // A browser object with its window, on about:blank (nothing loads).
    Object *open(std::initializer_list<std::pair<IPTR, IPTR>> tags = {})
    {
        // As the program makes them: script objects, freed by the collector.
        auto browser = static_cast<Object *>(JS_NewObjectTags(BrowserClass_Get()->mcc_Class, MA_Browser_Name, "w", TAG_DONE));
        EXPECT_NE(browser, nullptr);
        for (auto [tag, value] : tags)
            SetAttrs(browser, tag, value, TAG_DONE);
        Object *window = reinterpret_cast<Object *>(DoMethod(browser, MM_Browser_BuildWindow));
        return window ? browser : nullptr;
    }
    static Object *part(Object *browser, ULONG which) { return BrowserWindow_Part(browser, which); }
};

TEST_F(BrowserWindowTest, WithoutTearOffThePanelsSitAboveAndBelowThePage)
{
    Prefs_SetInt(PREF_GENERAL_TEAROFF, 0);
    Object *browser = open();
    ASSERT_NE(browser, nullptr);
    Object *window = part(browser, BWP_WINDOW);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Browser_Data(browser)->window, window);
    EXPECT_TRUE(attr(window, MUIA_Window_Open));
    EXPECT_EQ(attr(window, MUIA_UserData), BROWSERWINDOW_USERDATA);
    EXPECT_EQ(attr(window, MUIA_Window_ID), BROWSERWINDOW_ID | 1);
    EXPECT_EQ(part(browser, BWP_TOP_BAY), nullptr);

    Object *root = part(browser, BWP_ROOT);
    std::vector<Object *> expected = {part(browser, BWP_TOOLBAR_GROUP), part(browser, BWP_LOCATION_PANEL),
                                      part(browser, BWP_FASTLINKS), browser, part(browser, BWP_STATUS_PANEL)};
    for (Object *o : expected)
        EXPECT_NE(o, nullptr);
    EXPECT_EQ(children(root), expected);
    // What the browser object reads of its window.
    BrowserData *data = Browser_Data(browser);
    EXPECT_EQ(data->locationField, part(browser, BWP_LOCATION));
    EXPECT_EQ(data->statusText, part(browser, BWP_STATUS_TEXT));
    EXPECT_STREQ(reinterpret_cast<const char *>(attr(data->statusText, MUIA_Text_Contents)), "Ready.");
    EXPECT_EQ(data->transferGauge, part(browser, BWP_GAUGE));
    EXPECT_NE(data->parts.toolbar, nullptr);
    EXPECT_NE(data->parts.transferAnim, nullptr);  // the logo, last in the toolbar group
    EXPECT_EQ(children(part(browser, BWP_TOOLBAR_GROUP)).back(), data->parts.transferAnim);
    // Registered as window 1; a second window is number 2.
    WindowListEntry *entry = WindowList_FindObject(browser);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->wle_Number, 1u);
    EXPECT_EQ(entry->wle_Window, window);
    Object *second = open();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(attr(part(second, BWP_WINDOW), MUIA_Window_ID), BROWSERWINDOW_ID | 2);
    // A second build answers 0 and changes nothing.
    EXPECT_EQ(DoMethod(browser, MM_Browser_BuildWindow), 0u);
    EXPECT_EQ(part(browser, BWP_WINDOW), window);
}

TEST_F(BrowserWindowTest, WithTearOffThePanelsSitInBaysWithTheirIdentifiers)
{
    Object *browser = open();
    ASSERT_NE(browser, nullptr);
    Object *top = part(browser, BWP_TOP_BAY), *bottom = part(browser, BWP_BOTTOM_BAY);
    ASSERT_TRUE(top && bottom);
    EXPECT_EQ(attr(top, MUIA_ObjectID), 0x423101u);
    EXPECT_EQ(attr(bottom, MUIA_ObjectID), 0x423401u);
    std::vector<Object *> panels = {part(browser, BWP_NAVIGATION), part(browser, BWP_LOCATION_PANEL),
                                    part(browser, BWP_FASTLINKS_PANEL)};
    EXPECT_EQ(children(top), panels);
    EXPECT_EQ(children(bottom), std::vector<Object *>{part(browser, BWP_STATUS_PANEL)});
    const IPTR ids[] = {0x503101, 0x503201, 0x503301};
    for (size_t i = 0; i < 3; i++)
        EXPECT_EQ(attr(panels[i], MUIA_ObjectID), ids[i]);
    EXPECT_EQ(attr(part(browser, BWP_STATUS_PANEL), MUIA_ObjectID), 0x503401u);
    EXPECT_EQ(contents(part(browser, BWP_NAVIGATION)), part(browser, BWP_TOOLBAR_GROUP));
    EXPECT_EQ(contents(part(browser, BWP_FASTLINKS_PANEL)), part(browser, BWP_FASTLINKS));
    // Root: the top bay, the page between the side bays, the bottom bay.
    Object *area = part(browser, BWP_PAGE_AREA);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(children(part(browser, BWP_ROOT)), (std::vector<Object *>{top, area, bottom}));
    std::vector<Object *> middle = children(area);
    ASSERT_EQ(middle.size(), 3u);
    EXPECT_EQ(middle[1], browser);

    // A panel turned upright turns its toolbar and rebuilds it.
    Object *toolbar = Browser_Data(browser)->parts.toolbar;
    SetAttrs(part(browser, BWP_NAVIGATION), MUIA_TearOffPanel_Horizontal, FALSE, TAG_DONE);
    EXPECT_FALSE(attr(part(browser, BWP_TOOLBAR_GROUP), MUIA_Group_Horiz));
    EXPECT_NE(Browser_Data(browser)->parts.toolbar, toolbar);
    EXPECT_FALSE(attr(Browser_Data(browser)->parts.toolbar, MUIA_Group_Horiz));
}

TEST_F(BrowserWindowTest, AScriptsWindowWithoutPanelsHoldsOnlyThePageAndKeepsNoPlace)
{
    Object *browser = open({{MA_Browser_NoToolbar, 1},
                            {MA_Browser_NoLocation, 1},
                            {MA_Browser_NoFastlinks, 1},
                            {MA_Browser_NoStatus, 1},
                            {MA_Browser_ScriptOpened, 1}});
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(children(part(browser, BWP_ROOT)), std::vector<Object *>{browser});
    EXPECT_EQ(attr(part(browser, BWP_WINDOW), MUIA_Window_ID), 0u);
    BrowserData *data = Browser_Data(browser);
    EXPECT_EQ(data->locationField, nullptr);
    EXPECT_EQ(data->statusText, nullptr);
    EXPECT_EQ(data->parts.toolbar, nullptr);
    // The rebuilds have nothing to rebuild.
    EXPECT_EQ(DoMethod(browser, MM_Browser_BuildToolbar), 0u);
    EXPECT_EQ(DoMethod(browser, MM_Browser_BuildFastlinks), 0u);
}

TEST_F(BrowserWindowTest, FullScreenFillsTheScreenAndAScriptsFullScreenWindowHasNoPanels)
{
    Prefs_SetInt(PREF_GENERAL_TEAROFF, 0);
    LONG width = 0, height = 0, depth = 0;
    Display_GetScreenSize(&width, &height, &depth);
    Object *browser = open({{MA_Browser_FullScreen, 1}});
    ASSERT_NE(browser, nullptr);
    BrowserData *data = Browser_Data(browser);
    EXPECT_EQ(data->fullScreen, 1);
    EXPECT_EQ(std::vector<LONG>({data->windowLeft, data->windowTop, data->windowWidth, data->windowHeight}),
              std::vector<LONG>({0, 1, width, height - 1}));
    Object *window = part(browser, BWP_WINDOW);
    EXPECT_FALSE(attr(window, MUIA_Window_UseRightBorderScroller));
    EXPECT_NE(part(browser, BWP_TOOLBAR_GROUP), nullptr);  // the user's full screen keeps its panels

    Object *script = open({{MA_Browser_FullScreen, 1}, {MA_Browser_ScriptOpened, 1}});
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(children(part(script, BWP_ROOT)), std::vector<Object *>{script});
}

TEST_F(BrowserWindowTest, ToolbarButtonsFollowTheSettingsAndStartInTheirStates)
{
    Prefs_SetInt(PREF_GENERAL_TEAROFF, 0);
    Object *browser = open();
    ASSERT_NE(browser, nullptr);
    BrowserData *data = Browser_Data(browser);
    // The default buttons: Back, Forward, Home, -, Reload, -, Search, Print, -, Stop.
    ASSERT_EQ(BrowserWindow_ButtonCount(browser), 10u);
    ASSERT_EQ(data->parts.buttons.size(), 10u);
    struct Row {
        ULONG index;
        bool spacer;
        bool disabled;
        IPTR userData;
    } rows[] = {{0, false, true, 3}, {1, false, true, 4}, {2, false, false, 0}, {3, true, true, 0},
                {4, false, false, 0}, {6, false, false, 0}, {7, false, true, 0}, {9, false, true, 0}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.index);
        Object *button = BrowserWindow_Button(browser, r.index);
        EXPECT_EQ(button == nullptr, r.spacer);
        if (!button)
            continue;
        EXPECT_EQ(attr(button, MUIA_Disabled) != 0, r.disabled);
        EXPECT_EQ(data->parts.buttons[r.index].disabled != FALSE, r.disabled);
        EXPECT_EQ(attr(button, MUIA_UserData), r.userData);
    }
    EXPECT_TRUE(MUI_IsKindOf(BrowserWindow_Button(browser, 0), ToolbarButton_GetClass()->mcc_Class));
    EXPECT_FALSE(MUI_IsKindOf(BrowserWindow_Button(browser, 2), ToolbarButton_GetClass()->mcc_Class));

    // A stored count of 0 means no buttons; an absent count counts the
    // consecutive labels.
    Prefs_SetInt(PREF_TOOLBAR_COUNT, 0);
    DoMethod(browser, MM_Browser_BuildToolbar);
    EXPECT_EQ(BrowserWindow_ButtonCount(browser), 0u);
    Prefs_Remove(PREF_TOOLBAR_COUNT);
    Prefs_Remove(PREF_BUTTON_LABEL + 2);
    DoMethod(browser, MM_Browser_BuildToolbar);
    EXPECT_EQ(BrowserWindow_ButtonCount(browser), 2u);
    // The logo stays last after every rebuild.
    EXPECT_EQ(children(part(browser, BWP_TOOLBAR_GROUP)).back(), data->parts.transferAnim);
}

TEST_F(BrowserWindowTest, FastlinksFillOneRowOrAGridOfEightColumns)
{
    Prefs_SetInt(PREF_GENERAL_TEAROFF, 0);
    Object *browser = open();
    ASSERT_NE(browser, nullptr);
    Object *bar = part(browser, BWP_FASTLINKS);
    struct Case {
        LONG count;
        size_t direct;   // children of the bar
        size_t grid;     // children of the grid (0: no grid)
    } cases[] = {{8, 8, 0}, {3, 3, 0}, {12, 1, 16}, {16, 1, 16}, {0, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        Prefs_SetInt(PREF_FASTLINK_COUNT, c.count);
        DoMethod(browser, MM_Browser_BuildFastlinks);
        std::vector<Object *> inside = children(bar);
        ASSERT_EQ(inside.size(), c.direct);
        if (c.grid) {
            std::vector<Object *> cells = children(inside[0]);
            EXPECT_EQ(cells.size(), c.grid);
            EXPECT_EQ(attr(inside[0], MUIA_Group_Columns), 8u);
            EXPECT_EQ(attr(cells[11], MA_FastlinkButton_Index), 11u);
        } else if (!inside.empty()) {
            EXPECT_EQ(attr(inside.back(), MA_FastlinkButton_Index), IPTR(c.count - 1));
        }
    }
    // Default labels, with their text's width as the minimum unless the
    // labels may be cut.
    Prefs_Remove(PREF_FASTLINK_COUNT);
    DoMethod(browser, MM_Browser_BuildFastlinks);
    ASSERT_EQ(children(bar).size(), 8u);
    EXPECT_STREQ(reinterpret_cast<const char *>(attr(children(bar)[2], MUIA_Text_Contents)), "Google");
    EXPECT_TRUE(attr(children(bar)[2], MUIA_Text_SetMin));
}

TEST_F(BrowserWindowTest, TheLogoAndTheClockFollowTheirSettings)
{
    Prefs_SetInt(PREF_GENERAL_TEAROFF, 0);
    Object *browser = open();
    ASSERT_NE(browser, nullptr);
    BrowserData *data = Browser_Data(browser);
    ASSERT_NE(data->parts.transferAnim, nullptr);
    Prefs_SetInt(PREF_GENERAL_HIDEANIMATION, 1);
    DoMethod(browser, MM_Browser_BuildLogoButton);
    EXPECT_EQ(data->parts.transferAnim, nullptr);
    Prefs_SetInt(PREF_GENERAL_HIDEANIMATION, 0);
    DoMethod(browser, MM_Browser_BuildLogoButton);
    EXPECT_NE(data->parts.transferAnim, nullptr);

    // The clock is off by default: an empty area holds its place.
    Object *before = data->parts.clock;
    ASSERT_NE(before, nullptr);
    EXPECT_FALSE(MUI_IsKindOf(before, Clock_GetClass()->mcc_Class));
    Prefs_SetInt(PREF_GENERAL_CLOCK, 1);
    Prefs_SetInt(PREF_GENERAL_BORDERSCROLLERS, 0);
    DoMethod(browser, MM_Browser_ApplySettings);
    EXPECT_TRUE(MUI_IsKindOf(data->parts.clock, Clock_GetClass()->mcc_Class));
    EXPECT_EQ(children(part(browser, BWP_STATUS_PANEL)).back(), data->parts.clock);
    EXPECT_FALSE(attr(data->window, MUIA_Window_UseRightBorderScroller));
    Prefs_SetInt(PREF_GENERAL_CLOCK, 0);
    DoMethod(browser, MM_Browser_ApplySettings);
    EXPECT_FALSE(MUI_IsKindOf(data->parts.clock, Clock_GetClass()->mcc_Class));
}

TEST_F(BrowserWindowTest, HistoryMenusListTheOtherEntriesOldestFirst)
{
    Object *browser = open();
    ASSERT_NE(browser, nullptr);
    Object *history = Browser_Data(browser)->history;
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(DoMethod(browser, MM_Browser_BuildHistoryMenus, BROWSERWINDOW_MENU_BACK), 0u);
    for (const char *url : {"http://one.test/", "http://user:secret@two.test/", "http://three.test/"})
        DoMethod(history, MM_History_Add, url);
    auto titles = [](Object *strip) {
        std::vector<std::string> list;
        std::vector<Object *> menus = children(strip, MUIA_Family_List);
        if (!menus.empty())
            for (Object *item : children(menus[0], MUIA_Family_List))
                list.push_back(reinterpret_cast<const char *>(attr(item, MUIA_Menuitem_Title)));
        return list;
    };
    auto back = reinterpret_cast<Object *>(DoMethod(browser, MM_Browser_BuildHistoryMenus, BROWSERWINDOW_MENU_BACK));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(titles(back), (std::vector<std::string>{"http://one.test/", "http://two.test/"}));
    EXPECT_EQ(DoMethod(browser, MM_Browser_BuildHistoryMenus, BROWSERWINDOW_MENU_FORWARD), 0u);
    EXPECT_EQ(DoMethod(browser, MM_Browser_BuildHistoryMenus, 7), 0u);
}

TEST_F(BrowserWindowTest, SingleWindowModeGivesEveryWindowATabRow)
{
    Prefs_SetInt(PREF_GENERAL_TEAROFF, 0);
    Prefs_SetInt(PREF_GENERAL_SINGLEWINDOW, 1);
    Object *first = open();
    ASSERT_NE(first, nullptr);
    WindowList_Broadcast(MM_Browser_BuildWindowTabs);
    EXPECT_EQ(part(first, BWP_TAB_ROW), nullptr);  // one window: no row
    Object *second = open();
    ASSERT_NE(second, nullptr);
    WindowList_Broadcast(MM_Browser_BuildWindowTabs);
    for (Object *browser : {first, second}) {
        Object *row = part(browser, BWP_TAB_ROW);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(children(browser).front(), row);  // the row comes first
        EXPECT_EQ(children(row).size(), 3u);        // two tabs and the filler
    }
    // One window shows at a time.
    EXPECT_NE(attr(part(first, BWP_WINDOW), MUIA_Window_Open), attr(part(second, BWP_WINDOW), MUIA_Window_Open));
}

TEST_F(BrowserWindowTest, ReturnInTheLocationFieldGoesToTheBrowserObject)
{
    Prefs_SetInt(PREF_GENERAL_TEAROFF, 0);
    Object *browser = open();
    ASSERT_NE(browser, nullptr);
    Object *window = part(browser, BWP_WINDOW);
    Object *field = part(browser, BWP_LOCATION);
    SetAttrs(window, MUIA_Window_ActiveObject, IPTR(field), TAG_DONE);
    SetAttrs(field, MUIA_String_Contents, IPTR("example"), TAG_DONE);
    Window *w = nullptr;
    GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
    ASSERT_NE(w, nullptr);
    // Typed text, then Return: the browser object makes it a URL and loads.
    DisplayEvent typed;
    typed.kind = DisplayEventKind::Text;
    typed.window = Intuition_DisplayWindow(w);
    std::snprintf(typed.text, sizeof typed.text, ".t");
    Display_InjectEvent(typed);
    DisplayEvent key;
    key.kind = DisplayEventKind::KeyDown;
    key.window = Intuition_DisplayWindow(w);
    key.code = RAWKEY_RETURN;
    Display_InjectEvent(key);
    for (int i = 0; i < 4; i++) {
        ULONG signals = 0;
        DoMethod(App_Object, MUIM_Application_NewInput, &signals);
    }
    EXPECT_STREQ(reinterpret_cast<const char *>(attr(field, MUIA_String_Contents)), "http://example.t");
}

TEST_F(BrowserWindowTest, ASettingsChangeRebuildsThePartsAroundTheSamePage)
{
    Object *browser = open();
    ASSERT_NE(browser, nullptr);
    BrowserData *data = Browser_Data(browser);
    Object *window = data->window, *view = data->pageView, *field = data->locationField;
    SetAttrs(field, MUIA_String_Contents, IPTR("http://kept.test/"), TAG_DONE);
    // What the settings window sends every window after Ok.
    Prefs_SetInt(PREF_FASTLINK_COUNT, 3);
    Prefs_SetInt(PREF_GENERAL_HIDEANIMATION, 1);
    Prefs_SetInt(PREF_GENERAL_CLOCK, 1);
    for (IPTR method : {IPTR(MM_Browser_BuildToolbar), IPTR(MM_Browser_BuildFastlinks), IPTR(MM_Browser_BuildLogoButton),
                        IPTR(MM_Browser_ApplySettings)})
        DoMethod(App_Object, MM_App_BroadcastToWindows, method);
    EXPECT_EQ(children(part(browser, BWP_FASTLINKS)).size(), 3u);
    EXPECT_EQ(data->parts.transferAnim, nullptr);
    EXPECT_TRUE(MUI_IsKindOf(data->parts.clock, Clock_GetClass()->mcc_Class));
    // The same window, page view and location, the page where it was.
    EXPECT_EQ(data->window, window);
    EXPECT_EQ(data->pageView, view);
    EXPECT_EQ(data->locationField, field);
    EXPECT_STREQ(reinterpret_cast<const char *>(attr(field, MUIA_String_Contents)), "http://kept.test/");
    EXPECT_EQ(children(part(browser, BWP_PAGE_AREA))[1], browser);
    EXPECT_TRUE(attr(window, MUIA_Window_Open));
}

TEST_F(BrowserWindowTest, NoFreeWindowNumberMeansNoWindow)
{
    Prefs_SetInt(PREF_GENERAL_TEAROFF, 0);
    for (ULONG n = 1; n <= WINDOWLIST_MAX_NUMBER; n++) {
        Object *plain = MUI_NewObject("Window.mui", MUIA_Window_RootObject,
                                      MUI_NewObject("Rectangle.mui", TAG_DONE), TAG_DONE);
        DoMethod(App_Object, OM_ADDMEMBER, plain);
        ASSERT_NE(WindowList_AddPlain(plain, "x", n), nullptr);
    }
    Object *browser = NewObject(BrowserClass_Get()->mcc_Class, nullptr, TAG_DONE);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(DoMethod(browser, MM_Browser_BuildWindow), 0u);
    EXPECT_EQ(Browser_Data(browser)->window, nullptr);
    EXPECT_EQ(BrowserWindow_Part(browser, BWP_WINDOW), nullptr);
    MUI_DisposeObject(browser);
}

// The settings window against a real browser window: Ok rebuilds the
// window around the same browser object and page, and a toolbar edited
// there is what a window made after reading the saved file shows.
TEST_F(BrowserWindowTest, SettingsRebuildTheWindowAroundItsPageAndTheToolbarOutlivesARestart)
{
    char path[] = "/tmp/browserwindow_prefs.XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(PrefsWindow_Install());
    (void)Prefs_ReadFile(path);  // an empty file: saving is allowed from now on
    Prefs_SetInt(PREF_GENERAL_TEAROFF, 0);
    Object *browser = open();
    ASSERT_NE(browser, nullptr);
    Object *window = part(browser, BWP_WINDOW), *holder = _parent(browser);
    const ULONG buttons = BrowserWindow_ButtonCount(browser);
    auto rounds = [] {
        for (int i = 0; i < 3; ++i) {
            ULONG signals = 0;
            DoMethod(App_Object, MUIM_Application_NewInput, &signals);
        }
    };
    DoMethod(App_Object, MM_App_OpenPrefs);
    rounds();
    Object *settings = App_ToolWindow(APP_WINDOW_PREFS);
    ASSERT_NE(settings, nullptr);
    SetAttrs(PrefsWindow_List(settings), MUIA_List_Active, 1, TAG_DONE);  // Toolbar
    rounds();
    DoMethod(PrefsWindow_CurrentPage(settings), MM_PrefsToolbar_AddButton);
    DoMethod(settings, MM_PrefsWindow_Close, 1);
    EXPECT_EQ(App_ToolWindow(APP_WINDOW_PREFS), nullptr);
    EXPECT_EQ(BrowserWindow_ButtonCount(browser), buttons + 1);
    EXPECT_EQ(part(browser, BWP_WINDOW), window);
    EXPECT_EQ(_parent(browser), holder);
    EXPECT_EQ(Browser_Data(browser)->window, window);

    ASSERT_EQ(Prefs_Save(path), 0);
    Prefs_RemoveRange(0, 0xFFFFFFFF);
    ASSERT_EQ(Prefs_Load(path), 0);
    Object *again = open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(BrowserWindow_ButtonCount(again), buttons + 1);
    EXPECT_STREQ(Prefs_GetString(PREF_BUTTON_LABEL + buttons, ""), "- New -");
    WindowList_CloseAll();
    MethodQueue_Dispatch();
    PrefsWindow_Uninstall();
    unlink(path);
}

}  // namespace
