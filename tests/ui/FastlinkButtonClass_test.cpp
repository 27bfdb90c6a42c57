// Fastlink buttons and the fastlinks bar in a headless window: labels,
// swapping two fastlinks by dragging one onto the other, links dropped on
// a button or on the bar, titles made from hosts, the bubble texts, and
// the settings window's edit overlay.

#include "ui/FastlinkButtonClass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/App.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "core/PrefsEdit.h"
#include "core/Time.h"
#include "include/AppIds.h"
#include "include/PrefIds.h"
#include "include/UIIds.h"
#include "platform/base/TagItem.h"
#include "platform/display/Display.h"
#include "platform/display/RawKey.h"
#include "platform/intuition/IntuiMessage.h"
#include "platform/intuition/Window.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/WindowClass.h"
#include "ui/AppClass.h"
#include "ui/FastlinkBarClass.h"
#include "ui/WindowList.h"

namespace {

// Builds a window holding a bar of six fastlink buttons with free room beside them, and below it
// two draggable links of a small test class. Tests inject mouse events into the headless display
// and pump input rounds until a drag is complete, then compare the stored settings, the button
// texts and the beep count. A test window class records rebuild requests in g_rebuilds, which
// arrive only when the method queue is dispatched. The last two suites need no window and check
// the title and bubble texts directly.
constexpr IPTR TA_URL = 0x8E000301;    // init: what MA_Drag_URL answers
constexpr IPTR TA_Title = 0x8E000302;  // init: what MA_Drag_Title answers

// Only the pointers are kept, so the strings must outlive the object; the fixture passes literals.
struct SourceData {
    CONST_STRPTR url;
    CONST_STRPTR title;
};

// A link that can be dragged (a page link, a location label): answers the
// drag attributes it was given.
IPTR source_dispatch(IClass *cl, Object *obj, Msg msg)
{
    // Evaluated at each use, not once at the top: during OM_NEW there is no instance until the
    // superclass has made one and obj has been replaced by it.
    auto data = [&] { return static_cast<SourceData *>(INST_DATA(cl, obj)); };
    if (msg->MethodID == OM_NEW) {
        obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, msg));
        if (obj) {
            auto tags = reinterpret_cast<opSet *>(msg)->ops_AttrList;
            // A tag that was not given yields 0, so a link made without TA_Title answers a null
            // title.
            data()->url = reinterpret_cast<CONST_STRPTR>(GetTagData(TA_URL, 0, tags));
            data()->title = reinterpret_cast<CONST_STRPTR>(GetTagData(TA_Title, 0, tags));
        }
        return IPTR(obj);
    }
    if (msg->MethodID == OM_GET) {
        auto get = reinterpret_cast<opGet *>(msg);
        if (get->opg_AttrID == MA_Drag_URL || get->opg_AttrID == MA_Drag_Title) {
            *get->opg_Storage = IPTR(get->opg_AttrID == MA_Drag_URL ? data()->url : data()->title);
            // TRUE says the attribute is known, even where the stored value is null. Without it a
            // caller couldn't tell an untitled link from an object without drag attributes.
            return TRUE;
        }
    }
    return DoSuperMethodA(cl, obj, msg);
}

std::vector<IPTR> g_rebuilds;  // MM_Browser_BuildFastlinks reaching the registered window

IPTR window_dispatch(IClass *cl, Object *obj, Msg msg)
{
    // Recorded and swallowed, not passed to the superclass: the tests only need to know when and
    // how often the request arrives.
    if (msg->MethodID == MM_Browser_BuildFastlinks) {
        g_rebuilds.push_back(msg->MethodID);
        return 0;
    }
    return DoSuperMethodA(cl, obj, msg);
}

std::string text_of(Object *obj)
{
    IPTR value = 0;
    GetAttr(MUIA_Text_Contents, obj, &value);
    return value ? reinterpret_cast<const char *>(value) : "";
}

// Reads through the editing layer, so it sees the overlay while an edit is open and the store
// otherwise. "(absent)" keeps a missing setting apart from an empty one.
std::string stored(ULONG id)
{
    CONST_STRPTR text = PrefsEdit_GetString(id, nullptr);
    return text ? text : "(absent)";
}

