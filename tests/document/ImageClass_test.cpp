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
#include "include/PrefIds.h"
#include "script/JSObject.h"

namespace {

using namespace image_test;

struct SizeRow {
    const char *name;
    const char *width;   // WIDTH, or NULL
    const char *height;  // HEIGHT, or NULL
    LONG placeholderWidth, placeholderHeight;
    LONG realWidth, realHeight;
    LONG shownWidth, shownHeight;  // after the header, placed at 300 x 200
};

class SizeRules : public ImagePage, public ::testing::WithParamInterface<SizeRow> {};

TEST_P(SizeRules, BeforeAndAfterTheHeader)
{
    const SizeRow &row = GetParam();
    Object *image = Image(row.width ? IPTR(MA_Element_WidthText) : IPTR(TAG_IGNORE), row.width,
                          row.height ? IPTR(MA_Element_HeightText) : IPTR(TAG_IGNORE), row.height);
    ASSERT_NE(image, nullptr);
    ImageInfo before = Info(image);
    if (before.widthMode != 2) {
        EXPECT_EQ(before.displayWidth, row.placeholderWidth);
    }
    if (before.heightMode != 2) {
        EXPECT_EQ(before.displayHeight, row.placeholderHeight);
    }
    Picture picture(row.realWidth, row.realHeight, {0x336699});
    picture.Header(image);
    Layout_Place(image, 300, 200, 300);
    ImageInfo after = Info(image);
    EXPECT_EQ(after.displayWidth, row.shownWidth);
    EXPECT_EQ(after.displayHeight, row.shownHeight);
    LayoutBox *box = Layout_GetBox(image);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->width, row.shownWidth);
}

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
    Object *sized = Image(MA_Element_WidthText, "4", MA_Element_HeightText, "3");
    Object *unsized = Image();
    Picture picture(4, 3, {0x112233});
    picture.Header(sized);
    EXPECT_EQ(g_heard.relayouts, 0) << "the size was known";
    picture.Header(unsized);
    EXPECT_EQ(g_heard.relayouts, 1);
}

struct LoadingRow {
    LONG setting;  // PREF_GENERAL_IMAGELOADING: 1 all, 2 maps only, 0 none
    bool isMap, useMap;
    bool loads;
};

class LoadingModes : public ImagePage, public ::testing::WithParamInterface<LoadingRow> {};

// Without a decoder plug-in the open call answers nothing, so a started
// decode shows as an error-log entry... none here: whether it started is
// seen from the image being neither hidden nor done.
TEST_P(LoadingModes, DecideWhatLoads)
{
    const LoadingRow &row = GetParam();
    ASSERT_TRUE(Prefs_SetInt(PREF_GENERAL_IMAGELOADING, row.setting));
    EXPECT_EQ(Image_LoadingMode(), row.setting == 1 ? IMAGE_LOADING_ALL
                                   : row.setting == 2 ? IMAGE_LOADING_MAPS
                                                      : IMAGE_LOADING_NONE);
    // An empty source tells whether a load was started: it is then hidden
    // and done at once.
    Object *image = Image(MA_Image_IsMap, row.isMap, MA_Image_UseMap, row.useMap ? "#m" : nullptr, MA_Image_Src, "");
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
    ImageInfo info = Info(image);
    EXPECT_TRUE(info.hidden);
    EXPECT_TRUE(info.done);
    MethodQueue_Dispatch();
    EXPECT_EQ(g_heard.layoutDone, 1);
    Show();
    // Nothing is drawn over the background.
    LayoutBox *box = Layout_GetBox(image);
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
    SetRPAttrs(&rp_, RPTAG_APenColor, 0xFFFFFF, TAG_DONE);
    RectFill(&rp_, box->x, box->y, box->x + 19, box->y + 9);
    DoMethod(image, MM_ImageDecoder_Rows, IPTR(2), IPTR(4));
    std::string rows;
    for (LONG y = 0; y < 10; ++y)
        rows += Pixel(box->x + 5, box->y + y) == 0x00AA00 ? '#' : '.';
    EXPECT_EQ(rows, "..###.....");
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
    Object *failed = Image(MA_Image_Alt, "A picture", MA_Element_WidthText, "80", MA_Element_HeightText, "40");
    Object *tiny = Image(MA_Image_Alt, "A picture", MA_Element_WidthText, "4", MA_Element_HeightText, "30");
    DoMethod(failed, MM_ImageDecoder_Header, IPTR(-1), IPTR(0), IPTR(0), IPTR(0), IPTR(0));
    char text[1024];
    ASSERT_TRUE(Image_PlaceholderText(failed, text, sizeof text));
    EXPECT_STREQ(text, "A picture") << "no decode, no description";
    Show();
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
    EXPECT_EQ(Pixel(box->x + 10, box->y), doc_->darkShade & 0xFFFFFF);
    EXPECT_EQ(Pixel(box->x + 10, box->y + box->height - 1), doc_->lightShade & 0xFFFFFF);
}

