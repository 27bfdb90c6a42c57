// The application object on the headless display: forwarding to the
// active, a numbered or every registered window (plain toolkit windows play
// the browser windows' part), the single-instance openers, fastlink
// removal by dropping, the identity menu items.

#include "ui/AppClass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "include/PrefIds.h"
#include "platform/base/TagItem.h"
#include "platform/display/Display.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MenustripClass.h"
#include "platform/mui/Requester.h"
#include "platform/mui/WindowClass.h"
#include "ui/Bookmarks.h"
#include "ui/WindowList.h"

namespace {

constexpr IPTR MM_Test_Go = 0x851b7f10;  // answers 100 + the receiver's tag
// These ids have the top bit set, as user tags do. Small values would be taken for the control
// tags that steer a tag list, such as its end mark.
constexpr IPTR TA_Tag = 0x8E000201;      // init: the receiver's tag
constexpr IPTR TA_Index = 0x8E000202;    // init: a fastlink's index (answers MA_FastlinkButton_Index)
constexpr IPTR TA_Stubborn = 0x8E000203; // init: the window refuses to open

// Usually what holds the method and arg its first argument. For a forwarded command arg is the
// method inside the forwarded message, so {1, F, MM_Test_Go} reads: window 1 was asked to forward
// MM_Test_Go. The defaulted comparison lets tests compare whole lists, order included.
struct Event {
    IPTR tag;
    IPTR what;
    IPTR arg;
    bool operator==(const Event &) const = default;
};
std::vector<Event> g_events;

// The instance data of both test classes, window and area. An index of -1 marks an object that is
// no fastlink, since 0 is a valid index.
struct RecData {
    IPTR tag;
    SIPTR index;
    BOOL stubborn;
};

// Logs what reaches it; a window (or, as a fastlink, an area) of our own.
IPTR rec_dispatch(IClass *cl, Object *obj, Msg msg)
{
    // A message is a row of IPTR words: words[0] is the method and words[1] its first argument.
    auto words = reinterpret_cast<IPTR *>(msg);
    // The data is looked up on use and not on entry, because during OM_NEW obj does not point to
    // the new object until the superclass has returned it.
    auto data = [&] { return static_cast<RecData *>(INST_DATA(cl, obj)); };
    switch (msg->MethodID) {
    case OM_NEW: {
        obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, msg));
        // The superclass may fail to create the object. Then there is no instance data to fill and
        // the null goes back to the caller.
        if (obj) {
            auto tags = reinterpret_cast<opSet *>(msg)->ops_AttrList;
            data()->tag = GetTagData(TA_Tag, 0, tags);
            data()->index = SIPTR(GetTagData(TA_Index, IPTR(-1), tags));
            data()->stubborn = BOOL(GetTagData(TA_Stubborn, FALSE, tags));
        }
        return reinterpret_cast<IPTR>(obj);
    }
    // A stubborn window drops a whole set request that contains MUIA_Window_Open, so it never
    // opens and its attribute keeps saying so. Other set requests reach the superclass.
    case OM_SET:
        if (data()->stubborn && FindTagItem(MUIA_Window_Open, reinterpret_cast<opSet *>(msg)->ops_AttrList))
            return 0;
        break;
    case OM_GET:
        // In OM_GET words[1] is the attribute and words[2] the address for its value, and TRUE
        // means that it was answered. Objects without an index fall through to the superclass.
        if (words[1] == MA_FastlinkButton_Index && data()->index >= 0) {
            *reinterpret_cast<IPTR *>(words[2]) = IPTR(data()->index);
            return TRUE;
        }
        // The label contains an escape character followed by c, which MUI reads as a formatting
        // code. The removal test checks what the requester makes of it.
        if ((words[1] == MA_Drag_Title || words[1] == MA_Drag_URL) && data()->index >= 0) {
            *reinterpret_cast<IPTR *>(words[2]) =
                reinterpret_cast<IPTR>(words[1] == MA_Drag_Title ? "Lab\033cel" : "http://x/");
            return TRUE;
        }
        break;
    case MM_Test_Go: g_events.push_back({data()->tag, MM_Test_Go, words[1]}); return 100 + data()->tag;
    case MM_Browser_ForwardCommand:
        // The argument of a forwarded command is a pointer to a complete inner message. It is
        // logged by its method and then sent to this object, so one forwarded call leaves two
        // events.
        g_events.push_back({data()->tag, MM_Browser_ForwardCommand, reinterpret_cast<IPTR *>(words[1])[0]});
        return DoMethodA(obj, reinterpret_cast<Msg>(words[1]));
    case MM_Browser_BuildFastlinks: g_events.push_back({data()->tag, MM_Browser_BuildFastlinks, 0}); return 0;
    // This method is logged by its two arguments and not by its own id, which is how the last test
    // can look for {4, 126, 1}.
    case 0x80428b0e: g_events.push_back({data()->tag, words[1], words[2]}); return 0;
    }
    return DoSuperMethodA(cl, obj, msg);
}