// The pointers below are for access only: the application owns the window, and through it the bar,
// buttons and links. Just the two test classes have to be deleted by the fixture itself.
struct FastlinkButtons : ::testing::Test {
    MUI_CustomClass *sourceClass = nullptr;
    MUI_CustomClass *windowClass = nullptr;
    Object *window = nullptr;
    Object *bar = nullptr;
    Object *buttons[6] = {};
    Object *source = nullptr;      // a link with a title
    Object *untitled = nullptr;    // a link without one

    void SetUp() override
    {
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        ASSERT_NE(Prefs_Init(), nullptr);
        ASSERT_NE(MethodQueue_Init(), nullptr);
        ASSERT_TRUE(App_CreateClass());
        ASSERT_TRUE(FastlinkButton_CreateClass());
        ASSERT_TRUE(FastlinkButton_CreateClass());  // a second call keeps it
        ASSERT_TRUE(FastlinkBar_CreateClass());
        App_Object = NewObject(App_GetClass()->mcc_Class, nullptr, MUIA_Application_Title, "Trevane", TAG_DONE);
        ASSERT_NE(App_Object, nullptr);
        WindowList_Init();
        // The vector is global and would carry requests over from an earlier test.
        g_rebuilds.clear();
        for (LONG i = 0; i < 6; i++) {
            std::string n = std::to_string(i);
            (void)Fastlink_Store(i, ("Link " + n).c_str(), ("http://host" + n + ".test/").c_str());
        }
        (void)Prefs_SetInt(PREF_FASTLINK_COUNT, 6);

        sourceClass = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, sizeof(SourceData), source_dispatch);
        windowClass = MUI_CreateCustomClass(nullptr, "Window.mui", nullptr, 0, window_dispatch);
        ASSERT_TRUE(sourceClass && windowClass);
        bar = NewObject(FastlinkBar_GetClass()->mcc_Class, nullptr, MUIA_Group_Horiz, TRUE, TAG_DONE);
        ASSERT_NE(bar, nullptr);
        for (LONG i = 0; i < 6; i++) {
            buttons[i] = NewObject(FastlinkButton_GetClass()->mcc_Class, nullptr, MA_FastlinkButton_Index, i,
                                   MUIA_FixWidth, 60, TAG_DONE);
            ASSERT_NE(buttons[i], nullptr);
            DoMethod(bar, OM_ADDMEMBER, buttons[i]);
        }
        // Room on the bar beside the buttons, for drops on the bar itself.
        DoMethod(bar, OM_ADDMEMBER, MUI_NewObject("Rectangle.mui", MUIA_FixWidth, 80, TAG_DONE));
        // The title holds an escape sequence on purpose, to show that it is stored and displayed
        // unchanged.
        source = NewObject(sourceClass->mcc_Class, nullptr, MUIA_Draggable, TRUE, MUIA_FixWidth, 60,
                           MUIA_FixHeight, 20, TA_URL, IPTR("http://www.example.org/page"), TA_Title,
                           IPTR("Example \033bpage"), TAG_DONE);
        untitled = NewObject(sourceClass->mcc_Class, nullptr, MUIA_Draggable, TRUE, MUIA_FixWidth, 60,
                             MUIA_FixHeight, 20, TA_URL, IPTR("http://FTP.Files.example.org/pub/"), TAG_DONE);
        Object *sources = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, source,
                                        MUIA_Group_Child, untitled, MUIA_Group_Child,
                                        MUI_NewObject("Rectangle.mui", TAG_DONE), TAG_DONE);
        Object *root = MUI_NewObject("Group.mui", MUIA_Group_Child, bar, MUIA_Group_Child, sources, TAG_DONE);
        window = NewObject(windowClass->mcc_Class, nullptr, MUIA_Window_LeftEdge, 0, MUIA_Window_TopEdge, 0,
                           MUIA_Window_RootObject, root, TAG_DONE);
        ASSERT_NE(window, nullptr);
        DoMethod(App_Object, OM_ADDMEMBER, window);
        // The objects have usable coordinates only once the window is open and laid out, and drag
        // computes its points from them.
        SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
        // Being in the window list is what lets a rebuild request reach this window.
        ASSERT_NE(WindowList_AddPlain(window, "Fastlinks", WindowList_FreeNumber()), nullptr);
        rounds(2);
    }
    void TearDown() override
    {
        // The list is emptied while its window still exists; the application's dispose then
        // destroys that window.
        WindowList_CloseAll();
        MUI_DisposeObject(App_Object);
        // Classes go after the objects made from them, since a class can't be removed while it has
        // instances.
        MUI_DeleteCustomClass(windowClass);
        MUI_DeleteCustomClass(sourceClass);
        FastlinkBar_DeleteClass();
        FastlinkButton_DeleteClass();
        App_DeleteClass();
        MethodQueue_Exit();
        Prefs_Cleanup();
        Intuition_Close();
        Display_Close();
    }

    void rounds(int count)
    {
        for (int i = 0; i < count; i++) {
            ULONG signals = 0;
            (void)DoMethod(App_Object, MUIM_Application_NewInput, &signals);
        }
    }
    void send(DisplayEventKind kind, UWORD code, LONG x, LONG y)
    {
        // The display knows its own window, not the MUI object, so the Intuition window is fetched
        // first and translated for the event.
        Window *w = nullptr;
        GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
        ASSERT_NE(w, nullptr);
        DisplayEvent event;
        event.kind = kind;
        event.window = Intuition_DisplayWindow(w);
        event.code = code;
        event.x = x;
        event.y = y;
        Display_InjectEvent(event);
        // Input is handled after every single event, so that press, moves and release are seen one
        // by one and in order.
        rounds(2);
    }
    // Drags from the middle of one object to the middle of another (or to
    // a point of the window).
    void drag(Object *from, LONG x, LONG y)
    {
        LONG fx = _left(from) + _width(from) / 2, fy = _top(from) + _height(from) / 2;
        send(DisplayEventKind::ButtonDown, SELECTDOWN, fx, fy);
        // A short move of 8 pixels each way comes before the jump to the target, so the pointer
        // has already left the press point when it gets there.
        send(DisplayEventKind::MouseMove, IECODE_NOBUTTON, fx + 8, fy + 8);
        send(DisplayEventKind::MouseMove, IECODE_NOBUTTON, x, y);
        send(DisplayEventKind::ButtonUp, SELECTUP, x, y);
    }
    // Aims at the target's middle: with left edge 100 and width 60 the drop is at x 130.
    void drag(Object *from, Object *to) { drag(from, _left(to) + _width(to) / 2, _top(to) + _height(to) / 2); }
    // The rectangle after the last button is 80 wide, so 40 past that button's right edge is about
    // its middle, clear of both ends.
    LONG bar_gap_x() { return _right(buttons[5]) + 40; }
};

