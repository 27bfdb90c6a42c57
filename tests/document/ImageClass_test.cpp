// The image element on pictures made in memory: WIDTH and HEIGHT in pixels
// and percent before and after the header, the image-loading modes, a
// missing source, rows drawn band by band, the placeholder and the border,
// animation (loop counts, frame intervals, the background restored when it
// starts over), ISMAP coordinates, form image buttons and the script
// properties.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ImageElement.h"
#include "core/Prefs.h"
#include "document/FormFactory.h"
#include "include/PrefIds.h"
#include "script/JSObject.h"
#include "platform/display/Display.h"
#include "platform/display/RawKey.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/Window.h"
#include "platform/mui/WindowClass.h"

namespace {

using namespace image_test;

using Urls = std::vector<std::string>;

// One combination of WIDTH and HEIGHT, with the sizes expected before the header (placeholder),
// the picture's own size, and the sizes after header and placement.
struct SizeRow {
    const char *name;
    const char *width;   // WIDTH, or NULL
    const char *height;  // HEIGHT, or NULL
    LONG placeholderWidth, placeholderHeight;
    LONG realWidth, realHeight;
    LONG shownWidth, shownHeight;  // after the header, placed at 300 x 200
};

// Lets the test framework print the row's name in messages instead of its raw bytes; it is found
// because it stands in the namespace of the type.
void PrintTo(const SizeRow &row, std::ostream *os) { *os << row.name; }

class SizeRules : public ImagePage, public ::testing::WithParamInterface<SizeRow> {};

TEST_P(SizeRules, BeforeAndAfterTheHeader)
{
    const SizeRow &row = GetParam();
    // TAG_IGNORE takes the place of a tag that is not given, so the argument list keeps its pairs
    // and the null beside it is skipped.
    Object *image = Image(row.width ? IPTR(MA_Element_WidthText) : IPTR(TAG_IGNORE), row.width,
                          row.height ? IPTR(MA_Element_HeightText) : IPTR(TAG_IGNORE), row.height);
    ASSERT_NE(image, nullptr);
    ImageInfo before = Info(image);
    // In mode 2 the size before placement is not compared, and the row's number for it has no
    // effect.
    if (before.widthMode != 2) {
        EXPECT_EQ(before.displayWidth, row.placeholderWidth);
    }
    if (before.heightMode != 2) {
        EXPECT_EQ(before.displayHeight, row.placeholderHeight);
    }
    Picture picture(row.realWidth, row.realHeight, {0x336699});
    picture.Header(image);
    // Percentages need this step: they refer to the 300 x 200 given here, not to the picture.
    Layout_Place(image, 300, 200, 300);
    ImageInfo after = Info(image);
    EXPECT_EQ(after.displayWidth, row.shownWidth);
    EXPECT_EQ(after.displayHeight, row.shownHeight);
    LayoutBox *box = Layout_GetBox(image);
    ASSERT_NE(box, nullptr);
    // These images have neither margin nor border, so the layout box is as wide as the picture
    // shown.
    EXPECT_EQ(box->width, row.shownWidth);
}

// Before the header a missing side follows from the given one at 7 to 8: 200 wide gives 228 high,
// 100 high gives 87 wide. Afterwards the picture's aspect counts, 200 x 300 / 400 = 150. A lone
// percentage applies to both sides, 50% giving 150 x 100, and 150% is held at the full area. Sizes
// stay between 1 and 32767. HeightAlone expects 132, one less than 100 x 400 / 300 cut to a whole
// number, so a change in the rounding shows here.
INSTANTIATE_TEST_SUITE_P(
    Rows, SizeRules,
    ::testing::Values(SizeRow{"NothingGiven", nullptr, nullptr, 28, 30, 40, 20, 40, 20},
                      // Width alone: 8/7 of it until the header, then the aspect.
                      SizeRow{"WidthAlone", "200", nullptr, 200, 228, 400, 300, 200, 150},
                      SizeRow{"HeightAlone", nullptr, "100", 87, 100, 400, 300, 132, 100},
                      SizeRow{"BothInPixels", "50", "60", 50, 60, 400, 300, 50, 60},
                      SizeRow{"WidthInPercentAlone", "50%", nullptr, 0, 0, 400, 300, 150, 100},
                      SizeRow{"PercentAbove100", "150%", nullptr, 0, 0, 400, 300, 300, 200},
                      SizeRow{"PercentWidthPixelHeight", "10%", "40", 0, 40, 400, 300, 30, 40},
                      SizeRow{"ZeroWidth", "0", nullptr, 1, 1, 400, 300, 1, 1},
                      SizeRow{"Garbage", "wide", nullptr, 1, 1, 400, 300, 1, 1},
                      // A picture of no size divides by nothing.
                      SizeRow{"RealSizeZero", nullptr, "10", 8, 10, 0, 0, 1, 10},
                      SizeRow{"HugeWidth", "99999999", "5", 32767, 5, 4, 4, 32767, 5}),
    [](const ::testing::TestParamInfo<SizeRow> &info) { return std::string(info.param.name); });

TEST_F(ImagePage, ASizeKnownFromTheHeaderAsksForANewLayoutOnce)
{
    // With both sides given the header cannot change the space taken, so no new layout is needed;
    // the second image has only its placeholder size until then. The counter runs on, so the 1
    // comes from the second header alone.
    Object *sized = Image(MA_Element_WidthText, "4", MA_Element_HeightText, "3");
    Object *unsized = Image();
    Picture picture(4, 3, {0x112233});
    picture.Header(sized);
    EXPECT_EQ(g_heard.relayouts, 0) << "the size was known";
    picture.Header(unsized);
    EXPECT_EQ(g_heard.relayouts, 1);
}

// Setting and map attributes of one image, and whether its source is expected to be loaded.
struct LoadingRow {
    LONG setting;  // PREF_GENERAL_IMAGELOADING: 1 all, 2 maps only, 0 none
    bool isMap, useMap;
    bool loads;
};

void PrintTo(const LoadingRow &row, std::ostream *os)
{
    *os << "setting " << row.setting << (row.isMap ? " ISMAP" : "") << (row.useMap ? " USEMAP" : "");
}

class LoadingModes : public ImagePage, public ::testing::WithParamInterface<LoadingRow> {};

// Without a decoder plug-in the open call answers nothing, so a started
// decode shows as an error-log entry... none here: whether it started is
// seen from the image being neither hidden nor done.
TEST_P(LoadingModes, DecideWhatLoads)
{
    const LoadingRow &row = GetParam();
    // The preference outlives this test, so it goes back to 1 at the end; the checks in between
    // use EXPECT and do not leave early.
    ASSERT_TRUE(Prefs_SetInt(PREF_GENERAL_IMAGELOADING, row.setting));
    EXPECT_EQ(Image_LoadingMode(), row.setting == 1 ? IMAGE_LOADING_ALL
                                   : row.setting == 2 ? IMAGE_LOADING_MAPS
                                                      : IMAGE_LOADING_NONE);
    // An empty source tells whether a load was started: it is then hidden
    // and done at once.
    Object *image = Image(MA_Image_IsMap, row.isMap, MA_Image_UseMap, row.useMap ? "#m" : nullptr, MA_Image_Src, "");
    // Hidden and done must agree, since a started load of an empty source sets both. Setting 2
    // loads with either ISMAP or USEMAP, while setting 0 holds back even an image that has both.
    ImageInfo info = Info(image);
    EXPECT_EQ(bool(info.hidden), row.loads);
    EXPECT_EQ(bool(info.done), row.loads);
    ASSERT_TRUE(Prefs_SetInt(PREF_GENERAL_IMAGELOADING, 1));
}

INSTANTIATE_TEST_SUITE_P(Rows, LoadingModes,
                         ::testing::Values(LoadingRow{1, false, false, true}, LoadingRow{2, false, false, false},
                                           LoadingRow{2, true, false, true}, LoadingRow{2, false, true, true},
                                           LoadingRow{0, true, true, false}));

TEST_F(ImagePage, AMissingSourceIsDoneHiddenAndTold)
{
    Object *image = Image(MA_Image_Src, "");
    // Both flags are set by the time the object has been made; no decoder message is needed.
    ImageInfo info = Info(image);
    EXPECT_TRUE(info.hidden);
    EXPECT_TRUE(info.done);
    // The notice that the image is settled goes through the method queue, so it is counted only
    // after the queue has run.
    MethodQueue_Dispatch();
    EXPECT_EQ(g_heard.layoutDone, 1);
    Show();
    // Nothing is drawn over the background.
    LayoutBox *box = Layout_GetBox(image);
    // Walks the whole box, as a placeholder frame or a marker would touch only some of its pixels.
    for (LONG y = box->y; y < box->y + box->height; ++y)
        for (LONG x = box->x; x < box->x + box->width; ++x)
            ASSERT_EQ(Pixel(x, y), 0xFFFFFFu) << x << "," << y;
}

TEST_F(ImagePage, RowsAreDrawnBandByBand)
{
    Object *image = Image(MA_Image_Src, "http://example.org/p.png");
    Picture picture(20, 10, {0x00AA00});
    picture.Header(image);
    Show();
    // A full draw of a picture still arriving shows what is there; paint
    // the box white to see the bands come in.
    LayoutBox *box = Layout_GetBox(image);
    // RectFill includes its end coordinates, so 19 and 9 cover the 20 x 10 picture exactly.
    SetRPAttrs(&rp_, RPTAG_APenColor, 0xFFFFFF, TAG_DONE);
    RectFill(&rp_, box->x, box->y, box->x + 19, box->y + 9);
    // The two numbers are the first and the last row, both included: 2 and 4 draw three rows. One
    // column is enough to tell which rows were painted.
    DoMethod(image, MM_ImageDecoder_Rows, IPTR(2), IPTR(4));
    std::string rows;
    for (LONG y = 0; y < 10; ++y)
        rows += Pixel(box->x + 5, box->y + y) == 0x00AA00 ? '#' : '.';
    EXPECT_EQ(rows, "..###.....");
    // Rows 0 and 1 remain white: they lie above the band that was announced, and the final draw
    // does not go back to them. Rows 5 to 9 are new.
    DoMethod(image, MM_ImageDecoder_Done);
    rows.clear();
    for (LONG y = 0; y < 10; ++y)
        rows += Pixel(box->x + 5, box->y + y) == 0x00AA00 ? '#' : '.';
    EXPECT_EQ(rows, "..########") << "Done draws the rest from the last band on";
    EXPECT_TRUE(Info(image).done);
    EXPECT_TRUE(box->flags & LAYOUT_FLAG_OWNBACKGROUND) << "a finished opaque picture covers its box";
}

TEST_F(ImagePage, ThePlaceholderShowsItsMarkerAndTextOnlyWhenThereIsRoom)
{
    // Two images with the same text but different room: 80 x 40 has space for marker and text, 4 x
    // 30 does not.
    Object *failed = Image(MA_Image_Alt, "A picture", MA_Element_WidthText, "80", MA_Element_HeightText, "40");
    Object *tiny = Image(MA_Image_Alt, "A picture", MA_Element_WidthText, "4", MA_Element_HeightText, "30");
    // A header with width -1 leaves the element on its placeholder, where the alternative text
    // then stands alone.
    DoMethod(failed, MM_ImageDecoder_Header, IPTR(-1), IPTR(0), IPTR(0), IPTR(0), IPTR(0));
    char text[1024];
    ASSERT_TRUE(Image_PlaceholderText(failed, text, sizeof text));
    EXPECT_STREQ(text, "A picture") << "no decode, no description";
    Show();
    // Leaves out the outermost pixel on each side, so the bevel does not count as text. Colours
    // are compared as one packed number, in which red weighs most.
    auto count_dark = [&](Object *image) {
        LayoutBox *box = Layout_GetBox(image);
        LONG dark = 0;
        for (LONG y = box->y + 1; y < box->y + box->height - 1; ++y)
            for (LONG x = box->x + 1; x < box->x + box->width - 1; ++x)
                dark += Pixel(x, y) < 0x808080;
        return dark;
    };
    EXPECT_GT(count_dark(failed), 20) << "the marker and the text";
    EXPECT_EQ(count_dark(tiny), 0) << "4 pixels wide: no text";
    // The bevel: sunken outside a link (dark top-left, light bottom-right).
    LayoutBox *box = Layout_GetBox(failed);
    // The shades carry a top byte that a read pixel lacks, hence the mask. The samples lie on the
    // first and last row, 10 pixels in from the corner.
    EXPECT_EQ(Pixel(box->x + 10, box->y), doc_->darkShade & 0xFFFFFF);
    EXPECT_EQ(Pixel(box->x + 10, box->y + box->height - 1), doc_->lightShade & 0xFFFFFF);
}

TEST_F(ImagePage, ABorderOutsideALinkTakesTheLinkColour)
{
    Object *link = element_test::make(LinkAreaClass_Get(), MA_Layout_Doc, doc_, MA_Link_Href, "http://example.org/");
    Layout_Group_AddObject(body_, link);
    // The margins are as wide as the border because the border is painted into them: the box
    // starts with the border, and the picture begins 3 pixels further in.
    Object *plain = Image(MA_Image_Border, 3, MA_Layout_LeftMargin, 3, MA_Layout_RightMargin, 3, MA_Layout_TopMargin,
                          3, MA_Layout_BottomMargin, 3, MA_Element_WidthText, "10", MA_Element_HeightText, "10");
    // This one belongs to a link marked as visited, which selects the other link colour; its
    // border is 2 wide, so offset 1 is still on it.
    Object *visited = Image(MA_Image_Border, 2, MA_Layout_LeftMargin, 2, MA_Layout_RightMargin, 2,
                            MA_Layout_TopMargin, 2, MA_Layout_BottomMargin, 2, MA_Element_WidthText, "10",
                            MA_Element_HeightText, "10", MA_Element_Link, link, MA_Image_LinkVisited, 1);
    Show();
    LayoutBox *a = Layout_GetBox(plain), *b = Layout_GetBox(visited);
    EXPECT_EQ(Pixel(a->x, a->y), 0x0000CCu);
    // With a border of 3, column 2 is its last one and column 3 the first of the image itself.
    EXPECT_EQ(Pixel(a->x + 2, a->y + 8), 0x0000CCu);
    EXPECT_NE(Pixel(a->x + 3, a->y + 3), 0x0000CCu) << "inside the border";
    EXPECT_EQ(Pixel(b->x + 1, b->y + 1), 0x551A8Bu) << "visited link colour";
}

TEST_F(ImagePage, AnimationsLoopAsOftenAsAskedWithCappedIntervals)
{
    struct Row {
        LONG loops;  // what the decoder would answer; here none, so 0: endless
    };
    Object *image = Image(MA_Image_Src, "http://example.org/anim.gif");
    // Three frames, each shown for 10000 hundredths of a second. That would be 100000 ms, so the
    // timer takes its upper limit of 65535.
    Picture picture(8, 8, {0xFF0000, 0x00FF00, 0x0000FF}, 10000);
    picture.Header(image);
    DoMethod(image, MM_ImageDecoder_Done);
    ImageInfo info = Info(image);
    // The animation is already running after Done, before the image has been drawn for the first
    // time.
    EXPECT_TRUE(info.animated);
    EXPECT_TRUE(info.animRunning);
    EXPECT_EQ(info.timerMillis, 65535u) << "10000 hundredths give the longest interval, not 100000 ms";
    EXPECT_EQ(info.frameIndex, 0);
    Show();
    LayoutBox *box = Layout_GetBox(image);
    std::string seen;
    // The first frame, red, is on display before the loop, so the first tick brings green. Seven
    // ticks pass the end of the three frames twice, at the third and the sixth, which gives the
    // loop count of 2 checked below.
    for (int tick = 0; tick < 7; ++tick) {
        DoMethod(image, MM_Image_AnimationTick);
        ULONG c = Pixel(box->x + 4, box->y + 4);
        seen += c == 0xFF0000 ? 'r' : c == 0x00FF00 ? 'g' : c == 0x0000FF ? 'b' : '?';
    }
    EXPECT_EQ(seen, "gbrgbrg") << "without a loop count it runs on";
    EXPECT_EQ(Info(image).loopCount, 2);
    // Stopping does more than halt the timer: it goes back to frame 0 and draws it, although green
    // was showing.
    DoMethod(image, MM_Image_StopAnimation);
    info = Info(image);
    EXPECT_FALSE(info.animRunning);
    EXPECT_EQ(info.frameIndex, 0);
    EXPECT_EQ(Pixel(box->x + 4, box->y + 4), 0xFF0000u) << "stopped on the first frame";
}

TEST_F(ImagePage, StartingOverRestoresTheBackgroundUnderTheLastFrame)
{
    Object *image = Image(MA_Image_Src, "http://example.org/anim.gif");
    Picture picture(8, 8, {0xFF0000, 0x00FF00});
    // The second frame covers a corner only and leaves itself.
    picture.frames[1].af_Width = picture.frames[1].af_Height = 4;
    // The frames do not overlap: the first covers columns 4 to 7, the second the top left 4 x 4
    // pixels. What is seen at (1,1) therefore depends on the second frame alone.
    picture.frames[0].af_Left = 4;  // the first frame covers the right half
    picture.frames[0].af_Width = 4;
    picture.Header(image);
    DoMethod(image, MM_ImageDecoder_Done);
    Show();
    LayoutBox *box = Layout_GetBox(image);
    DoMethod(image, MM_Image_AnimationTick);
    EXPECT_EQ(Pixel(box->x + 1, box->y + 1), 0x00FF00u);
    // The second tick wraps round to the first frame. That frame does not cover (1,1), so the
    // green there has to be cleared to the background before the red half is drawn.
    DoMethod(image, MM_Image_AnimationTick);
    EXPECT_EQ(Pixel(box->x + 1, box->y + 1), 0xFFFFFFu) << "the last frame's rectangle is background again";
    EXPECT_EQ(Pixel(box->x + 5, box->y + 1), 0xFF0000u);
    // The rectangle was cleared although the last frame asks to be left in place; the element has
    // to do that without altering the frame data, which belongs to the decoder.
    EXPECT_EQ(picture.frames[1].af_Disposal, 1) << "the decoder's frames are not written";
}

// --- Clicks.

TEST_F(ImagePage, AnIsmapClickAddsThePositionClampedToThePicture)
{
    Object *link = element_test::make(LinkAreaClass_Get(), MA_Layout_Doc, doc_, MA_Link_Href,
                                      "http://example.org/cgi/map");
    Layout_Group_AddObject(body_, link);
    Object *image = Image(MA_Element_Link, link, MA_Image_IsMap, TRUE, MA_Element_WidthText, "50",
                          MA_Element_HeightText, "40", MA_Layout_LeftMargin, 2, MA_Layout_TopMargin, 2);
    Show();
    IPTR url = 0;
    // The position is worked out when the attribute is read: the link's address, a question mark,
    // then x and y counted from the picture's own corner inside the margins.
    ASSERT_TRUE(GetAttr(MA_Element_LinkURL, image, &url));
    // No window: the pointer counts as at the window's origin, left of and
    // above the picture; it is clamped, never a wrapped large number.
    EXPECT_STREQ(reinterpret_cast<const char *>(url), "http://example.org/cgi/map?0,0");
    Object *plain = Image(MA_Element_WidthText, "5");
    EXPECT_FALSE(GetAttr(MA_Element_LinkURL, plain, &url)) << "no link and no map: not answered";
}

// A form that submits as a real one does: it asks its elements for their
// values, and the image button answers with the click position.
std::vector<std::string> g_fields;
// The button named in the last submission; a global, as the dispatcher and the test share no other
// data.
Object *g_submitter = nullptr;

// Submitting is a conversation within one call: the form notes the button and asks it for its
// values, and the button answers by sending MM_Form_AddField back to the form before
// MM_Form_Submit returns. Fields are kept as "name=value" in the order of arrival.
IPTR form_dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case MM_Form_Submit:
        g_submitter = reinterpret_cast<MP_Form_Submit *>(msg)->button;
        DoMethod(g_submitter, MM_Form_CollectValue, obj);
        return 1;
    case MM_Form_AddField: {
        auto *m = reinterpret_cast<MP_Form_AddField *>(msg);
        g_fields.push_back(std::string(m->name) + "=" + static_cast<const char *>(m->value));
        return 1;
    }
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

TEST_F(ImagePage, AFormImageSubmitsItsFormWithTheClickPosition)
{
    IClass *formClass = MakeClass(nullptr, ROOTCLASS, nullptr, 0, 0);
    // The dispatcher is set before the first object is made, so that creation already goes through
    // it; methods it does not know pass on to the root class.
    SetClassDispatcher(formClass, form_dispatch);
    Object *form = NewObject(formClass, nullptr, TAG_DONE);
    Object *other = NewObject(formClass, nullptr, TAG_DONE);
    g_fields.clear();
    Object *button = Image(MA_FormElement_Form, form, MA_FormElement_Name, "go", MA_Element_WidthText, "20");
    Show();
    // The submission comes with the release, not with the press. The button adds two fields, its
    // name followed by .x and .y; without a window both positions are 0.
    SetAttrs(button, MUIA_Pressed, TRUE, TAG_DONE);
    SetAttrs(button, MUIA_Pressed, FALSE, TAG_DONE);
    EXPECT_EQ(g_submitter, button);
    EXPECT_EQ(g_fields, (std::vector<std::string>{"go.x=0", "go.y=0"}));
    // Only while it submits, and only for its own form.
    g_fields.clear();
    // The same question outside a submission gets no field, so a button that was not clicked adds
    // nothing to a form submitted in another way.
    DoMethod(button, MM_Form_CollectValue, form);
    SetAttrs(button, MUIA_Pressed, TRUE, TAG_DONE);
    // MUIA_NoNotify makes this a silent release, as when the pointer has left the button: the
    // pressed state ends but nothing is sent.
    SetAttrs(button, MUIA_Pressed, FALSE, MUIA_NoNotify, TRUE, TAG_DONE);
    EXPECT_TRUE(g_fields.empty()) << "a press released elsewhere submits nothing";
    // Once the button belongs to another form, the old form's question is left unanswered.
    SetAttrs(button, MA_FormElement_Form, other, TAG_DONE);
    DoMethod(button, MM_Form_CollectValue, form);
    EXPECT_TRUE(g_fields.empty());
    // Objects go before their class, as a class cannot be freed while it still has objects.
    DisposeObject(form);
    DisposeObject(other);
    FreeClass(formClass);
}

// --- Page commands: on the picture's own URL.

std::vector<std::string> g_viewCalls;

// Records the page commands in the form in which they reach the browser object. Word 0 of a
// message is the method, so the URL is word 1 and the download flag word 3. Other methods go to
// recorder_dispatch, which keeps the record in g_heard.
IPTR view_dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case MM_Page_Download: {
        auto *words = reinterpret_cast<IPTR *>(msg);
        g_viewCalls.push_back(std::string("download ") + reinterpret_cast<const char *>(words[1]) + " flag " +
                              std::to_string(words[3]));
        return 1;
    }
    case MM_Page_Info:
        g_viewCalls.push_back(std::string("info ") + reinterpret_cast<const char *>(reinterpret_cast<IPTR *>(msg)[1]));
        return 1;
    case MM_Page_ViewSource: g_viewCalls.push_back("source"); return 1;
    default: return recorder_dispatch(cl, obj, msg);
    }
}