IPTR attr(Object *obj, IPTR id)
{
    // The starting value is what the caller gets when the object does not answer the attribute.
    IPTR value = 0;
    GetAttr(id, obj, &value);
    return value;
}

// Counts the windows the makers have built, so tests can tell a reused window from a new one.
// Failed attempts are not counted.
int g_made = 0;
bool g_makerFails = false;
MUI_CustomClass *g_rec = nullptr;

Object *make_window(bool stubborn)
{
    if (g_makerFails)
        return nullptr;
    g_made++;
    Object *root = MUI_NewObject("Rectangle.mui", MUIA_FixWidth, 40, MUIA_FixHeight, 20, TAG_DONE);
    // The tags start at 51, which keeps tool windows apart from the windows that tests add with
    // small tags.
    return NewObject(g_rec->mcc_Class, nullptr, MUIA_Window_RootObject, root, TA_Tag, 50 + g_made, TA_Stubborn,
                     stubborn, TAG_DONE);
}
// A maker is called without arguments, so the two kinds of window need a function each.
Object *make_tool_window() { return make_window(false); }
Object *make_stubborn_window() { return make_window(true); }

struct Application : ::testing::Test {
    void SetUp() override
    {
        // TearDown undoes these steps roughly in reverse: objects go before their classes, and the
        // classes before the queue, the preferences, Intuition and the display.
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        ASSERT_NE(Prefs_Init(), nullptr);
        ASSERT_NE(MethodQueue_Init(), nullptr);
        ASSERT_TRUE(App_CreateClass());
        EXPECT_TRUE(App_CreateClass());  // a second call keeps the class
        // The recorder class derives from the toolkit's window class, so its objects can really be
        // opened and registered.
        g_rec = MUI_CreateCustomClass(nullptr, "Window.mui", nullptr, sizeof(RecData), rec_dispatch);
        ASSERT_NE(g_rec, nullptr);
        App_Object = NewObject(App_GetClass()->mcc_Class, nullptr, MUIA_Application_Title, "Trevane", TAG_DONE);
        ASSERT_NE(App_Object, nullptr);
        WindowList_Init();
        g_events.clear();
        g_made = 0;
        g_makerFails = false;
        // The flag is global and other tests set it, and it changes the events that forwarding
        // produces.
        App_SetInternalAction(FALSE);
    }
    void TearDown() override
    {
        WindowList_CloseAll();
        // The makers outlive the application object, so without this a later test that expects no
        // maker would find one.
        for (ULONG kind = 0; kind < APP_WINDOW_COUNT; kind++)
            App_SetWindowMaker(kind, nullptr);
        // MUI disposes of a menustrip together with the application it was set on, so here just
        // the pointer is dropped.
        App_MenuStrip = nullptr;
        MUI_DisposeObject(App_Object);
        EXPECT_EQ(App_Object, nullptr);  // cleared when it is disposed
        // A MUI class cannot be deleted while objects of it exist, so this has to follow the
        // disposal of the application and its windows.
        MUI_DeleteCustomClass(g_rec);
        App_DeleteClass();
        EXPECT_EQ(App_GetClass(), nullptr);
        MethodQueue_Exit();
        Prefs_Cleanup();
        Intuition_Close();
        Display_Close();
    }

