// The GUI helpers: the escape neutraliser, label keys, buttons and menu
// checks with catalog texts, the screen name and the file requester around
// a scripted requester.

#include "core/GUI.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/App.h"
#include "core/CatalogStrings.h"
#include "platform/asl/AslRequest.h"
#include "platform/display/Display.h"
#include "platform/dos/File.h"
#include "platform/dos/Lock.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/MenustripClass.h"
#include "platform/mui/WindowClass.h"

namespace {

TEST(GUIStripEscapes, OnlyBoldIntroducersSurvive)
{
    // An escape character stays only when a small b follows directly; otherwise a star takes its
    // place and the rest of the text is kept. In "\033\033b" the first escape is followed by
    // another escape and becomes a star, while the second one introduces bold and stays. An escape
    // at the very end has no letter after it and is replaced as well.
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"\033bbold\033n", "\033bbold*n"},
        {"\033bA\033cB\033", "\033bA*cB*"},
        {"\033\033b", "*\033b"},
        {"\033I[6:1]\033O[12345]", "*I[6:1]*O[12345]"},
        {"\033B", "*B"},
        {"caf\xE9 \033u", "caf\xE9 *u"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GUI_StripEscapes(c.in.c_str()), c.out) << c.in;
    EXPECT_STREQ(GUI_StripEscapes(nullptr), "");
}

TEST(GUIStripEscapes, LongTextsAreCutAndACutNeverLeavesAnIntroducer)
{
    // The result holds at most 1023 characters and the ending zero.
    const std::string long_text(2000, 'a');
    EXPECT_EQ(std::string(GUI_StripEscapes(long_text.c_str())), std::string(1023, 'a'));
    // "\eb" split by the cut: the introducer would end the text on its own.
    std::string split = std::string(1022, 'a') + "\033b";
    // The 1022 letters leave room for one more character, which is the escape. Its b no longer
    // fits, so the escape must be judged by what is left after the cut and becomes a star.
    EXPECT_EQ(std::string(GUI_StripEscapes(split.c_str())), std::string(1022, 'a') + "*");

    char small[4];
    // A size of 4 means three characters and the zero: the star, then "ca".
    EXPECT_STREQ(GUI_StripEscapesInto("\033cabc", small, sizeof small), "*ca");
    char untouched[1] = {'x'};
    // With a size of zero there is no room even for the ending zero, so the buffer must not be
    // written at all.
    GUI_StripEscapesInto("abc", untouched, 0);
    EXPECT_EQ(untouched[0], 'x');
}

TEST(GUIStripEscapes, EachThreadHasItsOwnResult)
{
    // The pointer is kept across the other thread's call and read only after the join. With one
    // shared buffer it would then show the other thread's text.
    const char *mine = GUI_StripEscapes("main \033c");
    std::string other;
    // The result is copied into a std::string inside the thread, because the thread's own buffer
    // does not outlive it.
    std::thread thread([&] { other = GUI_StripEscapes("thread \033l"); });
    thread.join();
    EXPECT_STREQ(mine, "main *c");
    EXPECT_EQ(other, "thread *l");
}

