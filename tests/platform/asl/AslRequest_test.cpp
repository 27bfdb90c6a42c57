// File and font requesters answered by script on a fixture drawer.

#include "platform/asl/AslRequest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/asl/AslWindow.h"
#include "platform/display/Display.h"
#include "platform/dos/File.h"
#include "platform/intuition/Intuition.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/ListClass.h"
#include "platform/mui/NotifyClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/WindowClass.h"
#include "platform/dos/Lock.h"
#include "platform/dos/Path.h"
#include "platform/dos/Pattern.h"

namespace {

// Tag data is one integer-sized word, so pointers and integers need different casts to get there.
// The choice has to be made with if constexpr, because static_cast does not compile for a pointer
// and reinterpret_cast is wrong for widening an int.
template <typename T> IPTR word(T v)
{
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<IPTR>(v);
    else
        return static_cast<IPTR>(v);
}

// A tag list that lives until the end of the full expression.
struct TagList {
    std::vector<TagItem> items;
    // Arguments are read as tag, value, tag, value. Four arguments give two items plus the
    // TAG_DONE that ends the list, and an unpaired last argument would be dropped by the loop
    // condition. At least one argument is needed, since w cannot be an empty array.
    template <typename... A> explicit TagList(A... a)
    {
        IPTR w[] = {word(a)...};
        for (size_t i = 0; i + 1 < sizeof...(A); i += 2)
            items.push_back({static_cast<Tag>(w[i]), w[i + 1]});
        items.push_back({TAG_DONE, 0});
    }
    operator const TagItem *() const { return items.data(); }
};

// Drawers get a leading slash, so "/sub" and a file called "sub" stay distinct in the expected
// lists. The session's own order is kept, which lets the tests check sorting as well as content.
std::vector<std::string> names(const AslSession *s)
{
    std::vector<std::string> out;
    for (const AslEntry &e : Asl_Entries(s))
        out.push_back((e.drawer ? "/" : "") + e.name);
    return out;
}

struct Fixture : ::testing::Test {
    std::string root = "RAM:aslfixture";
    void SetUp() override
    {
        // CreateDir returns a lock on the new drawer. It has to be released here, because AmigaDOS
        // refuses to delete an object that is still locked and TearDown would leave the fixture
        // behind.
        BPTR dir = CreateDir(root.c_str());
        ASSERT_NE(dir, 0);
        UnLock(dir);
        for (const char *d : {"sub", "Pictures"}) {
            BPTR l = CreateDir((root + "/" + d).c_str());
            ASSERT_NE(l, 0);
            UnLock(l);
        }
        for (const char *f : {"index.html", "notes.txt", "Page.HTML", "index.html.info", "sub/inner.html"}) {
            BPTR fh = Open((root + "/" + f).c_str(), MODE_NEWFILE);
            ASSERT_NE(fh, 0) << f;
            Close(fh);
        }
    }
    void TearDown() override
    {
        for (const char *f : {"index.html", "notes.txt", "Page.HTML", "index.html.info", "sub/inner.html", "sub", "Pictures", ""})
            DeleteFile((root + (*f ? "/" : "") + f).c_str());
    }
};

struct Seen {
    std::vector<std::string> first, filtered, inSub;
    std::string drawerAfterParent;
};

TEST_F(Fixture, PatternFiltersTheDrawerAndIconsAreRejected)
{
    Seen seen;
    // The script is registered first and runs inside MUI_AslRequest, whose result is what the
    // script returns. The lambda captures nothing so that it converts to a plain function pointer;
    // results travel through the data pointer instead.
    MUI_ScriptAslRequest(
        [](AslSession *s, APTR data) -> BOOL {
            auto seen = static_cast<Seen *>(data);
            seen->first = names(s);
            Asl_SetPattern(s, "#?.html");
            seen->filtered = names(s);
            // Choosing a drawer enters it and the session goes on, while choosing a file below
            // settles the answer. Returning FALSE on failure makes the request itself fail, which
            // stops the test at its ASSERT_TRUE.
            if (!Asl_Choose(s, "sub"))
                return FALSE;
            seen->inSub = names(s);
            Asl_Parent(s);
            seen->drawerAfterParent = Asl_Drawer(s);
            return Asl_Choose(s, "Page.HTML");
        },
        &seen);
    auto *fr = static_cast<FileRequester *>(MUI_AllocAslRequest(
        ASL_FileRequest, TagList(ASLFR_TitleText, "Open local file", ASLFR_InitialDrawer, root.c_str(),
                                 ASLFR_InitialPattern, "#?", ASLFR_DoPatterns, TRUE, ASLFR_RejectIcons, TRUE)));
    ASSERT_NE(fr, nullptr);
    ASSERT_TRUE(MUI_AslRequest(fr, nullptr));
    // Drawers come first, then files sorted without regard to case: by byte value "Page.HTML"
    // would precede "index.html". The pattern "#?" matches everything, so the missing
    // index.html.info is the work of ASLFR_RejectIcons.
    EXPECT_EQ(seen.first, (std::vector<std::string>{"/Pictures", "/sub", "index.html", "notes.txt", "Page.HTML"}));
    // Only notes.txt drops out. Drawers are not subject to the pattern, and "Page.HTML" matches
    // "#?.html" because case is ignored.
    EXPECT_EQ(seen.filtered, (std::vector<std::string>{"/Pictures", "/sub", "index.html", "Page.HTML"}));
    EXPECT_EQ(seen.inSub, (std::vector<std::string>{"inner.html"}));
    EXPECT_EQ(seen.drawerAfterParent, root);
    EXPECT_STREQ(fr->fr_Drawer, root.c_str());
    EXPECT_STREQ(fr->fr_File, "Page.HTML");
    MUI_FreeAslRequest(fr);
}

TEST_F(Fixture, AcceptPatternKeepsOnlyMatchingFiles)
{
    char parsed[64];
    // The accept pattern is passed in parsed form, unlike ASLFR_InitialPattern, which is plain
    // text. ParsePatternNoCase returns 1 with wildcards, 0 without and -1 on error, so zero or
    // more means the buffer is usable.
    ASSERT_GE(ParsePatternNoCase("#?.TXT", parsed, sizeof parsed), 0);
    std::vector<std::string> seen;
    MUI_ScriptAslRequest(
        [](AslSession *s, APTR data) -> BOOL {
            *static_cast<std::vector<std::string> *>(data) = names(s);
            return TRUE;
        },
        &seen);
    auto *fr = static_cast<FileRequester *>(MUI_AllocAslRequest(
        ASL_FileRequest, TagList(ASLFR_InitialDrawer, root.c_str(), ASLFR_AcceptPattern, parsed)));
    ASSERT_NE(fr, nullptr);
    ASSERT_TRUE(MUI_AslRequest(fr, nullptr));
    // The upper case "#?.TXT" still finds notes.txt, and the drawers stay listed although they do
    // not match. The icon file goes without ASLFR_RejectIcons, simply because it does not end in
    // .txt.
    EXPECT_EQ(seen, (std::vector<std::string>{"/Pictures", "/sub", "notes.txt"}));
    MUI_FreeAslRequest(fr);
}

TEST_F(Fixture, SaveModeTakesATypedPathAndCancelKeepsTheAnswer)
{
    // Two scripts are queued, and each request uses up one in the order of registration: the first
    // accepts, the second types a path and cancels.
    MUI_ScriptAslRequest(
        [](AslSession *s, APTR) -> BOOL {
            Asl_TypePath(s, "sub/new.html");
            return TRUE;
        },
        nullptr);
    MUI_ScriptAslRequest([](AslSession *s, APTR) -> BOOL {
        Asl_TypePath(s, "other.html");
        return FALSE;
    }, nullptr);
    auto *fr = static_cast<FileRequester *>(MUI_AllocAslRequest(
        ASL_FileRequest, TagList(ASLFR_InitialDrawer, root.c_str(), ASLFR_InitialFile, "old.html", ASLFR_DoSaveMode, TRUE)));
    ASSERT_NE(fr, nullptr);
    EXPECT_STREQ(fr->fr_File, "old.html");
    ASSERT_TRUE(MUI_AslRequest(fr, nullptr));
    // The typed "sub/new.html" is split at its last slash: "sub" is joined to the current drawer
    // and "new.html" becomes the file. In save mode the file need not exist, and here it does not.
    EXPECT_EQ(std::string(fr->fr_Drawer), root + "/sub");
    EXPECT_STREQ(fr->fr_File, "new.html");
    EXPECT_FALSE(MUI_AslRequest(fr, nullptr));
    EXPECT_STREQ(fr->fr_File, "new.html");
    MUI_FreeAslRequest(fr);
}

TEST_F(Fixture, DrawersOnlyListsDrawersAndAnswersNoFile)
{
    std::vector<std::string> seen;
    MUI_ScriptAslRequest(
        [](AslSession *s, APTR data) -> BOOL {
            *static_cast<std::vector<std::string> *>(data) = names(s);
            // A failed change of drawer must leave the session where it was. The next line relies
            // on this, since "Pictures" is looked up in the drawer that is still current.
            EXPECT_FALSE(Asl_SetDrawer(s, "missing"));
            return Asl_Choose(s, "Pictures");
        },
        &seen);
    auto *fr = static_cast<FileRequester *>(
        MUI_AllocAslRequest(ASL_FileRequest, TagList(ASLFR_InitialDrawer, root.c_str(), ASLFR_DrawersOnly, TRUE)));
    ASSERT_NE(fr, nullptr);
    ASSERT_TRUE(MUI_AslRequest(fr, nullptr));
    EXPECT_EQ(seen, (std::vector<std::string>{"/Pictures", "/sub"}));
    EXPECT_EQ(std::string(fr->fr_Drawer), root + "/Pictures");
    EXPECT_STREQ(fr->fr_File, "");
    MUI_FreeAslRequest(fr);
}

TEST(AslFont, FamiliesSizesAndSample)
{
    std::vector<std::string> families;
    MUI_ScriptAslRequest(
        [](AslSession *s, APTR data) -> BOOL {
            *static_cast<std::vector<std::string> *>(data) = Asl_Families(s);
            // The guard keeps back() from being called on an empty vector, which would be
            // undefined. With no fonts the script returns FALSE and the request fails instead.
            if (Asl_Families(s).empty() || Asl_Sizes(s).empty())
                return FALSE;
            // The family is taken from the list because the installed fonts vary. Size 14 differs
            // from the initial 11, so finding 14 in the answer shows that it came from the script.
            Asl_SetFont(s, Asl_Families(s).back().c_str(), 14);
            EXPECT_NE(std::strstr(Asl_Sample(s), "14"), nullptr);
            return TRUE;
        },
        &families);
    auto *fo = static_cast<FontRequester *>(MUI_AllocAslRequest(ASL_FontRequest, TagList(ASLFO_InitialSize, 11)));
    ASSERT_NE(fo, nullptr);
    ASSERT_TRUE(MUI_AslRequest(fo, nullptr));
    ASSERT_FALSE(families.empty());  // the DejaVu faces are installed
    EXPECT_STREQ(fo->fo_Attr.ta_Name, families.back().c_str());
    EXPECT_EQ(fo->fo_Attr.ta_YSize, 14);
    MUI_FreeAslRequest(fo);
    EXPECT_EQ(MUI_AllocAslRequest(7, nullptr), nullptr);
}

// Without a script the requester is a window; its gadgets are driven here
// through the return ids they send.
struct WindowDrive {
    // The opened hook pushes ids in this order and puts typed in the file field. The counter
    // opened tells the first opening from the second, because the two expect different list
    // lengths.
    std::vector<IPTR> ids;
    std::string typed;
    int opened = 0;
};

IPTR word_of(Object *obj, IPTR attr)
{
    // Starting at 0 gives a defined result, a null pointer once cast, if GetAttr stores nothing.
    IPTR value = 0;
    GetAttr(attr, obj, &value);
    return value;
}

TEST_F(Fixture, FileRequesterWindowAnsweredThroughItsGadgets)
{
    // The display has to be open before Intuition, and the two are closed in reverse order at the
    // end of the test.
    ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
    ASSERT_TRUE(Intuition_Open());
    // Being static lets the hook reach it without a capture. It also outlives a run of the test,
    // so the next line resets it; otherwise opened would not start at 0 when the test is repeated
    // in one process.
    static WindowDrive drive;
    drive = WindowDrive{};
    drive.ids = {ASLWIN_PATTERN, ASLWIN_OK};
    drive.typed = "sub/typed.html";
    AslWindow_SetOpenedHook(
        [](Object *app, Object *window, APTR) {
            EXPECT_TRUE(word_of(window, MUIA_Window_Open));
            EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(word_of(window, MUIA_Window_Title)), "Save as");
            // Walk the root: list view first, then pattern, drawer, file fields.
            auto root = reinterpret_cast<Object *>(word_of(window, MUIA_Window_RootObject));
            auto children = reinterpret_cast<MinList *>(word_of(root, MUIA_Group_ChildList));
            APTR state = children->mlh_Head;
            std::vector<Object *> parts;
            // NextObject returns the current child and advances state, which must start at the
            // list's mlh_Head. The indices into parts used below depend on the order of the root
            // group's children.
            for (Object *child; (child = NextObject(&state)) != nullptr;)
                parts.push_back(child);
            ASSERT_EQ(parts.size(), 5u);
            auto list = reinterpret_cast<Object *>(word_of(parts[0], MUIA_Listview_List));
            // First: two drawers and three files (the icon hidden); then
            // root/sub under "#?.txt": nothing.
            EXPECT_EQ(word_of(list, MUIA_List_Entries), drive.opened++ == 0 ? 5u : 0u);
            SetAttrs(parts[1], MUIA_String_Contents, "#?.txt", TAG_DONE);
            SetAttrs(parts[3], MUIA_String_Contents, drive.typed.c_str(), TAG_DONE);
            for (IPTR id : drive.ids)
                DoMethod(app, MUIM_Application_PushMethod, app, 2, MUIM_Application_ReturnID, id);
        },
        nullptr);
    auto *fr = static_cast<FileRequester *>(MUI_AllocAslRequest(
        ASL_FileRequest, TagList(ASLFR_TitleText, "Save as", ASLFR_InitialDrawer, root.c_str(), ASLFR_DoSaveMode, TRUE,
                                 ASLFR_DoPatterns, TRUE, ASLFR_RejectIcons, TRUE)));
    ASSERT_NE(fr, nullptr);
    EXPECT_TRUE(MUI_AslRequest(fr, nullptr));
    EXPECT_EQ(std::string(fr->fr_Drawer), root + "/sub");
    EXPECT_STREQ(fr->fr_File, "typed.html");
    EXPECT_STREQ(fr->fr_Pattern, "#?.txt");
    // Cancel keeps the answer.
    drive.ids = {ASLWIN_CANCEL};
    // The hook still writes this name into the file field before it cancels, so an unchanged
    // fr_File shows that the text of a cancelled window is not taken over.
    drive.typed = "other.html";
    EXPECT_FALSE(MUI_AslRequest(fr, nullptr));
    EXPECT_STREQ(fr->fr_File, "typed.html");
    // The hook is not bound to one requester, so it is cleared before another test opens a window.
    AslWindow_SetOpenedHook(nullptr, nullptr);
    MUI_FreeAslRequest(fr);
    Intuition_Close();
    Display_Close();
}