    // A window of the application, open and registered as number n.
    Object *add(IPTR tag)
    {
        Object *root = MUI_NewObject("Rectangle.mui", MUIA_FixWidth, 40, MUIA_FixHeight, 20, TAG_DONE);
        Object *window = NewObject(g_rec->mcc_Class, nullptr, MUIA_Window_RootObject, root, TA_Tag, tag, TAG_DONE);
        EXPECT_NE(window, nullptr);
        // A MUI window can open only as a member of an application, so it is added before it is
        // opened.
        DoMethod(App_Object, OM_ADDMEMBER, window);
        SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
        // The first window registered gets number 1. Tests that add 1, 2 and 3 in that order
        // therefore have tags equal to the window numbers.
        EXPECT_NE(WindowList_AddPlain(window, "Page", WindowList_FreeNumber()), nullptr);
        return window;
    }
};

TEST_F(Application, ForwardingReachesTheRightWindowOrAnswersThatThereIsNone)
{
    // Nothing registered, nothing active.
    EXPECT_EQ(DoMethod(App_Object, MM_App_ToActiveWindow, MM_Test_Go, 1), 0u);
    EXPECT_EQ(DoMethod(App_Object, MM_App_ToActiveWindowTarget, MM_Test_Go, 1), 0u);
    EXPECT_EQ(DoMethod(App_Object, MM_App_ToActiveTopWindow, MM_Test_Go, 1), 0u);
    EXPECT_EQ(DoMethod(App_Object, MM_App_ToWindow, 0, MM_Test_Go, 1), 0u);
    // Asking for a window by a number that is not there gives an error code, while the active
    // variants above answer 0. Number 0 in MM_App_ToWindow means the active window and so belongs
    // with those.
    EXPECT_EQ(DoMethod(App_Object, MM_App_ToWindowNumber, 2, MM_Test_Go, 1), APP_RC_NOWINDOW);
    EXPECT_EQ(DoMethod(App_Object, MM_App_ToWindow, 2, MM_Test_Go, 1), APP_RC_NOWINDOW);
    EXPECT_EQ(g_events, std::vector<Event>{});

    Object *one = add(1);
    Object *two = add(2);
    App_SetActiveBrowser(one, two);  // window 2 stands for the active frame
    const IPTR F = MM_Browser_ForwardCommand;
    // A message starts with the application's method, then the window number where one is taken,
    // then the message to pass on. The number 2 case sends MM_Test_Go with 8: from outside, window
    // 2 logs the forward and then the command, and with the internal flag set it logs the command
    // alone. Both answer 102. The plain active and top frame variants reach the window directly
    // even with the flag clear.
    struct Case {
        const char *what;
        std::vector<IPTR> message;
        BOOL internal;
        IPTR answer;
        std::vector<Event> events;
    } cases[] = {
        {"active", {MM_App_ToActiveWindow, MM_Test_Go, 5}, FALSE, 101, {{1, MM_Test_Go, 5}}},
        {"target, from a context menu", {MM_App_ToActiveWindowTarget, MM_Test_Go, 6}, FALSE, 101,
         {{1, F, MM_Test_Go}, {1, MM_Test_Go, 6}}},
        {"target, from the toolbar", {MM_App_ToActiveWindowTarget, MM_Test_Go, 6}, TRUE, 101, {{1, MM_Test_Go, 6}}},
        {"top frame", {MM_App_ToActiveTopWindow, MM_Test_Go, 7}, FALSE, 102, {{2, MM_Test_Go, 7}}},
        {"top frame alt", {MM_App_ToActiveTopWindowAlt, MM_Test_Go, 7}, FALSE, 102, {{2, MM_Test_Go, 7}}},
        {"number 2", {MM_App_ToWindowNumber, 2, MM_Test_Go, 8}, FALSE, 102, {{2, F, MM_Test_Go}, {2, MM_Test_Go, 8}}},
        {"number 2 from the toolbar", {MM_App_ToWindowNumber, 2, MM_Test_Go, 8}, TRUE, 102, {{2, MM_Test_Go, 8}}},
        {"number 3", {MM_App_ToWindowNumber, 3, MM_Test_Go, 8}, FALSE, APP_RC_NOWINDOW, {}},
        {"window 0 is the active target", {MM_App_ToWindow, 0, MM_Test_Go, 9}, FALSE, 101,
         {{1, F, MM_Test_Go}, {1, MM_Test_Go, 9}}},
        {"window 1", {MM_App_ToWindow, 1, MM_Test_Go, 9}, TRUE, 101, {{1, MM_Test_Go, 9}}},
        {"window 9", {MM_App_ToWindow, 9, MM_Test_Go, 9}, TRUE, APP_RC_NOWINDOW, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_events.clear();
        App_SetInternalAction(c.internal);
        // DoMethodA takes a writable message and the cases are const, so a copy is sent.
        std::vector<IPTR> message = c.message;
        EXPECT_EQ(DoMethodA(App_Object, reinterpret_cast<Msg>(message.data())), c.answer);
        EXPECT_EQ(g_events, c.events);
    }
}

TEST_F(Application, BroadcastReachesEveryRegisteredWindowInOrder)
{
    add(1);
    add(2);
    add(3);
    // Each window answers 100 plus its tag, but a broadcast has no single receiver and returns 0.
    EXPECT_EQ(DoMethod(App_Object, MM_App_BroadcastToWindows, MM_Test_Go, 4), 0u);
    EXPECT_EQ(g_events, (std::vector<Event>{{1, MM_Test_Go, 4}, {2, MM_Test_Go, 4}, {3, MM_Test_Go, 4}}));
}

TEST_F(Application, TheActiveWindowNumberIsZeroWhileIconified)
{
    add(1);
    Object *two = add(2);
    // Two windows are registered, but none has been made active yet.
    EXPECT_EQ(DoMethod(App_Object, MM_App_GetActiveWindowNumber), 0u);
    App_SetActiveBrowser(two, two);
    EXPECT_EQ(DoMethod(App_Object, MM_App_GetActiveWindowNumber), 2u);
    SetAttrs(App_Object, MUIA_Application_Iconified, TRUE, TAG_DONE);
    EXPECT_EQ(DoMethod(App_Object, MM_App_GetActiveWindowNumber), 0u);
    SetAttrs(App_Object, MUIA_Application_Iconified, FALSE, TAG_DONE);
    // The window was set both as active browser and as active frame, and forgetting it must clear
    // both, or one of them would go on pointing to a window that is gone.
    App_ForgetBrowser(two);
    EXPECT_EQ(App_ActiveBrowser(), nullptr);
    EXPECT_EQ(App_ActiveFrame(), nullptr);
}

TEST_F(Application, ToolWindowsAreMadeOnceAndOpenedAgain)
{
    App_SetWindowMaker(APP_WINDOW_PREFS, make_tool_window);
    EXPECT_EQ(DoMethod(App_Object, MM_App_OpenPrefs), 1u);
    Object *prefs = App_ToolWindow(APP_WINDOW_PREFS);
    ASSERT_NE(prefs, nullptr);
    EXPECT_TRUE(attr(prefs, MUIA_Window_Open));
    // Closing keeps the object, so the next call has to open the same window again and not make a
    // second one.
    SetAttrs(prefs, MUIA_Window_Open, FALSE, TAG_DONE);
    EXPECT_EQ(DoMethod(App_Object, MM_App_OpenPrefs), 1u);
    EXPECT_EQ(App_ToolWindow(APP_WINDOW_PREFS), prefs);
    EXPECT_TRUE(attr(prefs, MUIA_Window_Open));
    EXPECT_EQ(g_made, 1);
    // Each kind has its own instance.
    App_SetWindowMaker(APP_WINDOW_NETSTATUS, make_tool_window);
    EXPECT_EQ(DoMethod(App_Object, MM_App_OpenNetworkStatus), 1u);
    EXPECT_NE(App_ToolWindow(APP_WINDOW_NETSTATUS), prefs);
    EXPECT_EQ(g_made, 2);
}

TEST_F(Application, AWindowThatCannotBeMadeIsTriedAgainNextTime)
{
    EXPECT_EQ(DoMethod(App_Object, MM_App_OpenPlugins), 0u);  // no maker at all
    App_SetWindowMaker(APP_WINDOW_PLUGINS, make_tool_window);
    g_makerFails = true;
    EXPECT_EQ(DoMethod(App_Object, MM_App_OpenPlugins), 0u);
    // A failed attempt leaves the slot empty, so the next call asks the maker once more and
    // succeeds as soon as the maker does.
    EXPECT_EQ(App_ToolWindow(APP_WINDOW_PLUGINS), nullptr);
    g_makerFails = false;
    EXPECT_EQ(DoMethod(App_Object, MM_App_OpenPlugins), 1u);
    EXPECT_NE(App_ToolWindow(APP_WINDOW_PLUGINS), nullptr);
}

TEST_F(Application, ASettingsWindowThatStaysClosedIsReported)
{
    App_SetWindowMaker(APP_WINDOW_PREFS, make_stubborn_window);
    // Supplies the answer to the coming requester in advance. In MUI 0 is the last button, here
    // the sole one, Cancel.
    MUI_ScriptRequestAnswer(0);
    // The maker succeeds, but rec_dispatch swallows the request to open. The result therefore has
    // to come from the window's real state and not from the object's existence.
    EXPECT_EQ(DoMethod(App_Object, MM_App_OpenPrefs), 0u);
    EXPECT_STREQ(MUI_LastRequestText(), "Can't open window!");
    EXPECT_STREQ(MUI_LastRequestGadgets(), "Cancel");
}

TEST_F(Application, TheErrorWindowComesFromGetErrorWindowAndIsKept)
{
    EXPECT_EQ(DoMethod(App_Object, MM_App_GetErrorWindow), 0u);
    App_SetWindowMaker(APP_WINDOW_ERROR, make_tool_window);
    // MM_App_GetErrorWindow makes a window and hands it over without storing it, so the test
    // disposes of it itself.
    auto loose = reinterpret_cast<Object *>(DoMethod(App_Object, MM_App_GetErrorWindow));
    ASSERT_NE(loose, nullptr);  // the caller's own
    MUI_DisposeObject(loose);
    EXPECT_EQ(DoMethod(App_Object, MM_App_OpenErrorWindow), 1u);
    Object *kept = App_ToolWindow(APP_WINDOW_ERROR);
    EXPECT_EQ(DoMethod(App_Object, MM_App_OpenErrorWindow), 1u);
    EXPECT_EQ(App_ToolWindow(APP_WINDOW_ERROR), kept);
    // One window was the loose one and the other is the kept one, so the second
    // MM_App_OpenErrorWindow made nothing.
    EXPECT_EQ(g_made, 2);
}

// Adds eight fastlinks in the preferences, a button object for index 3 and two registered windows
// to the application above. The button is the root object of holder and is disposed of with it.
struct Fastlinks : Application {
    Object *fastlink = nullptr;
    Object *holder = nullptr;

    void SetUp() override
    {
        Application::SetUp();
        for (ULONG i = 0; i < 8; i++) {
            // The label and URL preferences have consecutive ids. Numbered texts such as L3 and U3
            // show afterwards which entry moved where.
            ASSERT_TRUE(Prefs_SetString(PREF_FASTLINK_LABEL + i, ("L" + std::to_string(i)).c_str()));
            ASSERT_TRUE(Prefs_SetString(PREF_FASTLINK_URL + i, ("U" + std::to_string(i)).c_str()));
        }
        // Count absent: 8 fastlinks.
        MUI_CustomClass *area = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, sizeof(RecData), rec_dispatch);
        ASSERT_NE(area, nullptr);
        areaClass = area;
        fastlink = NewObject(area->mcc_Class, nullptr, TA_Index, 3, MUIA_FixWidth, 10, MUIA_FixHeight, 10, TAG_DONE);
        holder = NewObject(g_rec->mcc_Class, nullptr, MUIA_Window_RootObject, fastlink, TA_Tag, 1, TAG_DONE);
        DoMethod(App_Object, OM_ADDMEMBER, holder);
        SetAttrs(holder, MUIA_Window_Open, TRUE, TAG_DONE);
        // The holder is window 1 with tag 1, and the window added below has tag 2, so a rebuild of
        // the bars can be seen to reach both.
        ASSERT_NE(WindowList_AddPlain(holder, "Page", 1), nullptr);
        add(2);
        // Events logged while the windows were set up must not count in the tests.
        g_events.clear();
    }
    void TearDown() override
    {
        WindowList_CloseAll();
        Application::TearDown();
        // The button is an object of this class and lives until its window is gone, so the class
        // is deleted after the base fixture has taken everything down.
        MUI_DeleteCustomClass(areaClass);
    }
    std::vector<std::string> labels()
    {
        std::vector<std::string> out;
        // The default "-" makes an unset entry visible in the compared list.
        for (ULONG i = 0; i < 8; i++)
            out.push_back(Prefs_GetString(PREF_FASTLINK_LABEL + i, "-"));
        return out;
    }
    std::vector<std::string> urls()
    {
        std::vector<std::string> out;
        for (ULONG i = 0; i < 8; i++)
            out.push_back(Prefs_GetString(PREF_FASTLINK_URL + i, "-"));
        return out;
    }
    MUI_CustomClass *areaClass = nullptr;
};