TEST_F(ImagePage, ABorderOutsideALinkTakesTheLinkColour)
{
    Object *link = element_test::make(LinkAreaClass_Get(), MA_Layout_Doc, doc_, MA_Link_Href, "http://example.org/");
    Layout_Group_AddObject(body_, link);
    Object *plain = Image(MA_Image_Border, 3, MA_Layout_LeftMargin, 3, MA_Layout_RightMargin, 3, MA_Layout_TopMargin,
                          3, MA_Layout_BottomMargin, 3, MA_Element_WidthText, "10", MA_Element_HeightText, "10");
    Object *visited = Image(MA_Image_Border, 2, MA_Layout_LeftMargin, 2, MA_Layout_RightMargin, 2,
                            MA_Layout_TopMargin, 2, MA_Layout_BottomMargin, 2, MA_Element_WidthText, "10",
                            MA_Element_HeightText, "10", MA_Element_Link, link, MA_Image_LinkVisited, 1);
    Show();
    LayoutBox *a = Layout_GetBox(plain), *b = Layout_GetBox(visited);
    EXPECT_EQ(Pixel(a->x, a->y), 0x0000CCu);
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
    Picture picture(8, 8, {0xFF0000, 0x00FF00, 0x0000FF}, 10000);
    picture.Header(image);
    DoMethod(image, MM_ImageDecoder_Done);
    ImageInfo info = Info(image);
    EXPECT_TRUE(info.animated);
    EXPECT_TRUE(info.animRunning);
    EXPECT_EQ(info.timerMillis, 65535u) << "10000 hundredths give the longest interval, not 100000 ms";
    EXPECT_EQ(info.frameIndex, 0);
    Show();
    LayoutBox *box = Layout_GetBox(image);
    std::string seen;
    for (int tick = 0; tick < 7; ++tick) {
        DoMethod(image, MM_Image_AnimationTick);
        ULONG c = Pixel(box->x + 4, box->y + 4);
        seen += c == 0xFF0000 ? 'r' : c == 0x00FF00 ? 'g' : c == 0x0000FF ? 'b' : '?';
    }
    EXPECT_EQ(seen, "gbrgbrg") << "without a loop count it runs on";
    EXPECT_EQ(Info(image).loopCount, 2);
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
    picture.frames[0].af_Left = 4;  // the first frame covers the right half
    picture.frames[0].af_Width = 4;
    picture.Header(image);
    DoMethod(image, MM_ImageDecoder_Done);
    Show();
    LayoutBox *box = Layout_GetBox(image);
    DoMethod(image, MM_Image_AnimationTick);
    EXPECT_EQ(Pixel(box->x + 1, box->y + 1), 0x00FF00u);
    DoMethod(image, MM_Image_AnimationTick);
    EXPECT_EQ(Pixel(box->x + 1, box->y + 1), 0xFFFFFFu) << "the last frame's rectangle is background again";
    EXPECT_EQ(Pixel(box->x + 5, box->y + 1), 0xFF0000u);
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
Object *g_submitter = nullptr;

IPTR form_dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case MM_Form_Submit:
        g_submitter = reinterpret_cast<MP_Form_Submit *>(msg)->submitter;
        DoMethod(g_submitter, MM_Form_CollectValue, obj);
        return 1;
    case MM_Form_AddField: {
        auto *m = reinterpret_cast<MP_Form_AddField *>(msg);
        g_fields.push_back(std::string(m->name) + "=" + m->value);
        return 1;
    }
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

TEST_F(ImagePage, AFormImageSubmitsItsFormWithTheClickPosition)
{
    IClass *formClass = MakeClass(nullptr, ROOTCLASS, nullptr, 0, 0);
    SetClassDispatcher(formClass, form_dispatch);
    Object *form = NewObject(formClass, nullptr, TAG_DONE);
    Object *other = NewObject(formClass, nullptr, TAG_DONE);
    g_fields.clear();
    Object *button = Image(MA_FormElement_Form, form, MA_FormElement_Name, "go", MA_Element_WidthText, "20");
    Show();
    SetAttrs(button, MUIA_Pressed, TRUE, TAG_DONE);
    SetAttrs(button, MUIA_Pressed, FALSE, TAG_DONE);
    EXPECT_EQ(g_submitter, button);
    EXPECT_EQ(g_fields, (std::vector<std::string>{"go.x=0", "go.y=0"}));
    // Only while it submits, and only for its own form.
    g_fields.clear();
    DoMethod(button, MM_Form_CollectValue, form);
    SetAttrs(button, MUIA_Pressed, TRUE, TAG_DONE);
    SetAttrs(button, MUIA_Pressed, FALSE, MUIA_NoNotify, TRUE, TAG_DONE);
    EXPECT_TRUE(g_fields.empty()) << "a press released elsewhere submits nothing";
    SetAttrs(button, MA_FormElement_Form, other, TAG_DONE);
    DoMethod(button, MM_Form_CollectValue, form);
    EXPECT_TRUE(g_fields.empty());
    DisposeObject(form);
    DisposeObject(other);
    FreeClass(formClass);
}

// --- Script properties.

TEST_F(ImagePage, ScriptsReadTheSizeAndSetTheSourceRelativeToTheBase)
{
    Object *image = Image(MA_Element_WidthText, "30", MA_Element_HeightText, "20", MA_Image_Border, 2,
                          MA_Layout_RightMargin, 7, MA_Layout_TopMargin, 5);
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
    EXPECT_EQ(read("complete").value, 0u);
    EXPECT_EQ(DoMethod(image, MM_JsFindProperty, "lowsrc"), IPTR(JSVALUE_STRING));
    EXPECT_EQ(DoMethod(image, MM_JsFindProperty, "onclick"), IPTR(JSVALUE_FUNCTION));
    const char src[] = "pics/new.png";
    ASSERT_EQ(DoMethod(image, MM_JsSetProperty, "src", src, IPTR(std::strlen(src)), IPTR(JSVALUE_STRING)), 1u);
    IPTR now = 0;
    GetAttr(MA_Image_Src, image, &now);
    EXPECT_STREQ(reinterpret_cast<const char *>(now), "http://example.org/dir/pics/new.png");
    std::vector<std::string> names;
    DoMethod(image, MM_JsListProperties, &names);
    EXPECT_NE(std::find(names.begin(), names.end(), "complete"), names.end());
}

}  // namespace