TEST_F(FastlinkButtons, ButtonsShowTheirLabelsLiterallyAndAnswerTheDragAttributes)
{
    EXPECT_EQ(text_of(buttons[2]), "Link 2");
    IPTR url = 0, title = 0, index = 0, literal = 0;
    GetAttr(MA_Drag_URL, buttons[2], &url);
    GetAttr(MA_Drag_Title, buttons[2], &title);
    GetAttr(MA_FastlinkButton_Index, buttons[2], &index);
    GetAttr(MUIA_Text_Literal, buttons[2], &literal);
    EXPECT_STREQ(reinterpret_cast<const char *>(url), "http://host2.test/");
    EXPECT_STREQ(reinterpret_cast<const char *>(title), "Link 2");
    EXPECT_EQ(index, 2u);
    EXPECT_TRUE(literal);  // labels may come from pages

    // A fastlink that is not stored: no label, and no URL to drag.
    Object *lone = NewObject(FastlinkButton_GetClass()->mcc_Class, nullptr, MA_FastlinkButton_Index, 40, TAG_DONE);
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(text_of(lone), "");
    // Set to a nonzero value first, so that reading 0 proves the attribute was answered and the
    // variable not merely left alone.
    url = 1;
    GetAttr(MA_Drag_URL, lone, &url);
    EXPECT_EQ(url, 0u);
    // A button without a URL has nothing to give, so the target refuses it before any drop.
    EXPECT_EQ(DoMethod(buttons[0], MUIM_DragQuery, lone), MUIV_DragQuery_Refuse);
    MUI_DisposeObject(lone);

    // A changed setting shows after a refresh.
    (void)Prefs_SetString(PREF_FASTLINK_LABEL + 2, "Renamed");
    EXPECT_EQ(DoMethod(buttons[2], MM_FastlinkButton_Refresh), 0u);
    EXPECT_EQ(text_of(buttons[2]), "Renamed");
}

