// Pop-ups on the headless display: Popstring hooks, Popobject windows,
// Poplist choices and Popasl requesters answered by script.

#include "platform/mui/PopstringClass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/asl/AslRequest.h"
#include "platform/display/Display.h"
#include "platform/dos/File.h"
#include "platform/dos/Lock.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/PopaslClass.h"
#include "platform/mui/PoppenClass.h"
#include "platform/mui/WindowClass.h"

namespace {

// Opens and closes pop-ups by method calls and checks the open state, the hooks that ran and the
// text left in the string object. The base fixture starts the headless display and Intuition, and
// its show method puts a gadget into an open window owned by the application. A second fixture
// adds a drawer with one file for the file requester tests. Requesters are answered by a script
// callback that must be queued before the pop-up is opened, since the open call returns after the
// requester has finished.
IPTR get(Object *obj, IPTR attr)
{
    IPTR value = 0;
    GetAttr(attr, obj, &value);
    return value;
}

// Copies the text out, so later changes to the string object do not affect a result.
std::string contents(Object *string) { return reinterpret_cast<CONST_STRPTR>(get(string, MUIA_String_Contents)); }

// Reached through the hook's h_Data. calls gets an entry per run, and answer is what the hook
// returns, so a test can switch between allowing and refusing.
struct HookLog {
    std::vector<std::string> calls;
    IPTR answer = TRUE;
};

IPTR logging_hook(Hook *hook, APTR object, APTR message)
{
    auto log = static_cast<HookLog *>(hook->h_Data);
    // A close hook gets the success flag itself as its message, logged as "0" or "1". Larger
    // values are taken as pointers and logged as 99, because addresses differ from run to run.
    log->calls.push_back(std::to_string(reinterpret_cast<IPTR>(message) < 16 ? reinterpret_cast<IPTR>(message) : 99));
    (void)object;
    return log->answer;
}

// app is set by show and disposed in TearDown while Intuition is still open. A test that disposes
// it earlier has to set it back to null.
struct Pops : ::testing::Test {
    Object *app = nullptr;
    Object *window = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
    }
    void TearDown() override
    {
        if (app)
            MUI_DisposeObject(app);
        Intuition_Close();
        Display_Close();
    }
    // Opens a window on the pop-up gadget.
    void show(Object *gadget)
    {
        window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, gadget, TAG_DONE);
        app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
        ASSERT_NE(app, nullptr);
        SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    }
    // The new string object has no owner until it is handed to a pop-up, which then disposes it.
    // The same goes for the button below.
    static Object *string() { return MUI_NewObject("String.mui", MUIA_Frame, MUIV_Frame_String, TAG_DONE); }
    static Object *button(IPTR image) { return MUI_MakeObject(MUIO_PopButton, image); }
};

TEST_F(Pops, PopstringHooksMayRefuseAndCloseGetsTheSuccess)
{
    HookLog openLog, closeLog;
    // The hooks and logs live on the stack, while the pop-up lives until TearDown. The test
    // therefore leaves the pop-up closed at its end.
    Hook openHook{logging_hook, &openLog}, closeHook{logging_hook, &closeLog};
    Object *str = string();
    Object *pop = MUI_NewObject("Popstring.mui", MUIA_Popstring_String, str, MUIA_Popstring_Button, button(MUII_PopUp),
                                MUIA_Popstring_OpenHook, &openHook, MUIA_Popstring_CloseHook, &closeHook, TAG_DONE);
    ASSERT_NE(pop, nullptr);
    show(pop);
    EXPECT_EQ(get(pop, MUIA_Popstring_String), reinterpret_cast<IPTR>(str));
    // With a refusing open hook the open call fails and the pop-up stays closed, which sets up the
    // close without an open below.
    openLog.answer = FALSE;
    EXPECT_FALSE(DoMethod(pop, MUIM_Popstring_Open));
    EXPECT_FALSE(get(pop, MUIA_Popstring_IsOpen));
    EXPECT_FALSE(DoMethod(pop, MUIM_Popstring_Close, TRUE));  // not open: no hook
    EXPECT_TRUE(closeLog.calls.empty());
    openLog.answer = TRUE;
    EXPECT_TRUE(DoMethod(pop, MUIM_Popstring_Open));
    EXPECT_TRUE(get(pop, MUIA_Popstring_IsOpen));
    EXPECT_TRUE(DoMethod(pop, MUIM_Popstring_Close, TRUE));
    // The earlier refused close added no entry, so the log holds just the success flag of this
    // one.
    EXPECT_EQ(closeLog.calls, (std::vector<std::string>{"1"}));
    // Toggle: the button's second press closes, with failure.
    SetAttrs(pop, MUIA_Popstring_Toggle, TRUE, TAG_DONE);
    DoMethod(pop, MUIM_Popstring_Open);
    // With toggling on, this second call finds the pop-up open and closes it, which logs "0" as
    // the success flag.
    DoMethod(pop, MUIM_Popstring_Open);
    EXPECT_FALSE(get(pop, MUIA_Popstring_IsOpen));
    EXPECT_EQ(closeLog.calls, (std::vector<std::string>{"1", "0"}));
}