TEST(AslFont, WindowChoosesFamilyAndSizeFromItsLists)
{
    ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
    ASSERT_TRUE(Intuition_Open());
    AslWindow_SetOpenedHook(
        [](Object *app, Object *window, APTR) {
            auto root = reinterpret_cast<Object *>(word_of(window, MUIA_Window_RootObject));
            auto children = reinterpret_cast<MinList *>(word_of(root, MUIA_Group_ChildList));
            APTR state = children->mlh_Head;
            // The root's first child is a group holding two list views, families and then sizes.
            // The two NextObject calls below must stay in that order, as each one advances
            // innerState.
            Object *lists = NextObject(&state);
            auto inner = reinterpret_cast<MinList *>(word_of(lists, MUIA_Group_ChildList));
            APTR innerState = inner->mlh_Head;
            auto families = reinterpret_cast<Object *>(word_of(NextObject(&innerState), MUIA_Listview_List));
            auto sizes = reinterpret_cast<Object *>(word_of(NextObject(&innerState), MUIA_Listview_List));
            ASSERT_GT(word_of(families, MUIA_List_Entries), 0u);
            // More than three entries are needed because the active index counts from 0 and index
            // 3 is selected below.
            ASSERT_GT(word_of(sizes, MUIA_List_Entries), 3u);
            SetAttrs(families, MUIA_List_Active, 0, TAG_DONE);
            SetAttrs(sizes, MUIA_List_Active, 3, TAG_DONE);  // the fourth size: 10
            DoMethod(app, MUIM_Application_PushMethod, app, 2, MUIM_Application_ReturnID, ASLWIN_OK);
        },
        nullptr);
    auto *fo = static_cast<FontRequester *>(MUI_AllocAslRequest(ASL_FontRequest, TagList(ASLFO_TitleText, "Font")));
    ASSERT_NE(fo, nullptr);
    EXPECT_TRUE(MUI_AslRequest(fo, nullptr));
    EXPECT_EQ(fo->fo_Attr.ta_YSize, 10);
    EXPECT_GT(std::strlen(fo->fo_Attr.ta_Name), 0u);
    AslWindow_SetOpenedHook(nullptr, nullptr);
    MUI_FreeAslRequest(fo);
    Intuition_Close();
    Display_Close();
}

}  // namespace

