// The page view on the screen: the one off-screen buffer, a new page copied
// to the window in one blit (and drawn straight in while the buffer is
// busy), the empty view, the key table, scrolling by keys and the wheel by
// their steps with only the uncovered strip redrawn, the history keys and
// the page commands. A headless window holds a browser stand-in with a
// scroll group around the view.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "browser/OffscreenBuffer.h"
#include "browser/PageViewClass.h"
#include "core/MethodQueue.h"
#include "core/Prefs.h"
#include "document/HTMLDoc.h"
#include "document/LayoutGroupClass.h"
#include "document/RuleClass.h"
#include "include/BrowserIds.h"
#include "include/PrefIds.h"
#include "platform/display/Display.h"
#include "platform/display/RawKey.h"
#include "platform/graphics/BitMap.h"
#include "platform/graphics/ColorMap.h"
#include "platform/graphics/RastPort.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/Window.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/ContextMenu.h"
#include "platform/mui/GroupClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/WindowClass.h"
#include "script/JSGC.h"
#include "script/JSRuntime.h"
#include "tests/browser/PageViewHarness.h"

namespace {

using pageview_test::HandTransfer;

// Magenta without an alpha byte, since Pixel() masks that off. The scrolling tests draw black text
// on white, so a row wholly of this colour is one that nothing has painted since it was marked.
constexpr uint32_t marker = 0xFF00FF;

// --- The browser object's stand-in: records the history steps, reloads
// and status texts it gets.

std::vector<std::string> g_calls;
// Both classes live as long as the suite: SetUpTestSuite makes them, and they can be deleted only
// once the objects made from them are gone, which TearDown sees to after each test.
MUI_CustomClass *g_browser_class = nullptr;
MUI_CustomClass *g_control_class = nullptr;
int g_control_redraws = 0;

struct BrowserData {
    JSRuntime *runtime;
};

IPTR browser_dispatch(IClass *cl, Object *obj, Msg msg)
{
    // For OM_NEW obj is the class and not yet an object, so this pointer means nothing there. It
    // may be computed up front because the OM_GET case alone reads through it.
    auto *data = static_cast<BrowserData *>(INST_DATA(cl, obj));
    switch (msg->MethodID) {
    case MM_Browser_Back: g_calls.push_back("Back"); return 0;
    case MM_Browser_Forward: g_calls.push_back("Forward"); return 0;
    case MM_Browser_Reload: g_calls.push_back("Reload"); return 0;
    case MM_Browser_TempStatus:
        g_calls.push_back(std::string("TempStatus ") + reinterpret_cast<MP_Browser_TempStatus *>(msg)->text);
        return 0;
    case MM_Browser_RestoreStatus: g_calls.push_back("RestoreStatus"); return 0;
    // Answered but not recorded, so that the tests can compare g_calls as a whole without listing
    // what a page load sends along the way.
    case MM_Browser_LayoutDone:
    case MM_Browser_SetTitle:
    case MM_History_StorePosition:
    case MM_History_GetPosition: return 0;
    case OM_GET:
        // Until SetUp has stored a runtime the question goes on to the superclass, so no null
        // runtime is handed out as a found attribute.
        if (reinterpret_cast<opGet *>(msg)->opg_AttrID == MA_Browser_Runtime && data->runtime) {
            *reinterpret_cast<opGet *>(msg)->opg_Storage = reinterpret_cast<IPTR>(data->runtime);
            return TRUE;
        }
        // Differs from the URLs that Show() loads, so a test can tell whether a URL came from the
        // browser object or from the document: the menu entries report shown.html, the page
        // commands doc.html.
        if (reinterpret_cast<opGet *>(msg)->opg_AttrID == MA_Browser_URL) {
            *reinterpret_cast<opGet *>(msg)->opg_Storage = reinterpret_cast<IPTR>("http://127.0.0.1/shown.html");
            return TRUE;
        }
        return DoSuperMethodA(cl, obj, msg);
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

// A stand-in for a native form control: counts the redraws it is asked for.
IPTR control_dispatch(IClass *cl, Object *obj, Msg msg)
{
    // Swallowed and not passed on: the tests need the count, not a picture.
    if (msg->MethodID == MM_FormElement_Redraw) {
        ++g_control_redraws;
        return 0;
    }
    return DoSuperMethodA(cl, obj, msg);
}

// --- Hooks of the windows above, recorded.

std::vector<std::string> g_hooked;
// Set by the test just before it sends a menu choice. The run hook compares it by address and
// writes "current" or "other".
Object *g_current = nullptr;  // the object the menu entry should run with

// Building a std::string from a null pointer is undefined, and several hooks do get null strings.
// "(null)" also keeps a null apart from an empty string in the expected lines.
std::string text(CONST_STRPTR s) { return s ? s : "(null)"; }

// The functions are matched to the hook fields by position, so their order here has to follow the
// struct. The table is static because PageCommands_SetHooks gets its address and uses it until
// TearDown sets null.
const PageCommandHooks recording_hooks = {
    [](CONST_STRPTR url, CONST_STRPTR referrer, LONG reload) {
        g_hooked.push_back("open " + text(url) + " " + text(referrer) + " " + std::to_string(reload));
    },
    [](NetRequest *request) { g_hooked.push_back("source " + text(NetRequest_GetURL(request))); },
    [](CONST_STRPTR url) { g_hooked.push_back("info " + text(url)); },
    [](CONST_STRPTR url, CONST_STRPTR referrer, LONG mode, IPTR flag) {
        g_hooked.push_back("download " + text(url) + " " + text(referrer) + " " + std::to_string(mode) + " " +
                           std::to_string(flag));
    },
    [](Object *strip, ULONG kind, ULONG *) {
        // Any kind other than the link menu is recorded as the page menu. The result depends on
        // the strip, so a menu build that passed no strip would fail in the tests that expect a
        // nonzero answer.
        g_hooked.push_back(kind == PAGECOMMAND_MENU_LINK ? "menu link" : "menu page");
        return strip ? TRUE : FALSE;
    },
    [](ULONG typeSetting, ULONG commandSetting, Object *current, CONST_STRPTR, CONST_STRPTR linkURL,
       CONST_STRPTR pageURL) {
        // Two 32-bit ids in hex take at most 10 characters each, which with the space and the
        // final zero makes 22, so 32 is enough.
        char ids[32];
        std::snprintf(ids, sizeof ids, "%#x %#x", unsigned(typeSetting), unsigned(commandSetting));
        g_hooked.push_back(std::string("run ") + ids + " " + (current == g_current ? "current " : "other ") +
                           "\"" + text(linkURL) + "\" " + text(pageURL));
    },
};

// The page is the same on each call and names its own colours, so pictures taken before and after
// a scroll can be compared pixel by pixel. Its 120 paragraphs leave room to start at 600 and still
// scroll.
std::string tall_page()
{
    std::string html = "<BODY BGCOLOR=#FFFFFF TEXT=#000000>";
    for (int i = 0; i < 120; ++i)
        html += "<P>Line " + std::to_string(i) + " of a page taller than its window, with words.\n";
    return html;
}

class PageViewScreen : public ::testing::Test {
protected:
    Object *app = nullptr, *window = nullptr, *browser = nullptr, *scroll = nullptr, *view = nullptr;
    Window *win = nullptr;
    JSRuntime *runtime = nullptr;
    // Held by pointer so that a transfer stays at its address when the vector grows: the view
    // holds the address of the request inside it, and Show() returns a reference to it.
    std::vector<std::unique_ptr<HandTransfer>> transfers;

    static void SetUpTestSuite()
    {
        ASSERT_TRUE(pageview_test::OpenScreen());
        g_browser_class = MUI_CreateCustomClass(nullptr, "Group.mui", nullptr, sizeof(BrowserData), browser_dispatch);
        g_control_class = MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, 0, control_dispatch);
        ASSERT_NE(g_browser_class, nullptr);
        ASSERT_NE(g_control_class, nullptr);
    }
    // Undoes SetUpTestSuite in reverse, with the screen closed last.
    static void TearDownTestSuite()
    {
        MUI_DeleteCustomClass(g_control_class);
        MUI_DeleteCustomClass(g_browser_class);
        g_browser_class = g_control_class = nullptr;
        pageview_test::CloseScreen();
    }
    // The order matters: the runtime is stored in the browser before the view is made, so the view
    // can ask its browser for it from the start. The window is opened last, when the tree is
    // complete.
    void SetUp() override
    {
        g_calls.clear();
        g_hooked.clear();
        g_control_redraws = 0;
        // The buffer is shared by the whole process. Without this a test could find the bitmap of
        // the one before it and read sizes that its own drawing did not cause.
        OffscreenBuffer_Free();
        // Smooth scrolling is off so that a key press or wheel turn has moved the view by its
        // whole step when Inject() returns. TearDown turns it on again.
        Prefs_SetInt(PREF_GENERAL_SMOOTHSCROLL, 0);
        PageCommands_SetHooks(&recording_hooks);
        runtime = JSRuntime_Create();
        ASSERT_NE(runtime, nullptr);
        // No inner spacing, so the frame of the group takes nothing from the scroll group inside
        // it.
        browser = NewObject(g_browser_class->mcc_Class, nullptr, MUIA_InnerLeft, 0, MUIA_InnerTop, 0,
                            MUIA_InnerRight, 0, MUIA_InnerBottom, 0, TAG_DONE);
        ASSERT_NE(browser, nullptr);
        static_cast<BrowserData *>(INST_DATA(g_browser_class->mcc_Class, browser))->runtime = runtime;
        view = NewObject(PageViewClass_Get()->mcc_Class, nullptr, MA_PageView_Browser, browser, TAG_DONE);
        ASSERT_NE(view, nullptr);
        scroll = MUI_NewObject("Scrollgroup.mui", MUIA_Scrollgroup_Contents, view, TAG_DONE);
        ASSERT_NE(scroll, nullptr);
        // Added afterwards instead of at creation: the view needs the browser as an attribute, so
        // the browser has to exist before its own contents.
        DoMethod(browser, OM_ADDMEMBER, scroll);
        window = MUI_NewObject("Window.mui", MUIA_Window_Title, "Page", MUIA_Window_RootObject, browser,
                               MUIA_Window_Width, 400, MUIA_Window_Height, 300, TAG_DONE);
        app = MUI_NewObject("Application.mui", MUIA_Application_Title, "Trevane", MUIA_Application_Window, window,
                            TAG_DONE);
        ASSERT_NE(app, nullptr);
        SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
        // The Intuition window exists only while the MUI window is open, so a null here means that
        // opening failed.
        GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&win));
        ASSERT_NE(win, nullptr);
        Round();
    }
    // GoogleTest runs this even when an assertion in SetUp has failed, hence the tests for null.
    // The order is: let go of the page, run what is queued, dispose the objects, and only then
    // free what they used.
    void TearDown() override
    {
        if (view)
            DoMethod(view, MM_PageView_SetSource, nullptr);
        // Queued methods have to run while their target objects still exist.
        MethodQueue_Dispatch();
        // Both objects leave the collector's roots before they are disposed; otherwise the
        // collection below could follow pointers to freed objects.
        JSGC_RemoveRoot(browser);
        JSGC_RemoveRoot(view);
        if (app)
            MUI_DisposeObject(app);
        JSRuntime_Free(runtime);
        JSGC_Collect();
        // The requests go after the view that was given their addresses.
        transfers.clear();
        PageCommands_SetHooks(nullptr);
        OffscreenBuffer_Free();
        Prefs_SetInt(PREF_GENERAL_SMOOTHSCROLL, 1);
    }