TEST_F(Fastlinks, OnlyFastlinkButtonsMayBeDropped)
{
    EXPECT_EQ(DoMethod(App_Object, MUIM_DragQuery, fastlink), MUIV_DragQuery_Accept);
    // The holder has the same dispatcher but no index, so its question for MA_FastlinkButton_Index
    // goes on to the window class and the drop is refused.
    EXPECT_EQ(DoMethod(App_Object, MUIM_DragQuery, holder), MUIV_DragQuery_Refuse);
}

TEST_F(Fastlinks, DroppingOneOutsideAndConfirmingRemovesIt)
{
    MUI_ScriptRequestAnswer(1);
    // The coordinates lie far outside the windows, which is what makes this drop a removal.
    DoMethod(App_Object, MUIM_DragDrop, fastlink, -5000, -5000);
    // The escape character in the label arrives as *, so a label cannot change the formatting of
    // the question. The other escapes belong to the question itself.
    EXPECT_EQ(std::string(MUI_LastRequestText()),
              "\033cDo you want to remove the fastlink\n\033bLab*cel\033n\nwhich points to\n\033bhttp://x/\033n ?");
    // Removing index 3 moves entries 4 to 7 down by one. The last slot is not cleared, so L7
    // appears twice, but with the count at 7 slot 7 is no longer in use.
    EXPECT_EQ(labels(), (std::vector<std::string>{"L0", "L1", "L2", "L4", "L5", "L6", "L7", "L7"}));
    EXPECT_EQ(urls(), (std::vector<std::string>{"U0", "U1", "U2", "U4", "U5", "U6", "U7", "U7"}));
    // The count was not set before and stood for 8, so the removal writes it for the first time.
    EXPECT_EQ(Prefs_GetInt(PREF_FASTLINK_COUNT, -1), 7);
    // The bars are rebuilt once the drop is over, in every window.
    EXPECT_EQ(g_events, std::vector<Event>{});
    MethodQueue_Dispatch();
    EXPECT_EQ(g_events, (std::vector<Event>{{1, MM_Browser_BuildFastlinks, 0}, {2, MM_Browser_BuildFastlinks, 0}}));
}