TEST_F(ImagePage, PageCommandsActOnThePicturesURL)
{
    // Replaces the dispatcher of a class whose object already exists, so that object records the
    // page commands from here on; the last line puts the usual one back.
    SetClassDispatcher(recorderClass_, view_dispatch);
    g_viewCalls.clear();
    Object *image = Image(MA_Image_Src, "http://example.org/pics/cat.png");
    Object *none = Image();
    // Opening in a new window goes through the method queue and shows up after the dispatch below,
    // with "_blank" as its target. The three commands after it are recorded during the call
    // itself.
    EXPECT_EQ(DoMethod(image, MM_Page_OpenNewWindow, IPTR(1), IPTR(0)), 1u);
    EXPECT_EQ(DoMethod(image, MM_Page_OpenNewWindow, IPTR(0), IPTR(0)), 0u) << "no reload of an image";
    MethodQueue_Dispatch();
    EXPECT_EQ(g_heard.navigations, Urls{"http://example.org/pics/cat.png -> _blank"});
    // The URL argument is 0 here, yet the record shows the picture's address: the image fills in
    // its own URL and passes the flag on.
    EXPECT_EQ(DoMethod(image, MM_Page_Download, IPTR(0), IPTR(0), IPTR(1)), 1u);
    EXPECT_EQ(DoMethod(image, MM_Page_Info, IPTR(0)), 1u);
    EXPECT_EQ(DoMethod(image, MM_Page_ViewSource), 1u);
    EXPECT_EQ(g_viewCalls, (Urls{"download http://example.org/pics/cat.png flag 1",
                                 "info http://example.org/pics/cat.png", "source"}));
    // An image without a source answers 0, and the comparison above has already been made, so
    // nothing recorded by mistake can hide here.
    EXPECT_EQ(DoMethod(none, MM_Page_Download, IPTR(0), IPTR(0), IPTR(0)), 0u) << "no picture, no URL";
    EXPECT_EQ(DoMethod(none, MM_Page_CopyURL), 0u);
    SetClassDispatcher(recorderClass_, recorder_dispatch);
}