struct PopobjectLog {
    int strObj = 0, objStr = 0, windowHook = 0;
    IPTR allow = TRUE;
    Object *seenWindow = nullptr;
};

TEST_F(Pops, PopobjectOpensItsWindowUnlessTheOpenHookRefuses)
{
    // Lambdas without captures convert to plain hook functions but cannot reach locals of the
    // test, so the log is static.
    static PopobjectLog log;
    // A static keeps its counts when the test is repeated in one process, hence the reset.
    log = PopobjectLog{};
    Hook strObj{[](Hook *, APTR, APTR) -> IPTR { ++log.strObj; return log.allow; }, nullptr};
    // Runs on a close with success. The string object arrives as the message, and the hook is what
    // moves the choice into it.
    Hook objStr{[](Hook *, APTR, APTR message) -> IPTR {
                    ++log.objStr;
                    SetAttrs(static_cast<Object *>(message), MUIA_String_Contents, "chosen", TAG_DONE);
                    return 0;
                },
                nullptr};
    // Runs with the pop-up's window as the message and keeps the pointer for comparison with the
    // attribute.
    Hook windowHook{[](Hook *, APTR, APTR message) -> IPTR {
                        ++log.windowHook;
                        log.seenWindow = static_cast<Object *>(message);
                        return 0;
                    },
                    nullptr};
    Object *list = MUI_NewObject("List.mui", TAG_DONE);
    // The list belongs to the listview, and the listview is handed on to the pop-up as the object
    // to show.
    Object *view = MUI_NewObject("Listview.mui", MUIA_Listview_List, list, TAG_DONE);
    Object *str = string();
    Object *pop = MUI_NewObject("Popobject.mui", MUIA_Popstring_String, str, MUIA_Popstring_Button, button(MUII_PopUp),
                                MUIA_Popobject_Object, view, MUIA_Popobject_StrObjHook, &strObj,
                                MUIA_Popobject_ObjStrHook, &objStr, MUIA_Popobject_WindowHook, &windowHook, TAG_DONE);
    ASSERT_NE(pop, nullptr);
    show(pop);
    log.allow = FALSE;
    EXPECT_FALSE(DoMethod(pop, MUIM_Popstring_Open));
    EXPECT_EQ(log.strObj, 1);
    // The refusal comes before a window is made, so there is none to report.
    EXPECT_EQ(get(pop, MUIA_Popobject_Window), 0u);
    log.allow = TRUE;
    ASSERT_TRUE(DoMethod(pop, MUIM_Popstring_Open));
    auto popWindow = reinterpret_cast<Object *>(get(pop, MUIA_Popobject_Window));
    ASSERT_NE(popWindow, nullptr);
    EXPECT_EQ(log.seenWindow, popWindow);
    EXPECT_TRUE(get(popWindow, MUIA_Window_Open));
    // Closing without success keeps the string; with success the hook runs.
    EXPECT_TRUE(DoMethod(pop, MUIM_Popstring_Close, FALSE));
    // The hook that fills the string is skipped on a close without success, and the window is
    // closed but kept.
    EXPECT_EQ(log.objStr, 0);
    EXPECT_FALSE(get(popWindow, MUIA_Window_Open));
    ASSERT_TRUE(DoMethod(pop, MUIM_Popstring_Open));
    EXPECT_EQ(get(pop, MUIA_Popobject_Window), reinterpret_cast<IPTR>(popWindow));  // made once
    EXPECT_TRUE(DoMethod(pop, MUIM_Popstring_Close, TRUE));
    EXPECT_EQ(log.objStr, 1);
    EXPECT_EQ(contents(str), "chosen");
    // Of the three open calls the first was refused before its window hook. The other two each ran
    // it, although the window was made once.
    EXPECT_EQ(log.windowHook, 2);
}

