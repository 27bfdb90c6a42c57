// Headless windows: input injected into the display comes out as
// IntuiMessages with the right classes, codes, qualifiers and positions;
// drawing through the RastPort reaches the display when flushed.

#include "platform/intuition/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/display/Display.h"
#include "platform/display/DisplayPng.h"
#include "platform/display/RawKey.h"
#include "platform/exec/Signal.h"
#include "platform/graphics/BitMap.h"
#include "platform/graphics/ColorMap.h"
#include "platform/graphics/RastPort.h"
#include "platform/intuition/Intuition.h"

// fontconfig keeps parts of its configuration until the process ends.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

// A plain copy of the message fields the tests compare. The copy is needed because a message may
// not be read any more once it is replied. Comparing vectors of these checks class, code,
// qualifier, position and order of arrival at once.
struct Got {
    ULONG cls;
    UWORD code;
    UWORD qualifier;
    WORD x, y;
    bool operator==(const Got &o) const
    {
        return cls == o.cls && code == o.code && qualifier == o.qualifier && x == o.x && y == o.y;
    }
};

// Lets gtest print a readable message when a comparison fails: hexadecimal for the flags and
// codes, decimal for the positions.
std::ostream &operator<<(std::ostream &os, const Got &g)
{
    return os << std::hex << "{class 0x" << g.cls << " code 0x" << g.code << " qual 0x" << g.qualifier << std::dec
              << " at " << g.x << "," << g.y << "}";
}

// Opens a headless display and then intuition on top of it, and closes them in the reverse order.
// Tests close their own windows before they end.
struct Windows : ::testing::Test {
    void SetUp() override
    {
        // Asked for before the display is opened; the flush test reads shown pixels back.
        Display_SetReadBack(TRUE);
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
    }
    void TearDown() override
    {
        Intuition_Close();
        Display_Close();
    }

    // Passes its arguments on unchecked, so tests can also ask for impossible sizes. With idcmp 0
    // the window has no UserPort, and drain() must not be used on it.
    Window *open(ULONG idcmp, ULONG flags = 0, LONG w = 200, LONG h = 100)
    {
        return OpenWindowTags(WA_Left, 10, WA_Top, 20, WA_Width, w, WA_Height, h, WA_Title, "Test", WA_IDCMP, idcmp,
                              WA_Flags, flags, TAG_DONE);
    }

    // Only queues an event at the display. Nothing shows up at a window's port until
    // Intuition_HandleInput turns the queued events into messages, so tests inject a batch, call
    // that once and then drain.
    static void inject(Window *w, DisplayEventKind kind, UWORD code = 0, UWORD qual = 0, LONG x = 0, LONG y = 0,
                       const char *text = nullptr)
    {
        DisplayEvent e;
        e.kind = kind;
        // Display events name the display's window, not the intuition one, hence the translation.
        e.window = Intuition_DisplayWindow(w);
        e.code = code;
        e.qualifier = qual;
        e.x = x;
        e.y = y;
        if (text)
            snprintf(e.text, sizeof e.text, "%s", text);
        Display_InjectEvent(e);
    }

    // Every message now on the port, replied.
    static std::vector<Got> drain(MsgPort *port, Window *expectWindow = nullptr)
    {
        std::vector<Got> out;
        // The limit keeps a port that never runs dry from hanging the test.
        for (int guard = 0; guard < 1000; ++guard) {
            auto msg = reinterpret_cast<IntuiMessage *>(GetMsg(port));
            if (!msg)
                break;
            if (expectWindow) {
                EXPECT_EQ(msg->IDCMPWindow, expectWindow);
            }
            // Copied before the reply, which gives the message back to its sender.
            out.push_back({msg->Class, msg->Code, msg->Qualifier, msg->MouseX, msg->MouseY});
            ReplyMsg(&msg->ExecMessage);
        }
        return out;
    }
};