TEST_F(Fastlinks, CancelOrADropOnOneOfOurWindowsKeepsIt)
{
    const std::vector<std::string> before = labels();
    MUI_ScriptRequestAnswer(0);
    DoMethod(App_Object, MUIM_DragDrop, fastlink, -5000, -5000);
    // The requester was answered with Cancel, so the list must be unchanged.
    EXPECT_EQ(labels(), before);

    // A point two pixels inside the corner of the holder, so the drop lands on one of the
    // program's own windows.
    const SIPTR x = SIPTR(attr(holder, MUIA_Window_LeftEdge)) + 2;
    const SIPTR y = SIPTR(attr(holder, MUIA_Window_TopEdge)) + 2;
    MUI_ScriptRequestAnswer(1);  // must not be asked
    DoMethod(App_Object, MUIM_DragDrop, fastlink, x, y);
    EXPECT_EQ(labels(), before);
    // The default of -1 comes back, which shows that neither attempt wrote a count.
    EXPECT_EQ(Prefs_GetInt(PREF_FASTLINK_COUNT, -1), -1);
    MethodQueue_Dispatch();
    EXPECT_EQ(g_events, std::vector<Event>{});
    // Take the unused answer away again (a cancelled requester).
    (void)MUI_Request(App_Object, nullptr, 0, nullptr, "Ok", "x");
}