    // Lets the application handle what is pending. It does not wait on the signals, so it returns
    // even with no input. The method queue comes last, so methods that input handlers queued have
    // run before the test looks at the result.
    void Round()
    {
        for (int i = 0; i < 3; ++i) {
            ULONG signals = 0;
            DoMethod(app, MUIM_Application_NewInput, &signals);
        }
        MethodQueue_Dispatch();
    }
    // Loads a page in one go, with the test playing the network: it hands over the request, ends
    // the transfer and reports it done with the full length. On return the page is laid out and
    // drawn. The reference stays valid until TearDown.
    HandTransfer &Show(const std::string &html, const std::string &url = "http://127.0.0.1/page.html")
    {
        transfers.push_back(std::make_unique<HandTransfer>(url, "text/html", html));
        HandTransfer &transfer = *transfers.back();
        transfer.referrer = "http://127.0.0.1/from.html";
        // The request points into the string owned by the transfer, so the string must not change
        // while the request is in use.
        transfer.request.nr_Referrer = transfer.referrer.data();
        DoMethod(view, MM_PageView_SetSource, &transfer.request);
        transfer.End(true);
        DoMethod(view, MM_Transfer_Done, &transfer.request, 0, transfer.body.size());
        Round();
        return transfer;
    }
    // Sends an event through the display layer, so it takes the same path as real input. The
    // position is 10 pixels inside the view's inner area, as the wheel acts on what is under the
    // pointer.
    void Inject(DisplayEventKind kind, UWORD code, UWORD qualifier)
    {
        DisplayEvent event;
        event.kind = kind;
        event.window = Intuition_DisplayWindow(win);
        event.code = code;
        event.qualifier = qualifier;
        event.x = _mleft(view) + 10;
        event.y = _mtop(view) + 10;
        Display_InjectEvent(event);
        Round();
        // A key is released again at once, so none stays down into the next Inject(). The wheel
        // has no release and gets no second event.
        if (kind == DisplayEventKind::KeyDown) {
            event.kind = DisplayEventKind::KeyUp;
            event.code = code | IECODE_UP_PREFIX;
            Display_InjectEvent(event);
            Round();
        }
    }
    LONG Get(ULONG attribute)
    {
        // Stays 0 when the object does not know the attribute, as the result of GetAttr is not
        // looked at.
        IPTR value = 0;
        GetAttr(attribute, view, &value);
        return LONG(value);
    }
    // Takes window coordinates, which the caller has to keep inside the window. The stride counts
    // pixels, not bytes, and the mask drops the top byte so that colours compare as plain RGB.
    uint32_t Pixel(LONG x, LONG y)
    {
        DisplaySurface surface = Display_GetSurface(Intuition_DisplayWindow(win));
        return surface.pixels[y * surface.stride + x] & 0xFFFFFF;
    }
    // One row of the view's inner area as the window holds it.
    std::vector<uint32_t> Row(LONG y)
    {
        std::vector<uint32_t> row;
        // _mright is the last column inside, not the one after it, so the bound is included. The
        // same holds for _mbottom in the loops over rows.
        for (LONG x = _mleft(view); x <= _mright(view); ++x)
            row.push_back(Pixel(x, y));
        return row;
    }
    bool RowIs(LONG y, uint32_t colour)
    {
        for (uint32_t pixel : Row(y))
            if (pixel != colour)
                return false;
        return true;
    }
};