constexpr ULONG kAllInput = IDCMP_RAWKEY | IDCMP_VANILLAKEY | IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE |
                            IDCMP_CLOSEWINDOW | IDCMP_ACTIVEWINDOW | IDCMP_INACTIVEWINDOW | IDCMP_NEWSIZE |
                            IDCMP_CHANGEWINDOW | IDCMP_REFRESHWINDOW | IDCMP_INTUITICKS;

TEST_F(Windows, OpenedWindowDescribesItself)
{
    Window *w = open(IDCMP_CLOSEWINDOW);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->LeftEdge, 10);
    EXPECT_EQ(w->TopEdge, 20);
    EXPECT_EQ(w->Width, 200);
    EXPECT_EQ(w->Height, 100);
    EXPECT_EQ(w->BorderLeft + w->BorderTop + w->BorderRight + w->BorderBottom, 0);
    ASSERT_NE(w->RPort, nullptr);
    EXPECT_EQ(w->RPort->Layer, w->WLayer);
    ASSERT_NE(w->UserPort, nullptr);
    EXPECT_STREQ(w->Title, "Test");
    EXPECT_EQ(w->WScreen->FirstWindow, w);
    LONG dw, dh;
    // Null pointers skip the position; only the size is wanted here.
    Display_GetWindowBox(Intuition_DisplayWindow(w), nullptr, nullptr, &dw, &dh);
    EXPECT_EQ(dw, 200);
    EXPECT_EQ(dh, 100);
    CloseWindow(w);

    // No classes: no port. Out-of-range sizes and other screens: no window.
    Window *quiet = open(0);
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(quiet->UserPort, nullptr);
    CloseWindow(quiet);
    EXPECT_EQ(open(0, 0, 0, 10), nullptr);
    EXPECT_EQ(open(0, 0, 40000, 10), nullptr);
    EXPECT_EQ(OpenWindowTags(WA_PubScreenName, "Elsewhere", TAG_DONE), nullptr);
}