#include "platform/display/RawKey.h"
#include "platform/intuition/Window.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MakeObject.h"
#include "platform/mui/WindowClass.h"

namespace {

// The program's window and the requester over it.
struct Modal {
    Object *app = nullptr, *main = nullptr, *button = nullptr;
    ULONG pressed = 0;
    Object *requesterApp = nullptr;
    LONG requesterLeft = -1, requesterTop = -1, requesterWidth = 0, requesterHeight = 0;
    // Starts at a value that a click cannot produce, so reading 0 later proves that the hook ran
    // and saw no press.
    ULONG pressedWhileUp = 99;

    static Window *window_of(Object *window) { return reinterpret_cast<Window *>(word_of(window, MUIA_Window_Window)); }
    // Injects a press and a release at display level, 4 pixels inside the button, then lets the
    // application handle them. NewInput is polled a fixed four times without waiting, so a refused
    // click cannot hang the test. No return id may be pending, since each round expects 0.
    void click()
    {
        Window *w = window_of(main);
        ASSERT_NE(w, nullptr);
        for (auto [kind, code] : {std::pair{DisplayEventKind::ButtonDown, SELECTDOWN},
                                  std::pair{DisplayEventKind::ButtonUp, SELECTUP}}) {
            DisplayEvent event;
            event.kind = kind;
            event.window = Intuition_DisplayWindow(w);
            event.code = code;
            event.x = _mleft(button) + 4;
            event.y = _mtop(button) + 4;
            Display_InjectEvent(event);
        }
        for (int i = 0; i < 4; ++i) {
            ULONG signals = 0;
            IPTR id = DoMethod(app, MUIM_Application_NewInput, &signals);
            EXPECT_EQ(id, 0u);
        }
    }
};
// At namespace scope because the hooks capture nothing, and because the button's notification
// keeps the address of pressed.
Modal g_modal;

TEST_F(Fixture, FileRequesterIsModalOverTheProgramsWindowAndCentredOnIt)
{
    ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
    ASSERT_TRUE(Intuition_Open());
    Modal &m = g_modal;
    m = Modal{};
    m.button = MUI_MakeObject(MUIO_Button, "Go");
    Object *group = MUI_NewObject("Group.mui", MUIA_Group_Child, m.button, MUIA_Group_Child,
                                  MUI_NewObject("Rectangle.mui", TAG_DONE), TAG_DONE);
    m.main = MUI_NewObject("Window.mui", MUIA_Window_LeftEdge, 100, MUIA_Window_TopEdge, 80, MUIA_Window_Width, 600,
                           MUIA_Window_Height, 500, MUIA_Window_RootObject, group, TAG_DONE);
    m.app = MUI_NewObject("Application.mui", MUIA_Application_Window, m.main, TAG_DONE);
    ASSERT_NE(m.app, nullptr);
    SetAttrs(m.main, MUIA_Window_Open, TRUE, TAG_DONE);
    // Fires when MUIA_Pressed turns FALSE, that is on release, and stores 1 in pressed. It does
    // not count clicks, so pressed has to be cleared before each new check.
    DoMethod(m.button, MUIM_Notify, MUIA_Pressed, FALSE, MUIV_Notify_Self, 3, MUIM_WriteLong, 1, &m.pressed);
    m.click();
    ASSERT_EQ(m.pressed, 1u);  // the button works before
    m.pressed = 0;

    AslWindow_SetOpenedHook(
        [](Object *app, Object *window, APTR) {
            Modal &m = g_modal;
            m.requesterApp = app;
            Window *w = Modal::window_of(window);
            m.requesterLeft = w->LeftEdge;
            m.requesterTop = w->TopEdge;
            m.requesterWidth = w->Width;
            m.requesterHeight = w->Height;
            m.click();  // refused: the requester is up
            m.pressedWhileUp = m.pressed;
            // Must come after the click, whose polling expects no id. The requester shares the
            // program's application, so it has to leave this foreign id queued and end only on its
            // own cancel id.
            DoMethod(app, MUIM_Application_ReturnID, 4242);  // the program's: it waits
            DoMethod(app, MUIM_Application_PushMethod, app, 2, MUIM_Application_ReturnID, ASLWIN_CANCEL);
        },
        nullptr);
    auto *fr = static_cast<FileRequester *>(
        MUI_AllocAslRequest(ASL_FileRequest, TagList(ASLFR_InitialDrawer, root.c_str(), ASLFR_Window, m.main)));
    ASSERT_NE(fr, nullptr);
    EXPECT_FALSE(MUI_AslRequest(fr, nullptr));
    AslWindow_SetOpenedHook(nullptr, nullptr);
    MUI_FreeAslRequest(fr);

    EXPECT_EQ(m.requesterApp, m.app);  // a window of the program's application
    EXPECT_EQ(m.pressedWhileUp, 0u);
    Window *main = Modal::window_of(m.main);
    // Half of the spare width is added to the program window's left edge. With that window at 100
    // and 600 wide, a requester 400 wide would start at 100 + 200 / 2 = 200; the top edge works
    // alike.
    EXPECT_EQ(m.requesterLeft, main->LeftEdge + (main->Width - m.requesterWidth) / 2);
    EXPECT_EQ(m.requesterTop, main->TopEdge + (main->Height - m.requesterHeight) / 2);
    EXPECT_EQ(word_of(m.app, MUIA_Application_Modal), 0u);
    // Afterwards the program gets its own id and its window its input.
    ULONG signals = 0;
    // Read before the next click, because the polling in click would otherwise take the 4242 and
    // fail its own check for 0.
    EXPECT_EQ(DoMethod(m.app, MUIM_Application_NewInput, &signals), 4242u);
    m.click();
    EXPECT_EQ(m.pressed, 1u);

    // Without a window named, the requester goes over the active window.
    m.requesterApp = nullptr;
    AslWindow_SetOpenedHook(
        [](Object *app, Object *, APTR) {
            g_modal.requesterApp = app;
            DoMethod(app, MUIM_Application_PushMethod, app, 2, MUIM_Application_ReturnID, ASLWIN_CANCEL);
        },
        nullptr);
    SetAttrs(m.main, MUIA_Window_Activate, TRUE, TAG_DONE);
    auto *plain =
        static_cast<FileRequester *>(MUI_AllocAslRequest(ASL_FileRequest, TagList(ASLFR_InitialDrawer, root.c_str())));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(MUI_AslRequest(plain, nullptr));
    AslWindow_SetOpenedHook(nullptr, nullptr);
    MUI_FreeAslRequest(plain);
    EXPECT_EQ(m.requesterApp, m.app);
    // Disposing of the application also disposes of its window and button, so the pointers in
    // g_modal are stale from here on. It is done while Intuition is still open, because the window
    // is too.
    MUI_DisposeObject(m.app);
    Intuition_Close();
    Display_Close();
}

}  // namespace
