// The Back and Forward toolbar buttons: their context menu comes from
// their own browser object when it is asked for (none for an empty
// history), from the active window without one, and never for other
// buttons; a right click in a toolbar of a headless window asks for it.

#include "ui/ToolbarButtonClass.h"

#include <vector>

#include "WindowPartsFixture.h"
#include "core/App.h"
#include "include/AppIds.h"
#include "include/BrowserIds.h"
#include "platform/display/RawKey.h"
#include "platform/intuition/Window.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/ContextMenu.h"
#include "platform/mui/MenustripClass.h"
#include "platform/mui/SpeedBarClass.h"
#include "platform/mui/WindowClass.h"

namespace {

struct Asked {
    Object *who;
    IPTR kind;
};
std::vector<Asked> g_asked;
Object *g_backStrip = nullptr;  // what a browser with a back history answers

// A browser object that builds history menus: a strip for Back, none for
// an empty forward history.
IPTR browser_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == MM_Browser_BuildHistoryMenus) {
        const IPTR kind = reinterpret_cast<IPTR *>(msg)[1];
        g_asked.push_back({obj, kind});
        return kind == TOOLBARBUTTON_BACK ? IPTR(g_backStrip) : 0;
    }
    return DoSuperMethodA(cl, obj, msg);
}

// The application forwards to "the active window": it logs what it got.
IPTR app_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID == MM_App_ToActiveWindowTarget) {
        auto words = reinterpret_cast<IPTR *>(msg);
        g_asked.push_back({obj, words[1] == MM_Browser_BuildHistoryMenus ? words[2] : 999});
        return 0;
    }
    return DoSuperMethodA(cl, obj, msg);
}

struct ToolbarButtonTest : winparts_test::Offscreen {
    MUI_CustomClass *browserClass = nullptr, *appClass = nullptr;
    Object *browser = nullptr;
    void SetUp() override
    {
        Offscreen::SetUp();
        ASSERT_TRUE(ToolbarButton_CreateClass());
        browserClass = MUI_CreateCustomClass(nullptr, "Group.mui", nullptr, 0, browser_dispatch);
        appClass = MUI_CreateCustomClass(nullptr, "Application.mui", nullptr, 0, app_dispatch);
        ASSERT_TRUE(browserClass && appClass);
        static const NewMenu menu[] = {{NM_TITLE, "Backward", nullptr, 0, 0, nullptr},
                                       {NM_ITEM, "Page one", nullptr, 0, 0, reinterpret_cast<APTR>(7)},
                                       {NM_END, nullptr, nullptr, 0, 0, nullptr}};
        g_backStrip = MUI_MakeMenustrip(menu);
        browser = NewObject(browserClass->mcc_Class, nullptr, TAG_DONE);
        ASSERT_TRUE(g_backStrip && browser);
        g_asked.clear();
    }
    void TearDown() override
    {
        if (browser)
            MUI_DisposeObject(browser);
        MUI_DisposeObject(g_backStrip);
        MUI_DeleteCustomClass(appClass);
        MUI_DeleteCustomClass(browserClass);
        ToolbarButton_DeleteClass();
        Offscreen::TearDown();
    }
    Object *button(IPTR kind, Object *owner)
    {
        return NewObject(ToolbarButton_GetClass()->mcc_Class, nullptr, MUIA_UserData, kind,
                         MA_ToolbarButton_Browser, owner, MUIA_SpeedButton_Label, "Back", TAG_DONE);
    }
};