TEST_F(Windows, KeysButtonsAndWheelBecomeMessages)
{
    Window *w = open(kAllInput);
    ASSERT_NE(w, nullptr);
    // Thirteen events are queued and fourteen messages expected. One mouse move stays silent,
    // while the text and the Return key each produce two messages: 13 - 1 + 1 + 1 = 14.
    inject(w, DisplayEventKind::KeyDown, RAWKEY_UP, IEQUALIFIER_LSHIFT);
    // A release is the key code with the up prefix set: 0x4C | 0x80 = 0xCC.
    inject(w, DisplayEventKind::KeyUp, RAWKEY_UP | IECODE_UP_PREFIX, IEQUALIFIER_LSHIFT);
    inject(w, DisplayEventKind::KeyDown, RAWKEY_LEFT, IEQUALIFIER_RALT);
    inject(w, DisplayEventKind::KeyDown, RAWKEY_F1 + 4, 0);
    // Each character becomes a message of its own in ISO-8859-1: 'a', then 0xE4 for the two bytes
    // c3 a4. The euro sign has no place in that character set and sends nothing.
    inject(w, DisplayEventKind::Text, 0, 0, 0, 0, "a\xc3\xa4\xe2\x82\xac");  // a, a-umlaut, euro sign
    // Return arrives twice, first as a raw key and then as the character 13.
    inject(w, DisplayEventKind::KeyDown, RAWKEY_RETURN, IEQUALIFIER_CONTROL);
    inject(w, DisplayEventKind::ButtonDown, SELECTDOWN, IEQUALIFIER_LEFTBUTTON, 7, 9);
    // This move is reported without WFLG_REPORTMOUSE because the left button is held.
    inject(w, DisplayEventKind::MouseMove, IECODE_NOBUTTON, IEQUALIFIER_LEFTBUTTON, 8, 10);
    inject(w, DisplayEventKind::ButtonUp, SELECTUP, 0, 8, 11);
    inject(w, DisplayEventKind::MouseMove, IECODE_NOBUTTON, 0, 30, 31);  // no REPORTMOUSE, no button: silent
    inject(w, DisplayEventKind::ButtonDown, MENUDOWN, IEQUALIFIER_RBUTTON, 30, 31);
    // Wheel steps are delivered in the raw key class, not as mouse buttons.
    inject(w, DisplayEventKind::Wheel, NM_WHEEL_DOWN, IEQUALIFIER_CONTROL, 30, 31);
    // The event itself carries no position; the message reports the last known one, 30,31. In the
    // same way the keys at the start report 0,0, as the pointer has not moved yet.
    inject(w, DisplayEventKind::Close);
    Intuition_HandleInput();

    std::vector<Got> expected = {
        {IDCMP_RAWKEY, 0x4C, IEQUALIFIER_LSHIFT, 0, 0},
        {IDCMP_RAWKEY, 0xCC, IEQUALIFIER_LSHIFT, 0, 0},
        {IDCMP_RAWKEY, 0x4F, IEQUALIFIER_RALT, 0, 0},
        {IDCMP_RAWKEY, RAWKEY_F1 + 4, 0, 0, 0},
        {IDCMP_VANILLAKEY, 'a', 0, 0, 0},
        {IDCMP_VANILLAKEY, 0xE4, 0, 0, 0},
        {IDCMP_RAWKEY, RAWKEY_RETURN, IEQUALIFIER_CONTROL, 0, 0},
        {IDCMP_VANILLAKEY, 13, IEQUALIFIER_CONTROL, 0, 0},
        {IDCMP_MOUSEBUTTONS, 0x68, IEQUALIFIER_LEFTBUTTON, 7, 9},
        {IDCMP_MOUSEMOVE, IECODE_NOBUTTON, IEQUALIFIER_LEFTBUTTON, 8, 10},
        {IDCMP_MOUSEBUTTONS, 0xE8, 0, 8, 11},
        {IDCMP_MOUSEBUTTONS, MENUDOWN, IEQUALIFIER_RBUTTON, 30, 31},
        {IDCMP_RAWKEY, 0x7B, IEQUALIFIER_CONTROL, 30, 31},
        {IDCMP_CLOSEWINDOW, 0, 0, 30, 31},
    };
    EXPECT_EQ(drain(w->UserPort, w), expected);
    EXPECT_EQ(w->MouseX, 30);
    EXPECT_EQ(w->MouseY, 31);

    // Raw keys tell the character of the key for shortcuts: the layout's
    // when the window system says it, else that of a US layout.
    DisplayEvent e;
    e.kind = DisplayEventKind::KeyDown;
    e.window = Intuition_DisplayWindow(w);
    e.code = RAWKEY_A + ('y' - 'a');  // a German layout has z on this key
    // This character from the window system wins over the 'y' that a US layout has on the key. The
    // keys injected after it carry none and fall back to the US layout, giving 'q' and '/'.
    e.character = 'z';
    e.qualifier = IEQUALIFIER_CONTROL;
    Display_InjectEvent(e);
    inject(w, DisplayEventKind::KeyDown, RAWKEY_A + ('q' - 'a'), IEQUALIFIER_CONTROL);
    inject(w, DisplayEventKind::KeyDown, RAWKEY_SLASH);
    inject(w, DisplayEventKind::KeyDown, RAWKEY_F1);
    Intuition_HandleInput();
    std::vector<UWORD> chars;
    while (auto msg = reinterpret_cast<IntuiMessage *>(GetMsg(w->UserPort))) {
        // The window also asked for other classes, so anything that is not a raw key is replied
        // but left out. F1 stands for no character and reports 0.
        if (msg->Class == IDCMP_RAWKEY)
            chars.push_back(msg->KeyChar);
        ReplyMsg(&msg->ExecMessage);
    }
    EXPECT_EQ(chars, (std::vector<UWORD>{'z', 'q', '/', 0}));
    CloseWindow(w);
}