TEST_F(Fastlinks, TheLastFastlinkAndOneBeyondTheCount)
{
    ASSERT_TRUE(Prefs_SetInt(PREF_FASTLINK_COUNT, 3));
    // With a count of 3, index 2 is the last one in use and index 5 lies past the end although its
    // preferences are set.
    Object *last = NewObject(areaClass->mcc_Class, nullptr, TA_Index, 2, TAG_DONE);
    Object *beyond = NewObject(areaClass->mcc_Class, nullptr, TA_Index, 5, TAG_DONE);
    MUI_ScriptRequestAnswer(1);
    DoMethod(App_Object, MUIM_DragDrop, last, -5000, -5000);
    // Nothing follows the last entry, so there is nothing to move and the count alone drops from 3
    // to 2.
    EXPECT_EQ(Prefs_GetInt(PREF_FASTLINK_COUNT, -1), 2);
    EXPECT_EQ(labels()[2], "L2");  // stays behind, unused
    MUI_ScriptRequestAnswer(1);
    DoMethod(App_Object, MUIM_DragDrop, beyond, -5000, -5000);
    EXPECT_EQ(Prefs_GetInt(PREF_FASTLINK_COUNT, -1), 2);  // nothing there to remove
    // These buttons belong to no window, so the test has to dispose of them before TearDown
    // deletes their class.
    MUI_DisposeObject(last);
    MUI_DisposeObject(beyond);
}

