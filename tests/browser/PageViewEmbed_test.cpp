// EMBED elements on a page view in a headless window, with the test
// plug-in of the build's Plugins drawer: the box in the flow with its
// margins, the plug-in's object drawing the colour its data names (read
// from the window), a type no plug-in takes showing the finder text whose
// click opens the finder page, the extension fallback, the size rules, and
// a whole document of the plug-in's type shown through its own EMBED.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "browser/PageViewClass.h"
#include "core/GUI.h"
#include "core/MethodQueue.h"
#include "core/PluginHost.h"
#include "core/Prefs.h"
#include "document/EmbedClass.h"
#include "document/HTMLDoc.h"
#include "document/Layout.h"
#include "document/LinkAreaClass.h"
#include "document/PluginCallbackTable.h"
#include "include/BrowserIds.h"
#include "include/DocumentIds.h"
#include "include/ScriptIds.h"
#include "platform/display/Display.h"
#include "platform/exec/Memory.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/Window.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/WindowClass.h"
#include "script/JSGC.h"
#include "script/JSRuntime.h"
#include "tests/browser/PageViewHarness.h"

namespace {

using pageview_test::HandTransfer;

const std::string kFixtures = std::string(TREVANE_FIXTURES) + "/plugins";
constexpr uint32_t RED = 0xFF0000;
constexpr uint32_t BAND = 0x202040;

std::vector<std::string> g_opened;  // targets and URLs of MM_Browser_GotoURL
LONG g_layoutDone = 0;
MUI_CustomClass *g_browser_class = nullptr;

struct StandInData {
    JSRuntime *runtime;
};

// Takes the browser's place above the page view. Navigation requests are recorded in g_opened
// instead of followed, finished layouts are counted, and the status, title and history methods are
// swallowed. Everything else goes to the Group superclass, so the object still lays out and draws
// its children as an ordinary MUI group.
IPTR browser_dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case MM_Browser_GotoURL: {
        auto *m = reinterpret_cast<MP_Browser_GotoURL *>(msg);
        // One entry is the target, a blank and the URL, with null read as empty: a request without
        // a target for "x" is stored as " x". The copy must come before the frees below, because
        // the flags hand ownership of these strings to the receiver.
        g_opened.push_back(std::string(m->target ? m->target : "") + " " + (m->url ? m->url : ""));
        if (m->flags & GOTOURL_OWNS_URL)
            FreeVec(m->url);
        if (m->flags & GOTOURL_OWNS_REFERRER)
            FreeVec(m->referrer);
        if (m->flags & GOTOURL_OWNS_TARGET)
            FreeVec(m->target);
        return 0;
    }
    case MM_Browser_LayoutDone: ++g_layoutDone; return 0;
    case MM_Browser_SetTitle:
    case MM_Browser_TempStatus:
    case MM_Browser_RestoreStatus:
    case MM_History_StorePosition:
    case MM_History_GetPosition: return 0;
    case OM_GET: {
        auto *get = reinterpret_cast<opGet *>(msg);
        auto *data = static_cast<StandInData *>(INST_DATA(cl, obj));
        // The attribute is answered only once SetUp has stored a runtime; until then the question
        // goes on to the superclass like any unknown attribute.
        if (get->opg_AttrID == MA_Browser_Runtime && data->runtime) {
            *get->opg_Storage = reinterpret_cast<IPTR>(data->runtime);
            return TRUE;
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

// Every EMBED element under a group, in page order.
void find_embeds(Object *group, std::vector<Object *> &found, int depth = 0)
{
    // A null group adds nothing, so a view without a document gives an empty list. Depth runs from
    // 0 to 16; an element nested deeper is skipped without notice.
    if (!group || depth > 16)
        return;
    // A found EMBED is not searched further, so whatever object it hosts is never taken for
    // another element of the page.
    if (Embed_GetClass() && OCLASS(group) == Embed_GetClass()->mcc_Class) {
        found.push_back(group);
        return;
    }
    MinList *children = nullptr;
    // An object that does not know the child list attribute is a leaf, and the recursion ends
    // there.
    if (!GetAttr(MUIA_Group_ChildList, group, reinterpret_cast<IPTR *>(&children)) || !children)
        return;
    APTR state = children->mlh_Head;
    while (Object *child = NextObject(&state))
        find_embeds(child, found, depth + 1);
}

class EmbedPage : public ::testing::Test {
protected:
    Object *app = nullptr, *window = nullptr, *browser = nullptr, *scroll = nullptr, *view = nullptr;
    Window *win = nullptr;
    JSRuntime *runtime = nullptr;
    std::vector<std::unique_ptr<HandTransfer>> transfers;

    static void SetUpTestSuite()
    {
        // The order matters: the screen and page view class come first, and TREVANEDIR names the
        // build's directory before the plug-ins are loaded. TearDownTestSuite goes back through
        // these steps in the opposite order.
        ASSERT_TRUE(pageview_test::OpenScreen());
        g_browser_class =
            MUI_CreateCustomClass(nullptr, "Group.mui", nullptr, sizeof(StandInData), browser_dispatch);
        ASSERT_NE(g_browser_class, nullptr);
        setenv("TREVANEDIR", TREVANE_BINARY_DIR, 1);
        PluginCallbackTable_Install();
        Plugin_LoadAll();
    }
    static void TearDownTestSuite()
    {
        Plugin_UnloadAll();
        unsetenv("TREVANEDIR");
        MUI_DeleteCustomClass(g_browser_class);
        g_browser_class = nullptr;
        pageview_test::CloseScreen();
    }
    void SetUp() override
    {
        ASSERT_NE(Plugin_FindByExtension(".tpt", FALSE), nullptr) << "the test plug-in is built into Plugins/";
        g_opened.clear();
        g_layoutDone = 0;
        runtime = JSRuntime_Create();
        ASSERT_NE(runtime, nullptr);
        browser = NewObject(g_browser_class->mcc_Class, nullptr, MUIA_InnerLeft, 0, MUIA_InnerTop, 0,
                            MUIA_InnerRight, 0, MUIA_InnerBottom, 0, TAG_DONE);
        ASSERT_NE(browser, nullptr);
        // The class has no attribute for setting the runtime, so it is written straight into the
        // instance data. That happens before the view is created, so the view gets an answer
        // whenever it asks its browser for MA_Browser_Runtime.
        static_cast<StandInData *>(INST_DATA(g_browser_class->mcc_Class, browser))->runtime = runtime;
        view = NewObject(PageViewClass_Get()->mcc_Class, nullptr, MA_PageView_Browser, browser, TAG_DONE);
        ASSERT_NE(view, nullptr);
        scroll = MUI_NewObject("Scrollgroup.mui", MUIA_Scrollgroup_Contents, view, TAG_DONE);
        // From here each object belongs to its parent: view to scroll group, scroll group to
        // browser, browser to window, window to application. Disposing the application therefore
        // disposes them all, and TearDown must not dispose any of them itself.
        DoMethod(browser, OM_ADDMEMBER, scroll);
        window = MUI_NewObject("Window.mui", MUIA_Window_Title, "Embed", MUIA_Window_RootObject, browser,
                               MUIA_Window_Width, 400, MUIA_Window_Height, 300, TAG_DONE);
        app = MUI_NewObject("Application.mui", MUIA_Application_Title, "Trevane", MUIA_Application_Window, window,
                            TAG_DONE);
        ASSERT_NE(app, nullptr);
        SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
        // MUI has an Intuition window to hand out only while its window object is open, so this
        // also checks that the opening worked.
        GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&win));
        ASSERT_NE(win, nullptr);
        Round();
    }
    void TearDown() override
    {
        // The view lets go of its request first, since that request lives inside a HandTransfer.
        // Queued calls then run while their objects still exist, the roots are removed before the
        // objects go, and the transfers are cleared last, when nothing is left that could point
        // into them.
        if (view)
            DoMethod(view, MM_PageView_SetSource, nullptr);
        MethodQueue_Dispatch();
        JSGC_RemoveRoot(browser);
        JSGC_RemoveRoot(view);
        if (app)
            MUI_DisposeObject(app);
        JSRuntime_Free(runtime);
        JSGC_Collect();
        transfers.clear();
    }

    void Round()
    {
        // NewInput handles what is waiting and returns without sleeping, so a round never blocks.
        // The queue is dispatched after the input, which lets calls queued by a click run within
        // the same round.
        for (int i = 0; i < 3; ++i) {
            ULONG signals = 0;
            DoMethod(app, MUIM_Application_NewInput, &signals);
        }
        MethodQueue_Dispatch();
    }
    // Runs the loop until done() holds, at most ten seconds.
    bool RunUntil(const std::function<bool()> &done)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition is tested after each round, so work already waiting gets done before the
        // first test. The signal mask is passed by address and therefore set afresh in every turn.
        // When time runs out the answer is false, without a last look at the condition.
        while (std::chrono::steady_clock::now() < end) {
            Round();
            if (done())
                return true;
            ULONG signals = SIGBREAKF_CTRL_E;
            Exec_WaitSignalsAndFds(&signals, nullptr, 0, 20);
        }
        return false;
    }
    void Show(const std::string &body, const std::string &url, const std::string &mime = "text/html")
    {
        // The transfer is held through a pointer, so the request's address stays the same when the
        // vector grows. Transfers of earlier pages are kept until TearDown, which matters when a
        // test shows several pages in a row.
        transfers.push_back(std::make_unique<HandTransfer>(url, mime, body));
        HandTransfer &transfer = *transfers.back();
        // The view gets the request while no byte has arrived yet. End then copies the whole body
        // and marks the connection done, and only after that is the view told, so it finds
        // complete data when MM_Transfer_Done reaches it.
        DoMethod(view, MM_PageView_SetSource, &transfer.request);
        transfer.End(true);
        DoMethod(view, MM_Transfer_Done, &transfer.request, 0, transfer.body.size());
        Round();
    }
    // The page text comes from the string, not from a file. The URL only serves as the base, so
    // that a relative SRC such as "red.tpt" resolves to the file in the fixtures directory.
    void ShowPage(const std::string &html) { Show(html, "file://" + kFixtures + "/page.html"); }
    // The objects belong to the document shown at this moment; ask again after each Show instead
    // of keeping the pointers.
    std::vector<Object *> Embeds()
    {
        std::vector<Object *> found;
        HTMLDoc *doc = PageView_GetDocument(view);
        find_embeds(doc ? doc->body : nullptr, found);
        return found;
    }
    EmbedInfo Info(Object *embed)
    {
        // Cleared first, so a failed query reads as false and null fields besides being reported.
        // The result is a snapshot and must be fetched again after the element changes.
        EmbedInfo info{};
        EXPECT_TRUE(Embed_GetInfo(embed, &info));
        return info;
    }
    uint32_t Pixel(LONG x, LONG y)
    {
        DisplaySurface surface = Display_GetSurface(Intuition_DisplayWindow(win));
        // The stride counts pixels: with a stride of 400, the point (3, 2) is entry 2 * 400 + 3 =
        // 803. The mask drops the top byte, so results compare with plain RRGGBB values. The point
        // must lie inside the window.
        return surface.pixels[y * surface.stride + x] & 0xFFFFFF;
    }
    // The plug-in's object has its data and has drawn it.
    bool Painted(Object *embed, uint32_t colour)
    {
        EmbedInfo info = Info(embed);
        // The render info is set only while the object is set up for display; without it the
        // position macros below have nothing valid to read. A hosted object that is not there yet
        // counts as not painted, so RunUntil simply tries again.
        if (!info.hostsPlugin || !info.child || !muiRenderInfo(info.child))
            return false;
        Object *child = info.child;
        // The middle is sampled to stay clear of the dark band at the top: in a box of 120 by 60
        // it is 60 pixels right and 30 down.
        return Pixel(_mleft(child) + _mwidth(child) / 2, _mtop(child) + _mheight(child) / 2) == colour;
    }
    std::string src(const char *name) { return "file://" + kFixtures + "/" + name; }
};

