// The window registry on the headless display: numbers, titles and menu
// labels, the "Windows" menu, closing marked windows and the end of the
// program when the last one closes, commands by number and names.

#include "script/JSObject.h"
#include "ui/WindowList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/PrefsGlobals.h"
#include "include/AppIds.h"
#include "platform/base/TagItem.h"
#include "platform/display/Display.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MenustripClass.h"
#include "platform/mui/WindowClass.h"
#include "script/JSGC.h"
#include "ui/AppClass.h"

namespace {

constexpr IPTR MM_Test_Go = 0x851b7f00;  // answers 100 + the window's tag
constexpr IPTR TA_Tag = 0x8E000101;      // the recording window's tag (init)
constexpr IPTR TA_Name = 0x8E000102;     // its MA_JsName and frame name (init)

// What a recording window saw: its tag and the method (or attribute set).
struct Event {
    IPTR tag;
    IPTR what;
    IPTR arg;
    // Lets whole event lists be compared with EXPECT_EQ, which checks the order as well as the
    // contents.
    bool operator==(const Event &) const = default;
};
// Global because the dispatcher has no access to the fixture. Windows disposed in TearDown still
// add to it, so SetUp clears it for the next test.
std::vector<Event> g_events;

// Events for attribute sets, told apart from method ids.
constexpr IPTR EV_OPEN = 1;
constexpr IPTR EV_ACTIVATE = 2;
constexpr IPTR EV_DISPOSE = 3;
constexpr IPTR EV_REMOVED = 4;  // left its application

struct RecData {
    IPTR tag;
    // Borrowed, not copied: the string has to outlive the window. The tests pass literals.
    CONST_STRPTR name;
};

// A window that plays a browser window's part in the registry: it logs the
// methods the registry sends and answers names.
IPTR rec_dispatch(IClass *cl, Object *obj, Msg msg)
{
    // The message seen as plain words: word 0 is the method, word 1 its first argument. For OM_GET
    // these are the attribute and, in word 2, the place to store the value.
    auto words = reinterpret_cast<IPTR *>(msg);
    // A lambda, because the instance data must not be looked up before the object exists: during
    // OM_NEW obj is not yet an instance until the superclass has returned. It captures obj by
    // reference and so sees the new value.
    auto data = [&] { return static_cast<RecData *>(INST_DATA(cl, obj)); };
    switch (msg->MethodID) {
    case OM_NEW: {
        obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, msg));
        if (obj) {
            auto tags = reinterpret_cast<opSet *>(msg)->ops_AttrList;
            data()->tag = GetTagData(TA_Tag, 0, tags);
            data()->name = reinterpret_cast<CONST_STRPTR>(GetTagData(TA_Name, 0, tags));
        }
        return reinterpret_cast<IPTR>(obj);
    }
    case OM_SET: {
        auto tags = reinterpret_cast<opSet *>(msg)->ops_AttrList;
        // Only a real closing counts: the application closes its windows again on removal.
        if (const TagItem *t = FindTagItem(MUIA_Window_Open, tags); t && !t->ti_Data) {
            // Read before the superclass handles the set, so this is still the state the window
            // had. Closing a window that is already closed leaves no event.
            IPTR open = FALSE;
            GetAttr(MUIA_Window_Open, obj, &open);
            if (open)
                g_events.push_back({data()->tag, EV_OPEN, 0});
        }
        if (FindTagItem(MUIA_Window_Activate, tags))
            g_events.push_back({data()->tag, EV_ACTIVATE, GetTagData(MUIA_Window_Activate, 0, tags)});
        break;
    }
    case OM_GET:
        if (words[1] == MA_JsName && data()->name) {
            *reinterpret_cast<IPTR *>(words[2]) = reinterpret_cast<IPTR>(data()->name);
            return TRUE;
        }
        break;
    // Logged before the superclass runs, since the tag is gone with the object afterwards.
    case OM_DISPOSE: g_events.push_back({data()->tag, EV_DISPOSE, 0}); break;
    case MUIM_DisconnectParent: g_events.push_back({data()->tag, EV_REMOVED, 0}); break;
    // The answer tells which window replied: window 2 gives 102.
    case MM_Test_Go: g_events.push_back({data()->tag, MM_Test_Go, words[1]}); return 100 + data()->tag;
    // Word 1 points to another message. Its method is logged and the message is then sent to this
    // same window, so a forwarded command leaves two events where a direct one leaves one.
    case MM_Browser_ForwardCommand:
        g_events.push_back({data()->tag, MM_Browser_ForwardCommand, reinterpret_cast<IPTR *>(words[1])[0]});
        return DoMethodA(obj, reinterpret_cast<Msg>(words[1]));
    // On a match the window is stored through word 2 and 1 is returned; otherwise the storage is
    // left alone. The comparison is case-sensitive.
    case MM_Browser_FindFrame:
        if (data()->name && std::string(reinterpret_cast<CONST_STRPTR>(words[1])) == data()->name) {
            *reinterpret_cast<Object **>(words[2]) = obj;
            return 1;
        }
        return 0;
    case MM_Browser_Snapshot:
    case MM_Browser_Detach:
    case MM_Browser_RefreshWindowTabs:
    // These are recorded and answered with 0 without going to the superclass, so raising a window
    // has no effect beyond its event.
    case MUIM_Window_ToFront: g_events.push_back({data()->tag, msg->MethodID, 0}); return 0;
    }
    return DoSuperMethodA(cl, obj, msg);
}