TEST(GUILabelKey, TheLetterAfterTheFirstUnderscoreInLowerCase)
{
    // "Sa_ve as _x" gives v, since the second underscore is not looked at. No underscore, nothing
    // after it, or a null label gives 0. The byte C4 is a capital A umlaut in Latin-1 and becomes
    // E4, so lower case has to cover more than ASCII.
    struct Case {
        const char *label;
        char key;
    } cases[] = {
        {"Re_name", 'n'}, {"_Flush", 'f'}, {"_Cancel", 'c'}, {"Sa_ve as _x", 'v'}, {"Ok", 0},
        {"end_", 0},      {nullptr, 0},    {"_\xC4pfel", char(0xE4)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GUI_GetLabelKey(c.label), c.key) << (c.label ? c.label : "(null)");
}

// Requester stand-in: remembers what it was asked and answers as told.
struct Scripted {
    // Cancel is the default, so a test that sets nothing sees its path left alone.
    LONG answer = GUI_FILEREQ_CANCEL;
    std::string drawer, file;
    // This copies the structure only, pointers included. The texts they point to are copied into
    // the strings below, which stay valid after the call.
    GUIFileRequestSpec seen{};
    std::string seenDrawer, seenFile, seenTitle, seenPattern;
    int calls = 0;
} g_script;

LONG scripted_requester(const GUIFileRequestSpec *spec, STRPTR drawer, ULONG drawerSize, STRPTR file,
                        ULONG fileSize)
{
    g_script.calls++;
    g_script.seen = *spec;
    g_script.seenDrawer = spec->initialDrawer;
    g_script.seenFile = spec->initialFile;
    g_script.seenTitle = spec->title ? spec->title : "";
    // A null pattern is recorded as "(none)", so that it can be told from an empty one.
    g_script.seenPattern = spec->initialPattern ? spec->initialPattern : "(none)";
    // The buffers are filled only for a choice, and never beyond the sizes the caller gave.
    if (g_script.answer == GUI_FILEREQ_CHOSEN) {
        snprintf(drawer, drawerSize, "%s", g_script.drawer.c_str());
        snprintf(file, fileSize, "%s", g_script.file.c_str());
    }
    return g_script.answer;
}

struct FileRequest : ::testing::Test {
    void SetUp() override
    {
        // The script is a global, so the answer and the call count of an earlier test would carry
        // over without this.
        g_script = Scripted{};
        GUI_SetFileRequester(scripted_requester);
    }
    void TearDown() override { GUI_SetFileRequester(nullptr); }
};

TEST_F(FileRequest, TheInitialPathIsSplitAndALongNameCut)
{
    // The split comes after the last slash, which stays with the drawer. The file part is cut to
    // its first 31 characters, ending at "characters", which is what GUI_INITIAL_FILE_MAX allows.
    char path[GUI_PATH_SIZE] = "Work:Downloads/a-file-name-of-forty-characters-long.html";
    EXPECT_FALSE(GUI_FileRequest("Save as", TRUE, path, "#?.html"));
    EXPECT_EQ(g_script.calls, 1);
    EXPECT_EQ(g_script.seenDrawer, "Work:Downloads/");
    EXPECT_EQ(g_script.seenFile, "a-file-name-of-forty-characters");
    EXPECT_EQ(g_script.seenFile.size(), GUI_INITIAL_FILE_MAX);
    EXPECT_EQ(g_script.seenTitle, "Save as");
    EXPECT_EQ(g_script.seenPattern, "#?.html");
    EXPECT_TRUE(g_script.seen.saveMode);
    EXPECT_TRUE(g_script.seen.rejectIcons);
    EXPECT_TRUE(g_script.seen.doPatterns);
    // Cancel leaves the path as it was.
    EXPECT_STREQ(path, "Work:Downloads/a-file-name-of-forty-characters-long.html");

    // A path without a colon or slash is all file name, so the drawer is empty. With no pattern
    // given, doPatterns must be off too.
    char bare[GUI_PATH_SIZE] = "index.html";
    EXPECT_FALSE(GUI_FileRequest("Open", FALSE, bare, nullptr));
    EXPECT_EQ(g_script.seenDrawer, "");
    EXPECT_EQ(g_script.seenFile, "index.html");
    EXPECT_EQ(g_script.seenPattern, "(none)");
    EXPECT_FALSE(g_script.seen.doPatterns);
    EXPECT_FALSE(g_script.seen.saveMode);
}

TEST_F(FileRequest, AChoiceJoinsDrawerAndFile)
{
    // A slash is put in only where it is needed: "Work:Pages" gets one, but a drawer ending in a
    // colon or slash, or an empty one, does not.
    struct Case {
        const char *drawer;
        const char *file;
        const char *joined;
    } cases[] = {
        {"RAM:", "x.prefs", "RAM:x.prefs"},
        {"Work:Pages", "a.html", "Work:Pages/a.html"},
        {"Work:Pages/", "a.html", "Work:Pages/a.html"},
        {"", "b.txt", "b.txt"},
    };
    for (const Case &c : cases) {
        g_script.answer = GUI_FILEREQ_CHOSEN;
        g_script.drawer = c.drawer;
        g_script.file = c.file;
        char path[GUI_PATH_SIZE] = "old";
        EXPECT_TRUE(GUI_FileRequest("t", FALSE, path, nullptr));
        EXPECT_STREQ(path, c.joined);
    }
    // A result that does not fit the buffer leaves the path alone.
    g_script.drawer = std::string(200, 'd');
    // The answer is still GUI_FILEREQ_CHOSEN from the loop. Joined, the name would need 200 + 1 +
    // 100 = 301 characters and a zero.
    g_script.file = std::string(100, 'f');
    char path[GUI_PATH_SIZE] = "old";
    EXPECT_FALSE(GUI_FileRequest("t", FALSE, path, nullptr));
    EXPECT_STREQ(path, "old");
}

TEST_F(FileRequest, WithoutARequesterNothingIsChosen)
{
    // Here the requester is asked but reports that it could not be shown; further down no
    // requester is installed at all. Both must look like a cancel to the caller.
    g_script.answer = GUI_FILEREQ_NONE;
    char path[GUI_PATH_SIZE] = "keep";
    EXPECT_FALSE(GUI_FileRequest("t", FALSE, path, nullptr));
    EXPECT_STREQ(path, "keep");
    GUI_SetFileRequester(nullptr);
    EXPECT_FALSE(GUI_FileRequest("t", FALSE, path, nullptr));
    EXPECT_STREQ(path, "keep");
    EXPECT_EQ(g_script.calls, 1);
}

struct Gadgets : ::testing::Test {
    void SetUp() override
    {
        // The headless backend lets the objects be made without a real screen. The display is
        // opened first and closed last, as Intuition is opened on top of it.
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
    }
    void TearDown() override
    {
        // The menu test disposes of its strip but leaves the global pointing to it, so it is
        // cleared here before the next test can read it.
        App_MenuStrip = nullptr;
        Intuition_Close();
        Display_Close();
    }
};

TEST_F(Gadgets, ButtonsCarryTheCatalogTextAndJoinTheCycleChain)
{
    Object *plain = GUI_MakeButton(MSG_CANCEL);
    Object *help = GUI_MakeHelpButton(MSG_OK, MSG_NOTE);
    // A help number of 0 means no help text, and the attribute is then expected to stay 0.
    Object *nohelp = GUI_MakeHelpButton(MSG_OK, 0);
    Object *tall = GUI_MakeHelpButtonNoVMax(MSG_YES, MSG_NOTE);
    for (Object *button : {plain, help, nohelp, tall}) {
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(GUI_GetAttr(button, MUIA_CycleChain));
    }
    // Attributes come back as plain integers, so a text has to be cast back to a pointer before it
    // is compared.
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(plain, MUIA_Text_Contents)), "Cancel");
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(help, MUIA_ShortHelp)), "Note");
    EXPECT_EQ(GUI_GetAttr(nohelp, MUIA_ShortHelp), 0u);
    // This button may grow in height with its group, unlike the plain one, which keeps the limit.
    EXPECT_FALSE(GUI_GetAttr(tall, MUIA_Text_SetVMax));
    EXPECT_TRUE(GUI_GetAttr(plain, MUIA_Text_SetVMax));
    Object *bar = GUI_MakeHBar();
    EXPECT_NE(bar, nullptr);
    for (Object *obj : {plain, help, nohelp, tall, bar})
        MUI_DisposeObject(obj);
    EXPECT_EQ(GUI_GetAttr(nullptr, MUIA_CycleChain), 0u);
}