// --- The buffer itself.

TEST(OffscreenBuffer, GrowsNeverShrinksRemakesItsLayerAndIsHadOnceAtATime)
{
    OffscreenBuffer_Free();
    // Both friends have the same size and depth, so when the buffer is remade for the second one,
    // the change of friend is the sole cause.
    BitMap *screen = AllocBitMap(16, 16, 24, 0, nullptr);
    BitMap *other = AllocBitMap(16, 16, 24, 0, nullptr);
    ASSERT_TRUE(screen && other);
    RastPort *rp = nullptr;
    struct Step {
        const BitMap *friendBitmap;
        LONG width, height;
        OffscreenBufferState expected;
    };
    // The steps build on one another and cannot be reordered: the third finds the 800 by 600
    // bitmap of the second and keeps it with a 640 by 480 layer, and the fourth drops back to 640
    // by 480 because its friend is new.
    const Step steps[] = {
        {screen, 640, 480, {640, 480, 640, 480, TRUE}},
        {screen, 800, 600, {800, 600, 800, 600, TRUE}},  // larger: a new bitmap
        {screen, 640, 480, {800, 600, 640, 480, TRUE}},  // smaller: the bitmap stays, a new layer
        {other, 640, 480, {640, 480, 640, 480, TRUE}},   // another friend: made anew
    };
    for (const Step &step : steps) {
        ASSERT_NE(OffscreenBuffer_Get(step.friendBitmap, step.width, step.height, &rp), nullptr);
        OffscreenBufferState state = OffscreenBuffer_State();
        EXPECT_EQ(state.bitmapWidth, step.expected.bitmapWidth);
        EXPECT_EQ(state.bitmapHeight, step.expected.bitmapHeight);
        EXPECT_EQ(state.layerWidth, step.expected.layerWidth);
        EXPECT_EQ(state.layerHeight, step.expected.layerHeight);
        EXPECT_TRUE(state.busy);
        ASSERT_NE(rp, nullptr);
        // A second drawing while the first runs gets nothing.
        EXPECT_EQ(OffscreenBuffer_Get(step.friendBitmap, step.width, step.height, &rp), nullptr);
        // Without the release the next step would be refused like the second request above.
        OffscreenBuffer_Release();
    }
    // An empty size is refused, and the refusal must not leave the buffer marked busy, or no later
    // drawing could have it.
    EXPECT_EQ(OffscreenBuffer_Get(screen, 0, 10, &rp), nullptr);
    EXPECT_FALSE(OffscreenBuffer_State().busy);
    OffscreenBuffer_Free();
    EXPECT_EQ(OffscreenBuffer_State().bitmapWidth, 0);
    FreeBitMap(screen);
    FreeBitMap(other);
}