TEST_F(FastlinkButtons, DraggingOneFastlinkOntoAnotherExchangesThem)
{
    // An exchange moves label and URL together, four settings in all, and leaves the number of
    // fastlinks alone.
    drag(buttons[2], buttons[5]);
    EXPECT_EQ(stored(PREF_FASTLINK_LABEL + 2), "Link 5");
    EXPECT_EQ(stored(PREF_FASTLINK_URL + 2), "http://host5.test/");
    EXPECT_EQ(stored(PREF_FASTLINK_LABEL + 5), "Link 2");
    EXPECT_EQ(stored(PREF_FASTLINK_URL + 5), "http://host2.test/");
    EXPECT_EQ(text_of(buttons[2]), "Link 5");  // both show it at once
    EXPECT_EQ(text_of(buttons[5]), "Link 2");
    EXPECT_EQ(Prefs_GetInt(PREF_FASTLINK_COUNT, 0), 6);

    // Onto itself: refused, nothing changes.
    EXPECT_EQ(DoMethod(buttons[3], MUIM_DragQuery, buttons[3]), MUIV_DragQuery_Refuse);
    drag(buttons[3], buttons[3]);
    EXPECT_EQ(stored(PREF_FASTLINK_LABEL + 3), "Link 3");
    EXPECT_TRUE(g_rebuilds.empty());
}

TEST_F(FastlinkButtons, ALinkDroppedOnAButtonReplacesItsFastlink)
{
    drag(source, buttons[1]);
    EXPECT_EQ(stored(PREF_FASTLINK_URL + 1), "http://www.example.org/page");
    EXPECT_EQ(stored(PREF_FASTLINK_LABEL + 1), "Example \033bpage");
    EXPECT_EQ(text_of(buttons[1]), "Example \033bpage");  // shown literally (the button's literal mode)

    // A button gives an untitled link the fixed text "[No Title]", whereas the bar makes a title
    // from the host for the same link.
    drag(untitled, buttons[4]);
    EXPECT_EQ(stored(PREF_FASTLINK_URL + 4), "http://FTP.Files.example.org/pub/");
    EXPECT_EQ(stored(PREF_FASTLINK_LABEL + 4), "[No Title]");
    EXPECT_EQ(Prefs_GetInt(PREF_FASTLINK_COUNT, 0), 6);
}

TEST_F(FastlinkButtons, ALinkDroppedOnTheBarIsAppendedAndEveryBarRebuiltAfterTheDrop)
{
    // Beeps are compared with this starting value, as the counter need not be zero here.
    const ULONG beeps = Display_BeepCount();
    // With six fastlinks stored, the new one takes index 6, the old count, and the count becomes
    // 7.
    drag(untitled, bar_gap_x(), _top(bar) + _height(bar) / 2);
    EXPECT_EQ(Prefs_GetInt(PREF_FASTLINK_COUNT, 0), 7);
    EXPECT_EQ(stored(PREF_FASTLINK_URL + 6), "http://FTP.Files.example.org/pub/");
    EXPECT_EQ(stored(PREF_FASTLINK_LABEL + 6), "files");  // the host's first name after "ftp."
    EXPECT_EQ(Display_BeepCount(), beeps);
    // The rebuild waits in the method queue: the bar it disposes of is the
    // one that took the drop.
    EXPECT_TRUE(g_rebuilds.empty());
    MethodQueue_Dispatch();
    // One request, since one window is registered.
    EXPECT_EQ(g_rebuilds.size(), 1u);

    // The same URL again, and an existing fastlink's: a beep, nothing more.
    g_rebuilds.clear();
    // The first URL now sits at index 6 and the second has been at index 0 from the start. Each
    // refusal beeps once, which makes the two beeps below.
    drag(untitled, bar_gap_x(), _top(bar) + _height(bar) / 2);
    drag(buttons[0], bar_gap_x(), _top(bar) + _height(bar) / 2);
    MethodQueue_Dispatch();
    EXPECT_EQ(Display_BeepCount(), beeps + 2);
    EXPECT_EQ(Prefs_GetInt(PREF_FASTLINK_COUNT, 0), 7);
    EXPECT_TRUE(g_rebuilds.empty());

    // With its title.
    drag(source, bar_gap_x(), _top(bar) + _height(bar) / 2);
    EXPECT_EQ(Prefs_GetInt(PREF_FASTLINK_COUNT, 0), 8);
    EXPECT_EQ(stored(PREF_FASTLINK_LABEL + 7), "Example \033bpage");
}