IPTR attr(Object *obj, IPTR id)
{
    IPTR value = 0;
    GetAttr(id, obj, &value);
    return value;
}

std::string text_attr(Object *obj, IPTR id)
{
    auto text = reinterpret_cast<CONST_STRPTR>(attr(obj, id));
    // A std::string must not be built from a null pointer; the substitute also shows up readably
    // in a failed comparison.
    return text ? text : "(null)";
}

// Each test gets a headless application, an empty registry and a class of recording windows. Tests
// add windows with add(), call the registry and compare g_events with the expected steps.
struct Registry : ::testing::Test {
    MUI_CustomClass *rec = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        ASSERT_TRUE(App_CreateClass());
        rec = MUI_CreateCustomClass(nullptr, "Window.mui", nullptr, sizeof(RecData), rec_dispatch);
        ASSERT_NE(rec, nullptr);
        App_Object = NewObject(App_GetClass()->mcc_Class, nullptr, MUIA_Application_Title, "Trevane", TAG_DONE);
        ASSERT_NE(App_Object, nullptr);
        // The registry works on App_Object, so the application has to be there first.
        WindowList_Init();
        g_events.clear();
        // This flag outlives a test, and one test leaves it TRUE, so it is reset here for each.
        App_SetInternalAction(FALSE);
    }
    void TearDown() override
    {
        // The registry is emptied while the application and the window class still exist, as
        // closing sends methods to the windows.
        WindowList_CloseAll();
        // A strip set by a test belongs to the application and goes with it; clearing the pointer
        // keeps the next test from using a disposed object.
        App_MenuStrip = nullptr;
        MUI_DisposeObject(App_Object);
        App_Object = nullptr;
        MUI_DeleteCustomClass(rec);
        App_DeleteClass();
        Intuition_Close();
        Display_Close();
    }

    // A window of the application, registered under the next free number.
    Object *add(IPTR tag, CONST_STRPTR title = "Page", CONST_STRPTR name = nullptr)
    {
        Object *root = MUI_NewObject("Rectangle.mui", MUIA_FixWidth, 40, MUIA_FixHeight, 20, TAG_DONE);
        Object *window = NewObject(rec->mcc_Class, nullptr, MUIA_Window_RootObject, root, TA_Tag, tag, TA_Name, name,
                                   TAG_DONE);
        if (!window)
            return nullptr;
        // A window has to be a member of the application before it can be opened. If registering
        // fails afterwards, the application still owns it and frees it in TearDown.
        DoMethod(App_Object, OM_ADDMEMBER, window);
        SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
        if (!WindowList_AddPlain(window, title, WindowList_FreeNumber()))
            return nullptr;
        return window;
    }

    // Runs one input round and returns the application's answer: 0 to go on, or the quit id once
    // the last window has closed.
    static IPTR input_round()
    {
        ULONG signals = 0;
        return DoMethod(App_Object, MUIM_Application_NewInput, &signals);
    }
};

TEST_F(Registry, NumbersStartAtOneAndClosedOnesAreReused)
{
    EXPECT_EQ(WindowList_FreeNumber(), 1u);
    Object *one = add(1);
    add(2);
    add(3);
    EXPECT_EQ(WindowList_FindObject(one)->wle_Number, 1u);
    EXPECT_EQ(WindowList_FreeNumber(), 4u);
    WindowList_MarkClosing(one);
    WindowList_CloseMarked();
    EXPECT_EQ(WindowList_Count(), 2u);
    // The lowest free number is given, not the one after the highest: 2 and 3 are still in use,
    // yet 1 comes next.
    EXPECT_EQ(WindowList_FreeNumber(), 1u);
    Object *again = add(4);
    EXPECT_EQ(WindowList_FindObject(again)->wle_Number, 1u);
}