TEST_F(EmbedPage, ThePlugInsObjectDrawsItsBoxInTheFlow)
{
    ShowPage("<BODY BGCOLOR=#FFFFFF>Before <EMBED SRC=\"red.tpt\" TYPE=\"application/x-trevane-test\" "
             "WIDTH=120 HEIGHT=60 HSPACE=5 VSPACE=3 NAME=movie> after");
    std::vector<Object *> embeds = Embeds();
    ASSERT_EQ(embeds.size(), 1u);
    Object *embed = embeds[0];
    ASSERT_TRUE(RunUntil([&] { return Painted(embed, RED); }));
    EmbedInfo info = Info(embed);
    EXPECT_EQ(std::string(info.src), src("red.tpt"));
    EXPECT_TRUE(info.requestOpen) << "the request stays with the plug-in's object";
    LayoutBox *box = Layout_GetBox(embed);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->width, 5 + 120 + 5);
    EXPECT_EQ(box->height, 3 + 60 + 3);
    EXPECT_GT(box->x, 0) << "after the text on the same line";
    // The plug-in's dark band across the top of its box, the box 120 by 60.
    Object *child = info.child;
    EXPECT_EQ(_mwidth(child), 120);
    EXPECT_EQ(_mheight(child), 60);
    // Row 1 lies in the band and row 10 already below it. The last point, 3 pixels left of the
    // child, falls into the 5 pixels of HSPACE.
    EXPECT_EQ(Pixel(_mleft(child) + 2, _mtop(child) + 1), BAND);
    EXPECT_EQ(Pixel(_mleft(child) + 2, _mtop(child) + 10), RED);
    EXPECT_NE(Pixel(_mleft(child) - 3, _mtop(child) + 10), RED) << "the margin is not the plug-in's";
    EXPECT_GE(g_layoutDone, 1);
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(embed, MA_JsClassName)), "Embed");
    LONG images = 0, frames = 0, objects = 0;
    DoMethod(embed, MM_Layout_CountPending, IPTR(&images), IPTR(&frames), IPTR(&objects));
    EXPECT_EQ(objects, 0) << "a finished request is not pending";
}