// --- Drawing.

TEST_F(PageViewScreen, ANewPageGoesThroughTheBufferAndTheFormControlsRedrawAfterIt)
{
    Object *control = NewObject(g_control_class->mcc_Class, nullptr, TAG_DONE);
    ASSERT_NE(control, nullptr);
    // From here the control belongs to the view and is disposed with it.
    DoMethod(view, OM_ADDMEMBER, control);
    Show("<BODY BGCOLOR=#00FF00><P>text");
    OffscreenBufferState state = OffscreenBuffer_State();
    // The buffer is addressed with the window's own coordinates, so it has to reach the view's
    // right and bottom edges and not just match its size. A view at 10 that is 380 wide needs 390.
    // It may be larger.
    EXPECT_GE(state.layerWidth, _left(view) + _width(view));
    EXPECT_GE(state.layerHeight, _top(view) + _height(view));
    EXPECT_FALSE(state.busy);
    // Near the bottom right corner, well clear of the one word of text, so this is plain page
    // background.
    EXPECT_EQ(Pixel(_mright(view) - 2, _mbottom(view) - 2), 0x00FF00u);
    EXPECT_EQ(g_control_redraws, 1);
    // A drawing without new content goes straight into the window.
    MUI_Redraw(view, MADF_DRAWOBJECT);
    // The controls are redrawn after the copy from the buffer. A count still at 1 therefore shows
    // that this drawing did not take that path.
    EXPECT_EQ(g_control_redraws, 1);
}

TEST_F(PageViewScreen, WhileTheBufferIsBusyTheViewDrawsDirectlyAndTriesTheBufferNextTime)
{
    RastPort *rp = nullptr;
    BitMap *friendBitmap = AllocBitMap(8, 8, 24, 0, nullptr);
    // The test holds the buffer itself, at a size no view would ask for, so the size later tells
    // whether the view got hold of it.
    ASSERT_NE(OffscreenBuffer_Get(friendBitmap, 8, 8, &rp), nullptr);
    Show("<BODY BGCOLOR=#0000FF><P>text");
    EXPECT_EQ(Pixel(_mright(view) - 2, _mbottom(view) - 2), 0x0000FFu);
    // Still 8 wide: the view neither waited for the buffer nor remade it, yet the page is on the
    // screen.
    EXPECT_EQ(OffscreenBuffer_State().layerWidth, 8);
    OffscreenBuffer_Release();
    MUI_Redraw(view, MADF_DRAWOBJECT);
    // This redraw brings no new content, but the buffered drawing was still owed from the first
    // attempt, so the buffer is now made at the view's size.
    EXPECT_GE(OffscreenBuffer_State().layerWidth, _left(view) + _width(view));
    EXPECT_FALSE(OffscreenBuffer_State().busy);
    OffscreenBuffer_Free();
    FreeBitMap(friendBitmap);
}

TEST_F(PageViewScreen, AnEmptyViewIsFilledWithTheBackgroundPen)
{
    // A green page first, so that pixels left over from it would be noticed once the view is
    // empty.
    Show("<BODY BGCOLOR=#00FF00><P>text");
    DoMethod(view, MM_PageView_SetSource, nullptr);
    Round();
    MUI_Redraw(view, MADF_DRAWOBJECT);
    EXPECT_EQ(Pixel(_mleft(view) + 5, _mtop(view) + 5), Graphics_PenColor(_pens(view)[MPEN_BACKGROUND]));
}

// --- The key table.

struct KeyRow {
    // Becomes the name of the test case, so it has to be unique and made of letters and digits.
    const char *name;
    UWORD code, qualifier;
    PageViewKey action;
    LONG muikey;
};

class KeyTable : public ::testing::TestWithParam<KeyRow> {};

TEST_P(KeyTable, MapsTheRawKey)
{
    const KeyRow &row = GetParam();
    // A value that no row expects. It shows that the function writes the key in every case, also
    // when the action is not a MUI key and the answer is MUIKEY_NONE.
    LONG key = -100;
    EXPECT_EQ(PageView_KeyAction(row.code, row.qualifier, &key), row.action);
    EXPECT_EQ(key, row.muikey);
}

