// The image element with the real decoder plug-in on the pictures of
// tests/fixtures/images: every format drawn as decoded (transparent ones
// over the page), scaled and percentage sizes, a kept picture sized at
// once, a fully transparent picture hidden, animation to its loop count,
// and every broken picture shown as its placeholder with one error-log
// entry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ImageElement.h"
#include "script/JSObject.h"

namespace {

using namespace image_test;

// The decoder's own view of a picture, through a handle of the test's.
class DecoderView {
public:
    // Opens the picture with a plain root object as receiver, then runs the method queue until the
    // decoder reports it complete. A null handle skips the wait. After ten seconds the loop gives
    // up without a failure of its own, so a test should check what it gets from Frame.
    explicit DecoderView(const std::string &url)
    {
        receiver_ = NewObject(ROOTCLASS_Get(), nullptr, TAG_DONE);
        handle_ = ImgDec_OpenImage(url.c_str(), receiver_, nullptr);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (handle_ && !ImgDec_IsComplete(handle_) && std::chrono::steady_clock::now() < end) {
            MethodQueue_Dispatch();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // The order matters: the handle is released first, then calls still queued for the receiver
    // are dropped, and only then is the receiver disposed. Disposing it earlier could let a queued
    // call reach a dead object.
    ~DecoderView()
    {
        ImgDec_ReleaseImage(handle_);
        MethodQueue_Forget(receiver_);
        DisposeObject(receiver_);
    }
    // Steps n nodes on from the head of the decoder's list, so Frame(0) is the first frame and
    // Frame(2) the third. The result is null without a handle or a list, or when the list ends
    // before n steps are done.
    AnimFrame *Frame(int n) const
    {
        MinList *frames = handle_ ? ImgDec_GetFrames(handle_) : nullptr;
        MinNode *node = frames ? MinListFirst(frames) : nullptr;
        while (node && n-- > 0)
            node = MinListNext(node);
        // The cast holds only as long as the list node sits at the very start of AnimFrame.
        return reinterpret_cast<AnimFrame *>(node);
    }
    void *Handle() const { return handle_; }

private:
    static IClass *ROOTCLASS_Get()
    {
        // The static local makes the class on the first call, and later views share it. It is not
        // freed, so no view may dispose of it.
        static IClass *cl = MakeClass(nullptr, ROOTCLASS, nullptr, 0, 0);
        return cl;
    }
    Object *receiver_ = nullptr;
    void *handle_ = nullptr;
};

// A picture's pixel as it shows over white.
ULONG over_white(uint32_t argb)
{
    // Blends each channel with 255 by alpha; the added 127 rounds to the nearest value. Black at
    // alpha 128 gives (0 + 255 * 127 + 127) / 255 = 127, so 0x80000000 becomes 0x7F7F7F. Alpha 0
    // gives pure white and alpha 255 leaves the colour as it was.
    ULONG a = argb >> 24, out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        ULONG c = (argb >> shift) & 0xFF;
        out |= ((c * a + 255 * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

// Compares channel by channel with a tolerance of 2, which leaves room for different rounding in
// the blend. Comparing whole values would mislead: 0x0000FF and 0x000100 are one apart as numbers,
// but their blue differs by 255. The top byte is ignored.
bool close_to(ULONG a, ULONG b)
{
    for (int shift = 16; shift >= 0; shift -= 8) {
        int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -2 || d > 2)
            return false;
    }
    return true;
}

class EveryFormat : public DecodedPage, public ::testing::WithParamInterface<const char *> {};

TEST_P(EveryFormat, IsDrawnAsDecoded)
{
    const std::string url = fixture_url(GetParam());
    Object *image = Image(MA_Image_Src, url.c_str(), MA_Image_Alt, "picture");
    ASSERT_TRUE(Settle(image));
    ImageInfo info = Info(image);
    ASSERT_TRUE(info.done) << "failed: " << info.failed;
    // The expected pixels come from a second handle on the same URL, so this test checks that
    // drawing keeps what was decoded, not that the decoding itself is right.
    DecoderView decoder(url);
    AnimFrame *first = decoder.Frame(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(info.displayWidth, info.realWidth);
    EXPECT_EQ(info.displayHeight, info.realHeight);
    Show();
    LayoutBox *box = Layout_GetBox(image);
    // Wrong pixels are counted and checked once, so a bad picture gives one failure instead of one
    // for each pixel.
    LONG wrong = 0;
    for (LONG y = 0; y < first->af_Height; ++y)
        for (LONG x = 0; x < first->af_Width; ++x) {
            uint32_t source = Graphics_SurfaceRow(first->af_BitMap, y)[x];
            // A frame with a mask is expected blended over the page's white background; without
            // one the alpha byte is simply dropped.
            ULONG expected = first->af_Mask ? over_white(source) : source & 0xFFFFFF;
            // The frame may cover only part of the picture, so its own offset is added to the
            // position of the box.
            wrong += !close_to(Pixel(box->x + first->af_Left + x, box->y + first->af_Top + y), expected);
        }
    EXPECT_EQ(wrong, 0);
    MethodQueue_Dispatch();
    EXPECT_GE(g_heard.layoutDone, 1);
    EXPECT_EQ(ErrorLog_Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, EveryFormat,
                         ::testing::Values("rgb.png", "rgba.png", "interlaced.png", "palette.png", "grey16.png",
                                           "progressive.jpg", "baseline.jpg", "grey.jpg", "still.gif",
                                           "transparent.gif", "interlaced.gif", "picture.iff", "transparent.iff"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             // GoogleTest does not accept dots or dashes in parameter names, so
                             // "rgb.png" becomes "rgb_png". Names must also stay unique: two files
                             // that differ only in a dot and a dash would collide.
                             std::string name = info.param;
                             for (char &c : name)
                                 if (c == '.' || c == '-')
                                     c = '_';
                             return name;
                         });

class BrokenPicture : public DecodedPage, public ::testing::WithParamInterface<const char *> {};

TEST_P(BrokenPicture, ShowsItsPlaceholderWithTheReasonAndOneErrorLogEntry)
{
    const std::string url = fixture_url(GetParam());
    // WIDTH and HEIGHT are given because a broken picture may have no size of its own; the checks
    // below need a known box of 120 x 40.
    Object *image = Image(MA_Image_Src, url.c_str(), MA_Image_Alt, "Our logo", MA_Element_WidthText, "120",
                          MA_Element_HeightText, "40");
    ASSERT_TRUE(Settle(image));
    ImageInfo info = Info(image);
    EXPECT_TRUE(info.failed);
    EXPECT_FALSE(info.done);
    EXPECT_EQ(info.displayWidth, 120) << "the box stays";
    EXPECT_EQ(info.displayHeight, 40);
    char text[1024];
    ASSERT_TRUE(Image_PlaceholderText(image, text, sizeof text));
    std::string shown = text;
    // The text has the form "[reason] Our logo". The tail "] Our logo" takes 10 characters and the
    // opening bracket one, so more than 12 means a reason of at least two characters. It also
    // keeps the substr below from starting before the string.
    ASSERT_GT(shown.size(), 12u);
    EXPECT_EQ(shown.front(), '[');
    EXPECT_EQ(shown.substr(shown.size() - 10), "] Our logo") << shown;
    // A late Done changes nothing.
    DoMethod(image, MM_ImageDecoder_Done);
    EXPECT_FALSE(Info(image).done);
    Show();
    LayoutBox *box = Layout_GetBox(image);
    // Counts dark pixels in 11 columns and 19 rows at the top left of the box, leaving out its
    // outermost row and column. The white page is never counted, so a count above 3 means
    // something was drawn there.
    LONG marks = 0;
    for (LONG y = box->y + 1; y < box->y + 20; ++y)
        for (LONG x = box->x + 1; x < box->x + 12; ++x)
            marks += Pixel(x, y) < 0x808080;
    EXPECT_GT(marks, 3) << "the failure marker";
    MethodQueue_Dispatch();
    // Exactly one, even though a Done was sent after the failure: the page must not hear of the
    // same picture twice.
    EXPECT_EQ(g_heard.layoutDone, 1);
    // The log is held while its entries are walked and released before the check. Entries of other
    // types do not count.
    ErrorLog_Obtain();
    int entries = 0;
    for (ErrorLogEntry *entry = ErrorLog_First(); entry; entry = ErrorLog_Next(entry))
        entries += entry->ele_Type == ERRORLOG_TYPE_IMAGE;
    ErrorLog_Release();
    EXPECT_EQ(entries, 1);
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenPicture,
                         ::testing::Values("badcrc.png", "huge.png", "truncated.png", "truncated.jpg", "huge.jpg",
                                           "huge.gif", "extensions.gif", "truncated.iff", "huge.iff",
                                           "notapicture.txt", "missing.png"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             for (char &c : name)
                                 if (c == '.' || c == '-')
                                     c = '_';
                             return name;
                         });

TEST_F(DecodedPage, APageFromTheNetworkShowsNoLocalPicture)
{
    // Replaces the file: base address from SetUp before the image is made, so the same fixture
    // that loads in other tests is refused here.
    HTMLDoc_SetBaseURL(doc_, "http://example.org/page.html");
    Object *image = Image(MA_Image_Src, fixture_url("rgb.png").c_str(), MA_Image_Alt, "local");
    ASSERT_TRUE(Settle(image));
    EXPECT_TRUE(Info(image).failed);
    char text[1024];
    ASSERT_TRUE(Image_PlaceholderText(image, text, sizeof text));
    EXPECT_EQ(std::string(text).substr(0, 1), "[") << text;
    LONG images = 0, frames = 0, objects = 0;
    DoMethod(image, MM_Layout_CountPending, &images, &frames, &objects);
    EXPECT_EQ(images, 0) << "a failed picture is not loading any more";
}

TEST_F(DecodedPage, AScaledPictureIsDrawnAtItsDisplaySize)
{
    const std::string url = fixture_url("rgb.png");
    Object *image = Image(MA_Image_Src, url.c_str(), MA_Element_WidthText, "8", MA_Element_HeightText, "6");
    ASSERT_TRUE(Settle(image));
    Show();
    ImageInfo info = Info(image);
    EXPECT_TRUE(info.scaled);
    EXPECT_EQ(info.displayWidth, 8);
    DecoderView decoder(url);
    AnimFrame *first = decoder.Frame(0);
    ASSERT_NE(first, nullptr);
    LayoutBox *box = Layout_GetBox(image);
    LONG wrong = 0;
    // The fixture is 4 x 3, so 8 x 6 doubles it exactly and each source pixel fills a 2 x 2 block:
    // display pixel (5, 3) must equal source pixel (2, 1). No tolerance is needed, as nothing is
    // blended.
    for (LONG y = 0; y < 6; ++y)
        for (LONG x = 0; x < 8; ++x)
            wrong += Pixel(box->x + x, box->y + y) != (Graphics_SurfaceRow(first->af_BitMap, y / 2)[x / 2] & 0xFFFFFF);
    EXPECT_EQ(wrong, 0);
    JSReply reply{};
    ASSERT_EQ(DoMethod(image, MM_JsGetProperty, "complete", &reply), 1u);
    EXPECT_EQ(reply.value, 1u) << "a scaled complete picture is complete";
    // Another layout keeps the copy of the same size.
    Show();
    EXPECT_TRUE(Info(image).scaled);
}

TEST_F(DecodedPage, APercentagePictureFollowsItsContainer)
{
    const std::string url = fixture_url("rgb.png");
    Object *image = Image(MA_Image_Src, url.c_str(), MA_Element_WidthText, "10%");
    ASSERT_TRUE(Settle(image));
    Show(200, 100);
    ImageInfo info = Info(image);
    // The width is 10% of 200. The height is expected to be 10% of the container's 100, not the 15
    // that the 4:3 shape of the picture would give.
    EXPECT_EQ(info.displayWidth, 20);
    EXPECT_EQ(info.displayHeight, 10);
    EXPECT_TRUE(info.scaled);
    // 10% of 40 x 30 is 4 x 3, the picture's own size, so the scaled copy must be given up again.
    Show(40, 30);
    info = Info(image);
    EXPECT_EQ(info.displayWidth, 4);
    EXPECT_EQ(info.displayHeight, 3);
    EXPECT_FALSE(info.scaled) << "at its own size again the decoder's picture is drawn";
}

TEST_F(DecodedPage, AKeptPictureIsSizedAtTheFirstLayout)
{
    const std::string url = fixture_url("rgb.png");
    Object *first = Image(MA_Image_Src, url.c_str());
    // Once the first element has settled, the decoder already has the picture, and this element
    // stays on the page while the others are laid out.
    ASSERT_TRUE(Settle(first));
    Object *second = Image(MA_Image_Src, url.c_str());
    // No queued notice is run: the layout asks the decoder itself.
    Layout_MinMax(second, 300, 200, 300);
    ImageInfo info = Info(second);
    EXPECT_TRUE(info.done);
    EXPECT_EQ(info.displayWidth, 4);
    EXPECT_EQ(info.displayHeight, 3);
    // With only HEIGHT, the width follows the aspect in that same layout,
    // and no new layout is asked for from inside it.
    Object *third = Image(MA_Image_Src, url.c_str(), MA_Element_HeightText, "6");
    // Cleared just before the layout so that only requests made from inside it are counted. The
    // expected width is 6 * 4 / 3 = 8.
    g_heard.relayouts = 0;
    Layout_MinMax(third, 300, 200, 300);
    info = Info(third);
    EXPECT_EQ(info.displayWidth, 8);
    EXPECT_EQ(info.displayHeight, 6);
    EXPECT_EQ(g_heard.relayouts, 0);
}

TEST_F(DecodedPage, AFullyTransparentPictureIsHidden)
{
    Object *image = Image(MA_Image_Src, fixture_url("clear.png").c_str());
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits on the hidden flag directly, because Settle looks only at done, failed and scaled.
    while (!Info(image).hidden && std::chrono::steady_clock::now() < end) {
        MethodQueue_Dispatch();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(Info(image).hidden);
}

TEST_F(DecodedPage, AnAnimationStopsOnItsLastFrameAfterItsLoops)
{
    const std::string url = fixture_url("anim.gif");
    Object *image = Image(MA_Image_Src, url.c_str());
    ASSERT_TRUE(Settle(image));
    DecoderView decoder(url);
    ASSERT_EQ(ImgDec_GetLoopCount(decoder.Handle()), 2);
    ImageInfo info = Info(image);
    ASSERT_TRUE(info.animated);
    ASSERT_TRUE(info.animRunning);
    // The frame delay is in hundredths of a second and the timer in milliseconds, hence the factor
    // of 10.
    EXPECT_EQ(info.timerMillis, ULONG(decoder.Frame(0)->af_Delay * 10));
    Show();
    std::vector<LONG> frames;
    // The ticks are sent by hand, so the test does not wait for real delays. From frame 0, five
    // ticks reach the end of the second pass; the other three must change nothing.
    for (int tick = 0; tick < 8; ++tick) {
        DoMethod(image, MM_Image_AnimationTick);
        frames.push_back(Info(image).frameIndex);
    }
    // Two passes: 0 1 2, 0 1 2; the second pass ends on its last frame.
    EXPECT_EQ(frames, (std::vector<LONG>{1, 2, 0, 1, 2, 2, 2, 2}));
    info = Info(image);
    EXPECT_FALSE(info.animRunning);
    // A finished animation no longer counts as animated, so both flags are down while loopCount
    // keeps the two passes.
    EXPECT_FALSE(info.animated);
    EXPECT_EQ(info.loopCount, 2);
}

}  // namespace