TEST_F(Registry, AllNumbersInUseLeaveNoneFree)
{
    // The application object stands in for each window, which spares creating one for every number
    // and shows that one object may have several entries.
    for (ULONG i = 0; i < WINDOWLIST_MAX_NUMBER; i++)
        ASSERT_NE(WindowList_AddPlain(App_Object, "x", WindowList_FreeNumber()), nullptr) << i;
    // Numbers start at 1, so 0 can mean that none is free.
    EXPECT_EQ(WindowList_FreeNumber(), 0u);
    // One call covers all entries of the object. They are then swept out by the next closing,
    // without the object itself being closed.
    WindowList_RemoveMenuItem(App_Object);  // the entries go, the application stays
    WindowList_CloseMarked();
    EXPECT_EQ(WindowList_Count(), 0u);
    EXPECT_EQ(WindowList_FreeNumber(), 1u);
}

TEST_F(Registry, TitlesLabelsAndShortcuts)
{
    const std::string forty(40, 'x');
    const std::string thirtyTwo(32, 'y');
    const std::string long_title(150, 'z');
    struct Case {
        ULONG number;
        std::string title;
        // The title is cut to 100 characters here, without dots: the 150 z become 100. Escape
        // characters stay as they are.
        std::string windowTitle;
        // The menu shows at most 32 characters of the title and then three dots: 40 x are cut,
        // while 32 y fit exactly and stay whole. An escape before "c" becomes an asterisk, but the
        // one before "b" stays.
        std::string label;
        // Windows 1 to 9 get their own digit and window 10 gets "0"; from 11 on the shortcut is an
        // empty string.
        std::string shortcut;
    } cases[] = {
        {1, "Home", "[1] Trevane PPC \xB7 Home", "[1] Home", "1"},
        {9, forty, "[9] Trevane PPC \xB7 " + forty, "[9] " + std::string(32, 'x') + "...", "9"},
        {10, thirtyTwo, "[10] Trevane PPC \xB7 " + thirtyTwo, "[10] " + thirtyTwo, "0"},
        {11, std::string(28, 'w'), "[11] Trevane PPC \xB7 " + std::string(28, 'w'), "[11] " + std::string(28, 'w'),
         ""},
        {255, long_title, "[255] Trevane PPC \xB7 " + std::string(100, 'z'), "[255] " + std::string(32, 'z') + "...",
         ""},
        {2, "a\033cb\033bold", "[2] Trevane PPC \xB7 a\033cb\033bold", "[2] a*cb\033bold", "2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        Object *window = NewObject(rec->mcc_Class, nullptr, TA_Tag, c.number, TAG_DONE);
        ASSERT_NE(window, nullptr);
        DoMethod(App_Object, OM_ADDMEMBER, window);
        WindowListEntry *entry = WindowList_AddPlain(window, c.title.c_str(), c.number);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->wle_Title, c.windowTitle);
        EXPECT_EQ(text_attr(window, MUIA_Window_Title), c.windowTitle);
        EXPECT_EQ(entry->wle_MenuLabel, c.label);
        EXPECT_EQ(entry->wle_Shortcut, c.shortcut);
        ASSERT_NE(entry->wle_MenuItem, nullptr);
        EXPECT_EQ(text_attr(entry->wle_MenuItem, MUIA_Menuitem_Title), c.label);
        EXPECT_EQ(text_attr(entry->wle_MenuItem, MUIA_Menuitem_Shortcut), c.shortcut);
        // The item carries its window's number on top of a fixed base, so it can be found in the
        // strip by number.
        EXPECT_EQ(attr(entry->wle_MenuItem, MUIA_UserData), WINDOWLIST_MENU_UDATA + c.number);
        // Closing disposes the window and drops its entry, so each case starts with an empty
        // registry.
        WindowList_MarkClosing(window);
        WindowList_CloseMarked();
    }
}

TEST_F(Registry, RetitleChangesTheMenuItemAndTellsTabRowsInSingleWindowMode)
{
    Object *window = add(1, "Old");
    WindowList_Retitle(window, "New");
    WindowListEntry *entry = WindowList_FindObject(window);
    EXPECT_EQ(text_attr(entry->wle_MenuItem, MUIA_Menuitem_Title), "[1] New");
    EXPECT_EQ(g_events, std::vector<Event>{});

    Prefs_Globals.singleWindow = 1;
    WindowList_Retitle(window, "Newer");
    // Put back right after the call, because the settings are global and this fixture does not set
    // them up anew.
    Prefs_Globals.singleWindow = 0;
    EXPECT_EQ(g_events, (std::vector<Event>{{1, MM_Browser_RefreshWindowTabs, 0}}));
    WindowList_Retitle(App_Object, "not registered");  // nothing happens
}