// Left and right variants are mixed on purpose across the rows, as either Alt key has to count.
constexpr UWORD alt = IEQUALIFIER_LALT, ralt = IEQUALIFIER_RALT, shift = IEQUALIFIER_RSHIFT,
                ctrl = IEQUALIFIER_CONTROL;

// A modifier changes what a cursor key does: Left alone scrolls, with Shift or Ctrl it goes to the
// line start, with Alt it steps back. Up and Down tell Shift (a page) from Ctrl (the end). For the
// wheel the table gives the direction only; the qualifier sets the size of the step, which the
// scrolling tests check.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    ::testing::Values(KeyRow{"Keypad1Bottom", RAWKEY_KP_1, 0, PageViewKey::MuiKey, MUIKEY_BOTTOM},
                      KeyRow{"Keypad3PageDown", RAWKEY_KP_3, 0, PageViewKey::MuiKey, MUIKEY_PAGEDOWN},
                      KeyRow{"SpacePageDown", RAWKEY_SPACE, 0, PageViewKey::MuiKey, MUIKEY_PAGEDOWN},
                      KeyRow{"LeftScrollsLeft", RAWKEY_LEFT, 0, PageViewKey::MuiKey, MUIKEY_LEFT},
                      KeyRow{"Keypad4ScrollsLeft", RAWKEY_KP_4, 0, PageViewKey::MuiKey, MUIKEY_LEFT},
                      KeyRow{"ShiftLeftLineStart", RAWKEY_LEFT, shift, PageViewKey::MuiKey, MUIKEY_LINESTART},
                      KeyRow{"CtrlLeftLineStart", RAWKEY_LEFT, ctrl, PageViewKey::MuiKey, MUIKEY_LINESTART},
                      KeyRow{"AltLeftBack", RAWKEY_LEFT, alt, PageViewKey::Back, MUIKEY_NONE},
                      KeyRow{"RightAltKeypad4Back", RAWKEY_KP_4, ralt, PageViewKey::Back, MUIKEY_NONE},
                      KeyRow{"KeypadMinusBack", RAWKEY_KP_MINUS, 0, PageViewKey::Back, MUIKEY_NONE},
                      KeyRow{"RightScrollsRight", RAWKEY_RIGHT, 0, PageViewKey::MuiKey, MUIKEY_RIGHT},
                      KeyRow{"ShiftRightLineEnd", RAWKEY_KP_6, shift, PageViewKey::MuiKey, MUIKEY_LINEEND},
                      KeyRow{"AltRightForward", RAWKEY_RIGHT, alt, PageViewKey::Forward, MUIKEY_NONE},
                      KeyRow{"KeypadPlusForward", RAWKEY_KP_PLUS, 0, PageViewKey::Forward, MUIKEY_NONE},
                      KeyRow{"Keypad8Up", RAWKEY_KP_8, 0, PageViewKey::MuiKey, MUIKEY_UP},
                      KeyRow{"Keypad9PageUp", RAWKEY_KP_9, 0, PageViewKey::MuiKey, MUIKEY_PAGEUP},
                      KeyRow{"BackspacePageUp", RAWKEY_BACKSPACE, 0, PageViewKey::MuiKey, MUIKEY_PAGEUP},
                      KeyRow{"UpUp", RAWKEY_UP, 0, PageViewKey::MuiKey, MUIKEY_UP},
                      KeyRow{"CtrlUpTop", RAWKEY_UP, ctrl, PageViewKey::MuiKey, MUIKEY_TOP},
                      KeyRow{"ShiftUpPageUp", RAWKEY_UP, shift, PageViewKey::MuiKey, MUIKEY_PAGEUP},
                      KeyRow{"Keypad7Top", RAWKEY_KP_7, 0, PageViewKey::MuiKey, MUIKEY_TOP},
                      KeyRow{"DownDown", RAWKEY_DOWN, 0, PageViewKey::MuiKey, MUIKEY_DOWN},
                      KeyRow{"CtrlDownBottom", RAWKEY_DOWN, ctrl, PageViewKey::MuiKey, MUIKEY_BOTTOM},
                      KeyRow{"ShiftDownPageDown", RAWKEY_DOWN, shift, PageViewKey::MuiKey, MUIKEY_PAGEDOWN},
                      KeyRow{"Keypad2Down", RAWKEY_KP_2, 0, PageViewKey::MuiKey, MUIKEY_DOWN},
                      KeyRow{"WheelUp", NM_WHEEL_UP, 0, PageViewKey::WheelUp, MUIKEY_NONE},
                      KeyRow{"WheelDown", NM_WHEEL_DOWN, ctrl, PageViewKey::WheelDown, MUIKEY_NONE},
                      KeyRow{"WheelLeft", NM_WHEEL_LEFT, 0, PageViewKey::MuiKey, MUIKEY_LEFT},
                      KeyRow{"WheelRight", NM_WHEEL_RIGHT, 0, PageViewKey::MuiKey, MUIKEY_RIGHT},
                      KeyRow{"OtherKeysNothing", RAWKEY_A, 0, PageViewKey::None, MUIKEY_NONE}),
    [](const ::testing::TestParamInfo<KeyRow> &info) { return std::string(info.param.name); });

// --- Scrolling: the view moves by the step, its pixels move with it, and
// only the strip the move uncovered is drawn again.