TEST_F(FastlinkButtons, DropsWhileTheSettingsWindowEditsStayInItsOverlay)
{
    // From here on, changes go to the overlay, where drops must land too; otherwise the settings
    // window would overwrite them or not show them.
    ASSERT_TRUE(PrefsEdit_Begin());
    drag(source, buttons[0]);
    drag(untitled, bar_gap_x(), _top(bar) + _height(bar) / 2);
    EXPECT_EQ(stored(PREF_FASTLINK_URL + 0), "http://www.example.org/page");
    EXPECT_EQ(text_of(buttons[0]), "Example \033bpage");
    EXPECT_EQ(PrefsEdit_GetInt(PREF_FASTLINK_COUNT, 0), 7);
    // The store itself is untouched until Ok.
    EXPECT_STREQ(Prefs_GetString(PREF_FASTLINK_URL + 0, ""), "http://host0.test/");
    EXPECT_EQ(Prefs_GetInt(PREF_FASTLINK_COUNT, 0), 6);
    // Ending with 1 is the Ok case: the overlay's values, the appended seventh fastlink among
    // them, move into the store.
    PrefsEdit_End(1);
    EXPECT_STREQ(Prefs_GetString(PREF_FASTLINK_URL + 0, ""), "http://www.example.org/page");
    EXPECT_EQ(Prefs_GetInt(PREF_FASTLINK_COUNT, 0), 7);
    EXPECT_STREQ(Prefs_GetString(PREF_FASTLINK_LABEL + 6, ""), "files");
}

TEST(FastlinkBarTitle, IsTheHostsFirstNameAfterWwwOrFtp)
{
    const std::string longHost(200, 'a');
    struct Case {
        std::string url;
        std::string title;
    } cases[] = {
        {"http://www.example.org/x", "example"},
        {"ftp://FTP.Example.org/", "example"},  // hosts are compared in lower case
        {"http://WwW.site.example/", "site"},
        {"http://news.example.org/", "news"},
        {"http://localhost:8080/", "localhost"},
        {"http://www./", ""},
        {"about:", ""},
        {"", ""},
        {"http://" + longHost + ".example/", std::string(127, 'a')},
        {"http://www." + longHost + ".example/", std::string(123, 'a')},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FastlinkBar_TitleFromURL(c.url.c_str()), c.title) << c.url;
    // A null URL is accepted like an empty one and gives an empty title.
    EXPECT_EQ(FastlinkBar_TitleFromURL(nullptr), "");
}

TEST(FastlinkHelp, NamesTheURLAndHowLongAgoItWasVisited)
{
    // A fixed time is passed in, so the day counts don't depend on the clock when the test runs.
    const int64_t now = 1700000000;
    // That is 259300 seconds ago, just over three days; whole days are counted, so the text says
    // 3.
    const int64_t visit = now - 3 * 86400 - 100;
    // Formatted by the program's own function, so the expected text holds whatever the format or
    // time zone.
    std::string date = Time_Format(visit);
    // A visit time of 0 stands for never visited and selects the other wording. A visit after now
    // counts as 0 days instead of a negative number. An escape character inside the URL becomes
    // "*", so it can't change the bubble's formatting.
    struct Case {
        const char *what;
        const char *url;
        int64_t visit;
        std::string text;
    } cases[] = {
        {"never visited", "http://a.test/", 0, "This Fastlink goes to\n\033bhttp://a.test/\033n\n(not yet visited)"},
        {"no URL", nullptr, 0, "This Fastlink goes to\n\033b\033n\n(not yet visited)"},
        {"three days ago", "http://a.test/", visit,
         "\033bhttp://a.test/\033n\nLast visited on " + date + " (3 days ago)"},
        {"in the future", "http://a.test/", now + 5 * 86400,
         "\033bhttp://a.test/\033n\nLast visited on " + std::string(Time_Format(now + 5 * 86400)) + " (0 days ago)"},
        {"escapes in the URL", "http://a.test/\033c", 0,
         "This Fastlink goes to\n\033bhttp://a.test/*c\033n\n(not yet visited)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FastlinkButton_HelpText(c.url, c.visit, now), c.text) << c.what;
    // Very long URLs are cut at 400 characters.
    const std::string longURL = "http://a.test/" + std::string(600, 'x');
    // The URL has 14 + 600 = 614 characters, of which 400 remain. Only the URL is cut: the text
    // around it, with the closing escape, must stay whole, hence its full length plus 400.
    EXPECT_EQ(FastlinkButton_HelpText(longURL.c_str(), 0, now).size(),
              std::string("This Fastlink goes to\n\033b\033n\n(not yet visited)").size() + 400);
}

}  // namespace
