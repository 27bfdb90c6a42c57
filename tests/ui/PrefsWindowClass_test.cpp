// The settings window: opening, its pages, Ok and Cancel, the file read
// back, the windows rebuilt after Ok, and values the pages refuse.

#include "ui/PrefsWindowClass.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "PrefsWindowFixture.h"
#include "core/CatalogStrings.h"
#include "include/BrowserIds.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/Requester.h"
#include "ui/PrefsPageListClass.h"
#include "ui/PrefsPages.h"

namespace {

using prefswindow_test::PrefsWindowTest;

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, so
// two reads of a missing file would compare equal; the caller must make sure that it exists.
std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(PrefsWindowTest, OpensOnceAndShowsEveryPageInTurn)
{
    Object *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(open(), w);  // one window at a time
    EXPECT_NE(GUI_GetAttr(w, MUIA_Window_Open), 0u);
    EXPECT_EQ(GUI_GetAttr(w, MUIA_Window_ID), PREFSWINDOW_ID);
    EXPECT_TRUE(PrefsEdit_IsOpen());
    Object *list = PrefsWindow_List(w);
    EXPECT_EQ(GUI_GetAttr(list, MUIA_List_Entries), PREFS_PAGE_COUNT);
    for (LONG page = 0; page < LONG(PREFS_PAGE_COUNT); ++page) {
        Object *shown = show_page(page);
        ASSERT_NE(shown, nullptr) << page;
        EXPECT_EQ(GUI_GetAttr(list, MUIA_List_Active), IPTR(page));
        // A page without a class of its own gives NULL here and must show something other than a
        // bare object of the base class.
        if (MUI_CustomClass *pageClass = PrefsWindow_PageClass(page))
            EXPECT_EQ(OCLASS(shown), pageClass->mcc_Class) << page;
        else
            EXPECT_NE(OCLASS(shown), PrefsPageClass_Get()->mcc_Class) << page;  // the placeholder
        EXPECT_GT(_width(shown), 0) << page;
    }
    close(w, false);
    EXPECT_EQ(window(), nullptr);  // disposed, the slot cleared
    EXPECT_FALSE(PrefsEdit_IsOpen());
    // The next window starts on the page shown last.
    EXPECT_EQ(PrefsWindow_LastPage(), LONG(PREFS_PAGE_COUNT) - 1);
    w = open();
    EXPECT_EQ(GUI_GetAttr(PrefsWindow_List(w), MUIA_List_Active), PREFS_PAGE_COUNT - 1);
}

// An edit goes into the overlay when its page is left, and from there into the store on Ok. Cancel
// runs first and must change nothing, so the Ok round starts from the same values, 1 and 0, and
// ends at 0 and 1.
TEST_F(PrefsWindowTest, OkKeepsAndCancelDropsAcrossPages)
{
    Prefs_SetInt(PREF_GENERAL_SAVEONEXIT, 1);
    Prefs_SetInt(PREF_SECURITY_NOREFERER, 0);
    ASSERT_EQ(Prefs_Save(file.c_str()), 0);
    const std::string before = read_file(file);
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "Ok" : "Cancel");
        Object *w = open();
        show_page(0);
        click(gadget(PREF_GENERAL_SAVEONEXIT));
        show_page(9);
        click(gadget(PREF_SECURITY_NOREFERER));
        show_page(0);  // the first page's edit lives in the overlay meanwhile
        EXPECT_EQ(GUI_GetAttr(gadget(PREF_GENERAL_SAVEONEXIT), MUIA_Selected), 0u);
        EXPECT_EQ(Prefs_GetInt(PREF_GENERAL_SAVEONEXIT, -1), 1);  // nothing reached the store yet
        close(w, ok);
        ASSERT_EQ(window(), nullptr);
        EXPECT_EQ(Prefs_GetInt(PREF_GENERAL_SAVEONEXIT, -1), ok ? 0 : 1);
        EXPECT_EQ(Prefs_GetInt(PREF_SECURITY_NOREFERER, -1), ok ? 1 : 0);
        EXPECT_EQ(read_file(file), before);  // the window never writes the file
    }
    save_and_reload();
    EXPECT_EQ(Prefs_GetInt(PREF_GENERAL_SAVEONEXIT, -1), 0);
    EXPECT_EQ(Prefs_GetInt(PREF_SECURITY_NOREFERER, -1), 1);
}

// PushMethod only queues the close, so the list moves while the window still exists, and both
// requests are dealt with in rounds(). The 2 counts the values queued after it: the method and its
// argument 0, which means Cancel.
TEST_F(PrefsWindowTest, APageChangeAskedForWithCancelDoesNotOutliveTheWindow)
{
    Object *w = open();
    // Both in one input round: Cancel first, then a move in the page list.
    DoMethod(App_Object, MUIM_Application_PushMethod, w, 2, MM_PrefsWindow_Close, 0);
    SetAttrs(PrefsWindow_List(w), MUIA_List_Active, 3, TAG_DONE);
    rounds();
    EXPECT_EQ(window(), nullptr);
    EXPECT_FALSE(PrefsEdit_IsOpen());
}