struct ScrollRow {
    const char *name;
    DisplayEventKind kind;
    UWORD code, qualifier;
    LONG start;             // the top before
    LONG numerator, denominator;  // the step as a part of the inner height; 0/0: to the end
    // The step itself is always positive; this gives its sign.
    bool up;
};

class Scrolling : public PageViewScreen, public ::testing::WithParamInterface<ScrollRow> {};

TEST_P(Scrolling, MovesByTheStepAndRedrawsOnlyTheUncoveredStrip)
{
    const ScrollRow &row = GetParam();
    Show(tall_page());
    SetAttrs(view, MUIA_Virtgroup_Top, row.start, TAG_DONE);
    Round();
    // Guards the test itself: on a page too short for the start, the top would be clamped and the
    // later sums would be wrong.
    ASSERT_EQ(Get(MUIA_Virtgroup_Top), row.start);
    const LONG height = _mheight(view);
    // Whole-number division, as in the view. With an inner height of 280 an eighth is 35 and a
    // thirty-second is 8. To the end means all that is left below: a page 3000 high from top 0
    // gives 2720.
    LONG step = row.denominator ? height * row.numerator / row.denominator
                                : Get(MUIA_Virtgroup_Height) - height - row.start;
    // Ties the fractions in the table to the view's own function, so a mismatch stops here and not
    // in the pixel counts below.
    if (row.kind == DisplayEventKind::Wheel) {
        ASSERT_EQ(step, PageView_WheelStep(height, row.qualifier));
    }
    std::vector<std::vector<uint32_t>> before;
    for (LONG y = _mtop(view); y <= _mbottom(view); ++y)
        before.push_back(Row(y));
    // Marked: whatever is drawn again loses the mark.
    RastPort *rp = win->RPort;
    // Painted straight into the window without the view knowing. A scroll that copies pixels
    // carries the mark along, while drawing the page covers it.
    SetRPAttrs(rp, RPTAG_APenColor, marker, TAG_DONE);
    RectFill(rp, _mleft(view), _mtop(view), _mright(view), _mbottom(view));
    Inject(row.kind, row.code, row.qualifier);
    ASSERT_EQ(Get(MUIA_Virtgroup_Top), row.start + (row.up ? -step : step));
    LONG kept = 0, redrawn = 0;
    // Sorts the rows by where their pixels came from. With height 280 and a step of 35 down, row 0
    // was row 35 and row 244 was row 279, so 245 rows keep the mark. Row 245 would come from row
    // 280, outside the view, so it and the 34 below it are drawn anew.
    for (LONG i = 0; i < height; ++i) {
        LONG y = _mtop(view) + i;
        LONG source = row.up ? i - step : i + step;  // where this row was before
        bool inside = source >= 0 && source < height;
        if (inside && step < height) {
            // The two tests are not equally strict: a kept row must be marked in every pixel,
            // while one changed pixel is enough for a redrawn row.
            kept += RowIs(y, marker);
        } else {
            redrawn += !RowIs(y, marker);
        }
    }
    // A step of the whole height or more leaves nothing to copy, so all rows count as redrawn.
    EXPECT_EQ(kept, step < height ? height - step : 0);
    EXPECT_EQ(redrawn, step < height ? step : height);
    // The page itself moved by the step: a full drawing now shows what the
    // rows further along showed before.
    MUI_Redraw(view, MADF_DRAWOBJECT);
    // Uncovered rows are skipped, as there is no earlier picture of them. After a step of a whole
    // height this loop therefore compares nothing.
    for (LONG i = 0; i < height; ++i) {
        LONG source = row.up ? i - step : i + step;
        if (source >= 0 && source < height) {
            EXPECT_EQ(Row(_mtop(view) + i), before[size_t(source)]) << "row " << i;
        }
    }
}

// Upward rows start at 400 or 600, so that the step fits above them: a page up from 600 needs an
// inner height of at most 600, and the window is 300 high.
INSTANTIATE_TEST_SUITE_P(
    KeysAndWheel, Scrolling,
    ::testing::Values(ScrollRow{"CursorDownAnEighth", DisplayEventKind::KeyDown, RAWKEY_DOWN, 0, 0, 1, 8, false},
                      ScrollRow{"Keypad8UpAnEighth", DisplayEventKind::KeyDown, RAWKEY_KP_8, 0, 400, 1, 8, true},
                      ScrollRow{"SpaceAPage", DisplayEventKind::KeyDown, RAWKEY_SPACE, 0, 0, 1, 1, false},
                      ScrollRow{"BackspaceAPageUp", DisplayEventKind::KeyDown, RAWKEY_BACKSPACE, 0, 600, 1, 1, true},
                      ScrollRow{"CtrlDownToTheBottom", DisplayEventKind::KeyDown, RAWKEY_DOWN, ctrl, 0, 0, 0, false},
                      ScrollRow{"WheelDownAnEighth", DisplayEventKind::Wheel, NM_WHEEL_DOWN, 0, 0, 1, 8, false},
                      ScrollRow{"WheelUpAnEighth", DisplayEventKind::Wheel, NM_WHEEL_UP, 0, 400, 1, 8, true},
                      ScrollRow{"ShiftWheelAWholeHeight", DisplayEventKind::Wheel, NM_WHEEL_DOWN, shift, 0, 1, 1,
                                false},
                      ScrollRow{"CtrlWheelAThirtySecond", DisplayEventKind::Wheel, NM_WHEEL_DOWN, ctrl, 0, 1, 32,
                                false}),
    [](const ::testing::TestParamInfo<ScrollRow> &info) { return std::string(info.param.name); });