TEST_F(Windows, OnlyTheClassesAskedForAreSent)
{
    Window *w = open(IDCMP_CLOSEWINDOW | IDCMP_MOUSEMOVE, WFLG_REPORTMOUSE);
    ASSERT_NE(w, nullptr);
    // Neither this key nor the button press below was asked for, so both vanish without a message.
    inject(w, DisplayEventKind::KeyDown, RAWKEY_A);
    inject(w, DisplayEventKind::MouseMove, IECODE_NOBUTTON, 0, 3, 4);  // REPORTMOUSE: sent
    inject(w, DisplayEventKind::ButtonDown, SELECTDOWN, 0, 3, 4);
    inject(w, DisplayEventKind::Close);
    Intuition_HandleInput();
    EXPECT_EQ(drain(w->UserPort),
              (std::vector<Got>{{IDCMP_MOUSEMOVE, IECODE_NOBUTTON, 0, 3, 4}, {IDCMP_CLOSEWINDOW, 0, 0, 3, 4}}));

    // The new mask replaces the old one: now the key gets through and the close request does not.
    // The key's position is still 3,4 from the earlier move.
    ASSERT_TRUE(ModifyIDCMP(w, IDCMP_RAWKEY));
    inject(w, DisplayEventKind::KeyDown, RAWKEY_A);
    inject(w, DisplayEventKind::Close);
    Intuition_HandleInput();
    EXPECT_EQ(drain(w->UserPort), (std::vector<Got>{{IDCMP_RAWKEY, RAWKEY_A, 0, 3, 4}}));
    // With no classes left the window gives up its port, so UserPort must not be used after this.
    ASSERT_TRUE(ModifyIDCMP(w, 0));
    EXPECT_EQ(w->UserPort, nullptr);
    CloseWindow(w);
}

TEST_F(Windows, InputWakesTheMainTaskAndTheMessageSignalsThePort)
{
    Window *w = open(IDCMP_RAWKEY);
    ASSERT_NE(w, nullptr);
    ULONG input = Intuition_InputSignals();
    ASSERT_NE(input, 0u);
    // mp_SigBit is a bit number, while the signal calls work on masks.
    ULONG portSignal = 1u << w->UserPort->mp_SigBit;
    // Clears both signals first, so that one left over from opening the window cannot satisfy the
    // checks below.
    SetSignal(0, input | portSignal);
    inject(w, DisplayEventKind::KeyDown, RAWKEY_SPACE);
    // Bounded: a lost wake-up fails after 5 s instead of hanging.
    ULONG got = input;
    // On entry got holds the signals to wait for, afterwards those that arrived. The input signal
    // only announces a waiting event; the port is signalled later, when Intuition_HandleInput has
    // turned that event into a message.
    Exec_WaitSignalsAndFds(&got, nullptr, 0, 5000);
    EXPECT_EQ(got, input);
    EXPECT_EQ(Intuition_HandleInput(), 1u);
    EXPECT_EQ(CheckSignal(portSignal), portSignal);
    EXPECT_EQ(drain(w->UserPort).size(), 1u);
    CloseWindow(w);
}

TEST_F(Windows, ActivationMovesBetweenWindows)
{
    Window *a = open(kAllInput);
    Window *b = open(kAllInput);
    ASSERT_TRUE(a && b);
    ActivateWindow(a);
    Intuition_HandleInput();
    EXPECT_EQ(Intuition_ActiveWindow(), a);
    EXPECT_TRUE(a->Flags & WFLG_WINDOWACTIVE);
    ActivateWindow(b);
    Intuition_HandleInput();
    EXPECT_EQ(Intuition_ActiveWindow(), b);
    EXPECT_FALSE(a->Flags & WFLG_WINDOWACTIVE);
    std::vector<Got> gotA = drain(a->UserPort);
    std::vector<Got> gotB = drain(b->UserPort);
    // a was activated and then lost its place to b, so it has two messages; b has only its own
    // activation.
    ASSERT_EQ(gotA.size(), 2u);
    EXPECT_EQ(gotA[0].cls, IDCMP_ACTIVEWINDOW);
    EXPECT_EQ(gotA[1].cls, IDCMP_INACTIVEWINDOW);
    ASSERT_EQ(gotB.size(), 1u);
    EXPECT_EQ(gotB[0].cls, IDCMP_ACTIVEWINDOW);
    // Closing the active window leaves none active.
    CloseWindow(b);
    EXPECT_EQ(Intuition_ActiveWindow(), nullptr);
    CloseWindow(a);
}

