// The headless display: surfaces, presenting, PNG snapshots, the event queue
// and its wait descriptor.

#include "platform/display/Display.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/display/DisplayPng.h"
#include "platform/display/RawKey.h"
#include "platform/iff/Clipboard.h"
#include "platform/iff/IFFParse.h"

namespace {

// Drives the headless display through its public calls and checks what a user would have seen,
// without a screen. Drawing goes straight into a window's surface, Display_Present makes a
// rectangle of it visible, and Display_ReadBack looks at that shown copy, not at the surface.
// Events put in by Display_InjectEvent come out of Display_NextEvent in the same order, while the
// wait descriptor is readable as long as some are queued. The remaining tests cover PNG files, the
// clipboard in both directions and the choice of backend from the environment.
bool readable(int fd)
{
    // A time-out of 0 asks for the present state without waiting.
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

// Gives each test its own opened display and closes it afterwards. Read-back is switched on every
// time, because one of the tests turns it off.
struct Headless : ::testing::Test {
    void SetUp() override
    {
        Display_SetReadBack(TRUE);
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
    }
    void TearDown() override { Display_Close(); }
    // May return null, so each test checks the result before use. The odd position 5, 6 lets the
    // box test tell left from top.
    DisplayWindow *open_window(LONG w = 40, LONG h = 30)
    {
        DisplayWindowSpec spec;
        spec.left = 5;
        spec.top = 6;
        spec.width = w;
        spec.height = h;
        spec.title = "Test";
        return Display_CreateWindow(spec);
    }
};

// The right and bottom edges are excluded, and rows are stride pixels apart, which need not equal
// the width. Nothing is clipped, so the rectangle has to lie inside the surface.
void fill(DisplaySurface s, LONG x0, LONG y0, LONG x1, LONG y1, uint32_t argb)
{
    for (LONG y = y0; y < y1; ++y)
        for (LONG x = x0; x < x1; ++x)
            s.pixels[y * s.stride + x] = argb;
}

TEST_F(Headless, WindowRecordsAndRefusedSizes)
{
    EXPECT_EQ(Display_Backend(), DisplayBackendKind::Headless);
    DisplayWindow *w = open_window();
    ASSERT_NE(w, nullptr);
    LONG l, t, wd, ht;
    Display_GetWindowBox(w, &l, &t, &wd, &ht);
    EXPECT_EQ((std::vector<LONG>{l, t, wd, ht}), (std::vector<LONG>{5, 6, 40, 30}));
    EXPECT_STREQ(Display_GetTitle(w), "Test");
    // The title is UTF-8, and the two-byte letter must come back unchanged.
    Display_SetTitle(w, "Zw\xc3\xb6lf");
    EXPECT_STREQ(Display_GetTitle(w), "Zw\xc3\xb6lf");
    Display_MoveWindow(w, 100, 200);
    // Null is allowed for the values a caller does not want.
    Display_GetWindowBox(w, &l, &t, nullptr, nullptr);
    EXPECT_EQ(l, 100);
    EXPECT_EQ(t, 200);
    Display_ShowWindow(w, false);
    EXPECT_FALSE(Display_IsVisible(w));

    // Creating and resizing must refuse the same sizes: a zero or negative side, and a width of
    // 32768.
    for (auto [width, height] : {std::pair<LONG, LONG>{0, 10}, {10, 0}, {-1, 5}, {32768, 1}}) {
        DisplayWindowSpec spec;
        spec.width = width;
        spec.height = height;
        EXPECT_EQ(Display_CreateWindow(spec), nullptr) << width << "x" << height;
        EXPECT_FALSE(Display_ResizeWindow(w, width, height));
    }
    LONG sw, sh, depth;
    Display_GetScreenSize(&sw, &sh, &depth);
    EXPECT_GT(sw, 0);
    EXPECT_GT(sh, 0);
    EXPECT_EQ(depth, 24);
    Display_DestroyWindow(w);
}

TEST_F(Headless, PresentShowsOnlyTheGivenRectangle)
{
    DisplayWindow *w = open_window();
    ASSERT_NE(w, nullptr);
    DisplaySurface s = Display_GetSurface(w);
    ASSERT_NE(s.pixels, nullptr);
    EXPECT_EQ(s.width, 40);
    EXPECT_EQ(s.height, 30);
    fill(s, 0, 0, 40, 30, 0xFF112233);
    Display_Present(w, 10, 10, 5, 5);
    Display_Present(w, 100, 100, 5, 5);  // outside: nothing
    // The second rectangle lies fully outside the 40 by 30 window, so it is not counted as a
    // present.
    EXPECT_EQ(Display_PresentCount(w), 1u);
    uint32_t rgb = 0;
    ASSERT_TRUE(Display_ReadBack(w, 12, 12, &rgb));
    // The alpha byte is dropped: 0xFF112233 is read back as 0x112233.
    EXPECT_EQ(rgb, 0x112233u);
    // The presented columns are 10 to 14, so column 9 is just outside.
    ASSERT_TRUE(Display_ReadBack(w, 9, 12, &rgb));
    EXPECT_EQ(rgb, 0u);  // never presented
    // Valid columns are 0 to 39; a position off the window fails.
    EXPECT_FALSE(Display_ReadBack(w, 40, 0, &rgb));
}

// Without read-back a window keeps no copy of what it showed; turned on, an
// open window starts from its surface and then follows its presents.
TEST_F(Headless, ReadBackKeepsTheShownCopyOnlyWhileOn)
{
    Display_SetReadBack(FALSE);
    DisplayWindow *w = open_window();
    ASSERT_NE(w, nullptr);
    DisplaySurface s = Display_GetSurface(w);
    fill(s, 0, 0, 40, 30, 0xFF112233);
    Display_Present(w, 0, 0, 40, 30);
    uint32_t rgb = 0;
    // With no copy kept the call fails, although the window has been presented.
    EXPECT_FALSE(Display_ReadBack(w, 12, 12, &rgb));
    Display_SetReadBack(TRUE);
    // Nothing was presented since the switch, so the copy must have been filled from the surface.
    ASSERT_TRUE(Display_ReadBack(w, 12, 12, &rgb));
    EXPECT_EQ(rgb, 0x112233u);
    fill(s, 0, 0, 40, 30, 0xFF445566);
    ASSERT_TRUE(Display_ReadBack(w, 12, 12, &rgb));
    EXPECT_EQ(rgb, 0x112233u);  // drawn, not presented
    // The rectangle covers columns and rows 10 to 14, so the pixel at 12, 12 takes on the new
    // colour now.
    Display_Present(w, 10, 10, 5, 5);
    ASSERT_TRUE(Display_ReadBack(w, 12, 12, &rgb));
    EXPECT_EQ(rgb, 0x445566u);
    ASSERT_TRUE(Display_ResizeWindow(w, 50, 40));
    ASSERT_TRUE(Display_ReadBack(w, 12, 12, &rgb));
    EXPECT_EQ(rgb, 0u);  // a new surface was never presented
    Display_DestroyWindow(w);
}

TEST_F(Headless, ResizeKeepsTheOverlap)
{
    DisplayWindow *w = open_window(20, 20);
    ASSERT_NE(w, nullptr);
    fill(Display_GetSurface(w), 0, 0, 20, 20, 0xFFABCDEF);
    // Going from 20 by 20 to 30 by 10 keeps 20 columns and 10 rows. Column 19 of row 9 is the last
    // kept pixel, and column 20 is new and opaque black.
    ASSERT_TRUE(Display_ResizeWindow(w, 30, 10));
    // The surface is fetched again because a resize may replace the pixels and the stride.
    DisplaySurface s = Display_GetSurface(w);
    EXPECT_EQ(s.width, 30);
    EXPECT_EQ(s.height, 10);
    EXPECT_EQ(s.pixels[9 * s.stride + 19], 0xFFABCDEFu);
    EXPECT_EQ(s.pixels[9 * s.stride + 20], 0xFF000000u);
}

TEST_F(Headless, SnapshotIsAReadablePng)
{
    DisplayWindow *w = open_window(16, 8);
    ASSERT_NE(w, nullptr);
    DisplaySurface s = Display_GetSurface(w);
    fill(s, 0, 0, 16, 8, 0xFFFFFFFF);
    // Red and blue areas of different shape show swapped colour channels as well as swapped axes.
    fill(s, 2, 1, 6, 4, 0xFFFF0000);
    fill(s, 8, 4, 16, 8, 0xFF0000FF);
    // mkdtemp writes the final name over the X characters, so this must be an array that can be
    // changed.
    char dir[] = "/tmp/trevane-display-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/snap.png";
    ASSERT_TRUE(Display_SavePNG(w, path.c_str()));
    std::vector<uint32_t> back;
    LONG bw = 0, bh = 0;
    ASSERT_TRUE(Display_ReadPNG(path.c_str(), &back, &bw, &bh));
    ASSERT_EQ(bw, 16);
    ASSERT_EQ(bh, 8);
    // The decoded picture has no padding, so its rows are 16 apart, while those of the surface are
    // stride apart.
    for (LONG y = 0; y < 8; ++y)
        for (LONG x = 0; x < 16; ++x)
            ASSERT_EQ(back[y * 16 + x], s.pixels[y * s.stride + x]) << x << "," << y;

    // A broken file fails cleanly.
    std::string bad = std::string(dir) + "/bad.png";
    FILE *f = fopen(bad.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The length is given because the data contains zero bytes. The 16 bytes are the 8-byte
    // signature, a chunk length of 13 and the chunk name, and then the file ends.
    fwrite("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 1, 16, f);
    fclose(f);
    EXPECT_FALSE(Display_ReadPNG(bad.c_str(), &back, &bw, &bh));
    EXPECT_FALSE(Display_ReadPNG((std::string(dir) + "/missing.png").c_str(), &back, &bw, &bh));
    // Saving does not create missing directories; it reports failure.
    EXPECT_FALSE(Display_SavePNG(w, (std::string(dir) + "/no/such/dir.png").c_str()));
    // rmdir works on an empty directory, so both files go first.
    unlink(path.c_str());
    unlink(bad.c_str());
    rmdir(dir);
}

TEST_F(Headless, InjectedEventsComeOutInOrderAndWakeTheWaitFd)
{
    DisplayWindow *w = open_window();
    ASSERT_NE(w, nullptr);
    int fd = Display_WaitFd();
    ASSERT_GE(fd, 0);
    DisplayEvent probe;
    // An empty queue and a quiet descriptor have to agree, both here and after the last event.
    EXPECT_FALSE(Display_NextEvent(&probe));
    EXPECT_FALSE(readable(fd));

    std::vector<DisplayEvent> sent(5);
    sent[0].kind = DisplayEventKind::KeyDown;
    sent[0].code = RAWKEY_UP;
    sent[0].qualifier = IEQUALIFIER_LSHIFT;
    sent[1].kind = DisplayEventKind::Text;
    // Text events carry UTF-8, here one letter of two bytes.
    snprintf(sent[1].text, sizeof sent[1].text, "%s", "\xc3\xa4");
    sent[2].kind = DisplayEventKind::KeyUp;
    // A release has the same key code with the up prefix added.
    sent[2].code = RAWKEY_UP | IECODE_UP_PREFIX;
    sent[3].kind = DisplayEventKind::ButtonDown;
    sent[3].code = SELECTDOWN;
    sent[3].x = 3;
    sent[3].y = 4;
    sent[4].kind = DisplayEventKind::Wheel;
    sent[4].code = NM_WHEEL_DOWN;
    for (DisplayEvent &e : sent) {
        e.window = w;
        Display_InjectEvent(e);
    }
    EXPECT_TRUE(readable(fd));
    for (const DisplayEvent &e : sent) {
        DisplayEvent got;
        ASSERT_TRUE(Display_NextEvent(&got));
        EXPECT_EQ(got.kind, e.kind);
        EXPECT_EQ(got.window, w);
        EXPECT_EQ(got.code, e.code);
        EXPECT_EQ(got.qualifier, e.qualifier);
        EXPECT_EQ(got.x, e.x);
        EXPECT_EQ(got.y, e.y);
        EXPECT_STREQ(got.text, e.text);
        // The test sets no time, so the display has to stamp the event itself.
        EXPECT_NE(got.micros, 0u);
    }
    EXPECT_FALSE(Display_NextEvent(&probe));
    // If the descriptor stayed readable after the last event, a loop that polls it would spin.
    EXPECT_FALSE(readable(fd));
}

TEST_F(Headless, ResizeEventsBringTheNewSurfaceAndClosedWindowsLoseTheirEvents)
{
    DisplayWindow *a = open_window(10, 10);
    DisplayWindow *b = open_window(10, 10);
    ASSERT_TRUE(a && b);
    DisplayEvent e;
    e.kind = DisplayEventKind::Resize;
    e.window = a;
    e.width = 25;
    e.height = 15;
    // The same variable is changed and sent again below, so the queue must have taken its own
    // copy.
    Display_InjectEvent(e);
    e.window = b;
    e.kind = DisplayEventKind::Close;
    Display_InjectEvent(e);
    // The window goes while its close event is still queued; delivering that event later would
    // hand out a dead window pointer.
    Display_DestroyWindow(b);
    DisplayEvent got;
    ASSERT_TRUE(Display_NextEvent(&got));
    EXPECT_EQ(got.kind, DisplayEventKind::Resize);
    // By the time the resize event is read, the surface already has the size it announces.
    DisplaySurface s = Display_GetSurface(a);
    EXPECT_EQ(s.width, 25);
    EXPECT_EQ(s.height, 15);
    EXPECT_FALSE(Display_NextEvent(&got));  // b's close went with b
}

TEST_F(Headless, ClipboardCursorAndBeep)
{
    // The old content shows that a failed read empties the string and does not leave it alone.
    std::string text = "left";
    EXPECT_FALSE(Display_GetClipboardText(&text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(Display_SetClipboardText("gr\xc3\xbc\xc3\x9f"));
    EXPECT_TRUE(Display_GetClipboardText(&text));
    EXPECT_EQ(text, "gr\xc3\xbc\xc3\x9f");

    DisplayWindow *w = open_window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Display_GetCursor(w), DisplayCursor::Normal);
    Display_SetCursor(w, DisplayCursor::Busy);
    EXPECT_EQ(Display_GetCursor(w), DisplayCursor::Busy);

    // Compared with the count before, so earlier beeps do not matter.
    ULONG before = Display_BeepCount();
    Display_Beep();
    EXPECT_EQ(Display_BeepCount(), before + 1);
}

// Text written to clipboard unit 0 as FTXT (ISO-8859-1) is the window
// system's clipboard text (UTF-8), and the other way round.
TEST_F(Headless, TheIffClipboardReachesTheWindowSystem)
{
    // In ISO-8859-1 each of the two special letters is one byte, so the text has 4 bytes.
    const char latin1[] = "Gr\xfc\xdf";
    {
        IFFHandle *iff = AllocIFF();
        ASSERT_NE(iff, nullptr);
        ClipboardHandle *clip = OpenClipboard(0);
        ASSERT_NE(clip, nullptr);
        // The clipboard handle has to be in iff_Stream before OpenIFF, since the stream calls set
        // up by InitIFFasClip work on it.
        iff->iff_Stream = reinterpret_cast<IPTR>(clip);
        InitIFFasClip(iff);
        ASSERT_EQ(OpenIFF(iff, IFFF_WRITE), 0);
        // The sizes are not known yet; each is filled in when its chunk is popped, the inner CHRS
        // before the outer FORM.
        EXPECT_EQ(PushChunk(iff, ID_FTXT, ID_FORM, IFFSIZE_UNKNOWN), 0);
        EXPECT_EQ(PushChunk(iff, 0, ID_CHRS, IFFSIZE_UNKNOWN), 0);
        EXPECT_EQ(WriteChunkBytes(iff, latin1, 4), 4);
        EXPECT_EQ(PopChunk(iff), 0);
        EXPECT_EQ(PopChunk(iff), 0);
        // The IFF stream is ended while the clipboard is still open, and the handle is freed last.
        CloseIFF(iff);
        CloseClipboard(clip);
        FreeIFF(iff);
    }
    std::string text;
    EXPECT_TRUE(Display_GetClipboardText(&text));
    // The 4 bytes written have become 6, two for each special letter.
    EXPECT_EQ(text, "Gr\xc3\xbc\xc3\x9f");

    ASSERT_TRUE(Display_SetClipboardText("K\xc3\xb6ln"));
    IFFHandle *iff = AllocIFF();
    ASSERT_NE(iff, nullptr);
    ClipboardHandle *clip = OpenClipboard(0);
    ASSERT_NE(clip, nullptr);
    iff->iff_Stream = reinterpret_cast<IPTR>(clip);
    InitIFFasClip(iff);
    ASSERT_EQ(OpenIFF(iff, IFFF_READ), 0);
    // Makes the scan stop at the start of the CHRS chunk, so that its content can be read next.
    EXPECT_EQ(StopChunk(iff, ID_FTXT, ID_CHRS), 0);
    EXPECT_EQ(ParseIFF(iff, IFFPARSE_SCAN), 0);
    char buffer[16] = {};
    // Five UTF-8 bytes were set and 4 come back, the letter \xf6 being one byte here.
    EXPECT_EQ(ReadChunkBytes(iff, buffer, sizeof buffer - 1), 4);
    EXPECT_STREQ(buffer, "K\xf6ln");
    CloseIFF(iff);
    CloseClipboard(clip);
    FreeIFF(iff);
}

TEST(DisplayChoice, HeadlessWhenAskedOrWithoutDisplay)
{
    const char *old = getenv("TREVANE_DISPLAY");
    // Copied because setenv may make the pointer from getenv invalid. After that, old only tells
    // whether the variable was set.
    std::string saved = old ? old : "";
    setenv("TREVANE_DISPLAY", "headless", 1);
    // Called without a backend, so the choice has to come from the environment.
    ASSERT_TRUE(Display_Open());
    EXPECT_EQ(Display_Backend(), DisplayBackendKind::Headless);
    Display_Close();
    EXPECT_FALSE(Display_IsOpen());
    EXPECT_EQ(Display_WaitFd(), -1);
    // A variable that was not set is removed again, which is not the same as setting it to an
    // empty text.
    if (old)
        setenv("TREVANE_DISPLAY", saved.c_str(), 1);
    else
        unsetenv("TREVANE_DISPLAY");
}

}  // namespace