TEST_F(Application, IdentityMenuItemsShowTheSpoofedAgents)
{
    DoMethod(App_Object, MM_App_UpdateUserMenus);  // no strip: nothing happens
    NewMenu table[] = {
        {NM_TITLE, "Settings", nullptr, 0, 0, nullptr},
        {NM_ITEM, "a", nullptr, 0, 0, reinterpret_cast<APTR>(IPTR(5036))},
        {NM_ITEM, "b", nullptr, 0, 0, reinterpret_cast<APTR>(IPTR(5037))},
        {NM_ITEM, "c", nullptr, 0, 0, reinterpret_cast<APTR>(IPTR(5038))},
        {NM_END, nullptr, nullptr, 0, 0, nullptr},
    };
    App_MenuStrip = MUI_MakeMenustrip(table);
    ASSERT_NE(App_MenuStrip, nullptr);
    SetAttrs(App_Object, MUIA_Application_Menustrip, App_MenuStrip, TAG_DONE);
    ASSERT_TRUE(Prefs_SetString(PREF_NET_SPOOFAGENT, "Agent A"));
    // The entry between the two is left unset, and the middle menu item must show (undefined) for
    // it.
    ASSERT_TRUE(Prefs_SetString(PREF_NET_SPOOFAGENT + 2, "Agent C"));
    DoMethod(App_Object, MM_App_UpdateUserMenus);
    const char *expected[] = {"Agent A", "(undefined)", "Agent C"};
    for (IPTR i = 0; i < 3; i++) {
        // The items are found by their user data: 5036, 5037 and 5038 stand for the three agent
        // preferences in order.
        auto item = reinterpret_cast<Object *>(DoMethod(App_MenuStrip, MUIM_FindUData, 5036 + i));
        ASSERT_NE(item, nullptr);
        EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(attr(item, MUIA_Menuitem_Title)), expected[i]);
    }
}