// --- Script properties.

TEST_F(ImagePage, ScriptsReadTheSizeAndSetTheSourceRelativeToTheBase)
{
    // The right margin is 7 and the top margin 5, different numbers, so the reads below show that
    // hspace takes its value from the one and vspace from the other.
    Object *image = Image(MA_Element_WidthText, "30", MA_Element_HeightText, "20", MA_Image_Border, 2,
                          MA_Layout_RightMargin, 7, MA_Layout_TopMargin, 5);
    // Reads one property into a cleared reply. The answer 1 means that the name is known; the
    // value is in number or in value, depending on the property.
    auto read = [&](const char *name) {
        JSReply reply{};
        EXPECT_EQ(DoMethod(image, MM_JsGetProperty, name, &reply), 1u) << name;
        return reply;
    };
    EXPECT_EQ(read("width").number, 30);
    EXPECT_EQ(read("height").number, 20);
    EXPECT_EQ(read("border").number, 2);
    EXPECT_EQ(read("hspace").number, 7);
    EXPECT_EQ(read("vspace").number, 5);
    // No picture has arrived, so the image is not complete.
    EXPECT_EQ(read("complete").value, 0u);
    // Asks for the kind of a property without reading it: lowsrc is a text and onclick a function,
    // though neither has been set.
    EXPECT_EQ(DoMethod(image, MM_JsFindProperty, "lowsrc"), IPTR(JSVALUE_STRING));
    EXPECT_EQ(DoMethod(image, MM_JsFindProperty, "onclick"), IPTR(JSVALUE_FUNCTION));
    const char src[] = "pics/new.png";
    // The text is passed with its length. It is relative, and resolved against the page's base
    // directory /dir/ it gives the full address read back below.
    ASSERT_EQ(DoMethod(image, MM_JsSetProperty, "src", src, IPTR(std::strlen(src)), IPTR(JSVALUE_STRING)), 1u);
    IPTR now = 0;
    GetAttr(MA_Image_Src, image, &now);
    EXPECT_STREQ(reinterpret_cast<const char *>(now), "http://example.org/dir/pics/new.png");
    std::vector<std::string> names;
    DoMethod(image, MM_JsListProperties, &names);
    EXPECT_NE(std::find(names.begin(), names.end(), "complete"), names.end());
}