TEST_F(EmbedPage, ATypeNoPlugInTakesShowsTheFinderTextThatOpensTheFinder)
{
    // (Not ".tpt": the extension would find the test plug-in.)
    ShowPage("<BODY><EMBED SRC=\"red.colour\" TYPE=\"video/x-none&more\" WIDTH=200>");
    std::vector<Object *> embeds = Embeds();
    ASSERT_EQ(embeds.size(), 1u);
    Object *embed = embeds[0];
    ASSERT_TRUE(RunUntil([&] { return Info(embed).showsFinder; }));
    EmbedInfo info = Info(embed);
    EXPECT_FALSE(info.requestOpen) << "the request is closed";
    // The type is shown exactly as written, with its bare "&"; \033b and \033n are MUI's codes for
    // bold and normal text. The same type appears encoded in the URL checked below.
    EXPECT_EQ(std::string(reinterpret_cast<CONST_STRPTR>(GUI_GetAttr(info.child, MUIA_Text_Contents))),
              "\267 No plugin installed for \033bvideo/x-none&more\033n\n"
              "\267 Click here for the \033bT\263 Plugin Finder\033n");
    // WIDTH alone: 200 by the default 20.
    EXPECT_EQ(Layout_GetBox(embed)->width, 200);
    EXPECT_EQ(Layout_GetBox(embed)->height, 20);
    // A click is a press followed by a release. The comparison below wants exactly one entry, so
    // the pair must open the finder page once, not once per change of the attribute.
    SetAttrs(info.child, MUIA_Pressed, TRUE, TAG_DONE);
    SetAttrs(info.child, MUIA_Pressed, FALSE, TAG_DONE);
    Round();
    EXPECT_EQ(g_opened,
              (std::vector<std::string>{"_blank http://plugins.trevane.invalid/index.php?plugin=video/x-none%26more"}));
}