TEST_F(Application, FlushingTheMemoryCacheAsksFirst)
{
    MUI_ScriptRequestAnswer(0);
    EXPECT_EQ(DoMethod(App_Object, MM_App_FlushCache, APP_FLUSH_MEMORY), 0u);
    EXPECT_STREQ(MUI_LastRequestText(),
                 "Are you sure you want to\nflush your memory cache?\n\nThis operation cannot be undone.");
    // In MUI button texts the underscore marks the shortcut key and the star the default button,
    // so pressing return cancels.
    EXPECT_STREQ(MUI_LastRequestGadgets(), "_Flush|*_Cancel");
    // Two answers are queued for two requesters: the 1 confirms the flush and the 0 closes the
    // message that it is done.
    MUI_ScriptRequestAnswer(1);
    MUI_ScriptRequestAnswer(0);
    // The method returns 0 here just as after Cancel, so the requester text is what tells the two
    // apart.
    EXPECT_EQ(DoMethod(App_Object, MM_App_FlushCache, APP_FLUSH_MEMORY), 0u);
    EXPECT_STREQ(MUI_LastRequestText(), "Memory cache flushed.");
    EXPECT_FALSE(attr(App_Object, MUIA_Application_Sleep));  // awake again
}

TEST_F(Application, UnknownMethodsGoToTheApplicationClass)
{
    ULONG signals = 0;
    // With no id waiting the toolkit returns 0. The id pushed below comes out of the next call,
    // which shows that both methods reached the superclass.
    EXPECT_EQ(DoMethod(App_Object, MUIM_Application_NewInput, &signals), 0u);
    DoMethod(App_Object, MUIM_Application_ReturnID, 77);
    EXPECT_EQ(DoMethod(App_Object, MUIM_Application_NewInput, &signals), 77u);
    // Targets that are not part of the program yet answer 0 and do nothing;
    // without the browser class a new window cannot be made (a beep).
    for (IPTR method : {MM_App_NewWindow, MM_App_OpenDownloads, MM_App_RebuildUserAgent})
        EXPECT_EQ(DoMethod(App_Object, method), 0u);
    // The bookmarks window opens (made on this first use).
    EXPECT_EQ(DoMethod(App_Object, MM_App_OpenBookmarks), 1u);
    Object *bookmarks = Bookmarks_Window();
    ASSERT_NE(bookmarks, nullptr);
    SetAttrs(bookmarks, MUIA_Window_Open, FALSE, TAG_DONE);
    // The window must leave the application before it is disposed of, or the application would
    // dispose of it again at the end. Bookmarks_Forget then drops the module's own pointer to it.
    DoMethod(App_Object, OM_REMMEMBER, bookmarks);
    MUI_DisposeObject(bookmarks);
    Bookmarks_Forget();
    EXPECT_EQ(DoMethod(App_Object, MM_App_FlushCache, APP_FLUSH_PRUNER), 0u);
    EXPECT_EQ(WindowList_Count(), 0u);
}

TEST_F(Application, AnObjectAboutToBeShownIsToldFirst)
{
    Object *window = add(4);
    g_events.clear();
    // The application answers this toolkit method by sending the object a message with the
    // arguments 126 and 1, which the recorder logs under the window's tag 4.
    DoMethod(App_Object, 0x80425e4b, window);
    EXPECT_EQ(g_events, (std::vector<Event>{{4, 126, 1}}));
    DoMethod(App_Object, 0x80429d2f);  // the screen goes: nothing to tell yet
    EXPECT_EQ(g_events.size(), 1u);
}

}  // namespace