TEST_F(Registry, TheWindowsMenuGetsAnItemThatRaisesItsWindow)
{
    NewMenu table[] = {
        {NM_TITLE, "Windows", nullptr, 0, 0, reinterpret_cast<APTR>(IPTR(WINDOWLIST_WINDOWS_MENU))},
        {NM_ITEM, "Close", nullptr, 0, 0, reinterpret_cast<APTR>(IPTR(1))},
        {NM_END, nullptr, nullptr, 0, 0, nullptr},
    };
    // The strip is in place before the windows are added, so that their items have a menu to go
    // into.
    App_MenuStrip = MUI_MakeMenustrip(table);
    ASSERT_NE(App_MenuStrip, nullptr);
    SetAttrs(App_Object, MUIA_Application_Menustrip, App_MenuStrip, TAG_DONE);

    add(1, "One");
    Object *two = add(2, "Two");
    auto item = reinterpret_cast<Object *>(DoMethod(App_MenuStrip, MUIM_FindUData, WINDOWLIST_MENU_UDATA + 2));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(text_attr(item, MUIA_Menuitem_Title), "[2] Two");
    ASSERT_TRUE(MUI_MenuChoose(item));
    // Adding windows logs nothing, so the list holds just the effects of the menu choice: activate
    // first, then raise.
    EXPECT_EQ(g_events, (std::vector<Event>{{2, EV_ACTIVATE, TRUE}, {2, MUIM_Window_ToFront, 0}}));

    // Closing takes the item out of the menu again.
    WindowList_MarkClosing(two);
    WindowList_CloseMarked();
    EXPECT_EQ(DoMethod(App_MenuStrip, MUIM_FindUData, WINDOWLIST_MENU_UDATA + 2), 0u);
    EXPECT_NE(DoMethod(App_MenuStrip, MUIM_FindUData, WINDOWLIST_MENU_UDATA + 1), 0u);
}

TEST_F(Registry, ClosingRunsItsStepsInOrderAndOneCollection)
{
    add(1);
    Object *two = add(2);
    add(3);
    g_events.clear();
    const LONG generation = JSGC_Generation();
    WindowList_MarkClosing(two);
    WindowList_CloseMarked();
    // The snapshot is taken while the window is still open and in the application. It is detached
    // after it has left the application and disposed last, as every earlier step still needs the
    // object.
    EXPECT_EQ(g_events, (std::vector<Event>{{2, MM_Browser_Snapshot, 0},
                                            {2, EV_OPEN, 0},
                                            {2, EV_REMOVED, 0},
                                            {2, MM_Browser_Detach, 0},
                                            {2, EV_DISPOSE, 0}}));
    // One collection for the closing as a whole, which the next test contrasts with closing the
    // last window.
    EXPECT_EQ(JSGC_Generation(), generation + 1);
    EXPECT_EQ(WindowList_Count(), 2u);
    EXPECT_EQ(WindowList_FindNumber(2), nullptr);
    EXPECT_EQ(input_round(), 0u);  // windows are left: the program goes on
}

TEST_F(Registry, TheLastWindowClosingEndsTheLoop)
{
    Object *one = add(1);
    Object *two = add(2);
    EXPECT_EQ(input_round(), 0u);
    // Goes through the application's methods instead of the registry functions, so their path to
    // the registry is tested too.
    DoMethod(App_Object, MM_App_MarkWindowClosing, one);
    DoMethod(App_Object, MM_App_CloseMarkedWindows);
    EXPECT_EQ(input_round(), 0u);
    const LONG generation = JSGC_Generation();
    DoMethod(App_Object, MM_App_MarkWindowClosing, two);
    DoMethod(App_Object, MM_App_CloseMarkedWindows);
    EXPECT_EQ(JSGC_Generation(), generation);  // no collection at the end
    EXPECT_EQ(WindowList_Count(), 0u);
    EXPECT_EQ(input_round(), MUIV_Application_ReturnID_Quit);
}