TEST_F(EmbedPage, WithoutATypeTheResponsesTypeOrTheExtensionFindsThePlugIn)
{
    // A file: answer of no known type: the extension ".tpt" finds it.
    ShowPage("<BODY><EMBED SRC=\"red.tpt\" WIDTH=40 HEIGHT=30>");
    std::vector<Object *> embeds = Embeds();
    ASSERT_EQ(embeds.size(), 1u);
    ASSERT_TRUE(RunUntil([&] { return Painted(embeds[0], RED); }));
    EXPECT_TRUE(Info(embeds[0]).type != nullptr);
}

TEST_F(EmbedPage, AFailedFetchLeavesTheEmptyBoxAndTheLayoutDoneNotice)
{
    ShowPage("<BODY><EMBED SRC=\"missing.tpt\" TYPE=\"application/x-trevane-test\">");
    std::vector<Object *> embeds = Embeds();
    ASSERT_EQ(embeds.size(), 1u);
    // The request is made and has ended (failed): nothing pending, the box
    // as it was, and the browser told.
    auto pending = [&] {
        LONG images = 0, frames = 0, objects = 0;
        DoMethod(embeds[0], MM_Layout_CountPending, IPTR(&images), IPTR(&frames), IPTR(&objects));
        return objects;
    };
    // A pending count of zero would not by itself show that a request was ever made, so the open
    // request is checked beside it.
    ASSERT_TRUE(RunUntil([&] { return Info(embeds[0]).requestOpen && pending() == 0 && g_layoutDone > 0; }));
    EmbedInfo info = Info(embeds[0]);
    EXPECT_FALSE(info.hostsPlugin);
    EXPECT_FALSE(info.showsFinder);
}