TEST_F(Gadgets, MenuChecksAreReadFromTheMenuStrip)
{
    EXPECT_FALSE(GUI_IsMenuChecked(71));  // no strip
    NewMenu table[] = {
        {NM_TITLE, "Settings", nullptr, 0, 0, nullptr},
        {NM_ITEM, "Frames", nullptr, CHECKIT | CHECKED, 0, reinterpret_cast<APTR>(IPTR(71))},
        {NM_ITEM, "Images", nullptr, CHECKIT, 0, reinterpret_cast<APTR>(IPTR(72))},
        {NM_END, nullptr, nullptr, 0, 0, nullptr},
    };
    // GUI_IsMenuChecked looks in this global strip and finds an item by the number in its user
    // data, here 71 and 72. Both can be checked, but only 71 starts with CHECKED.
    App_MenuStrip = MUI_MakeMenustrip(table);
    ASSERT_NE(App_MenuStrip, nullptr);
    EXPECT_TRUE(GUI_IsMenuChecked(71));
    EXPECT_FALSE(GUI_IsMenuChecked(72));
    EXPECT_FALSE(GUI_IsMenuChecked(73));  // no such item
    MUI_DisposeObject(App_MenuStrip);
}

TEST_F(Gadgets, AWindowIsOnTheWorkbenchScreen)
{
    // The window takes over the rectangle and the application takes over the window, so disposing
    // of the application at the end frees all three.
    Object *root = MUI_NewObject("Rectangle.mui", MUIA_FixWidth, 20, MUIA_FixHeight, 20, TAG_DONE);
    Object *window = MUI_NewObject("Window.mui", MUIA_Window_RootObject, root, TAG_DONE);
    Object *app = MUI_NewObject("Application.mui", MUIA_Application_Window, window, TAG_DONE);
    ASSERT_NE(app, nullptr);
    EXPECT_STREQ(GUI_GetScreenName(window), "Workbench");  // closed: no screen
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    EXPECT_STREQ(GUI_GetScreenName(window), "Workbench");
    EXPECT_STREQ(GUI_GetScreenName(nullptr), "Workbench");

    // GUI_InputBuffered takes no argument and works on this global, so it is set for one call and
    // cleared before the object is disposed of.
    App_Object = app;
    GUI_InputBuffered();  // hands pending input on; must not fail
    App_Object = nullptr;
    GUI_InputBuffered();  // without an application: nothing
    MUI_DisposeObject(app);
}

}  // namespace