TEST_F(Registry, AnOwnerThatDisposedItsWindowIsNotTouchedAgain)
{
    Object *one = add(1);
    add(2);
    WindowList_RemoveMenuItem(one);
    // A window has to leave the application before it is disposed by hand, or the application
    // would dispose it a second time.
    DoMethod(App_Object, OM_REMMEMBER, one);
    MUI_DisposeObject(one);
    g_events.clear();
    WindowList_CloseAll();  // marks the stale entry too
    EXPECT_EQ(WindowList_Count(), 0u);
    // The first window's memory is gone, so no method may reach it. The list was cleared after its
    // disposal, and any event with tag 1 would give such a call away.
    for (const Event &e : g_events)
        EXPECT_EQ(e.tag, 2u);
}

TEST_F(Registry, CommandsByNumberAndToAllWindows)
{
    add(1);
    add(2);
    // A message laid out by hand: the method in the first word, its argument 7 in the second.
    MethodMsg go[2] = {{MM_Test_Go}, {7}};
    // No window 3; window 2 by way of the context-menu target, or straight.
    EXPECT_EQ(WindowList_RexxCommand(3, go), WINDOWLIST_RC_NOWINDOW);
    EXPECT_EQ(WindowList_RexxCommand(2, go), 102u);
    EXPECT_EQ(g_events, (std::vector<Event>{{2, MM_Browser_ForwardCommand, MM_Test_Go}, {2, MM_Test_Go, 7}}));
    g_events.clear();
    // With the flag set the command goes straight to the window, without the forwarding step seen
    // above.
    App_SetInternalAction(TRUE);
    EXPECT_EQ(WindowList_RexxCommand(2, go), 102u);
    EXPECT_EQ(g_events, (std::vector<Event>{{2, MM_Test_Go, 7}}));
    g_events.clear();

    // Both windows get the message in order, answering 101 and 102; the result is that of the
    // window asked last.
    EXPECT_EQ(WindowList_BroadcastMsg(go), 102u);
    EXPECT_EQ(g_events, (std::vector<Event>{{1, MM_Test_Go, 7}, {2, MM_Test_Go, 7}}));
}

TEST_F(Registry, WindowsAreFoundByScriptNameAndFrameName)
{
    add(1, "a", "main");
    // The recording window uses this one name for both MA_JsName and the frame search, so either
    // kind of lookup can find it.
    Object *two = add(2, "b", "Side");
    EXPECT_EQ(WindowList_FindByName("Side", 1), two);
    EXPECT_EQ(WindowList_FindByName("side", 1), nullptr);
    EXPECT_EQ(WindowList_FindByName("Side", 0), two);
    EXPECT_EQ(WindowList_FindByName("none", 0), nullptr);
    // The registry has to turn a null name away itself, since the recording window would build a
    // std::string from it.
    EXPECT_EQ(WindowList_FindByName(nullptr, 0), nullptr);
}

TEST_F(Registry, TheActiveNumberAndTheBrowserWindowsInOrder)
{
    Object *one = add(1);
    // 0 stands for no active window, which works because numbers start at 1.
    EXPECT_EQ(WindowList_ActiveNumber(), 0u);
    App_SetActiveBrowser(one, nullptr);
    EXPECT_EQ(WindowList_ActiveNumber(), 1u);
    // Plain windows have no separate window: no tabs for them.
    EXPECT_EQ(WindowList_Nth(0), nullptr);
    Object *window = NewObject(rec->mcc_Class, nullptr, TA_Tag, 9, TAG_DONE);
    DoMethod(App_Object, OM_ADDMEMBER, window);
    Object *browser = MUI_NewObject("Rectangle.mui", TAG_DONE);
    // Here the browser object and its window are two objects. The title goes to the window, while
    // WindowList_Nth() returns the browser.
    ASSERT_NE(WindowList_Add(browser, window, "Tab", 2, TRUE), nullptr);
    EXPECT_EQ(text_attr(window, MUIA_Window_Title), "[2] Trevane PPC \xB7 Tab");
    EXPECT_EQ(WindowList_Nth(0), browser);
    EXPECT_STREQ(WindowList_NthLabel(0), "[2] Tab");
    EXPECT_EQ(WindowList_Nth(1), nullptr);
    WindowList_MarkClosing(one);
    WindowList_CloseMarked();
    EXPECT_EQ(App_ActiveBrowser(), nullptr);  // the closed window was the active one
    MUI_DisposeObject(browser);  // not in the window's tree here
    WindowList_RemoveMenuItem(browser);
    DoMethod(App_Object, OM_REMMEMBER, window);
    MUI_DisposeObject(window);
}

}  // namespace