TEST_F(Pops, PoplistPutsTheActiveEntryIntoTheString)
{
    // The null entry ends the array and is not counted, so the list holds 3 entries.
    static CONST_STRPTR entries[] = {"alpha", "beta", "gamma", nullptr};
    Object *str = string();
    Object *pop = MUI_NewObject("Poplist.mui", MUIA_Popstring_String, str, MUIA_Popstring_Button, button(MUII_PopUp),
                                MUIA_Poplist_Array, entries, TAG_DONE);
    ASSERT_NE(pop, nullptr);
    show(pop);
    // The pop-up builds its own listview; the list inside is reached through it.
    auto view = reinterpret_cast<Object *>(get(pop, MUIA_Popobject_Object));
    auto list = reinterpret_cast<Object *>(get(view, MUIA_Listview_List));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(get(list, MUIA_List_Entries), 3u);
    ASSERT_TRUE(DoMethod(pop, MUIM_Popstring_Open));
    // Entries count from 0, so 2 selects "gamma".
    SetAttrs(list, MUIA_List_Active, 2, TAG_DONE);
    // A double click closes with success.
    SetAttrs(list, MUIA_Listview_DoubleClick, TRUE, TAG_DONE);
    // No close method is called here and no hook is given: the double click alone closes the
    // pop-up, and the active entry is copied into the string.
    EXPECT_FALSE(get(pop, MUIA_Popstring_IsOpen));
    EXPECT_EQ(contents(str), "gamma");
}

// The application goes while pop-ups are open: each window is freed once.
TEST_F(Pops, ApplicationDisposedWhilePopupsAreOpen)
{
    static CONST_STRPTR entries[] = {"one", nullptr};
    Object *list = MUI_NewObject("Poplist.mui", MUIA_Popstring_String, string(), MUIA_Popstring_Button,
                                 button(MUII_PopUp), MUIA_Poplist_Array, entries, TAG_DONE);
    Object *pen = MUI_NewObject("Poppen.mui", TAG_DONE);
    // Two kinds of pop-up share one application, so both windows are open when it is disposed.
    show(MUI_NewObject("Group.mui", MUIA_Group_Child, list, MUIA_Group_Child, pen, TAG_DONE));
    ASSERT_TRUE(DoMethod(list, MUIM_Popstring_Open));
    ASSERT_TRUE(DoMethod(pen, MUIM_Poppen_Open));
    MUI_DisposeObject(app);  // ASan: no double free, no leak
    // Keeps TearDown from disposing the application a second time.
    app = nullptr;
}