// --- An image map in a real (headless) window, clicked as a person does.

class MapWindow : public ImagePage {
protected:
    // Display and input system are opened once for all tests of this class, the display first
    // because Intuition works on top of it; they are closed in reverse order.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
    }
    static void TearDownTestSuite()
    {
        Intuition_Close();
        Display_Close();
    }
    void SetUp() override
    {
        ImagePage::SetUp();
        map_ = element_test::make(ImageMap_GetClass(), MA_Layout_Doc, doc_, MA_ImageMap_Name, "m",
                                  MA_ImageMap_DefaultURL, "http://example.org/default");
        Layout_Group_AddObject(body_, map_);
        // One area of each shape, in coordinates of the picture. The order matters, as the tests
        // refer to areas_ by index: 0 the rectangle, 1 the circle, 2 the triangle.
        struct {
            LONG shape;
            const char *coords, *href;
        } areas[] = {{IMAGEMAP_SHAPE_RECT, "0,0,29,19", "http://example.org/rect"},
                     {IMAGEMAP_SHAPE_CIRCLE, "60,30,10", "http://example.org/circle"},
                     {IMAGEMAP_SHAPE_POLYGON, "0,40,40,40,0,80", "http://example.org/triangle"}};
        for (const auto &a : areas) {
            Object *area = element_test::make(ImageMapArea_GetClass(), MA_Layout_Doc, doc_, MA_Link_Href, a.href);
            DoMethod(area, MM_ImageMapArea_SetCoords, IPTR(a.shape), a.coords);
            // An area has two connections: it is a member of the page body like other elements,
            // and an entry of the map, which is searched for the pointer position.
            Layout_Group_AddObject(body_, area);
            DoMethod(map_, MM_JsArrayAppend, area);
            areas_.push_back(area);
        }
        // "#m" refers to the map by the name given above. The margins of 5 move the picture away
        // from the object's corner, so tests have to add them to its edges.
        image_ = Image(MA_Image_UseMap, "#m", MA_Element_WidthText, "100", MA_Element_HeightText, "90",
                       MA_Layout_LeftMargin, 5, MA_Layout_TopMargin, 5);
        // Minimum and maximum sizes have to be known before the body can be placed.
        Layout_MinMax(body_, 300, 200, 300);
        Layout_Place(body_, 300, 200, 300);
        window_ = MUI_NewObject("Window.mui", MUIA_Window_Title, "Map", MUIA_Window_RootObject, body_,
                                MUIA_Window_Width, 300, MUIA_Window_Height, 200, TAG_DONE);
        app_ = MUI_NewObject("Application.mui", MUIA_Application_Title, "Trevane", MUIA_Application_Window, window_,
                             TAG_DONE);
        ASSERT_NE(app_, nullptr);
        SetAttrs(window_, MUIA_Window_Open, TRUE, TAG_DONE);
    }
    void TearDown() override
    {
        // Queued methods may still be meant for objects of this window, so they run before the
        // window is disposed of.
        MethodQueue_Dispatch();
        // The window owns the body now.
        MUI_DisposeObject(app_);
        // Disposing of the application took the old body along. A new, empty one takes its place
        // before the shared TearDown runs.
        body_ = element_test::make(LayoutGroupClass_Get(), MA_Layout_Doc, doc_);
        ImagePage::TearDown();
    }
    // Puts an event in at the display level, so it takes the same way as real input through window
    // and application. The three input rounds give the application time to act on it before the
    // caller looks at the result.
    void Send(DisplayEventKind kind, UWORD code, LONG x, LONG y)
    {
        Window *w = nullptr;
        GetAttr(MUIA_Window_Window, window_, reinterpret_cast<IPTR *>(&w));
        ASSERT_NE(w, nullptr);
        DisplayEvent event;
        event.kind = kind;
        event.window = Intuition_DisplayWindow(w);
        event.code = code;
        event.x = x;
        event.y = y;
        Display_InjectEvent(event);
        for (int i = 0; i < 3; ++i) {
            ULONG signals = 0;
            DoMethod(app_, MUIM_Application_NewInput, &signals);
        }
    }
    // Presses at one point of the picture and releases at another; what
    // the browser object was asked to open.
    std::vector<std::string> Click(LONG x, LONG y, LONG releaseX, LONG releaseY)
    {
        g_heard.navigations.clear();
        // The object's edges include the margin; adding 5 makes x and y count from the picture's
        // corner, as the map's coordinates do.
        const LONG left = _left(image_) + 5, top = _top(image_) + 5;
        // The pointer moves before the button changes, for the press and for the release, so that
        // the area under it is known by then.
        Send(DisplayEventKind::MouseMove, IECODE_NOBUTTON, left + x, top + y);
        Send(DisplayEventKind::ButtonDown, SELECTDOWN, left + x, top + y);
        Send(DisplayEventKind::MouseMove, IECODE_NOBUTTON, left + releaseX, top + releaseY);
        Send(DisplayEventKind::ButtonUp, SELECTUP, left + releaseX, top + releaseY);
        // A click only queues the navigation; without this the list would still be empty.
        MethodQueue_Dispatch();
        return g_heard.navigations;
    }
    std::vector<std::string> Click(LONG x, LONG y) { return Click(x, y, x, y); }

    Object *map_ = nullptr, *image_ = nullptr, *window_ = nullptr, *app_ = nullptr;
    std::vector<Object *> areas_;
};