TEST_F(Windows, TicksWaitForTheLastReply)
{
    Window *w = OpenWindowTags(WA_Width, 50, WA_Height, 50, WA_IDCMP, IDCMP_INTUITICKS, WA_Activate, TRUE, TAG_DONE);
    ASSERT_NE(w, nullptr);
    // Ticks go to the active window, so the activation asked for on opening has to be processed
    // before the first tick.
    Intuition_HandleInput();  // the activation
    // Two ticks in a row without a reply in between must leave a single message at the port. This
    // keeps a slow program from being flooded.
    Intuition_Tick();
    Intuition_Tick();
    auto first = reinterpret_cast<IntuiMessage *>(GetMsg(w->UserPort));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Class, IDCMP_INTUITICKS);
    EXPECT_EQ(GetMsg(w->UserPort), nullptr);  // the second tick waited
    ReplyMsg(&first->ExecMessage);
    // The reply alone is not enough: it has to be collected here before the next tick is sent.
    Intuition_HandleInput();  // collects the reply
    Intuition_Tick();
    EXPECT_EQ(drain(w->UserPort).size(), 1u);
    CloseWindow(w);
}

TEST_F(Windows, TheTickTimerWakesTheMainTask)
{
    Window *w = OpenWindowTags(WA_Width, 50, WA_Height, 50, WA_IDCMP, IDCMP_INTUITICKS, WA_Activate, TRUE, TAG_DONE);
    ASSERT_NE(w, nullptr);
    Intuition_HandleInput();  // the activation starts the timer
    std::vector<Got> got;
    // Bounded: at most 50 waits of at most 1 s each.
    for (int i = 0; i < 50 && got.empty(); ++i) {
        // Fetched afresh in each pass because the wait overwrites the variable with what it
        // received. The loop ends at the first tick.
        ULONG signals = Intuition_InputSignals();
        Exec_WaitSignalsAndFds(&signals, nullptr, 0, 1000);
        Intuition_HandleInput();
        got = drain(w->UserPort);
    }
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].cls, IDCMP_INTUITICKS);
    CloseWindow(w);
}

TEST_F(Windows, SizeChangesReachRastPortAndMessages)
{
    Window *w = open(IDCMP_NEWSIZE | IDCMP_CHANGEWINDOW | IDCMP_REFRESHWINDOW);
    ASSERT_NE(w, nullptr);
    ChangeWindowBox(w, 50, 60, 320, 240);
    EXPECT_EQ(w->LeftEdge, 50);
    EXPECT_EQ(w->TopEdge, 60);
    EXPECT_EQ(w->Width, 320);
    EXPECT_EQ(w->Height, 240);
    // A change made by the program sends CHANGEWINDOW before NEWSIZE and no refresh request. The
    // user's resize further down sends NEWSIZE first and adds REFRESHWINDOW.
    EXPECT_EQ(drain(w->UserPort),
              (std::vector<Got>{{IDCMP_CHANGEWINDOW, 0, 0, 0, 0}, {IDCMP_NEWSIZE, 0, 0, 0, 0}}));
    // The RastPort reaches the new bottom-right corner.
    SetRPAttrs(w->RPort, RPTAG_APenColor, 0x00FF8000, TAG_DONE);
    // Rectangle edges are inclusive, so 319,239 is the last pixel of a window of 320 by 240.
    RectFill(w->RPort, 310, 230, 319, 239);
    DisplaySurface s = Display_GetSurface(Intuition_DisplayWindow(w));
    // The index is row times stride plus column, with the stride counted in pixels. The mask drops
    // the top byte and leaves the colour.
    EXPECT_EQ(s.pixels[239 * s.stride + 319] & 0xFFFFFF, 0xFF8000u);

    // A resize by the user (window system).
    DisplayEvent e;
    e.kind = DisplayEventKind::Resize;
    e.window = Intuition_DisplayWindow(w);
    e.width = 100;
    e.height = 80;
    Display_InjectEvent(e);
    Intuition_HandleInput();
    EXPECT_EQ(w->Width, 100);
    EXPECT_EQ(w->Height, 80);
    EXPECT_EQ(drain(w->UserPort), (std::vector<Got>{{IDCMP_NEWSIZE, 0, 0, 0, 0},
                                                     {IDCMP_CHANGEWINDOW, 0, 0, 0, 0},
                                                     {IDCMP_REFRESHWINDOW, 0, 0, 0, 0}}));
    RectFill(w->RPort, 0, 0, 500, 500);  // clipped to the new surface
    // The surface is fetched again because s still describes the one from before the resize.
    s = Display_GetSurface(Intuition_DisplayWindow(w));
    EXPECT_EQ(s.width, 100);
    EXPECT_EQ(s.pixels[79 * s.stride + 99] & 0xFFFFFF, 0xFF8000u);
    CloseWindow(w);
}