// The sizes one layout pass gives at 400 x 300 pixels.
TEST_F(EmbedPage, SizesFollowTheAttributes)
{
    struct Row {
        const char *attributes;
        LONG width, height;
    } rows[] = {
        {"WIDTH=200", 200, 20},          // the other side keeps its 20 pixels
        {"WIDTH=0 HEIGHT=-4", 1, 1},     // nothing below one pixel
        {"WIDTH=abc HEIGHT=7", 1, 7},    // not a number: one pixel
        {"HSPACE=4 VSPACE=2", 28, 24},   // margins on both sides
        {"WIDTH=50%", 200, 150},         // one side's percentage counts for both
        {"HEIGHT=30%", 120, 90},
        {"WIDTH=50% HEIGHT=10", 200, 10},
        {"WIDTH=abc%", 4, 20},           // one percent
    };
    // Without attributes a side is 20 pixels. Margins count twice, so HSPACE=4 gives 4 + 20 + 4 =
    // 28. Percentages are taken of 400 by 300: 50% gives 200 and 150, 30% gives 120 and 90. For
    // "abc%" the width is 1% of 400, which is 4, while the height keeps its 20.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.attributes);
        ShowPage(std::string("<BODY><EMBED SRC=\"none.xyz\" TYPE=\"video/x-none\" ") + row.attributes + ">");
        std::vector<Object *> embeds = Embeds();
        ASSERT_EQ(embeds.size(), 1u);
        // The pass is run directly with fixed dimensions, so the results do not depend on the
        // window's size or its scrollbars. Equal minimum and maximum widths mean the element does
        // not stretch.
        LayoutBox *box = Layout_MinMax(embeds[0], 400, 300, 400);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->minWidth, row.width);
        EXPECT_EQ(box->maxWidth, row.width);
        EXPECT_EQ(box->minHeight, row.height);
    }
}

TEST_F(EmbedPage, AWholeDocumentOfThePlugInsTypeIsShownThroughItsEmbed)
{
    // The bytes are the plug-in's data, not HTML, and only the MIME type says so. The document
    // must still contain one EMBED, whose source is the document's own URL and whose sides are
    // both 100 percent.
    Show("#FF0000\n", src("red.tpt"), "application/x-trevane-test");
    std::vector<Object *> embeds = Embeds();
    ASSERT_EQ(embeds.size(), 1u);
    ASSERT_TRUE(RunUntil([&] { return Painted(embeds[0], RED); }));
    EmbedInfo info = Info(embeds[0]);
    EXPECT_EQ(std::string(info.src), src("red.tpt"));
    EXPECT_EQ(info.widthMode, 2);
    EXPECT_EQ(info.widthPercent, 100);
    EXPECT_EQ(info.heightPercent, 100);
}

TEST(EmbedRules, TheExtensionIsThePartAfterTheLastDotBehindTheLastSlash)
{
    struct Row {
        const char *src;
        // In "a/movie.v2/clip" the only dot stands before the last slash, so it belongs to a
        // directory and the answer is empty. A kept extension includes its dot, and a null source
        // gives an empty one.
        const char *extension;
    } rows[] = {{"a/movie.v2/clip", ""}, {"clip.mov", ".mov"}, {"x", ""}, {"d.v/x.y", ".y"},
                {"http://h/p.tpt", ".tpt"}, {nullptr, ""}};
    for (const Row &row : rows)
        EXPECT_EQ(Embed_Extension(row.src), row.extension) << (row.src ? row.src : "(null)");
}

TEST(EmbedRules, TheFinderAddressCarriesTheTypeEncoded)
{
    // This test has no fixture, so it starts the page engine itself. EnsureHost does the work once
    // per program and repeats its first answer afterwards, so the order of the tests does not
    // matter.
    ASSERT_TRUE(pageview_test::EnsureHost());
    EXPECT_EQ(Embed_FinderURL(nullptr), "http://plugins.trevane.invalid/index.php?plugin=");
    // The slash stays, while blank, "#", "?" and the escape character become %20, %23, %3F and
    // %1B; octal 033 is hexadecimal 1B.
    EXPECT_EQ(Embed_FinderURL("audio/x-a b#c?d\033e"),
              "http://plugins.trevane.invalid/index.php?plugin=audio/x-a%20b%23c%3Fd%1Be");
}

}  // namespace