// Areas take no room of their own: the image tells them at each tick
// whether the pointer is over them.
TEST_F(MapWindow, ThePointerEnteringAndLeavingAnAreaRunsItsHandlers)
{
    // Only the circle gets handlers, so events can come from no other area.
    LONG over = 11, out = 12;
    Object *circle = areas_[1];
    DoMethod(circle, MM_JsSetProperty, "onmouseover", &over, IPTR(0), IPTR(JSVALUE_FUNCTION));
    DoMethod(circle, MM_JsSetProperty, "onmouseout", &out, IPTR(0), IPTR(JSVALUE_FUNCTION));
    const LONG left = _left(image_) + 5, top = _top(image_) + 5;
    // The tick is what makes the image compare the pointer with its areas. The second move goes to
    // the same point and gives the application its input rounds after the tick.
    auto move_and_tick = [&](LONG x, LONG y) {
        Send(DisplayEventKind::MouseMove, IECODE_NOBUTTON, left + x, top + y);
        Intuition_Tick();
        Send(DisplayEventKind::MouseMove, IECODE_NOBUTTON, left + x, top + y);
    };
    move_and_tick(10, 10);
    EXPECT_TRUE(g_heard.events.empty()) << "the rectangle has no handlers";
    move_and_tick(60, 30);
    // Still within the circle, 2 right and 1 below its centre: no second event may follow. The
    // next point, (95,85), lies in none of the three areas.
    move_and_tick(62, 31);
    EXPECT_EQ(g_heard.events, std::vector<IPTR>{16}) << "entered once";
    move_and_tick(95, 85);
    EXPECT_EQ(g_heard.events, (std::vector<IPTR>{16, 15})) << "and left";
}