TEST_F(Windows, SizeLimitsChangeWhenConsistent)
{
    Window *w = open(0);
    ASSERT_NE(w, nullptr);
    // The rows build on each other, as they run in order on one window: each starts from the
    // limits the row before left behind. A refused row changes nothing, not even the limits that
    // would have been valid on their own. For instance, a minimum width of 500 fails against the
    // maximum of 400, and 30 stays.
    struct Case {
        LONG minW, minH, maxW, maxH;
        BOOL ok;
        LONG gotMinW, gotMinH, gotMaxW, gotMaxH;
    };
    const Case cases[] = {
        {20, 10, 400, 300, TRUE, 20, 10, 400, 300},
        {0, 0, 0, 0, TRUE, 20, 10, 400, 300},        // 0 keeps each limit
        {30, 0, 0, 200, TRUE, 30, 10, 400, 200},
        {500, 0, 0, 0, FALSE, 30, 10, 400, 200},     // minimum above the maximum
        {0, 0, 40000, 0, FALSE, 30, 10, 400, 200},   // out of range
        {-1, 0, 0, 0, FALSE, 30, 10, 400, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.minW);
        EXPECT_EQ(WindowLimits(w, c.minW, c.minH, c.maxW, c.maxH), c.ok);
        EXPECT_EQ(w->MinWidth, c.gotMinW);
        EXPECT_EQ(w->MinHeight, c.gotMinH);
        EXPECT_EQ(w->MaxWidth, c.gotMaxW);
        EXPECT_EQ(w->MaxHeight, c.gotMaxH);
    }
    EXPECT_FALSE(WindowLimits(nullptr, 1, 1, 1, 1));
    CloseWindow(w);
}

TEST_F(Windows, DrawingIsShownWhenFlushed)
{
    Window *w = open(0, 0, 64, 32);
    ASSERT_NE(w, nullptr);
    DisplayWindow *dw = Intuition_DisplayWindow(w);
    // Opening the window may already have shown something, so only the increase from here on is
    // checked.
    ULONG presents = Display_PresentCount(dw);
    SetRPAttrs(w->RPort, RPTAG_APenColor, 0x000000FF, TAG_DONE);
    RectFill(w->RPort, 4, 4, 11, 11);
    RectFill(w->RPort, 40, 4, 47, 11);
    // Only the first of the two rectangles is reported as changed. The second one is in the
    // window's surface but must not reach the display with this flush.
    Rectangle changed{4, 4, 11, 11};
    Intuition_WindowChanged(w, &changed);
    Intuition_Flush();
    Intuition_Flush();  // nothing left to show
    EXPECT_EQ(Display_PresentCount(dw), presents + 1);
    uint32_t rgb = 0;
    ASSERT_TRUE(Display_ReadBack(dw, 8, 8, &rgb));
    EXPECT_EQ(rgb, 0x0000FFu);
    ASSERT_TRUE(Display_ReadBack(dw, 44, 8, &rgb));
    EXPECT_EQ(rgb, Graphics_PenColor(0));  // drawn, not yet shown

    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/trevane-intuition-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/window.png";
    ASSERT_TRUE(Display_SavePNG(dw, path.c_str()));
    std::vector<uint32_t> pixels;
    LONG pw, ph;
    ASSERT_TRUE(Display_ReadPNG(path.c_str(), &pixels, &pw, &ph));
    // The PNG is written from what was drawn, not from what was shown: the second rectangle, still
    // missing in the read-back above, is in the file.
    EXPECT_EQ(pixels[8 * pw + 44] & 0xFFFFFF, 0x0000FFu);
    // The file goes first because rmdir removes only empty directories.
    unlink(path.c_str());
    rmdir(dir);
    CloseWindow(w);
}