// Only children in view are shown (and so drawn); one scrolled into view
// is shown then, and one scrolled out of it hidden.
TEST_F(PageViewScreen, OnlyTheChildrenInViewAreShown)
{
    // tall_page() brings a BODY tag of its own in the middle. Finding both rules in the one body's
    // child list, asserted below, shows that it does not start a second one.
    Show("<BODY><HR>" + tall_page() + "<HR>");
    Object *body = PageView_GetDocument(view)->body;
    std::vector<Object *> rules;
    IPTR list = 0;
    ASSERT_TRUE(GetAttr(MUIA_Group_ChildList, body, &list));
    // NextObject moves this cursor on by itself, so it starts at the list head and is not touched
    // in the loop.
    APTR state = reinterpret_cast<MinList *>(list)->mlh_Head;
    while (Object *child = NextObject(&state))
        if (MUI_IsKindOf(child, RuleClass_Get()->mcc_Class))
            rules.push_back(child);
    ASSERT_EQ(rules.size(), 2u);
    auto shown = [](Object *obj) { return (_flags(obj) & MADF_SHOWN) != 0; };
    EXPECT_TRUE(shown(rules.front()));
    EXPECT_FALSE(shown(rules.back()));
    // Ctrl with Down goes to the end of the page in one move, so the first rule leaves the view as
    // the last one enters it.
    Inject(DisplayEventKind::KeyDown, RAWKEY_DOWN, IEQUALIFIER_CONTROL);
    EXPECT_FALSE(shown(rules.front()));
    EXPECT_TRUE(shown(rules.back()));
}

TEST_F(PageViewScreen, AltCursorStepsInTheHistoryAndCursorAloneScrollsSideways)
{
    // 400 letters without a break in a PRE cannot wrap, which makes the page wider than the view
    // and gives the sideways keys something to scroll.
    Show("<BODY><PRE>" + std::string(400, 'x') + "</PRE>" + tall_page());
    SetAttrs(view, MUIA_Virtgroup_Left, 100, TAG_DONE);
    Round();
    ASSERT_EQ(Get(MUIA_Virtgroup_Left), 100);
    Inject(DisplayEventKind::KeyDown, RAWKEY_LEFT, IEQUALIFIER_LALT);
    Inject(DisplayEventKind::KeyDown, RAWKEY_KP_PLUS, 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Back", "Forward"}));
    // The history keys must not scroll as well.
    EXPECT_EQ(Get(MUIA_Virtgroup_Left), 100);
    Inject(DisplayEventKind::KeyDown, RAWKEY_LEFT, 0);
    // Sideways the step is an eighth of the inner width: a view 368 wide goes from 100 to 54.
    EXPECT_EQ(Get(MUIA_Virtgroup_Left), 100 - _mwidth(view) / 8);
    // Shift or Ctrl go to the ends of the line.
    Inject(DisplayEventKind::KeyDown, RAWKEY_RIGHT, IEQUALIFIER_LSHIFT);
    // The largest left offset: the page's right edge then meets the view's.
    EXPECT_EQ(Get(MUIA_Virtgroup_Left), Get(MUIA_Virtgroup_Width) - _mwidth(view));
    Inject(DisplayEventKind::KeyDown, RAWKEY_KP_4, IEQUALIFIER_CONTROL);
    EXPECT_EQ(Get(MUIA_Virtgroup_Left), 0);
    // Still the two steps from before: Shift and Ctrl with the same keys do not reach the history.
    EXPECT_EQ(g_calls.size(), 2u);
}

// --- The status line follows the pointer over links.

TEST_F(PageViewScreen, APointerOverALinkShowsItsURLAndLeavingRestoresTheStatus)
{
    Show("<P>Before the <A HREF=\"next.html\">link</A> and after it.");
    Object *body = PageView_GetDocument(view)->body;
    const LineFragment *over = pageview_test::FirstLinkPiece(body);
    ASSERT_NE(over, nullptr);
    // Moves the pointer with no button down. The tick and the second round let work that waits for
    // the timer run before the calls are compared.
    auto point = [&](LONG x, LONG y) {
        DisplayEvent event;
        event.kind = DisplayEventKind::MouseMove;
        event.window = Intuition_DisplayWindow(win);
        event.code = IECODE_NOBUTTON;
        event.x = x;
        event.y = y;
        Display_InjectEvent(event);
        Round();
        Intuition_Tick();
        Round();
    };
    // The piece's position is relative to the body, so the body's corner is added. Two pixels
    // above its y is still on the text.
    point(_left(body) + over->x + over->width / 2, _top(body) + over->y - 2);
    // The relative HREF has been resolved against the page's URL. The escape sequence before it is
    // MUI's code for bold text.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"TempStatus Goto \033bhttp://127.0.0.1/next.html"}));
    // Staying on the link says nothing more; leaving it puts the status back.
    point(_left(body) + over->x + over->width / 2 + 1, _top(body) + over->y - 2);
    point(_mright(view) - 4, _mbottom(view) - 4);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"TempStatus Goto \033bhttp://127.0.0.1/next.html",
                                                 "RestoreStatus"}));
}

// --- The context menu: the link menu over a link, the page menu elsewhere,
// the chosen entry's settings, and the link's own page commands.