TEST_F(MapWindow, ClicksFollowTheAreaUnderThePointer)
{
    // The edges belong to the areas. The rectangle includes its corner (29,19), and the circle of
    // radius 10 its rim at (70,30); at (68,38) the squared distance is 64 + 64 = 128, more than
    // 100. The triangle's slanted edge is where x + y = 80: (5,70) lies inside, (20,60) on it and
    // (30,70) beyond. A click beside the areas takes the map's default address.
    const Urls rect{"http://example.org/rect"}, circle{"http://example.org/circle"},
        triangle{"http://example.org/triangle"}, none{"http://example.org/default"};
    EXPECT_EQ(Click(10, 10), rect) << "inside";
    EXPECT_EQ(Click(29, 19), rect) << "on the corner";
    EXPECT_EQ(Click(30, 10), none) << "right of it";
    EXPECT_EQ(Click(60, 30), circle) << "the centre";
    EXPECT_EQ(Click(70, 30), circle) << "on the rim";
    EXPECT_EQ(Click(68, 38), none) << "outside the rim, inside the square around it";
    EXPECT_EQ(Click(5, 70), triangle) << "inside";
    EXPECT_EQ(Click(20, 60), triangle) << "on the slanted edge";
    EXPECT_EQ(Click(30, 70), none) << "beyond the slanted edge";
    // Press and release must meet the same area. Otherwise nothing is opened, not even the default
    // address.
    EXPECT_EQ(Click(10, 10, 60, 30), Urls{}) << "pressed on one area, released on another";
    EXPECT_EQ(Click(10, 10, 250, 150), Urls{}) << "released outside the picture";
    IPTR url = 0;
    ASSERT_TRUE(GetAttr(MA_Element_LinkURL, image_, &url));
    EXPECT_STREQ(reinterpret_cast<const char *>(url), "http://example.org/default") << "the pointer is outside";
}