TEST_F(Windows, ClosingFreesQueuedMessagesAndSparesASharedPort)
{
    // The test owns this port. Windows given one through WA_UserPort leave it open when they
    // close, so it is deleted at the end, after both are gone.
    MsgPort *shared = CreateMsgPort();
    ASSERT_NE(shared, nullptr);
    Window *a = OpenWindowTags(WA_Width, 40, WA_Height, 40, WA_UserPort, shared, WA_IDCMP, IDCMP_RAWKEY, TAG_DONE);
    Window *b = OpenWindowTags(WA_Width, 40, WA_Height, 40, WA_UserPort, shared, WA_IDCMP, IDCMP_RAWKEY, TAG_DONE);
    ASSERT_TRUE(a && b);
    // The port receives a's first key, then b's, then a's second. Taking one message holds a's
    // first; closing a must drop its second from the queue and leave b's in place.
    inject(a, DisplayEventKind::KeyDown, RAWKEY_A);
    inject(b, DisplayEventKind::KeyDown, RAWKEY_A + 1);
    inject(a, DisplayEventKind::KeyDown, RAWKEY_A + 2);
    Intuition_HandleInput();
    // One message of a's is held (not replied) when a closes.
    auto held = reinterpret_cast<IntuiMessage *>(GetMsg(shared));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->IDCMPWindow, a);
    CloseWindow(a);
    // Replying to a message of a window that is already closed must still work, so closing may not
    // free messages a program is holding.
    ReplyMsg(&held->ExecMessage);  // freed at the next input turn
    EXPECT_EQ(drain(shared, b), (std::vector<Got>{{IDCMP_RAWKEY, RAWKEY_A + 1, 0, 0, 0}}));
    Intuition_HandleInput();
    CloseWindow(b);
    DeleteMsgPort(shared);
}

TEST_F(Windows, TitlesAndPointer)
{
    Window *w = open(0);
    ASSERT_NE(w, nullptr);
    char title[] = "K\xf6ln";  // ISO-8859-1
    SetWindowTitles(w, title, "Screen");
    // Overwriting the caller's buffer must not show in the window, which keeps its own copy of the
    // title.
    title[0] = 'X';
    EXPECT_STREQ(w->Title, "K\xf6ln");
    // The window holds ISO-8859-1 and the display gets UTF-8: f6 becomes c3 b6.
    EXPECT_STREQ(Display_GetTitle(Intuition_DisplayWindow(w)), "K\xc3\xb6ln");
    // The special value keeps a title as it is, while nullptr removes it. The two calls here try
    // each on one title while the other title gets the opposite.
    SetWindowTitles(w, WindowTitleUnchanged(), nullptr);
    EXPECT_STREQ(w->Title, "K\xf6ln");
    EXPECT_EQ(w->ScreenTitle, nullptr);
    SetWindowTitles(w, nullptr, WindowTitleUnchanged());
    EXPECT_EQ(w->Title, nullptr);
    EXPECT_STREQ(Display_GetTitle(Intuition_DisplayWindow(w)), "");
    Intuition_SetWindowCursor(w, DisplayCursor::Hand);
    EXPECT_EQ(Display_GetCursor(Intuition_DisplayWindow(w)), DisplayCursor::Hand);
    CloseWindow(w);
}