// Popasl on a fixture drawer in RAM:.
struct PopaslCase : Pops {
    // The base fixture goes first. The drawer is then given one empty file, so a requester has
    // exactly one entry to list.
    void SetUp() override
    {
        Pops::SetUp();
        BPTR dir = CreateDir("RAM:popasl");
        ASSERT_NE(dir, 0);
        // CreateDir returns a lock on the new drawer. It has to be released, or the drawer could
        // not be deleted in TearDown.
        UnLock(dir);
        BPTR fh = Open("RAM:popasl/page.html", MODE_NEWFILE);
        ASSERT_NE(fh, 0);
        Close(fh);
    }
    // Undoes the setup in reverse: the file goes before its drawer, because a drawer that is not
    // empty cannot be deleted.
    void TearDown() override
    {
        DeleteFile("RAM:popasl/page.html");
        DeleteFile("RAM:popasl");
        Pops::TearDown();
    }
};

// Holds copies of what the requester showed, so they can be checked after its session has ended.
struct AslSeen {
    std::string drawer;
    std::vector<std::string> entries;
    APTR userData = nullptr;
};

// Script callback that records the drawer and the entry names, then picks the file. Its result
// tells whether the requester was accepted, so a failed choice counts as a cancel.
BOOL choose_page(AslSession *s, APTR data)
{
    auto seen = static_cast<AslSeen *>(data);
    seen->drawer = Asl_Drawer(s);
    for (const AslEntry &e : Asl_Entries(s))
        seen->entries.push_back(e.name);
    return Asl_Choose(s, "page.html");
}

TEST_F(PopaslCase, FileRequesterStartsAtTheStringAndAnswersThePath)
{
    Object *str = string();
    // old.html does not exist in the fixture. Its path supplies the starting drawer, and the file
    // name is replaced by the chosen one.
    SetAttrs(str, MUIA_String_Contents, "RAM:popasl/old.html", TAG_DONE);
    Object *pop = MUI_NewObject("Popasl.mui", MUIA_Popstring_String, str, MUIA_Popstring_Button, button(MUII_PopFile),
                                ASLFR_TitleText, "Open", ASLFR_RejectIcons, TRUE, TAG_DONE);
    ASSERT_NE(pop, nullptr);
    show(pop);
    AslSeen seen;
    // Queued before the open call, which runs the callback and returns with the string already
    // filled.
    MUI_ScriptAslRequest(choose_page, &seen);
    EXPECT_TRUE(DoMethod(pop, MUIM_Popstring_Open));
    EXPECT_EQ(seen.drawer, "RAM:popasl");
    EXPECT_EQ(seen.entries, (std::vector<std::string>{"page.html"}));
    EXPECT_EQ(contents(str), "RAM:popasl/page.html");
    EXPECT_FALSE(get(pop, MUIA_Popasl_Active));
    EXPECT_FALSE(get(pop, MUIA_Popstring_IsOpen));
    // Cancel leaves the string alone.
    MUI_ScriptAslRequest([](AslSession *, APTR) -> BOOL { return FALSE; }, nullptr);
    // A cancelled requester makes the open call return FALSE, unlike the accepted one above.
    EXPECT_FALSE(DoMethod(pop, MUIM_Popstring_Open));
    EXPECT_EQ(contents(str), "RAM:popasl/page.html");
}

TEST_F(PopaslCase, DrawersOnlyAnswersTheDrawer)
{
    Object *str = string();
    SetAttrs(str, MUIA_String_Contents, "RAM:", TAG_DONE);
    Object *pop = MUI_NewObject("Popasl.mui", MUIA_Popstring_String, str, MUIA_Popstring_Button,
                                button(MUII_PopDrawer), ASLFR_DrawersOnly, TRUE, TAG_DONE);
    ASSERT_NE(pop, nullptr);
    show(pop);
    MUI_ScriptAslRequest([](AslSession *s, APTR) -> BOOL { return Asl_Choose(s, "popasl"); }, nullptr);
    EXPECT_TRUE(DoMethod(pop, MUIM_Popstring_Open));
    // The name follows the colon directly; a slash is not put after a volume name.
    EXPECT_EQ(contents(str), "RAM:popasl");
}

// Shared by both hooks below. allow is the start hook's answer, and stoppedWith is a copy of the
// requester's result.
struct StartStop {
    int starts = 0, stops = 0;
    IPTR allow = TRUE;
    std::string stoppedWith;
};

