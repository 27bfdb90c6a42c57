/*
 * Puts a page view through the input path of a real program, from an injected button event to the
 * external program a menu entry starts. The suite set-up makes the classes once; each test then
 * builds its own tree of application, window, browser and view. Show hands the view a finished
 * document, RightClick injects the events, and Round lets the application and the method queue
 * work them off. The chooser object answers the pop-up from within and leaves the row texts in
 * g_rows, while Record picks up what the started script wrote. App_Object, the preferences and the
 * hooks are process-wide, so TearDown resets them for the next test.
 */
#pragma once
// What the tests of page windows share: a page view in a headless window
// under a stand-in browser object (its script runtime, the page URL
// PAGE_URL, port commands forwarded as the real one does), the
// application object, pages shown from a hand-driven transfer, right
// clicks whose pop-up menu a pushed helper reads and chooses from, and a
// program that records its arguments.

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
#include "platform/mui/WindowClass.h"
#include "script/JSGC.h"
#include "script/JSRuntime.h"
#include "tests/browser/PageViewHarness.h"
#include "ui/AppClass.h"
#include "ui/ContextMenu.h"

namespace page_window_test {

namespace fs = std::filesystem;

// Gives 0 for a null object, so lookups can be chained and checked once at the end.
inline IPTR attr(Object *obj, IPTR attribute)
{
    IPTR value = 0;
    if (obj)
        GetAttr(attribute, obj, &value);
    return value;
}

// Copies the child pointers out of the group's list. NextObject moves the cursor on before it
// returns a child. A null group or a missing list gives an empty vector.
inline std::vector<Object *> children(Object *group)
{
    std::vector<Object *> out;
    auto *list = reinterpret_cast<MinList *>(attr(group, MUIA_Group_ChildList));
    APTR state = list ? list->mlh_Head : nullptr;
    while (Object *child = state ? NextObject(&state) : nullptr)
        out.push_back(child);
    return out;
}

// The apostrophe, the space and the double quotes all mean something to a shell: a program gets
// this URL as one argument only if the command line quotes it.
inline constexpr CONST_STRPTR PAGE_URL = "http://127.0.0.1/it's a \"page\".html";

struct StandInBrowser {
    JSRuntime *runtime;
};

// The browser object's stand-in: the script runtime and the page's URL.
inline IPTR browser_dispatch(IClass *cl, Object *obj, Msg msg)
{
    auto *data = static_cast<StandInBrowser *>(INST_DATA(cl, obj));
    // An attribute not answered here, or the runtime while it is null, falls through to the switch
    // and so to the superclass.
    if (msg->MethodID == OM_GET) {
        auto *get = reinterpret_cast<opGet *>(msg);
        if (get->opg_AttrID == MA_Browser_Runtime && data->runtime) {
            *get->opg_Storage = reinterpret_cast<IPTR>(data->runtime);
            return TRUE;
        }
        if (get->opg_AttrID == MA_Browser_URL) {
            *get->opg_Storage = reinterpret_cast<IPTR>(PAGE_URL);
            return TRUE;
        }
    }
    switch (msg->MethodID) {
    case MM_Browser_ForwardCommand:
        return BrowserFrames_ForwardCommand(cl, obj, reinterpret_cast<MP_Browser_ForwardCommand *>(msg));
    // Answered with 0 and no effect: this browser keeps neither titles nor history positions.
    case MM_Browser_LayoutDone:
    case MM_Browser_SetTitle:
    case MM_History_StorePosition:
    case MM_History_GetPosition: return 0;
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

inline constexpr IPTR MM_Test_ChooseRow = 0x851b7f01;  // {app, row}: reads the pop-up's rows and clicks one
// Grows with each pop-up and is emptied only in SetUp, so a second menu in the same test appends
// its rows.
inline std::vector<std::string> g_rows;                // the texts the pop-up showed

// Pushed before the right click: runs inside the pop-up's own input loop.
inline IPTR chooser_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID != MM_Test_ChooseRow)
        return DoSuperMethodA(cl, obj, msg);
    auto words = reinterpret_cast<IPTR *>(msg);
    // Without a modal window all three lookups give null, which the check below reports as a test
    // failure.
    Object *popup = reinterpret_cast<Object *>(attr(reinterpret_cast<Object *>(words[1]), MUIA_Application_Modal));
    Object *column = reinterpret_cast<Object *>(attr(popup, MUIA_Window_RootObject));
    auto *w = reinterpret_cast<Window *>(attr(popup, MUIA_Window_Window));
    if (!w || !column) {
        ADD_FAILURE() << "no pop-up menu is up";
        return 0;
    }
    IPTR wanted = words[2];
    Object *chosen = nullptr;
    for (Object *row : children(column)) {
        // A child that is no text object is recorded as "|", so tests can compare where the groups
        // of a menu divide.
        if (!MUI_IsKindOf(row, MUI_GetClass("Text.mui"))) {
            g_rows.push_back("|");
            continue;
        }
        auto text = reinterpret_cast<CONST_STRPTR>(attr(row, MUIA_Text_Contents));
        g_rows.push_back(text ? text : "");
        // Only rows that take input count. With a plain heading, "A", a bar and "B", a wanted 2
        // drops to 1 at "A" and to 0 at "B". The loop goes on after the hit so that g_rows holds
        // the whole menu.
        if (attr(row, MUIA_InputMode) && --wanted == 0)
            chosen = row;
    }
    // With no such row the pop-up is asked to close; otherwise its input loop would go on waiting
    // for a click.
    if (!chosen) {
        SetAttrs(popup, MUIA_Window_CloseRequest, TRUE, TAG_DONE);
        return 0;
    }
    // Press and release both land in the middle of the row: left 10 and width 80 give x 50.
    for (UWORD code : {SELECTDOWN, SELECTUP}) {
        DisplayEvent event;
        event.kind = code == SELECTDOWN ? DisplayEventKind::ButtonDown : DisplayEventKind::ButtonUp;
        event.window = Intuition_DisplayWindow(w);
        event.code = code;
        event.x = _left(chosen) + _width(chosen) / 2;
        event.y = _top(chosen) + _height(chosen) / 2;
        Display_InjectEvent(event);
    }
    return TRUE;
}

// Writes its arguments one a line into "record" beside itself.
inline constexpr const char *RECORDER =
    "#!/bin/sh\n"
    "out=\"$(dirname \"$0\")/record\"\n"
    ": > \"$out.part\"\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.part\"; done\n"
    "mv \"$out.part\" \"$out\"\n";

class PageWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        // A function-local static, so the host is set up once per process even when several suites
        // use this fixture.
        static bool host = PageDumpHost_Init(false);
        ASSERT_TRUE(host);
        ASSERT_NE(MethodQueue_Init(), nullptr);
        ASSERT_TRUE(PageViewClass_Create() && Image_CreateClass() && App_CreateClass());
        browserClass = MUI_CreateCustomClass(nullptr, "Group.mui", nullptr, sizeof(StandInBrowser), browser_dispatch);
        chooserClass = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, 0, chooser_dispatch);
        ASSERT_TRUE(browserClass && chooserClass);
    }
    static void TearDownTestSuite()
    {
        // The objects of these classes went in each test's TearDown; a class must outlive its
        // instances.
        MUI_DeleteCustomClass(chooserClass);
        MUI_DeleteCustomClass(browserClass);
        PageViewClass_Delete();
    }

    void SetUp() override
    {
        // mkdtemp writes the final name into this array, so it can't be a pointer to a literal.
        char pattern[] = "/tmp/pagewindow_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        std::ofstream(dir + "/record.sh") << RECORDER;
        // The temporary stream above is closed at the end of its statement, so the script is
        // complete here; a newly written file lacks the execute bit.
        chmod((dir + "/record.sh").c_str(), 0755);
        ASSERT_TRUE(Prefs_SetInt(PREF_GENERAL_IMAGELOADING, 0));  // nothing is fetched here
        HTMLParse_SetFactory(HTMLFACTORY_IMAGE, Image_New);
        ContextMenu_Install();
        g_rows.clear();

        runtime = JSRuntime_Create();
        ASSERT_NE(runtime, nullptr);
        browser = NewObject(browserClass->mcc_Class, nullptr, TAG_DONE);
        ASSERT_NE(browser, nullptr);
        static_cast<StandInBrowser *>(INST_DATA(browserClass->mcc_Class, browser))->runtime = runtime;
        view = NewObject(PageViewClass_Get()->mcc_Class, nullptr, MA_PageView_Browser, browser, TAG_DONE);
        ASSERT_NE(view, nullptr);
        // From here the view belongs to the browser's group, and disposing of the application
        // later takes window, browser and view along.
        DoMethod(browser, OM_ADDMEMBER, view);
        chooser = NewObject(chooserClass->mcc_Class, nullptr, TAG_DONE);
        window = MUI_NewObject("Window.mui", MUIA_Window_Title, "Page", MUIA_Window_RootObject, browser,
                               MUIA_Window_Width, 400, MUIA_Window_Height, 300, TAG_DONE);
        app = NewObject(App_GetClass()->mcc_Class, nullptr, MUIA_Application_Title, "Trevane",
                        MUIA_Application_Window, window, TAG_DONE);
        ASSERT_TRUE(app && chooser);
        App_Object = app;
        App_SetActiveBrowser(browser, browser);
        SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
        // The Intuition window is there only once the MUI window is open.
        win = reinterpret_cast<Window *>(attr(window, MUIA_Window_Window));
        ASSERT_NE(win, nullptr);
        Round();
    }
    void TearDown() override
    {
        // The view lets go of the request while the transfer still exists. The check is needed
        // because TearDown also runs when SetUp stopped early.
        if (view)
            DoMethod(view, MM_PageView_SetSource, nullptr);
        // Methods still queued run now, while their target objects exist.
        MethodQueue_Dispatch();
        // The roots go before the objects do, or the collection below could follow pointers to
        // disposed objects.
        JSGC_RemoveRoot(browser);
        JSGC_RemoveRoot(view);
        App_SetActiveBrowser(nullptr, nullptr);
        MUI_DisposeObject(app);
        App_Object = nullptr;
        // The chooser was never added to the application, so it needs its own disposal.
        MUI_DisposeObject(chooser);
        JSRuntime_Free(runtime);
        JSGC_Collect();
        transfer.reset();
        PageCommands_SetHooks(nullptr);
        HTMLParse_SetFactory(HTMLFACTORY_IMAGE, nullptr);
        // Menu entries set by a test lie at ids above these bases; they are removed so the next
        // test doesn't inherit them.
        Prefs_RemoveRange(PREF_PAGEMENU_LABEL, PREF_IMAGEMENU_LEVEL + 0xFFFF);
        ASSERT_TRUE(Prefs_SetDefaults());
        fs::remove_all(dir);
    }

    void Round()
    {
        // A fixed number of passes without waiting for signals, so a test can't hang here when
        // nothing is pending.
        for (int i = 0; i < 3; ++i) {
            ULONG signals = 0;
            DoMethod(app, MUIM_Application_NewInput, &signals);
        }
        MethodQueue_Dispatch();
    }
    void Show(const std::string &html)
    {
        transfer = std::make_unique<pageview_test::HandTransfer>("http://127.0.0.1/page.html", "text/html", html);
        DoMethod(view, MM_PageView_SetSource, &transfer->request);
        transfer->End(true);
        // No server reports the end of this transfer, so the message is sent by hand, with the
        // whole body as the received size.
        DoMethod(view, MM_Transfer_Done, &transfer->request, 0, transfer->body.size());
        Round();
    }
    // The right button at a point of the window; the pop-up's row-th
    // choosable row is clicked (0: no menu is expected).
    void RightClick(LONG x, LONG y, IPTR row)
    {
        // The 3 counts the method id and its two arguments, which the chooser reads as words[0] to
        // words[2]. It must be pushed first: the pop-up's loop runs inside Round, and this method
        // can't act until that returns.
        if (row)
            DoMethod(app, MUIM_Application_PushMethod, chooser, 3, MM_Test_ChooseRow, app, row);
        DisplayEvent event;
        event.kind = DisplayEventKind::ButtonDown;
        event.window = Intuition_DisplayWindow(win);
        event.code = MENUDOWN;
        event.x = WORD(x);
        event.y = WORD(y);
        Display_InjectEvent(event);
        Round();
        event.kind = DisplayEventKind::ButtonUp;
        event.code = MENUUP;
        Display_InjectEvent(event);
        Round();
    }
    // The recorded arguments, waiting (bounded) for the detached program.
    std::vector<std::string> Record()
    {
        std::string path = dir + "/record";
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The script renames its finished file to this path, so once it exists it is complete.
        // After ten seconds without it the result is empty, just as for a program started without
        // arguments.
        while (!fs::exists(path) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        // Removed so that the next call waits for a new record instead of reading this one again.
        fs::remove(path);
        return lines;
    }
    std::string Recorder() const { return dir + "/record.sh"; }

    static MUI_CustomClass *browserClass, *chooserClass;
    std::string dir;
    JSRuntime *runtime = nullptr;
    Object *app = nullptr, *window = nullptr, *browser = nullptr, *view = nullptr, *chooser = nullptr;
    Window *win = nullptr;
    std::unique_ptr<pageview_test::HandTransfer> transfer;
};

inline MUI_CustomClass *PageWindow::browserClass = nullptr;
inline MUI_CustomClass *PageWindow::chooserClass = nullptr;

}  // namespace page_window_test