namespace {

TEST(AslFileRequest, TheToolkitsRequesterAnswersThroughTheHelper)
{
    BPTR dir = CreateDir("RAM:guifilereq");
    ASSERT_NE(dir, 0);
    // CreateDir returns a lock on the new drawer. It has to be given back, or the drawer could not
    // be deleted at the end.
    UnLock(dir);
    BPTR fh = Open("RAM:guifilereq/page.html", MODE_NEWFILE);
    ASSERT_NE(fh, 0);
    Close(fh);
    GUI_SetFileRequester(GUI_AslFileRequester);

    // The script stands in for the user and picks the file inside the open requester. The drawer
    // comes from the initial path, so only old.html changes to page.html.
    MUI_ScriptAslRequest([](AslSession *s, APTR) -> BOOL { return Asl_Choose(s, "page.html"); }, nullptr);
    char path[GUI_PATH_SIZE] = "RAM:guifilereq/old.html";
    EXPECT_TRUE(GUI_FileRequest("Open", FALSE, path, "#?.html"));
    EXPECT_STREQ(path, "RAM:guifilereq/page.html");

    // A script that returns FALSE acts as a cancel, and the path must stay as it was.
    MUI_ScriptAslRequest([](AslSession *, APTR) -> BOOL { return FALSE; }, nullptr);
    char kept[GUI_PATH_SIZE] = "RAM:guifilereq/old.html";
    EXPECT_FALSE(GUI_FileRequest("Open", FALSE, kept, nullptr));
    EXPECT_STREQ(kept, "RAM:guifilereq/old.html");

    MUI_ScriptAslRequest(nullptr, nullptr);
    // The script and the requester are both global and are taken out for later tests. The page is
    // deleted before its drawer, because a drawer must be empty to be deleted.
    GUI_SetFileRequester(nullptr);
    (void)DeleteFile("RAM:guifilereq/page.html");
    (void)DeleteFile("RAM:guifilereq");
}

}  // namespace