TEST_F(ToolbarButtonTest, TheHistoryMenuComesFromTheButtonsOwnBrowser)
{
    struct Case {
        IPTR kind;
        bool owned;
        IPTR menu;
        size_t asked;
    };
    const Case cases[] = {
        {TOOLBARBUTTON_BACK, true, 1, 1},     // the strip the browser built
        {TOOLBARBUTTON_FORWARD, true, 0, 1},  // an empty history: no menu
        {5, true, 0, 0},                      // another button: nobody asked
        {0, true, 0, 0},
        {TOOLBARBUTTON_BACK, false, 0, 0},    // no browser and no application
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.owned ? " owned" : ""));
        g_asked.clear();
        Object *b = button(c.kind, c.owned ? browser : nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(winparts_test::get(b, MUIA_ContextMenu));
        const IPTR menu = DoMethod(b, MUIM_ContextMenuBuild, 0, 0);
        EXPECT_EQ(menu, c.menu ? IPTR(g_backStrip) : 0);
        ASSERT_EQ(g_asked.size(), c.asked);
        if (c.asked) {
            EXPECT_EQ(g_asked[0].who, browser);
            EXPECT_EQ(g_asked[0].kind, c.kind);
        }
        MUI_DisposeObject(b);
    }
    // The item chosen from the strip fires its trigger, which the window
    // connects to the history jump.
    Object *item = reinterpret_cast<Object *>(DoMethod(g_backStrip, MUIM_FindUData, 7));
    ASSERT_NE(item, nullptr);
    ULONG triggered = 0;
    DoMethod(item, MUIM_Notify, MUIA_Menuitem_Trigger, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_WriteLong, 1,
             &triggered);
    Object *back = button(TOOLBARBUTTON_BACK, browser);
    DoMethod(back, MUIM_ContextMenuChoice, item);
    EXPECT_EQ(triggered, 1u);
    MUI_DisposeObject(back);

    // Without a browser of its own the application's active window is asked.
    App_Object = NewObject(appClass->mcc_Class, nullptr, TAG_DONE);
    ASSERT_NE(App_Object, nullptr);
    g_asked.clear();
    Object *b = button(TOOLBARBUTTON_FORWARD, nullptr);
    EXPECT_EQ(DoMethod(b, MUIM_ContextMenuBuild, 0, 0), 0u);
    ASSERT_EQ(g_asked.size(), 1u);
    EXPECT_EQ(g_asked[0].who, App_Object);
    EXPECT_EQ(g_asked[0].kind, TOOLBARBUTTON_FORWARD);
    SetAttrs(b, MA_ToolbarButton_Browser, browser, TAG_DONE);
    EXPECT_EQ(winparts_test::get(b, MA_ToolbarButton_Browser), IPTR(browser));
    MUI_DisposeObject(b);
    MUI_DisposeObject(App_Object);
    App_Object = nullptr;
}

TEST_F(ToolbarButtonTest, ARightClickInTheToolbarAsksForTheMenu)
{
    MUIS_SpeedBar_Button records[] = {
        {0, "Forward", nullptr, 0, ToolbarButton_GetClass()->mcc_Class, nullptr},
        {1, "Home", nullptr, 0, nullptr, nullptr},
        {MUIV_SpeedBar_End, nullptr, nullptr, 0, nullptr, nullptr},
    };
    Object *bar = MUI_NewObject("SpeedBar.mcc", MUIA_SpeedBar_Buttons, records, MUIA_Group_Horiz, TRUE, TAG_DONE);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(records[0].object, nullptr);
    SetAttrs(records[0].object, MUIA_UserData, TOOLBARBUTTON_FORWARD, MA_ToolbarButton_Browser, browser, TAG_DONE);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, bar, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
    ASSERT_NE(app, nullptr);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    Window *w = nullptr;
    GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
    ASSERT_NE(w, nullptr);
    for (Object *target : {records[0].object, records[1].object}) {
        DisplayEvent event;
        event.kind = DisplayEventKind::ButtonDown;
        event.window = Intuition_DisplayWindow(w);
        event.code = MENUDOWN;
        event.x = _left(target) + 2;
        event.y = _top(target) + 2;
        Display_InjectEvent(event);
        for (int i = 0; i < 2; ++i) {
            ULONG signals = 0;
            DoMethod(app, MUIM_Application_NewInput, &signals);
        }
    }
    // The forward history is empty: asked, and no menu popped up; the Home
    // button asked nobody.
    ASSERT_EQ(g_asked.size(), 1u);
    EXPECT_EQ(g_asked[0].kind, TOOLBARBUTTON_FORWARD);
    MUI_DisposeObject(app);
}

}  // namespace