// --- The parser's IMG.

class ImageParsing : public ::testing::Test {
protected:
    // Lets the parser build real image elements. The factory turns an IMG tag into an object
    // through Image_New, and loading is switched off, so the elements keep their attributes
    // without fetching. Both settings are shared with other tests, and TearDown takes them back.
    void SetUp() override
    {
        pagehost::Start();
        make_image_classes();
        ASSERT_TRUE(Prefs_SetInt(PREF_GENERAL_IMAGELOADING, 0));  // nothing is fetched here
        HTMLParse_SetFactory(HTMLFACTORY_IMAGE, Image_New);
    }
    void TearDown() override
    {
        HTMLParse_SetFactory(HTMLFACTORY_IMAGE, nullptr);
        ASSERT_TRUE(Prefs_SetInt(PREF_GENERAL_IMAGELOADING, 1));
    }
    // Collects the images in document order from the direct children of the body. Comparing the
    // class itself leaves out other elements, also those of a class derived from it.
    static std::vector<Object *> Images(HTMLDoc *doc)
    {
        std::vector<Object *> found;
        for (const LayoutItem *item = LayoutGroup_FirstItem(doc->body); item; item = LayoutGroup_NextItem(item))
            if (item->child && OCLASS(item->child) == Image_GetClass()->mcc_Class)
                found.push_back(item->child);
        return found;
    }
};