TEST_F(PopaslCase, StartHookMayRefuseOrAddTagsAndStopHookTakesTheAnswer)
{
    static StartStop log;
    log = StartStop{};
    Hook start{[](Hook *, APTR object, APTR message) -> IPTR {
                   ++log.starts;
                   // The message is the requester's tag list. The first TAG_IGNORE entry is a free
                   // slot that is overwritten with a user data tag; breaking out leaves other
                   // slots as they are. The search ends at TAG_DONE, so the list is not extended.
                   for (auto tag = static_cast<TagItem *>(message); tag->ti_Tag != TAG_DONE; ++tag)
                       if (tag->ti_Tag == TAG_IGNORE) {
                           *tag = {ASLFR_UserData, reinterpret_cast<IPTR>(object)};
                           break;
                       }
                   return log.allow;
               },
               nullptr};
    Hook stop{[](Hook *, APTR, APTR message) -> IPTR {
                  ++log.stops;
                  auto fr = static_cast<FileRequester *>(message);
                  // The bar keeps drawer and file apart, which shows that they arrive as separate
                  // fields and not as a joined path.
                  log.stoppedWith = std::string(fr->fr_Drawer) + "|" + fr->fr_File;
                  // The user data was added by the start hook, so finding it here shows that the
                  // changed tag list reached the requester.
                  EXPECT_NE(fr->fr_UserData, nullptr);
                  return 0;
              },
              nullptr};
    Object *str = string();
    Object *pop = MUI_NewObject("Popasl.mui", MUIA_Popstring_String, str, MUIA_Popstring_Button, button(MUII_PopFile),
                                ASLFR_InitialDrawer, "RAM:popasl", MUIA_Popasl_StartHook, &start,
                                MUIA_Popasl_StopHook, &stop, TAG_DONE);
    ASSERT_NE(pop, nullptr);
    show(pop);
    log.allow = FALSE;
    AslSeen seen;
    // The refused open does not use up this script; it stays queued for the second open.
    MUI_ScriptAslRequest(choose_page, &seen);
    EXPECT_FALSE(DoMethod(pop, MUIM_Popstring_Open));
    EXPECT_EQ(log.starts, 1);
    EXPECT_TRUE(seen.entries.empty());  // the requester did not run
    log.allow = TRUE;
    EXPECT_TRUE(DoMethod(pop, MUIM_Popstring_Open));  // takes the queued script
    EXPECT_EQ(log.stops, 1);
    EXPECT_EQ(log.stoppedWith, "RAM:popasl|page.html");
    EXPECT_EQ(contents(str), "");  // the stop hook answers instead
}

TEST_F(Pops, FontPopaslAnswersNameAndSize)
{
    Object *str = string();
    // The text has the form name/size. Neither part is used by the script, so both are replaced by
    // the answer.
    SetAttrs(str, MUIA_String_Contents, "whatever/13", TAG_DONE);
    Object *pop = MUI_NewObject("Popasl.mui", MUIA_Popstring_String, str, MUIA_Popstring_Button, button(MUII_PopUp),
                                MUIA_Popasl_Type, ASL_FontRequest, ASLFO_TitleText, "Font", TAG_DONE);
    ASSERT_NE(pop, nullptr);
    show(pop);
    // Static so that the lambda without captures can store the name it picked for the comparison
    // at the end.
    static std::string family;
    MUI_ScriptAslRequest(
        [](AslSession *s, APTR) -> BOOL {
            // Without font families the script cancels, and the assertion on the open call then
            // fails.
            if (Asl_Families(s).empty())
                return FALSE;
            family = Asl_Families(s).front();
            Asl_SetFont(s, family.c_str(), 16);
            return TRUE;
        },
        nullptr);
    ASSERT_TRUE(DoMethod(pop, MUIM_Popstring_Open));
    // The chosen size 16 follows the family name after a slash, in place of the earlier 13.
    EXPECT_EQ(contents(str), family + "/16");
}

}  // namespace