TEST_F(PrefsWindowTest, TheCloseGadgetIsCancel)
{
    Object *w = open();
    show_page(2);
    click(gadget(PREF_GENERAL_UNDERLINELINKS));
    SetAttrs(w, MUIA_Window_CloseRequest, TRUE, TAG_DONE);
    rounds();
    EXPECT_EQ(window(), nullptr);
    // The click had turned the switch off, so the stored 1 shows that the edit was dropped. The
    // page shown last is remembered on Cancel too.
    EXPECT_EQ(Prefs_GetInt(PREF_GENERAL_UNDERLINELINKS, -1), 1);
    EXPECT_EQ(PrefsWindow_LastPage(), 2);
}

// A stored count wins over the labels, and a stored 0 is a real count, not a missing one. Without
// an entry, labels are counted from 0 to the first gap: ten labels with number 4 taken out give 4,
// although 5 to 9 remain. Ok then stores the count that was used.
TEST_F(PrefsWindowTest, ToolbarCountBeingEdited)
{
    struct Case {
        const char *name;
        LONG stored;      // -1: absent
        LONG labels;      // labels of buttons 0 .. labels-1
        LONG missing;     // a label taken out again, -1: none
        LONG expected;
    };
    const Case cases[] = {
        {"stored", 5, 10, -1, 5},
        {"stored zero means none", 0, 10, -1, 0},
        {"counted", -1, 10, -1, 10},
        {"counted to a gap", -1, 10, 4, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case before leaves its labels behind, and its Ok has stored a count that would win
        // over the labels set now, so both are removed.
        Prefs_RemoveRange(PREF_BUTTON_LABEL, PREF_BUTTON_LABEL + 0xFFFF);
        Prefs_Remove(PREF_TOOLBAR_COUNT);
        for (LONG i = 0; i < c.labels; ++i)
            Prefs_SetString(PREF_BUTTON_LABEL + ULONG(i), "b");
        if (c.missing >= 0)
            Prefs_Remove(PREF_BUTTON_LABEL + ULONG(c.missing));
        if (c.stored >= 0)
            Prefs_SetInt(PREF_TOOLBAR_COUNT, c.stored);
        Object *w = open();
        EXPECT_EQ(PrefsWindow_ToolbarCount(), c.expected);
        close(w, true);
        EXPECT_EQ(Prefs_GetInt(PREF_TOOLBAR_COUNT, -1), c.expected);
    }
}

// A browser window stand-in: logs the rebuild methods and the
// application's iconified state when each arrives.
struct Logged {
    IPTR method;
    IPTR iconified;
    IPTR arg;
    bool operator==(const Logged &) const = default;
};
// Global because the dispatcher gets only the class, the object and the message, and cannot reach
// the fixture.
std::vector<Logged> g_log;

IPTR recorder(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case MM_Browser_BuildToolbar:
    case MM_Browser_BuildFastlinks:
    case MM_Browser_BuildLogoButton:
    case MM_Browser_ApplySettings:
    case MM_Browser_SetSmoothScroll:
        // The iconified state is taken on arrival, since it is back to 0 once Ok is done. The
        // argument is the IPTR after the method id and is read only for the one method that is
        // expected to carry it.
        g_log.push_back({msg->MethodID, GUI_GetAttr(App_Object, MUIA_Application_Iconified),
                         msg->MethodID == MM_Browser_SetSmoothScroll ? reinterpret_cast<IPTR *>(msg)[1] : 0});
        return 0;
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

struct Rebuilds : PrefsWindowTest {
    MUI_CustomClass *recClass = nullptr;
    void SetUp() override
    {
        PrefsWindowTest::SetUp();
        recClass = MUI_CreateCustomClass(nullptr, "Window.mui", nullptr, 4, recorder);
        ASSERT_NE(recClass, nullptr);
        Object *root = MUI_NewObject("Rectangle.mui", MUIA_FixWidth, 40, MUIA_FixHeight, 20, TAG_DONE);
        Object *browser = NewObject(recClass->mcc_Class, nullptr, MUIA_Window_RootObject, root, TAG_DONE);
        ASSERT_NE(browser, nullptr);
        DoMethod(App_Object, OM_ADDMEMBER, browser);
        SetAttrs(browser, MUIA_Window_Open, TRUE, TAG_DONE);
        ASSERT_NE(WindowList_AddPlain(browser, "Page", WindowList_FreeNumber()), nullptr);
        g_log.clear();
    }
    void TearDown() override
    {
        PrefsWindowTest::TearDown();
        MUI_DeleteCustomClass(recClass);
    }
};

// Ok sends the four methods in this order even after an unwatched change. A watched one also has
// the application iconified meanwhile, and it must be shown again afterwards. Cancel sends
// nothing, even for a watched switch.
TEST_F(Rebuilds, OkRebuildsEveryWindowIconifiedOnlyForWatchedChanges)
{
    const std::vector<IPTR> order = {MM_Browser_BuildToolbar, MM_Browser_BuildFastlinks, MM_Browser_BuildLogoButton,
                                     MM_Browser_ApplySettings};
    struct Case {
        const char *name;
        LONG page;
        ULONG id;  // a check mark clicked
        bool ok;
        IPTR iconified;
        bool rebuilt;
    };
    const Case cases[] = {
        {"unwatched switch", 0, PREF_GENERAL_SAVEONEXIT, true, FALSE, true},
        {"watched switch", 2, PREF_GENERAL_UNDERLINELINKS, true, TRUE, true},
        {"watched switch cancelled", 2, PREF_GENERAL_UNDERLINELINKS, false, FALSE, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_log.clear();
        Object *w = open();
        show_page(c.page);
        click(gadget(c.id));
        close(w, c.ok);
        std::vector<Logged> expected;
        if (c.rebuilt)
            for (IPTR method : order)
                expected.push_back({method, c.iconified, 0});
        EXPECT_EQ(g_log, expected);
        EXPECT_EQ(GUI_GetAttr(App_Object, MUIA_Application_Iconified), 0u);
    }
}

// The globals are loaded first, so both start from the stored 0. Comparing the whole log also
// shows that Cancel sends the old value once and no rebuild method.
TEST_F(Rebuilds, SmoothScrollingActsAtOnceAndGoesBackOnCancel)
{
    Prefs_SetInt(PREF_GENERAL_SMOOTHSCROLL, 0);
    Prefs_CacheGlobals();
    Object *w = open();
    show_page(0);
    click(gadget(PREF_GENERAL_SMOOTHSCROLL));
    show_page(2);  // leaving the page switches the windows
    EXPECT_EQ(g_log, (std::vector<Logged>{{MM_Browser_SetSmoothScroll, FALSE, 1}}));
    EXPECT_EQ(Prefs_Globals.smoothScroll.load(), 1);
    close(w, false);
    EXPECT_EQ(g_log, (std::vector<Logged>{{MM_Browser_SetSmoothScroll, FALSE, 1},
                                          {MM_Browser_SetSmoothScroll, FALSE, 0}}));
    EXPECT_EQ(Prefs_Globals.smoothScroll.load(), 0);
}

// A page's values are checked when it is left, by Ok or for another page. Each time the window
// must stay on the page and the store keep its old value, and a corrected port must then be
// accepted.
TEST_F(PrefsWindowTest, ABadValueIsRefusedWithAMessageAndNothingIsLost)
{
    struct Case {
        const char *name;
        LONG page;
        ULONG id;
        const char *typed;
        ULONG message;
    };
    // Ports run from 1 to 65535, so 0 and 65536 are the nearest values outside. An empty field is
    // refused as well and does not fall back to a default.
    const Case cases[] = {
        {"port 0", 7, PREF_PROXY_HTTPPORT, "0", MSG_PREFS_BAD_PORT},
        {"port above 65535", 7, PREF_PROXY_FTPPORT, "65536", MSG_PREFS_BAD_PORT},
        {"empty port", 7, PREF_PROXY_SSLPORT, "", MSG_PREFS_BAD_PORT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Object *w = open();
        show_page(7);
        // The manual table is on its own page of the proxy group.
        SetAttrs(gadget(PREF_PROXY_MODE), MUIA_Cycle_Active, 2, TAG_DONE);
        rounds();
        // The switch of a row has an id 0x400 below that of its port; it is turned on because the
        // port field is locked without it.
        SetAttrs(gadget(c.id - 0x400), MUIA_Selected, TRUE, TAG_DONE);
        rounds();
        // Read with the same fallback of 80 as after the refusals, so a port that was absent
        // compares equal as long as nothing is written.
        const LONG before = Prefs_GetInt(c.id, 80);
        retype(gadget(c.id), c.typed);
        MUI_ScriptRequestAnswer(1);
        close(w, true);
        ASSERT_EQ(window(), w) << "the window stays open";
        EXPECT_STREQ(MUI_LastRequestText(), CatalogStrings[c.message]);
        // The refused field has to get the focus, so that the person can correct it at once.
        EXPECT_EQ(GUI_GetAttr(w, MUIA_Window_ActiveObject), IPTR(gadget(c.id)));
        // Leaving the page is refused the same way.
        MUI_ScriptRequestAnswer(1);
        show_page(8);
        EXPECT_EQ(GUI_GetAttr(PrefsWindow_List(w), MUIA_List_Active), 7u);
        EXPECT_EQ(Prefs_GetInt(c.id, 80), before);
        retype(gadget(c.id), "8080");
        close(w, true);
        EXPECT_EQ(window(), nullptr);
        EXPECT_EQ(Prefs_GetInt(c.id, 0), 8080);
    }
}

}  // namespace