TEST_F(ImageParsing, TheTagsAttributesReachTheImage)
{
    // Three images: one inside a link with many attributes, one with a border and a map, and one
    // without attributes.
    pagehost::Page page("<a href=next.html><img src=pics/a.png alt='A cat' width=10 height=20 hspace=3 vspace=4 "
                        "align=left ismap name=cat></a>"
                        "<img src=b.png border=1 usemap=#m align=right><img>",
                        {}, false, "http://example.org/dir/page.html");
    ASSERT_NE(page.doc(), nullptr);
    std::vector<Object *> images = Images(page.doc());
    ASSERT_EQ(images.size(), 3u);
    ImageInfo cat = image_info(images[0]);
    EXPECT_STREQ(cat.src, "http://example.org/dir/pics/a.png");
    EXPECT_STREQ(cat.alt, "A cat");
    EXPECT_EQ(cat.displayWidth, 10);
    EXPECT_EQ(cat.displayHeight, 20);
    LayoutBox *box = Layout_GetBox(images[0]);
    // The minimum sizes are calculated by this call; box points to the same record and shows them
    // afterwards.
    Layout_MinMax(images[0], 300, 200, 300);
    // The link gives the image a border of 2 without a BORDER attribute. Together with HSPACE 3
    // and VSPACE 4 that makes 20 wide and 32 high.
    EXPECT_EQ(box->minWidth, 10 + 2 * (3 + 2)) << "HSPACE and the link's border of 2 on both sides";
    EXPECT_EQ(box->minHeight, 20 + 2 * (4 + 2));
    // ALIGN=left makes the image float, and a floating image has no vertical alignment within a
    // line.
    EXPECT_EQ(box->flowKind, LAYOUT_FLOW_LEFTFLOAT);
    EXPECT_EQ(box->vAlign, LAYOUT_VALIGN_NONE);
    IPTR link = 0, url = 0;
    GetAttr(MA_Element_Link, images[0], &link);
    EXPECT_NE(link, 0u);
    ASSERT_TRUE(GetAttr(MA_Element_LinkURL, images[0], &url));
    // The numbers behind the question mark depend on the pointer, so the comparison ends there.
    EXPECT_NE(std::string(reinterpret_cast<const char *>(url)).find("next.html?"), std::string::npos)
        << "ISMAP adds the position";
    JSReply reply{};
    DoMethod(images[0], MM_JsGetProperty, "border", &reply);
    EXPECT_EQ(reply.number, 2);
    box = Layout_GetBox(images[1]);
    EXPECT_EQ(box->flowKind, LAYOUT_FLOW_RIGHTFLOAT);
    Layout_MinMax(images[1], 300, 200, 300);
    // No width is given, so the placeholder's width counts, plus the border of 1 on each side.
    EXPECT_EQ(box->minWidth, IMAGE_PLACEHOLDER_WIDTH + 2);
    EXPECT_STREQ(image_info(images[2]).src, "") << "no SRC: an empty text";
    const std::string dump = page.Dump();
    EXPECT_NE(dump.find("image src=\"http://example.org/dir/pics/a.png\" 10x20 alt=\"A cat\""), std::string::npos)
        << dump;
}

// A form image button in a form of the form classes: its click submits
// the form, with the click position as two fields after the others.
TEST_F(ImageParsing, AFormImageButtonSubmitsARealForm)
{
    // The form and its text field need factories of their own besides the one for images; they
    // must be in place before the page is parsed.
    Form_InstallFactories();
    pagehost::Page page("<form action=http://example.org/search method=get><input name=q value=cats>"
                        "<input type=image name=go src=button.png alt=Search></form>",
                        {}, false, "http://example.org/dir/page.html");
    ASSERT_NE(page.doc(), nullptr);
    std::vector<Object *> images = Images(page.doc());
    ASSERT_EQ(images.size(), 1u);
    IClass *recorderClass = MakeClass(nullptr, ROOTCLASS, nullptr, 0, 0);
    SetClassDispatcher(recorderClass, recorder_dispatch);
    Object *recorder = NewObject(recorderClass, nullptr, TAG_DONE);
    Object *standIn = page.doc()->browser;
    // The page reports to the recorder from here on, so the submission is noted and not carried
    // out. The record is cleared afterwards, which drops what loading the page left there.
    page.doc()->browser = recorder;
    g_heard = Heard{};
    IPTR form = 0;
    ASSERT_TRUE(GetAttr(MA_FormElement_Form, images[0], &form));
    ASSERT_NE(form, 0u) << "the image belongs to the form";
    SetAttrs(images[0], MUIA_Pressed, TRUE, TAG_DONE);
    SetAttrs(images[0], MUIA_Pressed, FALSE, TAG_DONE);
    // The request may pass through the queue in several steps, so it gets up to five rounds; the
    // loop ends with the first navigation and cannot run on if none comes.
    for (int i = 0; i < 5 && g_heard.navigations.empty(); ++i)
        MethodQueue_Dispatch();
    ASSERT_EQ(g_heard.navigations.size(), 1u);
    // An entry has the form "URL -> target", and just the URL is compared. The text field comes
    // first, then the click position as go.x and go.y.
    EXPECT_EQ(g_heard.navigations[0].substr(0, g_heard.navigations[0].find(" -> ")),
              "http://example.org/search?q=cats&go.x=0&go.y=0");
    // The page gets its own browser object back before the recorder goes, as it would otherwise
    // keep a pointer to a disposed object until it is closed.
    page.doc()->browser = standIn;
    DisposeObject(recorder);
    FreeClass(recorderClass);
}

}  // namespace