TEST_F(Windows, ThePublicScreen)
{
    Screen *s = LockPubScreen(nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(LockPubScreen(PUBSCREEN_WORKBENCH), s);
    // A failed lock does not count as a visitor. The two successful ones, by null and by name,
    // make the count of 2 checked below.
    EXPECT_EQ(LockPubScreen("Other"), nullptr);
    LONG dw, dh;
    Display_GetScreenSize(&dw, &dh, nullptr);
    EXPECT_EQ(s->Width, dw);
    EXPECT_EQ(s->Height, dh);
    EXPECT_EQ(s->Depth, 24u);
    EXPECT_NE(s->ViewPort.ColorMap, nullptr);
    ASSERT_NE(s->RastPort.Font, nullptr);
    EXPECT_GT(s->RastPort.Font->tf_YSize, 0);
    EXPECT_EQ(GetBitMapAttr(s->BitMap, BMA_DEPTH), 24u);

    List *list = LockPubScreenList();
    ASSERT_NE(list, nullptr);
    Node *n = ListFirst(list);
    ASSERT_NE(n, nullptr);
    EXPECT_STREQ(n->ln_Name, "Workbench");
    auto node = reinterpret_cast<PubScreenNode *>(n);
    EXPECT_EQ(node->psn_Screen, s);
    EXPECT_EQ(node->psn_VisitorCount, 2);
    EXPECT_EQ(ListNext(n), nullptr);
    UnlockPubScreenList();
    // A lock can be given back by screen or by name; one of each brings the count down to 0.
    UnlockPubScreen(nullptr, s);
    UnlockPubScreen(PUBSCREEN_WORKBENCH, nullptr);
    EXPECT_EQ(node->psn_VisitorCount, 0);
    ScreenToFront(s);
    ScreenToBack(s);

    // The two windows overlap from 50 to 99 in both directions. The point 75,75 lies in both and
    // shows which is in front, 25,25 lies in the first alone, and the window opened later starts
    // in front.
    Window *back = OpenWindowTags(WA_Left, 0, WA_Top, 0, WA_Width, 100, WA_Height, 100, TAG_DONE);
    Window *front = OpenWindowTags(WA_Left, 50, WA_Top, 50, WA_Width, 100, WA_Height, 100, TAG_DONE);
    ASSERT_TRUE(back && front);
    EXPECT_EQ(Intuition_WindowAt(s, 75, 75), front);
    EXPECT_EQ(Intuition_WindowAt(s, 25, 25), back);
    EXPECT_EQ(Intuition_WindowAt(s, 500, 500), nullptr);
    WindowToBack(front);
    EXPECT_EQ(Intuition_WindowAt(s, 75, 75), back);
    ULONG beeps = Display_BeepCount();
    DisplayBeep(nullptr);
    EXPECT_EQ(Display_BeepCount(), beeps + 1);
    CloseWindow(front);
    CloseWindow(back);
}

}  // namespace

namespace {

// Uses no fixture, since it needs intuition and the display closed at the start.
TEST(IntuitionOpen, OnlyTheMainTaskOpens)
{
    ASSERT_FALSE(Intuition_IsOpen());
    // Starts as TRUE, so the FALSE checked below must have come from the thread.
    BOOL fromThread = TRUE;
    std::thread other([&] { fromThread = Intuition_Open(DisplayBackendKind::Headless); });
    // The thread writes to a local variable by reference, so it has to finish before that is read.
    other.join();
    EXPECT_FALSE(fromThread);
    EXPECT_FALSE(Intuition_IsOpen());
    // The refused call must not leave a display open behind it.
    EXPECT_FALSE(Display_IsOpen());
    ASSERT_TRUE(Intuition_Open(DisplayBackendKind::Headless));
    EXPECT_TRUE(Display_IsOpen());  // opened for intuition ...
    Intuition_Close();
    EXPECT_FALSE(Display_IsOpen());  // ... and closed with it
}

}  // namespace