TEST_F(PageViewScreen, TheContextMenuIsTheLinksOverALinkAndThePagesElsewhere)
{
    Show("<P>Before the <A HREF=\"next.html\">link</A> and after it.");
    Object *body = PageView_GetDocument(view)->body;
    const LineFragment *over = pageview_test::FirstLinkPiece(body);
    ASSERT_NE(over, nullptr);
    // Made by hand and part of no menu, so the test disposes it itself at the end.
    Object *item = MUI_NewObject("Menuitem.mui", MUIA_Menuitem_Title, "entry", MUIA_UserData, 3, TAG_DONE);
    ASSERT_NE(item, nullptr);

    LONG x = _left(body) + over->x + 1, y = _top(body) + over->y - 2;
    EXPECT_NE(DoMethod(body, MUIM_ContextMenuBuild, x, y), 0u);
    // Over a link the entry runs with the body, which knows the link; elsewhere it runs with the
    // view, although the message goes to the body both times.
    g_current = body;
    // The choice carries no position. It relies on the link found by the menu build before it, so
    // the build has to come first.
    DoMethod(body, MUIM_ContextMenuChoice, item);
    // The body answers 0 where the view answers 1 for the same method in the test below. The link
    // is opened without a referrer, recorded as "(null)".
    EXPECT_EQ(DoMethod(body, MM_Page_OpenNewWindow, 1, 1), 0u);
    DoMethod(body, MM_Page_CopyURL);
    std::string clip;
    ASSERT_TRUE(Display_GetClipboardText(&clip));
    EXPECT_EQ(clip, "http://127.0.0.1/next.html");
    // Nothing was shown for the pointer: nothing to download.
    EXPECT_EQ(DoMethod(body, MM_Page_Download, 0, 0, 0), 1u);

    EXPECT_NE(DoMethod(body, MUIM_ContextMenuBuild, _mright(view) - 4, _mbottom(view) - 4), 0u);
    g_current = view;
    DoMethod(body, MUIM_ContextMenuChoice, item);
    // The download asked for above left no line here, although it answered 1. The page entry gets
    // an empty link URL, not a null one, and other setting ids than the link entry.
    EXPECT_EQ(g_hooked, (std::vector<std::string>{
                            "menu link",
                            "run 0x260003 0x270003 current \"http://127.0.0.1/next.html\" http://127.0.0.1/shown.html",
                            "open http://127.0.0.1/next.html (null) 1",
                            "menu page",
                            "run 0x220003 0x230003 current \"\" http://127.0.0.1/shown.html",
                        }));
    // Without a menu builder there is no menu.
    PageCommands_SetHooks(nullptr);
    EXPECT_EQ(DoMethod(body, MUIM_ContextMenuBuild, x, y), 0u);
    MUI_DisposeObject(item);
}

// --- The page commands.

TEST_F(PageViewScreen, PageCommandsActOnTheDocument)
{
    HandTransfer &page = Show("<P>text", "http://127.0.0.1/doc.html");
    // With both arguments 0 the document is reloaded in place. The reload is queued, not sent at
    // once, so the queue has to be run before g_calls shows it.
    EXPECT_EQ(DoMethod(view, MM_Page_OpenNewWindow, 0, 0), 1u);
    MethodQueue_Dispatch();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Reload"}));
    EXPECT_EQ(DoMethod(view, MM_Page_OpenNewWindow, 1, 1), 1u);
    // A null URL stands for the document itself, which brings its referrer along. The last
    // argument reaches the hook unchanged as the flag.
    EXPECT_EQ(DoMethod(view, MM_Page_Download, 0, 0, 7), 1u);
    // A URL given by the caller is not the document's, so no referrer goes with it.
    EXPECT_EQ(DoMethod(view, MM_Page_Download, "http://127.0.0.1/f.zip", 0, 0), 1u);
    DoMethod(view, MM_Page_Info, 0);
    DoMethod(view, MM_Page_Info, "http://127.0.0.1/other.html");
    DoMethod(view, MM_Page_ViewSource);
    EXPECT_EQ(g_hooked, (std::vector<std::string>{
                            "open http://127.0.0.1/doc.html " + page.referrer + " 1",
                            "download http://127.0.0.1/doc.html " + page.referrer + " 1 7",
                            "download http://127.0.0.1/f.zip (null) 1 0",
                            "info http://127.0.0.1/doc.html",
                            "info http://127.0.0.1/other.html",
                            "source http://127.0.0.1/doc.html",
                        }));
    DoMethod(view, MM_Page_CopyURL);
    std::string clip;
    ASSERT_TRUE(Display_GetClipboardText(&clip));
    EXPECT_EQ(clip, "http://127.0.0.1/doc.html");
    // Back and forward go on to the browser object.
    DoMethod(view, MM_Browser_Back);
    DoMethod(view, MM_Browser_Forward);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Reload", "Back", "Forward"}));

    // Without a document there is nothing to open, reload or download.
    DoMethod(view, MM_PageView_SetSource, nullptr);
    // Cleared after the source is taken away, so the last check sees just the commands that
    // follow.
    g_hooked.clear();
    // 0 tells the caller that nothing was done, against the 1 that the same commands gave while a
    // document was loaded.
    EXPECT_EQ(DoMethod(view, MM_Page_OpenNewWindow, 1, 0), 0u);
    EXPECT_EQ(DoMethod(view, MM_Page_Download, 0, 0, 0), 0u);
    DoMethod(view, MM_Page_ViewSource);
    EXPECT_TRUE(g_hooked.empty());
}

}  // namespace
